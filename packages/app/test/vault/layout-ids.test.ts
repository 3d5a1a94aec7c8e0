// @vitest-environment node
import { crdtLogPathFor, noteFileId, versionsPathFor } from '../../src/vault';

describe('service files named by note ids', () => {
  it.each([
    ['3f9a0c', '.pernoka/versions/3f9a0c.json', '.pernoka/crdt/3f9a0c.bin'],
    ['../../x', '.pernoka/versions/%2E%2E%2F%2E%2E%2Fx.json', '.pernoka/crdt/%2E%2E%2F%2E%2E%2Fx.bin'],
    ['a/b', '.pernoka/versions/a%2Fb.json', '.pernoka/crdt/a%2Fb.bin'],
    ['заметка', `.pernoka/versions/${noteFileId('заметка')}.json`, `.pernoka/crdt/${noteFileId('заметка')}.bin`],
  ])('%s', (id, versions, crdt) => {
    expect(versionsPathFor(id)).toBe(versions);
    expect(crdtLogPathFor(id)).toBe(crdt);
    expect(noteFileId(id)).not.toMatch(/[/\\.]/);
  });
});

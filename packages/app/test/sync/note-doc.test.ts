// @vitest-environment node
import * as Y from 'yjs';
import { CrdtLogStore, NoteDoc, clientIdOf } from '../../src/sync';
import { MemoryVaultStorage, crdtLogPathFor, legacyCrdtLogPathFor } from '../../src/vault';

/** Every order of the items. */
function permutations<T>(items: T[]): T[][] {
  if (items.length <= 1) return [items];
  return items.flatMap((item, i) => permutations([...items.slice(0, i), ...items.slice(i + 1)]).map((rest) => [item, ...rest]));
}

/** Three devices editing from one shared start, each with its own log. */
function threeDeviceLogs(): Uint8Array[] {
  const start = NoteDoc.fromMarkdown('# План\n\nкупить молоко\n', 'phone');
  const shared = start.encodeState();
  const edits: [string, (doc: NoteDoc) => void][] = [
    ['laptop', (doc) => doc.setText('# План\n\nкупить молоко и хлеб\n')],
    ['tablet', (doc) => doc.setText('# План на неделю\n\nкупить молоко\n')],
    ['phone', (doc) => doc.setText('# План\n\nкупить молоко\n- позвонить\n')],
  ];
  return edits.map(([device, edit]) => {
    const doc = NoteDoc.fromUpdate(shared, device);
    edit(doc);
    return doc.encodeState();
  });
}

describe('note documents', () => {
  it('logs read by stock Yjs and applied in every order give one text with every edit', () => {
    const logs = threeDeviceLogs();
    const texts = new Set<string>();
    for (const order of permutations(logs)) {
      const doc = new Y.Doc();
      for (const log of order) Y.applyUpdate(doc, log);
      texts.add(doc.getText('body').toString());
    }
    expect([...texts]).toEqual(['# План на неделю\n\nкупить молоко и хлеб\n- позвонить\n']);
  });

  it('concurrent edits of one paragraph keep both insertions and one deletion, the same on both sides', () => {
    const base = NoteDoc.fromMarkdown('Встреча в среду в офисе.', 'a');
    const a = NoteDoc.fromUpdate(base.encodeState(), 'device a');
    const b = NoteDoc.fromUpdate(base.encodeState(), 'device b');
    a.setText('Встреча в среду утром в офисе.');
    b.setText('Встреча в четверг в офисе на втором этаже.');
    const fromA = a.encodeState();
    a.applyUpdate(b.encodeState());
    b.applyUpdate(fromA);
    expect(a.toMarkdown()).toBe(b.toMarkdown());
    expect(a.toMarkdown()).toContain('утром');
    expect(a.toMarkdown()).toContain('четверг');
    expect(a.toMarkdown()).toContain('на втором этаже.');
    expect(a.toMarkdown()).not.toContain('среду');
  });

  it('an unchanged text records nothing', () => {
    const doc = NoteDoc.fromMarkdown('текст', 'a');
    const before = doc.encodeState();
    doc.setText('текст');
    expect(doc.encodeState()).toEqual(before);
  });

  it('a log with operations of this device gives a fresh identity; one without keeps the device’s', () => {
    const mine = NoteDoc.fromMarkdown('a', 'laptop').encodeState();
    const reopened = NoteDoc.fromUpdate(mine, 'laptop');
    expect(reopened.clientId).not.toBe(clientIdOf('laptop'));
    reopened.setText('ab');
    const other = NoteDoc.fromUpdate(reopened.encodeState(), 'phone');
    expect(other.clientId).toBe(clientIdOf('phone'));
    // No operation id was used twice: a third document takes both edits.
    const check = new Y.Doc();
    Y.applyUpdate(check, mine);
    Y.applyUpdate(check, reopened.encodeState());
    expect(check.getText('body').toString()).toBe('ab');
  });
});

describe('CrdtLogStore', () => {
  it('appends to a missing log as the update alone, and merges into an existing one', async () => {
    const storage = new MemoryVaultStorage();
    const store = new CrdtLogStore(storage, 'laptop');
    const first = NoteDoc.fromMarkdown('один', 'phone').encodeState();
    await store.append('n1', first);
    expect(await store.load('n1')).toEqual(first);
    const doc = NoteDoc.fromUpdate(first, 'tablet');
    doc.setText('один два');
    await store.append('n1', doc.encodeState());
    expect((await store.loadDoc('n1', 'один два')).toMarkdown()).toBe('один два');
    await store.append('n2', new Uint8Array(0));
    expect(await store.load('n2')).toEqual(new Uint8Array(0));
  });

  it('reads a log written under the older encoded file name of the id', async () => {
    const storage = new MemoryVaultStorage();
    const id = 'заметка.1';
    const legacy = legacyCrdtLogPathFor(id)!;
    expect(legacy).not.toBe(crdtLogPathFor(id));
    await storage.mkdir('.pernoka/crdt');
    await storage.write(legacy, NoteDoc.fromMarkdown('старое', 'x').encodeState());
    const store = new CrdtLogStore(storage, 'laptop');
    expect((await store.loadDoc(id, 'старое')).toMarkdown()).toBe('старое');
    await store.remove(id);
    expect(await storage.read(legacy)).toBeNull();
  });
});

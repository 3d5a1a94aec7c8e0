import { afterEach, describe, expect, it } from 'vitest';
import type { AppController } from '../../src/controller';
import { stringsFor } from '../../src/i18n';
import { bootedWithVault, fakeAppHost, makeController, memoryVault, settle } from './fake-app-host';

const ru = stringsFor('ru');
const en = stringsFor('en');
const running: AppController[] = [];
async function booted(prefs: Record<string, unknown> = {}, files: Record<string, string> = {}) {
  const harness = makeController(fakeAppHost({ prefs: { onboarded: true, ...prefs } }));
  harness.host.vaults.set('local', memoryVault(harness.clock, files));
  await harness.controller.boot();
  running.push(harness.controller);
  return harness;
}
afterEach(() => {
  for (const controller of running.splice(0)) controller.dispose();
});

/** Counts the state records a setter hands to the screens. */
function renders(controller: AppController): () => number {
  let count = 0;
  const stop = controller.subscribe(() => count++);
  return () => {
    stop();
    return count;
  };
}

type Setter = [string, (c: AppController) => Promise<unknown>, string, unknown, (c: AppController) => unknown];
const setters: Setter[] = [
  ['setAttachmentPlacement', (c) => c.setAttachmentPlacement('beside'), 'attachments.placement', 'beside', (c) => c.attachmentPlacementValue()],
  ['setAttachmentNaming', (c) => c.setAttachmentNaming('date-original'), 'attachments.naming', 'date-original', (c) => c.attachmentNamingValue()],
  ['setAttachmentFolder', (c) => c.setAttachmentFolder('  Файлы/2026 '), 'attachments.folder', 'Файлы/2026', (c) => c.attachmentFolderValue()],
  ['setAttachmentDownscale', (c) => c.setAttachmentDownscale(false), 'attachments.downscale', false, (c) => c.attachmentDownscaleValue()],
  ['setAttachmentFoldersShown', (c) => c.setAttachmentFoldersShown(false), 'attachments.showFolders', false, (c) => c.attachmentFoldersShownValue()],
  ['setSubfolderNotes', (c) => c.setSubfolderNotes(true), 'list.subfolderNotes', true, (c) => c.subfolderNotesValue()],
  ['setSearchMode', (c) => c.setSearchMode('memory'), 'search.mode', 'memory', (c) => c.searchModeValue()],
  ['setShareMarkdown', (c) => c.setShareMarkdown(false), 'share.markdown', false, (c) => c.shareFlavour() === 'telegram'],
];

describe('settings setters', () => {
  it.each(setters)('%s stores its key, waits for it and renders the screens again', async (_name, set, key, value, get) => {
    const { controller, host } = await booted();
    const rendered = renders(controller);
    const state = controller.getState();
    await set(controller);
    expect(host.prefs.values.get(key)).toEqual(value);
    expect(get(controller)).toEqual(value);
    expect(rendered()).toBe(1);
    expect(controller.getState()).toEqual(state);
    // The next start reads the stored value.
    const next = await booted(Object.fromEntries(host.prefs.values));
    expect(get(next.controller)).toEqual(value);
  });

  it.each(setters)('%s puts the field back when the key cannot be written, shows the old value and says so', async (_name, set, key, value, get) => {
    const { controller, host, toasts } = await booted();
    const before = get(controller);
    host.prefs.failWrites = true;
    const rendered = renders(controller);
    await expect(set(controller)).rejects.toThrow();
    expect(get(controller)).toEqual(before);
    expect(get(controller)).not.toEqual(value);
    expect(host.prefs.values.has(key)).toBe(false);
    // The screens render again and read the old value.
    expect(rendered()).toBe(1);
    expect(toasts.map((toast) => toast.message)).toEqual([ru.errors.settingNotSaved]);
  });

  it('keeps the search index in the mode it had when the search mode cannot be stored', async () => {
    const { controller, host } = await booted({}, { 'a.md': '# а' });
    host.prefs.failWrites = true;
    await expect(controller.setSearchMode('memory')).rejects.toThrow();
    expect(controller.vaultRef?.index.indexMode).toBe('speed');
  });

  it('keeps a later choice when an earlier one fails to be stored after it', async () => {
    const { controller, host } = await booted();
    let fail: (error: Error) => void = () => undefined;
    const set = host.prefs.set.bind(host.prefs);
    host.prefs.set = (k, v) => (k === 'attachments.placement' && v === 'beside' ? new Promise((_, reject) => (fail = reject)) : set(k, v));
    const first = controller.setAttachmentPlacement('beside');
    await controller.setAttachmentPlacement('custom');
    fail(new Error('prefs.json: не удалось записать файл'));
    await expect(first).rejects.toThrow();
    expect(controller.attachmentPlacementValue()).toBe('custom');
  });

  it('reads stored values of the wrong kind as the defaults', async () => {
    const { controller } = await booted({
      'attachments.placement': 'elsewhere',
      'attachments.naming': 7,
      'attachments.folder': '.pernoka/tmp',
      'attachments.downscale': 'no',
      'search.mode': 'MEMORY',
      'share.markdown': null,
    });
    expect([
      controller.attachmentPlacementValue(),
      controller.attachmentNamingValue(),
      controller.attachmentFolderValue(),
      controller.attachmentDownscaleValue(),
      controller.searchModeValue(),
      controller.shareFlavour(),
    ]).toEqual(['shared', 'hash', '', true, 'speed', 'telegram']);
  });

  it('switches the open vault\'s search mode at once', async () => {
    const { controller } = await booted({}, { 'n.md': '# Покупки\n\nмолоко' });
    await controller.setSearchMode('memory');
    expect(controller.vault?.index.indexMode).toBe('memory');
    controller.runSearch('молоко');
    expect(controller.getState().results.map((hit) => hit.note.title)).toEqual(['Покупки']);
  });

  it('hiding the attachment folders leaves an open attachment folder for all notes, and a normal folder open', async () => {
    const { controller } = await booted({}, { 'Работа/n.md': '# n', 'Images/a.png': 'png' });
    controller.openFolder('Работа');
    await controller.setAttachmentFoldersShown(false);
    expect(controller.getState().folder).toBe('Работа');
    await controller.setAttachmentFoldersShown(true);
    controller.openFolder('Images');
    await controller.setAttachmentFoldersShown(false);
    expect(controller.getState()).toMatchObject({ folder: null, route: { name: 'list' } });
  });
});

describe('the custom attachment folder', () => {
  it.each([
    ['.pernoka'],
    ['.pernoka/tmp'],
    ['.PERNOKA. /x'],
    ['Файлы/../.pernoka'],
    ['..'],
    ['../вне'],
    ['/home/user/files'],
    ['\\\\server\\share'],
    ['C:/files'],
    ['.'],
  ])('refuses %j, says why and keeps the previous folder', async (text) => {
    const { controller, host, toasts } = await booted({ 'attachments.folder': 'Файлы' });
    expect(await controller.setAttachmentFolder(text)).toBe(false);
    expect(toasts.at(-1)?.message).toBe(ru.attachments.folderRefused);
    expect(controller.attachmentFolderValue()).toBe('Файлы');
    expect(host.prefs.written.filter(([key]) => key === 'attachments.folder')).toEqual([]);
  });

  it.each([
    ['beside', '', 'папка заметки', 'the note folder'],
    ['custom', '', 'attachments', 'attachments'],
    ['custom', ' Файлы ', 'Файлы', 'Файлы'],
    ['custom', './Файлы//2026/', 'Файлы/2026', 'Файлы/2026'],
    ['shared', 'Файлы', 'Images · Audio · Other files — по типу файла', 'Images · Audio · Other files — by file type'],
  ])('the path hint of %s with %j', async (placement, folder, ruHint, enHint) => {
    const { controller } = await booted({ 'attachments.placement': placement, 'attachments.folder': folder });
    expect(controller.attachmentPathHint()).toBe(ruHint);
    controller.setLocale('en');
    expect(controller.attachmentPathHint()).toBe(enHint);
  });
});

describe('the locale', () => {
  it('switches every text at once, stores the choice in the background, and the next start uses it', async () => {
    const { controller, host } = await booted();
    const rendered = renders(controller);
    controller.setLocale('en');
    expect(rendered()).toBe(1);
    expect(controller.getState().locale).toBe('en');
    expect(controller.strings.library.all).toBe(en.library.all);
    await settle(controller);
    expect(host.prefs.values.get('locale')).toBe('en');
    const next = await booted(Object.fromEntries(host.prefs.values));
    expect(next.controller.strings.library.all).toBe(en.library.all);
  });

  it('keeps the new locale when it cannot be stored, and says the setting is not saved', async () => {
    const { controller, host, toasts } = await booted();
    host.prefs.failWrites = true;
    controller.setLocale('en');
    await settle(controller);
    expect(controller.getState().locale).toBe('en');
    expect(toasts.at(-1)?.message).toBe(en.errors.settingNotSaved);
  });
});

describe('expired trash', () => {
  const DAY = 86_400_000;
  it('is removed once after the vault opens; younger entries stay', async () => {
    const { controller, storage, clock } = await bootedWithVault({ 'old.md': '# старая', 'new.md': '# новая' });
    running.push(controller);
    await controller.trashNote('old.md');
    clock.advance(20 * DAY);
    await controller.trashNote('new.md');
    const trashFiles = () => storage.paths().filter((path) => path.startsWith('.pernoka/trash/') && !path.endsWith('index.json'));
    expect(trashFiles()).toHaveLength(2);
    clock.advance(11 * DAY);
    await controller.openVault(storage);
    await settle(controller);
    expect(controller.getState().trash.map((entry) => entry.title)).toEqual(['новая']);
    expect(trashFiles()).toHaveLength(1);
  });

  it('a vault without expired entries is not written to', async () => {
    const { controller, storage } = await bootedWithVault({ 'n.md': '# n' });
    running.push(controller);
    await controller.trashNote('n.md');
    await settle(controller);
    const writes: string[] = [];
    const write = storage.write.bind(storage);
    storage.write = async (path, data) => {
      writes.push(path);
      return write(path, data);
    };
    await controller.openVault(storage);
    await settle(controller);
    expect(writes.filter((path) => path.includes('trash'))).toEqual([]);
  });
});

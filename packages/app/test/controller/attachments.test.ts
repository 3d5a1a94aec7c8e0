import { afterEach, describe, expect, it, vi } from 'vitest';
import { buildDesktopHost } from '../../src/boot/desktop-host';
import { AppController } from '../../src/controller';
import type { AppToast } from '../../src/controller';
import { setBridgeTransport } from '../../src/host/bridge';
import { stringsFor } from '../../src/i18n';
import type { DecodedImage, DrawRequest, ImageCodec } from '../../src/notes';
import { startFakeHostWithVault } from '../fake-host/use-fake-host';
import { bootedWithVault, fakeAppHost, makeController } from './fake-app-host';

const ru = stringsFor('ru');
const running: AppController[] = [];
async function vault(files: Record<string, string | Uint8Array> = {}, prefs: Record<string, unknown> = {}, codec: ImageCodec | null = null) {
  const harness = await bootedWithVault({}, { imageCodec: codec });
  for (const [key, value] of Object.entries(prefs)) harness.host.prefs.values.set(key, value);
  for (const [path, content] of Object.entries(files)) {
    harness.storage.writeSync(path, typeof content === 'string' ? new TextEncoder().encode(content) : content);
  }
  // The settings are read at boot: boot again with the preferences in place.
  await harness.controller.boot();
  running.push(harness.controller);
  return harness;
}
afterEach(() => {
  vi.restoreAllMocks();
  setBridgeTransport(null);
  for (const controller of running.splice(0)) controller.dispose();
});

/** Images of a made-up format: two bytes of width, two of height, then padding. */
function image(width: number, height: number, padding = 0): Uint8Array {
  const data = new Uint8Array(4 + padding);
  new DataView(data.buffer).setUint16(0, width);
  new DataView(data.buffer).setUint16(2, height);
  return data;
}
function fakeCodec(): ImageCodec & { drawn: DrawRequest[] } {
  const drawn: DrawRequest[] = [];
  return {
    drawn,
    async decode(data: Uint8Array): Promise<DecodedImage> {
      if (data.length < 4) throw new Error('not an image');
      const view = new DataView(data.buffer, data.byteOffset);
      return { width: view.getUint16(0), height: view.getUint16(2), close: () => undefined };
    },
    async draw(_image, request) {
      drawn.push(request);
      return image(request.width, request.height);
    },
  };
}
const file = (name: string, data: Uint8Array = image(10, 10), type = '') => new File([data.slice()], name, { type });
const userFiles = (storage: { paths(): string[] }) => storage.paths().filter((path) => !path.startsWith('.pernoka/')).sort();

describe('inserting an attachment', () => {
  // The clock stands at 5 January 2026; the hash names are the date and six hex digits.
  const hashed = (folder: string, extension: string) =>
    new RegExp(`^${folder === '' ? '' : `${folder}/`}2026-01-05_[0-9a-f]{6}\\.${extension}$`);
  it.each([
    ['shared, an upper-case .JPG', {}, 'photo.JPG', 'Проекты/План.md', hashed('Images', 'jpg')],
    ['shared, a name that is only an extension', {}, '.png', null, hashed('Images', 'png')],
    ['shared, a name without an extension', {}, 'clipboard', null, hashed('Images', 'png')],
    ['shared, audio', {}, 'song.FLAC', null, hashed('Audio', 'flac')],
    ['shared, a document', {}, 'отчёт.pdf', null, hashed('Other files', 'pdf')],
    ['beside a note in a folder', { 'attachments.placement': 'beside' }, 'a.png', 'Проекты/План.md', hashed('Проекты', 'png')],
    ['beside a note at the root', { 'attachments.placement': 'beside' }, 'a.png', 'План.md', hashed('', 'png')],
    ['beside, without a note', { 'attachments.placement': 'beside' }, 'a.png', null, hashed('Images', 'png')],
    ['custom', { 'attachments.placement': 'custom', 'attachments.folder': 'Файлы/2026' }, 'a.mp3', 'План.md', hashed('Файлы/2026', 'mp3')],
    ['custom without a folder', { 'attachments.placement': 'custom' }, 'a.png', 'План.md', hashed('attachments', 'png')],
    // A stored folder inside the service folder is never used.
    ['custom with a service folder', { 'attachments.placement': 'custom', 'attachments.folder': '.pernoka/tmp' }, 'a.png', null, hashed('attachments', 'png')],
  ])('%s', async (_case, prefs, name, note, expected) => {
    const { controller, storage } = await vault({}, prefs);
    const stored = await controller.attachImage(file(name), note);
    expect(stored?.path).toMatch(expected);
    expect(userFiles(storage)).toEqual([stored!.path]);
    if (controller.attachmentPlacementValue() === 'custom') expect(stored!.path.startsWith(`${controller.attachmentPathHint()}/`)).toBe(true);
  });

  it.each([
    ['original', 'my photo.PNG', 'Images/my photo.png', '![](<Images/my photo.png>)'],
    ['date-original', 'Скан.pdf', 'Other files/2026-01-05_Скан.pdf', '[](<Other files/2026-01-05_Скан.pdf>)'],
  ])('names the file by the naming "%s"', async (naming, name, path, markdown) => {
    const { controller } = await vault({}, { 'attachments.naming': naming });
    expect(await controller.attachImage(file(name))).toEqual({ path, markdown });
    expect(controller.getState().folders.map((folder) => folder.path)).toContain(path.split('/')[0]);
  });

  it('scales a large image down when that is on, and keeps it as it is when off', async () => {
    const big = image(4096, 1024, 5000);
    const on = await vault({}, {}, fakeCodec());
    const scaled = await on.controller.attachImage(file('wide.png', big, 'image/png'));
    expect([...(await on.storage.read(scaled!.path))!]).toEqual([...image(2048, 512)]);
    const off = await vault({}, { 'attachments.downscale': false }, fakeCodec());
    const kept = await off.controller.attachImage(file('wide.png', big, 'image/png'));
    expect((await off.storage.read(kept!.path))!.length).toBe(big.length);
  });

  it('a failure says the image was not inserted', async () => {
    const { controller, storage, toasts } = await vault();
    storage.write = async () => {
      throw new Error('сбой');
    };
    expect(await controller.attachImage(file('a.png'))).toBeNull();
    expect(toasts.at(-1)?.message).toBe('Не удалось вставить изображение · Повторить');
    const { controller: bare, toasts: bareToasts } = makeController();
    expect(await bare.attachImage(file('a.png'))).toBeNull();
    expect(bareToasts.at(-1)?.message).toBe(ru.errors.imageInsertFailed);
  });
});

describe('cropping an image', () => {
  const rect = { x: 0.5, y: 0.5, width: 0.5, height: 0.5 };
  it('replaces a file of its own name, and crops a hash-named one into a new file beside it', async () => {
    const hashName = 'Images/2026-01-02_abcdef.png';
    const { controller, storage } = await vault({ 'Images/мой.png': image(100, 100), [hashName]: image(40, 20) }, {}, fakeCodec());
    expect(await controller.cropAttachment('Images/мой.png', rect)).toEqual({ path: 'Images/мой.png', markdown: '![](Images/мой.png)' });
    expect([...(await storage.read('Images/мой.png'))!]).toEqual([...image(50, 50)]);
    const beside = await controller.cropAttachment(hashName, rect);
    expect(beside?.path).toMatch(/^Images\/2026-01-05_[0-9a-f]{6}\.png$/);
    // Other notes may link the hash-named file: it keeps its content.
    expect([...(await storage.read(hashName))!]).toEqual([...image(40, 20)]);
    expect([...(await storage.read(beside!.path))!]).toEqual([...image(20, 10)]);
  });

  it.each([
    ['a type that is not cropped', 'Images/a.gif', rect],
    ['an empty rectangle', 'Images/a.png', { ...rect, width: 0 }],
    ['bytes that are no image', 'Images/bad.png', rect],
    ['a missing file', 'Images/нет.png', rect],
  ])('%s says it could not be cropped', async (_case, path, region) => {
    const { controller, storage, toasts } = await vault(
      { 'Images/a.gif': image(10, 10), 'Images/a.png': image(10, 10), 'Images/bad.png': 'x' },
      {},
      fakeCodec(),
    );
    const before = storage.snapshot();
    expect(await controller.cropAttachment(path, region)).toBeNull();
    expect(toasts.at(-1)?.message).toBe('Не удалось обрезать это изображение');
    expect(storage.snapshot()).toEqual(before);
  });

  it('without a vault, says the folder is unavailable', async () => {
    const { controller, toasts } = makeController();
    expect(await controller.cropAttachment('Images/a.png', rect)).toBeNull();
    expect(toasts.at(-1)?.message).toBe(ru.errors.folderUnavailable);
  });
});

describe('showing and opening an attachment', () => {
  it('answers an object URL of the bytes typed by the name, and says so for a missing file', async () => {
    const made: Blob[] = [];
    URL.createObjectURL = vi.fn((blob: Blob) => {
      made.push(blob);
      return `blob:${made.length}`;
    });
    const { controller, toasts } = await vault({ 'Audio/песня.mp3': 'mp3' });
    expect(await controller.attachmentUrl('Audio/песня.mp3')).toBe('blob:1');
    expect([made[0].type, await made[0].text()]).toEqual(['audio/mpeg', 'mp3']);
    expect(await controller.attachmentUrl('Audio/нет.mp3')).toBeNull();
    expect(toasts.at(-1)?.message).toBe('Не удалось открыть этот файл');
  });

  it('when the system cannot open a file, says so, without handing a blob URL to the link opener', async () => {
    const host = fakeAppHost();
    const openExternal = vi.fn(async () => undefined);
    host.openExternal = openExternal;
    host.openAttachment = async (path) => path === 'Images/a.png';
    URL.createObjectURL = vi.fn(() => 'blob:x');
    const { controller, toasts } = makeController(host);
    expect(await controller.openAttachmentFile('Images/a.png')).toBe(true);
    expect(await controller.openAttachmentFile('Images/b.png')).toBe(false);
    expect(toasts.map((toast) => toast.message)).toEqual(['Не удалось открыть этот файл']);
    expect(openExternal).not.toHaveBeenCalled();
    expect(URL.createObjectURL).not.toHaveBeenCalled();
  });

  it.each([
    ['Images/фото.png', true, null],
    ['Other files/отчёт.PDF', true, null],
    ['Audio/запись.m4a', true, null],
    ['Other files/запуск.desktop', false, ru.attachments.openRefused],
    ['Other files/install.sh', false, ru.attachments.openRefused],
    ['tool.exe', false, ru.attachments.openRefused],
    ['Заметка.md', false, ru.attachments.openRefused],
    ['.pernoka/index.json', false, ru.attachments.openRefused],
    ['Images/нет.png', false, ru.attachments.openFailed],
    ['../секрет.txt', false, ru.attachments.openFailed],
  ])('through the desktop host, %s: opened %s', async (path, opened, message) => {
    const root = '/home/user/Заметки';
    const fake = startFakeHostWithVault(root);
    for (const name of ['Images/фото.png', 'Other files/отчёт.PDF', 'Audio/запись.m4a', 'Other files/запуск.desktop', 'Other files/install.sh', 'tool.exe', 'Заметка.md', '.pernoka/index.json']) {
      fake.fs.addFile(`${root}/${name}`, 'x');
    }
    fake.fs.addFile('/home/user/секрет.txt', 'x');
    const { host } = await buildDesktopHost();
    const toasts: AppToast[] = [];
    const controller = new AppController(host, (toast) => toasts.push(toast));
    expect(await controller.openAttachmentFile(path)).toBe(opened);
    expect(fake.opened).toEqual(opened ? [{ kind: 'path', target: `${root}/${path}` }] : []);
    expect(toasts.map((toast) => toast.message)).toEqual(message === null ? [] : [message]);
  });
});

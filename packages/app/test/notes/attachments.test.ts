import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  AttachmentUrlCache,
  pathFromFolder,
  attachmentFileName,
  attachmentKindFolder,
  cropImage,
  downscaleImage,
  extensionOf,
  isImageAttachment,
  isSystemFolder,
  mimeTypeOf,
  stripExtension,
  type DecodedImage,
  type DrawRequest,
  type ImageCodec,
} from '../../src/notes';
import { MemoryVaultStorage, shortContentHash } from '../../src/vault';
import { openVault } from './helpers';

const bytes = (...values: number[]) => new Uint8Array(values);

describe('attachment names and types', () => {
  it.each([
    ['png', 'Images'], ['.JPG', 'Images'], ['heic', 'Images'], ['FLAC', 'Audio'], ['.opus', 'Audio'],
    ['heif', 'Other files'], ['pdf', 'Other files'], ['', 'Other files'],
  ])('extension %j goes to %j', (extension, folder) => {
    expect(attachmentKindFolder(extension)).toBe(folder);
  });

  it('names files by mode, and splits extensions', () => {
    expect(attachmentFileName('hash', '2026-01-05', 'c96d99', 'x', 'PNG')).toBe('2026-01-05_c96d99.png');
    expect(attachmentFileName('original', '2026-01-05', 'c96d99', 'My: photo.JPG', '.JPG')).toBe('My- photo.jpg');
    expect(attachmentFileName('date-original', '2026-01-05', 'c96d99', '', '')).toBe('2026-01-05_Без названия');
    expect([stripExtension('a.b.c'), extensionOf('a.b.c')]).toEqual(['a.b', '.c']);
    expect([stripExtension('.bashrc'), extensionOf('.bashrc')]).toEqual(['.bashrc', '']);
  });

  it('tells images, MIME types and system folders', () => {
    expect(isImageAttachment('Images/x.PNG?size=2#top')).toBe(true);
    expect(isImageAttachment('note.md#a.png')).toBe(false);
    expect([mimeTypeOf('a/b.JPEG'), mimeTypeOf('x.opus'), mimeTypeOf('x.pdf'), mimeTypeOf('x.heif'), mimeTypeOf('.png')]).toEqual([
      'image/jpeg', 'audio/ogg', 'application/pdf', 'application/octet-stream', 'application/octet-stream',
    ]);
    expect(['Images', 'attachments', 'images', 'Images/x', ''].map(isSystemFolder)).toEqual([true, true, false, false, false]);
  });
});

describe('storing attachments', () => {
  it('with hash names: equal content is one file, another day another file, a colliding name is never reused blindly', async () => {
    const { store, storage, clock } = await openVault();
    const writesBefore = storage.stats.writes;
    const png = bytes(1, 2, 3);
    const first = await store.addAttachment(png, 'png');
    expect(first).toEqual({ path: `Images/2026-01-05_${shortContentHash(png)}.png`, markdown: `![](Images/2026-01-05_${shortContentHash(png)}.png)` });
    expect(await store.addAttachment(png, '.png')).toEqual(first);
    expect(storage.stats.writes - writesBefore).toBe(1);
    clock.advance(86_400_000);
    expect((await store.addAttachment(png, 'png')).path).toBe(`Images/2026-01-06_${shortContentHash(png)}.png`);

    // Another file under the name this content would take (a short hash collides).
    const other = bytes(9, 9);
    const name = `Images/2026-01-06_${shortContentHash(other)}.png`;
    storage.writeSync(name, bytes(7, 7, 7));
    const stored = await store.addAttachment(other, 'png');
    expect(stored.path).toBe(name.replace('.png', ' 2.png'));
    expect(storage.files.get(name)!.data).toEqual(bytes(7, 7, 7));
    expect(await store.addAttachment(other, 'png')).toEqual(stored);
  });

  it('with original names: numbered copies, folders by kind or choice, links from the root', async () => {
    const { store } = await openVault();
    const photo = bytes(1);
    expect((await store.addAttachment(photo, 'JPG', { naming: 'original', originalName: 'photo.JPG' })).path).toBe('Images/photo.jpg');
    expect((await store.addAttachment(photo, 'JPG', { naming: 'original', originalName: 'photo.JPG' })).path).toBe('Images/photo 2.jpg');
    expect(await store.addAttachment(bytes(2), 'png', { naming: 'original', originalName: 'my photo.png' })).toEqual({
      path: 'Images/my photo.png',
      markdown: '![](<Images/my photo.png>)',
    });
    expect(await store.addAttachment(bytes(3), '', { naming: 'original', originalName: 'README' })).toEqual({
      path: 'Other files/README',
      markdown: '[](<Other files/README>)',
    });
    expect((await store.addAttachment(bytes(4), 'mp3', { naming: 'date-original', originalName: 'a.mp3', folder: 'Work' })).path).toBe(
      'Work/2026-01-05_a.mp3',
    );
    // An extension is never a path.
    expect((await store.addAttachment(bytes(5), '/../../x', { naming: 'original', originalName: 'n' })).path).toBe('Other files/n....x');
  });

  it('lists a folder newest first and finds the files no plain note links to', async () => {
    const { store, storage, clock } = await openVault({
      'Images/old.png': bytes(1),
      'Images/sub/deep.png': bytes(2),
      'Audio/song.mp3': bytes(3),
      'attachments/doc.pdf': bytes(4),
      'a.md': '![](Images/old.png) [](<attachments/doc.pdf#page=2>)',
      'secret.md.enc': bytes(1, 2),
    });
    clock.advance(10);
    storage.writeSync('Images/new.png', bytes(5, 5));
    expect(await store.attachmentsIn('Images')).toEqual([
      { path: 'Images/new.png', name: 'new.png', size: 2, mtime: clock.t },
      { path: 'Images/old.png', name: 'old.png', size: 1, mtime: clock.t - 10 },
    ]);
    expect(await store.attachmentsIn('Missing')).toEqual([]);
    expect((await store.orphanAttachments()).sort()).toEqual(['Audio/song.mp3', 'Images/new.png']);
  });

  it('keeps a hash-named image another note may link when it is cropped', async () => {
    const { store, storage } = await openVault();
    const { path } = await store.addAttachment(bytes(1, 1), 'png');
    const cropped = await store.saveCroppedAttachment(path, bytes(2));
    expect(cropped.path).not.toBe(path);
    expect(storage.files.get(path)!.data).toEqual(bytes(1, 1));
    expect(storage.files.get(cropped.path)!.data).toEqual(bytes(2));

    storage.writeSync('Images/mine.png', bytes(3));
    expect(await store.saveCroppedAttachment('Images/mine.png', bytes(4))).toEqual({ path: 'Images/mine.png', markdown: '![](Images/mine.png)' });
    expect(storage.files.get('Images/mine.png')!.data).toEqual(bytes(4));
  });
});

describe('object URLs of attachments', () => {
  afterEach(() => vi.unstubAllGlobals());

  function stubUrls() {
    let n = 0;
    const revoked: string[] = [];
    vi.stubGlobal('URL', Object.assign(URL, {
      createObjectURL: () => `blob:${++n}`,
      revokeObjectURL: (url: string) => void revoked.push(url),
    }));
    return revoked;
  }

  it('loads once, tells when ready, and revokes what it drops', async () => {
    const revoked = stubUrls();
    const storage = new MemoryVaultStorage({ files: { 'Images/a.png': bytes(1, 2, 3), 'Images/b.png': bytes(4) } });
    const onReady = vi.fn();
    const cache = new AttachmentUrlCache(onReady);
    expect(cache.resolve('Images/a.png')).toBeNull();
    cache.attach(storage);
    expect(cache.resolve('Images/a.png#x')).toBeNull();
    expect(cache.resolve('Images/a.png?y')).toBeNull();
    await vi.waitFor(() => expect(onReady).toHaveBeenCalledTimes(1));
    expect(storage.stats.reads).toBe(1);
    expect(cache.resolve('Images/a.png')).toBe('blob:1');
    expect(cache.size('Images/a.png')).toBe(3);
    expect(cache.resolve('')).toBeNull();
    cache.forget('Images/a.png');
    expect(revoked).toEqual(['blob:1']);
    expect(cache.size('Images/a.png')).toBeNull();

    await cache.load('Images/b.png');
    cache.attach(new MemoryVaultStorage());
    expect(revoked).toEqual(['blob:1', 'blob:2']);
    expect(cache.urls.size).toBe(0);
  });

  it('reads a path not found from the vault root from the note\'s folder, and never above the vault', async () => {
    stubUrls();
    const storage = new MemoryVaultStorage({ files: { 'Trips/img/sea.png': bytes(1, 2), 'img/root.png': bytes(3) } });
    const onReady = vi.fn();
    const cache = new AttachmentUrlCache(onReady);
    cache.attach(storage);
    expect(cache.resolve('img/sea.png', 'Trips')).toBeNull();
    await vi.waitFor(() => expect(cache.resolve('img/sea.png', 'Trips')).toBe('blob:1'));
    expect(cache.size('img/sea.png', 'Trips')).toBe(2);
    // Found at the root: the root's file wins, the folder is not read.
    cache.resolve('img/root.png', 'Trips');
    await vi.waitFor(() => expect(cache.resolve('img/root.png', 'Trips')).toBe('blob:2'));
    // Missing everywhere: nothing, and no endless reading.
    cache.resolve('gone.png', 'Trips');
    await vi.waitFor(() => expect(cache.missing.has('gone.png')).toBe(true));
    cache.resolve('gone.png', 'Trips');
    await vi.waitFor(() => expect(cache.missing.has('Trips/gone.png')).toBe(true));
    const reads = storage.stats.reads;
    expect(cache.resolve('gone.png', 'Trips')).toBeNull();
    expect(storage.stats.reads).toBe(reads);
  });

  it.each([
    ['Trips', 'img/a.png', 'Trips/img/a.png'],
    ['Trips/2024', '../img/a.png', 'Trips/img/a.png'],
    ['Trips', './a.png', 'Trips/a.png'],
    ['Trips', '../../etc/passwd', null],
    ['', 'a.png', null],
    ['Trips', '/abs.png', null],
  ])('the path of %s + %s is %s', (folder, target, expected) => {
    expect(pathFromFolder(folder, target)).toBe(expected);
  });

  it('drops a read that finishes after the cache was cleared', async () => {
    stubUrls();
    const storage = new MemoryVaultStorage({ files: { 'a.png': bytes(1) } });
    const onReady = vi.fn();
    const cache = new AttachmentUrlCache(onReady);
    cache.attach(storage);
    const loading = cache.load('a.png');
    cache.clear();
    await loading;
    expect(onReady).not.toHaveBeenCalled();
    expect(cache.urls.size).toBe(0);
  });
});

/** A codec over a made-up format: two bytes of width and height; drawing answers the request as JSON. */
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
      return new TextEncoder().encode(JSON.stringify([request.width, request.height]));
    },
  };
}

function image(width: number, height: number, padding = 0): Uint8Array {
  const data = new Uint8Array(4 + padding);
  new DataView(data.buffer).setUint16(0, width);
  new DataView(data.buffer).setUint16(2, height);
  return data;
}

describe('cropping and downscaling (injected codec)', () => {
  it('crops the region of the fractions, in the type of the path', async () => {
    const codec = fakeCodec();
    expect(await cropImage(image(100, 100), 'a.PNG', { x: 0.5, y: 0.5, width: 0.5, height: 0.5 }, codec)).not.toBeNull();
    expect(codec.drawn[0]).toEqual({ sx: 50, sy: 50, sw: 50, sh: 50, width: 50, height: 50, type: 'image/png', quality: 0.92 });
    await cropImage(image(3, 3), 'a.jpg', { x: 0.5, y: 0.5, width: 0.001, height: 0.5 }, codec);
    expect(codec.drawn[1]).toMatchObject({ sx: 2, sy: 2, width: 1, height: 2, type: 'image/jpeg' });
    expect(await cropImage(image(100, 100), 'a.png', { x: 0, y: 0, width: 0, height: 1 }, codec)).toBeNull();
    expect(await cropImage(image(100, 100), 'a.gif', { x: 0, y: 0, width: 1, height: 1 }, codec)).toBeNull();
    expect(await cropImage(bytes(1), 'a.png', { x: 0, y: 0, width: 1, height: 1 }, codec)).toBeNull();
    expect(await cropImage(image(1, 1), 'a.png', { x: 0, y: 0, width: 1, height: 1 }, null)).toBeNull();
  });

  it('scales only images larger than the limit, and only when the result is smaller', async () => {
    const codec = fakeCodec();
    const file = (data: Uint8Array, name: string, type = '') => new File([data.slice()], name, { type });
    expect(await downscaleImage(file(image(1000, 800, 100), 'a.png'), 2048, codec)).toBeNull();
    const scaled = await downscaleImage(file(image(4096, 1024, 100), 'wide.png'), 2048, codec);
    expect(scaled?.name).toBe('wide.png');
    expect(scaled?.type).toBe('image/png');
    expect(await scaled?.text()).toBe('[2048,512]');
    expect(codec.drawn.at(-1)).toMatchObject({ sx: 0, sy: 0, sw: 4096, sh: 1024, quality: 0.9 });
    expect(await downscaleImage(file(image(4096, 1024), 'tight.webp'), 2048, codec)).toBeNull();
    expect(await downscaleImage(file(image(4096, 1024, 100), 'x.gif', 'image/gif'), 2048, codec)).toBeNull();
  });
});

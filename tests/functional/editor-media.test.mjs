// Pictures and sounds of the vault in the note editor of the real window: a PNG linked by a path
// from the vault root shows with its size read, and the player below a link to a WAV reads the
// sound's length and plays it to its end when its button is clicked. The files are made here.
import { deflateSync, crc32 } from 'node:zlib';
import { App, homeWithVault } from './lib/app.mjs';
import { assert, test } from './lib/harness.mjs';

/** A PNG of `width` × `height` RGB pixels of one colour. */
function png(width, height) {
  const chunk = (type, data) => {
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([length, body, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const row = Buffer.concat([Buffer.from([0]), Buffer.alloc(width * 3, Buffer.from([0xc9, 0x66, 0x33]))]);
  const pixels = Buffer.concat(Array.from({ length: height }, () => row));
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header), chunk('IDAT', deflateSync(pixels)), chunk('IEND', Buffer.alloc(0))]);
}

/** A WAV of a 440 Hz tone: 16-bit mono PCM at 8 kHz, `seconds` long. */
function wav(seconds) {
  const rate = 8000;
  const samples = Math.round(rate * seconds);
  const out = Buffer.alloc(44 + samples * 2);
  out.write('RIFF', 0, 'latin1');
  out.writeUInt32LE(36 + samples * 2, 4);
  out.write('WAVEfmt ', 8, 'latin1');
  out.writeUInt32LE(16, 16);
  out.writeUInt16LE(1, 20);
  out.writeUInt16LE(1, 22);
  out.writeUInt32LE(rate, 24);
  out.writeUInt32LE(rate * 2, 28);
  out.writeUInt16LE(2, 32);
  out.writeUInt16LE(16, 34);
  out.write('data', 36, 'latin1');
  out.writeUInt32LE(samples * 2, 40);
  for (let i = 0; i < samples; i++) out.writeInt16LE(Math.round(8000 * Math.sin((2 * Math.PI * 440 * i) / rate)), 44 + i * 2);
  return out;
}

test('a picture from the vault shows and a WAV from the vault plays in the note editor', async () => {
  const { home } = homeWithVault({
    'Медиа.md': '# Медиа\n\nКартинка:\n\n![Закат](images/sunset.png)\n\nЗвук:\n\n[Тон](Звуки/Тон.wav)\n\nконец',
    'images/sunset.png': png(48, 32),
    'Звуки/Тон.wav': wav(1),
  });
  const app = await App.launch({ home });
  try {
    await app.waitForVault();
    await app.run((p) => window.__pernokaDebug.controller.openNote(p), 'Медиа.md');
    await app.waitFor(() => !!document.querySelector('.pa-editor .cm-content'), 10_000);

    const picture = await app.waitFor(() => {
      const img = document.querySelector('.pa-editor img.cm-p-image');
      return img && img.complete && img.naturalWidth > 0 ? { width: img.naturalWidth, height: img.naturalHeight, src: img.src.slice(0, 12) } : null;
    }, 30_000);
    assert(picture.width === 48 && picture.height === 32, `the picture's natural size: ${JSON.stringify(picture)}`);

    const length = await app.waitFor(() => {
      const audio = document.querySelector('.pa-editor .cm-p-audio audio');
      return audio && Number.isFinite(audio.duration) && audio.duration > 0 ? audio.duration : null;
    }, 30_000);
    assert(Math.abs(length - 1) < 0.2, `the player reads the sound's length: ${length}`);

    // A real click on the player's button, as a user presses it; muted, so no sound device is needed.
    await app.run(() => void (document.querySelector('.pa-editor .cm-p-audio audio').muted = true));
    const found = await app.driver.request('POST', app.session.path('/element'), { using: 'css selector', value: '.pa-editor .cm-p-audio__play' });
    await app.driver.request('POST', app.session.path(`/element/${Object.values(found)[0]}/click`), {});
    const played = await app.waitFor(() => {
      const audio = document.querySelector('.pa-editor .cm-p-audio audio');
      return audio.ended || audio.currentTime > 0.3 ? { ended: audio.ended, at: audio.currentTime } : null;
    }, 30_000);
    assert(played.ended || played.at > 0.3, `the sound plays: ${JSON.stringify(played)}`);
  } finally {
    await app.close();
  }
});

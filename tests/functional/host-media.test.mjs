// Audio and video of the vault in the real web view: fetched through the asset scheme and played
// from a blob: URL (the media engine cannot read the asset scheme itself), each playing and
// seeking. The fixtures are made at test time with GStreamer's command-line tool.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, realpathSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { App, removeDir } from './lib/app.mjs';
import { assert, assertEqual, test } from './lib/harness.mjs';

// Three seconds of each, small: a tone at 8 kHz mono for the audio, a test picture for the video.
function makeFixtures(dir) {
  const gst = (...pipeline) => execFileSync('gst-launch-1.0', ['-q', ...pipeline]);
  const tone = ['audiotestsrc', 'num-buffers=24', 'samplesperbuffer=1000', '!', 'audio/x-raw,rate=8000,channels=1'];
  gst(...tone, '!', 'wavenc', '!', 'filesink', `location=${join(dir, 'Тон.wav')}`);
  gst(...tone, '!', 'lamemp3enc', '!', 'filesink', `location=${join(dir, 'Тон.mp3')}`);
  gst('videotestsrc', 'num-buffers=60', '!', 'video/x-raw,width=64,height=48,framerate=20/1', '!', 'vp8enc', '!',
    'webmmux', '!', 'filesink', `location=${join(dir, 'Клип.webm')}`);
}

// In the page: the file through the asset scheme into a blob: URL, then played, then sought.
function playAndSeek(app, path, video) {
  return app.runAsync(
    async (file, isVideo) => {
      const response = await fetch('asset://localhost/' + encodeURIComponent(file));
      if (!response.ok) throw new Error(`asset scheme: ${response.status}`);
      const blob = await response.blob();
      const player = document.createElement(isVideo ? 'video' : 'audio');
      player.muted = true;
      player.src = URL.createObjectURL(blob);
      const when = (event) =>
        new Promise((resolve, reject) => {
          player.addEventListener(event, resolve, { once: true });
          player.addEventListener('error', () => reject(new Error(`media error ${player.error?.code}`)), { once: true });
        });
      await when('loadedmetadata');
      await player.play();
      await new Promise((r) => setTimeout(r, 400));
      const played = player.currentTime;
      player.currentTime = 2;
      await when('seeked');
      const sought = player.currentTime;
      await new Promise((r) => setTimeout(r, 300));
      const after = player.currentTime;
      // An MP3's length may be known only once it has been read a little way.
      const duration = player.duration;
      player.pause();
      URL.revokeObjectURL(player.src);
      return { type: blob.type, duration, played, sought, after };
    },
    path,
    video,
  );
}

test('WAV, MP3 and WebM from the vault play and seek in the real web view', async () => {
  const base = mkdtempSync(join(tmpdir(), 'pernoka-media-'));
  makeFixtures(base);
  const app = await App.launch();
  try {
    const root = realpathSync(base);
    await app.pickFolder(base);
    assertEqual(await app.invoke('vault_open', { path: base }), { value: root });
    for (const [name, type, video] of [
      ['Тон.wav', 'audio/wav', false],
      ['Тон.mp3', 'audio/mpeg', false],
      ['Клип.webm', 'video/webm', true],
    ]) {
      const r = await playAndSeek(app, join(root, name), video);
      assert(!r.error, `${name}: ${r.error}`);
      const { value } = r;
      assertEqual(value.type, type, `${name}: served type`);
      // MP3 lengths are estimated from the bit rate, and the encoder pads: within half a second.
      assert(Math.abs(value.duration - 3) < 0.5, `${name}: duration ${value.duration}`);
      assert(value.played > 0.1, `${name}: playing advanced to ${value.played}`);
      assert(Math.abs(value.sought - 2) < 0.1, `${name}: sought to ${value.sought}`);
      assert(value.after > value.sought, `${name}: plays on after the seek (${value.after})`);
    }
    // Outside the granted roots nothing is served, to the player or to a fetch.
    const outside = await app.runAsync(async () => (await fetch('asset://localhost/' + encodeURIComponent('/etc/hostname'))).status);
    assertEqual(outside, { value: 403 });
  } finally {
    await app.close();
    removeDir(base);
  }
});

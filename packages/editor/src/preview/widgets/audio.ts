import { WidgetType } from '@codemirror/view';
import { svgIcon } from './svg';

const RATES = [1, 1.25, 1.5, 2, 0.75];
const PLAY = [{ d: 'M8 5.5 19 12 8 18.5z' }];
const PAUSE = [{ d: 'M9 6v12' }, { d: 'M15 6v12' }];
const FALLBACK_MS = 1200;

/** "m:ss" of whole seconds; a negative time reads as 0. */
export function clockText(seconds: number): string {
  const whole = Math.max(0, Math.floor(Number.isFinite(seconds) ? seconds : 0));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, '0')}`;
}

export function nextRate(rate: number): number {
  const at = RATES.indexOf(rate);
  return at < 0 ? 1 : RATES[(at + 1) % RATES.length]!;
}

export function rateText(rate: number): string {
  return `${String(rate).replace('.', ',')}×`;
}

function known(duration: number): boolean {
  return Number.isFinite(duration) && duration > 0;
}

/** The elements of one player, with the 1200 ms check that is cancelled when the player goes. */
const timers = new WeakMap<HTMLElement, ReturnType<typeof setTimeout>>();

/** A small player after a link to a sound file of the vault. Its controls handle their own presses. */
export class AudioPlayerWidget extends WidgetType {
  constructor(
    readonly src: string,
    readonly name: string,
  ) {
    super();
  }

  override eq(other: AudioPlayerWidget): boolean {
    return other.src === this.src && other.name === this.name;
  }

  toDOM(): HTMLElement {
    const root = document.createElement('span');
    root.className = 'cm-p-audio';
    const el = (tag: string, cls: string) => {
      const node = document.createElement(tag);
      node.className = cls;
      return node;
    };
    const play = el('button', 'cm-p-audio__play') as HTMLButtonElement;
    play.type = 'button';
    play.setAttribute('aria-label', this.name);
    play.setAttribute('aria-pressed', 'false');
    const icon = (paths: typeof PLAY) => play.replaceChildren(svgIcon('0 0 24 24', paths));
    icon(PLAY);
    const body = el('span', 'cm-p-audio__body');
    const name = el('span', 'cm-p-audio__name');
    name.textContent = this.name;
    name.title = this.name;
    const row = el('span', 'cm-p-audio__row');
    const seek = el('span', 'cm-p-audio__seek');
    const track = el('span', 'cm-p-audio__track');
    const fill = el('span', 'cm-p-audio__fill');
    track.append(fill);
    seek.append(track);
    const time = el('span', 'cm-p-audio__time');
    time.textContent = '0:00';
    const rate = el('button', 'cm-p-audio__rate') as HTMLButtonElement;
    rate.type = 'button';
    rate.textContent = rateText(1);
    row.append(seek, time, rate);
    body.append(name, row);
    const audio = document.createElement('audio');
    audio.preload = 'metadata';
    audio.src = this.src;
    root.append(play, body, audio);

    let probing = false;
    const show = () => {
      const duration = audio.duration;
      const current = audio.currentTime;
      time.textContent = known(duration) ? `${clockText(current)} / ${clockText(duration)}` : clockText(current);
      const share = known(duration) ? Math.min(1, Math.max(0, current / duration)) : 0;
      fill.style.width = `${(share * 100).toFixed(2)}%`;
    };
    audio.addEventListener('loadedmetadata', () => {
      if (!known(audio.duration)) {
        try {
          audio.currentTime = 1e101;
          probing = true;
        } catch {
          probing = false;
        }
      }
      show();
    });
    audio.addEventListener('durationchange', () => {
      if (probing && known(audio.duration)) {
        probing = false;
        audio.currentTime = 0;
      }
      show();
    });
    audio.addEventListener('timeupdate', () => {
      if (!probing) show();
    });
    audio.addEventListener('play', () => {
      icon(PAUSE);
      play.setAttribute('aria-pressed', 'true');
    });
    audio.addEventListener('pause', () => {
      icon(PLAY);
      play.setAttribute('aria-pressed', 'false');
    });
    audio.addEventListener('ended', () => {
      icon(PLAY);
      play.setAttribute('aria-pressed', 'false');
      audio.currentTime = 0;
      show();
    });
    play.addEventListener('mousedown', (event) => event.preventDefault());
    play.addEventListener('click', (event) => {
      event.preventDefault();
      if (audio.paused) void audio.play().catch(() => undefined);
      else audio.pause();
    });
    rate.addEventListener('mousedown', (event) => event.preventDefault());
    rate.addEventListener('click', (event) => {
      event.preventDefault();
      audio.playbackRate = nextRate(audio.playbackRate);
      rate.textContent = rateText(audio.playbackRate);
    });
    const seekTo = (event: PointerEvent) => {
      const box = track.getBoundingClientRect();
      if (!known(audio.duration) || box.width <= 0) return;
      audio.currentTime = (Math.min(1, Math.max(0, (event.clientX - box.left) / box.width))) * audio.duration;
      show();
    };
    seek.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      seekTo(event);
      seek.setPointerCapture?.(event.pointerId);
    });
    seek.addEventListener('pointermove', (event) => {
      if (seek.hasPointerCapture?.(event.pointerId)) seekTo(event);
    });
    seek.addEventListener('pointerup', (event) => {
      if (seek.hasPointerCapture?.(event.pointerId)) seek.releasePointerCapture(event.pointerId);
    });
    timers.set(
      root,
      setTimeout(() => {
        if (!known(audio.duration) && audio.buffered.length === 0) {
          audio.preload = 'auto';
          audio.load();
        }
      }, FALLBACK_MS),
    );
    return root;
  }

  override destroy(dom: HTMLElement): void {
    clearTimeout(timers.get(dom));
    timers.delete(dom);
    dom.querySelector('audio')?.pause();
  }

  override ignoreEvent(): boolean {
    return true;
  }
}

import { afterFirstFrames } from '../../src/host/ready';

describe('afterFirstFrames', () => {
  let frames: FrameRequestCallback[] = [];
  let visibility: DocumentVisibilityState = 'visible';
  beforeEach(() => {
    vi.useFakeTimers();
    frames = [];
    vi.stubGlobal('requestAnimationFrame', (cb: FrameRequestCallback) => frames.push(cb));
    vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility);
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });
  const runFrames = () => {
    const now = frames;
    frames = [];
    now.forEach((cb) => cb(0));
  };

  it('waits for two animation frames in a visible window, and calls once', () => {
    visibility = 'visible';
    const done = vi.fn();
    afterFirstFrames(done, () => true);
    vi.runAllTimers();
    expect(done).not.toHaveBeenCalled();
    runFrames();
    expect(done).not.toHaveBeenCalled();
    runFrames();
    expect(done).toHaveBeenCalledTimes(1);
  });

  it('in a hidden window (no frames run) calls once the first render is there', () => {
    visibility = 'hidden';
    let rendered = false;
    const done = vi.fn();
    afterFirstFrames(done, () => rendered);
    vi.advanceTimersByTime(50);
    expect(done).not.toHaveBeenCalled();
    rendered = true;
    vi.advanceTimersByTime(10);
    expect(done).toHaveBeenCalledTimes(1);
    runFrames();
    runFrames(); // the frames that come once the window shows change nothing
    expect(done).toHaveBeenCalledTimes(1);
  });
});

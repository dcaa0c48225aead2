import type { FrameScheduler } from "../shared/afterNextFrame";

/** For tests: a scheduler whose frames and timers run when the test says so. */
export function manualFrameScheduler() {
  const frames = new Map<number, () => void>();
  const timers = new Map<number, () => void>();
  let next = 0;
  const scheduler: FrameScheduler = {
    requestAnimationFrame: (callback) => (frames.set(++next, callback), next),
    cancelAnimationFrame: (handle) => void frames.delete(handle),
    setTimeout: (callback) => (timers.set(++next, callback), next),
    clearTimeout: (handle) => void timers.delete(handle),
  };
  const runAll = (waiting: Map<number, () => void>) => () => {
    const callbacks = [...waiting.values()];
    waiting.clear();
    for (const callback of callbacks) callback();
  };
  return { scheduler, frame: runAll(frames), tasks: runAll(timers) };
}

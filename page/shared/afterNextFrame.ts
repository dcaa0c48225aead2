// Work put off until the next frame has been drawn, in a task of its own: this web view has no idle
// callbacks, and what is put off this way must not delay the frame that shows the page.

/** What waiting for the next frame needs of the window; a parameter so that tests can drive it. */
export interface FrameScheduler {
  requestAnimationFrame(callback: () => void): number;
  cancelAnimationFrame(handle: number): void;
  setTimeout(callback: () => void, ms: number): number;
  clearTimeout(handle: number): void;
}

/** Runs `task` in the task after the next frame; the answer cancels it if still to come. */
export function afterNextFrame(scheduler: FrameScheduler, task: () => void): () => void {
  let timer: number | undefined;
  const frame = scheduler.requestAnimationFrame(() => {
    timer = scheduler.setTimeout(task, 0);
  });
  return () => {
    scheduler.cancelAnimationFrame(frame);
    if (timer !== undefined) scheduler.clearTimeout(timer);
  };
}

// Derives a tree list's search text while the page is idle, a slice at a time, so that the first
// character typed after a project opens finds it ready and no single task holds the page long.
import type { ProjectNode } from "../shared/types";
import { prepareSearch } from "../tree/treeOps";

/** Longest slice of work per task where the browser gives no idle deadline. */
const SLICE_MS = 8;

/** Longest wait for an idle period: a page that is never idle still gets the text derived. */
const IDLE_TIMEOUT_MS = 200;

interface IdleDeadline {
  readonly didTimeout: boolean;
  timeRemaining(): number;
}

/** What the scheduler needs of the window; a parameter so that tests can drive it. */
export interface IdleScheduler {
  requestIdleCallback?: (callback: (deadline: IdleDeadline) => void, options: { timeout: number }) => number;
  cancelIdleCallback?: (handle: number) => void;
  setTimeout(callback: () => void, ms: number): number;
  clearTimeout(handle: number): void;
  now(): number;
}

export function browserScheduler(): IdleScheduler {
  const idle = typeof window.requestIdleCallback === "function";
  return {
    requestIdleCallback: idle ? (callback, options) => window.requestIdleCallback(callback, options) : undefined,
    cancelIdleCallback: idle ? (handle) => window.cancelIdleCallback(handle) : undefined,
    setTimeout: (callback, ms) => window.setTimeout(callback, ms),
    clearTimeout: (handle) => window.clearTimeout(handle),
    now: () => performance.now(),
  };
}

/**
 * Schedules the derivation of the tree list's search text in idle slices until it is complete;
 * the answer cancels what is still scheduled.
 */
export function prepareSearchWhenIdle(tree: readonly ProjectNode[], scheduler: IdleScheduler): () => void {
  let cancel = () => {};
  /** Derives one slice; pauses when idleTime says the idle period is spent, else after SLICE_MS. */
  const slice = (idleTime?: () => number) => {
    const end = scheduler.now() + SLICE_MS;
    const shouldPause = idleTime ? () => idleTime() < 1 : () => scheduler.now() >= end;
    if (!prepareSearch(tree, shouldPause)) schedule();
  };
  const schedule = () => {
    const { requestIdleCallback, cancelIdleCallback } = scheduler;
    if (requestIdleCallback && cancelIdleCallback) {
      const handle = requestIdleCallback(
        (deadline) => slice(deadline.didTimeout ? undefined : () => deadline.timeRemaining()),
        { timeout: IDLE_TIMEOUT_MS },
      );
      cancel = () => cancelIdleCallback(handle);
      return;
    }
    const handle = scheduler.setTimeout(() => slice(), 0);
    cancel = () => scheduler.clearTimeout(handle);
  };
  schedule();
  return () => cancel();
}

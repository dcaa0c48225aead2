// Derives a tree list's search text while the page is idle, a slice at a time, so that the first
// character typed after a project opens finds it ready and no single task holds the page long.
import type { ProjectNode } from "../shared/types";
import { prepareSearch } from "../tree/treeOps";

/** Longest slice of work per task where the browser gives no idle deadline. */
const SLICE_MS = 8;

/** What the scheduler needs of the window; a parameter so that tests can drive it. */
export interface IdleScheduler {
  requestIdleCallback?: (callback: (deadline: { timeRemaining(): number }) => void) => number;
  cancelIdleCallback?: (handle: number) => void;
  setTimeout(callback: () => void, ms: number): number;
  clearTimeout(handle: number): void;
  now(): number;
}

export function browserScheduler(): IdleScheduler {
  const idle = typeof window.requestIdleCallback === "function";
  return {
    requestIdleCallback: idle ? (callback) => window.requestIdleCallback(callback) : undefined,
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
  const schedule = () => {
    const { requestIdleCallback, cancelIdleCallback } = scheduler;
    if (requestIdleCallback && cancelIdleCallback) {
      const handle = requestIdleCallback((deadline) => {
        if (!prepareSearch(tree, () => deadline.timeRemaining() < 1)) schedule();
      });
      cancel = () => cancelIdleCallback(handle);
      return;
    }
    const handle = scheduler.setTimeout(() => {
      const end = scheduler.now() + SLICE_MS;
      if (!prepareSearch(tree, () => scheduler.now() >= end)) schedule();
    }, 0);
    cancel = () => scheduler.clearTimeout(handle);
  };
  schedule();
  return () => cancel();
}

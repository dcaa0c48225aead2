import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { IdleScheduler } from "./prepareSearchWhenIdle";

/** A scheduler whose idle callbacks run when the test says so. */
function idleScheduler() {
  const waiting = new Map<number, () => void>();
  let next = 0;
  const scheduler: IdleScheduler = {
    requestIdleCallback: (callback) => {
      next += 1;
      waiting.set(next, () => callback({ didTimeout: false, timeRemaining: () => 10 }));
      return next;
    },
    cancelIdleCallback: (handle) => waiting.delete(handle),
    setTimeout: () => 0,
    clearTimeout: () => {},
    now: () => 0,
  };
  const idle = () => {
    const callbacks = [...waiting.values()];
    waiting.clear();
    for (const callback of callbacks) callback();
  };
  return { scheduler, idle };
}

async function fresh() {
  vi.resetModules();
  return import("./warmPreviewWhenIdle");
}

describe("warmPreviewWhenIdle", () => {
  let warm = vi.fn();
  beforeEach(() => {
    warm = vi.fn();
    vi.stubGlobal("Worker", function Worker() {});
  });
  afterEach(() => vi.unstubAllGlobals());

  it("does nothing where no worker can run", async () => {
    vi.stubGlobal("Worker", undefined);
    const { warmPreviewWhenIdle } = await fresh();
    const { scheduler, idle } = idleScheduler();
    warmPreviewWhenIdle(scheduler, warm);
    idle();
    expect(warm).not.toHaveBeenCalled();
  });

  it("warms the preview once, in an idle period, however often a project opens", async () => {
    const { warmPreviewWhenIdle } = await fresh();
    const { scheduler, idle } = idleScheduler();
    warmPreviewWhenIdle(scheduler, warm);
    warmPreviewWhenIdle(scheduler, warm);
    expect(warm).not.toHaveBeenCalled();
    idle();
    warmPreviewWhenIdle(scheduler, warm);
    idle();
    expect(warm).toHaveBeenCalledTimes(1);
  });

  it("does nothing once cancelled before the idle period, and a later request still warms", async () => {
    const { warmPreviewWhenIdle } = await fresh();
    const { scheduler, idle } = idleScheduler();
    warmPreviewWhenIdle(scheduler, warm)();
    idle();
    expect(warm).not.toHaveBeenCalled();
    warmPreviewWhenIdle(scheduler, warm);
    idle();
    expect(warm).toHaveBeenCalledTimes(1);
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FrameScheduler } from "../tree/warmTree";

/** A scheduler whose frames and timers run when the test says so. */
function manualScheduler() {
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

async function fresh() {
  vi.resetModules();
  return import("./warmPreviewWhenIdle");
}

describe("warmPreviewAfterNextFrame", () => {
  let warm = vi.fn();
  beforeEach(() => {
    warm = vi.fn();
    vi.stubGlobal("Worker", function Worker() {});
  });
  afterEach(() => vi.unstubAllGlobals());

  it("does nothing where no worker can run", async () => {
    vi.stubGlobal("Worker", undefined);
    const { warmPreviewAfterNextFrame } = await fresh();
    const { scheduler, frame, tasks } = manualScheduler();
    warmPreviewAfterNextFrame(scheduler, warm);
    frame();
    tasks();
    expect(warm).not.toHaveBeenCalled();
  });

  it("warms the preview once, in the task after the next frame, however often it is asked", async () => {
    const { warmPreviewAfterNextFrame } = await fresh();
    const { scheduler, frame, tasks } = manualScheduler();
    warmPreviewAfterNextFrame(scheduler, warm);
    warmPreviewAfterNextFrame(scheduler, warm);
    frame();
    expect(warm).not.toHaveBeenCalled();
    tasks();
    warmPreviewAfterNextFrame(scheduler, warm);
    frame();
    tasks();
    expect(warm).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["before the frame", false],
    ["after the frame, before its task", true],
  ])("does nothing once cancelled %s, and a later request still warms", async (_, frameFirst) => {
    const { warmPreviewAfterNextFrame } = await fresh();
    const { scheduler, frame, tasks } = manualScheduler();
    const cancel = warmPreviewAfterNextFrame(scheduler, warm);
    if (frameFirst) frame();
    cancel();
    frame();
    tasks();
    expect(warm).not.toHaveBeenCalled();
    warmPreviewAfterNextFrame(scheduler, warm);
    frame();
    tasks();
    expect(warm).toHaveBeenCalledTimes(1);
  });
});

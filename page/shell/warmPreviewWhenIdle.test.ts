import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { manualFrameScheduler } from "../tree/manualFrameScheduler";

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
    const { scheduler, frame, tasks } = manualFrameScheduler();
    warmPreviewAfterNextFrame(scheduler, warm);
    frame();
    tasks();
    expect(warm).not.toHaveBeenCalled();
  });

  it("warms the preview once, in the task after the next frame, however often it is asked", async () => {
    const { warmPreviewAfterNextFrame } = await fresh();
    const { scheduler, frame, tasks } = manualFrameScheduler();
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
    const { scheduler, frame, tasks } = manualFrameScheduler();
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

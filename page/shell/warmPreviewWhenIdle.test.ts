import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FilePreview, ProjectNode } from "../shared/types";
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

describe("prepareMainLanguage", () => {
  const prepared = vi.hoisted(() => [] as unknown[][]);
  vi.mock("../preview/highlightClient", () => ({
    prepareHighlight: (...args: unknown[]) => prepared.push(args),
  }));
  const node = (relativePath: string): ProjectNode => ({
    name: relativePath,
    absolutePath: `/p/${relativePath}`,
    relativePath,
    isDirectory: false,
  });
  const tree = [node("b.ts"), node("a.py"), node("c.ts")];
  const fileOf = (relativePath: string, content: string): FilePreview =>
    ({ relativePath, content }) as unknown as FilePreview;

  beforeEach(() => {
    prepared.length = 0;
    vi.stubGlobal("Worker", function Worker() {});
  });
  afterEach(() => vi.unstubAllGlobals());

  it("loads the main language's grammar, then primes it on the opening of its first file", async () => {
    const { prepareMainLanguage } = await fresh();
    const read = vi.fn((_root: string, relativePath: string) => Promise.resolve(fileOf(relativePath, "x".repeat(10_000))));
    prepareMainLanguage("/p", tree, read);
    await vi.waitFor(() => expect(prepared).toHaveLength(2));
    expect(read).toHaveBeenCalledWith("/p", "b.ts");
    expect(prepared[0]).toEqual(["typescript"]);
    expect(prepared[1]).toEqual(["typescript", "x".repeat(4096)]);
  });

  it("keeps the grammar loaded when the sample cannot be read, and does nothing for a project without one", async () => {
    const { prepareMainLanguage } = await fresh();
    prepareMainLanguage("/p", tree, () => Promise.reject(new Error("gone")));
    await vi.waitFor(() => expect(prepared).toEqual([["typescript"]]));

    prepared.length = 0;
    const read = vi.fn();
    prepareMainLanguage("/p", [node("notes.txt")], read);
    await vi.dynamicImportSettled();
    expect(read).not.toHaveBeenCalled();
    expect(prepared).toEqual([]);
  });

  it("does nothing where no worker can run", async () => {
    vi.stubGlobal("Worker", undefined);
    const { prepareMainLanguage } = await fresh();
    const read = vi.fn();
    prepareMainLanguage("/p", tree, read);
    await vi.dynamicImportSettled();
    expect(read).not.toHaveBeenCalled();
    expect(prepared).toEqual([]);
  });
});

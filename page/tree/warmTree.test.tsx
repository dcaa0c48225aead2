import { afterEach, describe, expect, it, vi } from "vitest";
import { manualFrameScheduler } from "./manualFrameScheduler";

async function fresh() {
  vi.resetModules();
  return import("./warmTree");
}

describe("warmTree", () => {
  afterEach(() => {
    document.body.innerHTML = "";
  });

  it("builds every sample row in the panel and leaves the panel, the focus and the page as they were", async () => {
    const { warmTree, SAMPLE_NODES } = await fresh();
    const panel = document.createElement("section");
    panel.innerHTML = '<div class="inline-empty">Scanning project...</div>';
    const button = document.createElement("button");
    document.body.append(panel, button);
    button.focus();
    const before = panel.innerHTML;
    const records: MutationRecord[] = [];
    const observer = new MutationObserver((found) => records.push(...found));
    observer.observe(panel, { childList: true, subtree: true });

    warmTree(panel);

    records.push(...observer.takeRecords());
    observer.disconnect();
    const added = records.flatMap((record) => [...record.addedNodes]).filter((node) => node instanceof Element);
    const rows = new Set(added.flatMap((element) => [
      ...(element.matches(".tree-row") ? [element] : []),
      ...element.querySelectorAll(".tree-row"),
    ]));
    // Each top-level sample and the children of the one open folder.
    const expected = SAMPLE_NODES.length + (SAMPLE_NODES.find((node) => node.relativePath === "src")?.children?.length ?? 0);
    expect(rows.size).toBe(expected);
    expect([...rows].filter((row) => row.getAttribute("aria-selected") === "true")).toHaveLength(1);
    expect(panel.innerHTML).toBe(before);
    expect(document.activeElement).toBe(button);
  });
});

describe("warmTreeAfterNextFrame", () => {
  /** A fresh module, a scheduler the test steps by hand, a panel and a stand-in for the warm-up. */
  const arrange = async () => ({
    ...(await fresh()),
    ...manualFrameScheduler(),
    panel: document.createElement("section"),
    warm: vi.fn(),
  });

  it("warms once, in the task after the next frame, however often it is asked", async () => {
    const { warmTreeAfterNextFrame, scheduler, frame, tasks, panel, warm } = await arrange();
    warmTreeAfterNextFrame(scheduler, () => panel, warm);
    warmTreeAfterNextFrame(scheduler, () => panel, warm);
    tasks();
    expect(warm).not.toHaveBeenCalled();
    frame();
    expect(warm).not.toHaveBeenCalled();
    tasks();
    expect(warm).toHaveBeenCalledTimes(1);
    expect(warm).toHaveBeenCalledWith(panel);
    warmTreeAfterNextFrame(scheduler, () => panel, warm);
    frame();
    tasks();
    expect(warm).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["before the frame", (steps: { frame: () => void }) => void steps],
    ["between the frame and its task", (steps: { frame: () => void }) => steps.frame()],
  ])("does nothing once cancelled %s, and a later request still warms", async (_, before) => {
    const { warmTreeAfterNextFrame, scheduler, frame, tasks, panel, warm } = await arrange();
    const cancel = warmTreeAfterNextFrame(scheduler, () => panel, warm);
    before({ frame });
    cancel();
    frame();
    tasks();
    expect(warm).not.toHaveBeenCalled();
    warmTreeAfterNextFrame(scheduler, () => panel, warm);
    frame();
    tasks();
    expect(warm).toHaveBeenCalledTimes(1);
  });

  it("waits for a later request while there is no panel to build in", async () => {
    const { warmTreeAfterNextFrame, scheduler, frame, tasks, panel, warm } = await arrange();
    warmTreeAfterNextFrame(scheduler, () => null, warm);
    frame();
    tasks();
    expect(warm).not.toHaveBeenCalled();
    warmTreeAfterNextFrame(scheduler, () => panel, warm);
    frame();
    tasks();
    expect(warm).toHaveBeenCalledWith(panel);
  });
});

import { afterEach, describe, expect, it, vi } from "vitest";
import { FIRST_MARGIN_LINES, followScroll, linesToBuild, MARGIN_LINES, MARGIN_STEP_LINES, nextBuild, type LineSource } from "./lineWindow";

describe("linesToBuild", () => {
  const view = { scrollTop: 0, height: 160, codeTop: 40, lineHeight: 16 };
  it.each([
    ["unmeasured: the first lines", 10_000, { ...view, height: 0 }, { start: 0, end: 300 }],
    ["at the top: the lines in view and the margin below", 10_000, view, { start: 0, end: 158 }],
    ["scrolled: the margin on both sides", 10_000, { ...view, scrollTop: 40 + 16 * 5_000 }, { start: 4_850, end: 5_160 }],
    ["at the end: up to the last line", 5_005, { ...view, scrollTop: 40 + 16 * 5_000 }, { start: 4_850, end: 5_005 }],
    ["scrolled past the lines that have arrived so far: none", 120, { ...view, scrollTop: 40 + 16 * 5_000 }, { start: 120, end: 120 }],
  ])("%s", (_, count, metrics, expected) => {
    expect(linesToBuild(count, metrics)).toEqual(expected);
  });

  it.each([
    ["a short margin on both sides", 10_000, { ...view, scrollTop: 40 + 16 * 5_000 }, 20, undefined, { start: 4_980, end: 5_030 }],
    ["a margin above and another below", 10_000, { ...view, scrollTop: 40 + 16 * 5_000 }, 20, 80, { start: 4_980, end: 5_090 }],
    ["at the top the margin above counts for nothing", 10_000, view, 20, 50, { start: 0, end: 58 }],
    ["unmeasured: the first lines whatever the margins", 10_000, { ...view, height: 0 }, 5, 5, { start: 0, end: 300 }],
  ])("%s", (_, count, metrics, above, below, expected) => {
    expect(linesToBuild(count, metrics, above, below)).toEqual(expected);
  });
});

describe("followScroll", () => {
  afterEach(() => vi.unstubAllGlobals());

  /** A scroller 160 px high over a code element at its top, lines 16 px high, frames run by hand. */
  function setUp(count: number) {
    let frames: FrameRequestCallback[] = [];
    vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => frames.push(callback));
    vi.stubGlobal("cancelAnimationFrame", (id: number) => {
      frames[id - 1] = () => {};
    });
    const scroller = document.createElement("div");
    const code = document.createElement("code");
    scroller.append(code);
    Object.defineProperty(scroller, "clientHeight", { value: 160 });
    Object.defineProperty(scroller, "scrollTop", { value: 0, writable: true });
    // The code moves up as the scroller scrolls.
    code.getBoundingClientRect = () => new DOMRect(0, -scroller.scrollTop, 100, 16 * count);
    const built: string[] = [];
    const source: LineSource = {
      count,
      fill: (_code, start, end) => built.splice(0, built.length, `fill ${start}-${end}`),
      append: (_code, start, end) => built.push(`append ${start}-${end}`),
      lineHeight: () => 16,
    };
    const runFrame = () => {
      const due = frames;
      frames = [];
      for (const callback of due) callback(0);
    };
    return { scroller, code, source, built, runFrame };
  }

  it("builds the first screen with a short margin, then grows the margin below a step per frame after it is shown", () => {
    const { scroller, code, source, built, runFrame } = setUp(10_000);
    const window = followScroll(source, code, scroller);
    expect(built).toEqual([`fill 0-${10 + FIRST_MARGIN_LINES}`]);
    runFrame(); // the frame that shows the first screen
    expect(built).toHaveLength(1);
    const steps: string[] = [];
    for (let below = FIRST_MARGIN_LINES; below < MARGIN_LINES; below += MARGIN_STEP_LINES) {
      steps.push(`append ${10 + below}-${10 + Math.min(MARGIN_LINES, below + MARGIN_STEP_LINES)}`);
    }
    for (let frame = 0; frame < 2 * steps.length + 4; frame += 1) runFrame();
    expect(built).toEqual([`fill 0-${10 + FIRST_MARGIN_LINES}`, ...steps]);
    expect(code.style.paddingBottom).toBe(`${(10_000 - 10 - MARGIN_LINES) * 16}px`);
    window.stop();
  });

  it("takes lines that arrive in the next frame, once for all that came, a step per frame, in a view as tall as the whole file", () => {
    const { scroller, code, source, built, runFrame } = setUp(5);
    const window = followScroll({ ...source, total: 10_000 }, code, scroller);
    expect(built).toEqual(["fill 0-5"]);
    expect(code.style.paddingBottom).toBe(`${(10_000 - 5) * 16}px`);
    window.grow({ ...source, count: 100, total: 10_000 });
    window.grow({ ...source, count: 2_000, total: 10_000 });
    expect(built).toEqual(["fill 0-5"]);
    runFrame();
    expect(built).toEqual(["fill 0-5", `append 5-${10 + FIRST_MARGIN_LINES}`]);
    for (let frame = 0; frame < 40; frame += 1) runFrame();
    const ends = built.slice(1).map((step) => Number(step.split("-")[1]));
    expect(ends.at(-1)).toBe(10 + MARGIN_LINES);
    expect(ends.every((end, i) => end - (ends[i - 1] ?? 5) <= MARGIN_STEP_LINES)).toBe(true);
    expect(code.style.paddingBottom).toBe(`${(10_000 - 10 - MARGIN_LINES) * 16}px`);
    window.stop();
  });

  it("builds full margins once the view is scrolled, and stops growing when stopped", () => {
    const { scroller, code, source, built, runFrame } = setUp(10_000);
    const window = followScroll(source, code, scroller);
    scroller.scrollTop = 16 * 1_000;
    scroller.dispatchEvent(new Event("scroll"));
    runFrame();
    expect(built.at(-1)).toBe(`fill ${1_000 - MARGIN_LINES}-${1_010 + MARGIN_LINES}`);
    window.stop();
    const count = built.length;
    for (let frame = 0; frame < 10; frame += 1) runFrame();
    expect(built).toHaveLength(count);
  });
});

describe("nextBuild", () => {
  it.each([
    ["the same lines: nothing", { start: 0, end: 300 }, { start: 0, end: 300 }, { kind: "none" }],
    ["more lines below the same first one: only those added", { start: 0, end: 120 }, { start: 0, end: 158 }, { kind: "append", start: 120, end: 158 }],
    ["nothing built yet: built afresh", { start: 0, end: 0 }, { start: 0, end: 158 }, { kind: "replace", start: 0, end: 158 }],
    ["another first line: built afresh", { start: 0, end: 300 }, { start: 40, end: 340 }, { kind: "replace", start: 40, end: 340 }],
    ["fewer lines: built afresh", { start: 0, end: 300 }, { start: 0, end: 158 }, { kind: "replace", start: 0, end: 158 }],
  ])("%s", (_, built, wanted, expected) => {
    expect(nextBuild(built, wanted)).toEqual(expected);
  });
});

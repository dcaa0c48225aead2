import { describe, expect, it } from "vitest";
import { linesToBuild, nextBuild } from "./lineWindow";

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

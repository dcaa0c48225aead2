import { describe, expect, it } from "vitest";
import { decodePathDragData, encodePathDragData } from "./pathDragData";

const appTs = { name: "app.ts", relativePath: "src/app.ts", absolutePath: "/p/src/app.ts", isDirectory: false };

describe("path drag data", () => {
  it("encodes the four fields in order, compactly, and decodes them back", () => {
    const text = encodePathDragData({ ...appTs, extra: 1 } as typeof appTs);
    expect(text).toBe('{"name":"app.ts","relativePath":"src/app.ts","absolutePath":"/p/src/app.ts","isDirectory":false}');
    expect(decodePathDragData(text)).toEqual(appTs);
  });

  it("drops other keys when decoding", () => {
    expect(decodePathDragData(JSON.stringify({ ...appTs, children: [], id: 3 }))).toEqual(appTs);
  });

  it.each([
    ["text that is not JSON", "src/app.ts"],
    ["an empty text", ""],
    ["null", "null"],
    ["an array", JSON.stringify([appTs])],
    ["a string", JSON.stringify("src/app.ts")],
    ["a missing name", JSON.stringify({ ...appTs, name: undefined })],
    ["a numeric relative path", JSON.stringify({ ...appTs, relativePath: 7 })],
    ["a missing absolute path", JSON.stringify({ name: "a", relativePath: "a", isDirectory: false })],
    ["a textual isDirectory", JSON.stringify({ ...appTs, isDirectory: "false" })],
  ])("answers nothing for %s", (_case, text) => {
    expect(decodePathDragData(text)).toBeNull();
  });
});

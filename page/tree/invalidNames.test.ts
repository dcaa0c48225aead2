import { describe, expect, it } from "vitest";
import { hasInvalidName, invalidFolderNameText, invalidNameMark, invalidNameText, isUnreachable, shownText } from "./invalidNames";

describe("names that are not valid UTF-8", () => {
  it("are told apart from valid text by lone surrogates only, never by surrogate pairs or U+FFFD", () => {
    const cases: [string, boolean][] = [
      ["bad\udcff.txt", true],
      ["\udc80", true],
      ["x\ud83d", true], // a high surrogate alone
      ["bad\ufffd.txt", false],
      ["💀 \u{1f480}.txt", false], // U+1F480 is D83D DC80: a pair, not a stray byte
      ["plain", false],
      ["", false],
    ];
    for (const [text, invalid] of cases) expect(hasInvalidName(text), text).toBe(invalid);
  });

  it("mark the node itself and every node inside such a folder, and nothing else", () => {
    expect(invalidNameMark({ name: "bad\udcff.txt", relativePath: "bad\udcff.txt" })).toBe(invalidNameText);
    expect(invalidNameMark({ name: "inner.txt", relativePath: "d\udce9/inner.txt" })).toBe(invalidFolderNameText);
    expect(invalidNameMark({ name: "bad\ufffd.txt", relativePath: "bad\ufffd.txt" })).toBeNull();
    expect(isUnreachable({ relativePath: "d\udce9/inner.txt" })).toBe(true);
    expect(isUnreachable({ relativePath: "d/\u{1f480}.txt" })).toBe(false);
  });

  it("show each stray byte as U+FFFD and keep the text's length", () => {
    expect(shownText("bad\udcff\udcfe.txt")).toBe("bad\ufffd\ufffd.txt");
    expect(shownText("a\u{1f480}\udcf0")).toBe("a\u{1f480}\ufffd");
    expect(shownText("same")).toBe("same");
  });
});

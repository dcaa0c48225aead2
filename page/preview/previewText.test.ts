import { describe, expect, it } from "vitest";
import type { FilePreview } from "../shared/types";
import {
  lineNumberColumns,
  longestLineOf,
  editButtonLabel,
  formatByteSize,
  previewNotices,
  previewStatusText,
  restoreLineSeparators,
  saveErrorMessage,
} from "./previewText";

const file = (overrides: Partial<FilePreview> = {}): FilePreview => ({
  relativePath: "src/app.ts",
  content: "x",
  byteLength: 1024,
  isTruncated: false,
  version: "1024:1",
  lineSeparator: "\n",
  canEdit: true,
  ...overrides,
});

describe("formatByteSize", () => {
  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [1280, "1.3 KB"],
    [10239, "10.0 KB"],
    [10240, "10 KB"],
    [10752, "11 KB"],
    [262144, "256 KB"],
    [1048575, "1024 KB"],
    [1048576, "1.0 MB"],
    [3 * 1024 ** 3, "3072 MB"],
  ])("gives %i bytes as %s", (bytes, text) => {
    expect(formatByteSize(bytes)).toBe(text);
  });
});

describe("restoreLineSeparators", () => {
  it.each([
    ["LF stays LF, mixed breaks become LF", "a\r\nb\rc\nd", "\n", "a\nb\nc\nd"],
    ["every break becomes CR LF", "a\nb\r\nc\rd\n", "\r\n", "a\r\nb\r\nc\r\nd\r\n"],
    ["every break becomes CR", "a\nb\r\nc", "\r", "a\rb\rc"],
    ["a CR LF pair is one break", "a\r\n\r\nb", "\r\n", "a\r\n\r\nb"],
    ["text without breaks is unchanged", "abc", "\r\n", "abc"],
  ])("%s", (_case, text, separator, restored) => {
    expect(restoreLineSeparators(text, separator)).toBe(restored);
  });
});

describe("the status line of a ready file", () => {
  const base = { file: file(), saveState: "idle" as const, saveMessage: null, isEditing: false, isDirty: false };
  it.each([
    ["the size when viewing", {}, "1.0 KB"],
    ["the size and the partial read", { file: file({ byteLength: 262144, isTruncated: true }) }, "256 KB previewed partially"],
    ["editing", { isEditing: true }, "Editing"],
    ["unsaved changes", { isEditing: true, isDirty: true }, "Unsaved changes"],
    ["a refusal's message first", { isEditing: true, isDirty: true, saveState: "error" as const, saveMessage: "Nope." }, "Nope."],
    ["an error without message falls through", { isEditing: true, saveState: "error" as const }, "Editing"],
    ["saving over everything", { isEditing: true, isDirty: true, saveState: "saving" as const }, "Saving..."],
    ["saved", { isEditing: true, saveState: "saved" as const }, "Saved"],
  ])("reads %s", (_case, overrides, text) => {
    expect(previewStatusText({ ...base, ...overrides })).toBe(text);
  });
});

describe("edit permission and notices", () => {
  it.each([
    ["an editable file", file(), "Edit file", []],
    ["a truncated file", file({ isTruncated: true, canEdit: false }), "Truncated previews cannot be edited", [
      "Preview capped at 256 KB.",
      "This file can be previewed but not edited.",
    ]],
    ["a truncated file the host calls editable", file({ isTruncated: true }), "Truncated previews cannot be edited", [
      "Preview capped at 256 KB.",
    ]],
    ["a file that is not UTF-8 text", file({ canEdit: false }), "Only UTF-8 text files can be edited", [
      "This file can be previewed but not edited.",
    ]],
  ])("%s", (_case, shown, label, notices) => {
    expect(editButtonLabel(shown)).toBe(label);
    expect(previewNotices(shown)).toEqual(notices);
  });
});

describe("saveErrorMessage", () => {
  it.each([
    ["File changed on disk. Reload before saving.", "File changed on disk. Reload before saving."],
    ["   ", "Could not save file."],
    ["", "Could not save file."],
    [new Error("boom"), "Could not save file."],
    [undefined, "Could not save file."],
  ])("turns %o into %s", (failure, text) => {
    expect(saveErrorMessage(failure)).toBe(text);
  });
});

describe("longestLineOf", () => {
  it.each<[string, number]>([
    ["", 0],
    ["abc\nabcdef\nab", 6],
    ["\tx", 9],
    ["ab\tx\n", 9],
    ["a\u{1F600}b", 3],
  ])("%j is %i columns wide", (text, columns) => {
    expect(longestLineOf(text)).toBe(columns);
  });
});

describe("lineNumberColumns", () => {
  it.each<[string, string, number]>([
    ["an empty file", "", 4],
    ["9,999 lines", "x\n".repeat(9_998) + "x", 4],
    ["10,000 lines", "x\n".repeat(9_999) + "x", 5],
    ["100,000 lines, the last one empty", "x\n".repeat(99_999), 6],
    ["1,000,000 lines", "\n".repeat(999_999), 7],
  ])("%s need %i digits", (_, text, columns) => {
    expect(lineNumberColumns(text)).toBe(columns);
  });
});

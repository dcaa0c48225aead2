import { beforeEach, describe, expect, it, vi } from "vitest";
import { readFilePreview, readProjectTree, selectProjectRoot } from "./projectCommands";

const answer = vi.hoisted(() => ({ value: undefined as unknown }));

vi.mock("../shared/host", () => ({
  invoke: vi.fn(async () => answer.value),
}));

const node = { name: "a", absolutePath: "/p/a", relativePath: "a", isDirectory: false };
const preview = {
  relativePath: "a",
  content: "x",
  byteLength: 1,
  isTruncated: false,
  version: "1:1",
  lineSeparator: "\r\n",
  canEdit: true,
};

beforeEach(() => {
  answer.value = undefined;
});

describe("host answers", () => {
  it.each([
    [null, null],
    [undefined, null],
    ["", null],
    ["/home/me/p", "/home/me/p"],
  ])("the picker answer %j means %j", async (value, root) => {
    answer.value = value;
    await expect(selectProjectRoot()).resolves.toBe(root);
  });

  it.each([
    ["a picker answer that is no text", selectProjectRoot, 42],
    ["a tree that is no list", () => readProjectTree("/p", "names"), { nodes: [] }],
    ["a tree node without a name", () => readProjectTree("/p", "names"), [{ ...node, name: 1 }]],
    ["a folder without children", () => readProjectTree("/p", "names"), [{ ...node, isDirectory: true }]],
    ["a file with children", () => readProjectTree("/p", "names"), [{ ...node, children: [] }]],
    ["a preview without content", () => readFilePreview("/p", "a"), { ...preview, content: undefined }],
    ["a preview with another line separator", () => readFilePreview("/p", "a"), { ...preview, lineSeparator: "\t" }],
  ])("rejects %s", async (_, call, value) => {
    answer.value = value;
    await expect(call()).rejects.toBeInstanceOf(TypeError);
  });

  it("asks the picker to open beside the last project only when there is one", async () => {
    const { invoke } = await import("../shared/host");
    answer.value = null;
    await selectProjectRoot("/home/me/p");
    await selectProjectRoot();
    expect(vi.mocked(invoke).mock.calls.slice(-2)).toEqual([
      ["select_project_root", { nearFolder: "/home/me/p" }],
      ["select_project_root", {}],
    ]);
  });

  it("passes well-formed trees and previews through", async () => {
    answer.value = [node, { ...node, relativePath: "d", isDirectory: true, children: [] }];
    await expect(readProjectTree("/p", "names")).resolves.toHaveLength(2);
    answer.value = preview;
    await expect(readFilePreview("/p", "a")).resolves.toEqual(preview);
  });
});

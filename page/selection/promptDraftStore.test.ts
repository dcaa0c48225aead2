import { describe, expect, it } from "vitest";
import { memoryStorage } from "../shared/memoryStorage";
import type { SelectedPath } from "../shared/types";
import { createPathToken, draftParts, fillDraft, serializePrompt } from "./promptDraft";
import { loadPromptDraft, promptDraftKey, savePromptDraft, type DraftPart } from "./promptDraftStore";

const appTs: SelectedPath = { name: "app.ts", relativePath: "src/app.ts", absolutePath: "/p/src/app.ts", isDirectory: false };
const docs: SelectedPath = { name: "docs", relativePath: "docs", absolutePath: "/p/docs", isDirectory: true };

const editorWith = (html: string) => {
  const editor = document.createElement("div");
  editor.innerHTML = html;
  return editor;
};

describe("the stored prompt draft", () => {
  it("keeps text and tokens per project under the project's key", () => {
    const storage = memoryStorage();
    const parts: DraftPart[] = ["Fix ", appTs, "  and\n", docs, " "];
    savePromptDraft("/p", parts, storage);
    expect(storage.getItem(promptDraftKey("/p"))).not.toBeNull();
    expect(loadPromptDraft("/p", storage)).toEqual(parts);
    expect(loadPromptDraft("/q", storage)).toEqual([]);
  });

  it.each([
    ["not JSON", "{oops"],
    ["not a list", JSON.stringify({ text: "x" })],
  ])("reads %s as an empty draft", (_, stored) => {
    const storage = memoryStorage();
    storage.setItem(promptDraftKey("/p"), stored);
    expect(loadPromptDraft("/p", storage)).toEqual([]);
  });

  it("drops malformed pieces and extra keys, keeping the rest in order", () => {
    const storage = memoryStorage();
    const stored = ["a", 7, null, "", { ...appTs, extra: 1 }, { ...docs, name: 3 }, { ...docs, relativePath: "" }, "b"];
    storage.setItem(promptDraftKey("/p"), JSON.stringify(stored));
    expect(loadPromptDraft("/p", storage)).toEqual(["a", appTs, "b"]);
  });
});

describe("the draft in the editor", () => {
  it("reads text, breaks, blocks and tokens as typed", () => {
    const editor = editorWith("Fix <br>line<div>block</div><div><br></div><p>last</p>");
    editor.insertBefore(createPathToken(document, appTs), editor.childNodes[1] ?? null);
    expect(draftParts(editor)).toEqual(["Fix ", appTs, "\nline\nblock\n\nlast\n"]);
  });

  it("fills the editor so that the same draft reads back and copies the same text", () => {
    const parts: DraftPart[] = ["Fix ", appTs, "  and\n\n", docs, " now "];
    const editor = editorWith("old text");
    fillDraft(editor, parts);
    expect(draftParts(editor)).toEqual(parts);
    expect(serializePrompt(editor)).toBe("Fix [[file:src/app.ts]]  and\n\n[[file:docs]] now");
    expect(editor.querySelectorAll(".prompt-path-token")).toHaveLength(2);
  });
});

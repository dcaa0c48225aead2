import { afterEach, describe, expect, it, vi } from "vitest";
import type { SelectedPath } from "../shared/types";
import { PATH_DRAG_TYPE } from "./pathDragData";
import {
  countPathTokens,
  createPathToken,
  pathTokenLabel,
  pathTokenReference,
  placePathToken,
  rangeFromDropPoint,
  resolveInsertRange,
  serializePrompt,
} from "./promptDraft";

const path = (relativePath: string, name = relativePath.split("/").at(-1) ?? ""): SelectedPath => ({
  name,
  relativePath,
  absolutePath: `/p/${relativePath}`,
  isDirectory: false,
});
const appTs = path("src/app.ts");
const readme = path("README.md");

function editorWith(html = ""): HTMLDivElement {
  const editor = document.createElement("div");
  editor.contentEditable = "true";
  editor.innerHTML = html;
  document.body.append(editor);
  return editor;
}

function endOf(editor: HTMLElement): Range {
  const range = document.createRange();
  range.selectNodeContents(editor);
  range.collapse(false);
  return range;
}

afterEach(() => {
  document.body.replaceChildren();
  document.getSelection()?.removeAllRanges();
});

describe("path tokens", () => {
  it.each([
    ["the name as it is", path("src/app.ts", "app.ts"), "app.ts"],
    ["a name with spaces kept", path("a/ b .txt", " b .txt"), " b .txt"],
    ["the last piece for an empty name", path("src/lib/", ""), "lib"],
    ["the last piece for a blank name", path("docs/guide.md", "  "), "guide.md"],
    ["the whole path when it has no piece", path("/", ""), "/"],
  ])("are labelled with %s", (_case, selected, label) => {
    expect(pathTokenLabel(selected)).toBe(label);
  });

  it("read as file references with the full relative path", () => {
    expect(pathTokenReference("src/app.ts")).toBe("[[file:src/app.ts]]");
    expect(serializePrompt(editorWith(createPathToken(document, path("docs/x", " ")).outerHTML))).toBe(
      "[[file:docs/x]]",
    );
  });

  it("are non-editable, draggable spans carrying the four fields", () => {
    const token = createPathToken(document, { ...appTs, isDirectory: true });
    expect(token.tagName).toBe("SPAN");
    expect(token.className).toBe("prompt-path-token");
    expect(token).toHaveAttribute("contenteditable", "false");
    expect(token.draggable).toBe(true);
    expect({ ...token.dataset }).toEqual({
      relativePath: "src/app.ts",
      name: "app.ts",
      absolutePath: "/p/src/app.ts",
      isDirectory: "true",
    });
    expect(token.title).toBe("src/app.ts");
    expect(token.textContent).toBe("app.ts");
  });

  it("put the path on a drag started from them", () => {
    const token = createPathToken(document, appTs);
    const data = new Map<string, string>();
    const event = new Event("dragstart") as DragEvent;
    Object.defineProperty(event, "dataTransfer", { value: { setData: (type: string, value: string) => data.set(type, value) } });
    token.dispatchEvent(event);
    expect(JSON.parse(data.get(PATH_DRAG_TYPE) ?? "")).toEqual(appTs);
    expect(data.get("text/plain")).toBe("src/app.ts");
  });
});

describe("placePathToken", () => {
  it("puts a token and one space into an empty draft, the caret behind the space", () => {
    const editor = editorWith();
    const caret = placePathToken(editor, appTs, endOf(editor));
    expect(editor.innerHTML).toBe(`${createPathToken(document, appTs).outerHTML} `);
    expect(caret.collapsed).toBe(true);
    expect(caret.startContainer).toBe(editor.lastChild);
    expect(caret.startOffset).toBe(1);
    expect(countPathTokens(editor)).toBe(1);
  });

  it("separates a second token by two spaces and serialises without the trailing one", () => {
    const editor = editorWith();
    const caret = placePathToken(editor, appTs, endOf(editor));
    placePathToken(editor, readme, caret);
    expect(editor.textContent).toBe("app.ts  README.md ");
    expect(Array.from(editor.childNodes, (node) => node.textContent)).toEqual(["app.ts", " ", " ", "README.md", " "]);
    expect(serializePrompt(editor)).toBe("[[file:src/app.ts]]  [[file:README.md]]");
  });

  it("follows typed text with a space, and gives a leading space at the start of a non-empty draft", () => {
    const editor = editorWith("Fix");
    placePathToken(editor, appTs, endOf(editor));
    expect(serializePrompt(editor)).toBe("Fix [[file:src/app.ts]]");

    const start = document.createRange();
    start.setStart(editor, 0);
    placePathToken(editor, readme, start);
    expect(editor.textContent).toBe(" README.md Fix app.ts ");
  });

  it("replaces a selected stretch of the draft", () => {
    const editor = editorWith("Fix the bug here");
    const stretch = document.createRange();
    stretch.setStart(editor.firstChild as Text, 4);
    stretch.setEnd(editor.firstChild as Text, 11);
    placePathToken(editor, appTs, stretch);
    expect(serializePrompt(editor)).toBe("Fix  [[file:src/app.ts]]  here");
  });
});

describe("resolveInsertRange", () => {
  it("takes the live selection when it lies in the editor", () => {
    const editor = editorWith("abc");
    const live = document.createRange();
    live.setStart(editor.firstChild as Text, 1);
    document.getSelection()?.addRange(live);
    const range = resolveInsertRange(editor, null);
    expect([range.startContainer, range.startOffset]).toEqual([editor.firstChild, 1]);
    expect(range).not.toBe(live);
  });

  it("falls back to the saved caret when the selection is elsewhere, then to the end", () => {
    const editor = editorWith("abc");
    const outside = editorWith("elsewhere");
    const away = document.createRange();
    away.setStart(outside.firstChild as Text, 2);
    document.getSelection()?.addRange(away);

    const saved = document.createRange();
    saved.setStart(editor.firstChild as Text, 2);
    const fromSaved = resolveInsertRange(editor, saved);
    expect([fromSaved.startContainer, fromSaved.startOffset]).toEqual([editor.firstChild, 2]);

    const savedElsewhere = away.cloneRange();
    for (const caret of [null, savedElsewhere]) {
      const end = resolveInsertRange(editor, caret);
      expect([end.startContainer, end.startOffset, end.collapsed]).toEqual([editor, 1, true]);
    }
  });
});

describe("rangeFromDropPoint", () => {
  // jsdom has neither lookup; each case gives the document the one it needs.
  const doc = document as unknown as Record<"caretRangeFromPoint" | "caretPositionFromPoint", unknown>;
  afterEach(() => {
    Reflect.deleteProperty(doc, "caretRangeFromPoint");
    Reflect.deleteProperty(doc, "caretPositionFromPoint");
  });

  it("takes the caret range under the pointer when it lies in the editor", () => {
    const editor = editorWith("abc");
    const under = document.createRange();
    under.setStart(editor.firstChild as Text, 2);
    doc.caretRangeFromPoint = vi.fn(() => under);
    expect(rangeFromDropPoint(editor, { clientX: 5, clientY: 7 })).toBe(under);
    expect(doc.caretRangeFromPoint).toHaveBeenCalledWith(5, 7);
  });

  it("uses a caret position where only that exists", () => {
    const editor = editorWith("abc");
    doc.caretPositionFromPoint = () => ({ offsetNode: editor.firstChild as Node, offset: 1 });
    const range = rangeFromDropPoint(editor, { clientX: 0, clientY: 0 });
    expect([range.startContainer, range.startOffset, range.collapsed]).toEqual([editor.firstChild, 1, true]);
  });

  it.each([
    ["the document cannot tell", () => {}],
    ["the point is outside the editor", () => {
      doc.caretRangeFromPoint = () => {
        const range = document.createRange();
        range.selectNodeContents(document.body);
        return range;
      };
    }],
    ["there is no caret at the point", () => {
      doc.caretRangeFromPoint = () => null;
    }],
  ])("answers the end of the draft when %s", (_case, arrange) => {
    const editor = editorWith("abc");
    arrange();
    const range = rangeFromDropPoint(editor, { clientX: 0, clientY: 0 });
    expect([range.startContainer, range.startOffset, range.collapsed]).toEqual([editor, 1, true]);
  });
});

describe("serializePrompt", () => {
  const token = (relativePath: string) => createPathToken(document, path(relativePath)).outerHTML;
  it.each([
    ["an empty draft", "", ""],
    ["white space alone", " \u00a0<br> <div> </div>", ""],
    ["text around tokens, spaces kept", `Fix ${token("a.ts")} and  ${token("b.ts")} now`, "Fix [[file:a.ts]] and  [[file:b.ts]] now"],
    ["no-break spaces as spaces", "a\u00a0\u00a0b", "a  b"],
    ["line breaks, spaces before them removed", "one \t<br>two<br>three", "one\ntwo\nthree"],
    ["blocks as lines", "first<div>second</div><div>third</div>", "first\nsecond\nthird"],
    ["an empty block line between paragraphs", "<p>a</p><p><br></p><p>b</p>", "a\n\nb"],
    ["four empty lines shrunk to one", "a<br><br><br><br><br>b", "a\n\nb"],
    ["formatting dropped, its text kept", "<b>bold</b> <span><i>it</i></span>", "bold it"],
    ["comments left out", "a<!-- note -->b", "ab"],
    ["a token in a block, its label not read", `<div>see ${token("docs/x.md")}</div>`, "see [[file:docs/x.md]]"],
    ["an element with an empty path attribute walked", '<span data-relative-path="">text</span>', "text"],
    ["a block after a line break adds no second break", "a<br><div>b</div>", "a\nb"],
  ])("turns %s into the plain text", (_case, html, text) => {
    expect(serializePrompt(editorWith(html))).toBe(text);
  });
});

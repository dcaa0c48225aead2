import { fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { SelectedPath } from "../shared/types";
import type { InsertRequest } from "./insertRequest";
import { encodePathDragData, PATH_DRAG_TYPE } from "./pathDragData";
import { PromptComposer } from "./PromptComposer";

const appTs: SelectedPath = { name: "app.ts", relativePath: "src/app.ts", absolutePath: "/p/src/app.ts", isDirectory: false };
const docs: SelectedPath = { name: "docs", relativePath: "docs", absolutePath: "/p/docs", isDirectory: true };

function renderComposer(insertRequest: InsertRequest | null = null) {
  const view = render(<PromptComposer insertRequest={insertRequest} />);
  const editor = screen.getByRole("textbox", { name: "Prompt draft" });
  const request = (next: InsertRequest) => view.rerender(<PromptComposer insertRequest={next} />);
  return { ...view, editor, request };
}

const count = () => screen.getByRole("heading", { name: "Prompt" }).nextElementSibling?.textContent;
const status = () => screen.getByRole("status").textContent;

function mockClipboard(writeText: (text: string) => Promise<void>) {
  Object.defineProperty(navigator, "clipboard", { configurable: true, value: { writeText: vi.fn(writeText) } });
  return navigator.clipboard.writeText as ReturnType<typeof vi.fn>;
}

/** A drag event whose data offers `types` and answers `data` for the path type. */
function dragData(types: string[], data = "") {
  return {
    dataTransfer: { types, getData: (type: string) => (type === PATH_DRAG_TYPE ? data : ""), dropEffect: "none" },
  };
}

afterEach(() => {
  document.getSelection()?.removeAllRanges();
  Reflect.deleteProperty(navigator, "clipboard");
  vi.restoreAllMocks();
});

describe("PromptComposer", () => {
  it("starts empty and ready, with the editor's name, role and placeholder", () => {
    const { editor } = renderComposer();
    expect(editor).toHaveClass("prompt-editor");
    expect(editor).toHaveAttribute("contenteditable", "true");
    expect(editor).toHaveAttribute("aria-multiline", "true");
    expect(editor).toHaveAttribute("data-placeholder", "Draft prompt");
    expect(editor.parentElement).toHaveClass("prompt-editor-shell");
    expect(count()).toBe("0 file refs");
    expect(status()).toBe("Ready to draft");
    expect(screen.getByRole("button", { name: "Copy Prompt" })).toBeEnabled();
  });

  it("puts in one token per new request, the same path twice giving two", () => {
    const { editor, request } = renderComposer({ id: 1, path: appTs });
    expect(count()).toBe("1 file ref");
    const second: InsertRequest = { id: 2, path: appTs };
    request(second);
    request(second); // the same request object again is not a new click
    expect(count()).toBe("2 file refs");
    expect(editor.querySelectorAll(".prompt-path-token")).toHaveLength(2);
    expect(editor).toHaveFocus();
    const selection = document.getSelection();
    expect(selection?.rangeCount).toBe(1);
    expect(selection?.getRangeAt(0).startContainer).toBe(editor.lastChild);
  });

  it("copies the draft as plain text and says so, leaving the draft as it was", async () => {
    const writeText = mockClipboard(() => Promise.resolve());
    const { editor, request } = renderComposer();
    editor.append("Fix");
    request({ id: 1, path: appTs });
    const before = editor.innerHTML;
    await userEvent.click(screen.getByRole("button", { name: "Copy Prompt" }));
    expect(writeText).toHaveBeenCalledWith("Fix [[file:src/app.ts]]");
    expect(status()).toBe("Copied prompt");
    expect(editor.innerHTML).toBe(before);

    fireEvent.input(editor);
    expect(status()).toBe("Ready to draft");
  });

  it("refuses an empty or blank draft without touching the clipboard", async () => {
    const writeText = mockClipboard(() => Promise.resolve());
    const { editor } = renderComposer();
    await userEvent.click(screen.getByRole("button", { name: "Copy Prompt" }));
    expect(status()).toBe("Prompt is empty");
    editor.innerHTML = " \u00a0<br>";
    await userEvent.click(screen.getByRole("button", { name: "Copy Prompt" }));
    expect(status()).toBe("Prompt is empty");
    expect(writeText).not.toHaveBeenCalled();
  });

  it("reports a refused clipboard and keeps the draft", async () => {
    mockClipboard(() => Promise.reject(new DOMException("Write permission denied.", "NotAllowedError")));
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    const { editor } = renderComposer({ id: 1, path: docs });
    await userEvent.click(screen.getByRole("button", { name: "Copy Prompt" }));
    expect(status()).toBe("Could not copy prompt");
    expect(logged).toHaveBeenCalledTimes(1);
    expect(editor.querySelectorAll(".prompt-path-token")).toHaveLength(1);
  });

  it("recounts on input, so deleting a token lowers the count at once", () => {
    const { editor } = renderComposer({ id: 1, path: appTs });
    editor.querySelector(".prompt-path-token")?.remove();
    fireEvent.input(editor);
    expect(count()).toBe("0 file refs");
  });

  it("clears the lone line break that deleting everything leaves, so the placeholder shows", () => {
    const { editor } = renderComposer();
    editor.innerHTML = "<br>";
    fireEvent.input(editor);
    expect(editor.childNodes).toHaveLength(0);
    editor.innerHTML = "<br><br>";
    fireEvent.input(editor);
    expect(editor.childNodes).toHaveLength(2);
  });

  it("puts a token where the caret was when the editor lost the focus", () => {
    const { editor, request } = renderComposer();
    editor.append("ab");
    const caret = document.createRange();
    caret.setStart(editor.firstChild as Text, 1);
    document.getSelection()?.addRange(caret);
    fireEvent.focusOut(editor);
    document.getSelection()?.removeAllRanges();
    request({ id: 1, path: docs });
    expect(editor.textContent).toBe("a docs b");
  });

  it("takes a path drag, looks ready for it, and puts the dropped path at the end without a caret lookup", () => {
    const { editor } = renderComposer();
    const shell = editor.parentElement as HTMLElement;
    fireEvent.dragEnter(editor, dragData([PATH_DRAG_TYPE, "text/plain"]));
    expect(shell).toHaveClass("drag-active");
    const over = dragData([PATH_DRAG_TYPE, "text/plain"]);
    fireEvent.dragOver(editor, over);
    expect(over.dataTransfer.dropEffect).toBe("copy");

    const drop = fireEvent.drop(editor, dragData([PATH_DRAG_TYPE], encodePathDragData(docs)));
    expect(drop).toBe(false); // taken over: the web view's own insertion does not happen
    expect(shell).not.toHaveClass("drag-active");
    expect(count()).toBe("1 file ref");
    expect((editor.querySelector(".prompt-path-token") as HTMLElement).dataset.isDirectory).toBe("true");
  });

  it("leaves other drags and invalid path data to the editor", () => {
    const { editor } = renderComposer();
    const shell = editor.parentElement as HTMLElement;
    expect(fireEvent.dragEnter(editor, dragData(["text/plain"]))).toBe(true);
    expect(shell).not.toHaveClass("drag-active");

    fireEvent.dragOver(editor, dragData([PATH_DRAG_TYPE]));
    expect(fireEvent.drop(editor, dragData([PATH_DRAG_TYPE], "{not json"))).toBe(true);
    expect(shell).not.toHaveClass("drag-active");
    expect(count()).toBe("0 file refs");
  });

  it("stays ready for the drag while the pointer moves onto a token inside", () => {
    const { editor } = renderComposer({ id: 1, path: appTs });
    const shell = editor.parentElement as HTMLElement;
    fireEvent.dragEnter(editor, dragData([PATH_DRAG_TYPE]));
    const leave = (to: Element | null) => fireEvent(editor, new MouseEvent("dragleave", { bubbles: true, relatedTarget: to }));
    leave(editor.querySelector(".prompt-path-token"));
    expect(shell).toHaveClass("drag-active");
    leave(document.body);
    expect(shell).not.toHaveClass("drag-active");
  });

  describe("the draft of each project", () => {
    const KEY = (root: string) => `tessarel:prompt-draft:${root}`;
    afterEach(() => localStorage.clear());

    it("stores every change for the open project and shows a project's own draft when it opens", async () => {
      localStorage.setItem(KEY("/q"), JSON.stringify(["Review ", docs, " "]));
      const request = { id: 1, path: appTs };
      const view = render(<PromptComposer insertRequest={null} />);
      const editor = screen.getByRole("textbox", { name: "Prompt draft" });
      await userEvent.type(editor, "Fix");
      // A draft begun before any project goes with the first project that has none of its own.
      view.rerender(<PromptComposer insertRequest={null} projectRoot="/p" />);
      expect(JSON.parse(localStorage.getItem(KEY("/p")) ?? "null")).toEqual(["Fix"]);
      view.rerender(<PromptComposer insertRequest={request} projectRoot="/p" />);
      expect(JSON.parse(localStorage.getItem(KEY("/p")) ?? "null")).toEqual(["Fix ", appTs, " "]);

      view.rerender(<PromptComposer insertRequest={request} projectRoot="/q" />);
      expect(editor).toHaveTextContent("Review docs");
      expect(count()).toBe("1 file ref");
      view.rerender(<PromptComposer insertRequest={request} projectRoot="/r" />);
      expect(editor).toBeEmptyDOMElement();
      expect(count()).toBe("0 file refs");
      view.rerender(<PromptComposer insertRequest={request} projectRoot="/p" />);
      expect(editor.textContent).toBe("Fix app.ts ");
      expect(editor.querySelector(".prompt-path-token")).toHaveAttribute("title", "src/app.ts");
    });

    it("comes back after a restart", () => {
      localStorage.setItem(KEY("/p"), JSON.stringify(["a\nb ", appTs]));
      render(<PromptComposer insertRequest={null} projectRoot="/p" />);
      const editor = screen.getByRole("textbox", { name: "Prompt draft" });
      expect(editor.innerHTML).toContain("a<br>b ");
      expect(count()).toBe("1 file ref");
    });
  });
});

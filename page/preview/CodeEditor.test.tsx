import { act, render, waitFor } from "@testing-library/react";
import { highlightingFor, language } from "@codemirror/language";
import { tags } from "@lezer/highlight";
import { undoDepth } from "@codemirror/commands";
import { EditorSelection } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { describe, expect, it, vi } from "vitest";
import type { LineSeparator } from "../shared/types";
import CodeEditorDefault, { CodeEditor, type CodeEditorProps } from "./CodeEditor";
import { restoreLineSeparators } from "./previewText";

function setup(overrides: Partial<CodeEditorProps> = {}) {
  const props: CodeEditorProps = {
    value: "first\nsecond",
    relativePath: "notes.txt",
    lineSeparator: "\n",
    onChange: vi.fn(),
    onSave: vi.fn(),
    ...overrides,
  };
  const result = render(<CodeEditor {...props} />);
  const rerender = (next: Partial<CodeEditorProps>) => {
    Object.assign(props, next);
    result.rerender(<CodeEditor {...props} />);
  };
  return { props, rerender, container: result.container };
}

/** The live editor instance inside the surface. */
function currentView(container: HTMLElement): EditorView {
  const surface = container.querySelector(".code-edit-surface");
  const editorElement = surface?.querySelector<HTMLElement>(".cm-editor");
  const view = editorElement ? EditorView.findFromDOM(editorElement) : null;
  if (!view) throw new Error("no editor in the surface");
  return view;
}

function typeAt(view: EditorView, from: number, insert: string) {
  act(() => {
    view.dispatch({ changes: { from, insert }, userEvent: "input.type" });
  });
}

function pressKey(view: EditorView, init: KeyboardEventInit): KeyboardEvent {
  const event = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
  act(() => {
    view.contentDOM.dispatchEvent(event);
  });
  return event;
}

describe("CodeEditor", () => {
  it("is the module's default export, for lazy loading", () => {
    expect(CodeEditorDefault).toBe(CodeEditor);
  });

  it("renders one surface holding a dark editor with the value, and takes the focus", () => {
    const { container } = setup();
    expect(container.querySelectorAll(".code-edit-surface")).toHaveLength(1);
    const view = currentView(container);
    expect(view.state.doc.toString()).toBe("first\nsecond");
    expect(view.state.facet(EditorView.darkTheme)).toBe(true);
    expect(view.hasFocus).toBe(true);
    expect(view.contentDOM).toHaveAttribute("aria-label", expect.stringMatching(/^Edit \S/));
  });

  it("reports the whole text after each document change and nothing for a selection change", () => {
    const { container, props } = setup();
    const view = currentView(container);
    typeAt(view, 5, "!");
    expect(props.onChange).toHaveBeenLastCalledWith("first!\nsecond");
    act(() => {
      view.dispatch({ selection: { anchor: 2, head: 9 } });
    });
    expect(props.onChange).toHaveBeenCalledTimes(1);
  });

  it.each<[LineSeparator, string]>([
    ["\r\n", "one\r\ntwo\r\nthree"],
    ["\r", "one\rtwo\rthree"],
  ])("splits lines only at the file's separator %j and reports LF-joined text", (lineSeparator, value) => {
    const { container, props } = setup({ value, lineSeparator });
    const view = currentView(container);
    expect(view.state.doc.lines).toBe(3);
    typeAt(view, view.state.doc.length, "X");
    expect(props.onChange).toHaveBeenLastCalledWith("one\ntwo\nthreeX");
    // A break of another kind stays inside its line.
    const other = lineSeparator === "\r" ? "\n" : "\r";
    typeAt(view, 1, `\n${other}`);
    expect(view.state.doc.lines).toBe(3);
    expect(view.state.doc.line(1).text).toBe(`o\n${other}ne`);
    expect(props.onChange).toHaveBeenLastCalledWith(`o\n${other}ne\ntwo\nthreeX`);
  });

  it("keeps a lone CR and LF of a CR LF file inside their lines", () => {
    const { container } = setup({ value: "a\nb\r\nc\rd", lineSeparator: "\r\n" });
    const view = currentView(container);
    expect(view.state.doc.lines).toBe(2);
    expect(view.state.doc.line(2).text).toBe("c\rd");
  });

  it("calls the latest onSave on Ctrl+S and handles the key", () => {
    const { container, props, rerender } = setup();
    const first = props.onSave;
    const event = pressKey(currentView(container), { key: "s", ctrlKey: true });
    expect(first).toHaveBeenCalledTimes(1);
    expect(event.defaultPrevented).toBe(true);

    const second = vi.fn();
    rerender({ onSave: second });
    const again = pressKey(currentView(container), { key: "s", ctrlKey: true });
    expect(second).toHaveBeenCalledTimes(1);
    expect(first).toHaveBeenCalledTimes(1);
    expect(again.defaultPrevented).toBe(true);
  });

  it("reports changes to the latest onChange after a rerender", () => {
    const { container, props, rerender } = setup();
    const first = props.onChange;
    const second = vi.fn();
    rerender({ onChange: second });
    typeAt(currentView(container), 0, "x");
    expect(second).toHaveBeenCalledWith("xfirst\nsecond");
    expect(first).not.toHaveBeenCalled();
  });

  it("keeps its instance and document when only the value changes", () => {
    const { container, rerender } = setup();
    const view = currentView(container);
    typeAt(view, 0, "x");
    rerender({ value: "something else" });
    expect(currentView(container)).toBe(view);
    expect(view.state.doc.toString()).toBe("xfirst\nsecond");
    expect(undoDepth(view.state)).toBe(1);
  });

  it.each<[string, Partial<CodeEditorProps>, string]>([
    ["path", { relativePath: "other.txt" }, "fresh\r\ntext"],
    ["separator", { lineSeparator: "\r\n" }, "fresh\ntext"],
  ])("starts a new focused instance with an empty history when the %s changes", (_, change, text) => {
    const { container, rerender } = setup();
    const old = currentView(container);
    typeAt(old, 0, "x");
    expect(undoDepth(old.state)).toBe(1);
    old.contentDOM.blur();

    rerender({ value: "fresh\r\ntext", ...change });
    const view = currentView(container);
    expect(view).not.toBe(old);
    expect(container.querySelectorAll(".cm-editor")).toHaveLength(1);
    expect(view.state.doc.toString()).toBe(text);
    expect(undoDepth(view.state)).toBe(0);
    expect(view.hasFocus).toBe(true);
  });

  it("undoes with Ctrl+Z and leaves Tab to the browser and Escape to the page", () => {
    const { container, props } = setup();
    const view = currentView(container);
    typeAt(view, 0, "x");
    pressKey(view, { key: "z", ctrlKey: true });
    expect(view.state.doc.toString()).toBe("first\nsecond");
    expect(props.onChange).toHaveBeenLastCalledWith("first\nsecond");

    const tab = pressKey(view, { key: "Tab" });
    expect(tab.defaultPrevented).toBe(false);
    expect(view.state.doc.toString()).toBe("first\nsecond");

    const onWindowKey = vi.fn();
    window.addEventListener("keydown", onWindowKey);
    try {
      act(() => {
        view.dispatch({ selection: { anchor: 0, head: 4 } });
      });
      pressKey(view, { key: "Escape" });
      expect(view.state.selection.main.empty).toBe(true);
      expect(onWindowKey).toHaveBeenCalledWith(expect.objectContaining({ key: "Escape" }));
    } finally {
      window.removeEventListener("keydown", onWindowKey);
    }
  });

  it("keeps one selection range", () => {
    const { container } = setup();
    const view = currentView(container);
    act(() => {
      const ranges = [EditorSelection.range(0, 1), EditorSelection.range(7, 8)];
      view.dispatch({ selection: EditorSelection.create(ranges, 1) });
    });
    expect(view.state.selection.ranges).toHaveLength(1);
  });

  it("gives pasted text the file's line breaks", () => {
    const { container, props } = setup({ value: "ab", lineSeparator: "\r\n" });
    const view = currentView(container);
    act(() => {
      view.dispatch({ selection: { anchor: 1 } });
    });
    const paste = new Event("paste", { bubbles: true, cancelable: true });
    const getData = (type: string) => (type === "text/plain" ? "1\n2\r3" : "");
    Object.defineProperty(paste, "clipboardData", { value: { getData } });
    act(() => {
      view.contentDOM.dispatchEvent(paste);
    });
    expect(view.state.doc.lines).toBe(3);
    expect(props.onChange).toHaveBeenLastCalledWith("a1\n2\n3b");
  });
});

/** A language chunk loads in the time the machine takes; this only bounds a hang. */
const LOAD_WAIT = { timeout: 60_000 };

describe("CodeEditor language", () => {
  it("switches in the file's language when it arrives, with the text, selection and history untouched", async () => {
    const { container } = setup({ value: "int main() { return 0; }", relativePath: "host/main.cpp" });
    const view = currentView(container);
    expect(view.state.facet(language)).toBeNull();
    await waitFor(() => expect(view.state.facet(language)?.name).toBe("cpp"), LOAD_WAIT);
    expect(view.state.doc.toString()).toBe("int main() { return 0; }");
    expect(undoDepth(view.state)).toBe(0);
    // The keyword has the theme's keyword colour.
    expect(highlightingFor(view.state, [tags.keyword])).not.toBeNull();
  }, 120_000);

  it("stays plain text when the language's chunk cannot load", async () => {
    const failure = vi.spyOn(console, "error").mockImplementation(() => {});
    vi.doMock("@codemirror/lang-go", () => {
      throw new Error("chunk failed");
    });
    vi.resetModules();
    const { CodeEditor: Fresh } = await import("./CodeEditor");
    const { container } = render(
      <Fresh value="package main" relativePath="main.go" lineSeparator={"\n"} onChange={vi.fn()} onSave={vi.fn()} />,
    );
    await waitFor(() => expect(failure).toHaveBeenCalled(), LOAD_WAIT);
    expect(currentView(container).state.doc.toString()).toBe("package main");
    vi.doUnmock("@codemirror/lang-go");
  }, 120_000);
});

describe("pasted line breaks (restoreLineSeparators)", () => {
  it.each([
    ["a\nb\r\nc\rd", "\r\n", "a\r\nb\r\nc\r\nd"],
    ["a\r\nb", "\n", "a\nb"],
    ["a\n\nb", "\r", "a\r\rb"],
    ["plain", "\r\n", "plain"],
  ])("%j with %j gives %j", (text, separator, expected) => {
    expect(restoreLineSeparators(text, separator)).toBe(expected);
  });
});

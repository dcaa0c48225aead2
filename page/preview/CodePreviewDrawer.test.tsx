import { act, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FilePreview, OpenMode, PreviewState, ProjectNode } from "../shared/types";
import { CodePreviewDrawer, type CodePreviewDrawerProps } from "./CodePreviewDrawer";

// The highlighter answers when a test says so; the editor is a text area that reports its text
// like the real one (line breaks as LF) and offers the save key as a button.
const highlighting = vi.hoisted(() => ({
  calls: [] as {
    content: string;
    language: string;
    firstLines: number;
    resolve: (html: string) => void;
    reject: (e: unknown) => void;
  }[],
  prepared: [] as string[],
  /** Markup the client keeps, by text and language. */
  kept: new Map<string, string>(),
}));
vi.mock("./highlightClient", async () => {
  const { splitMarkupLines } = await import("./markupLines");
  let runs = 0;
  return {
    prepareHighlight: (language: string) => highlighting.prepared.push(language),
    keptMarkup: (content: string, language: string) => {
      const html = highlighting.kept.get(`${language}:${content}`);
      return html === undefined ? null : { ...splitMarkupLines(html), run: 0, complete: true };
    },
    highlight: (content: string, language: string, _onMarkup: unknown, firstLines: number) =>
      new Promise((resolve, reject) => {
        runs += 1;
        const run = runs;
        // Markup of another shape stands whole in open.
        const markup = (html: string) => ({ ...(splitMarkupLines(html) ?? { open: html, lines: [], close: "" }), run, complete: true });
        highlighting.calls.push({ content, language, firstLines, resolve: (html: string) => resolve(markup(html)), reject });
      }),
  };
});
const editors = vi.hoisted(() => ({ made: 0 }));
vi.mock("./CodeEditor", async () => {
  const { useState } = await import("react");
  function FakeEditor(props: { value: string; lineSeparator: string; onChange: (t: string) => void; onSave: () => void }) {
    useState(() => (editors.made += 1));
    return (
      <div className="code-edit-surface">
        <textarea
          aria-label="Editor"
          defaultValue={props.value.replace(/\r\n?/g, "\n")}
          onChange={(event) => props.onChange(event.target.value)}
        />
        <button type="button" onClick={props.onSave}>
          Save key
        </button>
      </div>
    );
  }
  return { default: FakeEditor, CodeEditor: FakeEditor };
});
const saves = vi.hoisted(() => ({ writeFileText: vi.fn(), readFilePreview: vi.fn() }));
vi.mock("../shell/projectCommands", () => ({ writeFileText: saves.writeFileText, readFilePreview: saves.readFilePreview }));

const node: ProjectNode = { name: "app.ts", relativePath: "src/app.ts", absolutePath: "/p/src/app.ts", isDirectory: false };
const file = (overrides: Partial<FilePreview> = {}): FilePreview => ({
  relativePath: "src/app.ts",
  content: "const a = 1;\nconst b = 2;\n",
  byteLength: 1024,
  isTruncated: false,
  version: "1024:1",
  lineSeparator: "\n",
  canEdit: true,
  ...overrides,
});
const ready = (f: FilePreview = file()): PreviewState => ({ status: "ready", node, file: f });

function renderDrawer(preview: PreviewState | null, overrides: Partial<CodePreviewDrawerProps> = {}) {
  let props: CodePreviewDrawerProps = {
    preview,
    rootPath: "/p",
    openMode: "preview",
    isExpanded: false,
    onToggleExpanded: vi.fn(),
    onPreviewSaved: vi.fn(),
    // The workspace's actions hand back the new state; the drawer must not take that for an effect's cleanup.
    onDirtyChange: vi.fn(() => ({ state: "next" })),
    onClose: vi.fn(),
    ...overrides,
  };
  const view = render(<CodePreviewDrawer {...props} />);
  const rerender = (change: Partial<CodePreviewDrawerProps>) => {
    props = { ...props, ...change };
    view.rerender(<CodePreviewDrawer {...props} />);
  };
  return { ...view, props: () => props, rerender };
}

const status = () => screen.getByRole("heading", { level: 2 }).nextElementSibling?.textContent;
const buttons = () => screen.getAllByRole("button").filter((b) => b.className === "icon-button").map((b) => b.title + (b.hasAttribute("disabled") ? " (disabled)" : ""));
const button = (name: string) => screen.getByRole("button", { name });
const press = (name: string) => userEvent.click(button(name));
const escape = () => fireEvent.keyDown(document.body, { key: "Escape" });

async function edit(text: string) {
  const editor = await screen.findByRole("textbox", { name: "Editor" });
  fireEvent.change(editor, { target: { value: text } });
}

beforeEach(() => {
  highlighting.calls = [];
  highlighting.prepared = [];
  highlighting.kept.clear();
  editors.made = 0;
  saves.writeFileText.mockReset();
  saves.readFilePreview.mockReset();
});
afterEach(() => vi.useRealTimers());

describe("CodePreviewDrawer", () => {
  it("renders nothing and hears no Escape without a preview", () => {
    const { container, props } = renderDrawer(null);
    expect(container).toBeEmptyDOMElement();
    escape();
    expect(props().onClose).not.toHaveBeenCalled();
  });

  it("readies the highlighter for the language of a file being read, unless it opens in the editor", () => {
    const { rerender } = renderDrawer({ status: "loading", node });
    rerender({ preview: ready() });
    renderDrawer({ status: "loading", node: { ...node, relativePath: "b.py" } }, { openMode: "edit" });
    expect(highlighting.prepared).toEqual(["typescript"]);
  });

  it("shows a loading and a failed file with only the width and collapse buttons", () => {
    const { rerender } = renderDrawer({ status: "loading", node });
    expect(screen.getByRole("complementary", { name: "File preview" })).toHaveClass("code-preview-drawer");
    expect(screen.getByRole("heading", { level: 2 })).toHaveAttribute("title", "src/app.ts");
    expect(status()).toBe("Opening preview");
    expect(screen.getByText("Loading file...")).toHaveClass("preview-message");
    expect(buttons()).toEqual(["Expand preview", "Collapse preview"]);

    rerender({ preview: { status: "error", node, message: "Only files can be previewed." }, isExpanded: true });
    expect(status()).toBe("Preview unavailable");
    expect(screen.getByRole("alert")).toHaveTextContent("Only files can be previewed.");
    expect(screen.getByRole("alert")).toHaveClass("preview-message error");
    expect(buttons()).toEqual(["Narrow preview", "Collapse preview"]);
    expect(screen.getByRole("complementary")).toHaveClass("expanded");
  });

  it("selects the view's code with Select All, and copies the whole file from a long view, plain or coloured", async () => {
    const content = Array.from({ length: 1_000 }, (_, i) => `const line${i} = ${i};`).join("\r\n");
    const { container } = renderDrawer(ready(file({ content })));
    const copied = () => {
      const setData = vi.fn();
      fireEvent.copy(container.querySelector(".code-preview-body") as HTMLElement, { clipboardData: { setData } });
      return setData.mock.calls;
    };
    const code = () => container.querySelector(".preview-plain-code code, .preview-code code") as HTMLElement;
    // Nothing selected, or only a part: the web view copies as usual.
    expect(copied()).toEqual([]);
    fireEvent.keyDown(container.querySelector(".preview-plain-code") as HTMLElement, { key: "a", ctrlKey: true });
    expect(document.getSelection()?.toString()).toBe(code().textContent);
    expect(code().textContent?.split("\n")).toHaveLength(300);
    expect(copied()).toEqual([["text/plain", content]]);
    document.getSelection()?.getRangeAt(0).setStart(code().firstChild as Node, 5);
    expect(copied()).toEqual([]);

    const lines = Array.from({ length: 1_000 }, (_, i) => `<span class="line">${i}</span>`).join("\n");
    await act(async () => highlighting.calls[0]?.resolve(`<pre class="shiki" tabindex="0"><code>${lines}</code></pre>`));
    fireEvent.keyDown(container.querySelector(".preview-code pre") as HTMLElement, { key: "A", ctrlKey: true });
    expect(copied()).toEqual([["text/plain", content]]);
  });

  it("shows a file plain first, as text, then highlighted; a stale or failed answer changes nothing", async () => {
    const first = file({ content: "<b>bold</b> & more" });
    const { container, rerender } = renderDrawer(ready(first));
    expect(status()).toBe("1.0 KB");
    expect(buttons()).toEqual(["Edit file", "Expand preview", "Collapse preview"]);
    expect(container.querySelector(".preview-plain-code code")?.textContent).toBe("<b>bold</b> & more");
    expect(container.querySelector(".preview-plain-code b")).toBeNull();
    expect(highlighting.calls).toMatchObject([{ content: "<b>bold</b> & more", language: "typescript" }]);

    await act(async () => highlighting.calls[0]?.resolve('<pre class="shiki"><code><span class="line">x</span></code></pre>'));
    expect(container.querySelector(".preview-code pre.shiki")).not.toBeNull();
    expect(container.querySelector(".preview-plain-code")).toBeNull();

    // Another file: plain again until its own answer; the earlier file's late answer is dropped.
    const second = file({ relativePath: "README.md", content: "# Title" });
    rerender({ preview: ready(second) });
    expect(container.querySelector(".preview-plain-code")?.textContent).toBe("# Title");
    await act(async () => highlighting.calls[0]?.resolve("<pre>stale</pre>"));
    expect(container.querySelector(".preview-code")).toBeNull();
    await act(async () => highlighting.calls[1]?.reject(new Error("no grammar")));
    expect(container.querySelector(".preview-plain-code")?.textContent).toBe("# Title");
  });

  it.each([400, 1080, 2160])("asks for the lines a window %i px high shows first, and only a few more", (height) => {
    const windowHeight = vi.spyOn(window, "innerHeight", "get").mockReturnValue(height);
    renderDrawer(ready(file({ content: "const a = 1;" })));
    windowHeight.mockRestore();
    const firstLines = highlighting.calls[0]?.firstLines ?? 0;
    // 12 px type at line height 1.36.
    expect(firstLines * 16.32).toBeGreaterThanOrEqual(height);
    expect((firstLines - 10) * 16.32).toBeLessThan(height);
  });

  it("shows a file whose markup is kept coloured from its first render; another text shows plain", () => {
    highlighting.kept.set("typescript:let k;", '<pre class="shiki"><code><span class="line">let k;</span></code></pre>');
    const { container, rerender } = renderDrawer(ready(file({ content: "let k;" })));
    expect(container.querySelector(".preview-code pre.shiki")?.textContent).toBe("let k;");
    expect(container.querySelector(".preview-plain-code")).toBeNull();
    rerender({ preview: ready(file({ content: "let other;" })) });
    expect(container.querySelector(".preview-plain-code")?.textContent).toBe("let other;");
  });

  it.each<[string, Partial<FilePreview>, string[], string]>([
    ["a truncated file", { isTruncated: true, canEdit: false, byteLength: 262144 }, ["Preview capped at 256 KB.", "This file can be previewed but not edited."], "Truncated previews cannot be edited"],
    ["a file that is not text", { canEdit: false }, ["This file can be previewed but not edited."], "Only UTF-8 text files can be edited"],
  ])("shows %s for viewing only, even when opened for editing", (_case, overrides, notices, reason) => {
    const { container } = renderDrawer(ready(file(overrides)), { openMode: "edit" });
    expect([...container.querySelectorAll(".preview-notice")].map((n) => n.textContent)).toEqual(notices);
    expect(button(reason)).toBeDisabled();
    expect(screen.queryByRole("textbox", { name: "Editor" })).toBeNull();
  });

  it("opens an editable file straight in the editor when asked to", async () => {
    renderDrawer(ready(), { openMode: "edit" });
    expect(await screen.findByRole("textbox", { name: "Editor" })).toBeInTheDocument();
    expect(status()).toBe("Editing");
    expect(buttons()).toEqual(["Save changes (disabled)", "Revert changes (disabled)", "Return to preview", "Expand preview", "Collapse preview"]);
    expect(highlighting.calls).toEqual([]);
  });

  it("edits, saves with the file's separators and version, shows Saved for a while, and saves again with the new version", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const crlf = file({ content: "a\r\nb", lineSeparator: "\r\n" });
    const { props, rerender } = renderDrawer(ready(crlf));
    await press("Edit file");
    await edit("a\nb\nc");
    expect(status()).toBe("Unsaved changes");
    expect(props().onDirtyChange).toHaveBeenLastCalledWith(true);

    const saved = file({ content: "a\r\nb\r\nc", lineSeparator: "\r\n", version: "7:2" });
    let answer!: (f: FilePreview) => void;
    saves.writeFileText.mockReturnValueOnce(new Promise((resolve) => (answer = resolve)));
    await press("Save changes");
    expect(saves.writeFileText).toHaveBeenCalledWith({ rootPath: "/p", relativePath: "src/app.ts", content: "a\r\nb\r\nc", expectedVersion: "1024:1" });
    expect(status()).toBe("Saving...");
    expect(button("Save changes")).toBeDisabled();
    await act(async () => answer(saved));
    expect(props().onPreviewSaved).toHaveBeenCalledWith(saved);
    rerender({ preview: ready(saved) });
    expect(status()).toBe("Saved");
    expect(props().onDirtyChange).toHaveBeenLastCalledWith(false);
    expect(editors.made).toBe(1); // the editor, and its history, survive the save

    await act(async () => vi.advanceTimersByTime(1800));
    expect(status()).toBe("Editing");

    saves.writeFileText.mockResolvedValueOnce(file({ content: "x", lineSeparator: "\r\n", version: "1:3" }));
    await edit("x");
    await press("Save changes");
    expect(saves.writeFileText).toHaveBeenLastCalledWith(expect.objectContaining({ content: "x", expectedVersion: "7:2" }));
  });

  it("keeps typing done during a save as unsaved changes", async () => {
    let answer!: (f: FilePreview) => void;
    saves.writeFileText.mockReturnValueOnce(new Promise((resolve) => (answer = resolve)));
    const { props, rerender } = renderDrawer(ready(), { openMode: "edit" });
    await edit("first");
    await press("Save changes");
    await edit("first and more");
    const saved = file({ content: "first", version: "5:2" });
    await act(async () => answer(saved));
    rerender({ preview: ready(saved) });
    expect(status()).toBe("Saved");
    expect(props().onDirtyChange).toHaveBeenLastCalledWith(true);
    expect(button("Save changes")).toBeEnabled();
  });

  it("keeps the draft and shows the host's refusal; typing clears it", async () => {
    saves.writeFileText.mockRejectedValue("File changed on disk. Reload before saving.");
    renderDrawer(ready(), { openMode: "edit" });
    await edit("changed");
    await press("Save changes");
    expect(status()).toBe("File changed on disk. Reload before saving.");
    expect(button("Save changes")).toBeEnabled();
    expect(screen.getByRole("textbox", { name: "Editor" })).toHaveValue("changed");
    await press("Save changes");
    expect(saves.writeFileText).toHaveBeenLastCalledWith(expect.objectContaining({ expectedVersion: "1024:1" }));
    await edit("changed again");
    expect(status()).toBe("Unsaved changes");
  });

  describe("after a save conflict", () => {
    const CONFLICT = "File changed on disk. Reload before saving.";
    const noticeButtons = () =>
      screen.queryAllByRole("button").filter((b) => b.className === "preview-notice-action").map((b) => b.textContent);

    async function conflicted() {
      saves.writeFileText.mockRejectedValueOnce(CONFLICT);
      const drawer = renderDrawer(ready(), { openMode: "edit", onReload: vi.fn() });
      await edit("mine");
      await press("Save changes");
      expect(screen.getByRole("alert")).toHaveTextContent("This file changed on disk since it was opened.");
      expect(noticeButtons()).toEqual(["Reload", "Overwrite"]);
      return drawer;
    }

    it("Reload asks the workspace to read the file again, asking about the edits first", async () => {
      const { props } = await conflicted();
      await press("Reload");
      expect(props().onReload).toHaveBeenCalledWith("edit", true);
    });

    it("Overwrite saves the draft with the version the file has now, and ends the conflict", async () => {
      const { props, rerender } = await conflicted();
      saves.readFilePreview.mockResolvedValueOnce(file({ content: "theirs", version: "6:9" }));
      const saved = file({ content: "mine", byteLength: 4, version: "4:10" });
      saves.writeFileText.mockResolvedValueOnce(saved);
      await press("Overwrite");
      expect(saves.readFilePreview).toHaveBeenCalledWith("/p", "src/app.ts");
      expect(saves.writeFileText).toHaveBeenLastCalledWith({
        rootPath: "/p",
        relativePath: "src/app.ts",
        content: "mine",
        expectedVersion: "6:9",
      });
      expect(props().onPreviewSaved).toHaveBeenCalledWith(saved);
      rerender({ preview: ready(saved) });
      expect(status()).toBe("Saved");
      expect(noticeButtons()).toEqual([]);
    });

    it("stays in conflict when the file changed yet again, and shows a failed read", async () => {
      await conflicted();
      saves.readFilePreview.mockResolvedValueOnce(file({ version: "7:1" }));
      saves.writeFileText.mockRejectedValueOnce(CONFLICT);
      await press("Overwrite");
      expect(status()).toBe(CONFLICT);
      saves.readFilePreview.mockRejectedValueOnce("Could not resolve file: No such file or directory");
      await press("Overwrite");
      expect(status()).toBe("Could not resolve file: No such file or directory");
      expect(noticeButtons()).toEqual(["Reload", "Overwrite"]);
    });

    it("never brings back the stale text: Revert and a clean return read the file again", async () => {
      const { props } = await conflicted();
      await press("Revert changes");
      expect(props().onReload).toHaveBeenLastCalledWith("edit", false);
      await edit("const a = 1;\nconst b = 2;\n");
      await press("Return to preview");
      expect(props().onReload).toHaveBeenLastCalledWith("preview", false);
      expect(screen.getByRole("textbox", { name: "Editor" })).toBeInTheDocument();
    });
  });

  it("refuses to leave or close with unsaved changes, and reverts to a fresh editor", async () => {
    const { props } = renderDrawer(ready(), { openMode: "edit" });
    await edit("changed");
    escape();
    expect(status()).toBe("Save or revert changes before closing.");
    await press("Collapse preview");
    expect(props().onClose).not.toHaveBeenCalled();
    await edit("changed more");
    expect(status()).toBe("Unsaved changes");
    await press("Return to preview");
    expect(status()).toBe("Save or revert changes first.");

    await press("Revert changes");
    expect(await screen.findByRole("textbox", { name: "Editor" })).toHaveValue("const a = 1;\nconst b = 2;\n");
    expect(editors.made).toBe(2);
    expect(status()).toBe("Editing");
    await press("Return to preview");
    expect(status()).toBe("1.0 KB");
    escape();
    expect(props().onClose).toHaveBeenCalledTimes(1);
  });

  it("counts a draft that is back to the file's text as clean, whatever its line breaks", async () => {
    const { props } = renderDrawer(ready(file({ content: "a\r\nb", lineSeparator: "\r\n" })), { openMode: "edit" });
    await edit("a\nbX");
    expect(button("Save changes")).toBeEnabled();
    await edit("a\nb");
    expect(button("Save changes")).toBeDisabled();
    expect(props().onDirtyChange).toHaveBeenLastCalledWith(false);
  });

  it("ignores the save key without changes", async () => {
    renderDrawer(ready(), { openMode: "edit" });
    await press("Save key");
    expect(saves.writeFileText).not.toHaveBeenCalled();
    expect(status()).toBe("Editing");
  });

  it("starts afresh on another file or open mode, but not on the saved record of the same file", async () => {
    const { props, rerender } = renderDrawer(ready(), { openMode: "edit" });
    await edit("changed");
    rerender({ preview: { status: "loading", node: { ...node, relativePath: "b.ts" } } });
    expect(props().onDirtyChange).toHaveBeenLastCalledWith(false);
    rerender({ preview: ready(file({ relativePath: "b.ts" })), openMode: "preview" });
    expect(status()).toBe("1.0 KB");
    expect(screen.queryByRole("textbox", { name: "Editor" })).toBeNull();

    rerender({ openMode: "edit" as OpenMode });
    expect(await screen.findByRole("textbox", { name: "Editor" })).toBeInTheDocument();
    rerender({ preview: ready(file({ relativePath: "b.ts", version: "9:9" })) });
    expect(screen.getByRole("textbox", { name: "Editor" })).toBeInTheDocument();
    expect(status()).toBe("Editing");
  });

  it("drops a save's answer that comes after another file was shown", async () => {
    let answer!: (f: FilePreview) => void;
    saves.writeFileText.mockReturnValueOnce(new Promise((resolve) => (answer = resolve)));
    const { props, rerender } = renderDrawer(ready(), { openMode: "edit" });
    await edit("changed");
    await press("Save changes");
    rerender({ preview: ready(file({ relativePath: "other.ts" })), openMode: "preview" });
    await act(async () => answer(file({ version: "2:2" })));
    expect(props().onPreviewSaved).not.toHaveBeenCalled();
    expect(status()).toBe("1.0 KB");
  });

  it("flips the width through the workspace", async () => {
    const { props } = renderDrawer(ready());
    await press("Expand preview");
    expect(props().onToggleExpanded).toHaveBeenCalledTimes(1);
  });
});

describe("the editor's module", () => {
  // Each case starts with the drawer and the editor's module not yet loaded.
  beforeEach(() => {
    vi.resetModules();
  });
  afterEach(() => {
    vi.doUnmock("./CodeEditor");
  });

  const renderFresh = async () => {
    const drawer = await import("./CodePreviewDrawer");
    render(
      <drawer.CodePreviewDrawer
        preview={ready()}
        rootPath="/p"
        openMode="preview"
        isExpanded={false}
        onToggleExpanded={vi.fn()}
        onPreviewSaved={vi.fn()}
        onDirtyChange={vi.fn()}
        onClose={vi.fn()}
      />,
    );
    return drawer;
  };

  it("shows the editor in the same commit as Edit once its module has arrived", async () => {
    const { codeEditorModule } = await renderFresh();
    await codeEditorModule.load();
    // No task may pass: a suspense boundary would keep its fallback for a while even with the module here.
    act(() => {
      fireEvent.click(button("Edit file"));
    });
    expect(screen.getByRole("textbox", { name: "Editor" })).toBeInTheDocument();
  });

  it("says so when the editor's module cannot be loaded, and keeps the drawer working", async () => {
    vi.doMock("./CodeEditor", () => {
      throw new Error("chunk missing");
    });
    await renderFresh();
    await press("Edit file");
    expect(await screen.findByRole("alert")).toHaveTextContent("The editor could not be loaded.");
    await press("Return to preview");
    expect(screen.queryByRole("alert")).toBeNull();
  });
});

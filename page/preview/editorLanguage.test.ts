import { EditorState } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { ensureSyntaxTree, type LanguageSupport } from "@codemirror/language";
import { afterEach, describe, expect, it } from "vitest";
import { editorFileExtension, loadEditorLanguage } from "./editorLanguage";

describe("loadEditorLanguage", () => {
  it.each([
    ["src/index.js", "javascript"],
    ["scripts/build.MJS", "javascript"],
    ["eslint.config.cjs", "javascript"],
    ["App.jsx", "javascript"],
    ["src/shared/types.ts", "typescript"],
    ["page/preview/CodeEditor.tsx", "typescript"],
    ["styles/app.css", "css"],
    ["styles/theme.scss", "css"],
    ["public/INDEX.HTML", "html"],
    ["legacy/page.htm", "html"],
    ["package.json", "json"],
    ["Cargo.lock", "json"],
    ["docs/README.md", "markdown"],
    ["tools/run.py", "python"],
    ["src/main.rs", "rust"],
    ["db/schema.sql", "sql"],
    ["pom.xml", "xml"],
    [".github/workflows/ci.yml", "yaml"],
    ["config.yaml", "yaml"],
    ["json", "json"],
    ["host/main.cpp", "cpp"],
    ["src/util.h", "cpp"],
    ["src/util.c", "cpp"],
    ["App.cs", "csharp"],
    ["cmd/main.go", "go"],
    ["Main.java", "java"],
    ["build.gradle.kts", "kotlin"],
    ["App.swift", "swift"],
    ["index.php", "php"],
    ["Gemfile", "ruby"],
    ["init.lua", "lua"],
    ["script.pl", "perl"],
    ["analysis.R", "r"],
    ["Main.scala", "scala"],
    ["main.dart", "dart"],
    ["Main.hs", "haskell"],
    ["mix.exs", "elixir"],
    // These packages leave their language unnamed.
    ["build.zig", ""],
    ["App.vue", "vue"],
    ["App.svelte", ""],
    ["schema.graphql", "graphql"],
    ["api.proto", "protobuf"],
    ["setup.cfg", "properties"],
    ["fix.patch", "diff"],
    ["flake.nix", "Nix"],
    ["CMakeLists.txt", "cmake"],
    ["Cargo.toml", "toml"],
    ["scripts/setup.sh", "shell"],
    ["tools/run.ps1", "powershell"],
    ["Dockerfile", ""],
  ])("%s is edited as %j", async (path, name) => {
    expect((await loadEditorLanguage(path))?.language.name).toBe(name);
  });

  it.each([
    "build.bat",
    "data.csv",
    "server.log",
    "Makefile",
    "notes.txt",
    "src.js/notes",
    "archive.tar.gz",
    "file.",
    "constructor",
    "",
  ])("%s is plain text", async (path) => {
    expect(await loadEditorLanguage(path)).toBeNull();
  });

  it.each([
    ["a/b/c.TS", "ts"],
    ["dir.with.dots/Makefile", "makefile"],
    [".gitignore", "gitignore"],
    ["x.tar.GZ", "gz"],
    ["trailing.", ""],
  ])("the extension of %s is %j", (path, extension) => {
    expect(editorFileExtension(path)).toBe(extension);
  });
});

describe("language behaviour in the editor", () => {
  let view: EditorView | null = null;
  afterEach(() => {
    view?.destroy();
    view = null;
  });

  function open(doc: string, support: LanguageSupport | null): EditorView {
    view = new EditorView({
      parent: document.body,
      state: EditorState.create({ doc, selection: { anchor: doc.length }, extensions: support ?? [] }),
    });
    ensureSyntaxTree(view.state, doc.length, 5000);
    return view;
  }

  /** Types `text` at the cursor the way the view's input does: input handlers first, else a plain insert. */
  function type(target: EditorView, text: string) {
    const { from, to } = target.state.selection.main;
    const insert = () =>
      target.state.update({
        changes: { from, to, insert: text },
        selection: { anchor: from + text.length },
        userEvent: "input.type",
      });
    const handlers = target.state.facet(EditorView.inputHandler);
    const handled = handlers.some((handler) => handler(target, from, to, text, insert));
    if (!handled) target.dispatch(insert());
  }

  it.each([
    ["App.jsx", "const a = <div", "const a = <div></div>"],
    ["App.tsx", "const a = <span", "const a = <span></span>"],
    ["index.html", "<p", "<p></p>"],
    ["pom.xml", "<project", "<project></project>"],
    ["main.ts", "const a = <div", "const a = <div>"],
    ["main.js", "const a = <div", "const a = <div>"],
  ])("typing > in %s gives %j", async (path, doc, expected) => {
    const target = open(doc, await loadEditorLanguage(path));
    type(target, ">");
    expect(target.state.doc.toString()).toBe(expected);
  });

  it("parses script and style elements of HTML as JavaScript and CSS", async () => {
    const doc = "<script>let a = 1;</script><style>p { color: red }</style>";
    const state = open(doc, await loadEditorLanguage("page.html")).state;
    const languageAt = (needle: string) => state.languageDataAt<string>("commentTokens", doc.indexOf(needle) + 1);
    expect(languageAt("let")).toContainEqual({ line: "//", block: { open: "/*", close: "*/" } });
    expect(languageAt("color")).toContainEqual({ block: { open: "/*", close: "*/" } });
  });

  it("continues a Markdown list on Enter", async () => {
    const target = open("- first", await loadEditorLanguage("notes.md"));
    const event = new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true });
    target.contentDOM.dispatchEvent(event);
    expect(target.state.doc.toString()).toBe("- first\n- ");
  });
});

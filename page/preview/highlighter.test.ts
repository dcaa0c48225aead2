// The highlighter with the real grammars, theme and regular-expression engine. Each test takes a fresh copy of
// the module, so each starts without a highlighter; module mocks stand in for a grammar or engine that fails.
import { afterEach, describe, expect, it, vi } from "vitest";
import type { HighlightLanguage } from "./languages";
import { splitMarkupLines, type MarkupLines } from "./markupLines";

type HighlighterModule = typeof import("./highlighter");

const mockedModules = new Set<string>();

function mockModule(id: string, factory: () => object | Promise<object>): void {
  mockedModules.add(id);
  vi.doMock(id, factory);
}

async function freshHighlighter(): Promise<HighlighterModule> {
  vi.resetModules();
  return import("./highlighter");
}

afterEach(() => {
  for (const id of mockedModules) vi.doUnmock(id);
  mockedModules.clear();
  vi.restoreAllMocks();
});

/** The markup parsed as the drawer inserts it. */
function parse(markup: string): HTMLPreElement {
  const host = document.createElement("div");
  host.innerHTML = markup;
  expect(host.children).toHaveLength(1);
  const pre = host.firstElementChild;
  if (!(pre instanceof HTMLPreElement)) throw new Error(`expected a pre element, got ${markup.slice(0, 40)}`);
  return pre;
}

function lineSpans(pre: HTMLPreElement): HTMLElement[] {
  return [...pre.querySelectorAll<HTMLElement>("code > span.line")];
}

function lineTexts(markup: string): string[] {
  return lineSpans(parse(markup)).map((line) => line.textContent);
}

/** A line's markup, as written, for exact comparisons. */
function lineMarkup(markup: string, index: number): string {
  return lineSpans(parse(markup))[index]?.innerHTML ?? "";
}

describe("markup", () => {
  it("is a pre with the theme's classes, colours and tabindex, a code, and newline-separated line spans", async () => {
    const { highlight } = await freshHighlighter();
    const content = "const a: number = 1;\n\n// note";
    const markup = await highlight(content, "typescript");

    expect(markup.startsWith(
      '<pre class="shiki github-dark-default" style="background-color:#0d1117;color:#e6edf3" tabindex="0"><code>',
    )).toBe(true);
    expect(markup.endsWith("</span></code></pre>")).toBe(true);
    const pre = parse(markup);
    expect([...pre.classList]).toEqual(["shiki", "github-dark-default"]);
    expect(pre.children).toHaveLength(1);
    const code = pre.firstElementChild;
    expect(code?.tagName).toBe("CODE");
    // Line spans with exactly one newline between each pair and nothing after the last.
    const nodes = [...(code?.childNodes ?? [])];
    expect(nodes.map((node) => (node instanceof HTMLElement ? node.className : node.textContent))).toEqual([
      "line", "\n", "line", "\n", "line",
    ]);
    expect(pre.textContent).toBe(content);
    const [first, empty, comment] = lineSpans(pre);
    expect(empty?.childNodes).toHaveLength(0);
    for (const line of [first, comment]) {
      const tokens = [...(line?.childNodes ?? [])];
      expect(tokens.length).toBeGreaterThan(0);
      for (const token of tokens) {
        expect(token).toBeInstanceOf(HTMLSpanElement);
        expect((token as HTMLSpanElement).getAttribute("style")).toMatch(/^color:#[0-9A-F]{6}(;|$)/);
      }
    }
    expect(first?.children.length).toBeGreaterThan(3);
  });

  it("carries the theme's font styles, merges whitespace into the next token unless it is decorated", async () => {
    const { highlight } = await freshHighlighter();
    const markup = await highlight("see <http://y> **b** _i_ ~~s t~~ a", "markdown");
    expect(lineMarkup(markup, 0)).toBe([
      '<span style="color:#E6EDF3">see &lt;</span>',
      '<span style="color:#E6EDF3;text-decoration:underline">http://y</span>',
      '<span style="color:#E6EDF3">&gt; </span>',
      '<span style="color:#E6EDF3;font-weight:bold">**b**</span>',
      '<span style="color:#E6EDF3;font-style:italic"> _i_</span>',
      "<span> </span>",
      '<span style="color:#E6EDF3;text-decoration:line-through">~~s t~~</span>',
      '<span style="color:#E6EDF3"> a</span>',
    ].join(""));
  });

  it.each<[string, HighlightLanguage]>([["html", "html"], ["plain text", "text"]])(
    "escapes all file text in %s",
    async (_name, language) => {
      const { highlight } = await freshHighlighter();
      const content = '<script>alert("x")</script> & <img src=x onerror="alert(1)"> &amp; </code></pre><b>';
      const markup = await highlight(content, language);
      expect(markup).not.toContain("<script");
      expect(markup).not.toContain("<img");
      const pre = parse(markup);
      expect(pre.querySelectorAll("script, img, b")).toHaveLength(0);
      expect(pre.querySelectorAll("pre, code")).toHaveLength(1);
      expect(pre.textContent).toBe(content);
    },
  );

  it.each<HighlightLanguage>(["text", "rust"])("gives an empty %s file one empty line", async (language) => {
    const { highlight } = await freshHighlighter();
    const pre = parse(await highlight("", language));
    const lines = lineSpans(pre);
    expect(lines).toHaveLength(1);
    expect(lines[0]?.childNodes).toHaveLength(0);
  });

  it("gives plain text one unstyled token per non-empty line and loads no grammar", async () => {
    const { highlight, loadedGrammarsForTesting } = await freshHighlighter();
    const markup = await highlight("plain <b> & c\n\n  indented  ", "text");
    const pre = parse(markup);
    expect(pre.getAttribute("style")).toBe("background-color:#0d1117;color:#e6edf3");
    expect(lineSpans(pre).map((line) => line.innerHTML)).toEqual([
      "<span>plain &lt;b&gt; &amp; c</span>",
      "",
      "<span>  indented  </span>",
    ]);
    expect(await loadedGrammarsForTesting()).toEqual([]);
  });

  it.each<[string, string, string[]]>([
    ["LF", "a\nb\n", ["a", "b", ""]],
    ["CR LF as one break", "a\r\nb\r\n", ["a", "b", ""]],
    ["a blank line between CR LF", "a\r\n\r\nb", ["a", "", "b"]],
    ["a lone CR as a break", "a\rb\r\nc\n\rd", ["a", "b", "c", "", "d"]],
  ])("splits lines at %s", async (_name, content, lines) => {
    const { highlight } = await freshHighlighter();
    for (const language of ["text", "python"] as const) {
      const markup = await highlight(content, language);
      expect(markup).not.toContain("\r");
      expect(lineTexts(markup)).toEqual(lines);
    }
  });

  it("carries the grammar's state from line to line", async () => {
    const { highlight } = await freshHighlighter();
    const markup = await highlight('s = """\nif x\n"""\nif x: pass', "python");
    // Inside the string "if" is string-coloured; after it, a keyword.
    expect(lineMarkup(markup, 1)).toBe('<span style="color:#A5D6FF">if x</span>');
    expect(lineMarkup(markup, 3)).toMatch(/^<span style="color:#FF7B72">if<\/span>/);
  });

  it("highlights a very long line whole", async () => {
    const { highlight } = await freshHighlighter();
    const line = "let value = 1; ".repeat(2_000);
    // A stopped clock: the line's time limit is the machine's business, not this test's (see the test above).
    vi.spyOn(Date, "now").mockReturnValue(0);
    const markup = await highlight(line, "javascript");
    vi.restoreAllMocks();
    const pre = parse(markup);
    expect(pre.textContent).toBe(line);
    const keywords = [...pre.querySelectorAll("span.line > span")].filter(
      (token) => token.textContent.trim() === "let" && token.getAttribute("style") === "color:#FF7B72",
    );
    expect(keywords).toHaveLength(2_000);
  });
});

describe("in parts", () => {
  // The runs of lines put together again, and the number of runs.
  async function inParts(content: string, language: HighlightLanguage, firstLines: number, isSuperseded?: () => boolean) {
    const { highlightInParts } = await import("./highlighter");
    const parts: MarkupLines[] = [];
    await highlightInParts(content, language, firstLines, (part) => parts.push(part), isSuperseded);
    const [first] = parts;
    expect(parts.every((part) => part.open === first?.open && part.close === first?.close)).toBe(true);
    return { parts, joined: `${first?.open}${parts.flatMap((part) => part.lines).join("\n")}${first?.close}` };
  }

  it.each<[string, HighlightLanguage, number]>([
    // The cut falls inside a string that spans lines: the second pass carries on inside it.
    ["python", "python", 2],
    ["typescript", "typescript", 3],
    ["plain text", "text", 1],
  ])("gives %s the first lines' markup first and the same whole markup as one pass", async (_, language, firstLines) => {
    const content = 'x = 1\ns = """\nif x\n"""\nif x: pass\n\n// const a = `b`;\n';
    const { highlight } = await freshHighlighter();
    const whole = await highlight(content, language);
    const { parts, joined } = await inParts(content, language, firstLines);
    expect(joined).toBe(whole);
    expect(parts).toHaveLength(2);
    expect(parts[0]?.lines).toEqual(splitMarkupLines(whole)?.lines.slice(0, firstLines));
  });

  it("carries the grammar's state across the slices of a long file", async () => {
    // Strings that open in one slice of 500 lines and close in the next.
    const content = Array.from({ length: 1_100 }, (_, i) => (i % 499 === 0 ? 's = """' : i % 499 === 1 ? '"""' : `x${i} = ${i}`)).join("\n");
    const { highlight } = await freshHighlighter();
    const { parts, joined } = await inParts(content, "python", 10);
    expect(joined).toBe(await highlight(content, "python"));
    expect(parts.map((part) => part.lines.length)).toEqual([10, 500, 500, 90]);
  });

  it("stops once a newer request makes it pointless, after the first lines", async () => {
    const { highlightInParts, SUPERSEDED } = await freshHighlighter();
    const parts: MarkupLines[] = [];
    let newer = false;
    const request = highlightInParts("a\nb\nc", "rust", 1, (part) => ((newer = true), parts.push(part)), () => newer);
    await expect(request).rejects.toThrow(SUPERSEDED);
    expect(parts).toHaveLength(1);
  });

  it.each<HighlightLanguage>(["typescript", "python"])(
    "on %s's first use lets the first lines prime the grammar, with the same whole markup",
    async (language) => {
      const content = 'x = 1\ns = """\nif x\n"""\nif x: pass\n// const a = `b`;\n';
      await freshHighlighter();
      const { joined } = await inParts(content, language, 2);
      const { highlight } = await import("./highlighter");
      expect(joined).toBe(await highlight(content, language));
    },
  );

  it("primes a grammar loaded ahead of its first request in that request", async () => {
    // Each tokenizer step takes 501 ms: only the priming limit lets the first line keep its colours.
    mockModule("@shikijs/langs/log", () => ({
      default: [{ name: "log", scopeName: "text.log", patterns: [{ match: "\\w+", name: "keyword.control" }], repository: {} }],
    }));
    const { prepareLanguage } = await freshHighlighter();
    await prepareLanguage("log");
    let clock = 0;
    vi.spyOn(Date, "now").mockImplementation(() => (clock += 501));
    const { parts } = await inParts("one two\nthree", "log", 1);
    expect(parts[0]?.lines[0]).toBe('<span class="line"><span style="color:#FF7B72">one</span><span style="color:#FF7B72"> two</span></span>');
  });

  it("gives a file of no more than the first lines in one run", async () => {
    const { highlight } = await freshHighlighter();
    const { parts, joined } = await inParts("a\nb", "rust", 2);
    expect(joined).toBe(await highlight("a\nb", "rust"));
    expect(parts).toHaveLength(1);
  });
});

describe("tokenize time limit", () => {
  // One keyword token per word, one match per step of the tokenizer, so the simulated clock decides how many
  // words get their colour before the line is cut off.
  const wordsGrammar = {
    default: [{ name: "log", scopeName: "text.log", patterns: [{ match: "\\w+", name: "keyword.control" }], repository: {} }],
  };

  it.each<[string, number, string[]]>([
    ["stops at once when each step takes more than 500 ms", 501, [
      '<span style="color:#E6EDF3">one two three four</span>',
      '<span style="color:#E6EDF3">five six</span>',
    ]],
    ["lets steps run until 500 ms have passed, then keeps the last style for the rest", 250, [
      '<span style="color:#FF7B72">one</span><span style="color:#FF7B72"> two three four</span>',
      '<span style="color:#FF7B72">five</span><span style="color:#FF7B72"> six</span>',
    ]],
  ])("%s", async (_name, stepMs, lines) => {
    mockModule("@shikijs/langs/log", () => wordsGrammar);
    const { highlight } = await freshHighlighter();
    expect(lineMarkup(await highlight("one two", "log"), 0)).toBe(
      '<span style="color:#FF7B72">one</span><span style="color:#FF7B72"> two</span>',
    );
    let clock = 0;
    vi.spyOn(Date, "now").mockImplementation(() => (clock += stepMs));
    const markup = await highlight("one two three four\nfive six", "log");
    vi.restoreAllMocks();
    expect(lineSpans(parse(markup)).map((line) => line.innerHTML)).toEqual(lines);
  });
});

/**
 * Loading and translating a large grammar (C++, Ruby with its embedded languages) is seconds of work on a busy
 * machine; the limit only catches a hang.
 */
const GRAMMAR_TEST_TIMEOUT_MS = 120_000;

describe("grammars", () => {
  const loadedFor: ReadonlyArray<readonly [Exclude<HighlightLanguage, "text">, readonly string[]]> = [
    ["bash", ["shellscript"]],
    ["batch", ["bat"]],
    ["css", ["css"]],
    ["csv", ["csv"]],
    ["dockerfile", ["docker"]],
    ["html", ["css", "html", "javascript"]],
    ["javascript", ["javascript"]],
    ["json", ["json"]],
    ["jsx", ["jsx"]],
    ["log", ["log"]],
    ["make", ["make"]],
    ["markdown", ["markdown"]],
    ["powershell", ["powershell"]],
    ["python", ["python"]],
    ["rust", ["rust"]],
    ["scss", ["css", "scss"]],
    ["sql", ["sql"]],
    ["toml", ["toml"]],
    ["tsx", ["tsx"]],
    ["typescript", ["typescript"]],
    ["xml", ["java", "xml"]],
    ["yaml", ["yaml"]],
    ["c", ["c"]],
    ["cmake", ["cmake"]],
    ["cpp", ["c", "cpp", "cpp-macro", "glsl", "regexp"]],
    ["csharp", ["csharp"]],
    ["dart", ["dart"]],
    ["diff", ["diff"]],
    ["elixir", ["css", "elixir", "html", "javascript"]],
    ["go", ["go"]],
    ["graphql", ["graphql", "javascript", "jsx", "tsx", "typescript"]],
    ["haskell", ["haskell"]],
    ["ini", ["ini"]],
    ["java", ["java"]],
    ["kotlin", ["kotlin"]],
    ["lua", ["c", "lua"]],
    ["nix", ["markdown-nix", "nix"]],
    ["perl", ["css", "html", "java", "javascript", "perl", "sql", "xml"]],
    ["php", ["css", "html", "java", "javascript", "json", "php", "sql", "xml"]],
    ["proto", ["proto"]],
    ["r", ["r"]],
    [
      "ruby",
      [
        ...["c", "cpp", "cpp-macro", "css", "glsl", "graphql", "haml", "html", "java", "javascript", "jsx", "lua"],
        ...["regexp", "ruby", "shellscript", "sql", "tsx", "typescript", "xml", "yaml"],
      ],
    ],
    ["scala", ["scala"]],
    ["svelte", ["css", "javascript", "postcss", "svelte", "typescript"]],
    ["swift", ["swift"]],
    [
      "vue",
      [
        "css",
        "html",
        "html-derivative",
        "javascript",
        "json",
        "markdown-vue",
        "typescript",
        "vue",
        "vue-directives",
        "vue-interpolations",
        "vue-sfc-style-variable-injection",
      ],
    ],
    ["zig", ["zig"]],
  ];

  it.each(loadedFor)("%s highlights with the grammars %j and no others", async (language, grammars) => {
    const { highlight, loadedGrammarsForTesting } = await freshHighlighter();
    expect(await loadedGrammarsForTesting()).toEqual([]);
    const content = 'x = "a" # 1 -- 2\n<b k="v">{c}: [d]</b>\n```js\nlet y = 1;\n```';
    const markup = await highlight(content, language);
    expect(lineTexts(markup)).toEqual(content.split("\n"));
    expect([...(await loadedGrammarsForTesting())].sort()).toEqual(grammars);
  }, GRAMMAR_TEST_TIMEOUT_MS);

  // A line of real code in each language: its keyword gets the keyword colour of the theme.
  const keywordLines: ReadonlyArray<readonly [Exclude<HighlightLanguage, "text">, string, string]> = [
    ["c", "return 0;", "return"],
    ["cpp", "namespace tessarel {}", "namespace"],
    ["csharp", "public class A {}", "public"],
    ["go", "func main() {}", "func"],
    ["java", "public class A {}", "public"],
    ["kotlin", "fun main() {}", "fun"],
    ["swift", "func main() {}", "func"],
    ["php", "<?php if ($a) {}", "if"],
    ["ruby", "def a; end", "def"],
    ["lua", "local a = 1", "local"],
    ["perl", "my $a = 1;", "my"],
    ["scala", "object A {}", "object"],
    ["dart", "import 'a.dart';", "import"],
    ["haskell", "import Data.List", "import"],
    ["elixir", "defmodule A do end", "defmodule"],
    ["zig", "const a = 1;", "const"],
    ["graphql", "query A { b }", "query"],
    ["proto", 'syntax = "proto3";', "syntax"],
    ["nix", "let a = 1; in a", "let"],
  ];

  it.each(keywordLines)("colours %s code: %j", async (language, line, keyword) => {
    const { highlight } = await freshHighlighter();
    const markup = await highlight(line, language);
    expect(lineTexts(markup)).toEqual([line]);
    expect(lineMarkup(markup, 0)).toMatch(new RegExp(`<span style="color:#FF7B72">\\s*${keyword}</span>`));
  }, GRAMMAR_TEST_TIMEOUT_MS);

  it("needs no loading for JavaScript after HTML brought its grammar", async () => {
    let javascriptImports = 0;
    mockModule("@shikijs/langs/javascript", async () => {
      javascriptImports += 1;
      return vi.importActual("@shikijs/langs/javascript");
    });
    const { highlight, loadedGrammarsForTesting } = await freshHighlighter();
    await highlight("<script>let a = 1;</script>", "html");
    const afterHtml = [...(await loadedGrammarsForTesting())].sort();
    expect(afterHtml).toEqual(["css", "html", "javascript"]);

    const markup = await highlight("let a = 1;", "javascript");
    expect(lineMarkup(markup, 0)).toMatch(/^<span style="color:#FF7B72">let<\/span>/);
    expect(javascriptImports).toBe(0);
    expect([...(await loadedGrammarsForTesting())].sort()).toEqual(afterHtml);
  });
});

describe("shared highlighter", () => {
  it("is made once, with nothing in it, for concurrent and later requests", async () => {
    const made: unknown[] = [];
    mockModule("@shikijs/core", async () => {
      const actual = await vi.importActual<typeof import("@shikijs/core")>("@shikijs/core");
      return {
        ...actual,
        createHighlighterCore: (options: Parameters<typeof actual.createHighlighterCore>[0]) => {
          made.push({ themes: options.themes, langs: options.langs });
          return actual.createHighlighterCore(options);
        },
      };
    });
    const { highlight, loadedGrammarsForTesting } = await freshHighlighter();
    const markups = await Promise.all([
      highlight("fn main() {}", "rust"),
      highlight("a: 1", "yaml"),
      highlight("fn x() {}", "rust"),
      highlight("plain", "text"),
    ]);
    expect(markups.map((markup) => lineTexts(markup)[0])).toEqual(["fn main() {}", "a: 1", "fn x() {}", "plain"]);
    await highlight("b: 2", "yaml");
    expect(made).toEqual([{ themes: [], langs: [] }]);
    expect([...(await loadedGrammarsForTesting())].sort()).toEqual(["rust", "yaml"]);
  });

  it("remembers a failure to make it and fails every later request", async () => {
    let attempts = 0;
    mockModule("@shikijs/engine-javascript", () => ({
      createJavaScriptRegexEngine: () => {
        attempts += 1;
        throw new Error("no engine");
      },
    }));
    const { highlight } = await freshHighlighter();
    await expect(highlight("x", "rust")).rejects.toThrow("no engine");
    await expect(highlight("x", "text")).rejects.toThrow("no engine");
    vi.doUnmock("@shikijs/engine-javascript");
    await expect(highlight("x", "yaml")).rejects.toThrow("no engine");
    expect(attempts).toBe(1);
  });
});

describe("failures", () => {
  it("rejects when a grammar fails to load, and tries again on the next request", async () => {
    mockModule("@shikijs/langs/rust", () => {
      throw new Error("chunk failed");
    });
    const { highlight } = await freshHighlighter();
    await expect(highlight("fn main() {}", "rust")).rejects.toThrow();
    // Other languages are not affected.
    expect(lineTexts(await highlight("a: 1", "yaml"))).toEqual(["a: 1"]);
    vi.doUnmock("@shikijs/langs/rust");
    expect(lineTexts(await highlight("fn main() {}", "rust"))).toEqual(["fn main() {}"]);
  });

  it("rejects when a pattern cannot be translated instead of skipping it", async () => {
    mockModule("@shikijs/langs/log", () => ({
      default: [{
        name: "log",
        scopeName: "text.log",
        patterns: [{ match: "\\bERROR\\b", name: "invalid" }, { match: "(?~|a|b)", name: "keyword" }],
        repository: {},
      }],
    }));
    const { highlight } = await freshHighlighter();
    await expect(highlight("ERROR a", "log")).rejects.toThrow(/absence/i);
    // The highlighter itself is still good.
    expect(lineTexts(await highlight("a: 1", "yaml"))).toEqual(["a: 1"]);
  });
});

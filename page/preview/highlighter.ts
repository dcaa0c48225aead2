// Syntax highlighting for the preview drawer: a file's text as coloured markup in the one dark theme. It runs in
// the highlighter's worker (see highlightClient.ts), or on the page's thread where no worker can. That thread
// holds one highlighter, made on the first request with nothing in it; the theme and each language's grammar are
// fetched as their own chunks the first time a file needs them and kept for the page's life. Grammar patterns run
// on the web view's own regular expressions: the page's build translates them ahead (build/precompileGrammars.ts),
// the rest goes through the translating engine, alike (grammarRegExps.ts); a pattern it cannot translate fails the
// request rather than being skipped.
import type { CodeToHastOptions, HighlighterCore, LanguageRegistration, ShikiTransformer } from "@shikijs/core";
import type { HighlightLanguage } from "./languages";
import { splitMarkupLines, type MarkupLines } from "./markupLines";
import { toLfLineBreaks } from "./previewText";

const THEME = "github-dark-default";

/** Tokenizing one line stops after this long; the rest of the line keeps the last style reached. */
const LINE_TIME_LIMIT_MS = 500;

/**
 * Compiling a grammar's regular expressions (and translating those not translated at build time) happens as
 * tokenizing first reaches them, and on a freshly started web view that work runs cold: the first line of the
 * first file in a language can spend more than the line limit there and be cut short. So a language's first request primes the engine on the file's opening text, with a
 * limit that only stops a runaway pattern, before the measured pass. Later requests find the patterns cached.
 */
const PRIMING_CHARS = 4096;
const PRIMING_LINE_TIME_LIMIT_MS = 5000;

type GrammarLanguage = Exclude<HighlightLanguage, "text">;

interface GrammarSource {
  /** The grammar's own name in the highlighter. */
  readonly name: string;
  /** Grammars the language needs beside its own (its module brings them along). */
  readonly companions: readonly string[];
  readonly load: () => Promise<{ default: LanguageRegistration[] }>;
}

const grammar = (
  name: string,
  load: GrammarSource["load"],
  companions: readonly string[] = [],
): GrammarSource => ({ name, companions, load });

/**
 * Each language's grammar module. Every `import()` names its module literally so that the bundler emits one chunk
 * per grammar, fetched on first use. A module that embeds other grammars imports them itself, so html's chunk
 * pulls in javascript's and css's.
 */
const grammars: Readonly<Record<GrammarLanguage, GrammarSource>> = {
  bash: grammar("shellscript", () => import("@shikijs/langs/shellscript")),
  batch: grammar("bat", () => import("@shikijs/langs/bat")),
  c: grammar("c", () => import("@shikijs/langs/c")),
  cmake: grammar("cmake", () => import("@shikijs/langs/cmake")),
  cpp: grammar("cpp", () => import("@shikijs/langs/cpp"), ["c", "cpp-macro", "regexp", "glsl"]),
  csharp: grammar("csharp", () => import("@shikijs/langs/csharp")),
  css: grammar("css", () => import("@shikijs/langs/css")),
  csv: grammar("csv", () => import("@shikijs/langs/csv")),
  dart: grammar("dart", () => import("@shikijs/langs/dart")),
  diff: grammar("diff", () => import("@shikijs/langs/diff")),
  dockerfile: grammar("docker", () => import("@shikijs/langs/docker")),
  elixir: grammar("elixir", () => import("@shikijs/langs/elixir"), ["html", "css", "javascript"]),
  go: grammar("go", () => import("@shikijs/langs/go")),
  graphql: grammar("graphql", () => import("@shikijs/langs/graphql"), ["javascript", "typescript", "jsx", "tsx"]),
  haskell: grammar("haskell", () => import("@shikijs/langs/haskell")),
  html: grammar("html", () => import("@shikijs/langs/html"), ["css", "javascript"]),
  ini: grammar("ini", () => import("@shikijs/langs/ini")),
  java: grammar("java", () => import("@shikijs/langs/java")),
  javascript: grammar("javascript", () => import("@shikijs/langs/javascript")),
  json: grammar("json", () => import("@shikijs/langs/json")),
  jsx: grammar("jsx", () => import("@shikijs/langs/jsx")),
  kotlin: grammar("kotlin", () => import("@shikijs/langs/kotlin")),
  log: grammar("log", () => import("@shikijs/langs/log")),
  lua: grammar("lua", () => import("@shikijs/langs/lua"), ["c"]),
  make: grammar("make", () => import("@shikijs/langs/make")),
  markdown: grammar("markdown", () => import("@shikijs/langs/markdown")),
  nix: grammar("nix", () => import("@shikijs/langs/nix"), ["markdown-nix"]),
  perl: grammar("perl", () => import("@shikijs/langs/perl"), ["html", "xml", "css", "javascript", "sql", "java"]),
  php: grammar("php", () => import("@shikijs/langs/php"), ["html", "css", "javascript", "json", "sql", "xml", "java"]),
  powershell: grammar("powershell", () => import("@shikijs/langs/powershell")),
  proto: grammar("proto", () => import("@shikijs/langs/proto")),
  python: grammar("python", () => import("@shikijs/langs/python")),
  r: grammar("r", () => import("@shikijs/langs/r")),
  ruby: grammar("ruby", () => import("@shikijs/langs/ruby"), [
    ...["html", "haml", "xml", "java", "sql", "graphql", "css", "javascript", "typescript", "jsx", "tsx"],
    ...["c", "cpp", "cpp-macro", "glsl", "regexp", "shellscript", "lua", "yaml"],
  ]),
  rust: grammar("rust", () => import("@shikijs/langs/rust")),
  scala: grammar("scala", () => import("@shikijs/langs/scala")),
  scss: grammar("scss", () => import("@shikijs/langs/scss"), ["css"]),
  sql: grammar("sql", () => import("@shikijs/langs/sql")),
  svelte: grammar("svelte", () => import("@shikijs/langs/svelte"), ["javascript", "typescript", "css", "postcss"]),
  swift: grammar("swift", () => import("@shikijs/langs/swift")),
  toml: grammar("toml", () => import("@shikijs/langs/toml")),
  tsx: grammar("tsx", () => import("@shikijs/langs/tsx")),
  typescript: grammar("typescript", () => import("@shikijs/langs/typescript")),
  vue: grammar("vue", () => import("@shikijs/langs/vue"), [
    "html",
    "css",
    "javascript",
    "typescript",
    "json",
    "html-derivative",
    "markdown-vue",
    "vue-directives",
    "vue-interpolations",
    "vue-sfc-style-variable-injection",
  ]),
  xml: grammar("xml", () => import("@shikijs/langs/xml"), ["java"]),
  yaml: grammar("yaml", () => import("@shikijs/langs/yaml")),
  zig: grammar("zig", () => import("@shikijs/langs/zig")),
};

/** The page's highlighter, pending or made; a failure to make it stays here and fails every later request. */
let sharedHighlighter: Promise<HighlighterCore> | undefined;

async function createSharedHighlighter(): Promise<HighlighterCore> {
  const [{ createHighlighterCore }, { createJavaScriptRegexEngine }, { grammarRegExp }] = await Promise.all([
    import("@shikijs/core"),
    import("@shikijs/engine-javascript"),
    import("./grammarRegExps"),
  ]);
  // Patterns left as text are translated as the build translates the others (see grammarRegExps.ts).
  return createHighlighterCore({ themes: [], langs: [], engine: createJavaScriptRegexEngine({ regexConstructor: grammarRegExp }) });
}

function getSharedHighlighter(): Promise<HighlighterCore> {
  sharedHighlighter ??= createSharedHighlighter();
  return sharedHighlighter;
}

async function ensureTheme(highlighter: HighlighterCore): Promise<void> {
  if (highlighter.getLoadedThemes().includes(THEME)) return;
  const { default: theme } = await import("@shikijs/themes/github-dark-default");
  if (!highlighter.getLoadedThemes().includes(THEME)) highlighter.loadThemeSync(theme);
}

/** Grammars loaded for their own language and not tokenized with yet: the first request primes them. */
const unprimedGrammars = new Set<string>();

/**
 * Loads a language's grammar and its companions unless already there. Only the grammars the language names are
 * registered, so a module can never widen the set, and grammars another language brought are not loaded again.
 */
async function ensureGrammar(highlighter: HighlighterCore, source: GrammarSource): Promise<void> {
  if (highlighter.getLoadedLanguages().includes(source.name)) return;
  const { default: registrations } = await source.load();
  const wanted = new Set([source.name, ...source.companions]);
  const loaded = new Set(highlighter.getLoadedLanguages());
  const missing = registrations.filter((registration) => wanted.has(registration.name) && !loaded.has(registration.name));
  if (missing.length === 0) return;
  highlighter.loadLanguageSync(missing);
  if (missing.some((registration) => registration.name === source.name)) unprimedGrammars.add(source.name);
}

/**
 * Makes the highlighter and loads the theme and the language's grammar ahead of a request, while the file's text
 * is still on its way, so that its colours then wait only for tokenizing. With a sample of the language, a grammar
 * not yet tokenized with is primed on it (as a first request would prime it on the file's opening), so that the
 * first file shown in the language finds the regular expressions its opening needs already built; otherwise the
 * grammar's first request primes it. A failure here is left for that request to meet and report.
 */
export async function prepareLanguage(language: HighlightLanguage, sample?: string): Promise<void> {
  const highlighter = await getSharedHighlighter();
  const source = language === "text" ? undefined : grammars[language];
  await Promise.all([ensureTheme(highlighter), source ? ensureGrammar(highlighter, source) : undefined]);
  if (source && sample !== undefined && unprimedGrammars.delete(source.name)) {
    prime(highlighter, toLfLineBreaks(sample), { lang: source.name, theme: THEME });
  }
}

/** For plain text: the lines' single tokens stay, but an empty line gets no token, as with a grammar. */
const dropEmptyTokens: ShikiTransformer = {
  name: "drop-empty-tokens",
  tokens: (lines) => lines.map((line) => line.filter((token) => token.content !== "")),
};

interface Prepared {
  readonly highlighter: HighlighterCore;
  readonly text: string;
  readonly options: CodeToHastOptions;
  /** The language's grammar was loaded by this request and has not been primed. */
  readonly unprimed: boolean;
}

/**
 * The highlighter with the theme and the language's grammar loaded, and the options of a pass. A grammar used for
 * the first time is primed on the file's opening text, unless the caller primes it with a pass of its own.
 */
async function prepare(content: string, language: HighlightLanguage, prime = true): Promise<Prepared> {
  const highlighter = await getSharedHighlighter();
  const source = language === "text" ? undefined : grammars[language];
  await Promise.all([ensureTheme(highlighter), source ? ensureGrammar(highlighter, source) : undefined]);
  // This request primes the grammar (or has its caller do it) if none has yet.
  const firstUse = source !== undefined && unprimedGrammars.delete(source.name);
  // CR LF is one break, and so is a lone CR (as in the text editor), never text in a line.
  const text = toLfLineBreaks(content);
  if (source && firstUse && prime) {
    highlighter.codeToTokensBase(text.slice(0, PRIMING_CHARS), {
      lang: source.name,
      theme: THEME,
      tokenizeMaxLineLength: 0,
      tokenizeTimeLimit: PRIMING_LINE_TIME_LIMIT_MS,
    });
  }
  const options: CodeToHastOptions = {
    lang: source ? source.name : "text",
    theme: THEME,
    mergeWhitespaces: true,
    tokenizeMaxLineLength: 0,
    tokenizeTimeLimit: LINE_TIME_LIMIT_MS,
    transformers: source ? [] : [dropEmptyTokens],
  };
  return { highlighter, text, options, unprimed: source !== undefined && firstUse && !prime };
}

/** Primes a grammar used for the first time on the text's opening, as prepare does. */
function prime(highlighter: HighlighterCore, text: string, options: CodeToHastOptions): void {
  highlighter.codeToTokensBase(text.slice(0, PRIMING_CHARS), {
    lang: options.lang,
    theme: THEME,
    tokenizeMaxLineLength: 0,
    tokenizeTimeLimit: PRIMING_LINE_TIME_LIMIT_MS,
  });
}

/**
 * The file's text as markup: a `pre` (classes "shiki" and the theme's name, the theme's colours inline, tabindex
 * 0) holding a `code` with one `span.line` per line, newline-separated, each holding one styled `span` per token.
 * A whitespace-only token joins the token after it unless either is underlined or struck through. "text" gives one
 * unstyled span per non-empty line; an empty line is an empty `span.line`. All file text is escaped. Rejects when the highlighter,
 * theme or grammar cannot be loaded, a pattern cannot be translated, or tokenizing fails.
 */
export async function highlight(content: string, language: HighlightLanguage): Promise<string> {
  const { highlighter, text, options } = await prepare(content, language);
  return highlighter.codeToHtml(text, options);
}

/** Where the text's line numbered `count` (counting from 0) begins; -1 when it has no such line. */
function startOfLine(text: string, count: number): number {
  let at = -1;
  for (let line = 0; line < count; line += 1) {
    at = text.indexOf("\n", at + 1);
    if (at < 0) return -1;
  }
  return at + 1;
}

/** Lines of the rest coloured between two looks at whether the request is still wanted. */
const REST_SLICE_LINES = 500;

/** Thrown when a request stops because a newer one made it pointless. */
export const SUPERSEDED = "superseded by a newer request";

/** The markup's lines; rejects on markup of another shape, which the highlighter never makes. */
function linesOf(html: string): MarkupLines {
  const split = splitMarkupLines(html);
  if (!split) throw new Error("the highlighter's markup has an unexpected shape");
  return split;
}

/**
 * As highlight, but the markup goes to onPart as runs of whole lines, in order, the first one as soon as the file's
 * first firstLines lines are made, the rest in slices, each carrying on from the grammar's state at the end of the
 * one before, so the runs together are the lines one pass gives; each run brings the same tags around them. A file
 * of no more than firstLines lines comes as one run. Between slices other tasks run, and the request stops
 * (rejecting with SUPERSEDED) once isSuperseded answers true. Settles when the last run has gone.
 */
export async function highlightInParts(
  content: string,
  language: HighlightLanguage,
  firstLines: number,
  onPart: (part: MarkupLines) => void,
  isSuperseded: () => boolean = () => false,
): Promise<void> {
  const { highlighter, text, options, unprimed } = await prepare(content, language, false);
  if (isSuperseded()) throw new Error(SUPERSEDED);
  let cut = startOfLine(text, firstLines);
  if (cut < 0) {
    if (unprimed) prime(highlighter, text, options);
    onPart(linesOf(highlighter.codeToHtml(text, options)));
    return;
  }
  const { hastToHtml } = await import("@shikijs/core");
  // The first lines are the priming pass too: with the priming limit they are not cut short while the
  // grammar's patterns are translated, and the file's opening is not tokenized twice before it shows.
  const headOptions = unprimed ? { ...options, tokenizeTimeLimit: PRIMING_LINE_TIME_LIMIT_MS } : options;
  let hast = highlighter.codeToHast(text.slice(0, cut - 1), headOptions);
  onPart(linesOf(hastToHtml(hast)));
  while (cut >= 0) {
    await new Promise((resolve) => setTimeout(resolve, 0));
    if (isSuperseded()) throw new Error(SUPERSEDED);
    const next = startOfLine(text.slice(cut), REST_SLICE_LINES);
    const slice = next < 0 ? text.slice(cut) : text.slice(cut, cut + next - 1);
    hast = highlighter.codeToHast(slice, { ...options, grammarState: highlighter.getLastGrammarState(hast) });
    onPart(linesOf(hastToHtml(hast)));
    cut = next < 0 ? -1 : cut + next;
  }
}

/** Test hook: the grammars loaded so far, by their own names (no aliases); empty before the first request. */
export async function loadedGrammarsForTesting(): Promise<string[]> {
  if (!sharedHighlighter) return [];
  const highlighter = await sharedHighlighter;
  return highlighter.getLoadedLanguages().filter((name) => highlighter.getLanguage(name).name === name);
}

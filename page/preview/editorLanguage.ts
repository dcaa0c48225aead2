// Which language support the text editor gives a file: the language the preview reads it in (one table for
// both), with each language's support fetched as its own chunk the first time a file needs it. Files of other
// kinds are edited as plain text: no syntax colours, and Enter keeps the previous line's indentation.
import { LanguageSupport, StreamLanguage, type StreamParser } from "@codemirror/language";
import { GRAMMAR_LANGUAGES, languageForPath, pathExtension, type HighlightLanguage } from "./languages";

type Loader = () => Promise<LanguageSupport>;
type GrammarLanguage = Exclude<HighlightLanguage, "text">;

/** A language from one of the line-by-line tokenizers, which colour but do not parse. */
const streamed = (load: () => Promise<StreamParser<unknown>>): Loader => async () =>
  new LanguageSupport(StreamLanguage.define(await load()));

const javaScript: Loader = async () => (await import("@codemirror/lang-javascript")).javascript();
const styleSheet: Loader = async () => (await import("@codemirror/lang-css")).css();
const jsonData: Loader = async () => (await import("@codemirror/lang-json")).json();
const cppCode: Loader = async () => (await import("@codemirror/lang-cpp")).cpp();

/**
 * Language support by language; null where the editor has none. The JSX dialects, HTML and XML close tags when
 * ">" or "/" is typed; HTML parses script and style elements as JavaScript and CSS; Markdown continues lists and
 * block quotes on Enter, removes that markup on Backspace, and turns a selection into a link when a URL is pasted
 * over it. SCSS is parsed as CSS, and C as C++. Every `import()` names its module literally so that the bundler
 * emits one chunk per language.
 */
const editorLanguages: Readonly<Record<GrammarLanguage, Loader | null>> = {
  bash: streamed(async () => (await import("@codemirror/legacy-modes/mode/shell")).shell),
  batch: null,
  c: cppCode,
  cmake: streamed(async () => (await import("@codemirror/legacy-modes/mode/cmake")).cmake),
  cpp: cppCode,
  csharp: streamed(async () => (await import("@codemirror/legacy-modes/mode/clike")).csharp),
  css: styleSheet,
  csv: null,
  dart: streamed(async () => (await import("@codemirror/legacy-modes/mode/clike")).dart),
  diff: streamed(async () => (await import("@codemirror/legacy-modes/mode/diff")).diff),
  dockerfile: streamed(async () => (await import("@codemirror/legacy-modes/mode/dockerfile")).dockerFile),
  elixir: async () => (await import("codemirror-lang-elixir")).elixir(),
  go: async () => (await import("@codemirror/lang-go")).go(),
  graphql: streamed(async () => (await import("./graphqlMode")).graphql as StreamParser<unknown>),
  haskell: streamed(async () => (await import("@codemirror/legacy-modes/mode/haskell")).haskell),
  html: async () => (await import("@codemirror/lang-html")).html(),
  ini: streamed(async () => (await import("@codemirror/legacy-modes/mode/properties")).properties),
  java: async () => (await import("@codemirror/lang-java")).java(),
  javascript: javaScript,
  json: jsonData,
  jsx: async () => (await import("@codemirror/lang-javascript")).javascript({ jsx: true }),
  kotlin: streamed(async () => (await import("@codemirror/legacy-modes/mode/clike")).kotlin),
  log: null,
  lua: streamed(async () => (await import("@codemirror/legacy-modes/mode/lua")).lua),
  make: null,
  markdown: async () => {
    const { markdown, markdownLanguage } = await import("@codemirror/lang-markdown");
    return markdown({ base: markdownLanguage });
  },
  nix: async () => (await import("@replit/codemirror-lang-nix")).nix(),
  perl: streamed(async () => (await import("@codemirror/legacy-modes/mode/perl")).perl),
  php: async () => (await import("@codemirror/lang-php")).php(),
  powershell: streamed(async () => (await import("@codemirror/legacy-modes/mode/powershell")).powerShell),
  proto: streamed(async () => (await import("@codemirror/legacy-modes/mode/protobuf")).protobuf),
  python: async () => (await import("@codemirror/lang-python")).python(),
  r: streamed(async () => (await import("@codemirror/legacy-modes/mode/r")).r),
  ruby: streamed(async () => (await import("@codemirror/legacy-modes/mode/ruby")).ruby),
  rust: async () => (await import("@codemirror/lang-rust")).rust(),
  scala: streamed(async () => (await import("@codemirror/legacy-modes/mode/clike")).scala),
  scss: styleSheet,
  sql: async () => {
    const { sql, StandardSQL } = await import("@codemirror/lang-sql");
    return sql({ dialect: StandardSQL });
  },
  svelte: async () => (await import("@replit/codemirror-lang-svelte")).svelte(),
  swift: streamed(async () => (await import("@codemirror/legacy-modes/mode/swift")).swift),
  toml: streamed(async () => (await import("@codemirror/legacy-modes/mode/toml")).toml),
  tsx: async () => (await import("@codemirror/lang-javascript")).javascript({ jsx: true, typescript: true }),
  typescript: async () => (await import("@codemirror/lang-javascript")).javascript({ typescript: true }),
  vue: async () => (await import("@codemirror/lang-vue")).vue(),
  xml: async () => (await import("@codemirror/lang-xml")).xml(),
  yaml: async () => (await import("@codemirror/lang-yaml")).yaml(),
  zig: async () => (await import("codemirror-lang-zig")).zig(),
};

/** The part of the file name after its last "."; a name without a dot is taken whole. Lower case. */
export const editorFileExtension = pathExtension;

/** The languages the editor colours (and parses, where its support has a parser). */
export const EDITOR_LANGUAGES: readonly GrammarLanguage[] = GRAMMAR_LANGUAGES.filter(
  (language) => editorLanguages[language] !== null,
);

/** Language support for the file at `relativePath`, or null for plain text. Rejects when its chunk fails to load. */
export async function loadEditorLanguage(relativePath: string): Promise<LanguageSupport | null> {
  const language = languageForPath(relativePath);
  const load = language === "text" ? null : editorLanguages[language];
  return load ? load() : null;
}

// Which language support the text editor gives a file, chosen by the file name's extension. Files of
// other kinds are edited as plain text: no syntax colours, and Enter keeps the previous line's indentation.
import type { LanguageSupport } from "@codemirror/language";
import { css } from "@codemirror/lang-css";
import { html } from "@codemirror/lang-html";
import { javascript } from "@codemirror/lang-javascript";
import { json } from "@codemirror/lang-json";
import { markdown, markdownLanguage } from "@codemirror/lang-markdown";
import { python } from "@codemirror/lang-python";
import { rust } from "@codemirror/lang-rust";
import { sql, StandardSQL } from "@codemirror/lang-sql";
import { xml } from "@codemirror/lang-xml";
import { yaml } from "@codemirror/lang-yaml";
import { pathExtension } from "./languages";

type LanguageFactory = () => LanguageSupport;

const javaScript: LanguageFactory = () => javascript();
const styleSheet: LanguageFactory = () => css();
const jsonData: LanguageFactory = () => json();
const yamlData: LanguageFactory = () => yaml();

/**
 * Extension (lower case) to language support. The JSX dialects, HTML and XML close tags when ">" or "/" is
 * typed; HTML parses script and style elements as JavaScript and CSS; Markdown continues lists and block
 * quotes on Enter, removes that markup on Backspace, and turns a selection into a link when a URL is pasted
 * over it. SCSS is parsed as CSS.
 */
const languageByExtension: ReadonlyMap<string, LanguageFactory> = new Map([
  ["cjs", javaScript],
  ["js", javaScript],
  ["mjs", javaScript],
  ["jsx", () => javascript({ jsx: true })],
  ["ts", () => javascript({ typescript: true })],
  ["tsx", () => javascript({ jsx: true, typescript: true })],
  ["css", styleSheet],
  ["scss", styleSheet],
  ["html", () => html()],
  ["htm", () => html()],
  ["json", jsonData],
  ["lock", jsonData],
  ["md", () => markdown({ base: markdownLanguage })],
  ["py", () => python()],
  ["rs", () => rust()],
  ["sql", () => sql({ dialect: StandardSQL })],
  ["xml", () => xml()],
  ["yaml", yamlData],
  ["yml", yamlData],
]);

/** The part of the file name after its last "."; a name without a dot is taken whole. Lower case. */
export const editorFileExtension = pathExtension;

/** Language support for the file at `relativePath`, or null for plain text. */
export function editorLanguageForPath(relativePath: string): LanguageSupport | null {
  const factory = languageByExtension.get(editorFileExtension(relativePath));
  return factory ? factory() : null;
}

// Which language the highlighted preview reads a file in, chosen from the file's name alone. Names are
// matched in lower case; a name the table does not know is shown as plain text.

/** A language the preview can highlight: one of the carried grammars, or "text" for plain, unstyled lines. */
export type HighlightLanguage =
  | "bash"
  | "batch"
  | "css"
  | "csv"
  | "dockerfile"
  | "html"
  | "javascript"
  | "json"
  | "jsx"
  | "log"
  | "make"
  | "markdown"
  | "powershell"
  | "python"
  | "rust"
  | "scss"
  | "sql"
  | "toml"
  | "tsx"
  | "typescript"
  | "xml"
  | "yaml"
  | "text";

/** Extension (lower case, no dot) to language. Lock files are read as JSON. A Map, so "constructor" is no key. */
const languageByExtension: ReadonlyMap<string, HighlightLanguage> = new Map([
  ["bash", "bash"],
  ["sh", "bash"],
  ["bat", "batch"],
  ["cjs", "javascript"],
  ["js", "javascript"],
  ["mjs", "javascript"],
  ["css", "css"],
  ["csv", "csv"],
  ["htm", "html"],
  ["html", "html"],
  ["json", "json"],
  ["lock", "json"],
  ["jsx", "jsx"],
  ["log", "log"],
  ["md", "markdown"],
  ["ps1", "powershell"],
  ["py", "python"],
  ["rs", "rust"],
  ["scss", "scss"],
  ["sql", "sql"],
  ["toml", "toml"],
  ["ts", "typescript"],
  ["tsx", "tsx"],
  ["txt", "text"],
  ["xml", "xml"],
  ["yaml", "yaml"],
  ["yml", "yaml"],
]);

/** The last path segment, lower-cased. */
function fileName(relativePath: string): string {
  const lower = relativePath.toLowerCase();
  return lower.slice(lower.lastIndexOf("/") + 1);
}

/** The part of the file name after its last "." (the whole name when it has no dot), lower case. */
export function pathExtension(relativePath: string): string {
  const name = fileName(relativePath);
  return name.slice(name.lastIndexOf(".") + 1);
}

/**
 * The language for a file at a project-relative path. Dockerfiles (a name of "dockerfile" or ending in
 * ".dockerfile") and a file named "makefile" go by name; everything else by the part after the name's last dot,
 * or the whole name when it has no dot (so a file named "json" is JSON). A name ending in a dot is plain text,
 * and "Dockerfile.dev" or "Makefile.am" fall to their extension.
 */
export function languageForPath(relativePath: string): HighlightLanguage {
  const name = fileName(relativePath);
  if (name === "dockerfile" || name.endsWith(".dockerfile")) return "dockerfile";
  if (name === "makefile") return "make";
  return languageByExtension.get(pathExtension(name)) ?? "text";
}

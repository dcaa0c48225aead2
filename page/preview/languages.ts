// Which language the preview and the editor read a file in, chosen from the file's name alone. The table below is
// the one place that says which names and extensions belong to a language; names are matched in lower case and a
// name the table does not know is shown as plain text.
import type { ProjectNode } from "../shared/types";

/** Each language with the whole file names and the extensions (lower case, no dot) that choose it. */
const LANGUAGE_TABLE = [
  { id: "bash", extensions: ["bash", "sh", "zsh"], names: [".bashrc", ".bash_profile", ".profile", ".zshrc"] },
  { id: "batch", extensions: ["bat", "cmd"] },
  { id: "c", extensions: ["c"] },
  { id: "cmake", extensions: ["cmake"], names: ["cmakelists.txt"] },
  // Headers are read as C++, whose grammar reads C headers just as well.
  { id: "cpp", extensions: ["cpp", "cc", "cxx", "c++", "h", "hh", "hpp", "hxx", "h++", "ipp", "inl", "tpp"] },
  { id: "csharp", extensions: ["cs", "csx"] },
  { id: "css", extensions: ["css"] },
  { id: "csv", extensions: ["csv"] },
  { id: "dart", extensions: ["dart"] },
  { id: "diff", extensions: ["diff", "patch"] },
  { id: "dockerfile", extensions: ["dockerfile"], names: ["dockerfile", "containerfile"] },
  { id: "elixir", extensions: ["ex", "exs"] },
  { id: "go", extensions: ["go"] },
  { id: "graphql", extensions: ["graphql", "graphqls", "gql"] },
  { id: "haskell", extensions: ["hs"] },
  { id: "html", extensions: ["htm", "html"] },
  { id: "ini", extensions: ["ini", "cfg", "conf", "properties"], names: [".editorconfig", ".gitconfig"] },
  { id: "java", extensions: ["java"] },
  { id: "javascript", extensions: ["cjs", "js", "mjs"] },
  // Lock files are read as JSON.
  { id: "json", extensions: ["json", "lock"] },
  { id: "jsx", extensions: ["jsx"] },
  { id: "kotlin", extensions: ["kt", "kts"] },
  { id: "log", extensions: ["log"] },
  { id: "lua", extensions: ["lua"] },
  { id: "make", extensions: ["mk", "mak"], names: ["makefile", "gnumakefile"] },
  { id: "markdown", extensions: ["md", "markdown"] },
  { id: "nix", extensions: ["nix"] },
  { id: "perl", extensions: ["pl", "pm"] },
  { id: "php", extensions: ["php", "phtml"] },
  { id: "powershell", extensions: ["ps1", "psm1", "psd1"] },
  { id: "proto", extensions: ["proto"] },
  { id: "python", extensions: ["py", "pyi"] },
  { id: "r", extensions: ["r"] },
  {
    id: "ruby",
    extensions: ["rb", "rake", "gemspec", "ru"],
    names: ["gemfile", "rakefile", "podfile", "vagrantfile", "brewfile"],
  },
  { id: "rust", extensions: ["rs"] },
  { id: "scala", extensions: ["scala", "sc", "sbt"] },
  { id: "scss", extensions: ["scss"] },
  { id: "sql", extensions: ["sql"] },
  { id: "svelte", extensions: ["svelte"] },
  { id: "swift", extensions: ["swift"] },
  { id: "text", extensions: ["txt"] },
  { id: "toml", extensions: ["toml"] },
  { id: "tsx", extensions: ["tsx"] },
  { id: "typescript", extensions: ["ts", "mts", "cts"] },
  { id: "vue", extensions: ["vue"] },
  { id: "xml", extensions: ["xml", "svg", "xsd", "xsl"] },
  { id: "yaml", extensions: ["yaml", "yml"] },
  { id: "zig", extensions: ["zig"] },
] as const satisfies ReadonlyArray<{ id: string; extensions: readonly string[]; names?: readonly string[] }>;

/** A language the preview can highlight: one of the carried grammars, or "text" for plain, unstyled lines. */
export type HighlightLanguage = (typeof LANGUAGE_TABLE)[number]["id"];

/** Every language with a grammar, in table order. */
export const GRAMMAR_LANGUAGES: readonly Exclude<HighlightLanguage, "text">[] = LANGUAGE_TABLE.map(
  (entry) => entry.id,
).filter((id): id is Exclude<HighlightLanguage, "text"> => id !== "text");

interface LanguageEntry {
  readonly id: HighlightLanguage;
  readonly extensions: readonly string[];
  readonly names?: readonly string[];
}

function indexBy(keys: (entry: LanguageEntry) => readonly string[] | undefined): ReadonlyMap<string, HighlightLanguage> {
  const entries: readonly LanguageEntry[] = LANGUAGE_TABLE;
  return new Map(entries.flatMap((entry) => (keys(entry) ?? []).map((key) => [key, entry.id] as const)));
}

/** Lookups built once from the table. Maps, so "constructor" or "__proto__" is no key. */
const languageByExtension = indexBy((entry) => entry.extensions);
const languageByName = indexBy((entry) => entry.names);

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
 * The language for a file at a project-relative path: a whole file name the table lists ("Dockerfile",
 * "CMakeLists.txt", "Gemfile") first, then the part after the name's last dot, or the whole name when it has no
 * dot (so a file named "json" is JSON). A name ending in a dot is plain text, and "Dockerfile.dev" or
 * "Makefile.am" fall to their extension.
 */
export function languageForPath(relativePath: string): HighlightLanguage {
  const name = fileName(relativePath);
  return languageByName.get(name) ?? languageByExtension.get(pathExtension(name)) ?? "text";
}

/** Nodes looked at, nearest the root first, to tell a project's main language: a moment's work on any tree. */
const MAIN_LANGUAGE_NODES = 5000;

/**
 * The language most of the project's files nearest its root are read in, with the first such file (nearest the
 * root, then in tree order); null when none of those files has a grammar. Ties go to the language met first.
 */
export function mainLanguageOf(
  tree: readonly ProjectNode[],
  limit = MAIN_LANGUAGE_NODES,
): { readonly language: Exclude<HighlightLanguage, "text">; readonly relativePath: string } | null {
  const counts = new Map<Exclude<HighlightLanguage, "text">, { count: number; relativePath: string }>();
  let level: readonly ProjectNode[] = tree;
  let seen = 0;
  while (level.length > 0 && seen < limit) {
    const next: ProjectNode[] = [];
    for (const node of level) {
      if (seen++ >= limit) break;
      if (node.isDirectory) {
        if (node.children) next.push(...node.children);
        continue;
      }
      const language = languageForPath(node.relativePath);
      if (language === "text") continue;
      const found = counts.get(language);
      if (found) found.count += 1;
      else counts.set(language, { count: 1, relativePath: node.relativePath });
    }
    level = next;
  }
  let best: { language: Exclude<HighlightLanguage, "text">; relativePath: string; count: number } | null = null;
  for (const [language, { count, relativePath }] of counts) if (best === null || count > best.count) best = { language, relativePath, count };
  return best && { language: best.language, relativePath: best.relativePath };
}

// File kinds: which kind a file is by its name, extension and place in the project, and which
// icon the kind draws. The kind names are the vocabulary the styling colours by.

export type FileKindName =
  | "docker" | "node" | "lock" | "vite" | "shell" | "env" | "git" | "ts" | "tsx" | "js" | "jsx"
  | "style" | "python" | "rust" | "go" | "ruby" | "php" | "swift" | "kotlin" | "c" | "cpp"
  | "csharp" | "json" | "yaml" | "toml" | "config" | "markdown" | "mdx" | "text" | "powershell"
  | "sql" | "html" | "xml" | "vue" | "svelte" | "angular" | "svg" | "default";

/** Brand marks, drawn filled from their logo. */
export type MarkIconName =
  | "docker" | "nodejs" | "vite" | "bash" | "git" | "git-wordmark" | "typescript" | "react"
  | "javascript" | "css" | "python" | "rust" | "go" | "ruby" | "php" | "swift" | "kotlin" | "c"
  | "cpp" | "dotnet" | "json" | "yaml" | "toml" | "markdown" | "mdx" | "sqlite" | "html5" | "xml"
  | "vue" | "svelte" | "angular" | "svg";

/** Outline icons for generic kinds. */
export type OutlineIconName = "scroll" | "gear" | "file-gear" | "file-text" | "terminal" | "file";

export type FileIconName = MarkIconName | OutlineIconName;

export interface FileKind {
  readonly kind: FileKindName;
  readonly icon: FileIconName;
}

/** The text after the last "." of the name, or "" when it has none. */
export function fileExtension(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot === -1 ? "" : name.slice(dot + 1);
}

const kindOf = (kind: FileKindName, icon: FileIconName): FileKind => ({ kind, icon });

const SHELL = kindOf("shell", "bash");
const LOCK = kindOf("lock", "scroll");
const TS = kindOf("ts", "typescript");
const SQL = kindOf("sql", "sqlite");
const DEFAULT = kindOf("default", "file");

/** Rules on the whole lower-cased name, tried in order before the extension. */
const NAME_RULES: readonly (readonly [(name: string) => boolean, FileKind])[] = [
  [(n) => n === "dockerfile" || n.endsWith(".dockerfile"), kindOf("docker", "docker")],
  [(n) => n === "package.json", kindOf("node", "nodejs")],
  [(n) => n === "package-lock.json" || n === "pnpm-lock.yaml" || n === "yarn.lock", LOCK],
  [(n) => n.startsWith("vite.config."), kindOf("vite", "vite")],
  [(n) => n === "makefile", SHELL],
  [(n) => n === ".env" || n.startsWith(".env."), kindOf("env", "gear")],
  [(n) => n === ".gitignore", kindOf("git", "git-wordmark")],
  [(n) => n.endsWith(".ignore"), kindOf("git", "git")],
  [(n) => n.endsWith(".d.ts"), TS],
];

const byExtensions = (extensions: string[], kind: FileKind) =>
  extensions.map((extension) => [extension, kind] as const);

/** Kinds by the extension of the lower-cased name. */
const EXTENSION_KINDS: ReadonlyMap<string, FileKind> = new Map([
  ...byExtensions(["ts"], TS),
  ...byExtensions(["tsx"], kindOf("tsx", "react")),
  ...byExtensions(["js", "mjs", "cjs"], kindOf("js", "javascript")),
  ...byExtensions(["jsx"], kindOf("jsx", "react")),
  ...byExtensions(["css", "scss", "sass", "less"], kindOf("style", "css")),
  ...byExtensions(["py", "pyw"], kindOf("python", "python")),
  ...byExtensions(["rs"], kindOf("rust", "rust")),
  ...byExtensions(["go"], kindOf("go", "go")),
  ...byExtensions(["rb"], kindOf("ruby", "ruby")),
  ...byExtensions(["php"], kindOf("php", "php")),
  ...byExtensions(["swift"], kindOf("swift", "swift")),
  ...byExtensions(["kt", "kts"], kindOf("kotlin", "kotlin")),
  ...byExtensions(["c", "h"], kindOf("c", "c")),
  ...byExtensions(["cpp", "cc", "cxx", "hpp"], kindOf("cpp", "cpp")),
  ...byExtensions(["cs", "csx"], kindOf("csharp", "dotnet")),
  ...byExtensions(["json", "jsonc", "json5"], kindOf("json", "json")),
  ...byExtensions(["yaml", "yml"], kindOf("yaml", "yaml")),
  ...byExtensions(["toml"], kindOf("toml", "toml")),
  ...byExtensions(["ini"], kindOf("config", "file-gear")),
  ...byExtensions(["md"], kindOf("markdown", "markdown")),
  ...byExtensions(["mdx"], kindOf("mdx", "mdx")),
  ...byExtensions(["txt", "rst"], kindOf("text", "file-text")),
  ...byExtensions(["sh", "bash", "zsh", "fish"], SHELL),
  ...byExtensions(["bat", "cmd"], kindOf("shell", "terminal")),
  ...byExtensions(["ps1"], kindOf("powershell", "terminal")),
  ...byExtensions(["sql"], SQL),
  ...byExtensions(["html", "htm"], kindOf("html", "html5")),
  ...byExtensions(["xml"], kindOf("xml", "xml")),
  ...byExtensions(["vue"], kindOf("vue", "vue")),
  ...byExtensions(["svelte"], kindOf("svelte", "svelte")),
  ...byExtensions(["ng"], kindOf("angular", "angular")),
  ...byExtensions(["lock"], LOCK),
  ...byExtensions(["svg"], kindOf("svg", "svg")),
]);

/** The file's kind: the first name rule that matches, else its extension, else its place. */
export function classifyFile(name: string, relativePath: string): FileKind {
  const lowerName = name.toLowerCase();
  const byName = NAME_RULES.find(([matches]) => matches(lowerName));
  if (byName) return byName[1];
  const byExtension = EXTENSION_KINDS.get(fileExtension(lowerName));
  if (byExtension) return byExtension;
  return relativePath.toLowerCase().includes("/migrations/") ? SQL : DEFAULT;
}

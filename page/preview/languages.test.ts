import { describe, expect, it } from "vitest";
import { languageForPath, type HighlightLanguage } from "./languages";

describe("languageForPath", () => {
  const cases: ReadonlyArray<readonly [string, HighlightLanguage]> = [
    // Names that choose the language by themselves, in any case and at any depth.
    ["Dockerfile", "dockerfile"],
    ["docker/api.Dockerfile", "dockerfile"],
    ["DOCKERFILE", "dockerfile"],
    ["Makefile", "make"],
    ["src/makefile", "make"],
    // A further extension wins over the name.
    ["Dockerfile.dev", "text"],
    ["Makefile.am", "text"],
    ["build/Makefile.json", "json"],
    // Every extension of the table.
    ["run.bash", "bash"],
    ["scripts/setup.sh", "bash"],
    ["build.bat", "batch"],
    ["a.cjs", "javascript"],
    ["a.js", "javascript"],
    ["a.mjs", "javascript"],
    ["a.css", "css"],
    ["data.csv", "csv"],
    ["index.htm", "html"],
    ["index.html", "html"],
    ["package.json", "json"],
    ["yarn.lock", "json"],
    ["Gemfile.lock", "json"],
    ["App.jsx", "jsx"],
    ["server.log", "log"],
    ["README.MD", "markdown"],
    ["docs/intro.md", "markdown"],
    ["build.ps1", "powershell"],
    ["main.py", "python"],
    ["src/lib.rs", "rust"],
    ["theme.scss", "scss"],
    ["schema.sql", "sql"],
    ["Cargo.toml", "toml"],
    ["src/app.ts", "typescript"],
    ["src/App.tsx", "tsx"],
    ["notes.txt", "text"],
    ["pom.xml", "xml"],
    ["config.yaml", "yaml"],
    [".github/workflows/ci.yml", "yaml"],
    // Only the last dot counts, and the directories never do.
    ["types.d.ts", "typescript"],
    ["archive.tar.gz", "text"],
    ["src.py/readme", "text"],
    ["v1.2/notes", "text"],
    // A name without a dot is taken whole.
    ["log", "log"],
    ["logs/json", "json"],
    ["LICENSE", "text"],
    // Plain text: dot files, a trailing dot, unknown extensions, names that are object keys elsewhere.
    [".gitignore", "text"],
    [".env", "text"],
    ["notes.", "text"],
    ["image.png", "text"],
    ["a.constructor", "text"],
    ["__proto__", "text"],
    ["", "text"],
    ["dir/", "text"],
  ];

  it.each(cases)("%j is read as %s", (path, language) => {
    expect(languageForPath(path)).toBe(language);
  });
});

import { describe, expect, it } from "vitest";
import type { ProjectNode } from "../shared/types";
import { languageForPath, mainLanguageOf, type HighlightLanguage } from "./languages";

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
    // The languages of compiled and scripting code, markup and data beyond the web's.
    ["host/main.cpp", "cpp"],
    ["a.cc", "cpp"],
    ["include/project.hpp", "cpp"],
    ["src/util.h", "cpp"],
    ["src/util.c", "c"],
    ["App.cs", "csharp"],
    ["cmd/main.go", "go"],
    ["Main.java", "java"],
    ["build.gradle.kts", "kotlin"],
    ["App.swift", "swift"],
    ["index.php", "php"],
    ["lib/a.rb", "ruby"],
    ["init.lua", "lua"],
    ["script.pl", "perl"],
    ["analysis.R", "r"],
    ["Main.scala", "scala"],
    ["main.dart", "dart"],
    ["Main.hs", "haskell"],
    ["mix.exs", "elixir"],
    ["build.zig", "zig"],
    ["App.vue", "vue"],
    ["App.svelte", "svelte"],
    ["schema.graphql", "graphql"],
    ["api.proto", "proto"],
    ["setup.cfg", "ini"],
    ["fix.patch", "diff"],
    ["flake.nix", "nix"],
    ["cmake/Modules.cmake", "cmake"],
    // Whole file names the table lists, in any case and at any depth.
    ["CMakeLists.txt", "cmake"],
    ["host/cmakelists.txt", "cmake"],
    ["Gemfile", "ruby"],
    ["Rakefile", "ruby"],
    ["Containerfile", "dockerfile"],
    ["GNUmakefile", "make"],
    [".editorconfig", "ini"],
    ["src/.bashrc", "bash"],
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

describe("mainLanguageOf", () => {
  const file = (relativePath: string): ProjectNode => ({
    name: relativePath.slice(relativePath.lastIndexOf("/") + 1),
    absolutePath: `/p/${relativePath}`,
    relativePath,
    isDirectory: false,
  });
  const folder = (relativePath: string, children: ProjectNode[]): ProjectNode => ({
    ...file(relativePath),
    isDirectory: true,
    children,
  });

  it.each<[string, ProjectNode[], number | undefined, { language: string; relativePath: string } | null]>([
    ["no files", [folder("src", [])], undefined, null],
    ["only files without a grammar", [file("notes.txt"), file("LICENSE"), file("a.bin")], undefined, null],
    [
      "the most files, counted in folders too; its first file nearest the root",
      [folder("src", [file("src/a.ts"), file("src/b.ts"), file("src/c.py")]), file("setup.py"), file("z.ts")],
      undefined,
      { language: "typescript", relativePath: "z.ts" },
    ],
    [
      "a tie goes to the language met first, level by level",
      [folder("lib", [file("lib/a.rs"), file("lib/b.go")]), file("main.go"), file("build.rs")],
      undefined,
      { language: "go", relativePath: "main.go" },
    ],
    [
      "files beyond the nodes looked at do not count",
      [file("a.py"), folder("deep", [file("deep/x.ts"), file("deep/y.ts"), file("deep/z.ts")])],
      3,
      { language: "python", relativePath: "a.py" },
    ],
  ])("%s", (_, tree, limit, expected) => {
    expect(mainLanguageOf(tree, limit)).toEqual(expected);
  });
});

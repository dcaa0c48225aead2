import { describe, expect, it } from "vitest";
import { classifyFile, fileExtension } from "./fileKinds";

describe("fileExtension", () => {
  it.each([
    ["app.ts", "ts"],
    ["archive.tar.gz", "gz"],
    [".bashrc", "bashrc"],
    ["readme", ""],
    ["trailing.", ""],
    ["", ""],
  ])("%j has %j", (name, extension) => {
    expect(fileExtension(name)).toBe(extension);
  });
});

describe("classifyFile", () => {
  it.each([
    // Whole-name rules, in order.
    ["Dockerfile", "docker", "docker"],
    ["api.Dockerfile", "docker", "docker"],
    ["Dockerfile.dev", "default", "file"],
    ["package.json", "node", "nodejs"],
    ["package-lock.json", "lock", "scroll"],
    ["pnpm-lock.yaml", "lock", "scroll"],
    ["yarn.lock", "lock", "scroll"],
    ["poetry.lock", "lock", "scroll"],
    ["vite.config.ts", "vite", "vite"],
    ["vite.config.mjs", "vite", "vite"],
    ["Makefile", "shell", "bash"],
    ["GNUmakefile", "default", "file"],
    ["makefile.am", "default", "file"],
    [".env", "env", "gear"],
    [".env.local", "env", "gear"],
    [".envrc", "default", "file"],
    ["prod.env", "default", "file"],
    [".gitignore", "git", "git-wordmark"],
    ["foo.ignore", "git", "git"],
    [".ignore", "git", "git"],
    [".dockerignore", "default", "file"],
    ["types.d.ts", "ts", "typescript"],
    // Extensions.
    ["app.ts", "ts", "typescript"],
    ["Button.TSX", "tsx", "react"],
    ["a.js", "js", "javascript"],
    ["a.mjs", "js", "javascript"],
    ["a.cjs", "js", "javascript"],
    ["a.jsx", "jsx", "react"],
    ["a.css", "style", "css"],
    ["a.scss", "style", "css"],
    ["a.sass", "style", "css"],
    ["a.less", "style", "css"],
    ["a.py", "python", "python"],
    ["a.pyw", "python", "python"],
    ["a.rs", "rust", "rust"],
    ["a.go", "go", "go"],
    ["a.rb", "ruby", "ruby"],
    ["a.php", "php", "php"],
    ["a.swift", "swift", "swift"],
    ["a.kt", "kotlin", "kotlin"],
    ["a.kts", "kotlin", "kotlin"],
    ["a.c", "c", "c"],
    ["a.h", "c", "c"],
    ["a.cpp", "cpp", "cpp"],
    ["a.cc", "cpp", "cpp"],
    ["a.cxx", "cpp", "cpp"],
    ["a.hpp", "cpp", "cpp"],
    ["a.cs", "csharp", "dotnet"],
    ["a.csx", "csharp", "dotnet"],
    ["a.json", "json", "json"],
    ["a.jsonc", "json", "json"],
    ["a.json5", "json", "json"],
    ["a.yaml", "yaml", "yaml"],
    ["a.yml", "yaml", "yaml"],
    ["a.toml", "toml", "toml"],
    ["a.ini", "config", "file-gear"],
    ["a.md", "markdown", "markdown"],
    ["a.mdx", "mdx", "mdx"],
    ["a.txt", "text", "file-text"],
    ["a.rst", "text", "file-text"],
    ["a.sh", "shell", "bash"],
    ["a.bash", "shell", "bash"],
    ["a.zsh", "shell", "bash"],
    ["a.fish", "shell", "bash"],
    ["a.bat", "shell", "terminal"],
    ["a.CMD", "shell", "terminal"],
    ["a.ps1", "powershell", "terminal"],
    ["a.sql", "sql", "sqlite"],
    ["a.html", "html", "html5"],
    ["a.htm", "html", "html5"],
    ["a.xml", "xml", "xml"],
    ["a.vue", "vue", "vue"],
    ["a.svelte", "svelte", "svelte"],
    ["a.ng", "angular", "angular"],
    ["a.svg", "svg", "svg"],
    // Neither.
    ["README", "default", "file"],
    ["LICENSE", "default", "file"],
    ["archive.tar.gz", "default", "file"],
  ])("%j is %s with the %s icon", (name, kind, icon) => {
    expect(classifyFile(name, `src/${name}`)).toEqual({ kind, icon });
  });

  it.each([
    ["db/migrations/0001_init", "sql", "sqlite"],
    ["db/Migrations/0002.up", "sql", "sqlite"],
    ["migrations/0001_init", "default", "file"],
    ["db/migrations/readme.md", "markdown", "markdown"],
    ["db/migrations", "default", "file"],
  ])("%j by its place is %s", (relativePath, kind, icon) => {
    const name = relativePath.slice(relativePath.lastIndexOf("/") + 1);
    expect(classifyFile(name, relativePath)).toEqual({ kind, icon });
  });
});

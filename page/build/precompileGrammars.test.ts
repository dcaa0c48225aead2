import { describe, expect, it } from "vitest";
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { createHighlighterCoreSync, type LanguageRegistration } from "@shikijs/core";
import { createJavaScriptRegexEngine } from "@shikijs/engine-javascript";
import theme from "@shikijs/themes/github-dark-default";
import { EmulatedRegExp } from "oniguruma-to-es";
import { patternExpression, precompiledGrammarModule } from "./precompileGrammars";

const GRAMMARS = join(dirname(fileURLToPath(import.meta.url)), "../node_modules/@shikijs/langs/dist");

const moduleCode = (name: string) => readFileSync(join(GRAMMARS, `${name}.mjs`), "utf8");

/** The grammar modules a grammar module imports, as the package ships them. */
const companionsOf = (code: string) =>
  [...code.matchAll(/^import \w+ from '\.\/([\w-]+)\.mjs'$/gm)].flatMap((found) => shipped(found[1] ?? ""));

/** A grammar module's registrations as the package ships them (patterns as text), with the modules it imports. */
function shipped(name: string): LanguageRegistration[] {
  const code = moduleCode(name);
  const literal = /Object\.freeze\(JSON\.parse\(("(?:[^"\\]|\\.)*")\)\)/.exec(code)?.[1] ?? "";
  return [...companionsOf(code), JSON.parse(JSON.parse(literal) as string) as LanguageRegistration];
}

/** The same registrations with the module's own grammar as the plugin makes it (its body run as a function). */
function precompiled(name: string): LanguageRegistration[] {
  const code = moduleCode(name);
  const made = precompiledGrammarModule(code, "auto") ?? "";
  const body = made.replace(/^import .*$/gm, "").replace(/export default \[[^\]]*\]\s*$/, "");
  const own = new Function("EmulatedRegExp", `${body}\nreturn lang;`)(EmulatedRegExp) as LanguageRegistration;
  return [...companionsOf(code), own];
}

const sample = readFileSync(join(dirname(fileURLToPath(import.meta.url)), "../preview/highlighter.ts"), "utf8").slice(0, 4000) +
  "\n#include <map>\nint main() { return 0; } // x\n.a { color: red; }\nx = `a${b}`\n- [x] item\n<?php echo 1; ?>\n";

function markup(registrations: LanguageRegistration[], name: string): string {
  const highlighter = createHighlighterCoreSync({ themes: [theme], langs: registrations, engine: createJavaScriptRegexEngine() });
  try {
    return highlighter.codeToHtml(sample, { lang: name, theme: "github-dark-default", tokenizeMaxLineLength: 0, tokenizeTimeLimit: 0 });
  } finally {
    highlighter.dispose();
  }
}

describe("grammars precompiled at build time", () => {
  it.each([["typescript"], ["cpp"], ["html"], ["ruby"], ["markdown"], ["shellscript"], ["yaml"]])(
    "%s colours exactly as the grammar translated at run time",
    (name) => {
      const registrations = precompiled(name);
      const own = registrations.at(-1);
      expect(JSON.stringify(own?.repository, (_, value: unknown) => (value instanceof RegExp ? "<RegExp>" : value))).toContain(
        "<RegExp>",
      );
      expect(markup(registrations, name)).toBe(markup(shipped(name), name));
    },
  );

  it.each([
    ["plain pattern", String.raw`\b(let|const)\b`, true],
    ["escaped backslash before A", String.raw`\\A`, true],
    ["back-reference the tokenizer resolves", String.raw`(\w+)\s*\1`, false],
    ["begin-of-search anchor", String.raw`\G\s*`, false],
    ["start-of-string anchor", String.raw`\Ax`, false],
    ["end-of-string anchor", String.raw`x\z`, false],
    ["pattern the translator refuses", "(?<a", false],
  ])("%s: made a RegExp at build time: %s", (_, pattern, made) => {
    expect(patternExpression(pattern, "auto") !== undefined).toBe(made);
  });

  it("leaves a module of another shape alone and declares each distinct pattern once", () => {
    expect(precompiledGrammarModule("export default []", "auto")).toBeNull();
    const grammar = { name: "g", patterns: [{ match: "a+" }, { match: "a+" }, { begin: "b", end: "\\1" }] };
    const code = precompiledGrammarModule(`const lang = Object.freeze(JSON.parse(${JSON.stringify(JSON.stringify(grammar))}))`, "auto");
    expect(code?.match(/new EmulatedRegExp\(/g)).toHaveLength(2);
    expect(code).toContain(String.raw`"end":"\\1"`);
  });
});

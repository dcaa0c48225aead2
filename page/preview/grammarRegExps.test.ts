import { describe, expect, it } from "vitest";
import { createHighlighterCoreSync, type LanguageRegistration } from "@shikijs/core";
import { createJavaScriptRegexEngine } from "@shikijs/engine-javascript";
import theme from "@shikijs/themes/github-dark-default";
import { toRegExp } from "oniguruma-to-es";
import { ENGINE_OPTIONS, grammarPatternDetails, grammarRegExp } from "./grammarRegExps";

describe("grammar patterns", () => {
  it.each([
    ["a class of Unicode properties", "[$_[:alnum:]]+", "u"],
    ["a negated POSIX class in a lookbehind", "(?<![$_[:alnum:]])(?:abstract|declare)\\b", "u"],
    ["class intersection, which only the v flag can say", "[a-z&&[^aeiou]]", "v"],
    ["[:graph:], which under the u flag would be ASCII only", "[[:graph:]]", "v"],
    ["[:print:], likewise", "[[:print:]]+", "v"],
  ])("%s (%s): translated for the %s flag", (_, pattern, flag) => {
    const { flags } = grammarPatternDetails(pattern, "ES2024");
    expect(flags).toContain(flag);
    expect(flags).not.toContain(flag === "u" ? "v" : "u");
    expect(grammarRegExp(pattern).flags).toBe(flags);
  });

  it("matches exactly what the newest syntax matches, on text with letters and digits of many scripts", () => {
    const text = "a_1 ĳ ß Ω жё 日本 ٣٤ ১২ 𝒜 x\u00a0y\t\u200b z\u0301 ＡＢ ① Ⅻ ¼ 😀 \u2028 İı ǅ";
    for (const pattern of ["[$_[:alnum:]]+", "[[:alpha:]]+", "[[:punct:]]+", "\\w+", "[[:space:]]+", "(?i)[a-zß]+", "[[:upper:]]+", "(?i:[[:lower:]])+"]) {
      const ours = grammarRegExp(pattern);
      const newest = toRegExp(pattern, { ...ENGINE_OPTIONS, target: "ES2024" });
      expect([ours.flags, newest.flags], pattern).toEqual([expect.stringContaining("u"), expect.stringContaining("v")]);
      expect([...text.matchAll(ours)].map((m) => [m.index, m[0]]), pattern).toEqual([...text.matchAll(newest)].map((m) => [m.index, m[0]]));
    }
  });

  it("fails as the newest syntax fails on a pattern no translation can take", () => {
    expect(() => grammarRegExp("(?<a")).toThrow();
    expect(() => grammarPatternDetails("(?<a", "ES2024")).toThrow();
  });
});

describe("the highlighter's engine with these patterns", () => {
  const sample = [
    "export const größe = (ä: number, β: string) => `${ä}${β}`; // ünïcode",
    "#include <map>\nint main() { return 0; } /* x */",
    "main = do\n  let xs = [x | x <- [1..10], x `mod` 2 == 0]\n  print (xs :: [Int])",
    "def f(x):\n    return {'a': x} # comment",
    "  - key: 'value' # yaml",
  ].join("\n");

  const markup = (registrations: LanguageRegistration[], name: string, ours: boolean) => {
    const engine = createJavaScriptRegexEngine(ours ? { regexConstructor: grammarRegExp } : {});
    const highlighter = createHighlighterCoreSync({ themes: [theme], langs: registrations, engine });
    try {
      return highlighter.codeToHtml(sample, { lang: name, theme: "github-dark-default", tokenizeMaxLineLength: 0, tokenizeTimeLimit: 0 });
    } finally {
      highlighter.dispose();
    }
  };

  it.each([["typescript"], ["haskell"], ["cpp"], ["python"], ["yaml"]])("colours %s exactly as the engine's own translation", async (name) => {
    const { default: registrations } = (await import(`../node_modules/@shikijs/langs/dist/${name}.mjs`)) as { default: LanguageRegistration[] };
    expect(markup(registrations, name, true)).toBe(markup(registrations, name, false));
  });
});

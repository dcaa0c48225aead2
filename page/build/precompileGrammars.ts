// Grammar patterns translated for the web view's regular expressions when the page is built. At run time the
// translating engine turns each pattern into a RegExp the first time tokenizing reaches it, and on the first
// file in a language that is about half of the highlighter's cold start. Here every grammar module of the
// highlighter's language package has its patterns made into RegExp objects ahead, with the engine's own
// translator and options, so the highlighter gets the same expressions it would have made itself and only
// compiles them, each the first time it is used. A pattern the tokenizer still rewrites per use (back-references resolved from the begin
// match, \A, \G and \z anchors) or that cannot be translated stays text and takes the run-time path, as before.
import type { Plugin } from "vite";
import { grammarPatternDetails, type GrammarTarget } from "../preview/grammarRegExps";

/**
 * The newest syntax a translation may use (see grammarRegExps.ts): the engine picks the newest its JavaScript has
 * ("auto"); the web view's has flag groups and the `v` flag (ES2025), the test runner's Node.js only the `v` flag,
 * so each build names the target of the engine that runs it.
 */
export type { GrammarTarget };

const PATTERN_KEYS = new Set(["match", "begin", "end", "while"]);

/** Whether the tokenizer changes the pattern's text before it reaches the engine (see its RegExpSource). */
function rewrittenPerUse(pattern: string): boolean {
  for (let at = 0; at < pattern.length - 1; at += 1) {
    if (pattern[at] !== "\\") continue;
    const next = pattern[at + 1] ?? "";
    if (next === "A" || next === "G" || next === "z" || (next >= "0" && next <= "9")) return true;
    at += 1;
  }
  return false;
}

/** The expression that makes the pattern's RegExp, or undefined when it stays text. */
export function patternExpression(pattern: string, target: GrammarTarget): string | undefined {
  if (rewrittenPerUse(pattern)) return undefined;
  let details: ReturnType<typeof grammarPatternDetails>;
  try {
    details = grammarPatternDetails(pattern, target);
  } catch {
    return undefined;
  }
  // Compiled on first use, as the engine would: a grammar has hundreds of patterns and a file reaches a part.
  const options = { ...details.options, lazyCompile: true };
  return `new EmulatedRegExp(${JSON.stringify(details.pattern)}, ${JSON.stringify(details.flags)}, ${JSON.stringify(options)})`;
}

/** A grammar module's grammar: the JSON text literal it parses at load. */
const GRAMMAR_LITERAL = /Object\.freeze\(JSON\.parse\(("(?:[^"\\]|\\.)*")\)\)/;
const MARKER = "\u0000pattern:";

/**
 * The grammar module's code with its grammar as an object literal whose patterns are RegExp objects, one per
 * distinct pattern (the engine also keeps one per pattern text); null for code of another shape.
 */
export function precompiledGrammarModule(code: string, target: GrammarTarget): string | null {
  const found = GRAMMAR_LITERAL.exec(code);
  if (!found?.[1]) return null;
  const grammar: unknown = JSON.parse(JSON.parse(found[1]) as string);
  const names = new Map<string, string>();
  const declarations: string[] = [];
  const literal = JSON.stringify(grammar, (key, value: unknown) => {
    if (typeof value !== "string" || !PATTERN_KEYS.has(key)) return value;
    let name = names.get(value);
    if (name === undefined) {
      const expression = patternExpression(value, target);
      if (expression === undefined) return value;
      name = `pattern${declarations.length}`;
      names.set(value, name);
      declarations.push(`const ${name} = ${expression};`);
    }
    return MARKER + name;
  });
  const withPatterns = literal.replace(/"\\u0000pattern:(pattern\d+)"/g, (_, name: string) => name);
  if (declarations.length === 0) return null;
  const head = `import { EmulatedRegExp } from "oniguruma-to-es";\n${declarations.join("\n")}\n`;
  return head + code.slice(0, found.index) + `Object.freeze(${withPatterns})` + code.slice(found.index + found[0].length);
}

const GRAMMAR_MODULE = /[\\/]@shikijs[\\/]langs[\\/]dist[\\/][^\\/]+\.mjs$/;

/** The Vite plugin: grammar modules are served and bundled precompiled. */
export function precompileGrammars(target: GrammarTarget): Plugin {
  return {
    name: "tessarel-precompile-grammars",
    transform(code, id) {
      if (!GRAMMAR_MODULE.test(id.split("?")[0] ?? "")) return null;
      const precompiled = precompiledGrammarModule(code, target);
      return precompiled === null ? null : { code: precompiled, map: null };
    },
  };
}

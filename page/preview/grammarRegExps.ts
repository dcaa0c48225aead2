// How the highlighter's grammar patterns (Oniguruma syntax) become the web view's regular expressions, alike when
// the page is built (build/precompileGrammars.ts) and when the highlighter's engine translates a pattern at run
// time. A pattern is made for the `u` flag whenever the translator can give it exactly the same meaning there, and
// for the newest syntax (the `v` flag) only when it needs it (class intersection, say). The reason is the web
// view's cost of building them: a character class that joins Unicode properties, which every `[:alnum:]` in a
// grammar becomes, takes the web view several times longer to build under `v` than under `u`, and a language's first
// file waits for every pattern its opening reaches (the TypeScript grammar's 362 patterns: about 2.3 s against
// 0.4 s to build and first run in the web view's JavaScript engine on a busy machine).
import { toRegExp, toRegExpDetails, type ToRegExpOptions } from "oniguruma-to-es";

/** The syntax a translation may use at most: see ToRegExpOptions. */
export type GrammarTarget = NonNullable<ToRegExpOptions["target"]>;

/** The options the highlighter's engine translates with by default (its default constructor). */
export const ENGINE_OPTIONS: ToRegExpOptions = {
  global: true,
  hasIndices: true,
  lazyCompileLength: 3000,
  rules: {
    allowOrphanBackrefs: true,
    asciiWordBoundaries: true,
    captureGroup: true,
    recursionLimit: 5,
    singleline: true,
  },
};

/**
 * The `u` flag's translation, only where it means exactly what the newest syntax would: the strict accuracy refuses
 * every approximation (the ASCII-only `[:graph:]` and `[:print:]`, say) instead of making it.
 */
const U_FLAG: ToRegExpOptions = { ...ENGINE_OPTIONS, target: "ES2018", accuracy: "strict" };

/**
 * The pattern's translation (source, flags and the options of its RegExp): for the `u` flag where it means the same,
 * else for `newest` as the engine would make it. Throws what the translator throws for `newest`.
 */
export function grammarPatternDetails(pattern: string, newest: GrammarTarget): ReturnType<typeof toRegExpDetails> {
  try {
    return toRegExpDetails(pattern, U_FLAG);
  } catch {
    return toRegExpDetails(pattern, { ...ENGINE_OPTIONS, target: newest });
  }
}

/** The engine's RegExp for a pattern translated at run time, made as grammarPatternDetails tells. */
export function grammarRegExp(pattern: string): RegExp {
  try {
    return toRegExp(pattern, U_FLAG);
  } catch {
    return toRegExp(pattern, { ...ENGINE_OPTIONS, target: "auto" });
  }
}

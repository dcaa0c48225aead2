// A small tokenizer for GraphQL documents and schemas, enough to colour them in the editor: comments, strings
// (with block strings), numbers, variables, directives, keywords and type names.
import type { StreamParser } from "@codemirror/language";

const KEYWORDS = new Set([
  "query",
  "mutation",
  "subscription",
  "fragment",
  "on",
  "type",
  "interface",
  "union",
  "enum",
  "input",
  "scalar",
  "schema",
  "directive",
  "extend",
  "implements",
  "repeatable",
]);
const ATOMS = new Set(["true", "false", "null"]);

interface GraphqlState {
  inBlockString: boolean;
}

function blockString(stream: Parameters<StreamParser<GraphqlState>["token"]>[0], state: GraphqlState): string {
  while (!stream.eol()) {
    if (stream.match('"""')) {
      state.inBlockString = false;
      return "string";
    }
    if (!stream.match('\\"""')) stream.next();
  }
  return "string";
}

export const graphql: StreamParser<GraphqlState> = {
  name: "graphql",
  startState: () => ({ inBlockString: false }),
  token(stream, state) {
    if (state.inBlockString) return blockString(stream, state);
    if (stream.eatSpace() || stream.eat(",")) return null;
    if (stream.match("#")) {
      stream.skipToEnd();
      return "comment";
    }
    if (stream.match('"""')) {
      state.inBlockString = true;
      return blockString(stream, state);
    }
    if (stream.match(/^"(?:[^"\\]|\\.)*"?/)) return "string";
    if (stream.match(/^-?\d+(?:\.\d+)?(?:[eE][+-]?\d+)?/)) return "number";
    if (stream.match(/^\$[_A-Za-z][_0-9A-Za-z]*/)) return "variableName.special";
    if (stream.match(/^@[_A-Za-z][_0-9A-Za-z]*/)) return "meta";
    const word = stream.match(/^[_A-Za-z][_0-9A-Za-z]*/);
    if (word) {
      const text = stream.current();
      if (KEYWORDS.has(text)) return "keyword";
      if (ATOMS.has(text)) return "atom";
      return /^[A-Z]/.test(text) ? "typeName" : "propertyName";
    }
    if (stream.match("...")) return "punctuation";
    stream.next();
    return "punctuation";
  },
  languageData: { commentTokens: { line: "#" } },
};

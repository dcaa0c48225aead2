// The editor's syntax colours: the preview theme's palette (the same colour for the same kind of token in both
// views), mapped onto the editor's token kinds. Every colour reads at 4.5:1 or better on the drawer's surfaces.
import { HighlightStyle, syntaxHighlighting } from "@codemirror/language";
import { tags as t } from "@lezer/highlight";

/** The preview theme's colours, by the kind of token the theme gives them to. */
export const EDITOR_PALETTE = {
  text: "#e6edf3",
  comment: "#8b949e",
  keyword: "#ff7b72",
  string: "#a5d6ff",
  constant: "#79c0ff",
  function: "#d2a8ff",
  definition: "#ffa657",
  tag: "#7ee787",
  invalid: "#ffa198",
} as const;

const p = EDITOR_PALETTE;

export const editorHighlightStyle = HighlightStyle.define([
  { tag: [t.comment, t.lineComment, t.blockComment, t.docComment], color: p.comment },
  {
    tag: [t.keyword, t.controlKeyword, t.definitionKeyword, t.moduleKeyword, t.operatorKeyword, t.modifier, t.self],
    color: p.keyword,
  },
  { tag: [t.string, t.special(t.string), t.regexp, t.escape, t.character, t.docString], color: p.string },
  {
    tag: [t.number, t.integer, t.float, t.bool, t.null, t.atom, t.unit, t.constant(t.name), t.standard(t.name)],
    color: p.constant,
  },
  { tag: [t.propertyName, t.attributeName, t.labelName, t.macroName, t.annotation, t.meta], color: p.constant },
  { tag: [t.function(t.variableName), t.function(t.propertyName), t.function(t.definition(t.variableName))], color: p.function },
  {
    tag: [t.typeName, t.className, t.namespace, t.definition(t.variableName), t.definition(t.typeName), t.special(t.variableName)],
    color: p.definition,
  },
  { tag: [t.tagName, t.quote, t.inserted], color: p.tag },
  { tag: [t.invalid, t.deleted], color: p.invalid },
  { tag: t.changed, color: p.definition },
  { tag: t.heading, color: p.constant, fontWeight: "bold" },
  { tag: t.strong, fontWeight: "bold" },
  { tag: t.emphasis, fontStyle: "italic" },
  { tag: t.strikethrough, textDecoration: "line-through" },
  { tag: [t.link, t.url], color: p.string, textDecoration: "underline" },
  { tag: t.monospace, color: p.constant },
]);

/** The editor extension: these colours in place of the component's light-surface fallback. */
export const editorHighlighting = syntaxHighlighting(editorHighlightStyle);

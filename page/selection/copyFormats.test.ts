import { describe, expect, it } from "vitest";
import { copyFormats, escapeXml, formatPaths, isCopyFormat } from "./copyFormats";

const two = ["src/app.ts", "docs/R&D.md"];
const tricky = `a&b<c>"d'e.md`;

describe("formatPaths", () => {
  it.each([
    ["agent_context", two, "Relevant project paths:\n- src/app.ts\n- docs/R&D.md"],
    ["raw", two, "src/app.ts\ndocs/R&D.md"],
    ["markdown_bullets", two, "- src/app.ts\n- docs/R&D.md"],
    ["backticks", two, "`src/app.ts`\n`docs/R&D.md`"],
    [
      "xml_agent_block",
      two,
      "<project_paths>\n  <path>src/app.ts</path>\n  <path>docs/R&amp;D.md</path>\n</project_paths>",
    ],
    ["agent_context", [], "Relevant project paths:"],
    ["xml_agent_block", [], "<project_paths>\n</project_paths>"],
    ["raw", [], ""],
    ["markdown_bullets", [], ""],
    ["backticks", [], ""],
    ["backticks", ["a `b` c.md"], "`a `b` c.md`"],
    ["raw", [tricky], tricky],
    ["markdown_bullets", [tricky], `- ${tricky}`],
    ["agent_context", [tricky], `Relevant project paths:\n- ${tricky}`],
    ["backticks", [tricky], `\`${tricky}\``],
    ["xml_agent_block", [tricky], "<project_paths>\n  <path>a&amp;b&lt;c&gt;&quot;d&apos;e.md</path>\n</project_paths>"],
    ["something_else", two, "src/app.ts\ndocs/R&D.md"],
    ["", two, "src/app.ts\ndocs/R&D.md"],
  ])("%s of %j", (format, paths, expected) => {
    expect(formatPaths(paths, format)).toBe(expected);
  });
});

describe("escapeXml", () => {
  it.each([
    ["&lt;", "&amp;lt;"],
    ["<&>", "&lt;&amp;&gt;"],
    [`"'`, "&quot;&apos;"],
    ["plain", "plain"],
  ])("%j becomes %j", (text, expected) => {
    expect(escapeXml(text)).toBe(expected);
  });
});

describe("copyFormats", () => {
  it("lists the five formats with their labels in order", () => {
    expect(copyFormats.map(({ value, label }) => `${value}=${label}`)).toEqual([
      "agent_context=Agent Context Block",
      "raw=Raw Paths",
      "markdown_bullets=Markdown Bullets",
      "backticks=Backtick Paths",
      "xml_agent_block=XML Agent Block",
    ]);
    expect(isCopyFormat("raw")).toBe(true);
    expect(isCopyFormat("toString")).toBe(false);
  });
});

import { describe, expect, it } from "vitest";
import { runsOf, splitMarkupLines, withPart } from "./markupLines";

const OPEN = '<pre class="shiki github-dark-default" style="background-color:#0d1117" tabindex="0"><code>';
const line = (text: string) => `<span class="line"><span style="color:#E6EDF3">${text}</span></span>`;
const markup = (...lines: string[]) => `${OPEN}${lines.join("\n")}</code></pre>`;

describe("splitMarkupLines", () => {
  it("takes the highlighter's markup apart at its line breaks and puts it together again", () => {
    const whole = markup(line("a"), '<span class="line"></span>', line("&lt;b&gt;"));
    const split = splitMarkupLines(whole);
    expect(split).toEqual({ open: OPEN, lines: [line("a"), '<span class="line"></span>', line("&lt;b&gt;")], close: "</code></pre>" });
    if (!split) return;
    expect(split.open + split.lines.join("\n") + split.close).toBe(whole);
  });

  it.each([
    ["no code element", "<pre>text</pre>"],
    ["no closing tags at the end", `${OPEN}${line("a")}</code></pre>\n`],
  ])("answers null for markup of another shape: %s", (_, other) => {
    expect(splitMarkupLines(other)).toBeNull();
  });

  it("gives no lines for an empty body", () => {
    expect(splitMarkupLines(markup())?.lines).toEqual([]);
  });
});

describe("withPart and runsOf", () => {
  it("gathers runs of lines into the markup so far, the first run bringing the tags, without changing earlier values", () => {
    const first = withPart(null, { open: OPEN, lines: [line("a")], close: "</code></pre>" }, 7);
    const second = withPart(first, { open: OPEN, lines: [line("b"), line("c")], close: "</code></pre>" }, 7);
    expect(first).toEqual({ open: OPEN, lines: [line("a")], close: "</code></pre>", run: 7, complete: false });
    expect(second.lines).toEqual([line("a"), line("b"), line("c")]);
    expect([second.run, second.complete]).toEqual([7, false]);
    expect(second.open + second.lines.join("\n") + second.close).toBe(markup(line("a"), line("b"), line("c")));
  });

  it.each<[string, number[], number, number[][]]>([
    ["fewer lines than a run", [1, 2], 3, [[1, 2]]],
    ["whole runs and a short last one", [1, 2, 3, 4, 5], 2, [[1, 2], [3, 4], [5]]],
    ["an exact multiple", [1, 2, 3, 4], 2, [[1, 2], [3, 4]]],
    ["no lines: one empty run, so a file of nothing still arrives", [], 2, [[]]],
  ])("cuts lines into runs: %s", (_, lines, size, runs) => {
    expect(runsOf(lines, size)).toEqual(runs);
  });
});

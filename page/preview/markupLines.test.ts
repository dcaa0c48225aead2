import { describe, expect, it } from "vitest";
import { splitMarkupLines } from "./markupLines";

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

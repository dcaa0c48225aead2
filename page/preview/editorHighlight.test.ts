import { describe, expect, it } from "vitest";
import { EDITOR_PALETTE } from "./editorHighlight";

/** WCAG relative luminance of a "#rrggbb" colour. */
function luminance(hex: string): number {
  const channel = (offset: number) => {
    const value = parseInt(hex.slice(offset, offset + 2), 16) / 255;
    return value <= 0.03928 ? value / 12.92 : ((value + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * channel(1) + 0.7152 * channel(3) + 0.0722 * channel(5);
}

function contrast(a: string, b: string): number {
  const [first, second] = [luminance(a), luminance(b)];
  return (Math.max(first, second) + 0.05) / (Math.min(first, second) + 0.05);
}

describe("editor colours", () => {
  // The drawer's body and the lightest surface the editor's text can sit on (flat mode's surface token; glass
  // mode's surfaces are darker once blurred over the window's own dark background), and the preview's own.
  const surfaces = ["#090c0c", "#0d1111", "#0d1117"];

  it.each(Object.entries(EDITOR_PALETTE))("%s (%s) reads at 4.5:1 or better", (_kind, colour) => {
    for (const surface of surfaces) expect(contrast(colour, surface)).toBeGreaterThanOrEqual(4.5);
  });

  it("gives each kind of token the preview theme's colour for it", async () => {
    const { default: theme } = await import("@shikijs/themes/github-dark-default");
    const colourOf = (scope: string) =>
      theme.tokenColors
        ?.filter((rule) => [rule.scope].flat().includes(scope))
        .map((rule) => rule.settings.foreground?.toLowerCase())
        .find(Boolean);
    expect({
      text: theme.colors?.["editor.foreground"]?.toLowerCase(),
      comment: colourOf("comment"),
      keyword: colourOf("keyword"),
      string: colourOf("string"),
      constant: colourOf("constant"),
      function: colourOf("entity.name.function"),
      definition: colourOf("entity.name"),
      tag: colourOf("entity.name.tag"),
      invalid: colourOf("invalid.illegal"),
    }).toEqual(EDITOR_PALETTE);
  });
});

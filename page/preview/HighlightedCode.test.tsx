import { act, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { HighlightedCode, linesToBuild } from "./HighlightedCode";

const markup = (count: number, prefix = "line") =>
  `<pre class="shiki"><code>${Array.from({ length: count }, (_, i) => `<span class="line">${prefix} ${i + 1}</span>`).join("\n")}</code></pre>`;
const shownLines = (container: HTMLElement) => [...container.querySelectorAll(".preview-code .line")].map((l) => l.textContent);

afterEach(() => vi.restoreAllMocks());

describe("linesToBuild", () => {
  const view = { scrollTop: 0, height: 160, codeTop: 40, lineHeight: 16 };
  it.each([
    ["unmeasured: the first lines", 10_000, { ...view, height: 0 }, { start: 0, end: 300 }],
    ["at the top: the lines in view and the margin below", 10_000, view, { start: 0, end: 158 }],
    ["scrolled: the margin on both sides", 10_000, { ...view, scrollTop: 40 + 16 * 5_000 }, { start: 4_850, end: 5_160 }],
    ["at the end: up to the last line", 5_005, { ...view, scrollTop: 40 + 16 * 5_000 }, { start: 4_850, end: 5_005 }],
  ])("%s", (_, count, metrics, expected) => {
    expect(linesToBuild(count, metrics)).toEqual(expected);
  });
});

describe("HighlightedCode", () => {
  it("builds only the lines in view, numbered from the first one built, and follows the scroll", async () => {
    const frames: FrameRequestCallback[] = [];
    vi.spyOn(window, "requestAnimationFrame").mockImplementation((callback) => frames.push(callback));
    const { container } = render(
      <div className="code-preview-body">
        <HighlightedCode markup={markup(2_000)} longestLine={80} numberColumns={6} />
      </div>,
    );
    const body = container.querySelector(".code-preview-body") as HTMLElement;
    const code = container.querySelector("code") as HTMLElement;
    expect(shownLines(container)).toHaveLength(300);
    expect(shownLines(container)[0]).toBe("line 1");
    // The number column: six digits and 18 px of padding; the line's own 18 px on the right.
    expect(code.style.minWidth).toBe("calc(86ch + 36px)");
    expect((container.querySelector(".preview-code") as HTMLElement).style.getPropertyValue("--line-number-columns")).toBe("6");

    // jsdom has no layout: the body shows 160 px at 16 px a line, scrolled to line 1,000.
    Object.defineProperty(body, "clientHeight", { configurable: true, value: 160 });
    Object.defineProperty(body, "scrollTop", { configurable: true, value: 16 * 1_000 });
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      return DOMRect.fromRect({ y: this === body ? 0 : -16 * 1_000, height: 16 });
    });
    body.dispatchEvent(new Event("scroll"));
    await act(async () => frames.splice(0).forEach((frame) => frame(0)));
    const shown = shownLines(container);
    expect(shown[0]).toBe("line 851");
    expect(shown).toContain("line 1010");
    expect(shown).toHaveLength(310);
    expect(code.style.counterReset).toBe("preview-line 850");
    expect(code.style.paddingTop).toBe(`${850 * 16}px`);
    expect(code.style.paddingBottom).toBe(`${(2_000 - 1_160) * 16}px`);
  });

  it("starts over for new markup and shows a short file whole", () => {
    const { container, rerender } = render(<HighlightedCode markup={markup(500, "old")} />);
    rerender(<HighlightedCode markup={markup(2, "new")} />);
    expect(shownLines(container)).toEqual(["new 1", "new 2"]);
    expect(container.querySelector(".preview-code")?.innerHTML).toBe(markup(2, "new"));
  });

  it("shows markup of another shape as it is", () => {
    const { container } = render(<HighlightedCode markup="<pre><b>plain</b></pre>" />);
    expect(container.querySelector(".preview-code")?.innerHTML).toBe("<pre><b>plain</b></pre>");
  });
});

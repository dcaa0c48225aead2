import { act, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { HighlightedCode } from "./HighlightedCode";
import { MARGIN_STEP_LINES } from "./lineWindow";
import { splitMarkupLines, type ArrivingMarkup } from "./markupLines";

const html = (count: number, prefix = "line") =>
  `<pre class="shiki"><code>${Array.from({ length: count }, (_, i) => `<span class="line">${prefix} ${i + 1}</span>`).join("\n")}</code></pre>`;
// The first count lines of a run's markup; complete when that is all of them.
const markup = (count: number, prefix = "line", { run = 1, of = count } = {}): ArrivingMarkup => {
  const split = splitMarkupLines(html(of, prefix));
  if (!split) throw new Error("bad fixture");
  return { ...split, lines: split.lines.slice(0, count), run, complete: count === of };
};
const shownLines = (container: HTMLElement) => [...container.querySelectorAll(".preview-code .line")].map((l) => l.textContent);

afterEach(() => vi.restoreAllMocks());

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

  it("starts over for another run's markup and shows a short file whole", () => {
    const { container, rerender } = render(<HighlightedCode markup={markup(500, "old")} />);
    rerender(<HighlightedCode markup={markup(2, "new", { run: 2 })} />);
    expect(shownLines(container)).toEqual(["new 1", "new 2"]);
    expect(container.querySelector(".preview-code")?.innerHTML).toBe(html(2, "new"));
  });

  it("keeps the lines built while more of the same run arrive, adding those now wanted a step per frame", async () => {
    let frames: FrameRequestCallback[] = [];
    vi.spyOn(window, "requestAnimationFrame").mockImplementation((callback) => frames.push(callback));
    const runFrames = async () => {
      for (let frame = 0; frame < 40 && frames.length > 0; frame += 1) {
        const due = frames;
        frames = [];
        await act(async () => due.forEach((callback) => callback(0)));
      }
    };
    const { container, rerender } = render(<HighlightedCode markup={markup(120, "line", { of: 2_000 })} lineCount={2_000} />);
    const code = container.querySelector("code") as HTMLElement;
    const firstLine = code.firstElementChild;
    expect(shownLines(container)).toHaveLength(120);
    // As tall as the whole file from the start.
    expect(code.style.paddingBottom).toBe(`${1_880 * 16.32}px`);
    const host = container.querySelector(".preview-code") as HTMLElement;
    expect(host.getAttribute("aria-busy")).toBe("true");
    rerender(<HighlightedCode markup={markup(1_000, "line", { of: 2_000 })} lineCount={2_000} />);
    // The lines that arrived go in with the next frames, a step at a time.
    expect(shownLines(container)).toHaveLength(120);
    const grown: number[] = [];
    while (frames.length > 0) {
      const due = frames;
      frames = [];
      await act(async () => due.forEach((callback) => callback(0)));
      grown.push(shownLines(container).length);
    }
    expect(Math.max(...grown.map((count, i) => count - (grown[i - 1] ?? 120)))).toBe(MARGIN_STEP_LINES);
    // Unmeasured, the first 300 lines are wanted; the lines below them change nothing.
    expect(shownLines(container)).toEqual(Array.from({ length: 300 }, (_, i) => `line ${i + 1}`));
    expect(code.firstElementChild).toBe(firstLine);
    expect(code.style.paddingBottom).toBe(`${1_700 * 16.32}px`);
    rerender(<HighlightedCode markup={markup(2_000, "line")} lineCount={2_000} />);
    await runFrames();
    expect(host.hasAttribute("aria-busy")).toBe(false);
    expect(code.firstElementChild).toBe(firstLine);
    expect(code.style.paddingBottom).toBe(`${1_700 * 16.32}px`);
  });
});

import { act, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { HighlightedCode } from "./HighlightedCode";

const markup = (count: number, prefix = "line") =>
  `<pre class="shiki"><code>${Array.from({ length: count }, (_, i) => `<span class="line">${prefix} ${i + 1}</span>`).join("\n")}</code></pre>`;
const shownLines = (container: HTMLElement) => [...container.querySelectorAll(".preview-code .line")].map((l) => l.textContent);

afterEach(() => vi.useRealTimers());

describe("HighlightedCode", () => {
  it("shows the first lines at once and the rest in later slices, ending with the whole markup", async () => {
    vi.useFakeTimers();
    const { container } = render(<HighlightedCode markup={markup(1000)} />);
    const first = shownLines(container);
    expect(first.length).toBeGreaterThan(0);
    expect(first.length).toBeLessThan(1000);
    expect(first[0]).toBe("line 1");
    await act(async () => vi.runAllTimers());
    const all = shownLines(container);
    expect(all).toHaveLength(1000);
    expect(all.at(-1)).toBe("line 1000");
    expect(container.querySelector(".preview-code")?.innerHTML).toBe(markup(1000));
  });

  it("starts over for new markup and never appends the old file's lines to it", async () => {
    vi.useFakeTimers();
    const { container, rerender } = render(<HighlightedCode markup={markup(1000, "old")} />);
    rerender(<HighlightedCode markup={markup(2, "new")} />);
    await act(async () => vi.runAllTimers());
    expect(shownLines(container)).toEqual(["new 1", "new 2"]);
  });

  it("shows markup of another shape as it is", () => {
    const { container } = render(<HighlightedCode markup="<pre><b>plain</b></pre>" />);
    expect(container.querySelector(".preview-code")?.innerHTML).toBe("<pre><b>plain</b></pre>");
  });
});

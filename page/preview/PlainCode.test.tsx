import { act, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { PlainCode } from "./PlainCode";

const text = (count: number, lineBreak = "\n") => Array.from({ length: count }, (_, i) => `line ${i + 1}`).join(lineBreak);
const shownText = (container: HTMLElement) => container.querySelector(".preview-plain-code code")?.textContent ?? "";

afterEach(() => vi.restoreAllMocks());

describe("PlainCode", () => {
  it("shows a short file whole, as text, indented by the number column", () => {
    const { container } = render(<PlainCode text={"<b>bold</b> & more\r\nnext"} numberColumns={5} />);
    expect(shownText(container)).toBe("<b>bold</b> & more\r\nnext");
    expect(container.querySelector(".preview-plain-code b")).toBeNull();
    expect((container.querySelector(".preview-plain-code") as HTMLElement).style.getPropertyValue("--line-number-columns")).toBe("5");
  });

  it("builds only the lines near the view of a long file, whatever its line breaks, and follows the scroll", async () => {
    const frames: FrameRequestCallback[] = [];
    vi.spyOn(window, "requestAnimationFrame").mockImplementation((callback) => frames.push(callback));
    const { container } = render(
      <div className="code-preview-body">
        <PlainCode text={text(5_000, "\r\n")} numberColumns={4} longestLine={10} />
      </div>,
    );
    const body = container.querySelector(".code-preview-body") as HTMLElement;
    const code = container.querySelector("code") as HTMLElement;
    expect(shownText(container)).toBe(text(300));
    expect(code.style.minWidth).toBe("10ch");
    expect(code.style.paddingBottom).toBe(`${4_700 * 16.32}px`);

    // jsdom has no layout: the body shows 160 px at 16 px a line, scrolled to line 2,000.
    vi.spyOn(window, "getComputedStyle").mockImplementation(() => ({ lineHeight: "16px", overflowY: "auto" }) as CSSStyleDeclaration);
    Object.defineProperty(body, "clientHeight", { configurable: true, value: 160 });
    Object.defineProperty(body, "scrollTop", { configurable: true, value: 16 * 2_000 });
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      return DOMRect.fromRect({ y: this === body ? 0 : -16 * 2_000, height: 16 });
    });
    body.dispatchEvent(new Event("scroll"));
    await act(async () => frames.splice(0).forEach((frame) => frame(0)));
    const lines = shownText(container).split("\n");
    expect([lines[0], lines.at(-1), lines.length]).toEqual(["line 1851", "line 2160", 310]);
    expect(code.style.counterReset).toBe("preview-line 1850");
    expect(code.style.paddingTop).toBe(`${1_850 * 16}px`);
    expect(code.style.paddingBottom).toBe(`${(5_000 - 2_160) * 16}px`);
  });
});

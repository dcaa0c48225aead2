import { render, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { FIRST_SHOWN_MARK, FirstShownMark } from "./FirstShownMark";

// A timeline of its own per test: marks on the page's real one would outlive a test.
function timeline() {
  const marks: string[] = [];
  return {
    marks,
    mark: (name: string) => {
      marks.push(name);
      return undefined as unknown as PerformanceMark;
    },
    getEntriesByName: (name: string) => marks.filter((m) => m === name).map((m) => ({ name: m }) as PerformanceEntry),
  };
}

describe("FirstShownMark", () => {
  it("marks the first frame after the first commit, once, whatever renders follow", async () => {
    const t = timeline();
    const { rerender } = render(<FirstShownMark timeline={t} />);
    expect(t.marks).toEqual([]); // not before the frame
    await waitFor(() => expect(t.marks).toEqual([FIRST_SHOWN_MARK]));
    rerender(<FirstShownMark timeline={t} />);
    render(<FirstShownMark timeline={t} />); // a second mount finds the mark there
    await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    expect(t.marks).toEqual([FIRST_SHOWN_MARK]);
  });

  it("marks nothing when taken away before its frame", async () => {
    const t = timeline();
    const { unmount } = render(<FirstShownMark timeline={t} />);
    unmount();
    await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    expect(t.marks).toEqual([]);
  });
});

import { act, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { PathGroupMatch } from "../selection/pathGroups";
import { focusListRow } from "../shared/listFocus";
import type { ProjectNode } from "../shared/types";
import { file } from "./treeFixture";
import { SearchBox } from "./SearchBox";
import { TreeList } from "./TreeList";
import { toSelectedPath } from "./treeOps";

// Forty files whose names all start with the same letter: type-ahead cannot tell them apart.
const files = Array.from({ length: 40 }, (_, place) => file(`file-${String(place).padStart(2, "0")}.ts`));
const groupMatch: PathGroupMatch = {
  group: { id: "g", name: "files", aliases: [], paths: [toSelectedPath(files[0] as ProjectNode)], createdAt: "", updatedAt: "" },
  matchingPathCount: 1,
  missingPathCount: 0,
};

// jsdom lays nothing out: a row stands at its index times 28 px, and the list shows `rowsInView` rows.
const ROW_HEIGHT = 28;
let rowsInView = 10;
beforeEach(() => {
  rowsInView = 10;
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
    const index = this.dataset.index;
    const [top, bottom] =
      index !== undefined
        ? [Number(index) * ROW_HEIGHT, (Number(index) + 1) * ROW_HEIGHT]
        : this.classList.contains("tree-list")
          ? [0, rowsInView * ROW_HEIGHT]
          : [0, 0];
    return { top, bottom, left: 0, right: 300, width: 300, height: bottom - top, x: 0, y: top, toJSON: () => ({}) };
  });
});
afterEach(() => vi.restoreAllMocks());

/** The search box above the list, as the explorer has them; the search shows the files whose path has the text. */
function renderExplorer() {
  const onToggleSelect = vi.fn();
  function Explorer({ nodes }: { nodes: readonly ProjectNode[] }) {
    const [query, setQuery] = useState("");
    const results = query === "" ? [] : nodes.filter((node) => node.relativePath.includes(query));
    return (
      <>
        <SearchBox value={query} onChange={setQuery} disabled={false} />
        <TreeList
          nodes={nodes}
          searchResults={results}
          pathGroupResults={query === "" ? [] : [groupMatch]}
          hasProject
          canOpenProject
          isLoading={false}
          query={query}
          expandedPaths={new Set()}
          selectedPaths={[]}
          onToggleExpand={vi.fn()}
          onToggleSelect={onToggleSelect}
          onApplyPathGroup={vi.fn()}
          onPreviewFile={vi.fn()}
          onOpenContextMenu={vi.fn()}
          onOpenProject={vi.fn()}
        />
      </>
    );
  }
  const view = render(<Explorer nodes={files} />);
  return { onToggleSelect, setNodes: (nodes: readonly ProjectNode[]) => view.rerender(<Explorer nodes={nodes} />) };
}

const searchBox = () => screen.getByRole("textbox", { name: "Find paths or groups" });
/** What a row shows: a tree row's name, a group's name, a result's path. */
const rowName = (row: Element | null | undefined) =>
  row?.querySelector(".node-name, strong")?.textContent ?? row?.getAttribute("title") ?? null;
/** The hints on screen, by the name of their row. */
const shownHints = () =>
  Object.fromEntries(
    [...document.querySelectorAll(".jump-hint")].map((hint) => [rowName(hint.closest("[data-index]")), hint.textContent]),
  );
/** What the list's live region says. */
const announcement = () => document.querySelector(".jump-status[aria-live='polite']")?.textContent;
const focusedRow = () => rowName(document.activeElement?.closest("[data-index]"));

describe("jump mode", () => {
  it("marks the rows in view from the search box, and the hint's key moves the focus there", async () => {
    const { onToggleSelect } = renderExplorer();
    await userEvent.click(searchBox());
    await userEvent.keyboard("{Control>}j{/Control}");
    // The ten rows in view, top to bottom; none of the rows built below the view.
    expect(shownHints()).toEqual(Object.fromEntries(files.slice(0, 10).map((node, place) => [node.name, "abcdefghij"[place]])));
    expect(announcement()).toBe("Jump mode: 10 rows marked. Type a row's key to move to it, or Escape to stay.");
    // The hints are for the eye: rows keep their names, the tree its one tab stop.
    expect(screen.getByRole("treeitem", { name: "file-06.ts" })).toHaveAttribute("tabindex", "-1");
    expect([...document.querySelectorAll(".jump-hint")].every((hint) => hint.getAttribute("aria-hidden") === "true")).toBe(true);
    expect(searchBox()).toHaveFocus();

    await userEvent.keyboard("g");
    expect(focusedRow()).toBe("file-06.ts");
    expect(screen.getByRole("treeitem", { name: "file-06.ts" })).toHaveAttribute("tabindex", "0");
    // Focus only: nothing ticked, the search left as it was, the mode over.
    expect(onToggleSelect).not.toHaveBeenCalled();
    expect(screen.getByRole("treeitem", { name: "file-06.ts" })).toHaveAttribute("aria-selected", "false");
    expect(searchBox()).toHaveValue("");
    expect(shownHints()).toEqual({});
    expect(announcement()).toBe("");
  });

  it.each([
    ["Escape", "{Escape}"],
    ["a letter that is no row's hint", "z"],
    ["Tab", "{Tab}"],
    ["Down", "{ArrowDown}"],
    ["Ctrl+J again", "{Control>}j{/Control}"],
  ])("leaves the mode on %s with the focus and the search as they were", async (_name, keys) => {
    renderExplorer();
    await userEvent.click(searchBox());
    await userEvent.keyboard("{Control>}j{/Control}");
    expect(Object.keys(shownHints())).toHaveLength(10);
    await userEvent.keyboard(keys);
    expect(shownHints()).toEqual({});
    expect(announcement()).toBe("");
    expect(searchBox()).toHaveFocus();
    expect(searchBox()).toHaveValue("");
    // The keys work as before once the mode is over.
    await userEvent.keyboard("{ArrowDown}");
    expect(focusedRow()).toBe("file-00.ts");
  });

  it("gives Shift and a letter to rows past the letters and digits, started from a row of the tree", async () => {
    rowsInView = 40;
    renderExplorer();
    act(() => void focusListRow("file-03.ts"));
    await userEvent.keyboard("{Control>}j{/Control}");
    const hints = shownHints();
    expect([hints["file-00.ts"], hints["file-25.ts"], hints["file-26.ts"], hints["file-35.ts"], hints["file-36.ts"], hints["file-39.ts"]]).toEqual(
      ["a", "z", "0", "9", "⇧A", "⇧D"],
    );
    await userEvent.keyboard("{Shift>}D{/Shift}");
    expect(focusedRow()).toBe("file-39.ts");
    await userEvent.keyboard("{Control>}j{/Control}9");
    expect(focusedRow()).toBe("file-35.ts");
  });

  it("marks every row of a list taller than the letters and digits: chords, function keys, then Space and a mark", async () => {
    // 160 rows in view: a very tall window at a small zoom. The list builds the rows its height holds.
    rowsInView = 160;
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockImplementation(function (this: HTMLElement) {
      return this.classList.contains("tree-list") ? rowsInView * ROW_HEIGHT : 0;
    });
    const many = Array.from({ length: 160 }, (_, place) => file(`many-${String(place).padStart(3, "0")}.ts`));
    const { setNodes } = renderExplorer();
    setNodes(many);
    await userEvent.click(searchBox());
    await userEvent.keyboard("{Control>}j{/Control}");
    const hints = shownHints();
    expect(Object.keys(hints)).toHaveLength(160);
    expect(new Set(Object.values(hints)).size).toBe(160);
    expect([61, 62, 98, 110, 136, 146, 147, 159].map((place) => hints[`many-${String(place).padStart(3, "0")}.ts`])).toEqual(
      ["⇧Z", "Alt+a", "F1", "Alt+⇧A", "⇧F1", "⇧F12", "␣a", "␣m"],
    );
    expect(announcement()).toBe("Jump mode: 160 rows marked. Type a row's key to move to it, or Escape to stay.");

    await userEvent.keyboard("{Escape}");
    // Each kind of mark moves the focus to its row, from the search box and from a row.
    const steps: [string, string][] = [
      ["{Alt>}a{/Alt}", "many-062.ts"],
      ["{F1}", "many-098.ts"],
      ["{Alt>}{Shift>}A{/Shift}{/Alt}", "many-110.ts"],
      ["{Shift>}{F12}{/Shift}", "many-146.ts"],
      // Space leads a mark of two presses: the marks stay as they were until the second.
      [" ", "many-146.ts"],
      ["m", "many-159.ts"],
    ];
    for (const [keys, row] of steps) {
      if (keys !== "m") await userEvent.keyboard("{Control>}j{/Control}");
      await userEvent.keyboard(keys);
      expect(focusedRow()).toBe(row);
      expect(Object.keys(shownHints())).toHaveLength(keys === " " ? 160 : 0);
      if (keys === " ") {
        expect(shownHints()).toEqual(hints);
        // The marks that Space does not start fade; the thirteen it starts stay.
        const waiting = screen.getByRole("tree").closest(".jump-waiting");
        expect(waiting?.querySelectorAll(".jump-hint:not(.jump-hint-second)")).toHaveLength(147);
        expect([...(waiting?.querySelectorAll(".jump-hint-second") ?? [])].map((mark) => mark.textContent)).toEqual(
          Array.from("abcdefghijklm", (letter) => `␣${letter}`),
        );
      }
    }
    expect(document.querySelector(".jump-waiting")).toBeNull();
    // Space then a key of no mark leaves the mode with the focus where it was.
    await userEvent.keyboard("{Control>}j{/Control} z");
    expect(shownHints()).toEqual({});
    expect(document.querySelector(".jump-waiting")).toBeNull();
    expect(focusedRow()).toBe("many-159.ts");
    expect(document.activeElement?.closest("[data-index]")).not.toBeNull();
    expect(searchBox()).toHaveValue("");
  });

  it("ends without acting when the rows change, the list scrolls or the pointer is pressed", async () => {
    const { setNodes } = renderExplorer();
    await userEvent.click(searchBox());
    await userEvent.keyboard("{Control>}j{/Control}");
    // A refresh puts other files where the marked ones were.
    setNodes(files.slice(5));
    expect(shownHints()).toEqual({});
    await userEvent.keyboard("b");
    expect(searchBox()).toHaveFocus();
    expect(searchBox()).toHaveValue("b");
    await userEvent.clear(searchBox());

    await userEvent.keyboard("{Control>}j{/Control}");
    fireEvent.scroll(screen.getByRole("tree"));
    expect(shownHints()).toEqual({});
    await userEvent.keyboard("{Control>}j{/Control}");
    fireEvent.pointerDown(document.body);
    expect(shownHints()).toEqual({});
    expect(searchBox()).toHaveFocus();
  });

  it("does not start with no row in view, leaving the keys to the search box", async () => {
    rowsInView = 0;
    renderExplorer();
    await userEvent.click(searchBox());
    await userEvent.keyboard("{Control>}j{/Control}a");
    expect(shownHints()).toEqual({});
    expect(announcement()).toBe("");
    expect(searchBox()).toHaveValue("a");
  });

  it("marks the search results, path groups included, and moves the focus among them", async () => {
    renderExplorer();
    await userEvent.type(searchBox(), "file-1");
    // The group first, then the ten files that match; nine of them in view below the group.
    await userEvent.keyboard("{Control>}j{/Control}");
    const hints = shownHints();
    expect(hints["files"]).toBe("a");
    expect(Object.values(hints)).toEqual([..."abcdefghij"]);
    expect(screen.getByRole("listbox", { name: "Matches" })).toBeInTheDocument();
    await userEvent.keyboard("d");
    expect(focusedRow()).toBe("file-12.ts");
    expect(searchBox()).toHaveValue("file-1");
  });
});

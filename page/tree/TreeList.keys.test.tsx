import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { PathGroupMatch } from "../selection/pathGroups";
import { focusListRow } from "../shared/listFocus";
import type { ProjectNode, SelectedPath } from "../shared/types";
import { toSelectedPath, toggleInSet } from "./treeOps";
import { file, folder } from "./treeFixture";
import { TreeList, type TreeListProps } from "./TreeList";

const appTs = file("src/app.ts");
const libTs = file("src/lib.ts");
const src = folder("src", [appTs, libTs]);
const docs = folder("docs", [file("docs/guide.md")]);
const locked = { ...folder("locked"), readError: "Permission denied" };
const readme = file("README.md");
const nodes: ProjectNode[] = [src, docs, locked, readme];

/** The list with the workspace's expanded and selected state kept for real, and spies on the rest. */
function renderTree(overrides: Partial<TreeListProps> = {}) {
  const spies = {
    onPreviewFile: vi.fn(),
    onOpenContextMenu: vi.fn(),
    onApplyPathGroup: vi.fn(),
    onToggleSelect: vi.fn(),
  };
  function Stateful(props: { nodes: readonly ProjectNode[] }) {
    const [expandedPaths, setExpanded] = useState<ReadonlySet<string>>(new Set());
    const [selectedPaths, setSelected] = useState<readonly SelectedPath[]>([]);
    return (
      <TreeList
        searchResults={[]}
        pathGroupResults={[]}
        hasProject
        canOpenProject
        isLoading={false}
        query=""
        expandedPaths={expandedPaths}
        selectedPaths={selectedPaths}
        onToggleExpand={(path) => setExpanded((set) => toggleInSet(set, path))}
        onOpenProject={vi.fn()}
        {...spies}
        onToggleSelect={(node) => {
          spies.onToggleSelect(node);
          setSelected((list) =>
            list.some((entry) => entry.relativePath === node.relativePath)
              ? list.filter((entry) => entry.relativePath !== node.relativePath)
              : [...list, toSelectedPath(node)],
          );
        }}
        {...overrides}
        nodes={props.nodes}
      />
    );
  }
  const view = render(
    <>
      <input aria-label="before" />
      <Stateful nodes={nodes} />
    </>,
  );
  const setNodes = (next: readonly ProjectNode[]) =>
    view.rerender(
      <>
        <input aria-label="before" />
        <Stateful nodes={next} />
      </>,
    );
  return { spies, setNodes, ...view };
}

const focusedName = () => (document.activeElement as HTMLElement).querySelector(".node-name")?.textContent ?? null;
const item = (name: string) => screen.getByText(name).closest('[role="treeitem"]') as HTMLElement;

afterEach(() => vi.restoreAllMocks());

describe("the tree's keys", () => {
  it("takes the focus left on nothing after its first frame, unless the focus went elsewhere first", () => {
    const frames: FrameRequestCallback[] = [];
    vi.spyOn(window, "requestAnimationFrame").mockImplementation((callback) => frames.push(callback));
    const first = renderTree();
    expect(document.activeElement).toBe(document.body);
    act(() => frames.splice(0).forEach((frame) => frame(0)));
    expect(focusedName()).toBe("src");
    first.unmount();

    // The frame finds the focus on nothing, and the user gives it to a field before the list renders again.
    renderTree();
    expect(document.activeElement).toBe(document.body);
    act(() => {
      frames.splice(0).forEach((frame) => frame(0));
      screen.getByLabelText("before").focus();
    });
    expect(document.activeElement).toBe(screen.getByLabelText("before"));
  });

  it("is one Tab stop and moves the focus by arrows, Home, End and type-ahead", async () => {
    // Each typed letter a second after the last: each starts a new prefix.
    let clock = 0;
    vi.spyOn(Date, "now").mockImplementation(() => (clock += 1000));
    renderTree();
    await userEvent.click(screen.getByLabelText("before"));
    await userEvent.tab();
    expect(focusedName()).toBe("src");
    const steps: [string, string][] = [
      ["{ArrowDown}", "docs"],
      ["{End}", "README.md"],
      ["{ArrowDown}", "README.md"],
      ["{Home}", "src"],
      ["{ArrowUp}", "src"],
      ["l", "locked"],
      ["r", "README.md"],
    ];
    for (const [keys, name] of steps) {
      await userEvent.keyboard(keys);
      expect(focusedName()).toBe(name);
    }
    expect(screen.getAllByRole("treeitem").filter((row) => row.tabIndex === 0)).toEqual([item("README.md")]);
    await userEvent.tab({ shift: true });
    expect(screen.getByLabelText("before")).toHaveFocus();
    await userEvent.tab();
    expect(focusedName()).toBe("README.md");
  });

  it("starts a new type-ahead prefix after any other key and when the focus comes back to the tree", async () => {
    // The clock stands still: every letter falls within the prefix's time.
    vi.spyOn(Date, "now").mockReturnValue(5000);
    renderTree();
    await userEvent.click(screen.getByLabelText("before"));
    await userEvent.tab();
    await userEvent.keyboard("l{ArrowUp}r");
    expect(focusedName()).toBe("README.md");
    // Out of the tree and back by Tab, then back from a box outside as the search box does it.
    await userEvent.tab({ shift: true });
    await userEvent.tab();
    await userEvent.keyboard("d");
    expect(focusedName()).toBe("docs");
    await userEvent.click(screen.getByLabelText("before"));
    act(() => void focusListRow());
    expect(focusedName()).toBe("docs");
    await userEvent.keyboard("s");
    expect(focusedName()).toBe("src");
  });

  it("hands a focus the tree itself gets (a click beside the rows) to its focused row", () => {
    renderTree();
    act(() => screen.getByRole("tree").focus());
    expect(focusedName()).toBe("src");
  });

  it("opens and closes folders with Right and Left and steps in and out", async () => {
    renderTree();
    act(() => void focusListRow("src"));
    await userEvent.keyboard("{ArrowRight}");
    expect(item("src")).toHaveAttribute("aria-expanded", "true");
    expect(focusedName()).toBe("src");
    await userEvent.keyboard("{ArrowRight}");
    expect(focusedName()).toBe("app.ts");
    await userEvent.keyboard("{ArrowDown}{ArrowLeft}");
    expect(focusedName()).toBe("src");
    await userEvent.keyboard("{ArrowLeft}");
    expect(item("src")).toHaveAttribute("aria-expanded", "false");
    expect(screen.queryByText("app.ts")).not.toBeInTheDocument();
    // An unreadable folder neither opens nor says it could.
    await userEvent.keyboard("l{ArrowRight}{Enter}");
    expect(focusedName()).toBe("locked");
    expect(item("locked")).not.toHaveAttribute("aria-expanded");
  });

  it("ticks with Space, previews with Enter, and does both with Shift+Enter and Ctrl+Enter", async () => {
    const { spies } = renderTree();
    act(() => void focusListRow("README.md"));
    await userEvent.keyboard(" ");
    expect(item("README.md")).toHaveAttribute("aria-selected", "true");
    await userEvent.keyboard("{Enter}");
    expect(spies.onPreviewFile).toHaveBeenLastCalledWith(readme, false);
    await userEvent.keyboard("{Shift>}{Enter}{/Shift}{Control>}{Enter}{/Control}");
    expect(spies.onPreviewFile.mock.calls.slice(1)).toEqual([
      [readme, true],
      [readme, true],
    ]);
    // Enter on a folder opens it instead.
    await userEvent.keyboard("{Home}{Enter}");
    expect(item("src")).toHaveAttribute("aria-expanded", "true");
    expect(spies.onPreviewFile).toHaveBeenCalledTimes(3);
  });

  it("opens the row's menu with Shift+F10 and the Menu key", async () => {
    const { spies } = renderTree();
    act(() => void focusListRow("docs"));
    await userEvent.keyboard("{Shift>}{F10}{/Shift}");
    await userEvent.keyboard("{ContextMenu}");
    expect(spies.onOpenContextMenu).toHaveBeenCalledTimes(2);
    expect(spies.onOpenContextMenu).toHaveBeenCalledWith(docs, expect.objectContaining({ clientX: expect.any(Number) }));
  });

  it("moves the focus to the nearest row when a refresh takes the focused row away", async () => {
    const { setNodes } = renderTree();
    act(() => void focusListRow("locked"));
    expect(focusedName()).toBe("locked");
    setNodes([src, docs, readme]);
    expect(focusedName()).toBe("README.md");
    // The last row gone: the one before it.
    setNodes([src, docs]);
    expect(focusedName()).toBe("docs");
    // A row moved by a change elsewhere stays the focused row.
    setNodes([readme, src, docs]);
    expect(focusedName()).toBe("docs");
    await userEvent.keyboard("{ArrowUp}");
    expect(focusedName()).toBe("src");
  });

  it("goes to the folder when the focused last child is removed", async () => {
    const { setNodes } = renderTree();
    act(() => void focusListRow("src"));
    await userEvent.keyboard("{ArrowRight}{End}");
    expect(focusedName()).toBe("README.md");
    await userEvent.keyboard("{Home}{ArrowDown}{ArrowDown}");
    expect(focusedName()).toBe("lib.ts");
    setNodes([folder("src", [appTs]), docs, locked, readme]);
    expect(focusedName()).toBe("app.ts");
    setNodes([folder("src", []), docs, locked, readme]);
    expect(focusedName()).toBe("src");
  });

  it("keeps the focus on the row for a path that is not shown, and finds no row in an empty tree", () => {
    const { setNodes } = renderTree();
    act(() => void focusListRow("docs"));
    act(() => void focusListRow("nothing-there"));
    expect(focusedName()).toBe("docs");
    setNodes([]);
    expect(screen.getByText("No files found.")).toBeInTheDocument();
    expect(focusListRow("docs")).toBe(false);
  });
});

describe("the search results' keys", () => {
  const groupMatch: PathGroupMatch = {
    group: { id: "g", name: "api", aliases: [], paths: [toSelectedPath(appTs)], createdAt: "", updatedAt: "" },
    matchingPathCount: 1,
    missingPathCount: 0,
  };

  it("moves through groups and nodes, applies a group, ticks and previews a node", async () => {
    const { spies } = renderTree({ query: "a", pathGroupResults: [groupMatch], searchResults: [src, appTs] });
    act(() => void focusListRow());
    expect(document.activeElement).toHaveAttribute("title", "Add api path group");
    await userEvent.keyboard("{Enter}");
    expect(spies.onApplyPathGroup).toHaveBeenCalledWith(groupMatch.group);
    await userEvent.keyboard("{End}");
    expect(document.activeElement).toHaveAttribute("title", "src/app.ts");
    await userEvent.keyboard(" ");
    expect(document.activeElement).toHaveAttribute("aria-selected", "true");
    await userEvent.keyboard("{Enter}{ArrowUp}{ArrowRight}");
    expect(spies.onPreviewFile).toHaveBeenCalledWith(appTs, false);
    expect(document.activeElement).toHaveAttribute("title", "src");
    await userEvent.keyboard("{Enter}");
    expect(spies.onToggleSelect).toHaveBeenLastCalledWith(src);
    expect(spies.onPreviewFile).toHaveBeenCalledTimes(1);
  });
});

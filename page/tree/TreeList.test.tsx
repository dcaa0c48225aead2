import { act, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { Profiler } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { PathGroup, PathGroupMatch } from "../selection/pathGroups";
import type { ProjectNode } from "../shared/types";
import { toSelectedPath } from "./treeOps";
import { file, folder } from "./treeFixture";
import { TreeList, type TreeListProps } from "./TreeList";
import { OVERSCAN_ROWS, UNMEASURED_ROWS } from "./visibleRows";

const appTs = file("src/app.ts");
const src = folder("src", [appTs, folder("src/empty")]);
const readme = file("README.md");
const nodes = [src, readme];

function renderList(overrides: Partial<TreeListProps> = {}) {
  const props: TreeListProps = {
    nodes,
    searchResults: [],
    pathGroupResults: [],
    hasProject: true,
    canOpenProject: true,
    isLoading: false,
    query: "",
    expandedPaths: new Set(),
    selectedPaths: [],
    onToggleExpand: vi.fn(),
    onToggleSelect: vi.fn(),
    onApplyPathGroup: vi.fn(),
    onPreviewFile: vi.fn(),
    onOpenContextMenu: vi.fn(),
    onOpenProject: vi.fn(),
    ...overrides,
  };
  const view = render(<TreeList {...props} />);
  return { props, ...view };
}

function group(name: string, paths: ProjectNode[]): PathGroup {
  return { id: `path-group:${name}`, name, aliases: [], paths: paths.map(toSelectedPath), createdAt: "", updatedAt: "" };
}

const rowOf = (name: string) => screen.getByText(name).closest(".tree-row") as HTMLElement;
const tickBoxOf = (name: string) => rowOf(name).querySelector(".path-checkbox") as HTMLElement;

describe("TreeList: what is shown", () => {
  it("shows the scanning message while loading, even with a query and no project", () => {
    renderList({ isLoading: true, query: "src", hasProject: false });
    expect(screen.getByText("Scanning project...")).toHaveClass("inline-empty");
    expect(screen.queryByRole("region")).not.toBeInTheDocument();
  });

  it("shows the first levels under the scan's line, and keeps the same tree when the whole tree comes", async () => {
    const onCancelScan = vi.fn();
    const first = [folder("src", [folder("src/empty")]), readme];
    const { props, rerender } = renderList({ nodes: first, isLoading: true, showsFirstLevels: true, scanEntries: null, onCancelScan });
    const status = screen.getByRole("status");
    expect(status).toHaveClass("scan-status", "above-tree");
    expect(status).toHaveTextContent("Scanning project...");
    await userEvent.click(within(status).getByRole("button", { name: "Cancel" }));
    expect(onCancelScan).toHaveBeenCalledTimes(1);
    rerender(<TreeList {...props} scanEntries={1234} />);
    expect(screen.getByRole("status")).toHaveTextContent("1,234 entries found");
    const tree = screen.getByRole("tree", { name: "Project tree" });
    const row = rowOf("README.md");
    rerender(<TreeList {...props} nodes={nodes} isLoading={false} showsFirstLevels={false} expandedPaths={new Set(["src"])} />);
    expect(screen.queryByRole("status")).toBeNull();
    expect(screen.getByRole("tree", { name: "Project tree" })).toBe(tree);
    expect(rowOf("README.md")).toBe(row);
    expect(screen.getByText("app.ts")).toBeInTheDocument();
  });

  it("shows an open folder of the first levels as loading until the whole tree lists it, never as empty", () => {
    // The first levels: the folders of the second level come without their entries.
    const locked = { ...folder("src/locked"), readError: "Permission denied" };
    const first = [folder("src", [folder("src/lib"), locked]), folder("docs"), readme];
    const expandedPaths = new Set(["src", "src/lib", "src/locked", "docs"]);
    const { props, rerender } = renderList({ nodes: first, isLoading: true, showsFirstLevels: true, unlistedDepth: 1, expandedPaths });
    const loading = (name: string) => within(rowOf(name)).queryByText("Loading...") !== null;
    expect(loading("lib")).toBe(true);
    expect(rowOf("lib")).toHaveAttribute("aria-busy", "true");
    // A top-level folder is listed (empty is empty), an unreadable one says why instead.
    expect([loading("docs"), loading("locked"), loading("src")]).toEqual([false, false, false]);
    expect(rowOf("docs")).not.toHaveAttribute("aria-busy");
    // Not open: nothing to wait for yet.
    rerender(<TreeList {...props} expandedPaths={new Set(["src"])} />);
    expect(loading("lib")).toBe(false);
    // The whole tree: its entries, and an empty folder of that depth is plainly empty.
    const whole = [folder("src", [folder("src/lib", [file("src/lib/util.ts")]), folder("src/void")]), readme];
    rerender(
      <TreeList {...props} nodes={whole} isLoading={false} showsFirstLevels={false} unlistedDepth={undefined}
        expandedPaths={new Set(["src", "src/lib", "src/void"])} />,
    );
    expect(screen.getByText("util.ts")).toBeInTheDocument();
    expect([loading("lib"), loading("void")]).toEqual([false, false]);
    expect(screen.queryByText("Loading...")).toBeNull();
  });

  it("invites to open a project inside the host", async () => {
    const { props } = renderList({ hasProject: false });
    expect(screen.getByText("No root selected")).toHaveClass("empty-kicker");
    expect(screen.getByRole("heading", { level: 1, name: "Open a project root." })).toBeInTheDocument();
    expect(screen.getByText("Choose a local root to browse relative paths.")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Open Project" }));
    expect(props.onOpenProject).toHaveBeenCalledTimes(1);
  });

  it("explains the browser preview without a button", () => {
    renderList({ hasProject: false, canOpenProject: false });
    expect(screen.getByText("Browser preview")).toBeInTheDocument();
    expect(screen.getByRole("heading", { name: "Desktop app required." })).toBeInTheDocument();
    expect(screen.getByText("The web preview cannot use the native folder picker.")).toBeInTheDocument();
    expect(screen.queryByRole("button")).not.toBeInTheDocument();
  });

  it("shows the tree for a query of blanks and the empty message for no nodes", () => {
    const { rerender, props } = renderList({ query: "   " });
    expect(screen.getByRole("tree", { name: "Project tree" })).toHaveClass("tree-list");
    rerender(<TreeList {...props} nodes={[]} />);
    expect(screen.getByText("No files found.")).toHaveClass("inline-empty");
  });

  it("counts the matches and says when there are none", () => {
    const { rerender, props } = renderList({ query: "app", searchResults: [appTs] });
    const results = screen.getByRole("region", { name: "Search results" });
    expect(within(results).getByText("1 match")).toHaveClass("panel-kicker");
    rerender(<TreeList {...props} searchResults={[]} />);
    expect(screen.getByText("0 matches")).toBeInTheDocument();
    expect(screen.getByText("No matches found.")).toHaveClass("inline-empty");
  });
});

describe("TreeList: tree rows", () => {
  it("nests an expanded folder's children in a group and marks selected rows", () => {
    renderList({ expandedPaths: new Set(["src", "src/empty"]), selectedPaths: [toSelectedPath(appTs)] });
    const children = screen.getByRole("group");
    expect(within(children).getByText("app.ts")).toBeInTheDocument();
    expect(rowOf("app.ts")).toHaveClass("tree-row selected");
    expect(rowOf("app.ts").style.getPropertyValue("--depth")).toBe("1");
    expect(rowOf("src").style.getPropertyValue("--depth")).toBe("0");
    expect(tickBoxOf("app.ts")).toHaveAttribute("title", "Select src/app.ts");
    expect(tickBoxOf("app.ts")).toHaveClass("checked");
    // The empty folder is expanded: its caret says so, and nothing is shown beneath it.
    expect(rowOf("empty").querySelector(".caret-button")).toHaveAttribute("title", "Collapse empty");
    expect(screen.getAllByRole("group")).toHaveLength(1);
  });

  it("exposes each row as a tree item with its level, place, open state and tick state", () => {
    renderList({ expandedPaths: new Set(["src"]), selectedPaths: [toSelectedPath(appTs)] });
    const items = screen.getAllByRole("treeitem");
    const described = items.map((item) =>
      [
        item.getAttribute("aria-level"),
        `${item.getAttribute("aria-posinset")}/${item.getAttribute("aria-setsize")}`,
        item.getAttribute("aria-expanded") ?? "-",
        item.getAttribute("aria-selected"),
      ].join(" "),
    );
    expect(screen.getByRole("tree")).toHaveAttribute("aria-multiselectable", "true");
    expect(items.map((item) => item.textContent)).toEqual(["src", "app.ts", "empty", "README.md"]);
    expect(described).toEqual(["1 1/2 true false", "2 1/2 - true", "2 2/2 false false", "1 2/2 - false"]);
    // Inside the row nothing but the item itself is for assistive technology or the Tab key.
    expect(screen.queryAllByRole("button")).toHaveLength(0);
    expect(screen.queryAllByRole("checkbox")).toHaveLength(0);
    expect(items.map((item) => item.tabIndex)).toEqual([0, -1, -1, -1]);
  });

  it("gives a file an empty caret and a folder an expand caret named after it", async () => {
    const { props } = renderList();
    const fileCaret = rowOf("README.md").querySelector(".caret-button") as HTMLElement;
    expect(fileCaret).not.toHaveAttribute("title");
    expect(fileCaret).toBeEmptyDOMElement();
    await userEvent.click(fileCaret);
    expect(props.onToggleExpand).not.toHaveBeenCalled();
    await userEvent.click(within(rowOf("src")).getByTitle("Expand src"));
    expect(props.onToggleExpand).toHaveBeenCalledWith("src");
  });

  it("expands a folder by its name and selects it only by its checkbox", async () => {
    const { props } = renderList();
    const main = within(rowOf("src")).getByTitle("src");
    await userEvent.dblClick(main);
    expect(props.onToggleExpand).toHaveBeenCalledTimes(1);
    expect(props.onToggleSelect).not.toHaveBeenCalled();
    expect(props.onPreviewFile).not.toHaveBeenCalled();
    await userEvent.click(tickBoxOf("src"));
    expect(props.onToggleSelect).toHaveBeenCalledWith(src);
  });

  it("selects a file on the first click and previews it on a double click", async () => {
    const { props } = renderList();
    await userEvent.dblClick(within(rowOf("README.md")).getByTitle("README.md"));
    expect(props.onToggleSelect).toHaveBeenCalledTimes(1);
    expect(props.onToggleSelect).toHaveBeenCalledWith(readme);
    expect(props.onPreviewFile).toHaveBeenCalledTimes(1);
    expect(props.onPreviewFile).toHaveBeenCalledWith(readme);
  });

  it("reports a context request anywhere on the row", () => {
    const { props } = renderList();
    fireEvent.contextMenu(tickBoxOf("README.md"));
    expect(props.onOpenContextMenu).toHaveBeenCalledWith(readme, expect.objectContaining({ type: "contextmenu" }));
  });
});

describe("TreeList: search view", () => {
  const groupMatch: PathGroupMatch = {
    group: group("api", [appTs, readme, file("gone.ts")]),
    matchingPathCount: 1,
    missingPathCount: 1,
  };

  it("lists group results before node results, with their texts", async () => {
    const { props } = renderList({ query: "app", pathGroupResults: [groupMatch], searchResults: [src, appTs] });
    expect(screen.getByText("3 matches")).toBeInTheDocument();
    const rows = within(screen.getByRole("listbox", { name: "Matches" })).getAllByRole("option");
    expect(rows.map((row) => row.getAttribute("title"))).toEqual(["Add api path group", "src", "src/app.ts"]);
    expect(rows.map((row) => row.getAttribute("aria-selected"))).toEqual(["false", "false", "false"]);
    expect(rows.map((row) => row.tabIndex)).toEqual([0, -1, -1]);
    expect(rows[0]).toHaveClass("search-result-row path-group-result-row");
    expect(rows[0]).toHaveTextContent("api3 paths, 1 path match, 1 missing");
    expect(rows[2]).toHaveTextContent("src/app.ts");
    await userEvent.click(rows[0] as HTMLElement);
    expect(props.onApplyPathGroup).toHaveBeenCalledWith(groupMatch.group);
  });

  it.each([
    [{ matchingPathCount: 0, missingPathCount: 0 }, "api1 path"],
    [{ matchingPathCount: 2, missingPathCount: 0 }, "api1 path, 2 path matches"],
    [{ matchingPathCount: 1, missingPathCount: 1 }, "api1 path, 1 path match, 1 missing"],
  ])("writes the counts of a group result %o", (counts, text) => {
    renderList({ query: "a", pathGroupResults: [{ group: group("api", [appTs]), ...counts }] });
    expect(screen.getByTitle("Add api path group")).toHaveTextContent(text, { normalizeWhitespace: false });
  });

  it("marks the part of each result's path that matched", () => {
    renderList({ query: "APP", searchResults: [appTs] });
    const row = screen.getByTitle("src/app.ts");
    expect(row).toHaveTextContent("src/app.ts");
    expect(within(row).getByText("app", { selector: "mark" })).toHaveClass("search-match");
  });

  it("selects a folder result on a click without expanding it, and previews only files", async () => {
    const { props } = renderList({ query: "s", searchResults: [src, appTs], selectedPaths: [toSelectedPath(appTs)] });
    await userEvent.dblClick(screen.getByTitle("src"));
    expect(props.onToggleSelect).toHaveBeenCalledTimes(1);
    expect(props.onToggleSelect).toHaveBeenCalledWith(src);
    expect(props.onToggleExpand).not.toHaveBeenCalled();
    expect(props.onPreviewFile).not.toHaveBeenCalled();
    const appRow = screen.getByTitle("src/app.ts");
    expect(appRow).toHaveClass("selected");
    await userEvent.dblClick(appRow);
    expect(props.onPreviewFile).toHaveBeenCalledWith(appTs);
    fireEvent.contextMenu(appRow);
    expect(props.onOpenContextMenu).toHaveBeenCalledWith(appTs, expect.anything());
  });
});

/** A resize observer whose reports the test makes; answers the reports of the observers made so far. */
function stubResizeObserver(): (() => void)[] {
  const reports: (() => void)[] = [];
  vi.stubGlobal(
    "ResizeObserver",
    class {
      constructor(private readonly report: () => void) {}
      observe() {
        reports.push(this.report);
      }
      disconnect() {}
    },
  );
  return reports;
}

describe("TreeList: large folders", () => {
  afterEach(() => {
    vi.restoreAllMocks();
    vi.unstubAllGlobals();
  });

  const big = folder(
    "big",
    Array.from({ length: 10_000 }, (_, index) => file(`big/file-${String(index).padStart(5, "0")}.txt`)),
  );

  function scrollTo(list: HTMLElement, scrollTop: number, height: number, rowHeight: number) {
    // jsdom has no layout: give the list the size and scroll offset a browser would, with the
    // rows' block at the top of the scrolled content.
    Object.defineProperty(list, "clientHeight", { configurable: true, value: height });
    Object.defineProperty(list, "scrollTop", { configurable: true, value: scrollTop });
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      return DOMRect.fromRect({ y: this === list ? 0 : -scrollTop, height: rowHeight });
    });
    fireEvent.scroll(list);
  }

  it("builds only the rows in view, inside the folder's group, and follows the scroll", () => {
    renderList({ nodes: [big], expandedPaths: new Set(["big"]) });
    const list = screen.getByRole("tree", { name: "Project tree" });
    expect(list.querySelectorAll(".tree-row").length).toBeLessThanOrEqual(UNMEASURED_ROWS);
    expect(screen.queryByText("file-09999.txt")).not.toBeInTheDocument();

    scrollTo(list, 9_990 * 28, 280, 28);
    const children = screen.getByRole("group");
    expect(within(children).getByText("file-09999.txt")).toBeInTheDocument();
    expect(within(children).getByText("file-09990.txt")).toBeInTheDocument();
    // The focused row, the tree's Tab stop, stays built far out of view; no other row does.
    expect(screen.getByText("big").closest(".tree-row")).toHaveAttribute("tabindex", "0");
    expect(screen.queryByText("file-00000.txt")).not.toBeInTheDocument();
    expect(list.querySelectorAll(".tree-row").length).toBeLessThan(60);
  });

  it("builds only the search results in view", () => {
    const results = big.children as ProjectNode[];
    renderList({ query: "file", searchResults: results });
    const list = screen.getByRole("region", { name: "Search results" });
    expect(screen.getByText("10000 matches")).toBeInTheDocument();
    scrollTo(list, 5_000 * 30.5, 305, 30.5);
    expect(screen.getByTitle("big/file-05005.txt")).toBeInTheDocument();
    expect(screen.getByTitle("big/file-00000.txt")).toHaveAttribute("tabindex", "0");
    expect(screen.queryByTitle("big/file-00001.txt")).not.toBeInTheDocument();
    expect(list.querySelectorAll(".search-result-row").length).toBeLessThan(60);
  });

  it("builds only the rows in view at once when the search view takes the tree's place", () => {
    // Every element laid out the same: 305 pixels high, rows of 30.5 pixels from the top.
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(305);
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue(DOMRect.fromRect({ y: 0, height: 30.5 }));
    // The result rows in the document at each commit of the list.
    const commits: number[] = [];
    const onRender = () => void commits.push(document.querySelectorAll(".search-result-row").length);
    const props = { ...renderList().props, nodes: [big], expandedPaths: new Set(["big"]) };
    const search = { query: "file", searchResults: big.children as ProjectNode[] };
    const { rerender } = render(
      <Profiler id="list" onRender={onRender}>
        <TreeList {...props} />
      </Profiler>,
    );
    const show = (overrides: Partial<TreeListProps>) => {
      commits.length = 0;
      rerender(
        <Profiler id="list" onRender={onRender}>
          <TreeList {...props} {...overrides} />
        </Profiler>,
      );
      return [...commits];
    };

    const firstSearch = show(search);
    expect(firstSearch[0]).toBeGreaterThan(0);
    expect(firstSearch[0]).toBeLessThan(40);
    show({});
    // Measured once, the search view's metrics are known: one render, the final rows.
    const secondSearch = show(search);
    expect(secondSearch).toHaveLength(1);
    expect(secondSearch[0]).toBe(firstSearch.at(-1));
  });

  it("builds a fresh panel's first rows for the window's height and leaves their measure to the resize observer", () => {
    const reports = stubResizeObserver();
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(280);
    const rect = vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue(DOMRect.fromRect({ y: 0, height: 28 }));
    renderList({ nodes: [big], expandedPaths: new Set(["big"]) });
    // No layout forced while the rows are made: as many as the window's height holds, and the overscan.
    expect(rect).not.toHaveBeenCalled();
    const rows = () => screen.getByRole("tree").querySelectorAll(".tree-row").length;
    const windowRows = Math.ceil(window.innerHeight / 28) + OVERSCAN_ROWS;
    expect(rows()).toBe(windowRows);
    expect(windowRows).toBeLessThan(UNMEASURED_ROWS);
    // The observer's first report measures the list: 10 rows in view, and the overscan.
    act(() => reports.at(-1)?.());
    expect(rect).toHaveBeenCalled();
    expect(rows()).toBe(10 + OVERSCAN_ROWS);
  });

  it("leaves a remembered list's first measure to the resize observer's first report", () => {
    const reports = stubResizeObserver();
    const height = vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(305);
    const rect = vi
      .spyOn(HTMLElement.prototype, "getBoundingClientRect")
      .mockReturnValue(DOMRect.fromRect({ y: 0, height: 30.5 }));
    const props = { ...renderList().props, nodes: [big], expandedPaths: new Set(["big"]) };
    const search = { query: "file", searchResults: big.children as ProjectNode[] };
    const { rerender } = render(<TreeList {...props} {...search} />);
    act(() => reports.at(-1)?.());
    rerender(<TreeList {...props} />);
    rect.mockClear();

    rerender(<TreeList {...props} {...search} />);
    expect(rect).not.toHaveBeenCalled();
    const list = screen.getByRole("region", { name: "Search results" });
    expect(list.querySelectorAll(".search-result-row").length).toBeGreaterThan(0);

    // The panel grew meanwhile: the observer's report brings the rows for the new height.
    const shown = list.querySelectorAll(".search-result-row").length;
    height.mockReturnValue(610);
    act(() => reports.at(-1)?.());
    expect(rect).toHaveBeenCalled();
    expect(list.querySelectorAll(".search-result-row").length).toBe(shown + 10);
  });
});

// Rows of names that are not valid UTF-8: three files whose names become one text after
// replacement (bad<FF>.txt, bad<FE>.txt and a real bad\uFFFD.txt) and a folder d<E9> holding a
// valid name. Each row is its own; only the real file can be ticked or previewed.
import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { file, folder } from "./treeFixture";
import { TreeList, type TreeListProps } from "./TreeList";
import { invalidFolderNameText, invalidNameText } from "./invalidNames";

const badFf = file("bad\udcff.txt");
const badFe = file("bad\udcfe.txt");
const real = file("bad\ufffd.txt");
const inner = file("d\udce9/inner.txt");
const odd = folder("d\udce9", [inner]);

function renderList(overrides: Partial<TreeListProps> = {}) {
  const props: TreeListProps = {
    nodes: [odd, badFf, badFe, real],
    searchResults: [],
    pathGroupResults: [],
    hasProject: true,
    canOpenProject: true,
    isLoading: false,
    query: "",
    expandedPaths: new Set(["d\udce9"]),
    selectedPaths: [],
    onToggleExpand: vi.fn(),
    onToggleSelect: vi.fn(),
    onApplyPathGroup: vi.fn(),
    onPreviewFile: vi.fn(),
    onOpenContextMenu: vi.fn(),
    onOpenProject: vi.fn(),
    ...overrides,
  };
  render(<TreeList {...props} />);
  return props;
}

describe("rows of names that are not valid UTF-8", () => {
  it("show the stray bytes as U+FFFD with a mark, and act only on the real file", async () => {
    const props = renderList();
    const rows = Array.from(document.querySelectorAll<HTMLElement>(".tree-row"));
    expect(rows.map((row) => row.querySelector(".node-name")?.textContent)).toEqual([
      "d\ufffd",
      "inner.txt",
      "bad\ufffd.txt",
      "bad\ufffd.txt",
      "bad\ufffd.txt",
    ]);
    const [folderRow, innerRow, ffRow, feRow, realRow] = rows as [HTMLElement, HTMLElement, HTMLElement, HTMLElement, HTMLElement];
    expect(within(folderRow).getByRole("img", { name: invalidNameText })).toBeInTheDocument();
    expect(within(innerRow).getByRole("img", { name: invalidFolderNameText })).toBeInTheDocument();
    for (const row of [folderRow, innerRow, ffRow, feRow]) {
      expect(row).toHaveClass("invalid-name");
      expect(row.querySelector(".path-checkbox")).not.toHaveAttribute("title");
    }
    expect(within(ffRow).getByTitle(`bad\ufffd.txt: ${invalidNameText}`)).toBeInTheDocument();

    for (const row of [innerRow, ffRow, feRow]) await userEvent.dblClick(row.querySelector(".tree-node-main") as HTMLElement);
    expect(props.onToggleSelect).not.toHaveBeenCalled();
    expect(props.onPreviewFile).not.toHaveBeenCalled();

    // The folder still opens and closes; the real file with the same text works as any file.
    await userEvent.click(within(folderRow).getByTitle("Collapse d\ufffd"));
    expect(props.onToggleExpand).toHaveBeenCalledWith("d\udce9");
    expect(realRow).not.toHaveClass("invalid-name");
    await userEvent.dblClick(within(realRow).getByTitle("bad\ufffd.txt"));
    expect(props.onToggleSelect).toHaveBeenCalledWith(real);
    expect(props.onPreviewFile).toHaveBeenCalledWith(real);
  });

  it("appear among search results with the mark and do nothing when clicked", async () => {
    const props = renderList({ query: "bad", searchResults: [badFf, real] });
    const marked = screen.getByTitle(`bad\ufffd.txt: ${invalidNameText}`);
    expect(marked).toHaveClass("invalid-name");
    expect(marked).toHaveTextContent("bad\ufffd.txt");
    expect(within(marked).getByText("bad", { selector: "mark" })).toBeInTheDocument();
    await userEvent.dblClick(marked);
    expect(props.onToggleSelect).not.toHaveBeenCalled();
    expect(props.onPreviewFile).not.toHaveBeenCalled();
    await userEvent.click(screen.getByTitle("bad\ufffd.txt"));
    expect(props.onToggleSelect).toHaveBeenCalledWith(real);
  });
});

import { fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import type { SelectedPath } from "../shared/types";
import type { InsertRequest } from "./insertRequest";
import { PATH_DRAG_TYPE } from "./pathDragData";
import { SelectionPanel, type SelectionPanelProps } from "./SelectionPanel";

/** The status line beneath Copy Paths. */
const copyStatusLine = () =>
  within(screen.getByRole("button", { name: "Copy Paths" }).parentElement as HTMLElement).getByRole("status");

const appTs: SelectedPath = { name: "app.ts", relativePath: "src/app.ts", absolutePath: "/p/src/app.ts", isDirectory: false };
const docs: SelectedPath = { name: "docs", relativePath: "docs", absolutePath: "/p/docs", isDirectory: true };

function renderPanel(overrides: Partial<SelectionPanelProps> = {}) {
  const props: SelectionPanelProps = {
    paths: [],
    pathGroups: [],
    format: "agent_context",
    copyStatus: null,
    canSavePathGroup: false,
    onFormatChange: vi.fn(),
    onCopy: vi.fn(),
    onSavePathGroup: vi.fn(),
    onApplyPathGroup: vi.fn(),
    onRemovePathGroup: vi.fn(),
    onRemove: vi.fn(),
    onClear: vi.fn(),
    ...overrides,
  };
  const view = render(<SelectionPanel {...props} />);
  return { props, ...view };
}

describe("SelectionPanel", () => {
  it("shows an empty selection with its controls disabled", () => {
    renderPanel();
    expect(screen.getByRole("complementary")).toHaveClass("selected-panel");
    expect(screen.getByRole("heading", { name: "Selection" })).toBeInTheDocument();
    expect(screen.getByText("0 paths")).toBeInTheDocument();
    expect(screen.getByText("Selection is empty.")).toHaveClass("inline-empty");
    expect(screen.getByRole("button", { name: "Clear selection" })).toBeDisabled();
    expect(screen.getByRole("button", { name: "Copy Paths" })).toBeDisabled();
    expect(copyStatusLine()).toHaveTextContent("Select paths to copy");
  });

  it("lists the paths in order with their buttons", async () => {
    const { props } = renderPanel({ paths: [docs, appTs] });
    const list = screen.getByRole("list", { name: "Selected paths" });
    const items = within(list).getAllByRole("listitem");
    expect(items.map((item) => item.textContent)).toEqual(["docs", "src/app.ts"]);
    const insert = within(items[1] as HTMLElement).getByRole("button", { name: "Insert src/app.ts into prompt" });
    expect(insert).toHaveAttribute("title", "Insert src/app.ts into prompt");
    expect(within(insert).getByText("src/app.ts")).toHaveAttribute("title", "src/app.ts");
    const remove = screen.getByRole("button", { name: "Remove src/app.ts" });
    expect(remove).toHaveAttribute("title", "Remove path");
    // One Tab stop for the whole list: the first path; Delete stands for the remove buttons.
    expect(within(list).getAllByRole("button").map((button) => button.tabIndex)).toEqual([0, -1, -1, -1]);
    await userEvent.click(remove);
    expect(props.onRemove).toHaveBeenCalledWith("src/app.ts");
    await userEvent.click(screen.getByRole("button", { name: "Clear selection" }));
    expect(props.onClear).toHaveBeenCalledTimes(1);
    await userEvent.click(screen.getByRole("button", { name: "Copy Paths" }));
    expect(props.onCopy).toHaveBeenCalledTimes(1);
  });

  it.each([
    [[appTs], null, "1 path", "Ready to copy"],
    [[appTs, docs], "Copied 2 paths", "2 paths", "Copied 2 paths"],
    [[], "No paths selected", "0 paths", "No paths selected"],
  ] as const)("counts %o and shows the status %s", (paths, copyStatus, count, status) => {
    renderPanel({ paths: [...paths], copyStatus });
    expect(screen.getByText(count)).toBeInTheDocument();
    expect(copyStatusLine()).toHaveTextContent(status);
  });

  it("offers the formats in order and reports a new choice", async () => {
    const { props } = renderPanel({ format: "raw" });
    const select = screen.getByRole("combobox", { name: "Format" });
    expect(select).toHaveValue("raw");
    expect(within(select).getAllByRole("option").map((option) => option.textContent)).toEqual([
      "Agent Context Block",
      "Raw Paths",
      "Markdown Bullets",
      "Backtick Paths",
      "XML Agent Block",
    ]);
    await userEvent.selectOptions(select, "XML Agent Block");
    expect(props.onFormatChange).toHaveBeenCalledWith("xml_agent_block");
  });

  it("publishes a new insert request for every click on a path", async () => {
    const renderComposer = vi.fn((request: InsertRequest | null) => (
      <div data-testid="composer">{request ? `${request.id}:${request.path.relativePath}` : "none"}</div>
    ));
    renderPanel({ paths: [docs, appTs], renderComposer });
    expect(screen.getByTestId("composer")).toHaveTextContent("none");
    const insert = screen.getByRole("button", { name: "Insert src/app.ts into prompt" });
    await userEvent.click(insert);
    expect(screen.getByTestId("composer")).toHaveTextContent("1:src/app.ts");
    await userEvent.click(insert);
    expect(screen.getByTestId("composer")).toHaveTextContent("2:src/app.ts");
    await userEvent.click(screen.getByRole("button", { name: "Insert docs into prompt" }));
    expect(screen.getByTestId("composer")).toHaveTextContent("3:docs");
    const requests = renderComposer.mock.calls.map(([request]) => request).filter(Boolean);
    expect(new Set(requests).size).toBe(3);
  });

  it("lets a row be dragged as a path for copying", () => {
    renderPanel({ paths: [appTs] });
    const row = screen.getByRole("listitem");
    expect(row).toHaveAttribute("draggable", "true");
    const data = new Map<string, string>();
    const dataTransfer = { effectAllowed: "all", setData: (type: string, value: string) => data.set(type, value) };
    fireEvent.dragStart(row, { dataTransfer });
    expect(dataTransfer.effectAllowed).toBe("copy");
    expect(data.get(PATH_DRAG_TYPE)).toBe(
      '{"name":"app.ts","relativePath":"src/app.ts","absolutePath":"/p/src/app.ts","isDirectory":false}',
    );
    expect(data.get("text/plain")).toBe("src/app.ts");
  });

  it("moves between the paths by arrows, inserts with Enter and removes with Delete", async () => {
    const paths = [docs, appTs, { ...appTs, name: "b.ts", relativePath: "src/b.ts" }];
    const inserted: string[] = [];
    const renderComposer = (request: InsertRequest | null) => {
      if (request) inserted.push(request.path.relativePath);
      return null;
    };
    const { props } = renderPanel({ paths, renderComposer });
    await userEvent.tab(); // Clear selection
    await userEvent.tab();
    expect(document.activeElement).toHaveAccessibleName("Insert docs into prompt");
    await userEvent.keyboard("{End}{ArrowUp}");
    expect(document.activeElement).toHaveAccessibleName("Insert src/app.ts into prompt");
    await userEvent.keyboard("{Enter}");
    expect(inserted.at(-1)).toBe("src/app.ts");
    await userEvent.keyboard("{Delete}");
    expect(props.onRemove).toHaveBeenCalledWith("src/app.ts");
    // From the list Copy Paths is the next stop, its format after it.
    await userEvent.tab();
    expect(document.activeElement).toHaveAccessibleName("Copy Paths");
    await userEvent.tab();
    expect(document.activeElement).toHaveAccessibleName("Format");
  });

  it("builds only the selected rows in view and follows the scroll", () => {
    const many = Array.from({ length: 5_000 }, (_, index) => ({ ...appTs, relativePath: `src/f-${index}.ts` }));
    const { container } = renderPanel({ paths: many });
    expect(screen.getByText("5000 paths")).toBeInTheDocument();
    const list = container.querySelector(".selected-list") as HTMLElement;
    expect(list.querySelectorAll(".selected-item").length).toBeLessThanOrEqual(80);
    // jsdom has no layout: give the list the size and scroll offset a browser would.
    Object.defineProperty(list, "clientHeight", { configurable: true, value: 320 });
    Object.defineProperty(list, "scrollTop", { configurable: true, value: 4_000 * 32 });
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      return DOMRect.fromRect({ y: this === list ? 0 : -4_000 * 32, height: 32 });
    });
    fireEvent.scroll(list);
    expect(list.querySelector('[aria-label="Remove src/f-4005.ts"]')).not.toBeNull();
    // The list's Tab stop, the first path, stays built out of view; no other row does.
    expect(list.querySelector('[aria-label="Insert src/f-0.ts into prompt"]')).toHaveAttribute("tabindex", "0");
    expect(list.querySelector('[aria-label="Remove src/f-1.ts"]')).toBeNull();
    expect(list.querySelectorAll(".selected-item").length).toBeLessThan(40);
    vi.restoreAllMocks();
  });
});

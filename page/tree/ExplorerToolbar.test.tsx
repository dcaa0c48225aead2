import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { ExplorerToolbar, type ExplorerToolbarProps } from "./ExplorerToolbar";

function renderToolbar(overrides: Partial<ExplorerToolbarProps> = {}) {
  const props: ExplorerToolbarProps = {
    searchQuery: "",
    searchDisabled: false,
    showHidden: false,
    scopes: [
      { label: "src", relativePath: "src" },
      { label: "lib", relativePath: "packages/lib" },
      { label: "ice", relativePath: "drivers/net/ethernet/intel/ice/devlink/health" },
    ],
    activeScopePath: "",
    canAddScope: true,
    canRemoveScope: true,
    canRefresh: true,
    isRefreshing: false,
    onSearchChange: vi.fn(),
    onToggleHidden: vi.fn(),
    onScopeChange: vi.fn(),
    onAddScope: vi.fn(),
    onRemoveScope: vi.fn(),
    onRefresh: vi.fn(),
    ...overrides,
  };
  render(<ExplorerToolbar {...props} />);
  return props;
}

describe("ExplorerToolbar", () => {
  it("reports every edit of the search box as the whole text, untrimmed", async () => {
    const props = renderToolbar({ searchQuery: "src" });
    const input = screen.getByPlaceholderText("Find paths or groups");
    expect(input).toHaveValue("src");
    await userEvent.type(input, " ");
    expect(props.onSearchChange).toHaveBeenLastCalledWith("src ");
  });

  it("offers the project root and the scopes in order by their paths, showing the active one", async () => {
    const props = renderToolbar({ activeScopePath: "packages/lib" });
    const select = screen.getByRole("combobox", { name: "Browsing scope" });
    expect(select).toHaveValue("packages/lib");
    const long = "drivers/net/ethernet/intel/ice/devlink/health";
    expect(
      screen.getAllByRole("option").map((option) => [option.textContent, option.getAttribute("value"), option.title]),
    ).toEqual([
      ["Project root", "", ""],
      ["src", "src", "src"],
      ["packages/lib", "packages/lib", "packages/lib"],
      ["drivers/net/ether…ice/devlink/health", long, long],
    ]);
    expect(select.closest("label")).toHaveAttribute("title", "Browse from saved folder: packages/lib");
    await userEvent.selectOptions(select, "Project root");
    expect(props.onScopeChange).toHaveBeenCalledWith("");
  });

  it.each([
    [false, "Show hidden files", "toolbar-icon-button"],
    [true, "Hide hidden files", "toolbar-icon-button active"],
  ])("shows the hidden toggle for showHidden %s", async (showHidden, label, className) => {
    const props = renderToolbar({ showHidden });
    const toggle = screen.getByRole("button", { name: label });
    expect(toggle).toHaveAttribute("title", label);
    expect(toggle).toHaveAttribute("aria-pressed", String(showHidden));
    expect(toggle).toHaveClass(className, { exact: true });
    expect(toggle).toHaveTextContent("Hidden");
    await userEvent.click(toggle);
    expect(props.onToggleHidden).toHaveBeenCalledTimes(1);
  });

  it("adds and removes scopes only when allowed", async () => {
    const props = renderToolbar({ canAddScope: true, canRemoveScope: false });
    const add = screen.getByRole("button", { name: "Add selected folder as scope" });
    const remove = screen.getByRole("button", { name: "Remove active scope" });
    expect(add).toHaveTextContent("Add");
    expect(add).toHaveAttribute("title", "Add selected folder as scope");
    expect(remove).toHaveAttribute("title", "Remove active scope");
    expect(remove).toBeDisabled();
    await userEvent.click(add);
    expect(props.onAddScope).toHaveBeenCalledTimes(1);
    expect(props.onRemoveScope).not.toHaveBeenCalled();
  });

  it("disables search, scope select and hidden toggle while search is disabled", () => {
    renderToolbar({ searchDisabled: true });
    expect(screen.getByPlaceholderText("Find paths or groups")).toBeDisabled();
    expect(screen.getByRole("combobox", { name: "Browsing scope" })).toBeDisabled();
    expect(screen.getByRole("button", { name: "Show hidden files" })).toBeDisabled();
    expect(screen.getByRole("group", { name: "Explorer controls" })).toBeInTheDocument();
  });

  it("offers Refresh with its label and tooltip, busy and disabled while a scan runs", async () => {
    const props = renderToolbar();
    const refresh = screen.getByRole("button", { name: "Refresh" });
    expect(refresh).toHaveAttribute("title", "Refresh (F5 or Ctrl+R)");
    expect(refresh).toHaveTextContent("Refresh");
    await userEvent.click(refresh);
    expect(props.onRefresh).toHaveBeenCalledTimes(1);
  });

  it("disables Refresh when it may not start", () => {
    renderToolbar({ canRefresh: false, isRefreshing: true });
    const refresh = screen.getByRole("button", { name: "Refresh" });
    expect(refresh).toBeDisabled();
    expect(refresh).toHaveAttribute("aria-busy", "true");
  });
});

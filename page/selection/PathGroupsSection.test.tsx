import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import type { PathGroup } from "./pathGroups";
import { PathGroupsSection, type PathGroupsSectionProps } from "./PathGroupsSection";

function group(id: string, name: string, count: number): PathGroup {
  const paths = Array.from({ length: count }, (_, index) => ({
    name: `f${index}`,
    relativePath: `f${index}`,
    absolutePath: `/p/f${index}`,
    isDirectory: false,
  }));
  return { id, name, aliases: [], paths, createdAt: "", updatedAt: "" };
}

function renderSection(overrides: Partial<PathGroupsSectionProps> = {}) {
  const props: PathGroupsSectionProps = {
    pathGroups: [],
    canSavePathGroup: true,
    onSavePathGroup: vi.fn(),
    onApplyPathGroup: vi.fn(),
    onRemovePathGroup: vi.fn(),
    ...overrides,
  };
  render(<PathGroupsSection {...props} />);
  return props;
}

describe("PathGroupsSection", () => {
  it("says when no groups are saved", () => {
    renderSection();
    expect(screen.getByRole("heading", { name: "Path Groups" })).toBeInTheDocument();
    expect(screen.getByText("0 groups")).toBeInTheDocument();
    expect(screen.getByText("No path groups saved.")).toHaveClass("inline-empty compact");
  });

  it("lists the groups in order and applies or removes one", async () => {
    const api = group("path-group:api", "API routes", 1);
    const props = renderSection({ pathGroups: [api, group("path-group:ui", "UI", 3)] });
    expect(screen.getByText("2 groups")).toBeInTheDocument();
    const items = within(screen.getByRole("list", { name: "Saved path groups" })).getAllByRole("listitem");
    expect(items.map((item) => item.textContent)).toEqual(["API routes 1 path", "UI 3 paths"]);
    const apply = screen.getByRole("button", { name: "API routes 1 path" });
    expect(apply).toHaveAttribute("title", "Add API routes group to selection");
    await userEvent.click(apply);
    expect(props.onApplyPathGroup).toHaveBeenCalledWith(api);
    const remove = screen.getByRole("button", { name: "Remove API routes path group" });
    expect(remove).toHaveAttribute("title", "Remove path group");
    await userEvent.click(remove);
    expect(props.onRemovePathGroup).toHaveBeenCalledWith("path-group:api");
  });

  it("counts one group in the singular", () => {
    renderSection({ pathGroups: [group("path-group:a", "a", 2)] });
    expect(screen.getByText("1 group")).toBeInTheDocument();
  });

  it("saves the trimmed name on Enter and empties the field", async () => {
    const props = renderSection();
    const field = screen.getByRole("textbox", { name: "Path group name" });
    expect(field).toHaveAttribute("placeholder", "Group name");
    await userEvent.type(field, "  Api    routes {Enter}");
    expect(props.onSavePathGroup).toHaveBeenCalledWith("Api    routes");
    expect(field).toHaveValue("");
  });

  it("enables the save button only for a name with text", async () => {
    const props = renderSection();
    const save = screen.getByRole("button", { name: "Save selected paths as group" });
    expect(save).toHaveAttribute("title", "Save selected paths as group");
    expect(save).toBeDisabled();
    const field = screen.getByRole("textbox", { name: "Path group name" });
    await userEvent.type(field, "   {Enter}");
    expect(props.onSavePathGroup).not.toHaveBeenCalled();
    expect(save).toBeDisabled();
    await userEvent.type(field, "ui");
    await userEvent.click(save);
    expect(props.onSavePathGroup).toHaveBeenCalledWith("ui");
  });

  it("disables the form without a project or selection", () => {
    renderSection({ canSavePathGroup: false });
    expect(screen.getByRole("textbox", { name: "Path group name" })).toBeDisabled();
    expect(screen.getByRole("button", { name: "Save selected paths as group" })).toBeDisabled();
  });
});

import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { TitleBar, type TitleBarProps } from "./TitleBar";

const host = vi.hoisted(() => ({
  maximized: false,
  calls: [] as string[],
  refuse: false,
}));

vi.mock("../shared/host", () => {
  const op = (name: string, result: () => unknown = () => null) => () => {
    host.calls.push(name);
    return host.refuse ? Promise.reject("Window operation refused.") : Promise.resolve(result());
  };
  return {
    isNativeRuntime: true,
    invoke: vi.fn(),
    startDragging: op("start_dragging"),
    minimizeWindow: op("minimize"),
    maximizeWindow: op("maximize", () => void (host.maximized = true)),
    unmaximizeWindow: op("unmaximize", () => void (host.maximized = false)),
    closeWindow: op("close"),
    isWindowMaximized: op("is_maximized", () => host.maximized),
  };
});

function renderBar(props: Partial<TitleBarProps> = {}) {
  const handlers = { onOpenProject: vi.fn(), onOpenSettings: vi.fn() };
  render(
    <TitleBar projectName={null} projectPath={null} isLoading={false} isNativeRuntime {...handlers} {...props} />,
  );
  host.calls = []; // the bar's own question at start: is the window maximised?
  return handlers;
}

beforeEach(() => {
  host.maximized = false;
  host.calls = [];
  host.refuse = false;
});

describe("TitleBar", () => {
  it("shows the project and hands Open and Settings to the workspace", async () => {
    const handlers = renderBar({ projectName: "repo", projectPath: "/src/repo" });
    expect(screen.getByText("repo")).toHaveClass("project-name");
    expect(screen.getByText("Project").parentElement).toHaveAttribute("title", "/src/repo");
    await userEvent.click(screen.getByRole("button", { name: "Open" }));
    await userEvent.click(screen.getByRole("button", { name: "Open settings" }));
    expect(handlers.onOpenProject).toHaveBeenCalledTimes(1);
    expect(handlers.onOpenSettings).toHaveBeenCalledTimes(1);
    expect(screen.getByRole("button", { name: "Open" })).toHaveAttribute("title", "Open project (Ctrl+O)");
    expect(screen.getByRole("button", { name: "Open settings" })).toHaveAttribute("title", "Settings (Ctrl+,)");
  });

  it("disables Open while a project is being opened, leaving the other controls usable", () => {
    renderBar({ isLoading: true });
    expect(screen.getByRole("button", { name: "Opening..." })).toBeDisabled();
    expect(screen.getByRole("button", { name: "Open settings" })).toBeEnabled();
    expect(screen.getByRole("button", { name: "Close" })).toBeEnabled();
    expect(screen.getByText("No project")).toBeInTheDocument();
  });

  it("has no window controls, drag or maximise outside the host", () => {
    renderBar({ isNativeRuntime: false });
    expect(screen.queryByRole("group", { name: "Window controls" })).not.toBeInTheDocument();
    expect(screen.getByText("Browser preview")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Open" })).toHaveAttribute("title", "Use the standalone app to open folders");
    fireEvent.mouseDown(screen.getByText("Tessarel"), { button: 0, detail: 1 });
    fireEvent.doubleClick(screen.getByText("Tessarel"));
    expect(host.calls).toEqual([]);
  });

  it("minimises and closes through the window operations", async () => {
    renderBar();
    await userEvent.click(screen.getByRole("button", { name: "Minimize" }));
    await userEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(host.calls).toEqual(["minimize", "close"]);
  });

  it("toggles maximise from the control and from a double click on the brand block", async () => {
    renderBar();
    await userEvent.click(screen.getByRole("button", { name: "Maximize" }));
    await waitFor(() => expect(host.maximized).toBe(true));
    fireEvent.doubleClick(screen.getByText("Path operations"));
    await waitFor(() => expect(host.maximized).toBe(false));
    fireEvent.doubleClick(screen.getByText("Project"));
    expect(host.calls).toEqual(["is_maximized", "maximize", "is_maximized", "unmaximize"]);
    expect(screen.getByRole("button", { name: "Maximize" })).toBeInTheDocument();
  });

  it("shows Restore while the window is maximised, following each resize", async () => {
    host.maximized = true;
    renderBar();
    const restore = await screen.findByRole("button", { name: "Restore" });
    expect(restore).toHaveAttribute("title", "Restore");
    await userEvent.click(restore);
    await waitFor(() => expect(host.maximized).toBe(false));
    fireEvent(window, new Event("resize"));
    expect(await screen.findByRole("button", { name: "Maximize" })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Restore" })).not.toBeInTheDocument();
  });

  it.each([
    ["a primary press on the brand", "Tessarel", { button: 0, detail: 1 }, true],
    ["a primary press on the project summary", "Project", { button: 0, detail: 1 }, true],
    ["the second press of a double click", "Tessarel", { button: 0, detail: 2 }, false],
    ["a secondary press", "Tessarel", { button: 2, detail: 1 }, false],
    ["a middle press", "Tessarel", { button: 1, detail: 1 }, false],
  ])("%s starts a drag: %s", (_, text, init, drags) => {
    renderBar();
    fireEvent.mouseDown(screen.getByText(text), init);
    expect(host.calls).toEqual(drags ? ["start_dragging"] : []);
  });

  it("never starts a drag from a control, also from an icon inside it", () => {
    renderBar();
    for (const name of ["Open", "Open settings", "Minimize", "Maximize", "Close"]) {
      const button = screen.getByRole("button", { name });
      fireEvent.mouseDown(button, { button: 0, detail: 1 });
      fireEvent.mouseDown(button.querySelector("svg") as Element, { button: 0, detail: 1 });
    }
    expect(host.calls).toEqual([]);
  });

  it("logs a refused window operation and goes on", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    renderBar();
    await waitFor(() => expect(error).not.toHaveBeenCalled());
    host.refuse = true;
    await userEvent.click(screen.getByRole("button", { name: "Minimize" }));
    await waitFor(() => expect(error).toHaveBeenCalledTimes(1));
    error.mockRestore();
  });
});

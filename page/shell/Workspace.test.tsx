import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ProjectNode } from "../shared/types";
import { file, folder } from "../tree/treeFixture";
import { createFakeHost, type FakeHost } from "./fakeHost";
import { Workspace } from "./Workspace";

const fake = vi.hoisted(() => ({ host: undefined as FakeHost | undefined, native: true }));
const clipboard = vi.hoisted(() => ({ writes: [] as string[], refuse: false }));

vi.mock("../shared/host", () => {
  const call = (command: string) => () => (fake.host as FakeHost).invoke(command);
  return {
    get isNativeRuntime() {
      return fake.native;
    },
    invoke: (command: string, args?: Record<string, unknown>) => (fake.host as FakeHost).invoke(command, args),
    startDragging: call("window:start_dragging"),
    minimizeWindow: call("window:minimize"),
    maximizeWindow: call("window:maximize"),
    unmaximizeWindow: call("window:unmaximize"),
    closeWindow: call("window:close"),
    isWindowMaximized: call("window:is_maximized"),
    takeOpenRequest: call("window:take_open_request"),
    onHostEvent: (name: string, listener: (data: unknown) => void) => {
      const receive = (event: Event) => listener((event as CustomEvent).detail ?? null);
      window.addEventListener(`tessarel:${name}`, receive);
      return () => window.removeEventListener(`tessarel:${name}`, receive);
    },
    answerHostRequests: () => () => undefined,
  };
});

vi.mock("../selection/clipboard", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../selection/clipboard")>()),
  writeClipboardText: async (text: string) => {
    if (clipboard.refuse) throw new Error("Clipboard copy was rejected.");
    clipboard.writes.push(text);
  },
}));

const SETTINGS_KEY = "tessarel:app-settings:v0";
/** What the workspace adds to every tree read: the compact answer and the scan's id. */
const SCAN_ARGS = { answerForm: "compact", scanId: expect.any(String) as unknown };
const TREE: ProjectNode[] = [
  folder("src", [file("src/app.ts"), file("src/R&D.md")]),
  folder("docs", [file("docs/guide.md")]),
  file(".env"),
  file("README.md"),
];

let host: FakeHost;

beforeEach(() => {
  host = createFakeHost();
  host.projects.set("/p", TREE);
  fake.host = host;
  fake.native = true;
  clipboard.writes = [];
  clipboard.refuse = false;
  localStorage.clear();
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const storedSettings = () => JSON.parse(localStorage.getItem(SETTINGS_KEY) ?? "null") as unknown;
const commands = (name: string) => host.calls.filter((call) => call.command === name);
/** The reads of a project's whole tree, leaving out those of its first levels. */
const scans = () => commands("read_project_tree").filter((call) => call.args.levels === undefined);
/** The tree item of a relative path. */
const treeItem = (path: string) => screen.getByTitle(`Select ${path}`).closest('[role="treeitem"]') as HTMLElement;
const projectTree = () => screen.findByRole("tree", { name: "Project tree" });
const heading = () => screen.getByRole("heading", { level: 1 });
const meta = () => document.querySelector(".workspace-meta")?.textContent;

async function openProject(root = "/p") {
  host.pickerAnswers.push(root);
  await userEvent.click(screen.getByRole("button", { name: "Open" }));
  await projectTree();
}

function rememberLastProject(root: string, reopenLastProject = true) {
  localStorage.setItem(SETTINGS_KEY, JSON.stringify({ reopenLastProject, lastProjectRoot: root, appearanceMode: "flat" }));
}

describe("start", () => {
  it("reopens the last project and shows its tree without writing the settings", async () => {
    rememberLastProject("/p");
    const before = localStorage.getItem(SETTINGS_KEY);
    render(<Workspace />);
    await projectTree();
    expect(heading()).toHaveTextContent("p");
    expect(heading()).toHaveAttribute("title", "/p");
    expect(meta()).toBe("3 root items");
    expect(screen.getByText("p", { selector: ".project-name" })).toBeInTheDocument();
    expect(scans().at(-1)?.args).toEqual({ rootPath: "/p", ignoreRules: "git", ...SCAN_ARGS });
    expect(localStorage.getItem(SETTINGS_KEY)).toBe(before);
  });

  it("reports a vanished last project, forgets it and does not try again at the next start", async () => {
    rememberLastProject("/gone");
    const { unmount } = render(<Workspace />);
    expect(
      await screen.findByText("Last project could not be reopened. Choose a project to continue."),
    ).toHaveClass("notice-banner");
    expect(meta()).toBe("No root selected");
    expect(storedSettings()).toEqual({ reopenLastProject: true, lastProjectRoot: null, appearanceMode: "flat", followGitignore: true });
    unmount();
    host.calls = [];
    render(<Workspace />);
    expect(screen.getByText("Open a project root.")).toBeInTheDocument();
    expect(commands("read_project_tree")).toEqual([]);
  });

  it.each([
    ["the switch is off", () => rememberLastProject("/p", false)],
    ["the stored settings are not JSON", () => localStorage.setItem(SETTINGS_KEY, "{oops")],
  ])("opens nothing when %s", (_, arrange) => {
    arrange();
    render(<Workspace />);
    expect(commands("read_project_tree")).toEqual([]);
    expect(screen.getByText("Open a project root.")).toBeInTheDocument();
    expect(screen.queryByText(/could not be reopened/)).not.toBeInTheDocument();
  });

  it("outside the host shows the browser texts and answers Open with a notice", async () => {
    fake.native = false;
    rememberLastProject("/p");
    render(<Workspace />);
    expect(screen.getByText("Desktop app required.")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Open" }));
    expect(screen.getByText("Open the standalone desktop app to choose a local project folder.")).toBeInTheDocument();
    expect(host.calls).toEqual([]);
  });
});

describe("launch folders", () => {
  it("opens the folder the application was launched with instead of the last project", async () => {
    host.projects.set("/q", [file("q.txt")]);
    rememberLastProject("/p");
    host.openRequests.push("/q");
    render(<Workspace />);
    await projectTree();
    await waitFor(() => expect(heading()).toHaveTextContent(/^q$/));
    expect(scans().map((call) => call.args.rootPath)).toEqual(["/q"]);
    expect(storedSettings()).toMatchObject({ lastProjectRoot: "/q" });
    expect(document.title).toBe("q \u2014 Tessarel");
  });

  it("a launch folder that cannot be read gets the open's own message", async () => {
    host.openRequests.push("/gone");
    render(<Workspace />);
    expect(await screen.findByText("Project folder does not exist.")).toBeInTheDocument();
    expect(document.title).toBe("Tessarel");
  });

  it("opens a folder handed over by a later launch when the host posts its notice", async () => {
    host.projects.set("/q", [file("q.txt")]);
    rememberLastProject("/p");
    render(<Workspace />);
    await waitFor(() => expect(heading()).toHaveTextContent(/^p$/));
    host.openRequests.push("/q");
    act(() => void window.dispatchEvent(new Event("tessarel:open-requested")));
    await waitFor(() => expect(document.title).toBe("q \u2014 Tessarel"));
    expect(heading()).toHaveTextContent(/^q$/);
    expect(host.openRequests).toEqual([]);
  });
});

describe("opening a project", () => {
  it("opens the chosen folder with its saved groups and records it", async () => {
    localStorage.setItem(
      "tessarel:path-groups:/p",
      JSON.stringify([{ id: "path-group:docs", name: "Docs", paths: [{ name: "guide.md", relativePath: "docs/guide.md", absolutePath: "/p/docs/guide.md", isDirectory: false }] }]),
    );
    rememberLastProject("/old", false);
    render(<Workspace />);
    await openProject();
    expect(screen.getByTitle("Add Docs group to selection")).toBeInTheDocument();
    expect(storedSettings()).toEqual({ reopenLastProject: false, lastProjectRoot: "/p", appearanceMode: "flat", followGitignore: true });
  });

  it("opens the picker beside the open project, or else the last one", async () => {
    rememberLastProject("/work/old", false);
    render(<Workspace />);
    await openProject();
    await openProject();
    expect(commands("select_project_root").map((call) => call.args)).toEqual([{ nearFolder: "/work/old" }, { nearFolder: "/p" }]);
  });

  it("keeps the open project when the picker is cancelled or the scan fails", async () => {
    render(<Workspace />);
    await openProject();
    await userEvent.click(screen.getByTitle("Select README.md"));

    host.pickerAnswers.push(null);
    await userEvent.click(screen.getByRole("button", { name: "Open" }));
    await waitFor(() => expect(screen.getByRole("button", { name: "Open" })).toBeEnabled());
    expect(treeItem("README.md")).toHaveAttribute("aria-selected", "true");

    host.pickerAnswers.push("/unreadable");
    await userEvent.click(screen.getByRole("button", { name: "Open" }));
    // The host's own message is shown as it is.
    expect(await screen.findByRole("alert")).toHaveTextContent("Project folder does not exist.");
    expect(heading()).toHaveTextContent("p");
    expect(treeItem("README.md")).toHaveAttribute("aria-selected", "true");
    expect(storedSettings()).toMatchObject({ lastProjectRoot: "/p" });
    expect(console.error).toHaveBeenCalled();
  });

  it("shows the scanning message and disables Open and the toolbar while the picker is open", async () => {
    render(<Workspace />);
    let choose: (root: string) => void = () => undefined;
    const original = host.invoke.bind(host);
    host.invoke = (command, args) =>
      command === "select_project_root" ? new Promise((resolve) => (choose = resolve)) : original(command, args);
    await userEvent.click(screen.getByRole("button", { name: "Open" }));
    expect(await screen.findByText("Scanning project...")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Opening..." })).toBeDisabled();
    expect(screen.getByPlaceholderText("Find paths or groups")).toBeDisabled();
    await act(async () => choose("/p"));
    expect(await projectTree()).toBeInTheDocument();
  });
});

describe("a running scan", () => {
  const SLOW = { timeout: 5000 };
  const BIG: ProjectNode[] = [folder("big", [folder("big/deep", [file("big/deep/z.txt")]), file("big/a.txt")])];

  async function startHeldScan(root = "/big") {
    host.projects.set(root, BIG);
    host.heldRoots.add(root);
    host.heldEntries = 12345;
    host.pickerAnswers.push(root);
    await userEvent.click(screen.getByRole("button", { name: "Open" }));
    expect(await screen.findByText("12,345 entries found", {}, SLOW)).toBeInTheDocument();
  }

  it("shows the first levels with the count and Cancel, then the whole tree in their place keeping what was done", async () => {
    render(<Workspace />);
    await startHeldScan();
    expect(commands("read_project_tree")[0]?.args).toMatchObject({ rootPath: "/big", levels: "2" });
    expect(scans()[0]?.args).toMatchObject({ rootPath: "/big", scanId: expect.any(String) });
    // The first levels can be browsed, ticked and searched while the rest is read; a folder
    // opened before its entries are known shows them when they come.
    await userEvent.click(screen.getByTitle("Expand big"));
    await userEvent.click(screen.getByTitle("Expand deep"));
    expect(screen.queryByTitle("Select big/deep/z.txt")).toBeNull();
    expect(treeItem("big/deep")).toHaveAttribute("aria-busy", "true");
    expect(treeItem("big/deep")).toHaveTextContent("Loading...");
    await userEvent.click(screen.getByTitle("Select big/a.txt"));
    expect(screen.getByRole("button", { name: "Cancel" })).toBeInTheDocument();
    expect(screen.getByPlaceholderText("Find paths or groups")).toBeEnabled();
    await act(async () => host.finishScans());
    expect(await screen.findByTitle("Select big/deep/z.txt")).toBeInTheDocument();
    expect(treeItem("big/deep")).not.toHaveAttribute("aria-busy");
    expect(screen.queryByText("Loading...")).toBeNull();
    expect(treeItem("big/a.txt")).toHaveAttribute("aria-selected", "true");
    expect(screen.queryByText(/entries found/)).toBeNull();
    expect(screen.queryByRole("button", { name: "Cancel" })).toBeNull();
    expect(storedSettings()).toMatchObject({ lastProjectRoot: "/big" });
  });

  it.each([
    ["the Cancel button", () => userEvent.click(screen.getByRole("button", { name: "Cancel" }))],
    ["Escape", () => userEvent.keyboard("{Escape}")],
  ])("stops at %s, telling the host, and keeps the project that was open", async (_, stop) => {
    render(<Workspace />);
    await openProject();
    await userEvent.click(screen.getByTitle("Select README.md"));
    await startHeldScan();
    const scanId = scans()[1]?.args.scanId;
    await stop();
    expect(await projectTree()).toBeInTheDocument();
    expect(heading()).toHaveTextContent("p");
    expect(treeItem("README.md")).toHaveAttribute("aria-selected", "true");
    expect(commands("cancel_scan").map((call) => call.args.scanId)).toEqual([scanId]);
    expect(screen.queryByRole("alert")).toBeNull();
    expect(storedSettings()).toMatchObject({ lastProjectRoot: "/p" });
  });

  it("ends when another project is opened", async () => {
    render(<Workspace />);
    await startHeldScan();
    const first = scans()[0]?.args.scanId;
    await openProject("/p");
    expect(commands("cancel_scan").map((call) => call.args.scanId)).toEqual([first]);
    expect(heading()).toHaveTextContent("p");
    expect(screen.getByTitle("Select README.md")).toBeInTheDocument();
    expect(storedSettings()).toMatchObject({ lastProjectRoot: "/p" });
  });

  it("at start can be stopped, leaving no project and the last one remembered", async () => {
    rememberLastProject("/big");
    host.projects.set("/big", BIG);
    host.heldRoots.add("/big");
    host.heldEntries = 7;
    render(<Workspace />);
    expect(await screen.findByText("7 entries found", {}, SLOW)).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(await screen.findByRole("button", { name: "Open Project" })).toBeInTheDocument();
    expect(storedSettings()).toMatchObject({ lastProjectRoot: "/big" });
  });
});

describe("browsing", () => {
  it("searches paths and groups, and scopes the tree to a saved folder", async () => {
    localStorage.setItem(
      "tessarel:path-groups:/p",
      JSON.stringify([{ id: "path-group:app", name: "App", paths: [{ name: "app.ts", relativePath: "src/app.ts", absolutePath: "/p/src/app.ts", isDirectory: false }] }]),
    );
    render(<Workspace />);
    await openProject();
    const search = screen.getByPlaceholderText("Find paths or groups");
    await userEvent.type(search, "app");
    const results = screen.getByRole("region", { name: "Search results" });
    expect(within(results).getByText("2 matches")).toBeInTheDocument();
    expect(within(results).getByTitle("Add App path group")).toBeInTheDocument();
    expect(within(results).getByTitle("src/app.ts")).toBeInTheDocument();
    await userEvent.clear(search);

    await userEvent.click(screen.getByTitle("Select src"));
    await userEvent.click(screen.getByRole("button", { name: "Add selected folder as scope" }));
    expect(heading()).toHaveTextContent("src");
    expect(meta()).toBe("2 scope items");
    expect(JSON.parse(localStorage.getItem("tessarel:project-scopes:/p") ?? "[]")).toEqual([
      { label: "src", relativePath: "src" },
    ]);
    expect(screen.getByRole("combobox", { name: "Browsing scope" })).toHaveValue("src");

    await userEvent.click(screen.getByRole("button", { name: "Remove active scope" }));
    expect(heading()).toHaveTextContent("p");
    expect(localStorage.getItem("tessarel:project-scopes:/p")).toBe("[]");
  });

  it("shows hidden entries on demand", async () => {
    render(<Workspace />);
    await openProject();
    expect(screen.queryByTitle("Select .env")).not.toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Show hidden files" }));
    expect(screen.getByTitle("Select .env")).toBeInTheDocument();
    expect(meta()).toBe("4 root items");
  });
});

describe("copying", () => {
  it.each([
    ["Agent Context Block", "Relevant project paths:\n- README.md\n- src/R&D.md"],
    ["XML Agent Block", "<project_paths>\n  <path>README.md</path>\n  <path>src/R&amp;D.md</path>\n</project_paths>"],
    ["Backtick Paths", "`README.md`\n`src/R&D.md`"],
  ])("copies the selection as %s", async (label, text) => {
    render(<Workspace />);
    await openProject();
    await userEvent.click(screen.getByTitle("src"));
    await userEvent.click(screen.getByTitle("Select README.md"));
    await userEvent.click(screen.getByTitle("Select src/R&D.md"));
    await userEvent.selectOptions(screen.getByRole("combobox", { name: "Format" }), label);
    await userEvent.click(screen.getByRole("button", { name: "Copy Paths" }));
    expect(clipboard.writes).toEqual([text]);
    expect(screen.getByText("Copied 2 paths")).toBeInTheDocument();
  });

  it("clears a copy message after 2500 ms only while it is unchanged", async () => {
    render(<Workspace />);
    await openProject();
    await userEvent.click(screen.getByTitle("Select README.md"));
    vi.useFakeTimers({ toFake: ["setTimeout"] });
    const copy = screen.getByRole("button", { name: "Copy Paths" });
    await act(async () => fireEvent.click(copy));
    await act(async () => vi.advanceTimersByTime(1000));
    await act(async () => fireEvent.click(copy));
    expect(screen.getByText("Copied 1 path")).toBeInTheDocument();
    await act(async () => vi.advanceTimersByTime(1499));
    expect(screen.getByText("Copied 1 path")).toBeInTheDocument();
    await act(async () => vi.advanceTimersByTime(1));
    expect(screen.getByText("Ready to copy")).toBeInTheDocument();

    clipboard.refuse = true;
    await act(async () => fireEvent.click(copy));
    await act(async () => vi.advanceTimersByTime(5000));
    expect(screen.getByText("Could not copy paths")).toBeInTheDocument();
  });

  it("leaves no message timer behind when the workspace goes away", async () => {
    const { unmount } = render(<Workspace />);
    await openProject();
    await userEvent.click(screen.getByTitle("Select README.md"));
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Copy Paths" })));
    expect(screen.getByText("Copied 1 path")).toBeInTheDocument();
    const pending = vi.getTimerCount();
    unmount();
    expect(vi.getTimerCount()).toBe(pending - 1);
  });

  it("reports a refused clipboard and keeps the selection", async () => {
    render(<Workspace />);
    await openProject();
    await userEvent.click(screen.getByTitle("Select README.md"));
    clipboard.refuse = true;
    await userEvent.click(screen.getByRole("button", { name: "Copy Paths" }));
    expect(screen.getByText("Could not copy paths")).toBeInTheDocument();
    expect(treeItem("README.md")).toHaveAttribute("aria-selected", "true");
    expect(console.error).toHaveBeenCalled();
  });

  it("saves a path group, applies it from the search and removes it", async () => {
    render(<Workspace />);
    await openProject();
    await userEvent.click(screen.getByTitle("Select README.md"));
    await userEvent.type(screen.getByRole("textbox", { name: "Path group name" }), "  Read me {Enter}");
    expect(screen.getByText("Saved Read me group")).toBeInTheDocument();
    const stored = () => JSON.parse(localStorage.getItem("tessarel:path-groups:/p") ?? "[]") as { id: string }[];
    expect(stored().map((group) => group.id)).toEqual(["path-group:read-me"]);

    await userEvent.click(screen.getByRole("button", { name: "Clear selection" }));
    await userEvent.type(screen.getByPlaceholderText("Find paths or groups"), "read");
    await userEvent.click(screen.getByTitle("Add Read me path group"));
    expect(screen.getByText("Added Read me group")).toBeInTheDocument();
    expect(screen.getByRole("list", { name: "Selected paths" })).toHaveTextContent("README.md");

    await userEvent.click(screen.getByRole("button", { name: "Remove Read me path group" }));
    expect(stored()).toEqual([]);
  });

  it("says a group was not stored when the storage refuses it, instead of reporting it saved", async () => {
    const setItem = Storage.prototype.setItem;
    const refuse = vi.spyOn(Storage.prototype, "setItem").mockImplementation(function (this: Storage, key, value) {
      if (key.startsWith("tessarel:path-groups:")) throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
      setItem.call(this, key, value);
    });
    try {
      render(<Workspace />);
      await openProject();
      await userEvent.click(screen.getByTitle("Select README.md"));
      await userEvent.type(screen.getByRole("textbox", { name: "Path group name" }), "Read me{Enter}");
      const groupsSection = screen.getByRole("textbox", { name: "Path group name" }).closest("section") as HTMLElement;
      expect(within(groupsSection).getByRole("status")).toHaveTextContent(
        "Could not store the path groups: the change lasts only until the window closes.",
      );
      expect(screen.queryByText("Saved Read me group")).not.toBeInTheDocument();
      // The group is still there to use while the window stays open.
      await userEvent.type(screen.getByPlaceholderText("Find paths or groups"), "read");
      expect(screen.getByTitle("Add Read me path group")).toBeInTheDocument();
    } finally {
      refuse.mockRestore();
    }
  });

  it("shows each message next to the control that caused it, and clears a success after 2500 ms", async () => {
    render(<Workspace />);
    await openProject();
    // The clock is the test's from here: a success message may not expire between two steps
    // however slowly the machine runs them.
    vi.useFakeTimers({ toFake: ["setTimeout"] });
    const step = (action: () => void) => act(async () => action());
    const groupName = screen.getByRole("textbox", { name: "Path group name" });
    const search = screen.getByPlaceholderText("Find paths or groups");
    const groupsSection = groupName.closest("section") as HTMLElement;
    const copyControls = screen.getByRole("button", { name: "Copy Paths" }).parentElement as HTMLElement;
    const treePanel = screen.getByRole("tree", { name: "Project tree" }).closest(".tree-panel") as HTMLElement;
    const shown = () => ({
      copy: within(copyControls).getByRole("status").textContent,
      groups: within(groupsSection).getByRole("status").textContent,
      tree: treePanel.querySelector(".tree-status[role=status]")?.textContent,
    });

    await step(() => fireEvent.click(screen.getByTitle("Select README.md")));
    await step(() => fireEvent.change(groupName, { target: { value: "Docs" } }));
    await step(() => fireEvent.submit(groupName.closest("form") as HTMLFormElement));
    expect(shown()).toEqual({ copy: "Ready to copy", groups: "Saved Docs group", tree: "" });

    await step(() => fireEvent.click(screen.getByRole("button", { name: "Copy Paths" })));
    expect(shown()).toEqual({ copy: "Copied 1 path", groups: "", tree: "" });

    await step(() => fireEvent.click(screen.getByRole("button", { name: "Clear selection" })));
    await step(() => fireEvent.change(search, { target: { value: "docs" } }));
    await step(() => fireEvent.click(screen.getByTitle("Add Docs path group")));
    expect(shown()).toEqual({ copy: "Ready to copy", groups: "", tree: "Added Docs group" });

    await step(() => fireEvent.click(screen.getByTitle("Add Docs group to selection")));
    expect(shown()).toEqual({ copy: "Ready to copy", groups: "Added Docs group", tree: "" });

    await step(() => fireEvent.change(search, { target: { value: "" } }));
    const readme = treeItem("README.md") as HTMLElement;
    fireEvent.contextMenu(readme, { clientX: 40, clientY: 60 });
    await step(() => fireEvent.click(screen.getByRole("menuitem", { name: "Copy relative path" })));
    expect(shown()).toEqual({ copy: "Ready to copy", groups: "", tree: "Copied relative path" });
    await act(async () => vi.advanceTimersByTime(2500));
    expect(shown()).toEqual({ copy: "Ready to copy", groups: "", tree: "" });

    await step(() => fireEvent.click(screen.getByTitle("Add Docs group to selection")));
    await act(async () => vi.advanceTimersByTime(2499));
    expect(shown().groups).toBe("Added Docs group");
    await act(async () => vi.advanceTimersByTime(1));
    expect(shown().groups).toBe("");
  });
});

describe("the node context menu and previews", () => {
  it("opens inside the window and offers the three actions", async () => {
    render(<Workspace />);
    await openProject();
    const srcRow = treeItem("src") as HTMLElement;
    fireEvent.contextMenu(srcRow, { clientX: 5000, clientY: 5000 });
    const menu = screen.getByRole("menu", { name: "src actions" });
    expect(menu).toHaveStyle({ left: `${window.innerWidth - 212}px`, top: `${window.innerHeight - 130}px` });
    expect(within(menu).getByRole("menuitem", { name: "Edit file" })).toBeDisabled();
    await userEvent.click(within(menu).getByRole("menuitem", { name: "Open folder" }));
    expect(screen.queryByRole("menu")).not.toBeInTheDocument();
    expect(screen.getByTitle("Select src/app.ts")).toBeInTheDocument();

    const readme = treeItem("README.md") as HTMLElement;
    fireEvent.contextMenu(readme, { clientX: 40, clientY: 60 });
    expect(screen.getByRole("menu")).toHaveStyle({ left: "40px", top: "60px" });
    await userEvent.click(screen.getByRole("menuitem", { name: "Copy relative path" }));
    expect(clipboard.writes).toEqual(["README.md"]);
    expect(screen.getByText("Copied relative path")).toBeInTheDocument();

    fireEvent.contextMenu(readme);
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("menu")).not.toBeInTheDocument();
  });

  it("reads a file for preview when it is opened, selecting it", async () => {
    host.files.set("/p|README.md", "# Hello\n");
    render(<Workspace />);
    await openProject();
    await userEvent.dblClick(screen.getByTitle("README.md"));
    await waitFor(() => expect(commands("read_file_preview")).toHaveLength(1));
    expect(commands("read_file_preview")[0]?.args).toEqual({ rootPath: "/p", relativePath: "README.md" });
    expect(screen.getByRole("list", { name: "Selected paths" })).toHaveTextContent("README.md");

    const readme = treeItem("README.md") as HTMLElement;
    fireEvent.contextMenu(readme);
    await userEvent.click(screen.getByRole("menuitem", { name: "Edit file" }));
    await waitFor(() => expect(commands("read_file_preview")).toHaveLength(2));
  });
});

describe("reading ahead on the first press", () => {
  const hostEvent = (event: unknown) =>
    act(() => {
      window.dispatchEvent(new CustomEvent("tessarel:tree-event", { detail: JSON.stringify(event) }));
    });
  const press = (element: Element) => fireEvent.mouseDown(element, { button: 0, detail: 1 });
  const shownText = () => document.querySelector(".code-preview-body pre")?.textContent ?? "";
  const fileName = (path: string) => within(screen.getByRole("tree", { name: "Project tree" })).getByTitle(path);

  it("a double click shows the read its first press started; other presses, and a change on disk, read nothing ahead", async () => {
    host.files.set("/p|README.md", "# Hello\n");
    host.files.set("/p|.env", "KEY=1\n");
    host.files.set("/p|src/app.ts", "export {};\n");
    render(<Workspace />);
    await openProject();
    for (const element of [treeItem("src"), screen.getByTitle("Select README.md")]) press(element);
    expect(commands("read_file_preview")).toHaveLength(0);

    // The drawer's first showing (its code loads on demand).
    await userEvent.click(screen.getByRole("button", { name: "Show hidden files" }));
    press(fileName(".env"));
    fireEvent.dblClick(fileName(".env"));
    await waitFor(() => expect(shownText()).toContain("KEY=1"));
    expect(commands("read_file_preview")).toHaveLength(1);

    press(fileName("README.md"));
    expect(commands("read_file_preview")).toHaveLength(2);
    // What the press read is what the double click shows: the file is not read a second time,
    // and, its answer in, it shows in the double click's own render, with no "Loading" first.
    host.files.set("/p|README.md", "# Changed\n");
    await act(async () => {});
    fireEvent.dblClick(fileName("README.md"));
    expect(screen.queryByText("Loading file...")).not.toBeInTheDocument();
    expect(shownText()).toContain("# Hello");
    expect(commands("read_file_preview")).toHaveLength(2);

    // A change reported on disk between the press and the double click: the file is read again.
    press(fileName("README.md"));
    hostEvent({ type: "treeChanged", root: "/p", listings: [], modified: [], manyModified: false });
    fireEvent.dblClick(fileName("README.md"));
    await waitFor(() => expect(shownText()).toContain("# Changed"));
    expect(commands("read_file_preview")).toHaveLength(4);

    // A search result's row reads ahead too.
    await userEvent.type(screen.getByPlaceholderText("Find paths or groups"), "app");
    press(within(screen.getByRole("region", { name: "Search results" })).getByTitle("src/app.ts"));
    expect(commands("read_file_preview").at(-1)?.args).toEqual({ rootPath: "/p", relativePath: "src/app.ts" });
  });
});

describe("settings", () => {
  it("applies and saves the appearance, the reopen switch and plugins at once", async () => {
    render(<Workspace />);
    const shell = document.querySelector(".app-shell");
    expect(shell).toHaveAttribute("data-appearance", "flat");
    await userEvent.click(screen.getByRole("button", { name: "Open settings" }));
    await userEvent.click(screen.getByRole("button", { name: "Glass" }));
    expect(shell).toHaveAttribute("data-appearance", "glass");
    await userEvent.click(screen.getByRole("switch", { name: "Reopen last project on startup" }));
    expect(storedSettings()).toEqual({
      reopenLastProject: false,
      lastProjectRoot: null,
      appearanceMode: "glass",
      followGitignore: true,
    });

    await userEvent.click(screen.getByRole("tab", { name: "Plugins" }));
    await userEvent.click(screen.getByRole("switch", { name: "Enable Sorvane" }));
    expect(JSON.parse(localStorage.getItem("tessarel:plugin-settings:v0") ?? "null")).toEqual({
      enabledPluginIds: ["dev.tessarel.sorvan"],
    });

    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
  });

  it("asks the host for Git's ignore rules only while Follow .gitignore is on", async () => {
    render(<Workspace />);
    await openProject();
    expect(scans().at(-1)?.args).toEqual({ rootPath: "/p", ignoreRules: "git", ...SCAN_ARGS });
    await userEvent.click(screen.getByRole("button", { name: "Open settings" }));
    await userEvent.click(screen.getByRole("switch", { name: "Follow .gitignore" }));
    expect(storedSettings()).toMatchObject({ followGitignore: false });
    await userEvent.keyboard("{Escape}");
    await openProject();
    await waitFor(() =>
      expect(scans().at(-1)?.args).toEqual({ rootPath: "/p", ignoreRules: "names", ...SCAN_ARGS }),
    );
  });
});

describe("following the disk", () => {
  const hostEvent = (event: unknown) =>
    act(() => {
      window.dispatchEvent(new CustomEvent("tessarel:tree-event", { detail: JSON.stringify(event) }));
    });

  it("F5 and Ctrl+R scan again keeping the expansion and the ticks; host changes merge in", { timeout: 30_000 }, async () => {
    render(<Workspace />);
    await openProject();
    await userEvent.click(screen.getAllByTitle(/^Expand /)[0] as HTMLElement);
    await userEvent.click(screen.getByTitle("Select README.md"));

    host.projects.set("/p", [folder("src", [file("src/app.ts"), file("src/new.ts")]), file("README.md")]);
    await userEvent.keyboard("{F5}");
    expect(await screen.findByTitle("Select src/new.ts")).toBeInTheDocument();
    expect(treeItem("README.md")).toHaveAttribute("aria-selected", "true");
    await userEvent.keyboard("{Control>}r{/Control}");
    await waitFor(() => expect(scans()).toHaveLength(3));

    hostEvent({
      type: "treeChanged",
      root: "/p",
      listings: [{ relativePath: "src", names: "app.ts/live.ts", counts: [-1, -1], readErrors: [] }],
      modified: [],
      manyModified: false,
    });
    expect(await screen.findByTitle("Select src/live.ts")).toBeInTheDocument();
    expect(screen.queryByTitle("Select src/new.ts")).toBeNull();
    expect(treeItem("README.md")).toHaveAttribute("aria-selected", "true");

    // Malformed events and events for another project change nothing.
    hostEvent({ type: "treeChanged", root: "/p", listings: [{ relativePath: "src", names: "gone.ts", counts: [7], readErrors: [] }], modified: [], manyModified: false });
    hostEvent({ type: "treeChanged", root: "/q", listings: [{ relativePath: "", names: "", counts: [], readErrors: [] }], modified: [], manyModified: false });
    expect(screen.getByTitle("Select src/live.ts")).toBeInTheDocument();

    hostEvent({ type: "liveUpdatesStopped", root: "/p" });
    expect(
      await screen.findByText("Live updates are off for this project: too many folders to watch. Use Refresh."),
    ).toHaveClass("notice-banner");

    hostEvent({ type: "projectGone", root: "/p" });
    expect(
      await screen.findByText("This project folder no longer exists on disk. The tree shows it as it was."),
    ).toHaveClass("notice-banner");
  });
});


describe("shortcuts", () => {
  it("Ctrl+O opens the picker; Ctrl+F and / go to the search; Escape clears it, then leaves it", async () => {
    render(<Workspace />);
    host.pickerAnswers.push("/p");
    await userEvent.keyboard("{Control>}o{/Control}");
    await projectTree();
    expect(commands("select_project_root")).toHaveLength(1);

    const search = screen.getByRole("textbox", { name: "Find paths or groups" });
    await userEvent.keyboard("{Control>}f{/Control}");
    expect(search).toHaveFocus();
    await userEvent.keyboard("app");
    expect(screen.getByRole("region", { name: "Search results" })).toBeInTheDocument();
    await userEvent.keyboard("{Escape}");
    expect(search).toHaveValue("");
    expect(search).toHaveFocus();
    await userEvent.keyboard("{Escape}");
    expect(search).not.toHaveFocus();
    expect(document.activeElement).not.toBe(document.body);
    expect(screen.getByRole("tree", { name: "Project tree" })).toContainElement(document.activeElement as HTMLElement);

    // "/" goes to the search from the tree, but types itself into text fields.
    await userEvent.keyboard("/");
    expect(search).toHaveFocus();
    expect(search).toHaveValue("");
    await userEvent.keyboard("src/");
    expect(search).toHaveValue("src/");
  });

  it("Ctrl+Shift+C copies the ticked paths, Ctrl+Shift+P the prompt, Ctrl+, opens the settings", async () => {
    render(<Workspace />);
    await openProject();
    await userEvent.click(screen.getByTitle("Select README.md"));
    await userEvent.keyboard("{Control>}{Shift>}C{/Shift}{/Control}");
    expect(clipboard.writes).toEqual(["Relevant project paths:\n- README.md"]);
    await userEvent.keyboard("{Control>}{Shift>}P{/Shift}{/Control}");
    expect(screen.getByText("Prompt is empty")).toBeInTheDocument();

    await userEvent.keyboard("{Control>},{/Control}");
    const dialog = screen.getByRole("dialog", { name: "Settings" });
    // The list in the dialog comes from the same table as the keys.
    expect(within(dialog).getByText("Copy prompt").nextElementSibling).toHaveTextContent("Ctrl+Shift+P");
    expect(within(dialog).getByText("Zoom in").nextElementSibling).toHaveTextContent("Ctrl+=");
    // While the dialog is open the page's shortcuts stay out of the way.
    await userEvent.keyboard("{Control>}o{/Control}");
    expect(commands("select_project_root")).toHaveLength(1);
  });
});

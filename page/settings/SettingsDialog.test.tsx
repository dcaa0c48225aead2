import { fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import type { AppSettings } from "./appSettings";
import { builtinPlugins, type PluginSettings } from "./plugins";
import { SettingsDialog, type SettingsDialogProps } from "./SettingsDialog";

const defaults: AppSettings = {
  reopenLastProject: true,
  lastProjectRoot: null,
  appearanceMode: "flat",
  followGitignore: true,
};

function renderDialog(overrides: Partial<SettingsDialogProps> = {}) {
  const props: SettingsDialogProps = {
    appSettings: defaults,
    plugins: builtinPlugins,
    pluginSettings: { enabledPluginIds: [] },
    onRestoreLastProjectChange: vi.fn(),
    onFollowGitignoreChange: vi.fn(),
    onAppearanceModeChange: vi.fn(),
    onPluginEnabledChange: vi.fn(),
    onClose: vi.fn(),
    ...overrides,
  };
  const view = render(<SettingsDialog {...props} />);
  return { props, ...view };
}

/** A tab panel that may be hidden, which the role queries leave out. */
const hiddenPanel = (name: string) => document.querySelector(`[role="tabpanel"][aria-label="${name}"]`);

describe("SettingsDialog: frame", () => {
  it("is a modal dialog named by its title that starts on the General tab", () => {
    renderDialog();
    const dialog = screen.getByRole("dialog", { name: "Settings" });
    expect(dialog).toHaveAttribute("aria-modal", "true");
    expect(dialog).toHaveFocus();
    expect(within(dialog).getByText("General and plugins")).toBeInTheDocument();
    const tabs = within(screen.getByRole("tablist", { name: "Settings sections" })).getAllByRole("tab");
    expect(tabs.map((tab) => [tab.textContent, tab.getAttribute("aria-selected"), tab.className])).toEqual([
      ["General", "true", "settings-tab active"],
      ["Plugins", "false", "settings-tab"],
    ]);
    expect(screen.getByRole("tabpanel", { name: "General" })).toBeVisible();
    expect(hiddenPanel("Plugins")).not.toBeVisible();
  });

  it("switches tabs by click and by arrow key", async () => {
    renderDialog();
    await userEvent.click(screen.getByRole("tab", { name: "Plugins" }));
    expect(screen.getByRole("tabpanel", { name: "Plugins" })).toBeVisible();
    expect(hiddenPanel("General")).not.toBeVisible();
    await userEvent.keyboard("{ArrowDown}");
    expect(screen.getByRole("tab", { name: "General" })).toHaveAttribute("aria-selected", "true");
    expect(screen.getByRole("tab", { name: "General" })).toHaveFocus();
  });

  it("closes by its button, by Escape anywhere and by a press that starts on the backdrop", async () => {
    const { props, container } = renderDialog();
    const close = screen.getByRole("button", { name: "Close settings" });
    expect(close).toHaveAttribute("title", "Close");
    await userEvent.click(close);
    expect(props.onClose).toHaveBeenCalledTimes(1);

    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(props.onClose).toHaveBeenCalledTimes(2);

    fireEvent.mouseDown(screen.getByRole("tabpanel", { name: "General" }));
    fireEvent.mouseDown(screen.getByRole("dialog"));
    expect(props.onClose).toHaveBeenCalledTimes(2);
    fireEvent.mouseDown(container.querySelector(".settings-backdrop") as HTMLElement);
    expect(props.onClose).toHaveBeenCalledTimes(3);
  });

  it("gives the focus back when it closes", () => {
    const opener = document.createElement("button");
    document.body.append(opener);
    opener.focus();
    const { unmount } = renderDialog();
    expect(opener).not.toHaveFocus();
    unmount();
    expect(opener).toHaveFocus();
    opener.remove();
  });
});

describe("SettingsDialog: General tab", () => {
  it.each([
    ["flat", "Flat", "Flat dark workspace"],
    ["glass", "Glass", "Transparent glass shell"],
  ] as const)("shows the %s mode and reports either button", async (mode, pill, description) => {
    const { props } = renderDialog({ appSettings: { ...defaults, appearanceMode: mode } });
    const panel = screen.getByRole("tabpanel", { name: "General" });
    expect(within(panel).getByText(pill, { selector: ".schema-pill" })).toBeInTheDocument();
    expect(within(panel).getByText(description)).toBeInTheDocument();
    const toggle = within(panel).getByRole("group", { name: "Appearance mode" });
    const current = within(toggle).getByRole("button", { name: pill });
    expect(current).toHaveAttribute("aria-pressed", "true");
    expect(current).toHaveClass("appearance-option active", { exact: true });
    await userEvent.click(current);
    expect(props.onAppearanceModeChange).toHaveBeenLastCalledWith(mode);
    const other = mode === "flat" ? "glass" : "flat";
    await userEvent.click(within(toggle).getByRole("button", { name: other === "flat" ? "Flat" : "Glass" }));
    expect(props.onAppearanceModeChange).toHaveBeenLastCalledWith(other);
  });

  it("says when no project is recorded and flips the reopen switch", async () => {
    const { props } = renderDialog();
    expect(screen.getByText("No project recorded yet")).toBeInTheDocument();
    const toggle = screen.getByRole("switch", { name: "Reopen last project on startup" });
    expect(toggle).toHaveAttribute("aria-checked", "true");
    expect(toggle).toHaveClass("plugin-switch enabled", { exact: true });
    expect(toggle).toHaveTextContent("On");
    await userEvent.click(toggle);
    expect(props.onRestoreLastProjectChange).toHaveBeenCalledWith(false);
  });

  it.each([
    [true, "In Git projects the tree leaves out what Git ignores", "On", false],
    [false, "The tree leaves out tool and build folders by name", "Off", true],
  ])("with Follow .gitignore %s describes the rule and flips the switch", async (on, text, label, next) => {
    const { props } = renderDialog({ appSettings: { ...defaults, followGitignore: on } });
    expect(screen.getByText(text)).toBeInTheDocument();
    const toggle = screen.getByRole("switch", { name: "Follow .gitignore" });
    expect(toggle).toHaveAttribute("aria-checked", String(on));
    expect(toggle).toHaveTextContent(label);
    await userEvent.click(toggle);
    expect(props.onFollowGitignoreChange).toHaveBeenCalledWith(next);
    expect(props.onRestoreLastProjectChange).not.toHaveBeenCalled();
  });

  it("shows the recorded project while the switch is off", async () => {
    const { props } = renderDialog({
      appSettings: { ...defaults, reopenLastProject: false, lastProjectRoot: "/home/me/project" },
    });
    expect(screen.getByText("Last project")).toBeInTheDocument();
    expect(screen.getByText("/home/me/project")).toHaveAttribute("title", "/home/me/project");
    const toggle = screen.getByRole("switch", { name: "Reopen last project on startup" });
    expect(toggle).toHaveAttribute("aria-checked", "false");
    expect(toggle).toHaveTextContent("Off");
    await userEvent.click(toggle);
    expect(props.onRestoreLastProjectChange).toHaveBeenCalledWith(true);
  });
});

describe("SettingsDialog: Plugins tab", () => {
  async function openPlugins(pluginSettings: PluginSettings) {
    const view = renderDialog({ pluginSettings });
    await userEvent.click(screen.getByRole("tab", { name: "Plugins" }));
    return { ...view, panel: screen.getByRole("tabpanel", { name: "Plugins" }) };
  }

  it("shows the built-in plugin's card, disabled, with its facts", async () => {
    const { props, panel } = await openPlugins({ enabledPluginIds: ["some.other.plugin"] });
    expect(within(panel).getByText("0 enabled of 1")).toBeInTheDocument();
    expect(within(panel).getByText("tessarel.plugin/v0")).toHaveClass("schema-pill");
    const card = panel.querySelector(".plugin-row") as HTMLElement;
    expect(card).toHaveClass("plugin-row", { exact: true });
    expect(card.querySelector(".plugin-mark")).toHaveTextContent("S");
    expect(within(card).getByRole("heading", { name: "Sorvane" })).toBeInTheDocument();
    expect(
      within(card).getByText("Builds a focused semantic context map from the current Tessarel selection."),
    ).toBeInTheDocument();
    expect([...card.querySelectorAll(".plugin-meta")].map((meta) => meta.textContent)).toEqual([
      "Runtimesorvan",
      "Outputrepo-map.md",
      "Version0.1.0",
    ]);
    const chips = within(card).getByRole("list", { name: "Sorvane capabilities" });
    expect(within(chips).getAllByRole("listitem").map((chip) => chip.textContent)).toEqual([
      "semantic_map",
      "context_pack",
      "path_suggestions",
    ]);
    expect(card.querySelector(".plugin-safety-row")).toHaveTextContent("No project writesRecursive folders");
    const toggle = within(card).getByRole("switch", { name: "Enable Sorvane" });
    expect(toggle).toHaveTextContent("Disabled");
    await userEvent.click(toggle);
    expect(props.onPluginEnabledChange).toHaveBeenCalledWith("dev.tessarel.sorvan", true);
  });

  it("shows an enabled plugin and disables it", async () => {
    const { props, panel } = await openPlugins({ enabledPluginIds: ["dev.tessarel.sorvan"] });
    expect(within(panel).getByText("1 enabled of 1")).toBeInTheDocument();
    expect(panel.querySelector(".plugin-row")).toHaveClass("plugin-row enabled");
    const toggle = within(panel).getByRole("switch", { name: "Disable Sorvane" });
    expect(toggle).toHaveAttribute("aria-checked", "true");
    expect(toggle).toHaveTextContent("Enabled");
    await userEvent.click(toggle);
    expect(props.onPluginEnabledChange).toHaveBeenCalledWith("dev.tessarel.sorvan", false);
  });

  it("words the safety line after the manifest", async () => {
    const [sorvane] = builtinPlugins;
    if (!sorvane) throw new Error("the registry holds the built-in plugin");
    const writer = {
      ...sorvane,
      safety: { ...sorvane.safety, mayWriteProjectFiles: true },
      input: { ...sorvane.input, selectedDirectoryBehavior: "path-only" as const },
    };
    renderDialog({ plugins: [writer] });
    expect(document.querySelector(".plugin-safety-row")).toHaveTextContent(
      "Can write project filesSelected paths only",
    );
  });
});

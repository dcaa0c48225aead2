// The settings dialog over the main area: General and Plugins tabs. Every change takes effect at
// once through the workspace; the dialog closes on its close button, on Escape (when it is the
// topmost layer) and on a press that starts on the backdrop. It keeps the focus while it is open.
import { useEffect, useId, useRef, useState, type KeyboardEvent, type RefObject } from "react";
import { Plug, Settings, X, type LucideIcon } from "lucide-react";
import type { AppearanceMode, AppSettings } from "./appSettings";
import { GeneralSettingsPanel } from "./GeneralSettingsPanel";
import { isPluginEnabled, type PluginManifest, type PluginSettings } from "./plugins";
import { PluginsSettingsPanel } from "./PluginsSettingsPanel";
import { returnFocus } from "../shared/focusReturn";
import { useLayer } from "../shared/layers";

export interface SettingsDialogProps {
  appSettings: AppSettings;
  plugins: readonly PluginManifest[];
  pluginSettings: PluginSettings;
  onRestoreLastProjectChange: (enabled: boolean) => void;
  onFollowGitignoreChange: (enabled: boolean) => void;
  onAppearanceModeChange: (mode: AppearanceMode) => void;
  onPluginEnabledChange: (id: string, enabled: boolean) => void;
  onClose: () => void;
  /** The control the focus goes back to when the dialog closes (the Settings button). */
  returnFocusTo?: () => HTMLElement | null;
}

type SettingsTab = "general" | "plugins";

const TABS: readonly { readonly tab: SettingsTab; readonly label: string; readonly Icon: LucideIcon }[] = [
  { tab: "general", label: "General", Icon: Settings },
  { tab: "plugins", label: "Plugins", Icon: Plug },
];

/** The elements Tab stops at inside root, in order. */
function tabStops(root: HTMLElement): HTMLElement[] {
  const candidates = root.querySelectorAll<HTMLElement>(
    'button, [href], input, select, textarea, [tabindex]:not([tabindex="-1"])',
  );
  return [...candidates].filter(
    (element) => element.tabIndex >= 0 && !(element as HTMLButtonElement).disabled && element.closest("[hidden], [inert]") === null,
  );
}

/**
 * While the dialog is open the focus stays inside it: it moves in when the dialog opens, Tab and
 * Shift+Tab go round its controls, and a focus that lands outside is brought back. On closing, the
 * focus goes to what `returnTo` answers (else to where it was before).
 */
function useFocusTrap(dialogRef: RefObject<HTMLElement | null>, returnTo?: () => HTMLElement | null) {
  const returnRef = useRef(returnTo);
  returnRef.current = returnTo;
  useEffect(() => {
    const dialog = dialogRef.current;
    const previous = document.activeElement;
    dialog?.focus();
    const onKeyDown = (event: globalThis.KeyboardEvent) => {
      if (event.key !== "Tab" || dialog === null || event.defaultPrevented) return;
      const stops = tabStops(dialog);
      const first = stops[0];
      const last = stops[stops.length - 1];
      if (first === undefined || last === undefined) {
        event.preventDefault();
        return;
      }
      const active = document.activeElement;
      // From the dialog itself Tab goes on by itself to its first control: a move the browser
      // makes keeps the focus ring, where a move by script after a pointer press may not show it.
      const inside = active instanceof HTMLElement && dialog.contains(active);
      if (event.shiftKey && (!inside || active === first || active === dialog)) {
        event.preventDefault();
        last.focus();
      } else if (!event.shiftKey && (!inside || active === last)) {
        event.preventDefault();
        first.focus();
      }
    };
    const onFocusIn = (event: FocusEvent) => {
      if (dialog !== null && event.target instanceof Node && !dialog.contains(event.target)) dialog.focus();
    };
    document.addEventListener("keydown", onKeyDown);
    document.addEventListener("focusin", onFocusIn);
    return () => {
      document.removeEventListener("keydown", onKeyDown);
      document.removeEventListener("focusin", onFocusIn);
      returnFocus(dialog, () => {
        const target = returnRef.current?.() ?? (previous instanceof HTMLElement ? previous : null);
        if (target === null || !target.isConnected) return false;
        target.focus();
        return document.activeElement === target;
      });
    };
  }, [dialogRef]);
}

export function SettingsDialog(props: SettingsDialogProps) {
  const { plugins, pluginSettings, onClose } = props;
  const [currentTab, setCurrentTab] = useState<SettingsTab>("general");
  const dialogRef = useRef<HTMLDivElement>(null);
  const tabRefs = useRef(new Map<SettingsTab, HTMLButtonElement>());
  const ids = useId();
  const titleId = `${ids}-title`;
  const panelId = (tab: SettingsTab) => `${ids}-${tab}-panel`;
  useLayer(onClose);
  useFocusTrap(dialogRef, props.returnFocusTo);

  const enabledCount = plugins.filter((plugin) => isPluginEnabled(pluginSettings, plugin.id)).length;

  const onTabKeyDown = (event: KeyboardEvent) => {
    const step = { ArrowDown: 1, ArrowRight: 1, ArrowUp: -1, ArrowLeft: -1 }[event.key];
    if (step === undefined) return;
    event.preventDefault();
    const index = TABS.findIndex(({ tab }) => tab === currentTab);
    const next = TABS[(index + step + TABS.length) % TABS.length];
    if (!next) return;
    setCurrentTab(next.tab);
    tabRefs.current.get(next.tab)?.focus();
  };

  return (
    <div
      className="settings-backdrop"
      role="presentation"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div
        ref={dialogRef}
        className="settings-dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        tabIndex={-1}
      >
        <div className="settings-header">
          <div className="settings-title">
            <Settings size={17} aria-hidden="true" />
            <div>
              <h2 id={titleId}>Settings</h2>
              <p>General and plugins</p>
            </div>
          </div>
          <button type="button" className="icon-button" title="Close" aria-label="Close settings" onClick={onClose}>
            <X size={16} aria-hidden="true" />
          </button>
        </div>
        <div className="settings-body">
          <div className="settings-tabs" role="tablist" aria-label="Settings sections" aria-orientation="vertical">
            {TABS.map(({ tab, label, Icon }) => {
              const isCurrent = tab === currentTab;
              return (
                <button
                  key={tab}
                  ref={(element) => {
                    if (element) tabRefs.current.set(tab, element);
                    else tabRefs.current.delete(tab);
                  }}
                  type="button"
                  className={isCurrent ? "settings-tab active" : "settings-tab"}
                  role="tab"
                  aria-selected={isCurrent}
                  aria-controls={panelId(tab)}
                  tabIndex={isCurrent ? 0 : -1}
                  onClick={() => setCurrentTab(tab)}
                  onKeyDown={onTabKeyDown}
                >
                  <Icon size={15} aria-hidden="true" />
                  <span>{label}</span>
                </button>
              );
            })}
          </div>
          <GeneralSettingsPanel
            id={panelId("general")}
            appSettings={props.appSettings}
            isActive={currentTab === "general"}
            onAppearanceModeChange={props.onAppearanceModeChange}
            onRestoreLastProjectChange={props.onRestoreLastProjectChange}
            onFollowGitignoreChange={props.onFollowGitignoreChange}
          />
          <PluginsSettingsPanel
            id={panelId("plugins")}
            plugins={plugins}
            pluginSettings={pluginSettings}
            enabledCount={enabledCount}
            isActive={currentTab === "plugins"}
            onPluginEnabledChange={props.onPluginEnabledChange}
          />
        </div>
      </div>
    </div>
  );
}

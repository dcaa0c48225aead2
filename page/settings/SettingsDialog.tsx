// The settings dialog over the main area: General and Plugins tabs. Every change takes effect at
// once through the workspace; the dialog closes on its close button, on Escape anywhere in the
// window and on a press that starts on the backdrop.
import { useEffect, useId, useRef, useState, type KeyboardEvent, type RefObject } from "react";
import { Plug, Settings, X, type LucideIcon } from "lucide-react";
import type { AppearanceMode, AppSettings } from "./appSettings";
import { GeneralSettingsPanel } from "./GeneralSettingsPanel";
import { isPluginEnabled, type PluginManifest, type PluginSettings } from "./plugins";
import { PluginsSettingsPanel } from "./PluginsSettingsPanel";

export interface SettingsDialogProps {
  appSettings: AppSettings;
  plugins: readonly PluginManifest[];
  pluginSettings: PluginSettings;
  onRestoreLastProjectChange: (enabled: boolean) => void;
  onFollowGitignoreChange: (enabled: boolean) => void;
  onAppearanceModeChange: (mode: AppearanceMode) => void;
  onPluginEnabledChange: (id: string, enabled: boolean) => void;
  onClose: () => void;
}

type SettingsTab = "general" | "plugins";

const TABS: readonly { readonly tab: SettingsTab; readonly label: string; readonly Icon: LucideIcon }[] = [
  { tab: "general", label: "General", Icon: Settings },
  { tab: "plugins", label: "Plugins", Icon: Plug },
];

/** Calls onClose when Escape is pressed anywhere in the window. */
function useEscapeToClose(onClose: () => void) {
  const closeRef = useRef(onClose);
  useEffect(() => {
    closeRef.current = onClose;
  });
  useEffect(() => {
    const onKeyDown = (event: globalThis.KeyboardEvent) => {
      if (event.key === "Escape") closeRef.current();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, []);
}

/** Moves the focus into the dialog when it opens and back to where it was when it closes. */
function useFocusWhileOpen(dialogRef: RefObject<HTMLElement | null>) {
  useEffect(() => {
    const previous = document.activeElement;
    dialogRef.current?.focus();
    return () => {
      if (previous instanceof HTMLElement && previous.isConnected) previous.focus();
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
  useEscapeToClose(onClose);
  useFocusWhileOpen(dialogRef);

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

// The General tab of the settings dialog: appearance mode, reopening the last project, and which
// entries the project tree leaves out.
import type { AppearanceMode, AppSettings } from "./appSettings";
import { ShortcutList } from "./ShortcutList";
import { ToggleSwitch } from "./ToggleSwitch";

export interface GeneralSettingsPanelProps {
  id: string;
  appSettings: AppSettings;
  isActive: boolean;
  onAppearanceModeChange: (mode: AppearanceMode) => void;
  onRestoreLastProjectChange: (enabled: boolean) => void;
  onFollowGitignoreChange: (enabled: boolean) => void;
}

const APPEARANCE_OPTIONS: readonly { readonly mode: AppearanceMode; readonly label: string }[] = [
  { mode: "flat", label: "Flat" },
  { mode: "glass", label: "Glass" },
];

export function GeneralSettingsPanel(props: GeneralSettingsPanelProps) {
  const { appSettings } = props;
  const isGlass = appSettings.appearanceMode === "glass";
  const lastRoot = appSettings.lastProjectRoot;
  return (
    <div
      id={props.id}
      className="settings-panel"
      role="tabpanel"
      aria-label="General"
      hidden={!props.isActive}
    >
      <div className="settings-section-heading">
        <div>
          <h3>General</h3>
          <p>Startup and appearance</p>
        </div>
        <span className="schema-pill">{isGlass ? "Glass" : "Flat"}</span>
      </div>
      <div className="settings-option-list">
        <div className="settings-option-row">
          <div className="settings-option-copy">
            <h4>Appearance</h4>
            <p>{isGlass ? "Transparent glass shell" : "Flat dark workspace"}</p>
          </div>
          <div className="appearance-toggle" role="group" aria-label="Appearance mode">
            {APPEARANCE_OPTIONS.map(({ mode, label }) => {
              const isCurrent = appSettings.appearanceMode === mode;
              return (
                <button
                  key={mode}
                  type="button"
                  className={isCurrent ? "appearance-option active" : "appearance-option"}
                  aria-pressed={isCurrent}
                  onClick={() => props.onAppearanceModeChange(mode)}
                >
                  {label}
                </button>
              );
            })}
          </div>
        </div>
        <div className="settings-option-row">
          <div className="settings-option-copy">
            <h4>Reopen last project</h4>
            <p>{lastRoot ? "Last project" : "No project recorded yet"}</p>
            {lastRoot && (
              <p className="settings-path" title={lastRoot}>
                {lastRoot}
              </p>
            )}
          </div>
          <ToggleSwitch
            enabled={appSettings.reopenLastProject}
            enabledLabel="On"
            disabledLabel="Off"
            ariaLabel="Reopen last project on startup"
            onToggle={props.onRestoreLastProjectChange}
          />
        </div>
        <div className="settings-option-row">
          <div className="settings-option-copy">
            <h4>Follow .gitignore</h4>
            <p>
              {appSettings.followGitignore
                ? "In Git projects the tree leaves out what Git ignores"
                : "The tree leaves out tool and build folders by name"}
            </p>
          </div>
          <ToggleSwitch
            enabled={appSettings.followGitignore}
            enabledLabel="On"
            disabledLabel="Off"
            ariaLabel="Follow .gitignore"
            onToggle={props.onFollowGitignoreChange}
          />
        </div>
        <ShortcutList />
      </div>
    </div>
  );
}

// The Plugins tab of the settings dialog: one card per known plugin.
import { PluginCard } from "./PluginCard";
import { isPluginEnabled, pluginSchemaVersion, type PluginManifest, type PluginSettings } from "./plugins";

export interface PluginsSettingsPanelProps {
  id: string;
  plugins: readonly PluginManifest[];
  pluginSettings: PluginSettings;
  /** How many of the listed plugins are enabled. */
  enabledCount: number;
  isActive: boolean;
  onPluginEnabledChange: (id: string, enabled: boolean) => void;
}

export function PluginsSettingsPanel(props: PluginsSettingsPanelProps) {
  const { plugins, pluginSettings } = props;
  return (
    <div id={props.id} className="settings-panel" role="tabpanel" aria-label="Plugins" hidden={!props.isActive}>
      <div className="settings-section-heading">
        <div>
          <h3>Plugins</h3>
          <p>
            {props.enabledCount} enabled of {plugins.length}
          </p>
        </div>
        <span className="schema-pill">{pluginSchemaVersion}</span>
      </div>
      <div className="plugin-list">
        {plugins.map((plugin) => (
          <PluginCard
            key={plugin.id}
            plugin={plugin}
            enabled={isPluginEnabled(pluginSettings, plugin.id)}
            onEnabledChange={(enabled) => props.onPluginEnabledChange(plugin.id, enabled)}
          />
        ))}
      </div>
    </div>
  );
}

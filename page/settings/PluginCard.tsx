// One plugin of the registry in the Plugins tab: its mark, facts, capabilities, safety and switch.
import { CircleCheck, ShieldCheck } from "lucide-react";
import type { PluginManifest } from "./plugins";
import { ToggleSwitch } from "./ToggleSwitch";

export interface PluginCardProps {
  plugin: PluginManifest;
  enabled: boolean;
  onEnabledChange: (value: boolean) => void;
}

/** A capability as its chip shows it: without its first "selection." */
export function capabilityChipText(capability: string): string {
  return capability.replace("selection.", "");
}

function PluginMetaItem({ label, value }: { label: string; value: string }) {
  return (
    <div className="plugin-meta">
      <span className="plugin-meta-label">{label}</span>
      <code className="plugin-meta-value" title={value}>
        {value}
      </code>
    </div>
  );
}

export function PluginCard({ plugin, enabled, onEnabledChange }: PluginCardProps) {
  const { displayName } = plugin;
  return (
    <article className={enabled ? "plugin-row enabled" : "plugin-row"}>
      <span className="plugin-mark" aria-hidden="true">
        {Array.from(displayName)[0] ?? ""}
      </span>
      <div className="plugin-body">
        <div className="plugin-title-row">
          <div>
            <h4>{displayName}</h4>
            <p>{plugin.description}</p>
          </div>
          <ToggleSwitch
            enabled={enabled}
            enabledLabel="Enabled"
            disabledLabel="Disabled"
            ariaLabel={`${enabled ? "Disable" : "Enable"} ${displayName}`}
            onToggle={onEnabledChange}
          />
        </div>
        <div className="plugin-meta-grid">
          <PluginMetaItem label="Runtime" value={plugin.runtime.command} />
          <PluginMetaItem label="Output" value={plugin.output.primaryEntry} />
          <PluginMetaItem label="Version" value={plugin.version} />
        </div>
        <div className="plugin-chip-row" role="list" aria-label={`${displayName} capabilities`}>
          {plugin.capabilities.map((capability) => (
            <span key={capability} className="plugin-chip" role="listitem">
              {capabilityChipText(capability)}
            </span>
          ))}
        </div>
        <div className="plugin-safety-row">
          <span>
            <ShieldCheck size={14} aria-hidden="true" />
            {plugin.safety.mayWriteProjectFiles ? "Can write project files" : "No project writes"}
          </span>
          <span>
            <CircleCheck size={14} aria-hidden="true" />
            {plugin.input.selectedDirectoryBehavior === "recursive" ? "Recursive folders" : "Selected paths only"}
          </span>
        </div>
      </div>
    </article>
  );
}

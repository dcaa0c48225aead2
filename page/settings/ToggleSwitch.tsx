export interface ToggleSwitchProps {
  enabled: boolean;
  enabledLabel: string;
  disabledLabel: string;
  ariaLabel: string;
  onToggle: (value: boolean) => void;
}

/** An on/off switch: a track with a thumb and the state's text; a press reports the opposite state. */
export function ToggleSwitch({ enabled, enabledLabel, disabledLabel, ariaLabel, onToggle }: ToggleSwitchProps) {
  return (
    <button
      type="button"
      className={enabled ? "plugin-switch enabled" : "plugin-switch"}
      role="switch"
      aria-checked={enabled}
      aria-label={ariaLabel}
      onClick={() => onToggle(!enabled)}
    >
      <span className="switch-track" aria-hidden="true">
        <span className="switch-thumb" />
      </span>
      <span>{enabled ? enabledLabel : disabledLabel}</span>
    </button>
  );
}

// The short list of keyboard shortcuts at the end of the General tab, read from the one table of
// shortcuts.
import { Fragment } from "react";
import { SHORTCUTS } from "../shared/shortcuts";

export function ShortcutList() {
  return (
    <div className="settings-option-row shortcut-section">
      <div className="settings-option-copy">
        <h4>Keyboard shortcuts</h4>
        <dl className="shortcut-list">
          {SHORTCUTS.map((shortcut) => (
            <Fragment key={shortcut.action}>
              <dt>{shortcut.description}</dt>
              <dd>
                {shortcut.chords.map((chord, index) => (
                  <Fragment key={chord.label}>
                    {index > 0 && <span className="shortcut-or"> or </span>}
                    <kbd>{chord.label}</kbd>
                  </Fragment>
                ))}
              </dd>
            </Fragment>
          ))}
        </dl>
      </div>
    </div>
  );
}

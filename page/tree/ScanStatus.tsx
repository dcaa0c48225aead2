// What the tree list shows while a project is being opened: the scanning message, and once the
// host has reported a count, the entries found so far with a button to stop the scan. Above the
// project's first levels it is one line, with the button from the start.
export interface ScanStatusProps {
  /** Entries found so far; null before the first report. */
  entries: number | null;
  /** Stops the scan; absent while nothing can be stopped (the folder picker is open). */
  onCancel?: (() => void) | undefined;
  /** The line above the first levels of the project being opened. */
  aboveTree?: boolean;
}

export const entriesFoundText = (entries: number): string =>
  `${entries.toLocaleString("en-US")} ${entries === 1 ? "entry" : "entries"} found`;

export function ScanStatus({ entries, onCancel, aboveTree = false }: ScanStatusProps) {
  if (onCancel === undefined || (entries === null && !aboveTree)) {
    return <div className="inline-empty">Scanning project...</div>;
  }
  return (
    <div className={aboveTree ? "inline-empty scan-status above-tree" : "inline-empty scan-status"} role="status">
      <span>Scanning project...</span>
      {entries !== null && <span className="scan-count">{entriesFoundText(entries)}</span>}
      <button type="button" className="primary-button" onClick={onCancel} title="Stop the scan (Escape)">
        Cancel
      </button>
    </div>
  );
}

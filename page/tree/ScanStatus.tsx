// What the tree list shows while a project is being opened: the scanning message, and once the
// host has reported a count, the entries found so far with a button to stop the scan.
export interface ScanStatusProps {
  /** Entries found so far; null before the first report. */
  entries: number | null;
  /** Stops the scan; absent while nothing can be stopped (the folder picker is open). */
  onCancel?: (() => void) | undefined;
}

export const entriesFoundText = (entries: number): string =>
  `${entries.toLocaleString("en-US")} ${entries === 1 ? "entry" : "entries"} found`;

export function ScanStatus({ entries, onCancel }: ScanStatusProps) {
  if (entries === null || onCancel === undefined) return <div className="inline-empty">Scanning project...</div>;
  return (
    <div className="inline-empty scan-status" role="status">
      <span>Scanning project...</span>
      <span className="scan-count">{entriesFoundText(entries)}</span>
      <button type="button" className="primary-button" onClick={onCancel} title="Stop the scan (Escape)">
        Cancel
      </button>
    </div>
  );
}

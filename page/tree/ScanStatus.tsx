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

/**
 * A count with its thousands set apart by commas ("83,453"). Made by hand: the first number the
 * engine formats for a locale builds that locale's formatter, tens of milliseconds in the same
 * task as the first count shown above a project's first rows.
 */
export function groupedCount(count: number): string {
  const digits = String(Math.trunc(Math.abs(count)));
  let grouped = digits.slice(0, ((digits.length - 1) % 3) + 1);
  for (let at = grouped.length; at < digits.length; at += 3) grouped += `,${digits.slice(at, at + 3)}`;
  return count < 0 ? `-${grouped}` : grouped;
}

export const entriesFoundText = (entries: number): string =>
  `${groupedCount(entries)} ${entries === 1 ? "entry" : "entries"} found`;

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

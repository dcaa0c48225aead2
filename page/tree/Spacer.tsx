/** Stands in for rows that are not built, keeping the list's scroll height. */
export function Spacer({ rows, rowHeight }: { rows: number; rowHeight: number }) {
  return <div aria-hidden="true" style={{ height: rows * rowHeight }} />;
}

// Rows read by place. A long list made per keystroke (the search results) is not copied into an
// array: it answers each place when asked, so that only the rows a view builds are looked up.
export interface IndexedRows<T> {
  readonly length: number;
  rowAt(index: number): T | undefined;
}

/** A plain array, or rows read by place. */
export type RowList<T> = readonly T[] | IndexedRows<T>;

/** The row at index; undefined outside the list. */
export function rowAt<T>(rows: RowList<T>, index: number): T | undefined {
  return "rowAt" in rows ? rows.rowAt(index) : rows[index];
}

/** The place of the first row that passes test; -1 when none does. */
export function findRowIndex<T>(rows: RowList<T>, test: (row: T) => boolean): number {
  if (!("rowAt" in rows)) return rows.findIndex((row) => test(row));
  for (let index = 0; index < rows.length; index += 1) {
    if (test(rows.rowAt(index) as T)) return index;
  }
  return -1;
}

/** The rows of first, then those of second, read through without a copy. */
export function concatRows<T>(first: RowList<T>, second: RowList<T>): RowList<T> {
  if (first.length === 0) return second;
  if (second.length === 0) return first;
  return {
    length: first.length + second.length,
    rowAt: (index) =>
      index < 0 ? undefined : index < first.length ? rowAt(first, index) : rowAt(second, index - first.length),
  };
}

// Lookup of the selection by relative path, so that ticking, unticking and asking whether a path
// is ticked cost the same whatever the size of the selection. The selection stays the plain
// ordered list the workspace holds. A list gets its index on first use; a list derived from an
// indexed one by the operations here takes that index over, changed by the one step, instead of
// building its own. An index asked about a list that has handed its lookup on rebuilds its own,
// so an older list always answers for itself.
import type { SelectedPath } from "../shared/types";

type Selection = readonly SelectedPath[];

/** The lookup one list at a time owns. Map order is insertion order, which is selection order. */
interface Lookup {
  owner: Selection;
  readonly entries: Map<string, SelectedPath>;
  readonly folders: Map<string, SelectedPath>;
}

/** Builds the lookup of a list; none when the list holds a path twice (then lists are scanned). */
function buildLookup(list: Selection): Lookup | null {
  const entries = new Map<string, SelectedPath>();
  const folders = new Map<string, SelectedPath>();
  for (const entry of list) {
    if (entries.has(entry.relativePath)) return null;
    entries.set(entry.relativePath, entry);
    if (entry.isDirectory) folders.set(entry.relativePath, entry);
  }
  return { owner: list, entries, folders };
}

export class SelectionIndex {
  readonly #list: Selection;
  #lookup: Lookup | null;

  constructor(list: Selection, lookup: Lookup | null) {
    this.#list = list;
    this.#lookup = lookup;
  }

  /** The lookup for this list, or none for a list with a path twice. */
  lookup(): Lookup | null {
    if (this.#lookup && this.#lookup.owner !== this.#list) this.#lookup = buildLookup(this.#list);
    return this.#lookup;
  }

  /** True when an entry of the list has this relative path. */
  has(path: string): boolean {
    const lookup = this.lookup();
    return lookup ? lookup.entries.has(path) : this.#list.some((entry) => entry.relativePath === path);
  }

  /** True when at least one entry is a folder. */
  get hasFolders(): boolean {
    const lookup = this.lookup();
    return lookup ? lookup.folders.size > 0 : this.#list.some((entry) => entry.isDirectory);
  }

  /** The folder entries in selection order. */
  folders(): SelectedPath[] {
    const lookup = this.lookup();
    return lookup ? [...lookup.folders.values()] : this.#list.filter((entry) => entry.isDirectory);
  }
}

const indexes = new WeakMap<Selection, SelectionIndex>();

/** The index of a selection list, made on first use. */
export function selectionIndexOf(list: Selection): SelectionIndex {
  let index = indexes.get(list);
  if (!index) {
    index = new SelectionIndex(list, buildLookup(list));
    indexes.set(list, index);
  }
  return index;
}

/** Hands the lookup over to the list derived from its owner. */
function handOver(lookup: Lookup, next: Selection): Selection {
  lookup.owner = next;
  indexes.set(next, new SelectionIndex(next, lookup));
  return next;
}

/**
 * The list with each entry whose path is not yet listed appended, in the given order (an entry
 * counts once). The very same list when nothing is added.
 */
export function appendSelected(list: Selection, added: readonly SelectedPath[]): Selection {
  const lookup = selectionIndexOf(list).lookup();
  if (!lookup) {
    const listed = new Set(list.map((entry) => entry.relativePath));
    const fresh = added.filter((entry) => !listed.has(entry.relativePath) && (listed.add(entry.relativePath), true));
    return fresh.length === 0 ? list : list.concat(fresh);
  }
  const fresh: SelectedPath[] = [];
  for (const entry of added) {
    if (lookup.entries.has(entry.relativePath)) continue;
    lookup.entries.set(entry.relativePath, entry);
    if (entry.isDirectory) lookup.folders.set(entry.relativePath, entry);
    fresh.push(entry);
  }
  return fresh.length === 0 ? list : handOver(lookup, list.concat(fresh));
}

/** A new list without every entry of that relative path, the others in their order. */
export function removeSelected(list: Selection, path: string): Selection {
  const lookup = selectionIndexOf(list).lookup();
  if (!lookup) return list.filter((entry) => entry.relativePath !== path);
  const next = list.slice();
  const entry = lookup.entries.get(path);
  if (!entry) return handOver(lookup, next);
  next.splice(list.indexOf(entry), 1);
  lookup.entries.delete(path);
  lookup.folders.delete(path);
  return handOver(lookup, next);
}

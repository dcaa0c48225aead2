// Pure operations on the scanned project tree: hidden filter, lookup, path set, search, and the
// set and selection toggles. Trees are immutable values: nothing here changes its inputs.
import type { IndexedRows } from "../shared/rowList";
import { type FolderPlace, hasPath, placeOf } from "../shared/scannedNode";
import type { ProjectNode, SelectedPath } from "../shared/types";
import { appendSelected, removeSelected, selectionIndexOf } from "./selectionIndex";

type Tree = readonly ProjectNode[];

/** True when the dot at index opens a piece longer than the dot alone. */
function opensHiddenPiece(path: string, dot: number): boolean {
  const after = path.charAt(dot + 1);
  return after !== "" && after !== "/";
}

/** True when any piece of the relative path, ancestors included, is a dot name such as ".env". */
export function isHiddenPath(path: string): boolean {
  if (path.startsWith(".") && opensHiddenPiece(path, 0)) return true;
  for (let slash = path.indexOf("/."); slash !== -1; slash = path.indexOf("/.", slash + 1)) {
    if (opensHiddenPiece(path, slash + 1)) return true;
  }
  return false;
}

/**
 * isHiddenPath of the node's relative path. A node that is its folder's path and its name is
 * hidden when its name is or a piece of its folder's path is, the latter worked out once per
 * folder: so a pass over a large tree does not write out every path's text.
 */
function isHiddenNode(node: ProjectNode): boolean {
  const place = placeOf(node);
  if (place === null) return isHiddenPath(node.relativePath);
  place.hiddenAbove ??= isHiddenPath(place.pathPrefix);
  return place.hiddenAbove || isHiddenPath(node.name);
}

/** The copy of a kept node: its fields, and an empty children list for a folder to fill. */
function copyOf(node: ProjectNode): ProjectNode {
  const { name, absolutePath, relativePath, isDirectory, readError } = node;
  if (!isDirectory) return { name, absolutePath, relativePath, isDirectory };
  return readError === undefined
    ? { name, absolutePath, relativePath, isDirectory, children: [] }
    : { name, absolutePath, relativePath, isDirectory, children: [], readError };
}

/** The tooltip of a folder that could not be listed, with the system's reason. */
export const unreadableFolderText = (readError: string): string => `Can't read this folder: ${readError}`;

// The hidden filter of every list already filtered, and the copy of every folder whose list lost
// entries. Lists and nodes are immutable, so after a live update (which replaces only the
// changed folders and the folders above them) the filter redoes only those and the result shares
// everything else with the previous one: the same objects, so nothing downstream recomputes them.
const filteredLists = new WeakMap<Tree, Tree>();
const filteredFolders = new WeakMap<ProjectNode, ProjectNode>();

/** The node as the filtered tree holds it: itself while its list is kept whole, else a copy. */
function keptNode(node: ProjectNode, children: Tree | undefined): ProjectNode {
  if (children === node.children) return node;
  const known = filteredFolders.get(node);
  if (known && known.children === children) return known;
  const copy = { ...copyOf(node), children: children ?? [] };
  filteredFolders.set(node, copy);
  return copy;
}

// A post-order walk over a work list rather than the call stack: a list is filtered once all of
// its folders' lists are, and a list met before is not entered again.
function withoutHidden(tree: Tree): Tree {
  interface Frame {
    readonly source: Tree;
    readonly kept: ProjectNode[];
    next: number;
    same: boolean;
  }
  const frameOf = (source: Tree): Frame => ({ source, kept: [], next: 0, same: true });
  const keep = (frame: Frame, node: ProjectNode, children: Tree | undefined) => {
    const kept = keptNode(node, children);
    frame.same &&= kept === node;
    frame.kept.push(kept);
    frame.next += 1;
  };
  const known = filteredLists.get(tree);
  if (known) return known;
  const stack: Frame[] = [frameOf(tree)];
  let finished: Tree = tree;
  while (stack.length > 0) {
    const frame = stack[stack.length - 1] as Frame;
    let entered = false;
    while (frame.next < frame.source.length && !entered) {
      const node = frame.source[frame.next] as ProjectNode;
      const children = node.children;
      if (isHiddenNode(node)) {
        frame.same = false;
        frame.next += 1;
      } else if (!node.isDirectory) {
        keep(frame, node, undefined);
      } else if (children === undefined || children.length === 0) {
        keep(frame, node, children ?? []);
      } else {
        const filtered = filteredLists.get(children);
        if (filtered) keep(frame, node, filtered);
        else {
          stack.push(frameOf(children));
          entered = true;
        }
      }
    }
    if (entered) continue;
    stack.pop();
    finished = frame.same ? frame.source : frame.kept;
    filteredLists.set(frame.source, finished);
    const parent = stack[stack.length - 1];
    if (parent) keep(parent, parent.source[parent.next] as ProjectNode, finished);
  }
  return finished;
}

/**
 * Works out the hidden filter of `tree` ahead, one list at a time, the deepest lists first, so
 * that filterHidden then answers from what is kept. Between lists it awaits what `breather`
 * answers (null: go on at once), which lets the page paint and answer input on a large tree.
 */
export async function prepareHiddenFilter(tree: Tree, breather: () => Promise<void> | null): Promise<void> {
  const byDepth: Tree[][] = [];
  const pending: { readonly list: Tree; readonly depth: number }[] = [{ list: tree, depth: 0 }];
  const breathe = async () => {
    const pause = breather();
    if (pause !== null) await pause;
  };
  for (let item = pending.pop(); item !== undefined; item = pending.pop()) {
    const { list, depth } = item;
    if (filteredLists.has(list)) continue;
    (byDepth[depth] ??= []).push(list);
    for (const node of list) {
      const children = node.children;
      // A hidden folder goes with its subtree; the filter never enters it.
      if (children !== undefined && children.length > 0 && !isHiddenNode(node)) {
        pending.push({ list: children, depth: depth + 1 });
      }
    }
    await breathe();
  }
  for (let depth = byDepth.length - 1; depth >= 0; depth -= 1) {
    for (const list of byDepth[depth] ?? []) {
      withoutHidden(list);
      await breathe();
    }
  }
}

/** The tree without hidden entries and their subtrees; the very same list when they are shown. */
export function filterHidden(tree: Tree, showHidden: boolean): Tree {
  return showHidden ? tree : withoutHidden(tree);
}

/**
 * Visits nodes depth-first in pre-order (a node before its children, siblings in order) until
 * stopAt accepts one, and returns that node.
 */
function walk(tree: Tree, stopAt: (node: ProjectNode) => boolean): ProjectNode | undefined {
  const stack: ProjectNode[] = [];
  for (let i = tree.length - 1; i >= 0; i -= 1) stack.push(tree[i] as ProjectNode);
  for (let node = stack.pop(); node; node = stack.pop()) {
    if (stopAt(node)) return node;
    const children = node.children;
    if (!children) continue;
    for (let i = children.length - 1; i >= 0; i -= 1) stack.push(children[i] as ProjectNode);
  }
  return undefined;
}

/** The first node in pre-order whose relative path equals path exactly. */
export function findNode(tree: Tree, path: string): ProjectNode | undefined {
  return path === "" ? undefined : walk(tree, (node) => hasPath(node, path));
}

/** The relative paths of every node at every depth, in pre-order. */
export function collectTreePaths(tree: Tree): Set<string> {
  const paths = new Set<string>();
  const stack: ProjectNode[] = [];
  for (let i = tree.length - 1; i >= 0; i -= 1) stack.push(tree[i] as ProjectNode);
  for (let node = stack.pop(); node; node = stack.pop()) {
    paths.add(node.relativePath);
    const children = node.children;
    if (children) for (let i = children.length - 1; i >= 0; i -= 1) stack.push(children[i] as ProjectNode);
  }
  return paths;
}

/** How well a node matches, best first: its whole name, its name's start, inside its name, its folders only. */
const MatchRank = { ExactName: 0, NamePrefix: 1, InName: 2, InFolders: 3 } as const;
type MatchRank = (typeof MatchRank)[keyof typeof MatchRank];
const RANK_COUNT = 4;
/** Paths longer than this rank as this long; no real path is. */
const LONGEST_RANKED_PATH = 4095;

// Search text derived once per tree list, so that a search per keystroke scans a few strings.
// Trees are never changed in place, so a derived index cannot go stale.
//
// A query without a slash matches a path only inside one of its pieces: the node's own name, a
// folder's name above it, or the part of a top node's path above the list (a scope's folders).
// So when every path in the list is its folder's path, a slash and its name, such a query scans
// only the lower-cased names (a fifth of the paths' length) and the top nodes' leading parts, and
// a folder that matches brings its whole subtree, which pre-order keeps in one run of nodes. A
// query with a slash scans the folders' paths instead. Each name, path and part is closed by NUL,
// which no file name holds, so a query without NUL matches inside one of them only.
//
// A list whose paths do not follow its names (none the host sends) gets a text of every node's
// path instead, where each node in pre-order owns one segment: its lower-cased path, then its
// lower-cased name when that is not the path's ending.
interface PathText {
  /** Where each node's segment begins in text. */
  readonly starts: Int32Array;
  /** Where each node's lower-cased name begins in text; it ends at the NUL that closes the segment. */
  readonly nameStarts: Int32Array;
  readonly text: string;
}

interface SearchIndex {
  readonly nodes: readonly ProjectNode[];
  /** Each node's relative path length as the ranking counts it. */
  readonly pathLengths: Uint16Array;
  /** Every node's path, derived only for a list whose paths do not follow its names. */
  readonly paths: PathText | null;
  /**
   * Whether every path is its folder's path, a slash and its name, each top node's ends with a
   * slash and its name (or is its name), and no name holds a slash.
   */
  readonly pathsFollowNames: boolean;
  /** Each node's lower-cased name closed by NUL, in pre-order. */
  readonly names: string;
  /** Where each node's name begins in names. */
  readonly nameOffsets: Int32Array;
  /** The index after each node's subtree: its descendants are the nodes between. */
  readonly subtreeEnds: Int32Array;
  /** The lower-cased part above the list of each top node that has one, closed by NUL. */
  readonly leads: string;
  readonly leadOffsets: Int32Array;
  /** The top node of each lead. */
  readonly leadNodes: Int32Array;
  /** Each folder's lower-cased path and a slash, closed by NUL, in pre-order. */
  readonly folders: string;
  readonly folderOffsets: Int32Array;
  /** The node of each folder in folders. */
  readonly folderNodes: Int32Array;
  /**
   * Where each node's path above its name is written: its folder's place in folders, or for a top
   * node with a leading part -2 less its place in leads; -1 for a top node without one.
   */
  readonly prefixSlots: Int32Array;
}

const SEPARATOR = "\0";
const SLASH = 0x2f;
const searchIndexes = new WeakMap<Tree, SearchIndex>();

/** Whole numbers pushed into a typed array that doubles when full: four bytes each, not a script value. */
class IntList {
  private data = new Int32Array(1024);
  length = 0;

  push(value: number): void {
    if (this.length === this.data.length) {
      const grown = new Int32Array(this.data.length * 2);
      grown.set(this.data);
      this.data = grown;
    }
    this.data[this.length] = value;
    this.length += 1;
  }

  at(index: number): number {
    return this.data[index] as number;
  }

  /** The numbers pushed so far, in an array of their own. */
  view(): Int32Array {
    return this.data.subarray(0, this.length);
  }
}

/** Nodes whose lower-cased names are joined into one piece of text at a time. */
const NAMES_PER_PIECE = 4096;

/**
 * An index derivation under way: the pre-order walk's pending nodes and what it has derived so
 * far, the numbers per node in typed lists, so that a large tree's derivation leaves little
 * behind for the collector.
 */
interface PendingIndex {
  readonly stack: ProjectNode[];
  readonly nodes: ProjectNode[];
  readonly pathLengths: IntList;
  /** Each pending node's parent index, -1 for a top node; parallel to stack. */
  readonly stackParents: number[];
  readonly parents: IntList;
  /** The names' text in pieces, each of up to NAMES_PER_PIECE names closed by NUL. */
  readonly names: string[];
  /** The names of the piece under way. */
  readonly pieceNames: string[];
  readonly nameOffsets: IntList;
  namesLength: number;
  readonly leads: string[];
  readonly leadOffsets: IntList;
  readonly leadNodes: IntList;
  leadsLength: number;
  readonly folders: string[];
  readonly folderOffsets: IntList;
  readonly folderNodes: IntList;
  /** Each folder's relative path as it is, by its place in folders. */
  readonly folderPaths: string[];
  foldersLength: number;
  /** Each node's place in folders, -1 for a file. */
  readonly folderSlots: IntList;
  readonly prefixSlots: IntList;
  pathsFollowNames: boolean;
}

const pendingIndexes = new WeakMap<Tree, PendingIndex>();

/** Nodes derived between two looks at whether an incremental derivation should pause. */
const NODES_PER_CHECK = 512;

function startIndex(tree: Tree): PendingIndex {
  const stack: ProjectNode[] = [];
  for (let i = tree.length - 1; i >= 0; i -= 1) stack.push(tree[i] as ProjectNode);
  return {
    stack,
    nodes: [],
    pathLengths: new IntList(),
    stackParents: stack.map(() => -1),
    parents: new IntList(),
    names: [],
    pieceNames: [],
    nameOffsets: new IntList(),
    namesLength: 0,
    leads: [],
    leadOffsets: new IntList(),
    leadNodes: new IntList(),
    leadsLength: 0,
    folders: [],
    folderOffsets: new IntList(),
    folderNodes: new IntList(),
    folderPaths: [],
    foldersLength: 0,
    folderSlots: new IntList(),
    prefixSlots: new IntList(),
    pathsFollowNames: true,
  };
}

/** Derives the segments of up to limit more nodes in pre-order; true when the walk is done. */
function advanceIndex(pending: PendingIndex, limit: number): boolean {
  const { stack, stackParents, nodes, pathLengths, parents } = pending;
  for (let count = 0; count < limit; count += 1) {
    const node = stack.pop();
    if (!node) return true;
    const parent = stackParents.pop() as number;
    // Paths are compared as they are: a slash ends a word for lower-casing, so a path that is its
    // folder's path, a slash and its name still is once each is lower-cased. A node made from its
    // folder's path and its name is read through its folder's path, so that deriving the index
    // makes no path per node.
    const place = placeOf(node);
    const path = place === null ? node.relativePath : null;
    const pathLength = path === null ? (place as FolderPlace).pathPrefix.length + node.name.length : path.length;
    const name = node.name.toLowerCase();
    const index = nodes.length;
    nodes.push(node);
    pathLengths.push(Math.min(pathLength, LONGEST_RANKED_PATH));
    parents.push(parent);
    pending.pieceNames.push(name);
    if (pending.pieceNames.length === NAMES_PER_PIECE) closeNamesPiece(pending);
    pending.nameOffsets.push(pending.namesLength);
    pending.namesLength += name.length + 1;
    const lead = pathLength - node.name.length;
    const leadIsFolders =
      (path === null || (path.endsWith(node.name) && (lead === 0 || path.charCodeAt(lead - 1) === SLASH))) &&
      !node.name.includes("/");
    if (parent === -1) {
      pending.pathsFollowNames &&= leadIsFolders;
      pending.prefixSlots.push(leadIsFolders && lead > 0 ? -2 - pending.leadNodes.length : -1);
      if (leadIsFolders && lead > 0) {
        const leading = (path === null ? (place as FolderPlace).pathPrefix : path.slice(0, lead)).toLowerCase();
        pending.leads.push(leading, SEPARATOR);
        pending.leadOffsets.push(pending.leadsLength);
        pending.leadNodes.push(index);
        pending.leadsLength += leading.length + 1;
      }
    } else {
      pending.prefixSlots.push(pending.folderSlots.at(parent));
      if (pending.pathsFollowNames) {
        const folderPath = pending.folderPaths[pending.folderSlots.at(parent)] as string;
        pending.pathsFollowNames =
          leadIsFolders && lead === folderPath.length + 1 && (path ?? (place as FolderPlace).pathPrefix).startsWith(folderPath);
      }
    }
    const children = node.children;
    pending.folderSlots.push(node.isDirectory || children ? pending.folderNodes.length : -1);
    if (node.isDirectory || children) {
      const original = path ?? node.relativePath;
      pending.folderPaths.push(original);
      const folderPath = original.toLowerCase();
      pending.folders.push(folderPath, "/", SEPARATOR);
      pending.folderOffsets.push(pending.foldersLength);
      pending.folderNodes.push(index);
      pending.foldersLength += folderPath.length + 2;
    }
    if (children) {
      for (let i = children.length - 1; i >= 0; i -= 1) {
        stack.push(children[i] as ProjectNode);
        stackParents.push(index);
      }
    }
  }
  return stack.length === 0;
}

/**
 * Every node's segment: its lower-cased path, then its lower-cased name when that is not the
 * path's ending, each closed by NUL.
 */
function pathTextOf(pending: PendingIndex): PathText {
  const { nodes } = pending;
  const pieces: string[] = [];
  const starts = new Int32Array(nodes.length);
  const nameStarts = new Int32Array(nodes.length);
  let offset = 0;
  for (let i = 0; i < nodes.length; i += 1) {
    const path = (nodes[i] as ProjectNode).relativePath.toLowerCase();
    const name = (nodes[i] as ProjectNode).name.toLowerCase();
    const nameIsPathEnd = path.endsWith(name);
    starts[i] = offset;
    nameStarts[i] = offset + (nameIsPathEnd ? path.length - name.length : path.length + 1);
    const segment = nameIsPathEnd ? path + SEPARATOR : path + SEPARATOR + name + SEPARATOR;
    pieces.push(segment);
    offset += segment.length;
  }
  return { starts, nameStarts, text: pieces.join("") };
}

/** Joins the names of the piece under way, each closed by NUL, into the names' pieces. */
function closeNamesPiece(pending: PendingIndex): void {
  if (pending.pieceNames.length === 0) return;
  pending.names.push(pending.pieceNames.join(SEPARATOR) + SEPARATOR);
  pending.pieceNames.length = 0;
}

function finishIndex(tree: Tree, pending: PendingIndex): SearchIndex {
  const { nodes, pathLengths, parents } = pending;
  closeNamesPiece(pending);
  const subtreeEnds = new Int32Array(nodes.length);
  for (let i = nodes.length - 1; i >= 0; i -= 1) {
    const end = Math.max(subtreeEnds[i] as number, i + 1);
    subtreeEnds[i] = end;
    const parent = parents.at(i);
    if (parent >= 0 && end > (subtreeEnds[parent] as number)) subtreeEnds[parent] = end;
  }
  const index = {
    nodes,
    pathLengths: Uint16Array.from(pathLengths.view()),
    paths: pending.pathsFollowNames ? null : pathTextOf(pending),
    pathsFollowNames: pending.pathsFollowNames,
    names: pending.names.join(""),
    nameOffsets: pending.nameOffsets.view().slice(),
    subtreeEnds,
    leads: pending.leads.join(""),
    leadOffsets: pending.leadOffsets.view().slice(),
    leadNodes: pending.leadNodes.view().slice(),
    folders: pending.folders.join(""),
    folderOffsets: pending.folderOffsets.view().slice(),
    folderNodes: pending.folderNodes.view().slice(),
    prefixSlots: pending.prefixSlots.view().slice(),
  };
  pendingIndexes.delete(tree);
  searchIndexes.set(tree, index);
  return index;
}

/**
 * Derives the tree list's search text ahead of the first query, a slice of nodes at a time: it
 * stops as soon as shouldPause answers true and resumes where it stopped on the next call. True
 * once the text is complete; a search before that completes the rest itself.
 */
export function prepareSearch(tree: Tree, shouldPause: () => boolean): boolean {
  if (searchIndexes.has(tree)) return true;
  let pending = pendingIndexes.get(tree);
  if (!pending) {
    pending = startIndex(tree);
    pendingIndexes.set(tree, pending);
  }
  while (!advanceIndex(pending, NODES_PER_CHECK)) {
    if (shouldPause()) return false;
  }
  finishIndex(tree, pending);
  return true;
}

/** True when the tree list's search text is derived, so that a search costs one scan of it. */
export function isSearchPrepared(tree: Tree): boolean {
  return searchIndexes.has(tree);
}

function searchIndexOf(tree: Tree): SearchIndex {
  const index = searchIndexes.get(tree);
  if (index) return index;
  const pending = pendingIndexes.get(tree) ?? startIndex(tree);
  advanceIndex(pending, Infinity);
  return finishIndex(tree, pending);
}

/**
 * The node whose segment holds the offset: the last start at or before it, searched forward
 * from the node `from` in growing steps, so that a whole search stays linear.
 */
function segmentAt(starts: Int32Array, offset: number, from: number): number {
  let low = from;
  let step = 1;
  while (low + step < starts.length && (starts[low + step] as number) <= offset) {
    low += step;
    step *= 2;
  }
  let high = Math.min(low + step, starts.length) - 1;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if ((starts[middle] as number) <= offset) low = middle;
    else high = middle - 1;
  }
  return low;
}

// Indices of the matching nodes of the search under way, their sort keys and the counts per key:
// kept from one search to the next, so that a keystroke allocates only the sorted indices.
let matchScratch = new Int32Array(0);
let keyScratch = new Int32Array(0);
/** The nodes whose own name matches, each as its index times the rank count plus its rank. */
let nameMatchScratch = new Int32Array(0);
/** Where runs of covered nodes begin (+1) and end (-1), for a query with a slash. */
let coverScratch = new Int32Array(0);
const bucketScratch = new Int32Array(RANK_COUNT * (LONGEST_RANKED_PATH + 1) + 1);

function matches(node: ProjectNode, needle: string): boolean {
  return node.name.toLowerCase().includes(needle) || node.relativePath.toLowerCase().includes(needle);
}

/** The rank of a node's match of an already lower-cased query, for nodes matched without the search text. */
function rankOfNode(node: ProjectNode, needle: string): MatchRank {
  const name = node.name.toLowerCase();
  if (name === needle) return MatchRank.ExactName;
  if (name.startsWith(needle)) return MatchRank.NamePrefix;
  return name.includes(needle) ? MatchRank.InName : MatchRank.InFolders;
}

/**
 * Orders `count` matches (node indices in `order`, their sort keys in `keys`) by key, ties in their
 * pre-order: a counting sort, so a query that matches most of a large tree stays linear.
 */
function sortByKey(order: Int32Array, keys: Int32Array, count: number, into: Int32Array): Int32Array {
  const buckets = bucketScratch;
  buckets.fill(0);
  for (let i = 0; i < count; i += 1) {
    const bucket = (keys[i] as number) + 1;
    buckets[bucket] = (buckets[bucket] as number) + 1;
  }
  for (let i = 1; i < buckets.length; i += 1) buckets[i] = (buckets[i] as number) + (buckets[i - 1] as number);
  const sorted = into.subarray(0, count);
  for (let i = 0; i < count; i += 1) {
    const key = keys[i] as number;
    const place = buckets[key] as number;
    sorted[place] = order[i] as number;
    buckets[key] = place + 1;
  }
  return sorted;
}

const sortKey = (rank: MatchRank, pathLength: number): number =>
  rank * (LONGEST_RANKED_PATH + 1) + Math.min(pathLength, LONGEST_RANKED_PATH);

/**
 * The matches of one search, best first, read by place: a node is looked up only when a row asks
 * for it, so that a query matching most of a large tree builds no list of them all.
 */
export class SearchResults implements IndexedRows<ProjectNode> {
  static readonly none = new SearchResults([], new Int32Array(0), () => new Int32Array(0));

  readonly length: number;
  private sorted: Int32Array | null;

  constructor(
    private readonly nodes: readonly ProjectNode[],
    sorted: Int32Array,
    /** Sorts the matches again into a list of their own, once the first one is given back. */
    private readonly sortAgain: () => Int32Array,
  ) {
    this.length = sorted.length;
    this.sorted = sorted;
  }

  /** Gives back the list of sorted indices, which a later search writes over; read again, they are found again. */
  release(): void {
    this.sorted = null;
  }

  private get order(): Int32Array {
    return (this.sorted ??= this.sortAgain());
  }

  rowAt(index: number): ProjectNode | undefined {
    const at = this.order[index];
    return at === undefined ? undefined : this.nodes[at];
  }

  *[Symbol.iterator](): IterableIterator<ProjectNode> {
    for (const at of this.order) yield this.nodes[at] as ProjectNode;
  }
}

/**
 * Finds the matches of a query without a slash or NUL in the names and the top nodes' leading
 * parts, for a list whose paths follow its names; fills the match and key scratch lists in
 * pre-order and answers their count.
 */
function matchNames(index: SearchIndex, needle: string): number {
  const { names, nameOffsets, subtreeEnds, pathLengths, leads, leadOffsets, leadNodes } = index;
  const nodeCount = nameOffsets.length;
  const length = needle.length;
  // The nodes whose own name matches, with the rank of the match, in pre-order.
  let named = 0;
  let node = 0;
  for (let at = names.indexOf(needle); at !== -1; ) {
    node = segmentAt(nameOffsets, at, node);
    const start = nameOffsets[node] as number;
    const end = node + 1 < nodeCount ? (nameOffsets[node + 1] as number) : names.length;
    const rank =
      at !== start ? MatchRank.InName : end - 1 - start === length ? MatchRank.ExactName : MatchRank.NamePrefix;
    nameMatchScratch[named] = node * RANK_COUNT + rank;
    named += 1;
    at = node + 1 < nodeCount ? names.indexOf(needle, end) : -1;
  }
  // Then every node in pre-order that a matching name or lead covers: a folder's subtree is the run
  // of nodes after it up to its subtree's end, so a run still open covers each node up to there.
  let count = 0;
  const take = (taken: number, rank: MatchRank) => {
    matchScratch[count] = taken;
    keyScratch[count] = rank * (LONGEST_RANKED_PATH + 1) + (pathLengths[taken] as number);
    count += 1;
  };
  let nextName = 0;
  let lead = 0;
  let nextLead = leads === "" ? -1 : leads.indexOf(needle);
  let cursor = 0;
  let coveredUntil = 0;
  while (nextName < named || nextLead !== -1) {
    const nameNode = nextName < named ? ((nameMatchScratch[nextName] as number) / RANK_COUNT) | 0 : nodeCount;
    if (nextLead !== -1) lead = segmentAt(leadOffsets, nextLead, lead);
    const leadNode = nextLead !== -1 ? (leadNodes[lead] as number) : nodeCount;
    const next = Math.min(nameNode, leadNode);
    for (const stop = Math.min(next, coveredUntil); cursor < stop; cursor += 1) take(cursor, MatchRank.InFolders);
    cursor = next;
    if (leadNode === next) {
      coveredUntil = Math.max(coveredUntil, subtreeEnds[next] as number);
      nextLead = lead + 1 < leadOffsets.length ? leads.indexOf(needle, leadOffsets[lead + 1] as number) : -1;
    }
    if (nameNode === next) {
      take(next, ((nameMatchScratch[nextName] as number) % RANK_COUNT) as MatchRank);
      nextName += 1;
      cursor = next + 1;
      coveredUntil = Math.max(coveredUntil, subtreeEnds[next] as number);
    }
  }
  for (; cursor < coveredUntil; cursor += 1) take(cursor, MatchRank.InFolders);
  return count;
}

/**
 * Finds the matches of a query with a slash (and no NUL), for a list whose paths follow its names:
 * no name holds a slash, so each match lies in the folders above a node. A match inside a folder's
 * path and slash brings the folder (when it ends before the slash) and its subtree; a match in a
 * top node's leading part brings that node and its subtree; a match that runs on into a file's
 * name is found from the names that begin with the query's part after its last slash. Every
 * match ranks as in the folders only. Fills the match and key scratch lists; answers their count.
 */
function matchFolders(index: SearchIndex, needle: string): number {
  const { nodes, names, nameOffsets, subtreeEnds, pathLengths, prefixSlots } = index;
  const nodeCount = nodes.length;
  if (coverScratch.length < nodeCount + 1) coverScratch = new Int32Array(nodeCount + 1);
  const cover = coverScratch;
  cover.fill(0, 0, nodeCount + 1);
  const coverRun = (first: number, end: number) => {
    if (first >= end) return;
    cover[first] = (cover[first] as number) + 1;
    cover[end] = (cover[end] as number) - 1;
  };
  const eachSegment = (all: string, offsets: Int32Array, onMatch: (segment: number, at: number, end: number) => void) => {
    let segment = 0;
    for (let at = all.indexOf(needle); at !== -1; ) {
      segment = segmentAt(offsets, at, segment);
      const end = segment + 1 < offsets.length ? (offsets[segment + 1] as number) : all.length;
      onMatch(segment, at, end);
      at = segment + 1 < offsets.length ? all.indexOf(needle, end) : -1;
    }
  };
  const { folders, folderOffsets, folderNodes, leads, leadOffsets, leadNodes } = index;
  // A folder's segment is its path, a slash and NUL: a match ending before the slash holds the folder too.
  eachSegment(folders, folderOffsets, (segment, at, end) => {
    const folder = folderNodes[segment] as number;
    coverRun(at + needle.length <= end - 2 ? folder : folder + 1, subtreeEnds[folder] as number);
  });
  if (leads !== "") {
    eachSegment(leads, leadOffsets, (segment) => {
      const top = leadNodes[segment] as number;
      coverRun(top, subtreeEnds[top] as number);
    });
  }
  const tail = needle.slice(needle.lastIndexOf("/") + 1);
  if (tail !== "") {
    // The query's last slash lies just before the name: its head ends the path written above it.
    const head = needle.slice(0, needle.length - tail.length);
    const endsWithHead = (all: string, offsets: Int32Array, slot: number) => {
      const end = (slot + 1 < offsets.length ? (offsets[slot + 1] as number) : all.length) - 1;
      return end - head.length >= (offsets[slot] as number) && all.startsWith(head, end - head.length);
    };
    const tryFile = (node: number) => {
      if (nodes[node]?.isDirectory) return;
      const slot = prefixSlots[node] as number;
      if (slot >= 0 ? endsWithHead(folders, folderOffsets, slot) : slot <= -2 && endsWithHead(leads, leadOffsets, -2 - slot)) {
        coverRun(node, node + 1);
      }
    };
    if (names.startsWith(tail)) tryFile(0);
    let node = 0;
    const opening = SEPARATOR + tail;
    for (let at = names.indexOf(opening); at !== -1; at = names.indexOf(opening, at + 1)) {
      node = segmentAt(nameOffsets, at + 1, node);
      tryFile(node);
    }
  }
  let count = 0;
  let depth = 0;
  for (let node = 0; node < nodeCount; node += 1) {
    depth += cover[node] as number;
    if (depth > 0) {
      matchScratch[count] = node;
      keyScratch[count] = MatchRank.InFolders * (LONGEST_RANKED_PATH + 1) + (pathLengths[node] as number);
      count += 1;
    }
  }
  return count;
}

// The sorted indices of the two latest searches, in two lists used in turn: a keystroke writes its
// order into memory already in use, where a new list of that length per keystroke costs more than
// the sort itself (fresh pages, then their collection). The results of the search before those
// give their list back, and sort again if they are still read. A list knows its results only
// weakly: results no longer read, and the project tree they hold, are not kept alive by it.
const orderLists = [0, 1].map(() => ({ list: new Int32Array(0), user: null as WeakRef<SearchResults> | null }));
let nextOrderList = 0;

/**
 * Every node at all depths whose lower-cased name or relative path contains the trimmed,
 * lower-cased query, best first: an exact name, then a name that starts with the query, then a
 * name that holds it, then a match in the folder part of the path only; within each, shorter
 * paths first, then pre-order. A blank query finds nothing.
 */
export function searchTree(tree: Tree, query: string): SearchResults {
  const needle = query.trim().toLowerCase();
  if (needle === "") return SearchResults.none;
  const lent = orderLists[nextOrderList] as (typeof orderLists)[number];
  nextOrderList = 1 - nextOrderList;
  lent.user?.deref()?.release();
  lent.user = null;
  const [nodes, sorted] = rankedOrder(tree, needle, (count, capacity) => {
    if (lent.list.length < count) lent.list = new Int32Array(capacity);
    return lent.list;
  });
  const results = new SearchResults(nodes, sorted, () => rankedOrder(tree, needle, (count) => new Int32Array(count))[1]);
  lent.user = new WeakRef(results);
  return results;
}

/**
 * The nodes a search reads its matches from and the sorted indices of the matches, written into
 * the list listFor gives for the count (of at least the count's length; capacity is the most a
 * search of this list can need).
 */
function rankedOrder(
  tree: Tree,
  needle: string,
  listFor: (count: number, capacity: number) => Int32Array,
): [readonly ProjectNode[], Int32Array] {
  const index = searchIndexOf(tree);
  const { nodes, pathLengths } = index;
  if (needle.includes(SEPARATOR)) {
    const found = nodes.filter((node) => matches(node, needle));
    const order = Int32Array.from(found.keys());
    const keys = Int32Array.from(found, (node) => sortKey(rankOfNode(node, needle), node.relativePath.length));
    return [found, sortByKey(order, keys, found.length, listFor(found.length, found.length))];
  }
  if (matchScratch.length < nodes.length) {
    matchScratch = new Int32Array(nodes.length);
    keyScratch = new Int32Array(nodes.length);
    nameMatchScratch = new Int32Array(nodes.length);
  }
  if (index.pathsFollowNames) {
    const count = needle.includes("/") ? matchFolders(index, needle) : matchNames(index, needle);
    return [nodes, sortByKey(matchScratch, keyScratch, count, listFor(count, nodes.length))];
  }
  const { starts, nameStarts, text } = index.paths as PathText;
  const last = nodes.length - 1;
  const length = needle.length;
  let count = 0;
  let node = 0;
  // Each step takes the first match in one node's segment and ranks it where it lies: a match at
  // or after the name's start is the name's first; one before it (in the folders) leads to one
  // more look from the name's start, whose answer, when it lies past the segment, is already the
  // next segment's first match.
  for (let at = text.indexOf(needle); at !== -1; ) {
    node = segmentAt(starts, at, node);
    const end = node < last ? (starts[node + 1] as number) : text.length;
    const nameStart = nameStarts[node] as number;
    const inName = at < nameStart ? text.indexOf(needle, nameStart) : at;
    let rank: MatchRank;
    if (inName === -1 || inName >= end) rank = MatchRank.InFolders;
    else if (inName !== nameStart) rank = MatchRank.InName;
    else rank = end - 1 - nameStart === length ? MatchRank.ExactName : MatchRank.NamePrefix;
    matchScratch[count] = node;
    keyScratch[count] = rank * (LONGEST_RANKED_PATH + 1) + (pathLengths[node] as number);
    count += 1;
    if (rank === MatchRank.InFolders) at = inName;
    else at = node < last ? text.indexOf(needle, end) : -1;
  }
  return [nodes, sortByKey(matchScratch, keyScratch, count, listFor(count, nodes.length))];
}

/**
 * Where to mark a match of the query in a relative path: the first match inside the name when
 * there is one, else the first in the path; null when there is none or when lower-casing changes
 * the path's length (some letters lower-case to two), so that places cannot be mapped back.
 */
export function matchRangeIn(relativePath: string, query: string): { start: number; end: number } | null {
  const needle = query.trim().toLowerCase();
  const path = relativePath.toLowerCase();
  if (needle === "" || path.length !== relativePath.length) return null;
  const nameStart = path.lastIndexOf("/") + 1;
  let start = path.indexOf(needle, nameStart);
  if (start === -1) start = path.indexOf(needle);
  return start === -1 ? null : { start, end: start + needle.length };
}

/** A copy of the set with value removed when present and added otherwise. */
export function toggleInSet(set: ReadonlySet<string>, value: string): Set<string> {
  const next = new Set(set);
  if (!next.delete(value)) next.add(value);
  return next;
}

/** The four SelectedPath fields of the node; its children are not carried. */
export function toSelectedPath(node: ProjectNode): SelectedPath {
  return {
    name: node.name,
    relativePath: node.relativePath,
    absolutePath: node.absolutePath,
    isDirectory: node.isDirectory,
  };
}

/** The selection without every entry of that relative path, the others in their order. */
export function removeSelection(selection: readonly SelectedPath[], path: string): readonly SelectedPath[] {
  return removeSelected(selection, path);
}

/**
 * Removes the node's path when selected; otherwise appends it at the end. Neither looks through
 * the selection: the selection's index answers by path.
 */
export function toggleSelection(selection: readonly SelectedPath[], node: ProjectNode): readonly SelectedPath[] {
  return selectionIndexOf(selection).has(node.relativePath)
    ? removeSelected(selection, node.relativePath)
    : appendSelected(selection, [toSelectedPath(node)]);
}

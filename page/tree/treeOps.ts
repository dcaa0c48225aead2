// Pure operations on the scanned project tree: hidden filter, lookup, path set, search, and the
// set and selection toggles. Trees are immutable values: nothing here changes its inputs.
import type { ProjectNode, SelectedPath } from "../shared/types";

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

/** The copy of a kept node: four fields, and an empty children list for a folder to fill. */
function copyOf(node: ProjectNode): ProjectNode {
  const { name, absolutePath, relativePath, isDirectory } = node;
  return isDirectory
    ? { name, absolutePath, relativePath, isDirectory, children: [] }
    : { name, absolutePath, relativePath, isDirectory };
}

// Each list of the input is copied whole, in its order, into the list of its copied folder; the
// folders still to copy wait on a work list rather than on the call stack.
function withoutHidden(tree: Tree): ProjectNode[] {
  const kept: ProjectNode[] = [];
  const sources: Tree[] = [tree];
  const targets: ProjectNode[][] = [kept];
  for (let source = sources.pop(); source; source = sources.pop()) {
    const target = targets.pop() as ProjectNode[];
    for (const node of source) {
      if (isHiddenPath(node.relativePath)) continue;
      const copy = copyOf(node);
      target.push(copy);
      if (copy.children && node.children && node.children.length > 0) {
        sources.push(node.children);
        targets.push(copy.children as ProjectNode[]);
      }
    }
  }
  return kept;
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
  return path === "" ? undefined : walk(tree, (node) => node.relativePath === path);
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

// Search text derived once per tree list, so that a search per keystroke scans one string. Each
// node in pre-order owns one segment: its lower-cased relative path, then its lower-cased name
// when that is not already the path's ending, each closed by NUL, which no file name holds. A
// query without NUL therefore matches inside one segment only. Trees are never changed in place,
// so a derived index cannot go stale.
interface SearchIndex {
  readonly nodes: readonly ProjectNode[];
  /** Where each node's segment begins in text. */
  readonly starts: Int32Array;
  readonly text: string;
}

const SEPARATOR = "\0";
const searchIndexes = new WeakMap<Tree, SearchIndex>();

/** An index derivation under way: the pre-order walk's pending nodes and what it has derived so far. */
interface PendingIndex {
  readonly stack: ProjectNode[];
  readonly nodes: ProjectNode[];
  readonly pieces: string[];
  readonly starts: number[];
  offset: number;
}

const pendingIndexes = new WeakMap<Tree, PendingIndex>();

/** Nodes derived between two looks at whether an incremental derivation should pause. */
const NODES_PER_CHECK = 512;

function startIndex(tree: Tree): PendingIndex {
  const stack: ProjectNode[] = [];
  for (let i = tree.length - 1; i >= 0; i -= 1) stack.push(tree[i] as ProjectNode);
  return { stack, nodes: [], pieces: [], starts: [], offset: 0 };
}

/** Derives the segments of up to limit more nodes in pre-order; true when the walk is done. */
function advanceIndex(pending: PendingIndex, limit: number): boolean {
  const { stack, nodes, pieces, starts } = pending;
  for (let count = 0; count < limit; count += 1) {
    const node = stack.pop();
    if (!node) return true;
    const path = node.relativePath.toLowerCase();
    const name = node.name.toLowerCase();
    const segment = path.endsWith(name) ? path + SEPARATOR : path + SEPARATOR + name + SEPARATOR;
    nodes.push(node);
    starts.push(pending.offset);
    pieces.push(segment);
    pending.offset += segment.length;
    const children = node.children;
    if (children) for (let i = children.length - 1; i >= 0; i -= 1) stack.push(children[i] as ProjectNode);
  }
  return stack.length === 0;
}

function finishIndex(tree: Tree, pending: PendingIndex): SearchIndex {
  const { nodes, pieces, starts } = pending;
  const index = { nodes, starts: Int32Array.from(starts), text: pieces.join("") };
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

// Indices of the matching nodes of the search under way; a list of the final length is then
// filled from it, which a long result list needs far less time for than growing one.
let matchScratch = new Int32Array(0);

function matches(node: ProjectNode, needle: string): boolean {
  return node.name.toLowerCase().includes(needle) || node.relativePath.toLowerCase().includes(needle);
}

/**
 * Every node, in pre-order at all depths, whose lower-cased name or relative path contains the
 * trimmed, lower-cased query. A blank query finds nothing.
 */
export function searchTree(tree: Tree, query: string): ProjectNode[] {
  const needle = query.trim().toLowerCase();
  if (needle === "") return [];
  const { nodes, starts, text } = searchIndexOf(tree);
  if (needle.includes(SEPARATOR)) return nodes.filter((node) => matches(node, needle));
  if (matchScratch.length < nodes.length) matchScratch = new Int32Array(nodes.length);
  let count = 0;
  let index = 0;
  for (let at = text.indexOf(needle); at !== -1; ) {
    index = segmentAt(starts, at, index);
    matchScratch[count++] = index;
    if (index + 1 >= starts.length) break;
    at = text.indexOf(needle, starts[index + 1]);
  }
  const results = new Array<ProjectNode>(count);
  for (let i = 0; i < count; i += 1) results[i] = nodes[matchScratch[i] as number] as ProjectNode;
  return results;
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
export function removeSelection(selection: readonly SelectedPath[], path: string): SelectedPath[] {
  return selection.filter((entry) => entry.relativePath !== path);
}

/** Removes the node's path when selected; otherwise appends it at the end. */
export function toggleSelection(selection: readonly SelectedPath[], node: ProjectNode): SelectedPath[] {
  return selection.some((entry) => entry.relativePath === node.relativePath)
    ? removeSelection(selection, node.relativePath)
    : [...selection, toSelectedPath(node)];
}

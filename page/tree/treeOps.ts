// Pure operations on the scanned project tree: hidden filter, lookup, path set, search, and the
// set and selection toggles. Trees are immutable values: nothing here changes its inputs.
import type { ProjectNode, SelectedPath } from "../shared/types";

type Tree = readonly ProjectNode[];

/** A piece that begins with "." and is longer than the dot alone, at the start or after a "/". */
const HIDDEN_PIECE = /(?:^|\/)\.[^/]/;

/** True when any piece of the relative path, ancestors included, is a dot name such as ".env". */
export function isHiddenPath(path: string): boolean {
  return HIDDEN_PIECE.test(path);
}

function withoutHidden(nodes: Tree): ProjectNode[] {
  const kept: ProjectNode[] = [];
  for (const node of nodes) {
    if (isHiddenPath(node.relativePath)) continue;
    const { children, ...fields } = node;
    kept.push(node.isDirectory ? { ...fields, children: withoutHidden(children ?? []) } : fields);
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

/** The relative paths of every node at every depth. */
export function collectTreePaths(tree: Tree): Set<string> {
  const paths = new Set<string>();
  walk(tree, (node) => {
    paths.add(node.relativePath);
    return false;
  });
  return paths;
}

interface SearchEntry {
  readonly node: ProjectNode;
  readonly name: string;
  readonly path: string;
}

// Lower-cased names and paths in pre-order, derived once per tree list so that a search per
// keystroke only compares text. Trees are never changed in place, so an entry cannot go stale.
const searchEntries = new WeakMap<Tree, readonly SearchEntry[]>();

function searchEntriesOf(tree: Tree): readonly SearchEntry[] {
  let entries = searchEntries.get(tree);
  if (!entries) {
    const built: SearchEntry[] = [];
    walk(tree, (node) => {
      built.push({ node, name: node.name.toLowerCase(), path: node.relativePath.toLowerCase() });
      return false;
    });
    entries = built;
    searchEntries.set(tree, entries);
  }
  return entries;
}

/**
 * Every node, in pre-order at all depths, whose lower-cased name or relative path contains the
 * trimmed, lower-cased query. A blank query finds nothing.
 */
export function searchTree(tree: Tree, query: string): ProjectNode[] {
  const needle = query.trim().toLowerCase();
  if (needle === "") return [];
  const results: ProjectNode[] = [];
  for (const entry of searchEntriesOf(tree)) {
    if (entry.name.includes(needle) || entry.path.includes(needle)) results.push(entry.node);
  }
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

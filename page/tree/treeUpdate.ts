// Merging a change the host reports into the tree the page holds. The host lists again only the
// folders that changed; each listing replaces that folder's entries. A sub-folder in a listing
// comes either with its own children (new, or listed again) or without them, which means "as
// before": the page keeps the children it has. Trees are immutable values; unchanged subtrees are
// shared with the old tree, so that nothing outside the changed folders is copied.
import type { HostFolderListing, HostListedNode } from "../shared/hostEvents";
import type { ProjectNode } from "../shared/types";

/** A node as a listing carries it: a folder's children may be left out, meaning "unchanged". */
export type ListedNode = HostListedNode;
/** One changed folder: its relative path ("" for the root) and its entries as listed now. */
export type FolderListing = HostFolderListing;

/** A listed node resolved against the node of the same path the page had (if any). */
function resolve(listed: ListedNode, before: ProjectNode | undefined): ProjectNode {
  if (!listed.isDirectory) {
    const { name, absolutePath, relativePath } = listed;
    return before && !before.isDirectory ? before : { name, absolutePath, relativePath, isDirectory: false };
  }
  const { name, absolutePath, relativePath, readError } = listed;
  const children =
    listed.children !== undefined
      ? resolveList(listed.children, before?.isDirectory ? before.children : undefined)
      : before?.isDirectory && before.readError === undefined && readError === undefined
        ? (before.children ?? [])
        : [];
  if (
    before?.isDirectory &&
    before.children === children &&
    before.readError === readError &&
    before.absolutePath === absolutePath
  ) {
    return before;
  }
  return readError === undefined
    ? { name, absolutePath, relativePath, isDirectory: true, children }
    : { name, absolutePath, relativePath, isDirectory: true, children, readError };
}

function resolveList(listed: readonly ListedNode[], before: readonly ProjectNode[] | undefined): readonly ProjectNode[] {
  const byName = new Map<string, ProjectNode>();
  for (const node of before ?? []) byName.set(node.name, node);
  const nodes = listed.map((node) => resolve(node, byName.get(node.name)));
  const unchanged = before !== undefined && before.length === nodes.length && nodes.every((node, i) => node === before[i]);
  return unchanged ? before : nodes;
}

/** The pieces of a relative path; none for the root. */
const piecesOf = (relativePath: string): string[] => (relativePath === "" ? [] : relativePath.split("/"));

/**
 * The tree with one folder's entries replaced by a listing. A listing for a folder the tree does
 * not hold (its parent's listing has not arrived, or it was removed) changes nothing.
 */
function mergeListing(tree: readonly ProjectNode[], listing: FolderListing): readonly ProjectNode[] {
  const pieces = piecesOf(listing.relativePath);
  const replace = (nodes: readonly ProjectNode[], depth: number): readonly ProjectNode[] | null => {
    if (depth === pieces.length) return resolveList(listing.nodes, nodes);
    const index = nodes.findIndex((node) => node.name === pieces[depth]);
    const folder = nodes[index];
    if (folder === undefined || !folder.isDirectory) return null;
    // A folder listed at last is readable now; one that is not listed cannot hold a listed one.
    const isTarget = depth + 1 === pieces.length;
    if (!isTarget && folder.readError !== undefined) return null;
    const children = replace(folder.children ?? [], depth + 1);
    if (children === null) return null;
    if (children === folder.children && folder.readError === undefined) return nodes;
    const { name, absolutePath, relativePath } = folder;
    const updated: ProjectNode = { name, absolutePath, relativePath, isDirectory: true, children };
    return nodes.map((node, i) => (i === index ? updated : node));
  };
  return replace(tree, 0) ?? tree;
}

/**
 * The tree after a change: each listing applied in order (a parent's before its sub-folders',
 * as the host sends them). The same tree when nothing changed.
 */
export function mergeTreeChange(tree: readonly ProjectNode[], listings: readonly FolderListing[]): readonly ProjectNode[] {
  let merged = tree;
  for (const listing of listings) merged = mergeListing(merged, listing);
  return merged;
}

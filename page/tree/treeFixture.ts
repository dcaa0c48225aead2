// Small trees for the tests of the tree operations and their users.
import { type FolderPlace, ScannedNode } from "../shared/scannedNode";
import type { ProjectNode } from "../shared/types";

/** A file node under the root "/p". */
export function file(relativePath: string): ProjectNode {
  const name = relativePath.slice(relativePath.lastIndexOf("/") + 1);
  return { name, absolutePath: `/p/${relativePath}`, relativePath, isDirectory: false };
}

/** A folder node under the root "/p" with the given children. */
export function folder(relativePath: string, children: ProjectNode[] = []): ProjectNode {
  return { ...file(relativePath), isDirectory: true, children };
}

/** The node and its subtree as plain records with every field, the absolute path included. */
export function plainNode(node: ProjectNode): ProjectNode {
  const { name, absolutePath, relativePath, isDirectory, children, readError } = node;
  if (!isDirectory) return { name, absolutePath, relativePath, isDirectory };
  return {
    name,
    absolutePath,
    relativePath,
    isDirectory,
    ...(children === undefined ? {} : { children: children.map(plainNode) }),
    ...(readError === undefined ? {} : { readError }),
  };
}

/**
 * The tree as a scan's answer is built: each node from its folder's path and its name, under the
 * root its absolute paths have. The tree's paths must follow its names.
 */
export function scanned(tree: readonly ProjectNode[], pathPrefix = ""): ProjectNode[] {
  const first = tree[0];
  const rootPrefix = first ? first.absolutePath.slice(0, first.absolutePath.length - first.relativePath.length) : "/p/";
  const place: FolderPlace = { rootPrefix, pathPrefix };
  return tree.map((node) => {
    const made = node.isDirectory
      ? new ScannedNode(place, node.name, scanned(node.children ?? [], `${node.relativePath}/`), node.readError)
      : new ScannedNode(place, node.name);
    if (made.relativePath !== node.relativePath || made.absolutePath !== node.absolutePath) {
      throw new Error(`${node.relativePath} does not follow its name`);
    }
    return made;
  });
}

// The nodes a scan's answer is built into. A large project has a million of them, so each holds
// as little as it can: its folder's place, shared with its siblings, and its name. Its relative
// and absolute paths are made from those when read, never stored. Passes over the whole tree read
// the folder's path and the name instead of the path, so that they make no string per node.
import type { ProjectNode } from "./types";

/** What the entries of one folder share. */
export interface FolderPlace {
  /** The project root with a trailing slash. */
  readonly rootPrefix: string;
  /** The folder's relative path and a slash; "" for the project's top entries. */
  readonly pathPrefix: string;
  /** Whether a piece of pathPrefix is a dot name, once worked out. */
  hiddenAbove?: boolean;
}

export class ScannedNode implements ProjectNode {
  readonly place: FolderPlace;
  readonly name: string;
  readonly isDirectory: boolean;
  // Set only on folders, so that a file has no such keys.
  declare readonly children?: readonly ProjectNode[];
  declare readonly readError?: string;

  constructor(place: FolderPlace, name: string, children?: readonly ProjectNode[], readError?: string) {
    this.place = place;
    this.name = name;
    this.isDirectory = children !== undefined;
    if (children !== undefined) {
      (this as { children?: readonly ProjectNode[] }).children = children;
      if (readError !== undefined) (this as { readError?: string }).readError = readError;
    }
  }

  /** The place's prefix followed by the name. */
  get relativePath(): string {
    return this.place.pathPrefix + this.name;
  }

  get absolutePath(): string {
    return this.place.rootPrefix + this.relativePath;
  }
}

/** The folder place of a node whose relative path is its place's prefix and its name; null for any other node. */
export function placeOf(node: ProjectNode): FolderPlace | null {
  return node instanceof ScannedNode ? node.place : null;
}

/** Whether the node's relative path is `path`, without making the path of a node made from its place. */
export function hasPath(node: ProjectNode, path: string): boolean {
  if (!(node instanceof ScannedNode)) return node.relativePath === path;
  const { name, place } = node;
  return (
    path.length === place.pathPrefix.length + name.length && path.endsWith(name) && path.startsWith(place.pathPrefix)
  );
}

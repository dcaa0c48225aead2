// The nodes a scan's answer is built into. A large project has a million of them, so each holds
// as little as it can: its relative path is made from its folder's path and its name (and stays a
// join of the two until something reads its text), and its absolute path is made only when asked.
// Passes over the whole tree read the folder and the name instead of the path, so that the text
// of every path is never written out at once.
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
  /** Always the place's prefix followed by the name. */
  readonly relativePath: string;
  readonly isDirectory: boolean;
  // Set only on folders, so that a file has no such keys.
  declare readonly children?: readonly ProjectNode[];
  declare readonly readError?: string;

  constructor(place: FolderPlace, name: string, children?: readonly ProjectNode[], readError?: string) {
    this.place = place;
    this.name = name;
    this.relativePath = place.pathPrefix + name;
    this.isDirectory = children !== undefined;
    if (children !== undefined) {
      (this as { children?: readonly ProjectNode[] }).children = children;
      if (readError !== undefined) (this as { readError?: string }).readError = readError;
    }
  }

  get absolutePath(): string {
    return this.place.rootPrefix + this.relativePath;
  }
}

/** The folder place of a node whose relative path is its place's prefix and its name; null for any other node. */
export function placeOf(node: ProjectNode): FolderPlace | null {
  return node instanceof ScannedNode ? node.place : null;
}

// The open project's changes on disk as the host reports them: each arrives as the host's
// "tree-event" notice holding one JSON text. Anything that is not a string holding a well-formed
// event is dropped (and logged), so a malformed or foreign notice changes nothing.
import { onHostEvent } from "./host";
import { isRecord } from "./storage";

/** A node as a changed folder's listing carries it; a folder without children is unchanged. */
export interface HostListedNode {
  readonly name: string;
  readonly absolutePath: string;
  readonly relativePath: string;
  readonly isDirectory: boolean;
  readonly children?: readonly HostListedNode[];
  readonly readError?: string;
}

export interface HostFolderListing {
  readonly relativePath: string;
  readonly nodes: readonly HostListedNode[];
}

export type HostEvent =
  | {
      readonly type: "treeChanged";
      readonly root: string;
      readonly listings: readonly HostFolderListing[];
      /** Files written or replaced; with manyModified, too many to name. */
      readonly modified: readonly string[];
      readonly manyModified: boolean;
    }
  | { readonly type: "liveUpdatesStopped"; readonly root: string }
  /** The project folder itself was deleted or moved away; watching has ended. */
  | { readonly type: "projectGone"; readonly root: string };

/** The fields every node the host sends has: its name, both paths and whether it is a folder. */
export function hasNodeFields(
  value: unknown,
): value is Record<string, unknown> & { name: string; absolutePath: string; relativePath: string; isDirectory: boolean } {
  return (
    isRecord(value) &&
    typeof value.name === "string" &&
    typeof value.absolutePath === "string" &&
    typeof value.relativePath === "string" &&
    typeof value.isDirectory === "boolean"
  );
}

function isListedNode(value: unknown): value is HostListedNode {
  return (
    hasNodeFields(value) &&
    (value.readError === undefined || (value.isDirectory && typeof value.readError === "string")) &&
    (value.children === undefined || (value.isDirectory && Array.isArray(value.children)))
  );
}

/** Every node at every depth, checked with a work list rather than the call stack. */
function areListedNodes(value: unknown): value is readonly HostListedNode[] {
  if (!Array.isArray(value)) return false;
  const lists: unknown[][] = [value];
  for (let list = lists.pop(); list; list = lists.pop()) {
    for (const node of list) {
      if (!isListedNode(node)) return false;
      if (node.children) lists.push(node.children as unknown[]);
    }
  }
  return true;
}

function isListing(value: unknown): value is HostFolderListing {
  return isRecord(value) && typeof value.relativePath === "string" && areListedNodes(value.nodes);
}

/** The event in `text`, or null when it is not one. */
export function parseHostEvent(text: unknown): HostEvent | null {
  if (typeof text !== "string") return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isRecord(value) || typeof value.root !== "string") return null;
  if (value.type === "liveUpdatesStopped" || value.type === "projectGone") {
    return { type: value.type, root: value.root };
  }
  if (
    value.type === "treeChanged" &&
    Array.isArray(value.listings) &&
    value.listings.every(isListing) &&
    Array.isArray(value.modified) &&
    value.modified.every((path) => typeof path === "string") &&
    typeof value.manyModified === "boolean"
  ) {
    return {
      type: "treeChanged",
      root: value.root,
      listings: value.listings as HostFolderListing[],
      modified: value.modified as string[],
      manyModified: value.manyModified,
    };
  }
  return null;
}

type Listener = (event: HostEvent) => void;

/** Calls `listener` with every well-formed host event until the returned function is called. */
export function listenToHost(listener: Listener): () => void {
  return onHostEvent("tree-event", (data) => {
    const event = parseHostEvent(data);
    if (event === null) {
      console.error("Dropped a malformed host event.");
      return;
    }
    listener(event);
  });
}

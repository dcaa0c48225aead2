// The open project's changes on disk as the host reports them: each arrives as the host's
// "tree-event" notice holding one JSON text. Anything that is not a string holding a well-formed
// event is dropped (and logged), so a malformed or foreign notice changes nothing.
import { onHostEvent } from "./host";
import { isRecord } from "./storage";

/** A node of a changed folder's listing, paths derived; a folder without children is unchanged. */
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

/** Entry counts of a compact listing: a file, and a folder the host did not enter. */
const FILE = -1;
const NOT_ENTERED = -2;

const isReadError = (pair: unknown): pair is [number, string] =>
  Array.isArray(pair) && pair.length === 2 && Number.isInteger(pair[0]) && typeof pair[1] === "string";

/**
 * The nodes of one compact listing (see the host's tree_change_json): entries depth-first, their
 * names joined by "/", a count for each (FILE, NOT_ENTERED, or how many of the folder's entries
 * follow) and [entry index, reason] for the folders that could not be read. Paths are derived
 * from the listed folder's. Null unless every piece fits together.
 */
function decodeListing(value: Record<string, unknown>, rootPrefix: string): HostListedNode[] | null {
  const { relativePath, names: joined, counts, readErrors } = value;
  if (typeof relativePath !== "string" || typeof joined !== "string" || !Array.isArray(counts) || !Array.isArray(readErrors)) {
    return null;
  }
  const names = counts.length === 0 ? [] : joined.split("/");
  if (names.length !== counts.length || (counts.length === 0 && joined !== "")) return null;
  const reasons = new Map<number, string>();
  for (const pair of readErrors) {
    if (!isReadError(pair)) return null;
    reasons.set(pair[0], pair[1]);
  }
  interface Frame {
    readonly nodes: HostListedNode[];
    readonly prefix: string;
    remaining: number;
  }
  const top: HostListedNode[] = [];
  const frames: Frame[] = [{ nodes: top, prefix: relativePath === "" ? "" : `${relativePath}/`, remaining: Infinity }];
  let reasonsUsed = 0;
  for (let i = 0; i < counts.length; i++) {
    const frame = frames[frames.length - 1] as Frame;
    const count = counts[i] as unknown;
    const name = names[i] as string;
    if (typeof count !== "number" || !Number.isInteger(count) || count < NOT_ENTERED || name === "") return null;
    const path = frame.prefix + name;
    const absolutePath = rootPrefix + path;
    const readError = reasons.get(i);
    frame.remaining--;
    if (count === FILE) {
      if (readError !== undefined) return null;
      frame.nodes.push({ name, absolutePath, relativePath: path, isDirectory: false });
    } else {
      const node: { -readonly [K in keyof HostListedNode]: HostListedNode[K] } = {
        name,
        absolutePath,
        relativePath: path,
        isDirectory: true,
      };
      if (readError !== undefined) {
        node.readError = readError;
        reasonsUsed++;
      }
      if (count !== NOT_ENTERED) {
        const children: HostListedNode[] = [];
        node.children = children;
        if (count > 0) frames.push({ nodes: children, prefix: `${path}/`, remaining: count });
      }
      frame.nodes.push(node);
    }
    // Close every folder whose last entry this was.
    while (frames.length > 1 && (frames[frames.length - 1] as Frame).remaining === 0) frames.pop();
  }
  return frames.length === 1 && reasonsUsed === reasons.size ? top : null;
}

function decodeListings(values: unknown[], root: string): HostFolderListing[] | null {
  const rootPrefix = root.endsWith("/") ? root : `${root}/`;
  const listings: HostFolderListing[] = [];
  for (const value of values) {
    if (!isRecord(value)) return null;
    const nodes = decodeListing(value, rootPrefix);
    if (nodes === null) return null;
    listings.push({ relativePath: value.relativePath as string, nodes });
  }
  return listings;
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
    Array.isArray(value.modified) &&
    value.modified.every((path) => typeof path === "string") &&
    typeof value.manyModified === "boolean"
  ) {
    const listings = decodeListings(value.listings, value.root);
    if (listings === null) return null;
    return {
      type: "treeChanged",
      root: value.root,
      listings,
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

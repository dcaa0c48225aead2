// The four host commands the page uses, each checking the shape of its answer. A failure
// rejects with the host's message text, or with a description of the unexpected answer.
import { invoke } from "../shared/host";
import { hasNodeFields } from "../shared/hostEvents";
import { isRecord } from "../shared/storage";
import type { IgnoreRules } from "../settings/appSettings";
import type { FilePreview, ProjectNode } from "../shared/types";
import { decodeCompactTree } from "./compactTree";

function isProjectNode(value: unknown): value is ProjectNode {
  return (
    hasNodeFields(value) &&
    (value.isDirectory ? Array.isArray(value.children) : value.children === undefined)
  );
}

function isFilePreview(value: unknown): value is FilePreview {
  return (
    isRecord(value) &&
    typeof value.relativePath === "string" &&
    typeof value.content === "string" &&
    typeof value.byteLength === "number" &&
    typeof value.isTruncated === "boolean" &&
    typeof value.version === "string" &&
    (value.lineSeparator === "\n" || value.lineSeparator === "\r\n" || value.lineSeparator === "\r") &&
    typeof value.canEdit === "boolean"
  );
}

/**
 * The chosen folder's absolute path, or null when the user cancelled the picker. The picker
 * opens beside `nearFolder` (the last project's root) when one is given.
 */
export async function selectProjectRoot(nearFolder: string | null = null): Promise<string | null> {
  const answer = await invoke<unknown>("select_project_root", nearFolder === null ? {} : { nearFolder });
  if (answer === null || answer === undefined) return null;
  if (typeof answer !== "string") throw new TypeError("select_project_root answered with no path text.");
  return answer === "" ? null : answer;
}

export interface TreeRead {
  /** Names the scan so that readScanProgress and cancelScan can reach it while it runs. */
  readonly scanId?: string;
  /** Checked while a large answer is turned into nodes; true stops that work. */
  readonly isCancelled?: () => boolean;
  /** Lists only this many levels of folders; the folders below come with no entries. */
  readonly levels?: 1 | 2;
}

/**
 * The project's top-level nodes. Inside the host the answer comes in the compact form and is
 * built into nodes a slice at a time; a JSON answer has only its top level checked: the tree of
 * a large project has tens of thousands of nodes, and the host builds every level the same way.
 */
export async function readProjectTree(
  rootPath: string,
  ignoreRules: IgnoreRules,
  read: TreeRead = {},
): Promise<readonly ProjectNode[]> {
  const scan = read.scanId === undefined ? {} : { scanId: read.scanId };
  const levels = read.levels === undefined ? {} : { levels: String(read.levels) };
  const answer = await invoke<unknown>("read_project_tree", {
    rootPath,
    ignoreRules,
    answerForm: "compact",
    ...scan,
    ...levels,
  });
  if (answer instanceof ArrayBuffer) {
    return decodeCompactTree(answer, read.isCancelled ? { isCancelled: read.isCancelled } : {});
  }
  if (!Array.isArray(answer) || !answer.every(isProjectNode)) {
    throw new TypeError("read_project_tree answered with no list of project nodes.");
  }
  return answer;
}

/** Entries the scan has listed so far, or null once it has ended (or never started). */
export async function readScanProgress(scanId: string): Promise<number | null> {
  const answer = await invoke<unknown>("read_scan_progress", { scanId });
  if (answer === null || answer === undefined) return null;
  if (!isRecord(answer) || typeof answer.entries !== "number") {
    throw new TypeError("read_scan_progress answered with no entry count.");
  }
  return answer.entries;
}

/** Asks the host to stop the scan; its read_project_tree then fails. */
export async function cancelScan(scanId: string): Promise<void> {
  await invoke<unknown>("cancel_scan", { scanId });
}

export async function readFilePreview(rootPath: string, relativePath: string): Promise<FilePreview> {
  const answer = await invoke<unknown>("read_file_preview", { rootPath, relativePath });
  if (!isFilePreview(answer)) throw new TypeError("read_file_preview answered with no file preview.");
  return answer;
}

export interface FileSave {
  readonly rootPath: string;
  readonly relativePath: string;
  /** The whole new text, with the file's own line separators. */
  readonly content: string;
  /** The version the text was read at; the host refuses the save if the file has changed since. */
  readonly expectedVersion: string;
}

/** Saves a file's text and answers the file as read back after the save. */
export async function writeFileText(save: FileSave): Promise<FilePreview> {
  const { rootPath, relativePath, content, expectedVersion } = save;
  const answer = await invoke<unknown>("write_file_text", { rootPath, relativePath, content, expectedVersion });
  if (!isFilePreview(answer)) throw new TypeError("write_file_text answered with no file preview.");
  return answer;
}

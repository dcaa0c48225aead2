// An in-memory stand-in for the desktop host, for component tests of the workspace: projects by
// root path, a folder picker with queued answers, file contents for previews and saves, and the window
// operations it was asked for.
import type { FilePreview, ProjectNode } from "../shared/types";

export interface FakeHost {
  /** Scanned trees by root path; a missing root fails like a vanished folder. */
  projects: Map<string, ProjectNode[]>;
  /** Answers of the folder picker, one per call; null is a cancel, an Error a failure. */
  pickerAnswers: (string | null | Error)[];
  /** File contents by "root|relativePath"; a missing file fails with the host's message. */
  files: Map<string, string>;
  /** Folders that launches asked to open, taken one per take_open_request. */
  openRequests: string[];
  /**
   * Roots whose scan (of every level; a read of the first levels answers at once) runs until `cancel_scan` names it (it then fails with the host's cancel
   * message) or `finishScans` is called, reporting `heldEntries` as its progress meanwhile.
   */
  heldRoots: Set<string>;
  heldEntries: number;
  finishScans(): void;
  /** Every command with its arguments, in call order. */
  calls: { command: string; args: Record<string, unknown> }[];
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
}

/** A version token that changes with the content, like the host's; the page treats it as opaque. */
function versionOf(content: string): string {
  let hash = 5381;
  for (let i = 0; i < content.length; i += 1) hash = (hash * 33 + content.charCodeAt(i)) >>> 0;
  return `${new TextEncoder().encode(content).length}:${hash}`;
}

function preview(relativePath: string, content: string): FilePreview {
  return {
    relativePath,
    content,
    byteLength: new TextEncoder().encode(content).length,
    isTruncated: false,
    version: versionOf(content),
    lineSeparator: "\n",
    canEdit: true,
  };
}

/** The first `levels` levels of folders of `nodes`: the folders below come with no entries, as the host answers them. */
function firstLevels(nodes: readonly ProjectNode[], levels: number): ProjectNode[] {
  return nodes.map((node) =>
    node.isDirectory ? { ...node, children: levels > 1 ? firstLevels(node.children ?? [], levels - 1) : [] } : node,
  );
}

interface HeldScan {
  finish(): void;
  cancel(): void;
}

export function createFakeHost(): FakeHost {
  const held = new Map<string, HeldScan>();
  const host: FakeHost = {
    projects: new Map(),
    pickerAnswers: [],
    files: new Map(),
    openRequests: [],
    heldRoots: new Set(),
    heldEntries: 0,
    finishScans() {
      for (const scan of held.values()) scan.finish();
      held.clear();
    },
    calls: [],
    async invoke(command, args = {}) {
      host.calls.push({ command, args });
      switch (command) {
        case "select_project_root": {
          const answer = host.pickerAnswers.shift() ?? null;
          if (answer instanceof Error) throw answer.message;
          return answer;
        }
        case "read_project_tree": {
          const root = String(args.rootPath);
          if (args.levels !== undefined) {
            const tree = host.projects.get(root);
            if (!tree) throw "Project folder does not exist.";
            return firstLevels(tree, Number(args.levels));
          }
          if (host.heldRoots.has(root)) {
            await new Promise<void>((resolve, reject) =>
              held.set(String(args.scanId), { finish: resolve, cancel: () => reject("The scan was cancelled.") }),
            );
          }
          const tree = host.projects.get(root);
          if (!tree) throw "Project folder does not exist.";
          return tree;
        }
        case "read_scan_progress":
          return held.has(String(args.scanId)) ? { entries: host.heldEntries } : null;
        case "cancel_scan":
          held.get(String(args.scanId))?.cancel();
          held.delete(String(args.scanId));
          return null;
        case "read_file_preview": {
          const relativePath = String(args.relativePath);
          const content = host.files.get(`${String(args.rootPath)}|${relativePath}`);
          if (content === undefined) throw "Could not open file: No such file or directory";
          return preview(relativePath, content);
        }
        case "write_file_text": {
          const key = `${String(args.rootPath)}|${String(args.relativePath)}`;
          const content = host.files.get(key);
          if (content === undefined) throw "Could not save file: No such file or directory";
          if (versionOf(content) !== args.expectedVersion) throw "File changed on disk. Reload before saving.";
          host.files.set(key, String(args.content));
          return preview(String(args.relativePath), String(args.content));
        }
        default:
          if (command === "window:take_open_request") return host.openRequests.shift() ?? null;
          if (command.startsWith("window:")) return command === "window:is_maximized" ? false : null;
          throw `Unknown command: ${command}`;
      }
    },
  };
  return host;
}

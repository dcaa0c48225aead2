// Records the host sends to the page, and the SelectedPath record made from them.

/** One file or folder of a scanned project. Folders carry `children`; files have no such key. */
export interface ProjectNode {
  readonly name: string;
  readonly absolutePath: string;
  /** Relative to the project root, "/" as separator; the node's identity on the page. */
  readonly relativePath: string;
  readonly isDirectory: boolean;
  readonly children?: readonly ProjectNode[];
  /** Folders that could not be listed: the system's reason ("Permission denied"); they have no children. */
  readonly readError?: string;
}

/**
 * Where a context menu opens and how its request is stopped: a pointer event, or a row's place
 * for a menu opened from the keyboard.
 */
export interface MenuAnchor {
  readonly clientX: number;
  readonly clientY: number;
  preventDefault(): void;
  stopPropagation(): void;
}

/** The line separators a previewed file can have. */
export type LineSeparator = "\r\n" | "\r" | "\n";

/** One file as read for preview or after a save. */
export interface FilePreview {
  readonly relativePath: string;
  readonly content: string;
  readonly byteLength: number;
  readonly isTruncated: boolean;
  /** Size, ":", modification time in nanoseconds; compared as a whole string. */
  readonly version: string;
  readonly lineSeparator: LineSeparator;
  readonly canEdit: boolean;
}

/** A ticked file or folder: the four fields copied from its ProjectNode. */
export interface SelectedPath {
  readonly name: string;
  readonly relativePath: string;
  readonly absolutePath: string;
  readonly isDirectory: boolean;
}

/** How a file is opened in the preview drawer: shown, or straight in the editor. */
export type OpenMode = "preview" | "edit";

/** What the preview drawer shows. */
export type PreviewState =
  | { readonly status: "loading"; readonly node: ProjectNode }
  | { readonly status: "ready"; readonly node: ProjectNode; readonly file: FilePreview }
  | { readonly status: "error"; readonly node: ProjectNode; readonly message: string };

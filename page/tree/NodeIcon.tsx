// The icon at the start of every row that shows a path: a folder, open or closed, or the
// file's kind icon, with the kind's class for the styling to colour.
import { Folder, FolderOpen } from "lucide-react";
import { classifyFile } from "./fileKinds";
import { FileIcon } from "./fileIcons";

export interface NodeIconProps {
  name: string;
  relativePath: string;
  isDirectory: boolean;
  isOpen?: boolean;
  /** CSS pixels; 16 for folders and 15 for files when not given. */
  size?: number;
}

export function NodeIcon({ name, relativePath, isDirectory, isOpen = false, size }: NodeIconProps) {
  if (isDirectory) {
    const Icon = isOpen ? FolderOpen : Folder;
    return (
      <span className={isOpen ? "node-icon folder-icon open" : "node-icon folder-icon"} aria-hidden="true">
        <Icon size={size ?? 16} strokeWidth={2} aria-hidden="true" focusable="false" />
      </span>
    );
  }
  const { kind, icon } = classifyFile(name, relativePath);
  return (
    <span className={`node-icon file-icon file-kind-${kind}`} aria-hidden="true">
      <FileIcon icon={icon} size={size ?? 15} />
    </span>
  );
}

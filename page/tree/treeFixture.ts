// Small trees for the tests of the tree operations and their users.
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

// A generated project tree for the benchmarks: nested source-like folders with a few hidden
// entries, built deterministically so that runs compare.
import type { ProjectNode } from "../shared/types";

const FOLDER_WORDS = ["src", "components", "lib", "utils", "services", "models", "tests", "docs", "api", "core"];
const FILE_WORDS = ["index", "Button", "helpers", "config", "README", "types", "store", "Menu", "client", "schema"];
const EXTENSIONS = [".ts", ".tsx", ".md", ".json", ".css", ".py", ".rs", ".go"];

/**
 * A tree of exactly `count` nodes, as the page receives it (parsed from JSON text): each folder
 * holds up to 12 files and 4 folders, down to depth 7.
 */
export function generateTree(count: number): ProjectNode[] {
  let made = 0;
  let serial = 0;
  const next = () => (serial = (serial * 1103515245 + 12345) % 2147483648);

  function level(parent: string, depth: number, budget: number): ProjectNode[] {
    const nodes: ProjectNode[] = [];
    const folders = depth < 7 ? 4 : 0;
    for (let i = 0; i < 12 + folders && made < count && nodes.length < budget; i += 1) {
      const isDirectory = i < folders;
      const hidden = next() % 50 === 0;
      const base = isDirectory
        ? `${FOLDER_WORDS[next() % FOLDER_WORDS.length]}-${made}`
        : `${FILE_WORDS[next() % FILE_WORDS.length]}-${made}${EXTENSIONS[next() % EXTENSIONS.length]}`;
      const name = hidden ? `.${base}` : base;
      const relativePath = parent === "" ? name : `${parent}/${name}`;
      made += 1;
      const node = { name, absolutePath: `/home/user/project/${relativePath}`, relativePath, isDirectory };
      nodes.push(isDirectory ? { ...node, children: [] as ProjectNode[] } : node);
    }
    for (const node of nodes) {
      if (node.children) (node.children as ProjectNode[]).push(...level(node.relativePath, depth + 1, Infinity));
    }
    return nodes;
  }

  const tree: ProjectNode[] = [];
  while (made < count) tree.push(...level("", 0, Infinity));
  return JSON.parse(JSON.stringify(tree)) as ProjectNode[];
}

// The PSS of a process and every process below it, from /proc.
import { readdir, readFile } from "node:fs/promises";

async function processTable() {
  const table = new Map();
  for (const name of await readdir("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    const statText = await readFile(`/proc/${name}/stat`, "utf8").catch(() => null);
    if (!statText) continue;
    // pid (comm) state ppid ...: comm may hold spaces and parentheses, so split after the last ")".
    const close = statText.lastIndexOf(")");
    const comm = statText.slice(statText.indexOf("(") + 1, close);
    const ppid = Number(statText.slice(close + 2).split(" ")[1]);
    table.set(Number(name), { comm, ppid });
  }
  return table;
}

/** PSS in KiB of `pid` and every process below it, by process name. */
export async function treePss(pid) {
  const table = await processTable();
  const tree = [pid];
  for (let i = 0; i < tree.length; i++) {
    for (const [child, { ppid }] of table) if (ppid === tree[i]) tree.push(child);
  }
  const byName = {};
  for (const member of tree) {
    const rollup = await readFile(`/proc/${member}/smaps_rollup`, "utf8").catch(() => "");
    const pss = Number(/^Pss:\s+(\d+) kB/m.exec(rollup)?.[1] ?? 0);
    const name = table.get(member)?.comm ?? String(member);
    byName[name] = (byName[name] ?? 0) + pss;
  }
  return byName;
}


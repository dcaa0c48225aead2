// The measuring half of bench/open (which provides the X display, the project and the command
// line's own time): starts the application once and, ROUNDS times, opens PROJECT through the
// folder picker. Per round, inside the page with performance.now(): from the picker's answer
// (Enter in the picker) to the first frame with a tree row, the longest gap of a 4 ms timer chain
// over that span (the longest page task, within a few ms), and the scan counts the page showed.
// Then: the PSS of the application's processes with the tree shown, after the first open and
// after the last; once, Escape while a scan runs (keydown to the host's cancelled answer), and,
// when COPY is given, a path group of COPY paths applied (from the stored groups, or through the
// panel's action when too large to store) and copied, read back with xclip and compared.
import { readdir } from "node:fs/promises";
import { join } from "node:path";
import { makeTemp, removeTemp, spawnApp } from "../e2e/lib/app.js";
import { poll } from "../e2e/lib/wait.js";
import {
  choose,
  chooseInPicker,
  click,
  clipboardText,
  css,
  find,
  groupsKey,
  openButton,
  workspaceMounted,
} from "../e2e/lib/workspace.js";
import { treePss } from "./pss.mjs";

const [project, roundsText, copyText] = process.argv.slice(2);
const rounds = Number(roundsText ?? 3);
const copyCount = Number(copyText ?? 0);

const HOOKS = `
  if (window.__open) return;
  const bench = (window.__open = { opens: [], current: null });
  const handler = window.webkit.messageHandlers.tessarel;
  bench.handler = handler;
  const post = handler.postMessage;
  const treeRow = () => document.querySelector('.tree-list[aria-label="Project tree"] .tree-row');
  let beat = null;
  const heartbeat = (record) => {
    let last = performance.now();
    const tick = () => {
      const now = performance.now();
      const gap = now - last;
      record.longestGap = Math.max(record.longestGap, gap);
      if (!record.frame) record.longestGapToFirst = Math.max(record.longestGapToFirst, gap);
      if (gap >= 50) record.gaps.push([last - record.picked, gap]);
      last = now;
      if (!record.wholeFrame) beat = setTimeout(tick, 4);
    };
    beat = setTimeout(tick, 4);
  };
  handler.postMessage = function (message) {
    const sent = performance.now();
    const reply = post.call(this, message);
    if (message.command === "select_project_root") {
      reply.then((root) => {
        if (typeof root !== "string") return;
        const record = { picked: performance.now(), longestGap: 0, longestGapToFirst: 0, counts: [], gaps: [] };
        bench.current = record;
        bench.opens.push(record);
        heartbeat(record);
        const observer = new MutationObserver(() => {
          const count = document.querySelector(".scan-count")?.textContent;
          if (count && record.counts.at(-1)?.text !== count) record.counts.push({ at: performance.now(), text: count });
          if (!treeRow()) return;
          if (record.dom === undefined) {
            record.dom = performance.now();
            requestAnimationFrame(() => { record.frame = performance.now(); });
          }
          // The whole tree: rows with no scan running any more.
          if (document.querySelector(".scan-status")) return;
          observer.disconnect();
          record.wholeDom = performance.now();
          requestAnimationFrame(() => { record.wholeFrame = performance.now(); });
        });
        observer.observe(document.body, { childList: true, subtree: true, characterData: true });
      });
    }
    if (message.command === "read_project_tree" && message.args?.levels !== undefined) {
      const record = bench.current;
      if (record) record.firstSent = sent;
      reply.then(() => { if (record) record.firstReplied = performance.now(); }, () => {});
    }
    if (message.command === "read_project_tree" && message.args?.levels === undefined) {
      const record = bench.current;
      reply.then(
        () => { if (record) record.replied = performance.now(); },
        (error) => { if (record) { record.replied = performance.now(); record.error = String(error?.message ?? error); } },
      );
    }
    return reply;
  };
  window.addEventListener("keydown", (event) => {
    if (event.key === "Escape" && bench.current) bench.current.escape = performance.now();
  }, true);
`;

const open = (app, expression) => app.script(`return window.__open.${expression}`);
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const ms = (value) => `${value.toFixed(0)} ms`;

async function pick(app) {
  await chooseInPicker(app, () => click(app, openButton), project);
}

async function openRound(app, index) {
  await pick(app);
  return poll("the tree to be shown", async () => {
    const record = (await open(app, "opens"))[index];
    return record?.wholeFrame !== undefined ? record : undefined;
  }, { timeout: 600_000, interval: 100 });
}

// Up to `count` project-relative file paths, leaving out the folders the scan leaves out.
const IGNORED = new Set([".git", ".svn", ".hg", "node_modules", "dist", "build", "target", "coverage", ".next",
  ".nuxt", ".turbo", ".cache", ".venv", "venv", "env", "__pycache__", ".pytest_cache", ".mypy_cache",
  ".ruff_cache", ".idea", ".vscode", ".DS_Store"]);
// Applies a path group through the selection panel's own action, found on its React properties:
// for a group larger than the page's storage can hold, which no control can tick in one gesture.
// The group is handed to the page beforehand in slices (WebDriver's arguments are slow to pass in
// one piece of tens of MB); the time is taken in the page, from the call to the first frame after
// the panel counts the paths.
const APPLY_GROUP = `
  const [count, done] = arguments;
  const panel = document.querySelector(".selected-panel");
  let fiber = panel[Object.keys(panel).find((key) => key.startsWith("__reactFiber$"))];
  while (fiber && !fiber.memoizedProps?.onApplyPathGroup) fiber = fiber.return;
  const group = window.__benchGroup;
  delete window.__benchGroup;
  const heading = () => document.querySelector(".selected-panel .panel-heading p")?.textContent ?? "";
  const start = performance.now();
  fiber.memoizedProps.onApplyPathGroup(group);
  const called = performance.now();
  const check = () => {
    if (heading() !== count + " paths") { setTimeout(check, 5); return; }
    const shown = performance.now();
    requestAnimationFrame(() => done({ script: called - start, shown: shown - start, frame: performance.now() - start }));
  };
  check();
`;
const HAND_OVER = `
  const [slice, last] = arguments;
  const held = (window.__benchSlices ??= []);
  held.push(...slice);
  if (last) { window.__benchGroup = { ...last, paths: held }; delete window.__benchSlices; }
  return held.length;
`;
// Copy Paths clicked in the page; the time to the first frame with the copied message.
const COPY_PATHS = `
  const [text, done] = arguments;
  const button = [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Copy Paths");
  const start = performance.now();
  button.click();
  const called = performance.now();
  const check = () => {
    if (!document.querySelector(".copy-status")?.textContent.includes(text)) { setTimeout(check, 5); return; }
    const shown = performance.now();
    requestAnimationFrame(() => done({ script: called - start, shown: shown - start, frame: performance.now() - start }));
  };
  check();
`;

async function filePaths(count) {
  const paths = [];
  const pending = [""];
  while (pending.length > 0 && paths.length < count) {
    const folder = pending.pop();
    for (const entry of await readdir(join(project, folder), { withFileTypes: true })) {
      const relative = folder === "" ? entry.name : `${folder}/${entry.name}`;
      if (entry.isDirectory() && !IGNORED.has(entry.name)) pending.push(relative);
      else if (entry.isFile() && entry.name !== "Thumbs.db" && entry.name !== ".DS_Store" && paths.length < count) {
        paths.push(relative);
      }
    }
  }
  return paths;
}

const dataDir = await makeTemp("bench-open");
const app = await spawnApp({ dataDir });
const records = [];
let pss = null;
let firstPss = null;
let cancel = null;
let copy = null;
try {
  await workspaceMounted(app);
  let groupPaths = [];
  let stored = false;
  let bigGroup = null;
  if (copyCount > 0) {
    groupPaths = await filePaths(copyCount);
    const group = {
      id: "path-group:bench",
      name: "bench copy",
      aliases: [],
      paths: groupPaths.map((relativePath) => ({
        name: relativePath.split("/").pop(),
        relativePath,
        absolutePath: `${project}/${relativePath}`,
        isDirectory: false,
      })),
      createdAt: "",
      updatedAt: "",
    };
    // The page's storage holds a few MB: a larger group is applied later through the panel's own action.
    stored = await app
      .script("localStorage.setItem(arguments[0], arguments[1]); return true", groupsKey(project), JSON.stringify([group]))
      .catch(() => false);
    if (!stored) bigGroup = group;
  }
  await app.script(HOOKS);
  for (let round = 0; round < rounds; round++) {
    const record = await openRound(app, round);
    records.push(record);
    console.log(
      `round ${round + 1}: Enter to first tree row ${ms(record.frame - record.picked)}, to the whole tree` +
        ` ${ms(record.wholeFrame - record.picked)} (host answered after ${ms(record.replied - record.picked)});` +
        ` longest page task about ${ms(record.longestGapToFirst)} to the first row, ${ms(record.longestGap)} to the whole tree;` +
        ` counts shown: ${record.counts.map((c) => c.text).join(", ") || "none"}`,
    );
    const at = (time) => (time === undefined ? "-" : ms(time - record.picked));
    console.log(
      `  first levels asked at ${at(record.firstSent)}, answered at ${at(record.firstReplied)}, rows in the page at` +
        ` ${at(record.dom)}, painted at ${at(record.frame)}; whole tree in the page at ${at(record.wholeDom)};` +
        ` page tasks of 50 ms or more (start after Enter, length): ` +
        `${record.gaps.map(([start, gap]) => `${ms(start)}+${ms(gap)}`).join(", ") || "none"}`,
    );
    await new Promise((resolve) => setTimeout(resolve, 1000));
    // Once opened, and after every later open of the same tree (each keeps the tree open before
    // it until its own whole tree is shown, so that a Cancel can go back to it).
    if (round === 0) firstPss = await treePss(app.pid);
  }
  pss = await treePss(app.pid);

  // Escape while the scan runs: from the key to the host's answer, which is the cancel message
  // once the walk has stopped.
  const index = rounds;
  await pick(app);
  const running = await poll("the scan's count", async () => {
    const record = (await open(app, "opens"))[index];
    return record && (record.counts.length > 0 || record.replied !== undefined) ? record : undefined;
  }, { timeout: 600_000, interval: 20 });
  if (running.replied === undefined) {
    await app.driver.actions().sendKeys("\uE00C").perform(); // Escape
    const stopped = await poll("the cancelled answer", async () => {
      const record = (await open(app, "opens"))[index];
      return record.replied !== undefined ? record : undefined;
    }, { timeout: 60_000, interval: 10 });
    cancel = { latency: stopped.replied - stopped.escape, answer: stopped.error ?? "the whole tree" };
  } else {
    cancel = { latency: null, answer: "the scan ended before its first count" };
  }

  if (copyCount > 0) {
    await poll("the previous project back", async () => (await app.script("return !!document.querySelector('.tree-row')")) || undefined);
    let applied;
    if (stored) {
      const start = Date.now();
      await click(app, css(".path-group-button"));
      await poll("the group applied", async () =>
        (await app.script("return document.querySelector('.selected-panel .panel-heading p')?.textContent ?? ''")) ===
          `${groupPaths.length} paths` || undefined,
      { timeout: 600_000 });
      applied = { frame: Date.now() - start };
    } else {
      const { paths, ...rest } = bigGroup;
      for (let from = 0; from < paths.length; from += 5000) {
        const last = from + 5000 >= paths.length ? rest : null;
        await app.script(HAND_OVER, paths.slice(from, from + 5000), last);
      }
      await app.driver.manage().setTimeouts({ script: 600_000 });
      applied = await app.asyncScript(APPLY_GROUP, groupPaths.length);
    }
    await app.driver.manage().setTimeouts({ script: 600_000 });
    const copiedTimes = await app.asyncScript(COPY_PATHS, `Copied ${groupPaths.length} paths`);
    const text = await clipboardText();
    const lines = text.split("\n");
    const expected = new Set(groupPaths.map((path) => `- ${path}`));
    const got = new Set(lines.slice(1));
    const same = lines[0] === "Relevant project paths:" && got.size === expected.size && [...expected].every((l) => got.has(l));
    // Copy again as a user would after a pause: the format changed away and back (each change
    // starts the text anew), a second to let the page make the text ahead, then Copy Paths.
    await poll("the copy status to clear", async () =>
      !(await app.script("return document.querySelector('.copy-status')?.textContent ?? ''")).includes("Copied") || undefined,
    { timeout: 60_000 });
    await choose(app, css(".copy-controls select"), "raw");
    await choose(app, css(".copy-controls select"), "agent_context");
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const againTimes = await app.asyncScript(COPY_PATHS, `Copied ${groupPaths.length} paths`);
    const againSame = (await clipboardText()) === text;
    copy = { paths: groupPaths.length, applied, copied: copiedTimes, same, bytes: text.length, again: againTimes, againSame };
  }
} finally {
  await app.quit();
  await removeTemp(dataDir);
}

const opens = records.map((r) => r.frame - r.picked);
const gaps = records.map((r) => r.longestGap);
const wholes = records.map((r) => r.wholeFrame - r.picked);
console.log(`\nproject: ${project}`);
console.log(`Enter to first tree row: median ${ms(median(opens))}, max ${ms(Math.max(...opens))}`);
console.log(`Enter to the whole tree shown: median ${ms(median(wholes))}, max ${ms(Math.max(...wholes))}`);
console.log(`longest page task (timer gap) from Enter to the whole tree shown: median ${ms(median(gaps))}, max ${ms(Math.max(...gaps))}`);
const updates = records.map((r) => r.counts.length);
console.log(`scan counts shown per open: ${updates.join(", ")}`);
const pssText = (byName) =>
  `${Object.entries(byName).map(([k, v]) => `${k} ${(v / 1024).toFixed(0)} MB`).join(", ")};` +
  ` total ${(Object.values(byName).reduce((a, b) => a + b, 0) / 1024).toFixed(0)} MB`;
console.log(`PSS with the tree shown after the first open: ${pssText(firstPss)}`);
console.log(`PSS with the tree shown after open ${rounds} of the same tree: ${pssText(pss)}`);
console.log(`Escape during the scan: ${cancel.latency === null ? cancel.answer : `${ms(cancel.latency)} to the host's answer (${cancel.answer})`}`);
if (copy) {
  const times = (t) => (t.script === undefined ? ms(t.frame) : `${ms(t.frame)} to the next frame (script ${ms(t.script)}, shown after ${ms(t.shown)})`);
  console.log(`copy: ${copy.paths} paths applied from a group in ${times(copy.applied)}; copied in ${times(copy.copied)};` +
    ` clipboard ${(copy.bytes / 1e6).toFixed(1)} MB, ${copy.same ? "every path read back with xclip" : "MISMATCH on the clipboard"}`);
  console.log(`copy after a pause of 1 s (the text made ahead): ${times(copy.again)};` +
    ` ${copy.againSame ? "the same text read back with xclip" : "MISMATCH on the clipboard"}`);
}
console.log(`OPEN_MEDIAN_MS=${median(opens).toFixed(1)}`);

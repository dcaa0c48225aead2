// The measuring half of bench/workspace (which provides the X display and the project): starts
// the application once and, ROUNDS times, opens the project through the folder picker, types a
// query into the search box one character at a time and deletes it again, and expands and
// collapses the widest top-level folder. Every time is taken inside the page with
// performance.now(), by listeners and wrappers installed before each action (HOOKS).
import { makeTemp, removeTemp, spawnApp } from "../e2e/lib/app.js";
import { poll } from "../e2e/lib/wait.js";
import { chooseInPicker, click, css, find, openButton, workspaceMounted } from "../e2e/lib/workspace.js";

const [project, roundsText] = process.argv.slice(2);
const rounds = Number(roundsText ?? 5);
const QUERY = "config";
const BACKSPACE = "\uE003"; // the WebDriver key code

// Installed once in the page. The answer of read_project_tree is the moment the page holds the
// answer: the bridge reply itself, the JSON fetched through a handle, or the compact tree's bytes
// fetched through a handle (the page then builds its nodes in slices, which counts in "answer to
// tree shown"). The tree counts as shown at the first frame after its rows are in the
// document. A keystroke and a click are timed from the start of their first event (keydown,
// mousedown) to the end of the event that React handles (input, click), which runs after React's
// own listener and the render it flushes; then to the start of the next frame.
const HOOKS = `
  if (window.__bench) return;
  const bench = (window.__bench = { opens: [], keys: [], clicks: [], open: null, key: null, click: null });
  const handler = window.webkit.messageHandlers.tessarel;
  bench.handler = handler; // keeps this script object, and so the wrapper, alive
  const post = handler.postMessage;
  const nextFrame = (record, settle) => requestAnimationFrame(() => {
    record.frame = performance.now();
    settle?.();
  });
  const treeShown = () => document.querySelector('.tree-list[aria-label="Project tree"] .tree-row');
  const answered = (open, tree) => {
    open.answered = performance.now();
    bench.tree = tree;
    const observer = new MutationObserver(() => {
      if (!treeShown()) return;
      observer.disconnect();
      open.dom = performance.now();
      nextFrame(open);
    });
    observer.observe(document.body, { childList: true, subtree: true });
  };
  handler.postMessage = function (message) {
    const sent = performance.now();
    return post.call(this, message).then((value) => {
      if (message.command === "read_project_tree") {
        const bytes = typeof value?.$tessarelBytes === "string";
        const open = { sent, replied: performance.now(), bytes, viaHandle: bytes || typeof value?.$tessarelAnswer === "string" };
        bench.opens.push(open);
        bench.open = open;
        if (!open.viaHandle) answered(open, value);
      }
      return value;
    });
  };
  const fetchOriginal = window.fetch;
  window.fetch = function (...args) {
    return fetchOriginal.apply(this, args).then((response) => {
      const open = bench.open;
      if (open?.viaHandle && open.answered === undefined) {
        open.size = Number(response.headers.get("content-length"));
        const json = response.json.bind(response);
        response.json = () => json().then((tree) => (answered(open, tree), tree));
        const arrayBuffer = response.arrayBuffer.bind(response);
        response.arrayBuffer = () => arrayBuffer().then((buffer) => (answered(open, compactFacts(buffer)), buffer));
      }
      return response;
    });
  };
  // The top level of a compact tree (header, name lengths, child counts, text), with each top-level
  // folder's number of entries, in the shape TREE_FACTS reads.
  const compactFacts = (buffer) => {
    const HEADER = 7 * 4; // magic, version, entries, root's length, text bytes, unreadable, odd names
    const [, , count, rootUnits, textBytes] = new Uint32Array(buffer, 0, 7);
    const lengths = new Uint32Array(buffer, HEADER, count);
    const children = new Uint32Array(buffer, HEADER + 4 * count, count);
    const text = new TextDecoder().decode(new Uint8Array(buffer, HEADER + 8 * count, textBytes));
    const top = [];
    let at = rootUnits, depth = 0;
    const left = [Infinity];
    for (let i = 0; i < count; i++) {
      const name = text.slice(at, (at += lengths[i]));
      const isDirectory = children[i] !== 0xffffffff;
      if (depth === 0) top.push({ relativePath: name, isDirectory, children: isDirectory ? { length: children[i] } : undefined });
      left[depth] -= 1;
      if (isDirectory && children[i] > 0) left[++depth] = children[i];
      while (depth > 0 && left[depth] === 0) depth -= 1;
    }
    top.entries = count;
    return top;
  };
  const kicker = () => document.querySelector(".tree-list .panel-kicker")?.textContent ?? "tree";
  window.addEventListener("keydown", () => { bench.key = { start: performance.now() }; }, true);
  window.addEventListener("input", (event) => {
    const key = bench.key;
    if (!key) return;
    bench.key = null;
    Object.assign(key, { committed: performance.now(), query: event.target.value, shown: kicker() });
    bench.keys.push(key);
    nextFrame(key, () => { key.settled = kicker(); });
  });
  const rows = () => document.querySelectorAll(".tree-row").length;
  const height = () => document.querySelector(".tree-list")?.scrollHeight ?? 0;
  window.addEventListener("mousedown", () => { bench.click = { start: performance.now() }; }, true);
  window.addEventListener("click", () => {
    const record = bench.click;
    if (!record) return;
    bench.click = null;
    Object.assign(record, { committed: performance.now(), rows: rows(), height: height() });
    bench.clicks.push(record);
    nextFrame(record, () => { record.settledRows = rows(); record.settledHeight = height(); });
  });
`;

// Counts the tree's entries and picks the widest top-level folder among the rows on screen.
const TREE_FACTS = `
  const tree = window.__bench.tree;
  let entries = tree.entries ?? 0;
  const stack = tree.entries === undefined ? [...tree] : [];
  while (stack.length > 0) {
    const node = stack.pop();
    entries += 1;
    if (node.children) stack.push(...node.children);
  }
  const onScreen = new Set([...document.querySelectorAll(".tree-node-main")].map((b) => b.title));
  const widest = tree
    .filter((node) => node.isDirectory && onScreen.has(node.relativePath))
    .sort((a, b) => b.children.length - a.children.length)[0];
  return { entries, topLevel: tree.length, widest: widest.relativePath, widestFiles: widest.children.length };
`;

const bench = (app, expression) => app.script(`return window.__bench.${expression}`);
const settle = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function openOnce(app, round) {
  await chooseInPicker(app, () => click(app, openButton), project);
  return poll("the tree to be shown", async () => {
    const open = (await bench(app, "opens"))[round];
    return open?.frame !== undefined ? open : undefined;
  }, { timeout: 60_000 });
}

async function typeOnce(app, input, key) {
  const before = (await bench(app, "keys")).length;
  await input.sendKeys(key);
  const record = await poll("the keystroke's frame", async () => {
    const keys = await bench(app, "keys");
    return keys.length > before && keys.at(-1).settled !== undefined ? keys.at(-1) : undefined;
  });
  if (record.shown !== record.settled) {
    throw new Error(`the results changed after the input event (${record.shown} -> ${record.settled}): the timing missed the render`);
  }
  return record;
}

async function clickOnce(app, locator) {
  const before = (await bench(app, "clicks")).length;
  await click(app, locator);
  const record = await poll("the click's frame", async () => {
    const clicks = await bench(app, "clicks");
    return clicks.length > before && clicks.at(-1).settledRows !== undefined ? clicks.at(-1) : undefined;
  });
  if (record.rows !== record.settledRows || record.height !== record.settledHeight) {
    throw new Error("the tree changed after the click event: the timing missed the render");
  }
  return record;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const ms = (value) => `${value.toFixed(1)} ms`;
const row = (label, values, target = "") =>
  console.log(`| ${label} | ${values.length} | ${ms(median(values))} | ${ms(Math.max(...values))} | ${target} |`);

const dataDir = await makeTemp("bench");
const app = await spawnApp({ dataDir });
const results = { opens: [], firstKeys: [], typing: [], deleting: [], expands: [], collapses: [] };
let facts;
try {
  await workspaceMounted(app);
  await app.script(HOOKS);
  for (let round = 0; round < rounds; round++) {
    const open = await openOnce(app, round);
    results.opens.push(open);
    facts ??= await app.script(TREE_FACTS);
    await settle(500);

    const input = await find(app, css(".search-box input"));
    for (const [index, char] of [...QUERY].entries()) {
      const key = await typeOnce(app, input, char);
      (index === 0 ? results.firstKeys : results.typing).push(key);
    }
    for (let i = 0; i < QUERY.length; i++) results.deleting.push(await typeOnce(app, input, BACKSPACE));

    const folder = css(`.tree-node-main[title=${JSON.stringify(facts.widest)}]`);
    const expanded = await clickOnce(app, folder);
    results.expands.push(expanded);
    results.collapses.push(await clickOnce(app, folder));
    const keys = (await bench(app, "keys")).slice(-2 * QUERY.length);
    const keyTimes = keys.map((k) => `"${k.query}" ${(k.committed - k.start).toFixed(0)} (${k.shown})`).join(", ");
    console.log(
      `round ${round + 1}: answer to tree shown ${ms(open.frame - open.answered)}; keys ${keyTimes};` +
      ` expand ${ms(expanded.committed - expanded.start)} (${expanded.settledHeight} px of rows)`,
    );
  }
} finally {
  await app.quit();
  await removeTemp(dataDir);
}

const { opens } = results;
console.log(`\nproject: ${project}`);
const answerForm = opens[0].bytes ? "compact tree" : "JSON";
console.log(`tree: ${facts.entries} entries, ${facts.topLevel} at the top level; answer ${opens[0].viaHandle ? `fetched through a handle, ${(opens[0].size / 1e6).toFixed(1)} MB of ${answerForm}` : "inside the bridge reply"}`);
console.log(`expanded folder: ${facts.widest} (${facts.widestFiles} entries); query typed: "${QUERY}"\n`);
console.log("| measure | n | median | max | target |\n|---|---|---|---|---|");
row("bridge call to reply (scan and hand-over)", opens.map((o) => o.replied - o.sent));
row("reply to the answer in the page (fetched, and parsed if JSON)", opens.map((o) => o.answered - o.replied));
row("answer to tree rows in the document", opens.map((o) => o.dom - o.answered));
row("**answer to tree shown (next frame)**", opens.map((o) => o.frame - o.answered), "300 ms");
const keyRows = [
  ["first character after opening", results.firstKeys],
  ["further characters typed", results.typing],
  ["characters deleted (last one back to the tree)", results.deleting],
];
for (const [label, keys] of keyRows) {
  row(`**key to results rendered**: ${label}`, keys.map((k) => k.committed - k.start), "16 ms");
  row(`key to next frame: ${label}`, keys.map((k) => k.frame - k.start));
}
row(`**click to expanded folder rendered** (${facts.widestFiles} entries)`, results.expands.map((c) => c.committed - c.start), "100 ms");
row("click to next frame, expanding", results.expands.map((c) => c.frame - c.start));
row("click to collapsed folder rendered", results.collapses.map((c) => c.committed - c.start));

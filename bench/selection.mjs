// The measuring half of bench/selection (which provides the X display and the project): starts
// the application once, opens PROJECT (a folder "wide" of FILES files and a few others) through
// the folder picker, and ROUNDS times measures a tick, an untick and a search keystroke with
// nothing ticked and then with every file of "wide" ticked, plus Copy Paths of all of them (read
// back from the X clipboard with xclip). Times come from the page's performance.now(): a click
// or keystroke from the start of its first event (mousedown, keydown) to the end of the event
// React handles (click, input), which runs after React's render, and to the next frame.
import { makeTemp, removeTemp, spawnApp } from "../e2e/lib/app.js";
import { poll } from "../e2e/lib/wait.js";
import { chooseInPicker, click, clipboardText, css, find, openButton, workspaceMounted } from "../e2e/lib/workspace.js";

const [project, filesText, roundsText] = process.argv.slice(2);
const files = Number(filesText);
const rounds = Number(roundsText ?? 3);
const BACKSPACE = "\uE003";

const HOOKS = `
  if (window.__bench) return;
  const bench = (window.__bench = { events: [], pending: null });
  const nextFrame = (record) => requestAnimationFrame(() => { record.frame = performance.now(); });
  const status = () => document.querySelector(".copy-status")?.textContent ?? "";
  const start = () => { bench.pending = { start: performance.now() }; };
  const finish = (kind) => {
    const record = bench.pending;
    if (!record) return;
    bench.pending = null;
    Object.assign(record, { kind, committed: performance.now(), status: status() });
    bench.events.push(record);
    nextFrame(record);
  };
  window.addEventListener("mousedown", start, true);
  window.addEventListener("keydown", start, true);
  window.addEventListener("click", () => finish("click"));
  window.addEventListener("input", () => finish("input"));
`;

// Ticks every file of "wide" in one step: the selection panel's own action for applying a path
// group, handed a group of those files. No control ticks 100,000 paths in one gesture, and the
// page's storage cannot hold a saved group that large, so the bench reaches the action through
// the panel's React properties. Answers once the panel shows the count, at the next frame.
const TICK_ALL = `
  const [root, count, done] = arguments;
  const panel = document.querySelector(".selected-panel");
  let fiber = panel[Object.keys(panel).find((key) => key.startsWith("__reactFiber$"))];
  while (fiber && !fiber.memoizedProps?.onApplyPathGroup) fiber = fiber.return;
  const paths = Array.from({ length: count }, (_, index) => {
    const name = "file-" + String(index).padStart(6, "0") + ".txt";
    return { name, relativePath: "wide/" + name, absolutePath: root + "/wide/" + name, isDirectory: false };
  });
  const group = { id: "path-group:bench", name: "bench", aliases: [], paths, createdAt: "", updatedAt: "" };
  const heading = () => document.querySelector(".selected-panel .panel-heading p")?.textContent;
  const started = performance.now();
  fiber.memoizedProps.onApplyPathGroup(group);
  const check = () => {
    if (heading() !== count + " paths") return setTimeout(check, 0);
    const committed = performance.now();
    requestAnimationFrame(() => done({ committed: committed - started, frame: performance.now() - started }));
  };
  check();
`;

// Copy Paths clicked in the page; the time to the copied message and to the frame after it. The
// message may come after the click's own task (the host answers once it owns the clipboard), so it
// is watched for rather than read at the click.
const COPY_PATHS = `
  const done = arguments[arguments.length - 1];
  const status = () => document.querySelector(".copy-status")?.textContent ?? "";
  const start = performance.now();
  document.querySelector(".copy-controls .primary-button").click();
  const check = () => {
    if (!status().startsWith("Copied")) { setTimeout(check, 1); return; }
    const shown = performance.now();
    requestAnimationFrame(() => done({ start: 0, committed: shown - start, frame: performance.now() - start }));
  };
  check();
`;

const lastEvent = (app) => app.script("return window.__bench.events.at(-1) ?? null");

async function timed(app, act, predicate = () => true) {
  const before = await app.script("return window.__bench.events.length");
  await act();
  return poll("the event's frame", async () => {
    const record = await lastEvent(app);
    const count = await app.script("return window.__bench.events.length");
    return count > before && record.frame !== undefined && predicate(record) ? record : undefined;
  }, { timeout: 120_000 });
}

const tickBox = (path) => css(`.path-checkbox[title=${JSON.stringify(`Select ${path}`)}]`);
const typeKey = async (app, key) => timed(app, () => find(app, css(".search-box input")).then((input) => input.sendKeys(key)));

async function measureSet(app, label, results) {
  const other = "other-0.md";
  const record = (name, event) => (results[`${label}: ${name}`] ??= []).push(event);
  record("tick one more file", await timed(app, () => click(app, tickBox(other))));
  record("untick it again", await timed(app, () => click(app, tickBox(other))));
  record("tick the folder of all files", await timed(app, () => click(app, tickBox("wide"))));
  record("untick the folder", await timed(app, () => click(app, tickBox("wide"))));
  record("search keystroke", await typeKey(app, "0"));
  record("search keystroke", await typeKey(app, "1"));
  await typeKey(app, BACKSPACE);
  await typeKey(app, BACKSPACE);
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const ms = (value) => `${value.toFixed(1)} ms`;

const dataDir = await makeTemp("bench");
const app = await spawnApp({ dataDir });
const results = {};
try {
  await workspaceMounted(app);
  await app.script(HOOKS);
  await chooseInPicker(app, () => click(app, openButton), project);
  await poll("the tree", () => app.script("return document.querySelector('.tree-row') !== null"), { timeout: 120_000 });
  for (let round = 0; round < rounds; round++) {
    await click(app, css(".panel-clear-button")).catch(() => {});
    await measureSet(app, "nothing ticked", results);
    const all = await app.asyncScript(TICK_ALL, project, files);
    (results[`tick all ${files} files at once (one action)`] ??= []).push({ start: 0, committed: all.committed, frame: all.frame });
    await measureSet(app, `${files} ticked`, results);
    const copy = await app.asyncScript(COPY_PATHS);
    (results[`Copy Paths of ${files} paths (click to status shown)`] ??= []).push(copy);
    const text = await clipboardText();
    const lines = text.split("\n");
    if (lines.length !== files + 1 || lines[1] !== "- wide/file-000000.txt") {
      throw new Error(`the clipboard holds ${lines.length} lines, starting ${JSON.stringify(lines.slice(0, 2))}`);
    }
    console.log(`round ${round + 1}: copied ${files} paths, read back with xclip (${(text.length / 1e6).toFixed(1)} MB)`);
  }
} finally {
  await app.quit();
  await removeTemp(dataDir);
}

console.log(`\nproject: ${project}, folder "wide" of ${files} files\n`);
console.log("| measure | n | to rendered, median | max | to next frame, median | max |\n|---|---|---|---|---|---|");
for (const [label, events] of Object.entries(results)) {
  const rendered = events.map((e) => e.committed - e.start);
  const frame = events.map((e) => e.frame - e.start);
  console.log(`| ${label} | ${events.length} | ${ms(median(rendered))} | ${ms(Math.max(...rendered))} | ${ms(median(frame))} | ${ms(Math.max(...frame))} |`);
}

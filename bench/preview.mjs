// The measuring half of bench/preview (which provides the X display and the project): opens
// PROJECT, then ROUNDS times shows FILE in the preview with a real double click and opens it in
// the editor with the drawer's Edit button. Timed with the page's performance.now(), from the
// press that asks for the view to the first frame that shows a coloured token: in the highlighted
// view a line span holding a coloured span, in the editor a line holding a span of a highlight
// class. The press that asks is the Edit button's press for the editor, and the double click's
// second press for the preview (a first press alone asks for nothing: it may stay a single
// click); the time from the double click's first press is shown too, and it includes the pause
// between the two clicks (80 ms here, as the e2e helper clicks). A loop of animation frames records the longest gap between two frames from
// the double click until the whole file's highlighted markup is in place (the view is no longer
// marked busy) and half a second more: a gap is the longest task the page ran meanwhile; the stages
// shown before and after it (no text, plain, coloured) tell which step that task belongs to. It also
// records when the file's text is first on screen, plain or coloured: the host's read is over. The
// longest gap after the first coloured frame, and how many gaps passed 50 ms then, are given on their
// own: the tasks the page ran while the rest of the file was coloured. A frame also waits for the
// compositor and, on a busy machine, for a core; so a timer loop gives the longest task of the page's
// thread after the first colours apart.
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { makeTemp, removeTemp, spawnApp } from "../e2e/lib/app.js";
import { poll } from "../e2e/lib/wait.js";
import { chooseInPicker, click, css, doubleClick, labelled, openButton, workspaceMounted } from "../e2e/lib/workspace.js";

const [project, file, roundsText] = process.argv.slice(2);
const rounds = Number(roundsText ?? 3);
const pauseMs = Number(process.env.PAUSE_MS ?? 0);

const HOOKS = `
  if (window.__bench) return;
  const bench = (window.__bench = { watch: null });
  const highlighted = () => document.querySelector(".preview-code .line span[style*=color]") !== null;
  const edited = () => document.querySelector(".cm-content .cm-line span[class]") !== null;
  // The whole file's markup is in place when the highlighted view is no longer busy with more lines.
  const whole = () => document.querySelector(".preview-code:not([aria-busy])") !== null;
  // The file's text is on screen, plain or coloured: its read from the host is over.
  const shown = () => (document.querySelector(".preview-plain-code code, .preview-code code")?.textContent ?? "") !== "";
  // Stages on the way, in ms from the first press (the first of each kind counts): the presses and
  // releases with their click count, the dblclick and click events, the host's answer to each
  // command the page sent, and the first moment the drawer, the file's text and its colours are in
  // the document (before they are painted: a frame later at the earliest).
  const mark = (name) => {
    const w = bench.watch;
    if (w?.start !== undefined && !(name in w.stages)) w.stages[name] = performance.now() - w.start;
  };
  window.addEventListener("mouseup", (e) => mark("release " + e.detail), true);
  window.addEventListener("dblclick", () => mark("dblclick"), true);
  window.addEventListener("click", (e) => mark("click " + e.detail), true);
  const handler = window.webkit?.messageHandlers?.tessarel;
  if (handler) {
    const post = handler.postMessage.bind(handler);
    handler.postMessage = (message) => {
      const reply = post(message);
      const name = typeof message?.command === "string" ? message.command : "command";
      reply.then(() => mark("answer " + name), () => mark("failure " + name));
      return reply;
    };
  }
  new MutationObserver(() => {
    if (bench.watch?.kind === "editor") {
      if (edited()) mark("colours in document");
      return;
    }
    if (document.querySelector(".code-preview-drawer")) mark("drawer in document");
    if (shown()) mark("text in document");
    if (highlighted()) mark("colours in document");
  }).observe(document.body, { childList: true, subtree: true });
  window.addEventListener("mousedown", (event) => {
    if (!bench.watch) return;
    const watch = bench.watch;
    // The press that asks for the view: the editor's button press, the double click's second press.
    if (watch.asked === undefined && (watch.kind === "editor" || event.detail >= 2)) watch.asked = performance.now();
    if (watch.start !== undefined) {
      mark("press " + event.detail);
      return;
    }
    watch.start = performance.now();
    watch.stages = { ["press " + event.detail]: 0 };
    let last = watch.start;
    watch.maxGap = 0;
    const seen = watch.kind === "editor" ? edited : highlighted;
    // What the drawer showed on either side of the longest gap: which stage the long task belongs to.
    const stage = () =>
      document.querySelector(".preview-code") ? "coloured" : document.querySelector(".preview-plain-code") ? "plain" : "no text";
    let lastStage = stage();
    watch.restGap = 0;
    watch.restLongGaps = 0;
    const frame = (now) => {
      const current = stage();
      if (now - last > watch.maxGap) {
        watch.maxGap = now - last;
        watch.maxGapStages = lastStage + " -> " + current;
        watch.maxGapEnd = now;
      }
      // Gaps after the first coloured frame: the tasks the page ran while the rest of the file was coloured.
      if (watch.coloured !== undefined) {
        watch.restGap = Math.max(watch.restGap, now - last);
        if (now - last > 50) watch.restLongGaps += 1;
      }
      last = now;
      lastStage = current;
      if (watch.coloured === undefined && seen()) watch.coloured = now;
      if (watch.kind === "preview" && watch.shown === undefined && shown()) watch.shown = now;
      if (watch.kind === "preview" && watch.whole === undefined && whole()) watch.whole = now;
      const done = watch.coloured !== undefined && (watch.kind !== "preview" || (watch.whole !== undefined && now - watch.whole > 500));
      if (done) watch.done = true;
      else requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
    // A timer that asks to run again at once runs between any two tasks of the page's thread: its
    // longest wait after the first colours is the longest task that thread ran then (script, or a
    // frame's style, layout and painting), which a frame gap alone cannot tell from a frame that waits
    // for the compositor or for a core.
    watch.restTask = 0;
    watch.restLongTasks = 0;
    let lastTick = performance.now();
    const tick = () => {
      const now = performance.now();
      if (watch.coloured !== undefined && lastTick >= watch.coloured) {
        watch.restTask = Math.max(watch.restTask, now - lastTick);
        if (now - lastTick > 50) watch.restLongTasks += 1;
      }
      lastTick = now;
      if (!watch.done) setTimeout(tick, 0);
    };
    setTimeout(tick, 0);
  }, true);
`;

const lines = (await readFile(join(project, file), "utf8")).split("\n").length;
const watch = (app, kind) =>
  app.script(`window.__bench.lines = ${lines}; window.__bench.watch = { kind: ${JSON.stringify(kind)} };`);
const finished = (app) =>
  poll("the coloured view", () => app.script("const w = window.__bench.watch; return w?.done ? w : undefined;"), {
    timeout: 120_000,
  });

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const ms = (value) => `${value.toFixed(0)} ms`;

const dataDir = await makeTemp("bench");
const app = await spawnApp({ dataDir });
const results = { preview: [], editor: [] };
try {
  await workspaceMounted(app);
  await app.script(HOOKS);
  await chooseInPicker(app, () => click(app, openButton), project);
  const row = css(`.tree-node-main[title=${JSON.stringify(file)}]`);
  await poll("the file's row", () => app.driver.findElements(row).then((found) => found.length > 0), { timeout: 60_000 });
  if (pauseMs > 0) await new Promise((resolve) => setTimeout(resolve, pauseMs));
  for (let round = 0; round < rounds; round++) {
    await watch(app, "preview");
    await doubleClick(app, row);
    const preview = await finished(app);
    await watch(app, "editor");
    await click(app, labelled("Edit file"));
    const editor = await finished(app);
    const stages = (w) => Object.entries(w.stages).sort((a, b) => a[1] - b[1]).map(([k, v]) => `${k} ${ms(v)}`).join(", ");
    console.log(`  preview, from its first press: ${stages(preview)}\n  editor, from its press: ${stages(editor)}`);
    results.preview.push(preview);
    results.editor.push(editor);
    console.log(
      `round ${round + 1}: preview text shown ${ms(preview.shown - preview.asked)}, coloured ${ms(preview.coloured - preview.asked)} ` +
        `(${ms(preview.coloured - preview.start)} from the first press), whole file in place ` +
        `${ms(preview.whole - preview.asked)}, longest frame gap ${ms(preview.maxGap)} (${preview.maxGapStages}, ending ${ms(preview.maxGapEnd - preview.start)} after the first press), longest after the first colours ${ms(preview.restGap)} ` +
        `(${preview.restLongGaps} gaps over 50 ms), longest page task then ${ms(preview.restTask)} ` +
        `(${preview.restLongTasks} over 50 ms); editor coloured ${ms(editor.coloured - editor.asked)}`,
    );
    await click(app, labelled("Return to preview"));
    await click(app, labelled("Collapse preview"));
  }
} finally {
  await app.quit();
  await removeTemp(dataDir);
}

const first = (list) => list.map((w) => w.coloured - w.asked);
console.log(`\nfile: ${file} in ${project}\n`);
console.log("| measure | n | median | max |\n|---|---|---|---|");
const line = (label, values, format = ms) =>
  console.log(`| ${label} | ${values.length} | ${format(median(values))} | ${format(Math.max(...values))} |`);
line("**double click (its second press) to first coloured screen, preview**", first(results.preview));
line("Edit (its press) to first coloured screen, editor", first(results.editor));
line("the double click's first press to first coloured screen, preview", results.preview.map((w) => w.coloured - w.start));
line("double click to the file's text on screen (plain or coloured)", results.preview.map((w) => w.shown - w.asked));
line("text on screen to first coloured screen (the editor's figure starts with the text in hand too)", results.preview.map((w) => w.coloured - w.shown));
line("double click to the whole file's markup in place", results.preview.map((w) => w.whole - w.asked));
line("**longest frame gap while the preview colours** (from the first press)", results.preview.map((w) => w.maxGap));
line("**longest frame gap after the first colours, while the rest is coloured**", results.preview.map((w) => w.restGap));
line("frame gaps over 50 ms after the first colours", results.preview.map((w) => w.restLongGaps), String);
line("**longest page task after the first colours** (a timer's longest wait)", results.preview.map((w) => w.restTask));
line("page tasks over 50 ms after the first colours", results.preview.map((w) => w.restLongTasks), String);
const perRound = (label, values) => console.log(`${label}, per round: ${values.map((r) => r.toFixed(2)).join(", ")} (median ${median(values).toFixed(2)})`);
const editorTimes = results.editor.map((w) => w.coloured - w.asked);
console.log("");
perRound("preview / editor", first(results.preview).map((t, i) => t / editorTimes[i]));
perRound("preview from the first press / editor", results.preview.map((w, i) => (w.coloured - w.start) / editorTimes[i]));
perRound("text on screen to coloured / editor", results.preview.map((w, i) => (w.coloured - w.shown) / editorTimes[i]));

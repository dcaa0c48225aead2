// The measuring half of bench/preview (which provides the X display and the project): opens
// PROJECT, then ROUNDS times shows FILE in the preview with a real double click and opens it in
// the editor with the drawer's Edit button. Timed with the page's performance.now(), from the
// start of the gesture (mousedown) to the first frame that shows a coloured token: in the
// highlighted view a line span holding a coloured span, in the editor a line holding a span of a
// highlight class. A loop of animation frames records the longest gap between two frames from
// the double click until the whole file's highlighted markup is in place (the view is no longer
// marked busy) and half a second more: a gap is the longest task the page ran meanwhile; the stages
// shown before and after it (no text, plain, coloured) tell which step that task belongs to. It also
// records when the file's text is first on screen, plain or coloured: the host's read is over.
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { makeTemp, removeTemp, spawnApp } from "../e2e/lib/app.js";
import { poll } from "../e2e/lib/wait.js";
import { chooseInPicker, click, css, doubleClick, labelled, openButton, workspaceMounted } from "../e2e/lib/workspace.js";

const [project, file, roundsText] = process.argv.slice(2);
const rounds = Number(roundsText ?? 3);

const HOOKS = `
  if (window.__bench) return;
  const bench = (window.__bench = { watch: null });
  const highlighted = () => document.querySelector(".preview-code .line span[style*=color]") !== null;
  const edited = () => document.querySelector(".cm-content .cm-line span[class]") !== null;
  // The whole file's markup is in place when the highlighted view is no longer busy with more lines.
  const whole = () => document.querySelector(".preview-code:not([aria-busy])") !== null;
  // The file's text is on screen, plain or coloured: its read from the host is over.
  const shown = () => (document.querySelector(".preview-plain-code code, .preview-code code")?.textContent ?? "") !== "";
  window.addEventListener("mousedown", () => {
    if (!bench.watch || bench.watch.start !== undefined) return;
    const watch = bench.watch;
    watch.start = performance.now();
    let last = watch.start;
    watch.maxGap = 0;
    const seen = watch.kind === "editor" ? edited : highlighted;
    // What the drawer showed on either side of the longest gap: which stage the long task belongs to.
    const stage = () =>
      document.querySelector(".preview-code") ? "coloured" : document.querySelector(".preview-plain-code") ? "plain" : "no text";
    let lastStage = stage();
    const frame = (now) => {
      const current = stage();
      if (now - last > watch.maxGap) {
        watch.maxGap = now - last;
        watch.maxGapStages = lastStage + " -> " + current;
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
  for (let round = 0; round < rounds; round++) {
    await watch(app, "preview");
    await doubleClick(app, row);
    const preview = await finished(app);
    await watch(app, "editor");
    await click(app, labelled("Edit file"));
    const editor = await finished(app);
    results.preview.push(preview);
    results.editor.push(editor);
    console.log(
      `round ${round + 1}: preview text shown ${ms(preview.shown - preview.start)}, coloured ${ms(preview.coloured - preview.start)}, whole file in place ` +
        `${ms(preview.whole - preview.start)}, longest frame gap ${ms(preview.maxGap)} (${preview.maxGapStages}); editor coloured ${ms(editor.coloured - editor.start)}`,
    );
    await click(app, labelled("Return to preview"));
    await click(app, labelled("Collapse preview"));
  }
} finally {
  await app.quit();
  await removeTemp(dataDir);
}

const first = (list) => list.map((w) => w.coloured - w.start);
console.log(`\nfile: ${file} in ${project}\n`);
console.log("| measure | n | median | max |\n|---|---|---|---|");
const line = (label, values) => console.log(`| ${label} | ${values.length} | ${ms(median(values))} | ${ms(Math.max(...values))} |`);
line("**double click to first coloured screen, preview**", first(results.preview));
line("Edit to first coloured screen, editor", first(results.editor));
line("double click to the file's text on screen (plain or coloured)", results.preview.map((w) => w.shown - w.start));
line("text on screen to first coloured screen (the editor's figure starts with the text in hand too)", results.preview.map((w) => w.coloured - w.shown));
line("double click to the whole file's markup in place", results.preview.map((w) => w.whole - w.start));
line("**longest frame gap while the preview colours**", results.preview.map((w) => w.maxGap));
const ratios = results.preview.map((w, i) => (w.coloured - w.start) / (results.editor[i].coloured - results.editor[i].start));
console.log(`\npreview / editor, per round: ${ratios.map((r) => r.toFixed(2)).join(", ")} (median ${median(ratios).toFixed(2)})`);
const fromText = results.preview.map((w, i) => (w.coloured - w.shown) / (results.editor[i].coloured - results.editor[i].start));
console.log(`text on screen to coloured / editor, per round: ${fromText.map((r) => r.toFixed(2)).join(", ")}`);

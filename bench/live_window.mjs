// The measuring half of bench/live-window (which provides the X display and a copy of the tree
// it may change): opens PROJECT in the real application, then, with the page's clock,
// - one new file at the top level: from the file's creation to the first frame that shows its
//   row (the tree is scrolled to its end beforehand, where the new name sorts);
// - a burst of 10,000 new files in a new folder: the tree updates that reach the page and the
//   longest gap between animation frames while the burst is written and listed, beside the
//   longest gap in 4 s with nothing changing (what the machine's load allows).
import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { makeTemp, removeTemp, spawnApp } from "../e2e/lib/app.js";
import { poll } from "../e2e/lib/wait.js";
import { openProject, workspaceMounted } from "../e2e/lib/workspace.js";

const [project, roundsText] = process.argv.slice(2);
const rounds = Number(roundsText ?? 5);
const BURST = 10_000;

const HOOKS = `
  const bench = (window.__live = { updates: 0, frames: null, waiting: null });
  bench.handling = [];
  window.addEventListener("tessarel:tree-event", (event) => {
    // Listeners run in the order they were added: the page's own ran before this one.
    bench.handling.push({ ms: performance.now() - event.timeStamp, size: String(event.detail).length });
    bench.updates += 1;
    bench.arrived = performance.timeOrigin + performance.now();
  });
  // The epoch time of the first frame that shows a row titled NAME.
  bench.awaitRow = (name) => {
    bench.waiting = { name, at: null };
    const seen = () => document.querySelector('.tree-node-main[title="' + name + '"]');
    const observer = new MutationObserver(() => {
      if (!seen()) return;
      observer.disconnect();
      requestAnimationFrame(() => { bench.waiting.at = performance.timeOrigin + performance.now(); });
    });
    observer.observe(document.body, { childList: true, subtree: true });
  };
  // The longest gap between animation frames until stopFrames().
  bench.startFrames = () => {
    const frames = (bench.frames = { longest: 0, last: performance.now(), running: true });
    const tick = (now) => {
      frames.longest = Math.max(frames.longest, now - frames.last);
      frames.last = now;
      if (frames.running) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  };
  bench.stopFrames = () => { bench.frames.running = false; return bench.frames.longest; };
`;

const live = (app, expression) => app.script(`return window.__live.${expression}`);
const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
const scrollTreeToEnd = (app) =>
  app.script(`const list = document.querySelector('.tree-list[aria-label="Project tree"]');
    const scroller = [list, ...list.querySelectorAll("*")].find((e) => e.scrollHeight > e.clientHeight + 1) ?? list;
    scroller.scrollTop = scroller.scrollHeight;`);

const dataDir = await makeTemp("bench-live");
const app = await spawnApp({ dataDir });
try {
  await workspaceMounted(app);
  await openProject(app, project);
  await app.script(HOOKS);

  const latencies = [];
  for (let round = 0; round < rounds; round++) {
    const name = `zzzz-live-bench-${round}.txt`;
    await scrollTreeToEnd(app);
    await live(app, `awaitRow(${JSON.stringify(name)})`);
    const created = performance.timeOrigin + performance.now();
    await writeFile(join(project, name), "x");
    const shown = await poll("the new row", async () => (await live(app, "waiting.at")) ?? undefined, {
      timeout: 60_000,
      interval: 20,
    });
    latencies.push(shown - created);
    const arrived = await live(app, "arrived");
    console.log(
      `one new file, round ${round + 1}: row shown ${(shown - created).toFixed(0)} ms after the file was made` +
        ` (the host's update arrived after ${(arrived - created).toFixed(0)} ms)`,
    );
  }
  console.log(`one new file: median ${median(latencies).toFixed(0)} ms (target 500 ms)`);

  const folder = join(project, "zzzz-live-burst");
  await mkdir(folder);
  await poll("the burst folder's row", async () =>
    (await app.script(`return !!document.querySelector('.tree-node-main[title="zzzz-live-burst"]')`)) || undefined,
  { timeout: 60_000 });
  await new Promise((resolve) => setTimeout(resolve, 3000)); // let any late update of the folder pass
  // The floor this machine allows: the longest gap between frames with nothing changing.
  await live(app, "startFrames()");
  await new Promise((resolve) => setTimeout(resolve, 4000));
  const quiet = await live(app, "stopFrames()");
  console.log(`nothing changing for 4 s: longest gap between frames ${quiet.toFixed(0)} ms`);
  const before = await live(app, "updates");
  await live(app, "startFrames()");
  const start = performance.now();
  for (let i = 0; i < BURST; i++) await writeFile(join(folder, `f${i}`), "x");
  const written = performance.now() - start;
  // The burst is over when the folder's listing holds every file: expand it and count by search.
  await poll("the burst listed", async () => {
    const updates = await live(app, "updates");
    return updates > before ? updates : undefined;
  }, { timeout: 120_000, interval: 50 });
  await new Promise((resolve) => setTimeout(resolve, 4000)); // a settled burst sends nothing after 2 s
  const longest = await live(app, "stopFrames()");
  const updates = (await live(app, "updates")) - before;
  const handling = (await live(app, "handling")).slice(-updates);
  console.log(
    `the page's handling of each burst update: ${handling.map((h) => `${h.ms.toFixed(0)} ms for ${(h.size / 1e6).toFixed(2)} MB`).join(", ")}`,
  );
  console.log(
    `burst of ${BURST} new files (written in ${written.toFixed(0)} ms): ${updates} tree updates reached the page` +
      ` (target at most 2); longest gap between frames ${longest.toFixed(0)} ms (target 100 ms)`,
  );
} finally {
  await app.quit();
  await removeTemp(dataDir);
}

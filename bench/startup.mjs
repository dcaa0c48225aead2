// The measuring half of bench/startup (which provides the X display): starts the executable N
// times with a fresh data folder and prints, per run and as medians, the time from process start
// to the page's load event and the PSS of the process tree once the loaded page has painted.
import { spawn } from "node:child_process";
import { readdir, readFile, stat } from "node:fs/promises";
import { dirname, join } from "node:path";
import { brotliCompressSync, constants } from "node:zlib";
import { makeTemp, removeTemp, spawnApp } from "../e2e/lib/app.js";
import { treePss } from "./pss.mjs";

const runs = Number(process.argv[2] ?? 7);
const executable = process.env.TESSAREL_BIN;
// Another build to compare with (bench/startup's third argument): started in every round right
// after this one, so that both see the same load.
const baseline = process.env.TESSAREL_BASELINE_BIN || null;

// The page's load event in wall-clock milliseconds, answered after the next two frames so that
// the memory is read once the loaded page has painted; with it the moments between navigation
// and load. (performance.timing, because a page loaded from a string, as the floor's is, has no
// navigation entry.)
const LOAD_EVENT = `
  const done = arguments[0];
  const t = performance.timing;
  requestAnimationFrame(() => requestAnimationFrame(() =>
    done({ navigationStart: t.navigationStart, loadEvent: t.loadEventStart, domInteractive: t.domInteractive,
           contentLoaded: t.domContentLoadedEventEnd, url: location.href })));
`;

// When the page first showed the workspace (its own mark, set once the frame after React's first
// commit has been drawn): what the user waits for, after the load event.
const WORKSPACE_SHOWN = `
  const done = arguments[0];
  const check = () => {
    const [mark] = performance.getEntriesByName("workspace-shown");
    if (mark) done(performance.timeOrigin + mark.startTime);
    else setTimeout(check, 20);
  };
  check();
`;

/**
 * Starts bench/first_frames.c, which prints the colour in the middle of the application's window
 * at every change from the moment the window is mapped. Its stop() gives the samples.
 */
function watchFirstFrames() {
  if (!process.env.TESSAREL_FIRST_FRAMES_BIN) return null;
  const child = spawn(process.env.TESSAREL_FIRST_FRAMES_BIN, ["20000"], { stdio: ["ignore", "pipe", "ignore"] });
  let output = "";
  child.stdout.on("data", (chunk) => (output += chunk));
  return {
    stop() {
      child.kill("SIGTERM");
      return output
        .trim()
        .split("\n")
        .filter(Boolean)
        .map((line) => line.split(" ").map(Number))
        .map(([at, red, green, blue]) => ({ at, red, green, blue }));
    },
  };
}

const hex = ({ red, green, blue }) => `#${[red, green, blue].map((c) => c.toString(16).padStart(2, "0")).join("")}`;
// Relative luminance above one half counts as a light surface (a white flash).
const isLight = ({ red, green, blue }) => (0.2126 * red + 0.7152 * green + 0.0722 * blue) / 255 > 0.5;

// The sampler asks the X server for a pixel as fast as it answers: the two keep about a core
// busy, which on this 2-core machine slowed the start by about half. So the timed runs go
// without it (like the floor's), and the colours come from runs of their own.
async function measureOnce({ sampleFrames, binary = executable }) {
  const dataDir = await makeTemp("bench");
  const frames = sampleFrames ? watchFirstFrames() : null;
  const app = await spawnApp({ dataDir, binary });
  try {
    const timing = await app.asyncScript(LOAD_EVENT);
    const shown = await app.asyncScript(WORKSPACE_SHOWN);
    const { navigationStart, loadEvent, url } = timing;
    if (!url.startsWith("tessarel://app/")) throw new Error(`the page came from ${url}`);
    const pss = await treePss(app.pid);
    const samples = frames?.stop() ?? [];
    const beforeLoad = samples.filter((sample) => sample.at <= loadEvent);
    return {
      startToNavigation: navigationStart - app.spawnedAt,
      startToLoad: loadEvent - app.spawnedAt,
      // Where the time from navigation to the load event goes: the document parsed (its module
      // script deferred), the script run (the content-loaded event follows it), the load event.
      phases: {
        "document parsed": timing.domInteractive - navigationStart,
        "script run": timing.contentLoaded - navigationStart,
        "load event": loadEvent - navigationStart,
        "workspace first shown": shown - navigationStart,
      },
      startToShown: shown - app.spawnedAt,
      pss,
      frames: frames && {
        mapped: samples[0] ? samples[0].at - app.spawnedAt : null,
        first: samples[0] ? hex(samples[0]) : "none",
        beforeLoad: beforeLoad.map(hex),
        lightBeforeLoad: beforeLoad.some(isLight),
      },
    };
  } finally {
    frames?.stop();
    await app.quit();
    await removeTemp(dataDir);
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const mb = (kib) => (kib / 1024).toFixed(1);
const sum = (values) => values.reduce((a, b) => a + b, 0);

async function filesUnder(dir) {
  const entries = await readdir(dir, { withFileTypes: true, recursive: true });
  return entries.filter((e) => e.isFile()).map((e) => join(e.parentPath ?? e.path, e.name));
}

/** Size of the executable, and of the built page raw and Brotli-compressed as the store holds it. */
async function sizes() {
  const result = { executable: (await stat(executable)).size };
  const pageDir = join(dirname(executable), "page-dist");
  const files = await filesUnder(pageDir).catch(() => []);
  if (files.length > 0) {
    const contents = await Promise.all(files.map((file) => readFile(file)));
    result.pageFiles = files.length;
    result.pageRaw = sum(contents.map((c) => c.length));
    result.pageBrotli = sum(contents.map((c) =>
      brotliCompressSync(c, { params: { [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY } }).length));
  }
  return result;
}

/** Milliseconds from spawning the floor program to the end of its page load, as it reports it. */
function measureFloorOnce() {
  return new Promise((resolve, reject) => {
    const spawnedAt = performance.timeOrigin + performance.now();
    const child = spawn(process.env.TESSAREL_FLOOR_BIN, [], { stdio: ["ignore", "pipe", "ignore"] });
    let output = "";
    child.stdout.on("data", (chunk) => (output += chunk));
    const timer = setTimeout(() => child.kill("SIGKILL"), 30_000);
    child.on("error", reject);
    child.on("exit", () => {
      clearTimeout(timer);
      const finishedAt = Number(output.trim());
      if (output.trim() === "" || !Number.isFinite(finishedAt)) reject(new Error("the floor program reported no load"));
      else resolve(finishedAt - spawnedAt);
    });
  });
}

/**
 * The floor program started exactly as the application is (automation allowed, the inspector
 * server on, its own WebKitWebDriver attaching during the start) and timed the same way: from
 * spawning it to its page's load event as the page reports it.
 */
async function measureFloorUnderDriverOnce() {
  const app = await spawnApp({ binary: process.env.TESSAREL_FLOOR_BIN, args: ["--automation"] });
  try {
    const { navigationStart, loadEvent } = await app.asyncScript(LOAD_EVENT);
    return { startToNavigation: navigationStart - app.spawnedAt, startToLoad: loadEvent - app.spawnedAt };
  } finally {
    await app.quit();
  }
}

const phasesOf = (result) => Object.entries(result.phases).map(([name, ms]) => `${name} ${ms.toFixed(0)}`).join(", ");
function measureBaseline(run, result) {
  baselineResults.push(result);
  console.log(`run ${run}, baseline: start to navigation ${result.startToNavigation.toFixed(0)} ms, to load ${result.startToLoad.toFixed(0)} ms (after navigation: ${phasesOf(result)})`);
}

// The application's runs and the floor's alternate, so that all see the same load.
const results = [];
const baselineResults = [];
const floors = [];
const drivenFloors = [];
for (let run = 1; run <= runs; run++) {
  if (process.env.TESSAREL_FLOOR_BIN) {
    floors.push(await measureFloorOnce());
    drivenFloors.push(await measureFloorUnderDriverOnce());
  }
  // With a baseline the two take turns at going first.
  const baselineFirst = baseline !== null && run % 2 === 0;
  if (baselineFirst) measureBaseline(run, await measureOnce({ sampleFrames: false, binary: baseline }));
  const result = await measureOnce({ sampleFrames: false });
  results.push(result);
  const total = sum(Object.values(result.pss));
  const parts = Object.entries(result.pss).map(([name, kib]) => `${name} ${mb(kib)}`).join(", ");
  console.log(`run ${run}: start to navigation ${result.startToNavigation.toFixed(0)} ms, to load ${result.startToLoad.toFixed(0)} ms (after navigation: ${phasesOf(result)}), PSS ${mb(total)} MB (${parts})`);
  if (baseline !== null && !baselineFirst) measureBaseline(run, await measureOnce({ sampleFrames: false, binary: baseline }));
}
if (floors.length > 0) {
  console.log(`platform floor (bench/webview_floor.c), start to load finished: ${floors.map((f) => f.toFixed(0)).join(", ")} ms`);
  console.log(`platform floor started like the application (driver attached), start to navigation / load event: ${drivenFloors.map((f) => `${f.startToNavigation.toFixed(0)}/${f.startToLoad.toFixed(0)}`).join(", ")} ms`);
}
const frameRuns = [];
if (process.env.TESSAREL_FIRST_FRAMES_BIN) {
  for (let run = 1; run <= runs; run++) {
    const { frames } = await measureOnce({ sampleFrames: true });
    frameRuns.push(frames);
    const { mapped, first, beforeLoad } = frames;
    console.log(`frames run ${run}: window mapped ${mapped?.toFixed(0)} ms after start, first frame ${first}, colours until load: ${beforeLoad.join(" ")}`);
  }
}

const names = [...new Set(results.flatMap((r) => Object.keys(r.pss)))];
const size = await sizes();
console.log(`\n| measure (median of ${runs} runs) | value |\n|---|---|`);
console.log(`| process start to navigation start | ${median(results.map((r) => r.startToNavigation)).toFixed(0)} ms |`);
console.log(`| process start to page load event | ${median(results.map((r) => r.startToLoad)).toFixed(0)} ms |`);
console.log(`| process start to the workspace first shown (the frame after React's first render) | ${median(results.map((r) => r.startToShown)).toFixed(0)} ms |`);
for (const name of Object.keys(results[0].phases)) {
  console.log(`| navigation start to ${name} | ${median(results.map((r) => r.phases[name])).toFixed(0)} ms |`);
}
if (floors.length > 0) {
  const appLoad = median(results.map((r) => r.startToLoad));
  console.log(`| platform floor: smallest window with a web view, start to load finished | ${median(floors).toFixed(0)} ms |`);
  console.log(`| process start to page load event / platform floor | ${(appLoad / median(floors)).toFixed(2)}x |`);
  console.log(`| platform floor started and timed like the application: start to navigation start | ${median(drivenFloors.map((f) => f.startToNavigation)).toFixed(0)} ms |`);
  console.log(`| platform floor started and timed like the application: start to page load event | ${median(drivenFloors.map((f) => f.startToLoad)).toFixed(0)} ms |`);
  console.log(`| **process start to page load event / floor started and timed alike** | ${(appLoad / median(drivenFloors.map((f) => f.startToLoad))).toFixed(2)}x |`);
}
console.log(`| PSS after load, all processes | ${mb(median(results.map((r) => sum(Object.values(r.pss)))))} MB |`);
for (const name of names) {
  console.log(`| PSS after load, ${name} | ${mb(median(results.map((r) => r.pss[name] ?? 0)))} MB |`);
}
if (frameRuns.length > 0) {
  const light = frameRuns.filter((f) => f.lightBeforeLoad).length;
  const firsts = [...new Set(frameRuns.map((f) => f.first))].join(", ");
  console.log(`| first visible frame of the window (all frame runs) | ${firsts} |`);
  console.log(`| frame runs with a light surface before the page loaded | ${light} of ${frameRuns.length} |`);
}
console.log(`| executable size | ${(size.executable / 1024).toFixed(0)} KB |`);
if (size.pageFiles) {
  console.log(`| page build: ${size.pageFiles} files, raw / Brotli | ${(size.pageRaw / 1024).toFixed(0)} KB / ${(size.pageBrotli / 1024).toFixed(0)} KB |`);
}

if (baseline) {
  const column = (list, pick) => `${median(list.map(pick)).toFixed(0)} ms`;
  const rows = [
    ["process start to navigation start", (r) => r.startToNavigation],
    ["process start to page load event", (r) => r.startToLoad],
    ["process start to the workspace first shown", (r) => r.startToShown],
    ...Object.keys(results[0].phases).map((name) => [`navigation start to ${name}`, (r) => r.phases[name]]),
  ];
  console.log(`\n| measure (medians of ${runs} rounds, the two alternated) | ${executable} | baseline ${baseline} |\n|---|---|---|`);
  for (const [name, pick] of rows) console.log(`| ${name} | ${column(results, pick)} | ${column(baselineResults, pick)} |`);
  if (drivenFloors.length > 0) {
    const alike = median(drivenFloors.map((f) => f.startToLoad));
    const ratio = (list) => `${(median(list.map((r) => r.startToLoad)) / alike).toFixed(2)}x`;
    console.log(`| process start to page load event / floor started and timed alike | ${ratio(results)} | ${ratio(baselineResults)} |`);
  }
}

// What the main window shows while it starts: the page's dark base from its first frame (never
// the X server's black or the theme's light window colour), and its icon once the page is up.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";
import { makeTemp, removeTemp, spawnApp, withApp } from "../lib/app.js";
import { poll, run } from "../lib/wait.js";

const SAMPLER_SOURCE = fileURLToPath(new URL("../../bench/first_frames.c", import.meta.url));
// The dark base the window and the view paint until the page has loaded (#16181d).
const DARK_BASE = [0x16, 0x18, 0x1d];

const LOAD_EVENT = `
  const done = arguments[0];
  const navigation = performance.getEntriesByType("navigation")[0];
  done(performance.timeOrigin + navigation.loadEventStart);
`;

const hex = (rgb) => `#${rgb.map((c) => c.toString(16).padStart(2, "0")).join("")}`;

test("from its first frame until the page has loaded, the window shows the dark base", async (t) => {
  const dir = await mkdtemp(join(tmpdir(), "tessarel-e2e-sampler-"));
  t.after(() => rm(dir, { recursive: true, force: true }));
  const sampler = join(dir, "first_frames");
  await run("cc", ["-O2", "-o", sampler, SAMPLER_SOURCE, "-lX11"], { timeout: 60_000 });

  // Prints "MILLISECONDS RED GREEN BLUE" at every change of the window's middle from its mapping.
  const child = spawn(sampler, ["120000"], { stdio: ["ignore", "pipe", "ignore"] });
  let output = "";
  child.stdout.on("data", (chunk) => (output += chunk));
  const dataDir = await makeTemp("data");
  let loadEvent;
  try {
    const app = await spawnApp({ dataDir });
    try {
      loadEvent = await app.asyncScript(LOAD_EVENT);
      // The colour the page shows once loaded is sampled too, so every earlier change is in.
      await poll("the sampler to have seen the window", () => output.includes("\n"));
    } finally {
      await app.quit();
    }
  } finally {
    child.kill("SIGTERM");
    await removeTemp(dataDir);
  }
  const samples = output
    .trim()
    .split("\n")
    .map((line) => line.split(" ").map(Number))
    .map(([at, ...rgb]) => ({ at, rgb }));
  const beforeLoad = samples.filter((s) => s.at <= loadEvent).map((s) => s.rgb);
  assert.ok(beforeLoad.length > 0, `no sample before the load event: ${output}`);
  // X keeps 16 bits a channel; the dark base may come back one step off.
  const offBase = beforeLoad.filter((rgb) => rgb.some((c, i) => Math.abs(c - DARK_BASE[i]) > 2));
  assert.deepEqual(offBase.map(hex), [], `colours before the load event: ${beforeLoad.map(hex).join(" ")}`);
});

test("once the page has loaded, the window carries the application's icon", async (t) => {
  await withApp(t, async (app) => {
    await poll("the window's icon", async () =>
      /_NET_WM_ICON\(CARDINAL\) =/.test(await run("xprop", ["-id", app.mainWindow, "_NET_WM_ICON"])),
    );
  });
});

// See bench/answers. Prints the host's resident memory at each step of the run.
import { readFile } from "node:fs/promises";
import { makeTemp, removeTemp, spawnApp } from "../e2e/lib/app.js";
import { makeProject } from "../e2e/lib/fixture.js";
import { poll } from "../e2e/lib/wait.js";

const count = Number(process.argv[2] ?? 2000);
const FILES = 2500;
const BATCH = 50;
// How long the host keeps an answer nobody fetched (host/gtk/bridge_handler.cpp).
const ANSWER_LIFETIME_MS = 60_000;

const files = {};
for (let i = 0; i < FILES; i++) files[`folder-${i % 50}/file-with-a-longer-name-${i}.txt`] = "";
const nested = {};
for (const [path, content] of Object.entries(files)) {
  const [folder, name] = path.split("/");
  (nested[folder] ??= {})[name] = content;
}
const root = await makeProject(nested);

const rssMb = async (pid) => {
  const status = await readFile(`/proc/${pid}/status`, "utf8");
  return Number(/VmRSS:\s+(\d+) kB/.exec(status)[1]) / 1024;
};

// Asks for the tree COUNT times, BATCH at a time, and keeps only whether each reply was a handle.
const ABANDON = `
  const [rootPath, count, batch, done] = arguments;
  const bridge = window.webkit.messageHandlers.tessarel;
  let handles = 0, failures = 0;
  (async () => {
    for (let sent = 0; sent < count; sent += batch) {
      const replies = await Promise.all(Array.from({ length: Math.min(batch, count - sent) }, () =>
        bridge.postMessage({ command: "read_project_tree", args: { rootPath } }).then(
          (reply) => { if (reply && typeof reply.$tessarelAnswer === "string") handles += 1; },
          () => { failures += 1; })));
    }
    done({ handles, failures });
  })();
`;

const dataDir = await makeTemp("bench");
const app = await spawnApp({ dataDir });
const pid = app.child.pid;
try {
  await app.driver.manage().setTimeouts({ script: 30 * 60_000 });
  const settle = () => new Promise((r) => setTimeout(r, 3000));
  const warm = await app.asyncScript(ABANDON, root, 20, 20);
  await new Promise((r) => setTimeout(r, ANSWER_LIFETIME_MS + 5000));
  await settle();
  const start = await rssMb(pid);
  console.log(`warm-up: ${warm.handles} handles; start: ${start.toFixed(1)} MB`);

  let peak = start;
  const sampler = setInterval(() => rssMb(pid).then((v) => { peak = Math.max(peak, v); }, () => {}), 250);
  const began = Date.now();
  const run = await app.asyncScript(ABANDON, root, count, BATCH);
  const sent = Date.now();
  console.log(`${count} requests: ${run.handles} handles, ${run.failures} failures in ${((sent - began) / 1000).toFixed(1)} s`);
  const held = await rssMb(pid);
  // The last answer was stored when the run ended; wait until it has expired too.
  const waitFor = Math.max(0, sent + ANSWER_LIFETIME_MS + 5000 - Date.now());
  await new Promise((r) => setTimeout(r, waitFor));
  // Expiry runs on the window's thread, and its memory release at an idle moment after it.
  await settle();
  clearInterval(sampler);
  const expired = await rssMb(pid);
  console.log(`held after the run: ${held.toFixed(1)} MB; peak ${peak.toFixed(1)} MB; after expiry: ${expired.toFixed(1)} MB (${((expired / start - 1) * 100).toFixed(1)}% from start)`);

  // The same again, then a reload instead of waiting for expiry.
  await app.asyncScript(ABANDON, root, count, BATCH);
  const beforeReload = await rssMb(pid);
  await app.script("location.reload()");
  await poll("the reloaded page", () => app.script("return document.readyState === 'complete'"), { timeout: 60_000 });
  await settle();
  const reloaded = await rssMb(pid);
  console.log(`second run held: ${beforeReload.toFixed(1)} MB; after a reload: ${reloaded.toFixed(1)} MB (${((reloaded / start - 1) * 100).toFixed(1)}% from start)`);
} finally {
  await app.quit();
  await removeTemp(dataDir);
  await removeTemp(root);
}

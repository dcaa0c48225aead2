// Launching like a desktop application: the command line, and one instance per data folder (a
// second launch hands its folder to the running window and ends; no second window appears).
import assert from "node:assert/strict";
import { execFile, spawn } from "node:child_process";
import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";
import { executable, exited, launchApp, makeTemp, removeTemp, spawnApp, withApp } from "../lib/app.js";
import { poll, run, within } from "../lib/wait.js";
import { click, css, doubleClick, find, labelled, openProject, workspaceMounted } from "../lib/workspace.js";
import { focus, keys, visibleWindows, windowName } from "../lib/x11.js";

// Runs the executable to its end: {code, stdout, stderr}.
function runTessarel(args, { cwd } = {}) {
  return new Promise((resolve) => {
    execFile(executable(), args, { cwd, timeout: 30_000 }, (error, stdout, stderr) =>
      resolve({ code: error ? error.code : 0, stdout, stderr }));
  });
}

async function makeProject(parent, name) {
  const root = join(parent, name);
  await mkdir(join(root, "src"), { recursive: true });
  await writeFile(join(root, "src", "main.ts"), "export {};\n");
  return root;
}

const pageTitle = (app) => app.script("return document.title");
const projectName = (app) => app.script("return document.querySelector('.project-name')?.textContent ?? null");

test("the command line: version, help, the commands of invoke and wrong arguments", async () => {
  assert.deepEqual(await runTessarel(["--version"]), { code: 0, stdout: "Tessarel 0.1.0\n", stderr: "" });
  const help = await runTessarel(["--help"]);
  assert.equal(help.code, 0);
  assert.match(help.stdout, /^Usage: tessarel \[OPTION\.\.\.\] \[FOLDER\]/);
  assert.match(help.stdout, /--data-dir=DIR/);
  assert.match(help.stdout, /invoke/);
  const commands = await runTessarel(["invoke", "--help"]);
  assert.equal(commands.code, 0);
  assert.match(commands.stdout, /read_file_preview rootPath relativePath\n/);
  const wrong = await runTessarel(["--frobnicate"]);
  assert.equal(wrong.code, 2);
  assert.match(wrong.stderr, /unknown option --frobnicate/);
});

test("the folder given at start is opened instead of the last project", async (t) => {
  const work = await makeTemp("launch");
  t.after(() => removeTemp(work));
  const root = await makeProject(work, "proj");
  await withApp(t, async (app) => {
    await poll("the launch folder to open", async () => (await projectName(app)) === "proj", { timeout: 30_000 });
    assert.equal(await pageTitle(app), "proj \u2014 Tessarel");
    await poll("the window title", async () => (await windowName(app.mainWindow)) === "proj \u2014 Tessarel");
    const wmClass = await run("xprop", ["-id", app.mainWindow, "WM_CLASS"]);
    assert.match(wmClass, /"com\.tessarel\.desktop"/, "the window class names the desktop entry");
  }, { start: ({ dataDir }) => launchApp({ dataDir, extraArgs: [root] }) });
});

test("a second launch hands its folder to the running window and ends", async (t) => {
  const work = await makeTemp("second");
  t.after(() => removeTemp(work));
  const first = await makeProject(work, "first");
  await makeProject(work, "second");
  await withApp(t, async (app) => {
    await poll("the first folder to open", async () => (await projectName(app)) === "first", { timeout: 30_000 });
    const windowsBefore = await visibleWindows(app.pid);
    assert.equal(windowsBefore.length, 1);

    // A relative folder is taken from where the second launch runs.
    const second = await runTessarel([`--data-dir=${app.dataDir}`, "second"], { cwd: work });
    assert.equal(second.code, 0, `the second launch ended by itself: ${second.stderr}`);
    await poll("the handed-over folder to open", async () => (await projectName(app)) === "second", { timeout: 30_000 });
    assert.equal(await pageTitle(app), "second \u2014 Tessarel");
    assert.deepEqual(await visibleWindows(app.pid), windowsBefore, "no second window");

    // A launch with a folder that does not exist gets the open's own message in the window.
    const missing = await runTessarel([`--data-dir=${app.dataDir}`, join(work, "nothing-here")]);
    assert.equal(missing.code, 0, missing.stderr);
    await poll("the open's failure message", () =>
      app.script("return document.body.textContent.includes('Project folder does not exist.')"), { timeout: 30_000 });
    assert.equal(await projectName(app), "second", "the open project stays");

    // A file is refused the same way.
    const notFolder = join(work, "second", "src", "main.ts");
    assert.equal((await runTessarel([`--data-dir=${app.dataDir}`, notFolder])).code, 0);
    await poll("the refusal of a file", () =>
      app.script("return document.body.textContent.includes('Project root is not a folder.')"), { timeout: 30_000 });
    assert.equal(await projectName(app), "second", "the open project stays");

    // Another WebDriver-driven start on the same data folder is refused instead of joining.
    const driven = await runTessarel(["--automation", `--data-dir=${app.dataDir}`]);
    assert.equal(driven.code, 1);
    assert.match(driven.stderr, /another Tessarel already uses this data folder/);
  }, { start: ({ dataDir }) => launchApp({ dataDir, extraArgs: [first] }) });
});

// Watches the session bus for launches handed to a running instance; `arrived()` resolves once
// one has been sent.
function watchLaunches() {
  const monitor = spawn("dbus-monitor", ["--session", "interface='com.tessarel.desktop.Launch'"], { stdio: ["ignore", "pipe", "ignore"] });
  let seen = "";
  const arrived = new Promise((resolve) => monitor.stdout.on("data", (chunk) => {
    seen += chunk;
    if (/member=Launch/.test(seen)) resolve();
  }));
  return { arrived: () => within("the launch to reach the running instance", arrived, 30_000), stop: () => monitor.kill() };
}

test("a launch that arrives while the window is closing opens a window of its own once the first has ended", async (t) => {
  const work = await makeTemp("closing");
  t.after(() => removeTemp(work));
  const first = await makeProject(work, "first");
  const second = await makeProject(work, "second");
  await writeFile(join(first, "notes.txt"), "one\n");
  let later;
  t.after(() => later?.kill("SIGKILL"));
  await withApp(t, async (app) => {
    // Unsaved edits hold the close at the question, so the launch surely arrives mid-close.
    await workspaceMounted(app);
    await openProject(app, first);
    await doubleClick(app, css('.tree-node-main[title="notes.txt"]'));
    await poll("the file shown", () => app.script("return document.querySelector('.code-preview-title p')?.textContent.endsWith(' B') === true"));
    await click(app, labelled("Edit file"));
    await poll("the editor", () => app.script("return document.querySelector('.cm-content') !== null"));
    await (await find(app, css(".cm-content"))).sendKeys("mine ");
    await poll("unsaved edits", () => app.script("return document.querySelector('.code-preview-title p')?.textContent === 'Unsaved changes'"));
    const firstEnded = exited(app.child);
    await focus(app.mainWindow);
    await keys("ctrl+q");
    const question = await poll("the question", () => app.driver.switchTo().alert().catch(() => undefined), { timeout: 15_000 });

    const launches = watchLaunches();
    t.after(launches.stop);
    let laterErrors = "";
    later = spawn(executable(), [`--data-dir=${app.dataDir}`, second], { stdio: ["ignore", "ignore", "pipe"] });
    later.stderr.on("data", (chunk) => (laterErrors += chunk));
    await launches.arrived();
    await question.accept();
    assert.deepEqual(await within("the first window's process to end", firstEnded, 15_000), { code: 0, signal: null });

    // The later launch was not lost: it waited for the first to end and shows its folder itself.
    let seen = "no window";
    await poll("the later launch's own window", async () => {
      assert.equal(later.exitCode, null, `the later launch ended (${seen}): ${laterErrors}`);
      const [window] = await visibleWindows(later.pid);
      seen = window ? `a window named ${await windowName(window)}` : "no window";
      return seen === "a window named second \u2014 Tessarel";
    }, { timeout: 60_000 }).catch((error) => assert.fail(`${error.message}; ${seen}; ${error.cause?.message ?? ""} ${laterErrors}`));
    const laterEnded = exited(later);
    later.kill("SIGTERM");
    assert.deepEqual(await within("the later window's process to end", laterEnded, 15_000), { code: 0, signal: null });
  }, { start: spawnApp });
});

test("a launch that arrives while the first is still starting ends in one window showing its folder", async (t) => {
  const work = await makeTemp("starting");
  const dataDir = await makeTemp("data");
  t.after(() => removeTemp(work));
  t.after(() => removeTemp(dataDir));
  const folder = await makeProject(work, "late");
  const launches = [];
  t.after(() => launches.forEach((launch) => launch.kill("SIGKILL")));
  const start = (args) => {
    const launch = spawn(executable(), [`--data-dir=${dataDir}`, ...args], { stdio: ["ignore", "ignore", "pipe"] });
    launch.errors = "";
    launch.stderr.on("data", (chunk) => (launch.errors += chunk));
    launches.push(launch);
    return launch;
  };
  // The second starts at once: the first has at most begun to register, and has no window yet.
  start([]);
  start([folder]);

  let seen = "nothing yet";
  let twoWindows = null;
  const survivor = await poll("one process left, showing the later launch's folder", async () => {
    const running = launches.filter((launch) => launch.exitCode === null && launch.signalCode === null);
    const windows = (await Promise.all(running.map((launch) => visibleWindows(launch.pid)))).flat();
    const names = await Promise.all(windows.map(windowName));
    seen = `${running.length} running, windows: ${JSON.stringify(names)}`;
    if (windows.length > 1) twoWindows ??= seen;
    return running.length === 1 && names[0] === "late \u2014 Tessarel" ? running[0] : undefined;
  }, { timeout: 60_000 }).catch((error) =>
    assert.fail(`${error.message}; ${seen}; ${launches.map((launch) => launch.errors).join(" | ")}`));
  assert.equal(twoWindows, null, "never two windows");

  const other = launches.find((launch) => launch !== survivor);
  assert.deepEqual(await within("the handing launch to end", exited(other), 15_000), { code: 0, signal: null });
  const ended = exited(survivor);
  survivor.kill("SIGTERM");
  assert.deepEqual(await within("the window's process to end", ended, 15_000), { code: 0, signal: null });
});

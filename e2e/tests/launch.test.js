// Launching like a desktop application: the command line, and one instance per data folder (a
// second launch hands its folder to the running window and ends; no second window appears).
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";
import { executable, launchApp, makeTemp, removeTemp, withApp } from "../lib/app.js";
import { poll, run } from "../lib/wait.js";
import { visibleWindows, windowName } from "../lib/x11.js";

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
      app.script("return document.body.textContent.includes('Could not read project folder.')"), { timeout: 30_000 });
    assert.equal(await projectName(app), "second", "the open project stays");

    // Another WebDriver-driven start on the same data folder is refused instead of joining.
    const driven = await runTessarel(["--automation", `--data-dir=${app.dataDir}`]);
    assert.equal(driven.code, 1);
    assert.match(driven.stderr, /another Tessarel already uses this data folder/);
  }, { start: ({ dataDir }) => launchApp({ dataDir, extraArgs: [first] }) });
});

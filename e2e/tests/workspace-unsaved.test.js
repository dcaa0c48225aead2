// Unsaved work in the real window: the window's close by the title bar, Ctrl+Q, Ctrl+W and the window
// manager asks before file edits are lost; the prompt draft comes back after a restart; a save
// conflict is resolved with Reload or Overwrite.
import assert from "node:assert/strict";
import { readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { Key } from "selenium-webdriver";
import { exited, makeTemp, removeTemp, spawnApp, withApp } from "../lib/app.js";
import { makeProject } from "../lib/fixture.js";
import { poll, within } from "../lib/wait.js";
import { focus, keys, visibleWindows } from "../lib/x11.js";
import { click, css, doubleClick, find, labelled, openProject, pageShows, projectOpened, workspaceMounted } from "../lib/workspace.js";

const row = (path) => css(`.tree-node-main[title=${JSON.stringify(path)}]`);
const onDisk = (root, path) => readFile(join(root, path), "utf8");

const DRAWER = `
  const drawer = document.querySelector(".code-preview-drawer");
  if (!drawer) return null;
  return {
    status: drawer.querySelector(".code-preview-title p")?.textContent,
    notices: [...drawer.querySelectorAll(".preview-notice")].map((n) => n.textContent),
    lines: drawer.querySelector(".cm-editor") ? [...drawer.querySelectorAll(".cm-line")].map((l) => l.textContent) : null,
    // What tells a lost click from a refused one when a wait fails.
    buttons: [...drawer.querySelectorAll(".code-preview-actions button")].map((b) => b.title + (b.disabled ? " (disabled)" : "")),
    message: drawer.querySelector(".preview-message")?.textContent ?? null,
  };
`;
const drawerShows = async (app, what, predicate) => {
  let last;
  try {
    return await poll(what, async () => {
      last = await app.script(DRAWER);
      return predicate(last) ? last : undefined;
    }, { timeout: 30_000 });
  } catch (error) {
    error.message += `\nlast seen: ${JSON.stringify(last)}`;
    throw error;
  }
};
const typeInEditor = async (app, ...text) => (await find(app, css(".cm-content"))).sendKeys(...text);
const question = (app) => poll("the question", () => app.driver.switchTo().alert().catch(() => undefined), { timeout: 15_000 });

async function editFile(app, root, path) {
  await openProject(app, root);
  await doubleClick(app, row(path));
  await drawerShows(app, "the file", (d) => d?.status !== undefined && d.status.endsWith(" B"));
  await click(app, labelled("Edit file"));
  await drawerShows(app, "the editor", (d) => d.lines !== null);
  await typeInEditor(app, "mine ");
  await drawerShows(app, "unsaved changes", (d) => d.status === "Unsaved changes");
}

test("every way of closing the window asks before unsaved file edits are lost", async (t) => {
  const root = await makeProject({ "a.txt": "one\n" });
  t.after(() => removeTemp(root));
  await withApp(t, async (app) => {
    await workspaceMounted(app);
    await editFile(app, root, "a.txt");
    const ended = exited(app.child);

    const ways = [
      ["the title bar's Close", () => click(app, labelled("Close"))],
      ["Ctrl+Q", async () => { await focus(app.mainWindow); await keys("ctrl+q"); }],
      ["Ctrl+W", async () => { await focus(app.mainWindow); await keys("ctrl+w"); }],
      ["the window manager's close", async () => { await focus(app.mainWindow); await keys("alt+F4"); }],
    ];
    for (const [way, close] of ways) {
      await close();
      const alert = await question(app);
      assert.equal(await alert.getText(), "Discard unsaved file edits?", way);
      await alert.dismiss();
      await drawerShows(app, `the draft kept after declining ${way}`, (d) => d?.status === "Unsaved changes");
      assert.ok((await visibleWindows(app.pid)).includes(app.mainWindow), `the window stays after declining ${way}`);
    }
    assert.equal(app.child.exitCode, null);

    await focus(app.mainWindow);
    await keys("alt+F4");
    await (await question(app)).accept();
    assert.deepEqual(await within("the process to end", ended, 15_000), { code: 0, signal: null });
    assert.equal(await onDisk(root, "a.txt"), "one\n");
  }, { start: spawnApp });
});

test("without unsaved edits the window closes at once, and a stop signal ends it with edits pending", async (t) => {
  const root = await makeProject({ "a.txt": "one\n" });
  t.after(() => removeTemp(root));
  await withApp(t, async (app) => {
    await workspaceMounted(app);
    const ended = exited(app.child);
    await focus(app.mainWindow);
    await keys("ctrl+q");
    assert.deepEqual(await within("the process to end", ended, 15_000), { code: 0, signal: null });
  }, { start: spawnApp });

  await withApp(t, async (app) => {
    await workspaceMounted(app);
    await editFile(app, root, "a.txt");
    const ended = exited(app.child);
    app.child.kill("SIGTERM");
    assert.deepEqual(await within("the process to end", ended, 15_000), { code: 0, signal: null });
  }, { start: spawnApp });
});

test("the prompt draft of a project comes back after a restart", async (t) => {
  const root = await makeProject({ "a.txt": "one\n" });
  const dataDir = await makeTemp("data");
  t.after(() => Promise.all([removeTemp(root), removeTemp(dataDir)]));
  const prompt = () => app.script("return document.querySelector('.prompt-editor').textContent");
  let app;

  await withApp(t, async (started) => {
    app = started;
    await workspaceMounted(app);
    await openProject(app, root);
    await click(app, css('.path-checkbox[title="Select a.txt"]'));
    await click(app, css(".selected-item .selected-path-button"));
    await (await find(app, css(".prompt-editor"))).sendKeys("please check");
    await poll("the draft", async () => (await prompt()) === "a.txt please check");
    const ended = exited(app.child);
    await focus(app.mainWindow);
    await keys("ctrl+q");
    assert.deepEqual(await within("the process to end", ended, 15_000), { code: 0, signal: null });
  }, { start: spawnApp, dataDir });

  await withApp(t, async (started) => {
    app = started;
    await pageShows(app, "the project reopened", projectOpened(root));
    await poll("the draft restored", async () => (await prompt()) === "a.txt please check");
    const prose = await app.script("return document.querySelector('.prompt-heading p').textContent");
    assert.equal(prose, "1 file ref");
  }, { start: spawnApp, dataDir });
});

test("a save conflict is resolved by Overwrite or by Reload", async (t) => {
  const root = await makeProject({ "a.txt": "one\n" });
  t.after(() => removeTemp(root));
  await withApp(t, async (app) => {
    await workspaceMounted(app);
    await editFile(app, root, "a.txt");
    const conflict = (d) => d?.notices[0] === "This file changed on disk since it was opened.ReloadOverwrite";

    await writeFile(join(root, "a.txt"), "theirs\n");
    await typeInEditor(app, Key.CONTROL, "s", Key.NULL);
    await drawerShows(app, "the conflict", (d) => conflict(d) && d.status === "File changed on disk. Reload before saving.");
    await click(app, css(".preview-notice-action:last-child"));
    await drawerShows(app, "overwritten", (d) => d.notices.length === 0 && d.status === "Saved");
    assert.equal(await onDisk(root, "a.txt"), "mine one\n");

    // A second change on disk under new unsaved edits (a clean drawer would simply show the file
    // as it now is); this time the file as it now is wins, after the question.
    await typeInEditor(app, "more ");
    await drawerShows(app, "unsaved changes again", (d) => d.status === "Unsaved changes");
    await sleep(20); // a distinct modification time
    await writeFile(join(root, "a.txt"), "theirs again\n");
    await typeInEditor(app, Key.CONTROL, "s", Key.NULL);
    await drawerShows(app, "the second conflict", conflict);
    await click(app, css(".preview-notice-action:first-child"));
    const alert = await question(app);
    assert.equal(await alert.getText(), "Discard unsaved file edits?");
    await alert.accept();
    const shown = await drawerShows(app, "the file as it is now", (d) => d?.lines?.[0] === "theirs again" && d.notices.length === 0);
    assert.equal(shown.status, "Editing");
    await typeInEditor(app, "last ", Key.CONTROL, "s", Key.NULL);
    await drawerShows(app, "saved with the new version", (d) => d.status === "Saved");
    assert.equal(await onDisk(root, "a.txt"), "last theirs again\n");
  }, { start: spawnApp });
});

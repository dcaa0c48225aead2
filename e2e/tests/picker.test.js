// select_project_root: the native folder picker, driven with real X keyboard input.
import assert from "node:assert/strict";
import { test } from "node:test";
import { removeTemp, withApp } from "../lib/app.js";
import { makeProject } from "../lib/fixture.js";
import { poll } from "../lib/wait.js";
import { focus, keys, newWindow, type, windowGone } from "../lib/x11.js";

// Starts select_project_root without waiting; the answer lands in window.__picked.
const START_PICKER = `
  window.__picked = undefined;
  window.webkit.messageHandlers.tessarel.postMessage({ command: "select_project_root", args: arguments[0] })
    .then((value) => { window.__picked = { ok: value === undefined ? "unanswered" : value }; },
          (e) => { window.__picked = { error: e.message }; });
`;

const picked = (app) => poll("the picker's answer", () => app.script("return window.__picked"), { timeout: 15_000 });

async function openPicker(app, args = { ignored: 1 }) {
  await app.script(START_PICKER, args);
  const picker = await newWindow(app.pid, [app.mainWindow], "the folder picker to open");
  await focus(picker);
  return picker;
}

test("the folder picker answers the folder chosen with the keyboard", async (t) => {
  // Two subfolders with different initials: the location field's completion of "<root>/" is
  // what all subfolders' names begin with, here nothing, so it cannot turn the typed folder into
  // a subfolder while the keys are on their way.
  const root = await makeProject({ "chosen.txt": "", inner: { "x.txt": "" }, outer: { "y.txt": "" } });
  t.after(() => removeTemp(root));
  await withApp(t, async (app) => {
    const picker = await openPicker(app);
    await app.screenshot("picker-open");

    // The window keeps working while the picker is open: the page runs and commands answer.
    const meanwhile = await app.invoke("read_project_tree", { rootPath: root });
    assert.deepEqual(meanwhile.ok?.map((node) => node.name), ["inner", "outer", "chosen.txt"]);
    assert.equal(await app.script("return window.__picked"), null);

    await focus(picker);
    await keys("ctrl+l");
    await type(`${root}/`);
    await keys("Delete", "Return");
    await windowGone(app.pid, picker, "the folder picker to close");
    assert.deepEqual(await picked(app), { ok: root });
  });
});

test("cancelling the folder picker answers null", async (t) => {
  await withApp(t, async (app) => {
    const picker = await openPicker(app);
    await keys("Escape");
    await windowGone(app.pid, picker, "the folder picker to close");
    assert.deepEqual(await picked(app), { ok: null });
  });
});

test("the folder picker opens beside the last project, or the nearest folder left above it", async (t) => {
  const root = await makeProject({ last: { "x.txt": "" }, other: { "y.txt": "" } });
  t.after(() => removeTemp(root));
  await withApp(t, async (app) => {
    for (const nearFolder of [`${root}/last`, `${root}/gone/deeper/last`]) {
      const picker = await openPicker(app, { nearFolder });
      // A name typed into the location field is taken from the folder the picker shows.
      await keys("ctrl+l", "ctrl+a");
      await type("other/");
      await keys("Delete", "Return");
      await windowGone(app.pid, picker, "the folder picker to close");
      assert.deepEqual(await picked(app), { ok: `${root}/other` }, `opened beside ${nearFolder}`);
    }
  });
});

// The native folder picker opens exactly the folder given, also where its location field would
// complete the path into the folder's only subfolder.
import assert from "node:assert/strict";
import { basename } from "node:path";
import { test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { removeTemp, withApp } from "../lib/app.js";
import { makeProject } from "../lib/fixture.js";
import { chooseInPicker, click, openButton, openProject, pageShows, projectOpened } from "../lib/workspace.js";

// One subfolder each: the location field's completion of "<project>/" is that subfolder.
const ONLY_CHILD = { only: { "inner.txt": "" }, "README.md": "" };
const ONLY_CHILD_NESTED = { nested: { deeper: { "file.txt": "" } } };

test("the picker opens the folder given, not its only subfolder", async (t) => {
  const first = await makeProject(ONLY_CHILD);
  const second = await makeProject(ONLY_CHILD_NESTED);
  t.after(() => Promise.all([first, second].map(removeTemp)));

  await withApp(t, async (app) => {
    for (const [root, rows] of [
      [first, ["only", "README.md"]],
      [second, ["nested"]],
      [first, ["only", "README.md"]],
    ]) {
      const page = await openProject(app, root);
      assert.deepEqual({ name: page.projectName, rows: page.rows }, { name: basename(root), rows });
    }
  });
});

// The web view drops the script context its messages arrive in after about 10 s without one, and
// makes a new one for the next message. An answer that comes later (the picker's, after a long
// stay) belongs to the older context; letting go of it once a newer one was made ended the host.
const WEB_VIEW_QUIET_SPELL_MS = 10_000;

test("an answer after a long stay in the picker, with other messages meanwhile, leaves the host running", async (t) => {
  const root = await makeProject({ "a.txt": "" });
  t.after(() => removeTemp(root));

  await withApp(t, async (app) => {
    for (let stay = 1; stay <= 2; stay += 1) {
      await chooseInPicker(app, async () => {
        await click(app, openButton);
        await sleep(WEB_VIEW_QUIET_SPELL_MS + 2_000);
        await app.invoke("read_project_tree", { rootPath: root });
      }, root);
      await pageShows(app, `the project after stay ${stay}`, projectOpened(root));
      assert.deepEqual(await app.invoke("read_project_tree", { rootPath: root }), { ok: [
        { name: "a.txt", absolutePath: `${root}/a.txt`, relativePath: "a.txt", isDirectory: false },
      ] });
    }
  });
});

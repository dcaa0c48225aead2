// The native folder picker opens exactly the folder given, also where its location field would
// complete the path into the folder's only subfolder.
import assert from "node:assert/strict";
import { basename } from "node:path";
import { test } from "node:test";
import { removeTemp, withApp } from "../lib/app.js";
import { makeProject } from "../lib/fixture.js";
import { openProject } from "../lib/workspace.js";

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

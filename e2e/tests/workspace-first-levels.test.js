// Opening a large project in the real window: its first two levels of folders are shown under the
// scan's line while the host still reads the rest, and the whole tree then takes their place in
// the same list. The project is made so that the whole scan has hundreds of times the work of the
// first levels (30,000 files two levels down), and the page records every change of the tree
// list from the start, so no moment is missed however fast or slow the machine is.
import assert from "node:assert/strict";
import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";
import { removeTemp, withApp } from "../lib/app.js";
import { makeProject } from "../lib/fixture.js";
import { click, css, openProject, pageShows, workspaceMounted } from "../lib/workspace.js";

const FOLDERS = 30;
const FILES = 1000;

// Records, from now on, what the tree panel showed each time it changed: the tree's rows and
// whether the scan's line stood above them.
const RECORD = `
  const seen = (window.__treeSeen = []);
  const observer = new MutationObserver(() => {
    const rows = [...document.querySelectorAll('.tree-list[aria-label="Project tree"] .tree-row .tree-node-main')];
    if (rows.length === 0) return;
    const entry = { rows: rows.map((row) => row.title), scanLine: document.querySelector(".scan-status.above-tree") !== null };
    const last = seen.at(-1);
    if (!last || last.scanLine !== entry.scanLine || last.rows.join() !== entry.rows.join()) seen.push(entry);
  });
  observer.observe(document.body, { childList: true, subtree: true, attributes: true, characterData: true });
`;

const expand = (name) => css(`.caret-button[title=${JSON.stringify(`Expand ${name}`)}]`);

test("a large project shows its first levels at once, then the whole tree in their place", async (t) => {
  const root = await makeProject({ "alpha": { "one": {}, "two.txt": "" }, "beta": {}, "top.txt": "" });
  for (let d = 0; d < FOLDERS; d += 1) {
    const folder = join(root, "alpha", "one", `d${d}`);
    await mkdir(folder);
    await Promise.all(Array.from({ length: FILES }, (_, f) => writeFile(join(folder, `f${f}.txt`), "")));
  }
  try {
    await withApp(t, async (app) => {
      await workspaceMounted(app);
      await app.script(RECORD);
      const shown = await openProject(app, root);
      // The exact end: the whole tree, the scan's line gone.
      await pageShows(app, "the whole tree with the scan ended", (s) => s.inlineEmpty === null && s.rows.length === 3);
      assert.deepEqual(shown.error, null);

      const seen = await app.script("return window.__treeSeen");
      // First the first levels under the scan's line, then the same rows without it.
      assert.deepEqual(seen[0], { rows: ["alpha", "beta", "top.txt"], scanLine: true }, JSON.stringify(seen));
      assert.deepEqual(seen.at(-1), { rows: ["alpha", "beta", "top.txt"], scanLine: false }, JSON.stringify(seen));

      // The folder two levels down holds what the whole scan found.
      await click(app, expand("alpha"));
      await click(app, expand("one"));
      const deep = await pageShows(app, "the deep folders", (s) => s.rows.includes("alpha/one/d0"));
      assert.deepEqual(deep.rows.slice(0, 4), ["alpha", "alpha/one", "alpha/one/d0", "alpha/one/d1"]);
      await click(app, expand("d7"));
      const files = await pageShows(app, "a deep folder's files", (s) => s.rows.includes("alpha/one/d7/f0.txt"));
      assert.ok(files.rows.includes("alpha/one/d7/f10.txt"));
    });
  } finally {
    await removeTemp(root);
  }
});

// The tree follows the disk while the window is open: files and folders made, removed and
// renamed by another program appear and vanish by themselves with the expansion and the ticks
// kept, Refresh scans again, an unreadable folder is shown marked instead of failing the open,
// and the open preview follows its file.
import assert from "node:assert/strict";
import { chmod, mkdir, rename, rm, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";
import { removeTemp, withApp } from "../lib/app.js";
import { makeProject } from "../lib/fixture.js";
import {
  click,
  css,
  doubleClick,
  labelled,
  openProject,
  pageShows,
  startingExecutable,
  withoutFileOverrides,
  workspaceMounted,
} from "../lib/workspace.js";

const row = (path) => css(`.tree-node-main[title=${JSON.stringify(path)}]`);
const UNREADABLE = "Can't read this folder: Permission denied";
const GONE = "This project folder no longer exists on disk. The tree shows it as it was.";
// Changes take a moment to settle and to be listed; generous, since the machine may be busy.
const LIVE = 20_000;

const previewText = (app) =>
  app.script(`const d = document.querySelector(".code-preview-drawer");
    return d ? { body: d.querySelector(".code-preview-body")?.innerText ?? "", notices: [...d.querySelectorAll(".preview-notice")].map((n) => n.textContent) } : null;`);

async function previewShows(app, what, predicate) {
  const { poll } = await import("../lib/wait.js");
  return poll(what, async () => {
    const shown = await previewText(app);
    return shown && predicate(shown) ? shown : undefined;
  }, { timeout: LIVE });
}

test("the tree and the preview follow the disk while the window is open", async (t) => {
  const root = await makeProject({
    src: { "a.ts": "a", lib: { "b.ts": "b" } },
    locked: { "secret.txt": "" },
    "README.md": "first",
  });
  await chmod(join(root, "locked"), 0);
  const restricted = await withoutFileOverrides();
  t.after(async () => {
    await chmod(join(root, "locked"), 0o755).catch(() => {});
    await removeTemp(root);
    await removeTemp(restricted.dir);
  });

  await startingExecutable(restricted.wrapper, () =>
    withApp(t, async (app) => {
      await workspaceMounted(app);
      let page = await openProject(app, root);
      // The unreadable folder is in the tree, marked, and the project opened.
      assert.deepEqual(page.rows, [UNREADABLE, "src", "README.md"]);
      assert.equal(page.error, null);
      // Its tree item names the reason and offers no opening.
      const locked = await app.driver.findElement(css(".tree-row.unreadable"));
      assert.match(await locked.getAttribute("aria-label"), /Can't read this folder/);
      assert.equal(await locked.getAttribute("aria-expanded"), null);

      await click(app, row("src"));
      await click(app, css(`.path-checkbox[title="Select README.md"]`));
      page = await pageShows(app, "src expanded and README.md ticked", (s) => s.rows.includes("src/a.ts") && s.selection.length === 1);

      await t.test("new, deleted and renamed entries at any depth appear and vanish, state kept", async () => {
        await writeFile(join(root, "src", "new.ts"), "");
        page = await pageShows(app, "src/new.ts", (s) => s.rows.includes("src/new.ts"), LIVE);
        assert.deepEqual(page.rows, [UNREADABLE, "src", "src/lib", "src/a.ts", "src/new.ts", "README.md [x]"]);
        assert.deepEqual(page.selection, ["README.md"]);

        await mkdir(join(root, "src", "lib", "deep"));
        await writeFile(join(root, "src", "lib", "deep", "inner.txt"), "");
        await rm(join(root, "src", "a.ts"));
        await click(app, row("src/lib"));
        page = await pageShows(app, "src/lib/deep and a.ts gone", (s) => s.rows.includes("src/lib/deep") && !s.rows.includes("src/a.ts"), LIVE);
        assert.deepEqual(page.rows, [UNREADABLE, "src", "src/lib", "src/lib/deep", "src/lib/b.ts", "src/new.ts", "README.md [x]"]);

        await rename(join(root, "src", "new.ts"), join(root, "src", "renamed.ts"));
        await click(app, row("src/lib/deep"));
        page = await pageShows(app, "the renamed file", (s) => s.rows.includes("src/renamed.ts") && s.rows.includes("src/lib/deep/inner.txt"), LIVE);
        assert.ok(!page.rows.includes("src/new.ts"));
        assert.deepEqual(page.selection, ["README.md"]);
      });

      await t.test("Refresh scans again and keeps expansion and selection", async () => {
        await click(app, labelled("Refresh"));
        page = await pageShows(app, "the refreshed tree", (s) => s.rows.includes("src/renamed.ts"));
        assert.deepEqual(page.selection, ["README.md"]);
        assert.ok(page.rows.includes("src/lib/deep/inner.txt"));
        assert.equal(page.error, null);
      });

      await t.test("the open preview reloads itself and says when its file is deleted", async () => {
        await doubleClick(app, row("README.md"));
        await previewShows(app, "the first text", (p) => p.body.includes("first"));
        await writeFile(join(root, "README.md"), "second version");
        await previewShows(app, "the text read again", (p) => p.body.includes("second version"));
        await rm(join(root, "README.md"));
        await previewShows(app, "the deleted notice", (p) => p.notices.includes("This file no longer exists on disk."));
        page = await pageShows(app, "the row gone, the tick kept", (s) => !s.rows.includes("README.md [x]"), LIVE);
        assert.deepEqual(page.selection, ["README.md"]);
      });

      await t.test("the project folder moved away is said once, the tree kept as it was", async () => {
        await rename(root, `${root}-moved`);
        try {
          page = await pageShows(app, "the gone notice", (s) => s.notice === GONE, LIVE);
          assert.ok(page.rows.includes("src/lib/deep/inner.txt"));
          assert.deepEqual(page.selection, ["README.md"]);
        } finally {
          await rename(`${root}-moved`, root);
        }
      });
    }),
  );
});

// The project's life across restarts of the real application on one data folder: opening through
// the native picker, reopening at the next start, settings and plugins, path groups and scopes
// kept in local storage; then the bad cases: a last project that has vanished, malformed stored
// values, and a project folder that becomes unreadable.
import assert from "node:assert/strict";
import { chmod, rm } from "node:fs/promises";
import { basename, join } from "node:path";
import { test } from "node:test";
import { Key } from "selenium-webdriver";
import { makeTemp, removeTemp, withApp } from "../lib/app.js";
import { makeProject } from "../lib/fixture.js";
import {
  buttonText,
  cancelPicker,
  chooseInPicker,
  click,
  clipboardText,
  css,
  find,
  groupsKey,
  labelled,
  openButton,
  openProject,
  pageShows,
  projectOpened,
  PLUGINS_KEY,
  pointerTo,
  screenPoint,
  scopesKey,
  SETTINGS_KEY,
  snapshot,
  startingExecutable,
  stored,
  typeInto,
  withoutFileOverrides,
  workspaceMounted,
  xdotool,
} from "../lib/workspace.js";

const PROJECT = { docs: { "a.md": "" }, src: { "app.ts": "", "lib.ts": "" }, "README.md": "" };
const OTHER = { lib: { "x.ts": "" }, private: { "secret.txt": "" }, "main.ts": "" };

const UNREADABLE = "Can't read this folder: Permission denied";
const EMPTY_STATE = ["No root selected", "Open a project root.", "Choose a local root to browse relative paths.", "Open Project"];
const REOPEN_FAILED = "Last project could not be reopened. Choose a project to continue.";

const pressEscape = (app) => app.driver.actions().sendKeys(Key.ESCAPE).perform();

async function openSettingsTab(app, tab) {
  if ((await snapshot(app)).settings === null) await click(app, labelled("Open settings"));
  await click(app, buttonText(tab));
  return pageShows(app, `the ${tab} tab`, (s) => s.settings?.tab === tab);
}

async function closeSettings(app) {
  await pressEscape(app);
  await pageShows(app, "the settings dialog to close", (s) => s.settings === null);
}

test("a project's life across restarts, and the bad cases", async (t) => {
  const dataDir = await makeTemp("data");
  const root = await makeProject(PROJECT);
  const other = await makeProject(OTHER);
  const restricted = await withoutFileOverrides();
  t.after(async () => {
    await chmod(join(other, "private"), 0o755).catch(() => {});
    await Promise.all([dataDir, root, other, restricted.dir].map(removeTemp));
  });
  const session = (st, body) => withApp(st, body, { dataDir });
  const name = basename(root);

  await t.test("first start: a project opened through the picker is recorded; settings, a group and a scope are saved", (st) =>
    session(st, async (app) => {
      let page = await workspaceMounted(app);
      assert.deepEqual(
        [page.emptyState, page.projectName, page.heading, page.meta, page.notice, page.appearance],
        [EMPTY_STATE, "No project", "Project Root", "No root selected", null, "flat"],
      );
      assert.equal(await stored(app, SETTINGS_KEY), null);

      // Cancelling the picker changes nothing.
      await cancelPicker(app, () => click(app, buttonText("Open Project")));
      page = await pageShows(app, "the empty state again", (s) => s.openButton.text === "Open");
      assert.deepEqual([page.emptyState, page.error, page.notice], [EMPTY_STATE, null, null]);

      await chooseInPicker(app, () => click(app, buttonText("Open Project")), root);
      page = await pageShows(app, "the project", projectOpened(root));
      assert.deepEqual(
        { name: page.projectName, tooltip: page.projectTooltip, heading: page.heading, meta: page.meta, rows: page.rows },
        { name, tooltip: root, heading: name, meta: "3 root items", rows: ["docs", "src", "README.md"] },
      );
      assert.deepEqual(await stored(app, SETTINGS_KEY), { reopenLastProject: true, lastProjectRoot: root, appearanceMode: "flat", followGitignore: true });

      page = await openSettingsTab(app, "General");
      // The settings' own rows; the list of shortcuts after them has its own test.
      assert.equal(
        page.settings.panel.split(" | Keyboard shortcuts | ")[0],
        `General | Startup and appearance | Flat | Appearance | Flat dark workspace | Flat | Glass | Reopen last project | Last project | ${root} | On | Follow .gitignore | In Git projects the tree leaves out what Git ignores | On`,
      );
      await click(app, buttonText("Glass"));
      page = await pageShows(app, "glass mode", (s) => s.appearance === "glass");
      assert.match(page.settings.panel, /^General \| Startup and appearance \| Glass \| Appearance \| Transparent glass shell \|/);
      page = await openSettingsTab(app, "Plugins");
      assert.match(page.settings.panel, /^Plugins \| 0 enabled of 1 \| tessarel\.plugin\/v0 \| S \| Sorvane \|/);
      await click(app, labelled("Enable Sorvane"));
      page = await pageShows(app, "the plugin enabled", (s) => s.settings.panel.includes("1 enabled of 1"));
      assert.match(page.settings.panel, /Enabled/);
      await closeSettings(app);
      assert.deepEqual(await stored(app, PLUGINS_KEY), { enabledPluginIds: ["dev.tessarel.sorvan"] });
      assert.equal((await stored(app, SETTINGS_KEY)).appearanceMode, "glass");

      // The dialog opens on General again; a press inside it keeps it, a press on the backdrop closes it.
      page = await openSettingsTab(app, "General");
      await pointerTo(...(await screenPoint(app, css(".settings-header h2"))));
      await xdotool("click", "1");
      await pointerTo(...(await screenPoint(app, css(".settings-backdrop"), [6, 6])));
      assert.notEqual((await snapshot(app)).settings, null);
      await xdotool("click", "1");
      await pageShows(app, "the dialog closed by the backdrop", (s) => s.settings === null);

      await click(app, css('.tree-node-main[title="src"]'));
      await click(app, css(`.path-checkbox[title="Select README.md"]`));
      await click(app, css(`.path-checkbox[title="Select src/app.ts"]`));
      await typeInto(app, labelled("Path group name"), "  Api    routes " + Key.ENTER);
      page = await pageShows(app, "the group saved", (s) => s.groupStatus === "Saved Api    routes group");
      assert.deepEqual(page.groups, ["Api routes | 2 paths"]);
      const [group] = await stored(app, groupsKey(root));
      assert.deepEqual(
        { id: group.id, name: group.name, paths: group.paths.map((p) => [p.relativePath, p.absolutePath, p.isDirectory]) },
        { id: "path-group:api-routes", name: "Api routes", paths: [["README.md", join(root, "README.md"), false], ["src/app.ts", join(root, "src/app.ts"), false]] },
      );

      await click(app, css(`.path-checkbox[title="Select src"]`));
      await click(app, labelled("Add selected folder as scope"));
      await pageShows(app, "the src scope", (s) => s.heading === "src");
      assert.deepEqual(await stored(app, scopesKey(root)), [{ label: "src", relativePath: "src" }]);
    }));

  await t.test("second start: the project is reopened with its look, plugins, groups and scopes", (st) =>
    session(st, async (app) => {
      let page = await pageShows(app, "the reopened project", projectOpened(root));
      assert.deepEqual(
        { tooltip: page.projectTooltip, heading: page.heading, notice: page.notice, appearance: page.appearance, selection: page.selection, groups: page.groups, scopes: page.scopeOptions },
        { tooltip: root, heading: name, notice: null, appearance: "glass", selection: [], groups: ["Api routes | 2 paths"], scopes: ["Project root", "src=src"] },
      );

      await click(app, css('.path-group-button[title="Add Api routes group to selection"]'));
      page = await pageShows(app, "the group applied", (s) => s.groupStatus === "Added Api routes group");
      assert.deepEqual(page.selection, ["README.md", "src/app.ts"]);
      await click(app, labelled("Remove Api routes path group"));
      page = await pageShows(app, "the group removed", (s) => s.groupsEmpty !== null);
      assert.deepEqual([page.groupsEmpty, page.groupCount, page.status], ["No path groups saved.", "0 groups", "Ready to copy"]);
      assert.deepEqual(await stored(app, groupsKey(root)), []);

      page = await openSettingsTab(app, "Plugins");
      assert.match(page.settings.panel, /1 enabled of 1/);
      page = await openSettingsTab(app, "General");
      await click(app, labelled("Reopen last project on startup"));
      await click(app, buttonText("Flat"));
      page = await pageShows(app, "reopening off, flat mode", (s) => s.appearance === "flat" && s.settings.panel.includes(`${root} | Off |`));
      await closeSettings(app);
      assert.deepEqual(await stored(app, SETTINGS_KEY), { reopenLastProject: false, lastProjectRoot: root, appearanceMode: "flat", followGitignore: true });
    }));

  await t.test("third start with reopening off: nothing opens and the recorded project stays recorded", (st) =>
    session(st, async (app) => {
      let page = await workspaceMounted(app);
      assert.deepEqual([page.emptyState, page.notice, page.appearance], [EMPTY_STATE, null, "flat"]);
      page = await openSettingsTab(app, "General");
      assert.match(page.settings.panel, new RegExp(`Last project \\| ${root} \\| Off \\| Follow \\.gitignore`));
      await click(app, labelled("Reopen last project on startup"));
      await pageShows(app, "reopening on", (s) => s.settings.panel.includes(`${root} | On |`));
      await closeSettings(app);

      // Stored values for the next start, written as a damaged or older page might have left them.
      const values = {
        [SETTINGS_KEY]: JSON.stringify({ reopenLastProject: "yes", lastProjectRoot: root, appearanceMode: "dark", extra: 1 }),
        [PLUGINS_KEY]: "{not json",
        [groupsKey(other)]: "[not json",
        [scopesKey(other)]: JSON.stringify([{ label: "lib", relativePath: "lib" }, 7, { label: "no path" }]),
      };
      await app.script("for (const [k, v] of Object.entries(arguments[0])) localStorage.setItem(k, v);", values);
    }));
  await rm(root, { recursive: true, force: true });

  await t.test("fourth start: the vanished project, the damaged values and an unreadable folder", (st) =>
    startingExecutable(restricted.wrapper, () =>
      session(st, async (app) => {
        let page = await pageShows(app, "the reopen notice", (s) => s.notice !== null);
        assert.deepEqual([page.notice, page.emptyState, page.appearance], [REOPEN_FAILED, EMPTY_STATE, "flat"]);
        // The failed root is forgotten, so the next start does not try it again.
        assert.deepEqual(await stored(app, SETTINGS_KEY), { reopenLastProject: true, lastProjectRoot: null, appearanceMode: "flat", followGitignore: true });
        page = await openSettingsTab(app, "Plugins");
        assert.match(page.settings.panel, /^Plugins \| 0 enabled of 1 \|/);
        await closeSettings(app);

        page = await openProject(app, other);
        assert.deepEqual(
          { notice: page.notice, groups: page.groupsEmpty, scopes: page.scopeOptions, rows: page.rows },
          { notice: null, groups: "No path groups saved.", scopes: ["Project root", "lib=lib"], rows: ["lib", "private", "main.ts"] },
        );
        await click(app, css(`.path-checkbox[title="Select main.ts"]`));
        await typeInto(app, labelled("Path group name"), "Kept" + Key.ENTER);
        await pageShows(app, "the group saved", (s) => s.groups.length === 1);
        assert.deepEqual((await stored(app, groupsKey(other))).map((g) => g.name), ["Kept"]);

        // A folder becomes unreadable: the project still opens, with that folder marked.
        await chmod(join(other, "private"), 0);
        await chooseInPicker(app, () => click(app, openButton), other);
        page = await pageShows(app, "the unreadable folder marked", (s) => projectOpened(other)(s) && s.rows.includes(UNREADABLE) && s.openButton.text === "Open");
        assert.deepEqual({ error: page.error, rows: page.rows }, { error: null, rows: ["lib", UNREADABLE, "main.ts"] });
        await click(app, css(`.path-checkbox[title="Select main.ts"]`));
        await pageShows(app, "main.ts ticked", (s) => s.selection.length === 1);

        assert.equal((await stored(app, SETTINGS_KEY)).lastProjectRoot, other);
        await click(app, buttonText("Copy Paths"));
        await pageShows(app, "the copy", (s) => s.status === "Copied 1 path");
        assert.equal(await clipboardText(), "Relevant project paths:\n- main.ts");

        // A cancelled open clears the banner and keeps the project with its selection.
        await cancelPicker(app, () => click(app, openButton), async () => {
          page = await pageShows(app, "the open under way", (s) => s.openButton.disabled);
          assert.deepEqual([page.openButton.text, page.inlineEmpty, page.error], ["Opening...", "Scanning project...", null]);
          assert.equal(await (await find(app, css(".search-box input"))).isEnabled(), false, "the search box is disabled");
        });
        page = await pageShows(app, "the banner cleared", (s) => s.error === null && s.openButton.text === "Open");
        assert.deepEqual([page.projectTooltip, page.selection, page.status], [other, ["main.ts"], "Ready to copy"]);
      })));
});

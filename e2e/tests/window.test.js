// The page's own window controls acting on the frameless main window, checked from the page
// (window:is_maximized) and from the window manager's side (xprop, xdotool).
import assert from "node:assert/strict";
import { test } from "node:test";
import { exited, spawnApp, withApp } from "../lib/app.js";
import { poll, run, within } from "../lib/wait.js";
import { focus, windowGeometry, windowState } from "../lib/x11.js";

const stateIs = (app, what, predicate) =>
  poll(what, async () => predicate(await windowState(app.mainWindow)), { timeout: 10_000 });

test("maximise and unmaximise change the window and is_maximized follows", async (t) => {
  await withApp(t, async (app) => {
    const start = await windowGeometry(app.mainWindow);
    assert.deepEqual(await app.windowOperation("is_maximized"), { ok: false });

    assert.deepEqual(await app.windowOperation("maximize"), { ok: null });
    await stateIs(app, "the window to be maximised", (s) => s.maximized);
    await poll("is_maximized to answer true", async () => (await app.windowOperation("is_maximized")).ok === true);
    const maximised = await windowGeometry(app.mainWindow);
    assert.ok(maximised.width > start.width && maximised.height > start.height, JSON.stringify(maximised));
    await app.screenshot("window-maximised");

    assert.deepEqual(await app.windowOperation("unmaximize"), { ok: null });
    await stateIs(app, "the window to be restored", (s) => !s.maximized);
    await poll("is_maximized to answer false", async () => (await app.windowOperation("is_maximized")).ok === false);
    const restored = await windowGeometry(app.mainWindow);
    assert.deepEqual([restored.width, restored.height], [start.width, start.height]);
  });
});

test("minimise hides the window", async (t) => {
  await withApp(t, async (app) => {
    assert.deepEqual(await windowState(app.mainWindow), { maximized: false, hidden: false, iconic: false });
    assert.deepEqual(await app.windowOperation("minimize"), { ok: null });
    await stateIs(app, "the window to be minimised", (s) => s.hidden && s.iconic);
    // The page still answers while its window is minimised.
    assert.deepEqual(await app.windowOperation("is_minimized"), { ok: true });

    await focus(app.mainWindow);
    await stateIs(app, "the window to be shown again", (s) => !s.hidden && !s.iconic);
    assert.deepEqual(await app.windowOperation("is_minimized"), { ok: false });
  });
});

test("start_dragging moves the window with the pressed mouse button", async (t) => {
  await withApp(t, async (app) => {
    await app.script(`
      window.__dragAnswer = null;
      window.addEventListener("mousedown", () => {
        window.webkit.messageHandlers.tessarel.postMessage({ command: "window:start_dragging", args: {} })
          .then((v) => { window.__dragAnswer = { ok: v }; }, (e) => { window.__dragAnswer = { error: e.message }; });
      }, { once: true });
    `);
    const before = await windowGeometry(app.mainWindow);
    const xdotool = (...args) => run("xdotool", args);
    await xdotool("mousemove", "--sync", String(before.x + 300), String(before.y + 20));
    await xdotool("mousedown", "1");
    const answer = await poll("the drag request's answer", () => app.script("return window.__dragAnswer"));
    assert.deepEqual(answer, { ok: null });
    for (const step of [20, 60, 120]) {
      await xdotool("mousemove", "--sync", String(before.x + 300 + step), String(before.y + 20 + step));
    }
    await xdotool("mouseup", "1");
    const moved = await poll("the window to move", async () => {
      const now = await windowGeometry(app.mainWindow);
      return now.x !== before.x || now.y !== before.y ? now : undefined;
    });
    assert.deepEqual([moved.x - before.x, moved.y - before.y], [120, 120]);
  });
});

test("close ends the process with status 0", async (t) => {
  await withApp(
    t,
    async (app) => {
      const ended = exited(app.child);
      await app.closeFromPage();
      assert.deepEqual(await within("the process to end", ended, 15_000), { code: 0, signal: null });
    },
    { start: spawnApp },
  );
});

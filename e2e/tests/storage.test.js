// The page's local storage lives in the data folder and survives closing the application.
import assert from "node:assert/strict";
import { test } from "node:test";
import { exited, makeTemp, removeTemp, spawnApp, withApp } from "../lib/app.js";
import { within } from "../lib/wait.js";

const KEY = "tessarel:e2e-probe";
const VALUE = JSON.stringify({ written: "before the restart", unicode: "Grüße ✓" });

const closeAndWait = async (app) => {
  const ended = exited(app.child);
  await app.closeFromPage();
  return within("the application to end", ended, 15_000);
};

test("a value in local storage is there after a restart with the same data folder", async (t) => {
  const dataDir = await makeTemp("data");
  t.after(() => removeTemp(dataDir));
  const options = { start: spawnApp, dataDir };

  await withApp(t, async (app) => {
    assert.equal(await app.script(`return localStorage.getItem(arguments[0])`, KEY), null);
    await app.script(`localStorage.setItem(arguments[0], arguments[1])`, KEY, VALUE);
    assert.deepEqual(await closeAndWait(app), { code: 0, signal: null });
  }, options);

  await withApp(t, async (app) => {
    assert.equal(await app.script(`return localStorage.getItem(arguments[0])`, KEY), VALUE);
  }, options);

  await withApp(t, async (app) => {
    assert.equal(await app.script(`return localStorage.getItem(arguments[0])`, KEY), null, "another data folder starts empty");
  }, { start: spawnApp });
});

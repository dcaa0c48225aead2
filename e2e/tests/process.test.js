// The process around the window: a start that cannot open the window says why and fails.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { test } from "node:test";
import { executable, makeTemp, removeTemp } from "../lib/app.js";

// Runs the executable to its end: {code, stderr}.
function runApp(args, env) {
  return new Promise((resolve) => {
    execFile(executable(), args, { env, timeout: 15_000 }, (error, _stdout, stderr) =>
      resolve({ code: error ? error.code : 0, stderr }));
  });
}

test("a start that fails ends with the cause and a non-zero status", async (t) => {
  const dataDir = await makeTemp("data");
  t.after(() => removeTemp(dataDir));
  const withoutDisplay = Object.fromEntries(Object.entries(process.env).filter(([name]) => name !== "DISPLAY" && name !== "WAYLAND_DISPLAY"));
  const cases = [
    ["no display", [`--data-dir=${dataDir}`], withoutDisplay, /running the application failed: \S/],
    ["an unknown option", [`--data-dir=${dataDir}`, "--no-such-option"], process.env, /unknown option --no-such-option/],
    ["a second folder", [`--data-dir=${dataDir}`, "a", "b"], process.env, /only one folder can be opened/],
  ];
  for (const [what, args, env, says] of cases) {
    const { code, stderr } = await runApp(args, env);
    assert.equal(typeof code, "number", `${what}: ended by itself (${code})`);
    assert.notEqual(code, 0, what);
    assert.match(stderr, says, `${what}: ${stderr}`);
  }
});

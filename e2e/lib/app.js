// Starts the real application under WebKitWebDriver with a throw-away data folder and talks to
// its page: bridge calls, window operations, screenshots. Two ways to start it:
// - launchApp: the shared WebKitWebDriver of e2e/run starts the executable itself;
// - spawnApp: the test starts the executable (so it sees the exit status) and a WebKitWebDriver
//   of its own attaches to it through the inspector server.
import { spawn } from "node:child_process";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { WebDriver } from "selenium-webdriver";
import { Executor, HttpClient } from "selenium-webdriver/http/index.js";
import { poll, run, within } from "./wait.js";
import { visibleWindows } from "./x11.js";

const env = (name) => {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: start the tests with e2e/run`);
  return value;
};

export const executable = () => env("TESSAREL_BIN");
const artifacts = () => env("TESSAREL_ARTIFACTS");

// Ceilings, not expected durations: a start or a test body on a machine whose cores are busy
// with other work takes several times as long as on an idle one (a start took over 20 s, the
// accessibility test's body over 100 s, at load 20).
const SCRIPT_TIMEOUT = 20_000;
const LOAD_TIMEOUT = 60_000;
// A test body that has not ended by then is stuck; the application is stopped all the same.
const BODY_TIMEOUT = 240_000;

/** A fresh folder under the system's temporary folder; `removeTemp` deletes it. */
export const makeTemp = (prefix) => mkdtemp(join(tmpdir(), `tessarel-e2e-${prefix}-`));
export const removeTemp = (dir) => rm(dir, { recursive: true, force: true });

export const appArguments = (dataDir) => ["--automation", `--data-dir=${dataDir}`];

// Posts one message to the host bridge; answers {ok: value}, {error: message} or {unanswered}.
const BRIDGE_CALL = `
  const [message, done] = arguments;
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tessarel;
  if (!handler) { done({ missingBridge: true }); return; }
  let reply;
  try { reply = handler.postMessage(message); } catch (e) { done({ error: String(e && e.message), thrown: true }); return; }
  Promise.resolve(reply).then(
    (value) => done(value === undefined ? { unanswered: true } : { ok: value }),
    (e) => done({ error: e instanceof Error ? e.message : String(e), isError: e instanceof Error }));
`;

class App {
  constructor(driver, dataDir, { child, ownDriver } = {}) {
    this.driver = driver;
    this.dataDir = dataDir;
    this.child = child;
    this.ownDriver = ownDriver;
    this.startUrl = undefined;
    this.pid = undefined;
    this.mainWindow = undefined;
  }

  /** Waits until the page has loaded and the main window is on screen. */
  async ready() {
    await this.driver.manage().setTimeouts({ script: SCRIPT_TIMEOUT, pageLoad: LOAD_TIMEOUT });
    await poll("the page's load event", () => this.driver.executeScript("return document.readyState === 'complete'"), {
      timeout: LOAD_TIMEOUT,
    });
    this.startUrl = await this.driver.getCurrentUrl();
    this.pid = this.child?.pid ?? (await appProcess());
    this.mainWindow = await poll("the main window", async () => (await visibleWindows(this.pid))[0], {
      timeout: LOAD_TIMEOUT,
    });
    return this;
  }

  /** Runs `source` in the page and returns its value. */
  script(source, ...args) {
    return this.driver.executeScript(source, ...args);
  }

  /** Runs `source` in the page; it ends by calling the last argument with its answer. */
  asyncScript(source, ...args) {
    return this.driver.executeAsyncScript(source, ...args);
  }

  /** Calls a host command through the bridge: {ok: result} or {error: message}. */
  invoke(command, args = {}) {
    return this.post({ command, args });
  }

  /** Posts any message to the bridge, well-formed or not. */
  post(message) {
    return this.asyncScript(BRIDGE_CALL, message);
  }

  windowOperation(operation) {
    return this.invoke(`window:${operation}`);
  }

  /**
   * Asks the host through the bridge to close the window, as the title bar's close button does.
   * The page goes away with the window, so the request leaves after this script has answered,
   * and nothing waits for its own answer.
   */
  closeFromPage() {
    // The window may close before the script's answer is read back; the caller waits for the end
    // of the process, which tells whether the close happened.
    return this.script(`setTimeout(() => window.webkit.messageHandlers.tessarel
      .postMessage({ command: "window:close", args: {} }).catch(() => {}), 0)`).catch(() => {});
  }

  /** Saves a screenshot of the page as artifacts/<name>.png. */
  async screenshot(name) {
    // WebKit paints the screenshot: it cannot answer while the window is minimised.
    const png = await within("a screenshot", this.driver.takeScreenshot(), 30_000);
    await writeFile(join(artifacts(), `${name.replace(/[^\w.-]+/g, "_")}.png`), png, "base64");
  }

  /** Ends the WebDriver session and the application, whoever started it. */
  async quit() {
    await within("the end of the WebDriver session", this.driver.quit(), 15_000).catch(() => {});
    if (this.child) await stopProcess(this.child);
    else if (this.pid) await stopPid(this.pid);
    if (this.ownDriver) await stopProcess(this.ownDriver);
  }
}

async function createSession(url, capabilities) {
  const executor = new Executor(Promise.resolve(new HttpClient(url)));
  const driver = WebDriver.createSession(executor, capabilities);
  await within("a WebDriver session", driver.getSession(), LOAD_TIMEOUT);
  return driver;
}

/** The application process that the shared WebKitWebDriver started (there is one at a time). */
async function appProcess() {
  const driverPid = env("TESSAREL_WEBDRIVER_PID");
  return poll("the application process", async () => {
    const out = await run("ps", ["-o", "pid=,comm=", "--ppid", driverPid]).catch(() => "");
    const line = out.split("\n").find((l) => /\btessarel$/.test(l.trim()));
    return line ? Number(line.trim().split(/\s+/)[0]) : undefined;
  });
}

/** Starts the application (by default the one under test) through the shared WebKitWebDriver. */
export async function launchApp({ dataDir, binary = executable(), extraArgs = [] }) {
  const driver = await createSession(env("TESSAREL_WEBDRIVER_URL"), {
    "webkitgtk:browserOptions": { binary, args: [...appArguments(dataDir), ...extraArgs] },
  });
  const app = new App(driver, dataDir);
  try {
    return await app.ready();
  } catch (error) {
    await app.quit();
    throw error;
  }
}

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

/** Resolves with {code, signal} when `child` has ended. */
export function exited(child) {
  if (child.exitCode !== null || child.signalCode !== null) {
    return Promise.resolve({ code: child.exitCode, signal: child.signalCode });
  }
  return new Promise((resolve) => child.once("exit", (code, signal) => resolve({ code, signal })));
}

async function stopProcess(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  child.kill("SIGTERM");
  await within("a child process to end", exited(child), 5_000).catch(() => child.kill("SIGKILL"));
}

const alive = (pid) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};

// Sends a signal to a process that may have ended meanwhile; one that is gone needs none.
const signal = (pid, name) => {
  try {
    process.kill(pid, name);
  } catch (error) {
    if (error.code !== "ESRCH") throw error;
  }
};

// Ends an application that WebKitWebDriver started, should the end of its session leave it running.
async function stopPid(pid) {
  if (!alive(pid)) return;
  signal(pid, "SIGTERM");
  await poll(`process ${pid} to end`, () => !alive(pid), { timeout: 5_000 }).catch(() => signal(pid, "SIGKILL"));
}

/**
 * Starts the executable as a child of this process, with the inspector server on a free port,
 * and attaches a WebKitWebDriver of its own. `app.child` is the application process.
 * `binary` and `args` start another program that accepts automation the same way (the start-up
 * benchmark's floor program).
 */
export async function spawnApp({ dataDir, extraEnv = {}, binary = executable(), args = appArguments(dataDir) }) {
  const inspectorPort = await freePort();
  const spawnedAt = performance.timeOrigin + performance.now();
  const child = spawn(binary, args, {
    env: { ...process.env, ...extraEnv, WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${inspectorPort}` },
    stdio: ["ignore", "inherit", "inherit"],
  });
  const driverPort = await freePort();
  const ownDriver = spawn("WebKitWebDriver", [`--port=${driverPort}`, `--target=127.0.0.1:${inspectorPort}`], {
    stdio: "ignore",
  });
  try {
    const driver = await poll("a WebDriver session on the started application", () =>
      createSession(`http://127.0.0.1:${driverPort}`, {}),
    { timeout: LOAD_TIMEOUT, interval: 100 });
    const app = new App(driver, dataDir, { child, ownDriver });
    app.spawnedAt = spawnedAt; // wall-clock milliseconds, comparable with the page's timeOrigin
    return await app.ready();
  } catch (error) {
    await stopProcess(ownDriver);
    await stopProcess(child);
    throw error;
  }
}

/**
 * Runs `body(app)` with an application started by `start` (launchApp or spawnApp) on a fresh
 * data folder, for at most two minutes; saves a screenshot named after the test, then ends the
 * session and removes the folder, whatever happened.
 */
export async function withApp(t, body, { start = launchApp, dataDir } = {}) {
  const dir = dataDir ?? (await makeTemp("data"));
  const app = await start({ dataDir: dir });
  try {
    return await within(`the test "${t.name}"`, body(app), BODY_TIMEOUT);
  } finally {
    await app.screenshot(t.fullName ?? t.name).catch(() => {});
    await app.quit();
    if (!dataDir) await removeTemp(dir);
  }
}

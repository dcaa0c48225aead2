// The workspace as a user meets it in the real window: what the page shows (read as one plain
// record), presses and typing through WebDriver, real X input where WebDriver falls short (the
// folder picker, right clicks, window drags), and the X clipboard.
import assert from "node:assert/strict";
import { chmod, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { setTimeout as sleep } from "node:timers/promises";
import { By, Key } from "selenium-webdriver";
import { executable, makeTemp } from "./app.js";
import { poll, run } from "./wait.js";
import { focus, keys, newWindow, windowGeometry, windowGone } from "./x11.js";

const PICKER_LOCATION = fileURLToPath(new URL("./picker_location.py", import.meta.url));

export const css = (selector) => By.css(selector);
export const labelled = (label) => By.css(`[aria-label=${JSON.stringify(label)}]`);
/** A button whose visible text is exactly `text` (white space at the ends aside). */
export const buttonText = (text) => By.xpath(`//button[normalize-space()=${JSON.stringify(text)}]`);

// Everything the tests look at, read in one go so that an assertion compares whole records and
// a failure shows the whole page.
const SNAPSHOT = `
  const $ = (s, from = document) => from.querySelector(s);
  const all = (s, from = document) => [...from.querySelectorAll(s)];
  const lines = (e) => e.innerText.trim().replace(/\\s*\\n\\s*/g, " | ");
  const text = (s) => $(s)?.textContent ?? null;
  const menu = $(".node-context-menu");
  const dialog = $(".settings-dialog");
  const treeList = $(".tree-list");
  return {
    appearance: $(".app-shell")?.getAttribute("data-appearance") ?? null,
    projectName: text(".project-name"),
    projectTooltip: $(".project-summary")?.getAttribute("title") ?? null,
    scanning: $(".scan-status") !== null,
    openButton: (() => {
      const b = $(".app-titlebar .primary-button");
      return b ? { text: b.textContent, disabled: b.disabled } : null;
    })(),
    heading: text(".workspace-title h1"),
    headingTooltip: $(".workspace-title h1")?.getAttribute("title") ?? null,
    meta: text(".workspace-meta"),
    notice: text(".notice-banner:not(.error)"),
    error: text(".notice-banner.error"),
    inlineEmpty: text(".tree-panel .inline-empty"),
    emptyState: $(".empty-state") ? all(".empty-state > *").map((e) => e.textContent) : null,
    list: treeList?.getAttribute("aria-label") ?? null,
    kicker: text(".tree-list .panel-kicker"),
    rows: all(".tree-row").map((row) => row.querySelector(".tree-node-main").title + (row.classList.contains("selected") ? " [x]" : "")),
    groupResults: all(".path-group-result-row").map((row) => lines(row.querySelector(".search-result-body"))),
    results: all(".search-result-row:not(.path-group-result-row)").map((row) => row.title + (row.classList.contains("selected") ? " [x]" : "")),
    scopeOptions: all('[aria-label="Browsing scope"] option').map((o) => o.value === "" ? o.textContent : o.textContent + "=" + o.value),
    scope: $('[aria-label="Browsing scope"]')?.value ?? null,
    hiddenToggle: (() => {
      const b = $(".explorer-actions .toolbar-icon-button");
      return b ? { label: b.getAttribute("aria-label"), pressed: b.getAttribute("aria-pressed"), active: b.classList.contains("active") } : null;
    })(),
    selection: all(".selected-item .selected-path-button").map((b) => b.textContent),
    selectionCount: text(".panel-heading p"),
    status: text(".copy-status"),
    // Messages shown beside the path group form, and over the foot of the tree.
    groupStatus: text(".path-group-status"),
    treeStatus: text(".tree-status"),
    format: $(".copy-controls select")?.value ?? null,
    groupCount: text(".path-groups-heading span"),
    groups: all(".path-group-item .path-group-button").map(lines),
    groupsEmpty: text(".path-group-list .inline-empty"),
    prompt: (() => {
      const editor = $(".prompt-editor");
      return editor ? {
        count: text(".prompt-heading p"),
        status: text(".prompt-actions .copy-status"),
        tokens: all(".prompt-path-token", editor).map((t) => t.dataset.relativePath),
        text: editor.textContent,
        empty: editor.childNodes.length === 0,
        dragActive: $(".prompt-editor-shell").classList.contains("drag-active"),
      } : null;
    })(),
    menu: menu ? {
      label: menu.getAttribute("aria-label"),
      focused: menu.contains(document.activeElement),
      items: all(".node-context-menu-item", menu).map((b) => b.textContent + (b.disabled ? " (disabled)" : "")),
    } : null,
    preview: $(".code-preview-drawer") ? {
      path: text(".code-preview-drawer h2"),
      editing: $(".code-preview-drawer .cm-editor") !== null,
    } : null,
    settings: dialog ? {
      tab: text(".settings-tab.active"),
      pill: text(".settings-panel:not([hidden]) .schema-pill"),
      panel: dialog.querySelector(".settings-panel:not([hidden])") ? lines(dialog.querySelector(".settings-panel:not([hidden])")) : null,
    } : null,
  };
`;

/** The page as the user sees it, as one record (see SNAPSHOT). */
export const snapshot = (app) => app.script(SNAPSHOT);

/**
 * Waits until `predicate` accepts the page's snapshot and returns that snapshot; on timeout the
 * error shows the last one.
 */
export async function pageShows(app, what, predicate, timeout = 30_000) {
  let last;
  try {
    return await poll(what, async () => {
      last = await snapshot(app);
      return predicate(last) ? last : undefined;
    }, { timeout });
  } catch (error) {
    error.message += `\nlast seen: ${JSON.stringify(last, null, 1)}`;
    throw error;
  }
}

/**
 * Keeps every text that the element at `selector` shows from now on (null while there is none),
 * so that a message that clears itself after a while (a copy's success, say) is still seen on a
 * machine too busy to look in time. `seen(text)` waits until the element has shown `text` since
 * the watch began; start the watch before the action, while another text shows.
 */
export async function watchText(app, selector) {
  const id = await app.script(WATCH_TEXT, selector);
  let texts = [];
  return {
    seen: (text, what) =>
      poll(what, async () => {
        texts = await app.script("return window.__textsSeen[arguments[0]]", id);
        return texts.includes(text);
      }).catch((error) => {
        error.message += `\ntexts shown: ${JSON.stringify(texts)}`;
        throw error;
      }),
  };
}

const WATCH_TEXT = `
  const [selector] = arguments;
  window.__textsSeen ??= [];
  const texts = [];
  const note = () => {
    const text = document.querySelector(selector)?.textContent ?? null;
    if (texts.length === 0 || texts[texts.length - 1] !== text) texts.push(text);
  };
  note();
  new MutationObserver(note).observe(document.body, { subtree: true, childList: true, characterData: true });
  return window.__textsSeen.push(texts) - 1;
`;

/** Waits until React has rendered the workspace into the page. */
export const workspaceMounted = (app) => pageShows(app, "the workspace to mount", (s) => s.appearance !== null);

/**
 * The element, once the page shows it: a control often comes a moment after the action that brings
 * it (a node's menu after the right click on its row; on a loaded machine the click returns first).
 */
export const find = (app, locator) =>
  poll(`the element ${locator}`, async () => (await app.driver.findElements(locator))[0]);

/** Clicks the element, first scrolled into view: WebKit's driver does not scroll inner panels. */
export async function click(app, locator) {
  // The element may be replaced between finding and clicking it (a live update re-rendering the
  // rows): it is then found again, as a user's pointer would meet the new one.
  for (let attempt = 1; ; attempt += 1) {
    try {
      const element = await find(app, locator);
      await app.script('arguments[0].scrollIntoView({ block: "nearest", inline: "nearest" })', element);
      // A control that is still moving in (the preview drawer slides in) can be missed: the
      // driver aims at where the control is laid out when it asks, and the press lands where it
      // is when the page takes it.
      await poll("the control in place", () => app.asyncScript(IN_PLACE, element));
      await element.click();
      return;
    } catch (error) {
      if (error.name !== "StaleElementReferenceError" || attempt === 3) throw error;
    }
  }
}

// In place: no animation with an end moves the control or anything around it. The page applies
// an animation's effect only when it renders a frame: between frames an animation can read
// finished by the clock while the layout still holds the frame last rendered (seen: a slide
// "finished" 480 ms in, its element still 2 px short of its place), so that no animation is left
// to wait for and the driver aims at the old place. A loaded machine renders seldom; one Edit
// click in about 20 after a fresh window's first preview went to the gap beside the button,
// aimed 13 px off. So where an animation or a transition is declared around the control, its
// place is read inside two frames in a row and must not change: read there, it is the place the
// page shows. Elsewhere nothing can be left part-way, and a frame (slow with the glass look on a
// loaded machine) is not waited for. A hidden page renders no frames.
const IN_PLACE = `
  const [element, done] = arguments;
  const around = [];
  for (let node = element; node; node = node.parentElement) around.push(node);
  const moving = () =>
    around.some((node) => node.getAnimations().some((a) => a.playState === "running" && a.effect?.getComputedTiming().endTime !== Infinity));
  const animated = around.some((node) => {
    const style = getComputedStyle(node);
    return style.animationName !== "none" || style.transitionDuration.split(",").some((d) => parseFloat(d) > 0);
  });
  if (moving() || !animated || document.visibilityState !== "visible") {
    done(!moving());
    return;
  }
  const place = () => {
    const r = element.getBoundingClientRect();
    return [r.x, r.y, r.width, r.height].join();
  };
  requestAnimationFrame(() => {
    const first = moving() ? null : place();
    requestAnimationFrame(() => done(first !== null && !moving() && place() === first));
  });
`;

/**
 * Replaces the text of the input at `locator`: empties it the way an edit does (the value set
 * and an input event, which React reads), then types `text` key by key.
 */
export async function typeInto(app, locator, text) {
  const input = await find(app, locator);
  await app.script(
    `const input = arguments[0];
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, "");
     input.dispatchEvent(new Event("input", { bubbles: true }));`,
    input,
  );
  if (text !== "") await input.sendKeys(text);
}

/**
 * Chooses the option with `value` in the select at `locator` with the arrow keys, as a user
 * would. (WebDriver's click on an option sends no change event when the option's index is the
 * one chosen by the previous such click, even if the page has changed the value since.)
 */
export async function choose(app, locator, value) {
  const select = await find(app, locator);
  const [from, to] = await app.script(
    "const s = arguments[0]; return [s.selectedIndex, [...s.options].findIndex((o) => o.value === arguments[1])];",
    select,
    value,
  );
  if (to < 0) throw new Error(`no option ${JSON.stringify(value)} to choose`);
  const key = to > from ? Key.ARROW_DOWN : Key.ARROW_UP;
  for (let i = 0; i < Math.abs(to - from); i++) await select.sendKeys(key);
}

/** Screen coordinates of the middle of the element at `locator` (or of an offset inside it). */
export async function screenPoint(app, locator, offset) {
  const element = await find(app, locator);
  const rect = await app.script("const r = arguments[0].getBoundingClientRect(); return [r.x, r.y, r.width, r.height];", element);
  const origin = await windowGeometry(app.mainWindow);
  const [dx, dy] = offset ?? [rect[2] / 2, rect[3] / 2];
  return [Math.round(origin.x + rect[0] + dx), Math.round(origin.y + rect[1] + dy)];
}

export const xdotool = (...args) => run("xdotool", args.map(String));

/** Moves the pointer to (x, y) on the screen and waits until it is there. */
export async function pointerTo(x, y) {
  const at = await xdotool("getmouselocation", "--shell");
  const field = (name) => Number(new RegExp(`^${name}=(-?\\d+)$`, "m").exec(at)?.[1]);
  // --sync waits for a motion, which never comes when the pointer is there already.
  if (field("X") !== x || field("Y") !== y) await xdotool("mousemove", "--sync", x, y);
}

/**
 * A real left click on the element, through X rather than WebDriver. For a click after which the
 * page may stop painting, such as minimising the window: a WebDriver click waits for the page to
 * render after it, which a hidden window never does.
 */
export async function realClick(app, locator, offset) {
  await pointerTo(...(await screenPoint(app, locator, offset)));
  await xdotool("click", "1");
}

/** A real right click on the element (WebDriver's context click also sends a primary click here). */
export async function rightClick(app, locator, offset) {
  await pointerTo(...(await screenPoint(app, locator, offset)));
  await xdotool("click", "3");
}

/**
 * Clicks soon after a double click count on (a third, a fourth) rather than starting a new one. GTK's
 * double-click time is 400 ms, but the web view has been seen counting on after 500 ms when a
 * dialog came between, so this leaves a wide margin.
 */
const CLICK_COUNT_RESET_MS = 1200;
let lastDoubleClickAt = 0;

/**
 * A real double click on the element, with X's own click counting. It starts only once the
 * previous double click can no longer count with it, as a person's second double click would.
 */
export async function doubleClick(app, locator, offset) {
  await pointerTo(...(await screenPoint(app, locator, offset)));
  const wait = lastDoubleClickAt + CLICK_COUNT_RESET_MS - Date.now();
  if (wait > 0) await sleep(wait);
  await xdotool("click", "--repeat", "2", "--delay", "80", "1");
  lastDoubleClickAt = Date.now();
}

/** The text on the X clipboard (the CLIPBOARD selection). */
export const clipboardText = () => run("xclip", ["-selection", "clipboard", "-o"]);

/**
 * Chooses `folder` in the native folder picker that `trigger` opens, then waits for the picker to
 * close. Ctrl+L shows its location field; the folder is put in through the accessibility tree
 * (e2e/lib/picker_location.py) with the keyboard focus elsewhere, since the field appends a
 * completion (the only subfolder's name, say) whenever a folder finishes loading while it has the
 * focus; the accept button is pressed once the field reads exactly `folder`.
 */
export async function chooseInPicker(app, trigger, folder) {
  await trigger();
  const picker = await newWindow(app.pid, [app.mainWindow], "the folder picker to open");
  await focus(picker);
  await keys("ctrl+l");
  const out = await run("/usr/bin/python3", [PICKER_LOCATION, String(app.pid), folder], { timeout: 60_000 });
  assert.equal(JSON.parse(out).location, folder, "the folder the picker was given");
  await windowGone(app.pid, picker, "the folder picker to close");
}

/**
 * Opens the picker with `trigger` and cancels it with Escape; `whileOpen` runs while the picker
 * is on screen.
 */
export async function cancelPicker(app, trigger, whileOpen = async () => {}) {
  await trigger();
  const picker = await newWindow(app.pid, [app.mainWindow], "the folder picker to open");
  await whileOpen();
  await focus(picker);
  await keys("Escape");
  await windowGone(app.pid, picker, "the folder picker to close");
}

export const openButton = css(".app-titlebar .primary-button");

/**
 * The page shows `folder` opened (any folder when null). Opened means the whole tree: the first
 * levels show earlier, under the scan's line, and the whole tree taking their place must not land
 * in the middle of what a test does next.
 */
export const projectOpened = (folder) => (s) =>
  (folder === null || s.projectTooltip === folder) && s.list !== null && !s.scanning;

/** Opens `folder` through the title bar's Open button and waits for its tree. */
export async function openProject(app, folder) {
  await chooseInPicker(app, () => click(app, openButton), folder);
  return pageShows(app, `the project ${folder} to be shown`, projectOpened(folder));
}

/** The page's local storage entry `key`, parsed, or null. */
export const stored = async (app, key) => JSON.parse((await app.script("return localStorage.getItem(arguments[0])", key)) ?? "null");

export const SETTINGS_KEY = "tessarel:app-settings:v0";
export const PLUGINS_KEY = "tessarel:plugin-settings:v0";
export const groupsKey = (root) => `tessarel:path-groups:${root}`;
export const scopesKey = (root) => `tessarel:project-scopes:${root}`;

/**
 * An executable that runs the application without root's power to read and search any folder
 * (the capabilities that override file permissions are dropped), so that a folder without read
 * permission is unreadable to it as it is to any ordinary user. The tests run as root in CI;
 * for another user the application is started as it is.
 */
export async function withoutFileOverrides() {
  const dir = await makeTemp("bin");
  const wrapper = join(dir, "tessarel");
  const drop = process.getuid() === 0 ? "setpriv --bounding-set=-dac_override,-dac_read_search -- " : "";
  await writeFile(wrapper, `#!/bin/sh\nexec ${drop}${JSON.stringify(executable())} "$@"\n`);
  await chmod(wrapper, 0o755);
  return { dir, wrapper };
}

/** Runs `body` while the helpers of app.js start `file` as the application. */
export async function startingExecutable(file, body) {
  const previous = process.env.TESSAREL_BIN;
  process.env.TESSAREL_BIN = file;
  try {
    return await body();
  } finally {
    process.env.TESSAREL_BIN = previous;
  }
}

// The X side of the tests: finding the application's windows, reading their state as the window
// manager sees it, and real keyboard input through xdotool.
import { poll, run } from "./wait.js";

/** Visible top-level windows of process `pid`, as X window ids. */
export async function visibleWindows(pid) {
  try {
    const out = await run("xdotool", ["search", "--onlyvisible", "--pid", String(pid)]);
    return out.split(/\s+/).filter(Boolean);
  } catch (error) {
    if (error.code === 1) return []; // xdotool exits 1 when nothing matches
    throw error;
  }
}

/** Window manager state of `windowId`: maximised (both ways), hidden, iconic. */
export async function windowState(windowId) {
  const out = await run("xprop", ["-id", windowId, "_NET_WM_STATE", "WM_STATE"]);
  return {
    maximized: /_NET_WM_STATE_MAXIMIZED_VERT/.test(out) && /_NET_WM_STATE_MAXIMIZED_HORZ/.test(out),
    hidden: /_NET_WM_STATE_HIDDEN/.test(out),
    iconic: /window state: Iconic/.test(out),
  };
}

/** Size and position of `windowId` in pixels. */
export async function windowGeometry(windowId) {
  const out = await run("xdotool", ["getwindowgeometry", "--shell", windowId]);
  const field = (name) => Number(new RegExp(`^${name}=(-?\\d+)$`, "m").exec(out)?.[1]);
  return { x: field("X"), y: field("Y"), width: field("WIDTH"), height: field("HEIGHT") };
}

export async function windowName(windowId) {
  return (await run("xdotool", ["getwindowname", windowId])).trim();
}

/** Waits until `pid` shows a visible window that is not one of `known`, and returns its id. */
export function newWindow(pid, known, what, timeout = 30_000) {
  return poll(what, async () => (await visibleWindows(pid)).find((id) => !known.includes(id)), { timeout });
}

/** Waits until `windowId` is no longer among the visible windows of `pid`. */
export function windowGone(pid, windowId, what, timeout = 30_000) {
  return poll(what, async () => !(await visibleWindows(pid)).includes(windowId), { timeout });
}

/**
 * Raises and focuses `windowId`, and waits until it has the focus. A window just mapped may not be
 * managed by the window manager yet (it has no desktop yet, and a request to activate it then goes
 * unanswered), so the request is made again until the focus is there.
 */
export async function focus(windowId) {
  await poll(`focus on window ${windowId}`, async () => {
    await run("xdotool", ["windowactivate", windowId]).catch(() => {});
    return (await run("xdotool", ["getwindowfocus"])).trim() === windowId;
  }, { timeout: 60_000, interval: 200 });
}

/** Presses keys (xdotool names, for example "ctrl+l", "Return") on the focused window. */
export async function keys(...names) {
  await run("xdotool", ["key", "--clearmodifiers", "--delay", "40", ...names]);
}

/** Types `text` on the focused window, one real key event a character. */
export async function type(text) {
  await run("xdotool", ["type", "--clearmodifiers", "--delay", "15", text], { timeout: 30_000 });
}

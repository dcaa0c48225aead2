import { describe, expect, it } from "vitest";
import { generateTree } from "../bench/generateTree";
import { isSearchPrepared, searchTree } from "../tree/treeOps";
import { prepareSearchWhenIdle, type IdleScheduler } from "./prepareSearchWhenIdle";

/** A scheduler whose tasks run only when the test says so, on a clock that advances 1 ms a look. */
function manualScheduler(withIdle: boolean) {
  const tasks = new Map<number, () => void>();
  let next = 1;
  let clock = 0;
  const add = (task: () => void) => {
    tasks.set(next, task);
    return next++;
  };
  const scheduler: IdleScheduler = {
    setTimeout: (callback) => add(callback),
    clearTimeout: (handle) => void tasks.delete(handle),
    now: () => (clock += 1),
  };
  if (withIdle) {
    // Every other idle callback comes after its timeout, with no idle time left.
    let calls = 0;
    scheduler.requestIdleCallback = (callback) => {
      let left = 3;
      const didTimeout = calls++ % 2 === 1;
      return add(() => callback({ didTimeout, timeRemaining: () => (didTimeout ? 0 : (left -= 1)) }));
    };
    scheduler.cancelIdleCallback = (handle) => void tasks.delete(handle);
  }
  const runOne = () => {
    const [handle, task] = [...tasks][0] ?? [];
    if (handle === undefined || !task) return false;
    tasks.delete(handle);
    task();
    return true;
  };
  return { scheduler, runOne, pending: () => tasks.size };
}

describe("prepareSearchWhenIdle", () => {
  it.each([
    ["idle callbacks", true],
    ["timeouts", false],
  ])("derives the search text over several %s and leaves results unchanged", (_, withIdle) => {
    const tree = generateTree(5000);
    const expected = [...searchTree([...tree], "button")];
    const { scheduler, runOne, pending } = manualScheduler(withIdle);
    prepareSearchWhenIdle(tree, scheduler);
    expect(isSearchPrepared(tree)).toBe(false);
    let tasks = 0;
    while (runOne()) tasks += 1;
    expect(tasks).toBeGreaterThan(1);
    expect(pending()).toBe(0);
    expect(isSearchPrepared(tree)).toBe(true);
    expect([...searchTree(tree, "button")]).toEqual(expected);
  });

  it("stops scheduling once cancelled", () => {
    const tree = generateTree(5000);
    const { scheduler, runOne, pending } = manualScheduler(false);
    const cancel = prepareSearchWhenIdle(tree, scheduler);
    runOne();
    cancel();
    expect(pending()).toBe(0);
    expect(isSearchPrepared(tree)).toBe(false);
  });
});

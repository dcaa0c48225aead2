import { describe, expect, it } from "vitest";
import type { SelectedPath } from "../shared/types";
import { copyFormats, formatPaths } from "./copyFormats";
import { PreparedCopyText, SETTLE_MS, textForm, utf8Form, type CopyTextScheduler } from "./preparedCopyText";

/** A scheduler whose timers run only when the test says so. */
function manualScheduler() {
  let next = 1;
  const timers = new Map<number, { callback: () => void; ms: number }>();
  const scheduler: CopyTextScheduler = {
    setTimeout: (callback, ms) => {
      timers.set(next, { callback, ms });
      return next++;
    },
    clearTimeout: (handle) => void timers.delete(handle),
  };
  /** Runs the timers due now, one after another, up to `limit`; returns the delays they had. */
  const run = (limit = Infinity) => {
    const delays: number[] = [];
    for (let due = timers.entries().next(); !due.done && delays.length < limit; due = timers.entries().next()) {
      const [handle, timer] = due.value;
      timers.delete(handle);
      delays.push(timer.ms);
      timer.callback();
    }
    return delays;
  };
  return { scheduler, run, pending: () => timers.size };
}

const selected = (relativePaths: string[]): SelectedPath[] =>
  relativePaths.map((relativePath) => ({
    relativePath,
    absolutePath: `/p/${relativePath}`,
    name: relativePath.split("/").pop() ?? relativePath,
    isDirectory: false,
  }));

const seven = selected(["a.ts", "src/b&c.ts", "src/<d>.md", "e f", "ü/Σ.txt", "g", "h/i"]);

describe("PreparedCopyText", () => {
  // With pieces of 3 paths, 7 paths make 3 pieces, one per task, the first after the wait.
  it.each([
    ["not prepared", 0],
    ["waiting to start", 1],
    ["one piece made", 2],
    ["two pieces made", 3],
    ["all pieces made", 4],
    ["joined", 5],
  ])("gives each format's exact text when %s", (_, timersRun) => {
    for (const { value: format } of copyFormats) {
      const expected = formatPaths(seven.map((p) => p.relativePath), format);
      const text = manualScheduler();
      const bytes = manualScheduler();
      const asText = new PreparedCopyText(text.scheduler, textForm, 3);
      const asBytes = new PreparedCopyText(bytes.scheduler, utf8Form, 3);
      if (timersRun > 0) {
        asText.prepare(seven, format);
        asBytes.prepare(seven, format);
      }
      text.run(timersRun - 1);
      bytes.run(timersRun - 1);
      expect(asText.textOf(seven, format)).toBe(expected);
      expect(Array.from(asBytes.textOf(seven, format))).toEqual(Array.from(new TextEncoder().encode(expected)));
    }
  });

  it("gives the UTF-8 of a format's head and tail alone for no paths", () => {
    const { scheduler } = manualScheduler();
    const prepared = new PreparedCopyText(scheduler, utf8Form, 3);
    expect(new TextDecoder().decode(prepared.textOf([], "xml_agent_block"))).toBe("<project_paths>\n</project_paths>");
    expect(prepared.textOf([], "raw").byteLength).toBe(0);
  });

  it("waits for the selection to settle, then makes one piece per task and joins them in another", () => {
    const { scheduler, run, pending } = manualScheduler();
    const prepared = new PreparedCopyText(scheduler, textForm, 3);
    prepared.prepare(seven, "raw");
    prepared.prepare(seven, "raw"); // the same list again changes nothing
    expect(pending()).toBe(1);
    expect(run()).toEqual([SETTLE_MS, 0, 0, 0]);
    prepared.prepare(seven, "raw");
    expect(pending()).toBe(0);
  });

  it("drops the work for a list that changed, and never copies a stale text", () => {
    const { scheduler, run, pending } = manualScheduler();
    const prepared = new PreparedCopyText(scheduler, textForm, 3);
    prepared.prepare(seven, "raw");
    run();
    const fewer = seven.slice(1);
    prepared.prepare(fewer, "raw");
    expect(pending()).toBe(1);
    expect(prepared.textOf(fewer, "backticks")).toBe(formatPaths(fewer.map((p) => p.relativePath), "backticks"));
    expect(pending()).toBe(0);
    expect(prepared.textOf(seven, "raw")).toBe(seven.map((p) => p.relativePath).join("\n"));
  });

  it("formats only the paths added at the end of a list it has made", () => {
    const { scheduler, run } = manualScheduler();
    const prepared = new PreparedCopyText(scheduler, textForm, 3);
    const first = seven.slice(0, 5);
    prepared.prepare(first, "xml_agent_block");
    run();
    prepared.prepare(seven, "xml_agent_block");
    expect(run()).toEqual([SETTLE_MS, 0]); // one piece for the two added paths, then the join
    expect(prepared.textOf(seven, "xml_agent_block")).toBe(formatPaths(seven.map((p) => p.relativePath), "xml_agent_block"));
    // The same length with another entry in the middle is not an extension.
    const swapped = [...seven.slice(0, 2), (seven[3] as SelectedPath), ...seven.slice(3)];
    prepared.prepare(swapped, "xml_agent_block");
    expect(run()).toEqual([SETTLE_MS, 0, 0, 0]);
    expect(prepared.textOf(swapped, "raw")).toBe(swapped.map((p) => p.relativePath).join("\n"));
  });

  it("schedules nothing for an empty selection and stops on dispose", () => {
    const { scheduler, pending } = manualScheduler();
    const prepared = new PreparedCopyText(scheduler, textForm, 3);
    prepared.prepare([], "agent_context");
    expect(pending()).toBe(0);
    expect(prepared.textOf([], "agent_context")).toBe("Relevant project paths:");
    prepared.prepare(seven, "raw");
    prepared.dispose();
    expect(pending()).toBe(0);
  });
});

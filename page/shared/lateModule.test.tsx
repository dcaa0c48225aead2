import { act, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { afterPageLoad, lateModule, useLateModule, type LateModule } from "./lateModule";

/** An import whose answer the test gives: resolve(value) or reject(error) the latest call. */
function controlledImport<T>() {
  const calls: { resolve: (value: T) => void; reject: (error: Error) => void }[] = [];
  const importModule = vi.fn(
    () =>
      new Promise<T>((resolve, reject) => {
        calls.push({ resolve, reject });
      }),
  );
  const latest = () => {
    const call = calls.at(-1);
    if (!call) throw new Error("nothing was imported yet");
    return call;
  };
  return { importModule, latest };
}

describe("late modules", () => {
  it("fetches once however often it is asked, and tells its subscribers when it arrives", async () => {
    const { importModule, latest } = controlledImport<{ name: string }>();
    const module = lateModule(importModule);
    const arrived = vi.fn();
    const unsubscribe = module.subscribe(arrived);
    const gone = vi.fn();
    module.subscribe(gone)();

    const first = module.load();
    const second = module.load();
    expect(importModule).toHaveBeenCalledTimes(1);
    expect(module.current()).toBeNull();

    latest().resolve({ name: "marks" });
    await expect(first).resolves.toEqual({ name: "marks" });
    await expect(second).resolves.toBe(module.current());
    expect(arrived).toHaveBeenCalledTimes(1);
    expect(gone).not.toHaveBeenCalled();
    unsubscribe();

    await expect(module.load()).resolves.toEqual({ name: "marks" });
    expect(importModule).toHaveBeenCalledTimes(1);
  });

  it("tries a failed fetch again on the next request", async () => {
    const { importModule, latest } = controlledImport<string>();
    const module = lateModule(importModule);
    const failed = module.load();
    latest().reject(new Error("offline"));
    await expect(failed).rejects.toThrow("offline");
    expect(module.current()).toBeNull();

    const retried = module.load();
    expect(importModule).toHaveBeenCalledTimes(2);
    latest().resolve("second try");
    await expect(retried).resolves.toBe("second try");
  });

  function Shows({ module }: { module: LateModule<string> }) {
    const value = useLateModule(module);
    return <p>{value ?? "stand-in"}</p>;
  }

  it("draws a stand-in while a component's module is on its way, then the module", async () => {
    const { importModule, latest } = controlledImport<string>();
    const module = lateModule(importModule);
    render(
      <>
        <Shows module={module} />
        <Shows module={module} />
      </>,
    );
    expect(screen.getAllByText("stand-in")).toHaveLength(2);
    expect(importModule).toHaveBeenCalledTimes(1);

    await act(async () => latest().resolve("arrived"));
    expect(screen.getAllByText("arrived")).toHaveLength(2);
  });

  it("keeps the stand-in when the fetch fails, and fetches again when next drawn", async () => {
    const { importModule, latest } = controlledImport<string>();
    const module = lateModule(importModule);
    const { unmount } = render(<Shows module={module} />);
    await act(async () => latest().reject(new Error("offline")));
    expect(screen.getByText("stand-in")).toBeInTheDocument();
    unmount();

    render(<Shows module={module} />);
    expect(importModule).toHaveBeenCalledTimes(2);
    await act(async () => latest().resolve("arrived"));
    expect(screen.getByText("arrived")).toBeInTheDocument();
  });
});

describe("after the page has loaded", () => {
  /** A window whose load event and timers the test drives. */
  function fakeWindow(readyState: DocumentReadyState) {
    const events = new EventTarget();
    const timers = new Map<number, () => void>();
    let next = 1;
    const document = { readyState };
    const target = {
      document,
      addEventListener: events.addEventListener.bind(events),
      removeEventListener: events.removeEventListener.bind(events),
      setTimeout: (callback: () => void) => {
        timers.set(next, callback);
        return next++;
      },
      clearTimeout: (id: number) => void timers.delete(id),
    } as unknown as Parameters<typeof afterPageLoad>[1];
    const load = () => {
      document.readyState = "complete";
      events.dispatchEvent(new Event("load"));
    };
    const runTimers = () => {
      const due = [...timers.values()];
      timers.clear();
      for (const callback of due) callback();
    };
    return { target, load, runTimers };
  }

  it("runs the task in a task of its own after the load event, or next if the page has loaded", () => {
    for (const readyState of ["loading", "interactive", "complete"] as const) {
      const page = fakeWindow(readyState);
      const task = vi.fn();
      afterPageLoad(task, page.target);
      page.runTimers();
      if (readyState !== "complete") {
        expect(task).not.toHaveBeenCalled();
        page.load();
        expect(task).not.toHaveBeenCalled(); // not inside the load event's dispatch
        page.runTimers();
      }
      expect(task).toHaveBeenCalledTimes(1);
      page.load();
      page.runTimers();
      expect(task).toHaveBeenCalledTimes(1);
    }
  });

  it("runs nothing once cancelled, before or after the load event", () => {
    for (const cancelAfterLoad of [false, true]) {
      const page = fakeWindow("loading");
      const task = vi.fn();
      const cancel = afterPageLoad(task, page.target);
      if (cancelAfterLoad) page.load();
      cancel();
      page.load();
      page.runTimers();
      expect(task).not.toHaveBeenCalled();
    }
  });
});

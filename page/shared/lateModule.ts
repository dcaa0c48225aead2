// Modules that the page's first script leaves out, so that the window shows sooner: each is
// fetched the first time something needs it, or ahead of that once the page has loaded, and
// components draw a stand-in of the same size until it has arrived.
import { useEffect, useSyncExternalStore } from "react";

export interface LateModule<T> {
  /** The module once it has arrived; null before. */
  current(): T | null;
  /**
   * Fetches the module unless it has arrived or is on its way, and resolves with it. A fetch that
   * failed is tried again by the next call.
   */
  load(): Promise<T>;
  /** Calls `listener` when the module arrives; returns the unsubscribe function. */
  subscribe(listener: () => void): () => void;
}

export function lateModule<T>(importModule: () => Promise<T>): LateModule<T> {
  let arrived: T | null = null;
  let pending: Promise<T> | null = null;
  const listeners = new Set<() => void>();
  return {
    current: () => arrived,
    load() {
      if (arrived !== null) return Promise.resolve(arrived);
      pending ??= importModule().then(
        (loaded) => {
          arrived = loaded;
          pending = null;
          for (const listener of [...listeners]) listener();
          return loaded;
        },
        (error: unknown) => {
          pending = null;
          throw error;
        },
      );
      return pending;
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
  };
}

/**
 * The module if it has arrived, else null, in which case it is fetched; the component renders
 * again when it arrives. Should the fetch fail, the stand-in stays and the next use tries again.
 */
export function useLateModule<T>(module: LateModule<T>): T | null {
  const current = useSyncExternalStore(module.subscribe, module.current);
  useEffect(() => {
    if (current === null) module.load().catch(() => undefined);
  }, [module, current]);
  return current;
}

type LoadTarget = Pick<Window, "addEventListener" | "removeEventListener" | "setTimeout" | "clearTimeout"> & {
  document: Pick<Document, "readyState">;
};

/**
 * Runs `task` in a task of its own once the document's load event has been dispatched (at once if
 * it has been): work started then, such as fetching a late module, does not hold the load event
 * back. Returns a function that cancels it.
 */
export function afterPageLoad(task: () => void, target: LoadTarget = window): () => void {
  let timer: number | undefined;
  const queue = () => {
    timer = target.setTimeout(task, 0);
  };
  if (target.document.readyState === "complete") {
    queue();
  } else {
    target.addEventListener("load", queue, { once: true });
  }
  return () => {
    target.removeEventListener("load", queue);
    if (timer !== undefined) target.clearTimeout(timer);
  };
}

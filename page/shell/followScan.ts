// Asks the host how far a scan has come a few times a second, one question at a time, and reports
// each count until stopped. A failed question is logged and the next one asked as usual.

export const SCAN_POLL_MS = 250;

export interface PollTimers {
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

const windowTimers: PollTimers = {
  setTimeout: (callback, ms) => window.setTimeout(callback, ms),
  clearTimeout: (handle) => window.clearTimeout(handle as number),
};

/** Starts polling `read`; `report` gets every count it answers. Returns the function that stops it. */
export function followScan(
  read: () => Promise<number | null>,
  report: (entries: number) => void,
  timers: PollTimers = windowTimers,
  intervalMs = SCAN_POLL_MS,
): () => void {
  let isStopped = false;
  let timer: unknown = null;
  const ask = () => {
    timer = null;
    read().then(
      (entries) => {
        if (isStopped) return;
        if (entries !== null) report(entries);
        timer = timers.setTimeout(ask, intervalMs);
      },
      (failure: unknown) => {
        if (isStopped) return;
        console.error("Could not read the scan's progress:", failure);
        timer = timers.setTimeout(ask, intervalMs);
      },
    );
  };
  timer = timers.setTimeout(ask, intervalMs);
  return () => {
    isStopped = true;
    if (timer !== null) timers.clearTimeout(timer);
  };
}

let scanCounter = 0;

/** A fresh id for a scan, unique within this page and unlikely to repeat across reloads. */
export function newScanId(): string {
  const random = Math.floor(Math.random() * 0x100000000).toString(16);
  scanCounter += 1;
  return `scan-${random}-${scanCounter}`;
}

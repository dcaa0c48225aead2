// Values that arrive faster than the window draws, handed on at most once a frame: the first at
// once, and of those that follow before the next frame only the latest, in that frame.
import type { FrameScheduler } from "./afterNextFrame";

export interface OncePerFrame<T> {
  /** Hands the value on now if nothing was handed on since the last frame, else in the next frame (unless a newer one comes). */
  readonly give: (value: T) => void;
  /** Drops the value held for the next frame, if any; nothing more is handed on. */
  readonly stop: () => void;
}

export function oncePerFrame<T>(
  deliver: (value: T) => void,
  scheduler: Pick<FrameScheduler, "requestAnimationFrame" | "cancelAnimationFrame"> = window,
): OncePerFrame<T> {
  /** The frame after the last value handed on; until it comes, values wait for it. */
  let frame: number | undefined;
  let held: { readonly value: T } | undefined;
  let isStopped = false;
  const handOn = (value: T) => {
    frame = scheduler.requestAnimationFrame(() => {
      frame = undefined;
      const waiting = held;
      held = undefined;
      if (waiting !== undefined) handOn(waiting.value);
    });
    deliver(value);
  };
  return {
    give: (value) => {
      if (isStopped) return;
      if (frame === undefined) handOn(value);
      else held = { value };
    },
    stop: () => {
      isStopped = true;
      held = undefined;
      if (frame !== undefined) scheduler.cancelAnimationFrame(frame);
      frame = undefined;
    },
  };
}

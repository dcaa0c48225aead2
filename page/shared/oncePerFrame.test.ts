import { describe, expect, it } from "vitest";
import { manualFrameScheduler } from "../tree/manualFrameScheduler";
import { oncePerFrame } from "./oncePerFrame";

function setUp() {
  const { scheduler, frame } = manualFrameScheduler();
  const delivered: number[] = [];
  const gate = oncePerFrame<number>((value) => delivered.push(value), scheduler);
  return { gate, frame, delivered };
}

describe("oncePerFrame", () => {
  it("hands the first value on at once and, of those before the next frame, only the latest, in that frame", () => {
    const { gate, frame, delivered } = setUp();
    gate.give(1);
    expect(delivered).toEqual([1]);
    gate.give(2);
    gate.give(3);
    expect(delivered).toEqual([1]);
    frame();
    expect(delivered).toEqual([1, 3]);
    // Handed on in that frame: the next value waits for the frame after it.
    gate.give(4);
    expect(delivered).toEqual([1, 3]);
    frame();
    expect(delivered).toEqual([1, 3, 4]);
  });

  it("hands a value on at once again after a frame that had nothing to hand on", () => {
    const { gate, frame, delivered } = setUp();
    gate.give(1);
    frame();
    frame();
    gate.give(2);
    expect(delivered).toEqual([1, 2]);
  });

  it("drops the held value once stopped, and hands nothing more on", () => {
    const { gate, frame, delivered } = setUp();
    gate.give(1);
    gate.give(2);
    gate.stop();
    frame();
    gate.give(3);
    frame();
    expect(delivered).toEqual([1]);
  });
});

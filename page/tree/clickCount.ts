import type { MouseEvent } from "react";

/**
 * True for the first click of a click sequence, so that the further clicks of a double click
 * do nothing. Keyboard activation reports a count of 0 and counts as a first click.
 */
export function isFirstClick(event: MouseEvent): boolean {
  return event.detail <= 1;
}

import type { SelectedPath } from "../shared/types";

/**
 * A request to put a path token into the prompt. Every click makes a new one with the next id,
 * so the same path clicked twice gives two tokens.
 */
export interface InsertRequest {
  readonly id: number;
  readonly path: SelectedPath;
}

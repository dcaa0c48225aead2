import { describe, expect, it } from "vitest";
import { shortenMiddle } from "./shortenMiddle";

describe("shortenMiddle", () => {
  it.each([
    ["page/selection", 32, "page/selection"],
    ["abcdefghij", 10, "abcdefghij"],
    ["abcdefghijk", 10, "abcd…ghijk"],
    ["drivers/net/ethernet/intel/ice", 16, "drivers…ntel/ice"],
    // Characters outside the basic plane are never cut in half.
    ["😀😀😀😀😀😀", 5, "😀😀…😀😀"],
    ["abc", 1, "…"],
    ["abc", 0, ""],
  ])("%j in %d characters is %j", (text, maxLength, expected) => {
    const shortened = shortenMiddle(text, maxLength);
    expect(shortened).toBe(expected);
    expect(Array.from(shortened).length).toBeLessThanOrEqual(Math.max(maxLength, 0));
  });
});

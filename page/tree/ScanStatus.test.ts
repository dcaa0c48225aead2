import { describe, expect, it } from "vitest";
import { entriesFoundText, groupedCount } from "./ScanStatus";

describe("groupedCount", () => {
  it.each([
    [0, "0"],
    [7, "7"],
    [999, "999"],
    [1000, "1,000"],
    [12345, "12,345"],
    [83453, "83,453"],
    [100000, "100,000"],
    [1234567, "1,234,567"],
    [-4500, "-4,500"],
  ])("%d as %s, as the en-US format has it", (count, text) => {
    expect(groupedCount(count)).toBe(text);
    expect(groupedCount(count)).toBe(count.toLocaleString("en-US"));
  });

  it("names one entry in the singular", () => {
    expect(entriesFoundText(1)).toBe("1 entry found");
    expect(entriesFoundText(1001)).toBe("1,001 entries found");
  });
});

// What the X server shows, read back pixel by pixel: for things the page's own screenshots cannot
// see, such as the menus that GTK draws for the page's <select> controls.
import { execFile } from "node:child_process";
import { promisify } from "node:util";

const execFileAsync = promisify(execFile);

/**
 * What window `windowId` shows, as {width, height, at(x, y) -> [r, g, b]}, from `xwd` (24-bit
 * TrueColor in 24 or 32 bits a pixel, as Xvfb's screens are). Read from the window itself: a
 * capture of the root window leaves GTK's menus black here.
 */
export async function captureWindow(windowId) {
  const { stdout } = await execFileAsync("xwd", ["-id", windowId, "-silent"], { encoding: "buffer", maxBuffer: 64 * 1024 * 1024 });
  const field = (i) => stdout.readUInt32BE(i * 4);
  const [headerSize, , , depth, width, height, , byteOrder] = Array.from({ length: 8 }, (_, i) => field(i));
  const bitsPerPixel = field(11);
  const bytesPerLine = field(12);
  const colours = field(19);
  if (depth !== 24 || (bitsPerPixel !== 24 && bitsPerPixel !== 32)) {
    throw new Error(`xwd gave ${depth}-bit pixels in ${bitsPerPixel} bits`);
  }
  const start = headerSize + colours * 12;
  const size = bitsPerPixel / 8;
  const at = (x, y) => {
    const offset = start + y * bytesPerLine + x * size;
    const word = byteOrder === 0 ? stdout.readUIntLE(offset, size) : stdout.readUIntBE(offset, size);
    return [(word >> 16) & 0xff, (word >> 8) & 0xff, word & 0xff];
  };
  return { width, height, at };
}

/** The relative luminance of an sRGB colour, and the contrast ratio of two. */
export function luminance([r, g, b]) {
  const linear = (c) => {
    const v = c / 255;
    return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

export function contrast(a, b) {
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}

/**
 * The colours inside a box of the screen: the most common one (the background) and the one that
 * stands out most from it (the text).
 */
export function boxColours(screen, { x, y, width, height }) {
  const counts = new Map();
  for (let j = y; j < y + height; j += 1) {
    for (let i = x; i < x + width; i += 1) {
      const key = screen.at(i, j).join(",");
      counts.set(key, (counts.get(key) ?? 0) + 1);
    }
  }
  const colours = [...counts.entries()].sort((a, b) => b[1] - a[1]).map(([key]) => key.split(",").map(Number));
  const background = colours[0];
  const text = colours.reduce((best, colour) => (contrast(colour, background) > contrast(best, background) ? colour : best), background);
  return { background, text };
}

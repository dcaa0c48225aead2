// A long file's view holds only the lines in view, and a margin around them: the web view needs
// seconds to lay out hundreds of thousands of elements, or a quarter of a megabyte of text, in one
// piece. The `code` element's padding stands for the lines above and below, its line counter
// starts at the first line built, and the lines are exchanged as the scroller moves.

/** Lines built above and below the ones in view. */
export const MARGIN_LINES = 150;
/**
 * Lines built below the ones in view when a view is first built: laying out a coloured line costs
 * far more than building it, so the first screen goes up with a short margin, and the margin below
 * grows to its full size a few lines per frame after that screen is shown.
 */
export const FIRST_MARGIN_LINES = 8;
/**
 * Lines added below those built in one frame, whatever asks for them (the margin growing, or more of
 * the file arriving): laying out each coloured line takes the page's thread a while, and a frame
 * holds only so many before it is late.
 */
export const MARGIN_STEP_LINES = 15;
/** Lines built before the scroller has been measured (no layout yet). */
const UNMEASURED_LINES = 300;
/** The height of a line before one has been measured: 12 px type at line height 1.36. */
const DEFAULT_LINE_HEIGHT = 16.32;

/**
 * The half-open range of lines to build for the current scroll position, with `margin` lines above
 * the view and `below` lines under it.
 */
export function linesToBuild(
  count: number,
  view: { readonly scrollTop: number; readonly height: number; readonly codeTop: number; readonly lineHeight: number },
  margin = MARGIN_LINES,
  below = margin,
): { start: number; end: number } {
  if (view.height <= 0 || view.lineHeight <= 0) return { start: 0, end: Math.min(count, UNMEASURED_LINES) };
  const top = view.scrollTop - view.codeTop;
  const start = Math.max(0, Math.floor(top / view.lineHeight) - margin);
  const end = Math.min(count, Math.ceil((top + view.height) / view.lineHeight) + below);
  return { start: Math.min(start, end), end };
}

/**
 * How to go from the lines built to the lines wanted: build afresh, add lines after the last one
 * built (the file grew, or the view moved down within what is built), or nothing.
 */
export function nextBuild(
  built: { readonly start: number; readonly end: number },
  wanted: { readonly start: number; readonly end: number },
): { kind: "none" } | { kind: "append"; start: number; end: number } | { kind: "replace"; start: number; end: number } {
  if (wanted.start === built.start && wanted.end === built.end) return { kind: "none" };
  if (wanted.start === built.start && wanted.end > built.end && built.end > built.start) {
    return { kind: "append", start: built.end, end: wanted.end };
  }
  return { kind: "replace", start: wanted.start, end: wanted.end };
}

/** The lines of one view, and how they go into its `code` element. */
export interface LineSource {
  /** The lines there are so far. */
  readonly count: number;
  /**
   * The lines the view will hold once all have arrived (at least count): the view is that tall from
   * the start, so lines arriving below the ones built change nothing in the document.
   */
  readonly total?: number;
  /** Makes code hold the lines from start to end (half-open). */
  readonly fill: (code: HTMLElement, start: number, end: number) => void;
  /** Adds the lines from start to end after those code holds. */
  readonly append: (code: HTMLElement, start: number, end: number) => void;
  /** The height of one line as laid out, or 0 when unknown. */
  readonly lineHeight: (code: HTMLElement) => number;
}

/** The element whose scrolling moves the view: the drawer's body, else the nearest scrolling one. */
export function scrollerOf(host: HTMLElement): HTMLElement {
  for (let element = host.parentElement; element; element = element.parentElement) {
    if (element.classList.contains("code-preview-body")) return element;
    const { overflowY } = getComputedStyle(element);
    if (overflowY === "auto" || overflowY === "scroll") return element;
  }
  return host;
}

export interface LineWindow {
  /**
   * Takes the lines of a source that has grown (the lines built so far stay as they are); the lines
   * wanted from it are built in the next frame, once for all the sources taken until then.
   */
  readonly grow: (source: LineSource) => void;
  readonly stop: () => void;
}

/**
 * Keeps the lines in view built in code, following the scroller. The first build has short margins
 * (see FIRST_MARGIN_LINES); from the frame after it is shown the margin below grows a step per
 * frame, and once the view is scrolled both margins are full. Lines are added below those built at
 * most a step per frame (see MARGIN_STEP_LINES).
 */
export function followScroll(initial: LineSource, code: HTMLElement, scroller: HTMLElement): LineWindow {
  let source = initial;
  let built = { start: 0, end: 0 };
  let lineHeight = DEFAULT_LINE_HEIGHT;
  let frame: number | undefined;
  let above = FIRST_MARGIN_LINES;
  let below = FIRST_MARGIN_LINES;
  let widening: number | undefined;
  /** More lines are wanted below those built than one frame adds. */
  let isShort = false;
  const widen = () => {
    widening = undefined;
    if (!isShort) below = Math.min(MARGIN_LINES, below + MARGIN_STEP_LINES);
    build();
  };
  const build = () => {
    // One build a frame: a build asked for by the margin's growth serves a frame asked for by new lines too.
    if (frame !== undefined) cancelAnimationFrame(frame);
    frame = undefined;
    const codeTop = code.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop;
    const wanted = linesToBuild(
      source.count,
      { scrollTop: scroller.scrollTop, height: scroller.clientHeight, codeTop, lineHeight },
      above,
      below,
    );
    const step = nextBuild(built, wanted);
    isShort = step.kind === "append" && step.end - step.start > MARGIN_STEP_LINES;
    if (step.kind === "append") {
      step.end = Math.min(step.end, step.start + MARGIN_STEP_LINES);
      source.append(code, step.start, step.end);
      wanted.end = step.end;
    }
    if (step.kind === "replace") source.fill(code, step.start, step.end);
    built = wanted;
    code.style.counterReset = `preview-line ${wanted.start}`;
    code.style.paddingTop = `${wanted.start * lineHeight}px`;
    code.style.paddingBottom = `${(Math.max(source.total ?? 0, source.count) - wanted.end) * lineHeight}px`;
    // The next step waits for a frame after this one, so that what was just built is shown first.
    if ((isShort || below < MARGIN_LINES) && widening === undefined) {
      widening = requestAnimationFrame(() => {
        widening = requestAnimationFrame(widen);
      });
    }
    if (step.kind !== "replace") return;
    const measured = source.lineHeight(code);
    if (measured > 0 && Math.abs(measured - lineHeight) > 0.01) {
      lineHeight = measured;
      built = { start: 0, end: 0 };
      build();
    }
  };
  const schedule = () => {
    frame ??= requestAnimationFrame(build);
  };
  const scrolled = () => {
    above = MARGIN_LINES;
    below = MARGIN_LINES;
    schedule();
  };
  build();
  scroller.addEventListener("scroll", scrolled, { passive: true });
  const observer = typeof ResizeObserver === "function" ? new ResizeObserver(schedule) : undefined;
  observer?.observe(scroller);
  return {
    grow: (next) => {
      source = next;
      schedule();
    },
    stop: () => {
      if (frame !== undefined) cancelAnimationFrame(frame);
      if (widening !== undefined) cancelAnimationFrame(widening);
      scroller.removeEventListener("scroll", scrolled);
      observer?.disconnect();
    },
  };
}

// What jump mode shows: the hint beside a row (for the eye only; the row keeps its name) and the
// line that tells screen readers the mode has started.
import { SECOND_SET_KEY, shownHint } from "./jumpHints";

export function JumpHintMark({ label }: { label: string }) {
  // A mark of two presses stands out from the others once its first press (Space) is typed.
  const second = label.startsWith(`${SECOND_SET_KEY} `);
  return (
    <span className={second ? "jump-hint jump-hint-second" : "jump-hint"} aria-hidden="true">
      {shownHint(label)}
    </span>
  );
}

export function JumpStatus({ text }: { text: string }) {
  return (
    <div className="jump-status" aria-live="polite" aria-atomic="true">
      {text}
    </div>
  );
}

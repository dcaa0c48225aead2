// What jump mode shows: the hint beside a row (for the eye only; the row keeps its name) and the
// line that tells screen readers the mode has started.
import { shownHint } from "./jumpHints";

export function JumpHintMark({ label }: { label: string }) {
  return (
    <span className="jump-hint" aria-hidden="true">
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

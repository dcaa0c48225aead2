import { useRef, type KeyboardEvent } from "react";
import { Search } from "lucide-react";
import { ariaKeyShortcuts, isShortcut, withShortcut } from "../shared/shortcuts";
import { useShortcut } from "../shared/useShortcut";
import { focusListRow } from "../shared/listFocus";
import { startListJump } from "../shared/listJump";
import { focusTree } from "./focusTree";

export interface SearchBoxProps {
  value: string;
  onChange: (text: string) => void;
  disabled: boolean;
  /** Escape in an empty box: where the focus goes (by default into the tree). */
  onLeave?: () => void;
}

/**
 * The explorer's search field; every edit reports the whole text at once. Ctrl+F or / (outside
 * text fields) bring the focus here; Escape clears the text, and a second Escape leaves the box;
 * Down goes to the list's focused row, Ctrl+J starts the list's jump mode (a key for each row in view).
 */
export function SearchBox({ value, onChange, disabled, onLeave = focusTree }: SearchBoxProps) {
  const inputRef = useRef<HTMLInputElement>(null);
  useShortcut(
    "search",
    () => {
      inputRef.current?.focus();
      inputRef.current?.select();
    },
    !disabled,
  );

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    // Down goes on to the rows below: the tree, or the search results.
    const plainDown = event.key === "ArrowDown" && !event.altKey && !event.ctrlKey && !event.metaKey && !event.shiftKey;
    if (plainDown) {
      if (focusListRow()) event.preventDefault();
      return;
    }
    if (isShortcut(event, "jumpToRow")) {
      event.preventDefault();
      if (!event.repeat) startListJump();
      return;
    }
    if (!isShortcut(event, "clearSearch")) return;
    // Taken here, so that a drawer or a running scan behind does not also take this Escape.
    event.preventDefault();
    event.stopPropagation();
    if (value !== "") onChange("");
    else onLeave();
  };

  return (
    <label className="search-box" title={`${withShortcut("Find paths or groups", "search")}; ${withShortcut("jump to a row in view", "jumpToRow")}`}>
      <Search size={16} aria-hidden="true" />
      <input
        ref={inputRef}
        type="text"
        placeholder="Find paths or groups"
        aria-label="Find paths or groups"
        aria-keyshortcuts={ariaKeyShortcuts("search")}
        value={value}
        disabled={disabled}
        spellCheck={false}
        autoComplete="off"
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={onKeyDown}
      />
    </label>
  );
}

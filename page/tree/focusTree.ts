// Moves the keyboard focus into the tree panel's list: to the row that holds the list's one tab
// stop, or else to its first control. Answers false when the list has nothing to focus.
const FOCUS_TARGETS = [
  "[role='tree'] [tabindex='0']",
  "[role='tree'][tabindex='0']",
  "[role='listbox'] [tabindex='0']",
  "[role='listbox'][tabindex='0']",
  ".tree-list button:not(:disabled), .tree-list input:not(:disabled), .tree-list [tabindex='0']",
];

export function focusTree(doc: Document = document): boolean {
  for (const selector of FOCUS_TARGETS) {
    const target = doc.querySelector<HTMLElement>(selector);
    if (target) {
      target.focus();
      if (doc.activeElement === target) return true;
    }
  }
  return false;
}

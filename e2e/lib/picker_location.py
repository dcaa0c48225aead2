#!/usr/bin/python3
"""Chooses a folder in the open folder picker of the application whose process id is given,
through the accessibility tree (AT-SPI) instead of typed keys, and prints as JSON the text its
location field held when the picker's accept button was pressed.

    picker_location.py PID FOLDER

The picker's location field (shown with Ctrl+L first) completes names: when a folder has loaded
it appends what all its subfolders' names begin with, so a typed "project/" can turn into
"project/src/" at any moment. It completes only while it has the keyboard focus, or right after
text is put in. So the focus goes to the accept button first, the folder is put in the field,
anything completed behind it is taken out again, and only once the field reads exactly the folder
is the button pressed."""
import json
import sys
import time

import pyatspi


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def find(node, accept, depth=0):
    """The first node below `node`, depth first, for which accept(node) holds."""
    if node is None or depth > 60:
        return None
    try:
        if accept(node):
            return node
        for child in node:
            found = find(child, accept, depth + 1)
            if found is not None:
                return found
    except Exception:
        return None
    return None


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def picker_window(app):
    """The picker's own top-level window (the main window's page is never searched)."""
    for window in app:
        try:
            if window.getRoleName() in ("dialog", "file chooser") and showing(window):
                if find(window, lambda n: n.getRoleName() == "file chooser") is not None:
                    return window
        except Exception:
            continue
    return None


def location_field(chooser):
    return find(
        chooser,
        lambda n: n.getRoleName() == "text"
        and showing(n)
        and n.getState().contains(pyatspi.STATE_EDITABLE),
    )


def accept_button(dialog):
    return find(
        dialog,
        lambda n: n.getRoleName() == "push button" and showing(n) and n.name.replace("_", "") in ("Select", "Open"),
    )


def text_of(field):
    text = field.queryText()
    return text.getText(0, text.characterCount)


def within(seconds, what, attempt):
    """Calls attempt() until it answers something other than None; fails after `seconds`."""
    deadline = time.monotonic() + seconds
    while True:
        answer = attempt()
        if answer is not None:
            return answer
        if time.monotonic() > deadline:
            raise SystemExit(f"picker_location: gave up waiting for {what}")
        time.sleep(0.05)


def main():
    pid, folder = int(sys.argv[1]), sys.argv[2]
    app = within(30, "the application on the accessibility bus", lambda: application(pid))
    window = within(30, "the folder picker", lambda: picker_window(app))
    dialog = find(window, lambda n: n.getRoleName() == "file chooser")
    field = within(30, "the picker's location field", lambda: location_field(dialog))
    button = within(30, "the picker's accept button", lambda: accept_button(window))

    button.queryComponent().grabFocus()
    within(30, "the focus to leave the location field",
           lambda: True if not field.getState().contains(pyatspi.STATE_FOCUSED) else None)

    def settled():
        current = text_of(field)
        if current == folder:
            return current
        if current.startswith(folder):
            # A completion appended after the folder: take it out again.
            field.queryEditableText().deleteText(len(folder), len(current))
        else:
            field.queryEditableText().setTextContents(folder)
        return None

    chosen = within(30, f"the location field to read {folder}", settled)
    button.queryAction().doAction(0)
    json.dump({"location": chosen}, sys.stdout)


main()

#!/usr/bin/python3
"""Prints, as JSON, what a screen reader reads from the accessibility tree (AT-SPI) of the
running application whose process id is given: each element with the role given (for example
"tree item"), in document order, with its name, its object attributes (level, position) and its
expanded, selected and checked states.

    accessible_tree.py PID ROLE"""
import json
import sys

import pyatspi


def states_of(node):
    state = node.getState()
    return {
        "expandable": state.contains(pyatspi.STATE_EXPANDABLE),
        "expanded": state.contains(pyatspi.STATE_EXPANDED),
        "selectable": state.contains(pyatspi.STATE_SELECTABLE),
        "selected": state.contains(pyatspi.STATE_SELECTED),
        "checkable": state.contains(pyatspi.STATE_CHECKABLE),
        "checked": state.contains(pyatspi.STATE_CHECKED),
        "focused": state.contains(pyatspi.STATE_FOCUSED),
    }


def attributes_of(node):
    try:
        return dict(item.split(":", 1) for item in node.getAttributes() if ":" in item)
    except Exception:  # an element gone meanwhile has none
        return {}


def walk(node, role, found, depth=0):
    if node is None or depth > 80:
        return
    try:
        if node.getRoleName() == role:
            attributes = attributes_of(node)
            found.append({"name": node.name, "attributes": attributes, **states_of(node)})
        for child in node:
            walk(child, role, found, depth + 1)
    except Exception:
        return


def main():
    pid, role = int(sys.argv[1]), sys.argv[2]
    desktop = pyatspi.Registry.getDesktop(0)
    found = []
    apps = []
    for app in desktop:
        if app is None:
            continue
        try:
            apps.append(app.get_process_id())
        except Exception:
            continue
        if apps[-1] == pid:
            walk(app, role, found)
    json.dump({"application": pid in apps, "found": found}, sys.stdout)


main()

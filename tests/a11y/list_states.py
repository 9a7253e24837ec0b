#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Pelmik developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""The lines of the check list as a screen reader reads them over AT-SPI.

Given the id of a process showing the window on the accessibility bus,
prints one line per list item: its name, what its box says ("mixed",
"checked" or "not checked", and "not checkable" where it has none) and its
description, separated by " | ". Exits non-zero if the list is not found."""
import sys
import time

import pyatspi

from window_tree import walk

LIST_NAME = "Список ссылок"


def the_list(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.get_process_id() != pid:
            continue
        for node in walk(app):
            if node.getRoleName() == "list" and node.name == LIST_NAME:
                return node
    return None


def box(states):
    if pyatspi.STATE_INDETERMINATE in states:
        return "mixed"
    return "checked" if pyatspi.STATE_CHECKED in states else "not checked"


def main():
    pid = int(sys.argv[1])
    deadline = time.monotonic() + 60
    found = None
    while found is None and time.monotonic() < deadline:
        try:
            found = the_list(pid)
        except Exception:  # a node may go while it is read
            found = None
        if found is None:
            time.sleep(0.3)
    if found is None:
        print("the list is not on the bus", file=sys.stderr)
        return 1
    for i in range(found.childCount):
        item = found.getChildAtIndex(i)
        states = set(item.getState().getStates())
        print(" | ".join((item.getRoleName(), item.name, box(states), item.description)))
    return 0


if __name__ == "__main__":
    sys.exit(main())

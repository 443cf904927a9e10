#!/usr/bin/python3
"""Prints where an application's window is and which of its elements has the keyboard focus, over AT-SPI.

Usage: atspi_focus.py <pid> <window name> [button name ...]
Output: {"window": [x, y, w, h], "focused": {"role": ..., "name": ..., "box": [x, y, w, h]} or null,
"buttons": {name: [x, y, w, h]} for each named button that is showing and enabled}, in screen coordinates.
Exits 1 when the window is not there. Needs Debian's python3-gi and gir1.2-atspi-2.0.
"""
import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from atspi_windows import windows_of  # noqa: E402


def box(accessible):
    extents = accessible.get_component_iface().get_extents(Atspi.CoordType.SCREEN)
    return [extents.x, extents.y, extents.width, extents.height]


def walk(accessible, depth, found):
    if accessible is None or depth > 30:
        return
    states = accessible.get_state_set()
    if not states.contains(Atspi.StateType.SHOWING):
        return
    if states.contains(Atspi.StateType.FOCUSED) and found.get("focused") is None:
        found["focused"] = {"role": accessible.get_role_name(), "name": accessible.get_name() or "",
                            "box": box(accessible)}
    if accessible.get_role_name() == "push button":
        name = accessible.get_name() or ""
        if name in found["wanted"] and name not in found["buttons"] and states.contains(Atspi.StateType.SENSITIVE):
            found["buttons"][name] = box(accessible)
    for i in range(accessible.get_child_count()):
        walk(accessible.get_child_at_index(i), depth + 1, found)


def main():
    pid, window_name, wanted = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
    for window in windows_of(pid):
        if (window.get_name() or "") != window_name:
            continue
        if not window.get_state_set().contains(Atspi.StateType.SHOWING):
            continue
        found = {"focused": None, "wanted": wanted, "buttons": {}}
        walk(window, 0, found)
        json.dump({"window": box(window), "focused": found["focused"], "buttons": found["buttons"]}, sys.stdout)
        return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())

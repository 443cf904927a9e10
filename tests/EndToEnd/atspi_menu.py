#!/usr/bin/python3
"""Prints the items of one menu of a window's menu bar over AT-SPI as JSON.

Usage: atspi_menu.py <pid> <window name> <menu title>
Output: [{"name": "Copy Summary", "enabled": true, "showing": true, "x": 10, "y": 20}, ...], the
items in order with the centre of each on the screen; [] when the window or the menu is not there.
Needs Debian's python3-gi and gir1.2-atspi-2.0.
"""
import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from atspi_windows import windows_of  # noqa: E402


def find_menu_bar(accessible, depth=0):
    if accessible is None or depth > 12:
        return None
    if accessible.get_role() == Atspi.Role.MENU_BAR:
        return accessible
    for i in range(accessible.get_child_count()):
        found = find_menu_bar(accessible.get_child_at_index(i), depth + 1)
        if found is not None:
            return found
    return None


def items_of(menu):
    """The menu's own items; the popup may sit one level below the menu bar's entry."""
    children = [menu.get_child_at_index(i) for i in range(menu.get_child_count())]
    children = [child for child in children if child is not None]
    if len(children) == 1 and children[0].get_role() in (Atspi.Role.MENU, Atspi.Role.POPUP_MENU):
        return items_of(children[0])
    return children


def describe(item):
    states = item.get_state_set()
    entry = {"name": item.get_name() or "", "role": item.get_role_name(),
             "enabled": states.contains(Atspi.StateType.ENABLED) or states.contains(Atspi.StateType.SENSITIVE),
             "showing": states.contains(Atspi.StateType.SHOWING)}
    try:
        box = item.get_component_iface().get_extents(Atspi.CoordType.SCREEN)
        entry["x"], entry["y"] = box.x + box.width // 2, box.y + box.height // 2
    except Exception:
        pass
    return entry


def main():
    pid, window_name, title = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    for window in windows_of(pid):
        if (window.get_name() or "") != window_name:
            continue
        bar = find_menu_bar(window)
        if bar is None:
            continue
        for i in range(bar.get_child_count()):
            entry = bar.get_child_at_index(i)
            if entry is not None and (entry.get_name() or "") == title:
                json.dump([describe(item) for item in items_of(entry)], sys.stdout)
                return 0
    json.dump([], sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main())

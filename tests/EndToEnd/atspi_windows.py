#!/usr/bin/python3
"""Prints the windows of one application over AT-SPI as JSON.

Usage: atspi_windows.py <pid> [max-depth]
Output: [{"role": "frame", "name": "Calls", "showing": true, "children": [...]}, ...], with "description" and "text"
where an element has them; [] when the application is
not (yet) on the accessibility bus. Needs Debian's python3-gi and gir1.2-atspi-2.0.
"""
import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def node(accessible, depth, limit):
    entry = {"role": accessible.get_role_name(), "name": accessible.get_name() or "",
             "showing": accessible.get_state_set().contains(Atspi.StateType.SHOWING)}
    description = accessible.get_description() or ""
    if description:
        entry["description"] = description
    try:
        text = accessible.get_text_iface()
        if text is not None:
            entry["text"] = Atspi.Text.get_text(accessible, 0, Atspi.Text.get_character_count(accessible))
    except Exception:
        pass
    if depth < limit:
        children = []
        for i in range(accessible.get_child_count()):
            child = accessible.get_child_at_index(i)
            if child is not None:
                children.append(node(child, depth + 1, limit))
        entry["children"] = children
    return entry


def windows_of(pid):
    """The top-level accessibles of the application with the process id."""
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is None or app.get_process_id() != pid:
                continue
        except Exception:
            continue
        for j in range(app.get_child_count()):
            window = app.get_child_at_index(j)
            if window is not None:
                yield window


def main():
    pid = int(sys.argv[1])
    limit = int(sys.argv[2]) if len(sys.argv) > 2 else 8
    json.dump([node(window, 0, limit) for window in windows_of(pid)], sys.stdout)


if __name__ == "__main__":
    main()

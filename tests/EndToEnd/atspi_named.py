#!/usr/bin/python3
"""Finds the first element of an application's windows whose name begins with a prefix, over AT-SPI.

Usage: atspi_named.py <pid> <name prefix> [action name]
Prints {"role": ..., "name": ..., "actions": [...], "count": n} as JSON, where count is how many elements
bear such a name; with an action name, runs that action of the element. Exits 0 when an element was found
(and the action, if any, ran), 1 otherwise. Needs Debian's python3-gi and gir1.2-atspi-2.0.
"""
import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from atspi_windows import windows_of  # noqa: E402


def named(accessible, prefix, found, depth=0):
    if accessible is None or depth > 30:
        return
    if (accessible.get_name() or "").startswith(prefix):
        found.append(accessible)
    for i in range(accessible.get_child_count()):
        named(accessible.get_child_at_index(i), prefix, found, depth + 1)


def main():
    pid, prefix = int(sys.argv[1]), sys.argv[2]
    wanted = sys.argv[3] if len(sys.argv) > 3 else None
    found = []
    for window in windows_of(pid):
        named(window, prefix, found)
    if not found:
        return 1
    element = found[0]
    action = element.get_action_iface()
    names = [action.get_action_name(i) for i in range(action.get_n_actions())] if action is not None else []
    json.dump({"role": element.get_role_name(), "name": element.get_name(), "actions": names,
               "count": len(found)}, sys.stdout)
    if wanted is None:
        return 0
    if wanted not in names:
        return 1
    return 0 if action.do_action(names.index(wanted)) else 1


if __name__ == "__main__":
    sys.exit(main())

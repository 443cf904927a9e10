#!/usr/bin/python3
"""Presses the first showing button with the name in one application's windows over AT-SPI.

Usage: atspi_press.py <pid> <name>
Exits 0 when a button was pressed, 1 when none was found. Needs Debian's python3-gi and gir1.2-atspi-2.0.
"""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from atspi_windows import windows_of  # noqa: E402


def find(accessible, name, depth):
    if accessible is None or depth > 30:
        return None
    states = accessible.get_state_set()
    if (accessible.get_role() == Atspi.Role.PUSH_BUTTON and (accessible.get_name() or "") == name
            and states.contains(Atspi.StateType.SHOWING)):
        return accessible
    for i in range(accessible.get_child_count()):
        found = find(accessible.get_child_at_index(i), name, depth + 1)
        if found is not None:
            return found
    return None


def main():
    pid, name = int(sys.argv[1]), sys.argv[2]
    for window in windows_of(pid):
        # The windows sit one level below their application.
        button = find(window, name, 1)
        if button is not None:
            action = button.get_action_iface()
            if action is not None and Atspi.Action.get_n_actions(action) > 0:
                Atspi.Action.do_action(action, 0)
                return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())

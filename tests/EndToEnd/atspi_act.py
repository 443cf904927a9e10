#!/usr/bin/python3
"""Acts on one element of an application's windows over AT-SPI, found by its role and its name or label.

Usage: atspi_act.py <pid> <window name> <role> <element name> press|where|actions|action:<action name>
where prints the element's centre on the screen; actions prints the names of its actions, one a line;
action:<name> does the action with that name. Exits 0 when the element was found and acted on, 1 otherwise. Needs Debian's python3-gi and gir1.2-atspi-2.0.
"""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from atspi_windows import windows_of  # noqa: E402


def labels(accessible):
    """The element's name, and the names of the labels that label it (Qt names a combo box by its entry)."""
    names = [accessible.get_name() or ""]
    try:
        for relation in accessible.get_relation_set():
            if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
                for k in range(relation.get_n_targets()):
                    names.append(relation.get_target(k).get_name() or "")
    except Exception:
        pass
    return names


def find(accessible, role, name, depth=0):
    if accessible is None or depth > 30:
        return None
    if accessible.get_role_name() == role and name in labels(accessible):
        return accessible
    for i in range(accessible.get_child_count()):
        found = find(accessible.get_child_at_index(i), role, name, depth + 1)
        if found is not None:
            return found
    return None


def main():
    pid, window_name, role, name, what = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5]
    for window in windows_of(pid):
        if (window.get_name() or "") != window_name:
            continue
        element = find(window, role, name)
        if element is None:
            print("no %s named %r" % (role, name), file=sys.stderr)
            continue
        if what == "where":
            box = element.get_component_iface().get_extents(Atspi.CoordType.SCREEN)
            print("%d %d" % (box.x + box.width // 2, box.y + box.height // 2))
            return 0
        action = element.get_action_iface()
        count = action.get_n_actions() if action is not None else 0
        names = [action.get_action_name(i) for i in range(count)]
        if what == "actions":
            print("\n".join(names))
            return 0
        if what.startswith("action:"):
            wanted = what[len("action:"):]
            if wanted not in names:
                print("no action %r, only %r" % (wanted, names), file=sys.stderr)
                return 1
            return 0 if action.do_action(names.index(wanted)) else 1
        if count == 0:
            return 1
        return 0 if action.do_action(0) else 1
    return 1


if __name__ == "__main__":
    sys.exit(main())

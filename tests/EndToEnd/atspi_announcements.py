#!/usr/bin/python3
"""Listens on the accessibility bus for what a screen reader would announce, as Orca 43 hears it.

Usage: atspi_announcements.py [--announcement]
Listens as Orca 43 does, for object:state-changed:showing only; with --announcement it also
registers for object:announcement, as newer readers do. Prints "ready" once its listeners are registered, then one JSON line per announcement:
  {"pid": 123, "form": "notification", "name": "...", "text": "...", "states": [...],
   "inTree": false, "parentRole": "application"}
for an object of role notification that becomes showing (object:state-changed:showing with
detail1 1), and {"pid": 123, "form": "announcement", "name": "...", "politeness": 2} for the
object:announcement event of newer stacks. Runs until it is terminated. Needs Debian's python3-gi
and gir1.2-atspi-2.0.
"""
import json
import signal
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402


def emit(entry):
    sys.stdout.write(json.dumps(entry) + "\n")
    sys.stdout.flush()


def text_of(accessible):
    try:
        return Atspi.Text.get_text(accessible, 0, Atspi.Text.get_character_count(accessible))
    except Exception:  # no text interface
        return None


def in_tree(accessible, parent):
    """Whether the parent lists the object among its children (a reader's tree walk would find it)."""
    if parent is None:
        return False
    for i in range(parent.get_child_count()):
        child = parent.get_child_at_index(i)
        if child is not None and child == accessible:
            return True
    return False


def on_showing(event):
    if not event.detail1:
        return
    source = event.source
    try:
        if source.get_role() != Atspi.Role.NOTIFICATION:
            return
        states = source.get_state_set().get_states()
        parent = source.get_parent()
        emit({"pid": source.get_process_id(), "form": "notification", "name": source.get_name() or "",
              "text": text_of(source),
              "states": sorted(Atspi.StateType(s).value_nick for s in states),
              "inTree": in_tree(source, parent),
              "parentRole": parent.get_role_name() if parent is not None else None})
    except Exception:  # a source that went away before it was read (the toolkit's own, say)
        return


def on_announcement(event):
    try:
        emit({"pid": event.source.get_process_id(), "form": "announcement",
              "name": event.any_data if isinstance(event.any_data, str) else str(event.any_data),
              "politeness": event.detail1})
    except Exception as error:
        emit({"error": str(error)})


def main():
    showing = Atspi.EventListener.new(on_showing)
    showing.register("object:state-changed:showing")
    if "--announcement" in sys.argv[1:]:
        announcement = Atspi.EventListener.new(on_announcement)
        announcement.register("object:announcement")
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    sys.stdout.write("ready\n")
    sys.stdout.flush()
    loop.run()


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Prints the tooltip of a StatusNotifierItem on the session bus: its title, a line feed, its text;
or, with "activate", clicks the item as a tray host would.

Usage: sni_tooltip.py <bus name of the item> [activate]
Exits 1 when the item does not answer. Needs Debian's python3-dbus.
"""
import sys

import dbus


def main():
    bus = dbus.SessionBus()
    try:
        item = bus.get_object(sys.argv[1], "/StatusNotifierItem")
        if len(sys.argv) > 2 and sys.argv[2] == "activate":
            item.Activate(0, 0, dbus_interface="org.kde.StatusNotifierItem")
            return 0
        tip = item.Get("org.kde.StatusNotifierItem", "ToolTip", dbus_interface="org.freedesktop.DBus.Properties")
    except dbus.DBusException as error:
        print(error, file=sys.stderr)
        return 1
    # (icon name, icon pixmaps, title, text)
    print("%s\n%s" % (tip[2], tip[3]))
    return 0


if __name__ == "__main__":
    sys.exit(main())

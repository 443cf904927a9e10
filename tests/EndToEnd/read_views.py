#!/usr/bin/env python3
"""Reads `corvane-devtool views` over AT-SPI, inside a private session bus of its own.

Usage: read_views.py DEVTOOL. Starts Xvfb, turns the accessibility bus on, runs the gallery on
xcb, checks the elements a screen reader gets, presses "Fix…" through its action and waits for
the gallery to print what the button would do. Exit status 0 when everything was found.
"""
import os
import select
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402


def fail(message):
    print("FAIL: " + message, flush=True)
    sys.exit(1)


def start_xvfb():
    # A server started beside many others can name a display it does not serve (a socket left by a
    # killed server): it must answer a client there, or it is started again.
    for _ in range(5):
        read, write = os.pipe()
        # -noreset: a helper that connects and leaves (the accessibility bus's launcher) must not
        # reset the server, which would wipe the root window's AT_SPI_BUS before the gallery reads it.
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-nolisten", "tcp", "-noreset", "-screen", "0",
                                 "1280x1024x24"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        os.close(write)
        ready, _, _ = select.select([read], [], [], 20)
        display = os.read(read, 64).decode().strip() if ready else ""
        os.close(read)
        if display and subprocess.run(["xdotool", "getdisplaygeometry"], env=dict(os.environ, DISPLAY=":" + display),
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10).returncode == 0:
            return xvfb, ":" + display
        xvfb.kill()
        xvfb.wait()
    fail("Xvfb gave no display")


def enable_accessibility_bus():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", True))),
                  None, Gio.DBusCallFlags.NONE, 20000, None)


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for index in range(node.get_child_count()):
        yield from walk(node.get_child_at_index(index), depth + 1)


def find_window(title, limit):
    end = time.time() + limit
    while time.time() < end:
        desktop = Atspi.get_desktop(0)
        for index in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(index)
            if app is None:
                continue
            for child in range(app.get_child_count()):
                window = app.get_child_at_index(child)
                if window is not None and window.get_name() == title:
                    return window
        time.sleep(0.3)
    return None


def main():
    devtool = sys.argv[1]
    xvfb, display = start_xvfb()
    gallery = None
    try:
        enable_accessibility_bus()
        # The registry up before the gallery starts, so that its bridge finds it at once however
        # slowly a loaded machine starts the accessibility bus's services.
        Atspi.init()
        Atspi.get_desktop(0).get_child_count()
        environment = dict(os.environ, QT_QPA_PLATFORM="xcb", DISPLAY=display, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        errors = open(os.path.join(os.environ.get("XDG_RUNTIME_DIR", "/tmp"), "gallery.err"), "w+")
        gallery = subprocess.Popen([devtool, "views", "--seconds", "60"], env=environment, stdout=subprocess.PIPE,
                                   stderr=errors, text=True, bufsize=1)
        window = find_window("Corvane shared views", 90)
        if window is None:
            errors.seek(0)
            fail('no window "Corvane shared views" (the gallery %s; it said: %s)'
                 % ("still runs" if gallery.poll() is None else "ended with %s" % gallery.returncode,
                    errors.read()[-2000:]))
        print("found the window", flush=True)
        # The tree fills in as the views show: read until everything is there.
        wanted = [("Status", "Failed"), ("Your microphone level", "No audio yet"), ("Slack level", "Unavailable"),
                  ("Transcribing", "In progress · Transcribing the call")]
        buttons = ["Write Notes", "Show Log", "Fix…", "Check Setup…"]
        end = time.time() + 20
        while True:
            elements = [(n.get_name(), n.get_description(), n.get_role_name()) for n in walk(window)]
            described = {(name, description) for name, description, _ in elements}
            pushed = {name for name, _, role in elements if role in ("push button", "button")}
            missing = [w for w in wanted if w not in described] + [b for b in buttons if b not in pushed]
            if not missing or time.time() > end:
                break
            time.sleep(0.3)
        if missing:
            fail("missing: %r" % (missing,))
        for name, description in wanted:
            print("element %s described %s" % (name, description), flush=True)
        for name in buttons:
            print("push button %s" % name, flush=True)

        fix = next(n for n in walk(window) if n.get_name() == "Fix…" and n.get_role_name() in ("push button", "button"))
        action = fix.get_action_iface()
        if action is None:
            fail('"Fix…" has no action')
        names = [action.get_action_name(i) for i in range(action.get_n_actions())]
        index = next((i for i, n in enumerate(names) if n.lower() in ("press", "click")), 0)
        action.do_action(index)
        end = time.time() + 20
        while time.time() < end:
            ready, _, _ = select.select([gallery.stdout], [], [], 1)
            if ready:
                line = gallery.stdout.readline()
                if line.strip() == "open microphone settings":
                    print("pressing Fix… printed: open microphone settings", flush=True)
                    return 0
        fail('pressing "Fix…" printed nothing')
    finally:
        if gallery is not None:
            gallery.kill()
            gallery.wait()
        xvfb.kill()
        xvfb.wait()


if __name__ == "__main__":
    sys.exit(main())

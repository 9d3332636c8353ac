#!/usr/bin/python3
"""What a screen reader finds of the real Varnholm, through AT-SPI.

Run it on a desktop with a session bus (tests/tools/on-x-desktop.sh):
  accessibility_test.py PATH-OF-Varnholm
The main window must be a frame called Varnholm, and the field must be
called "Project name", also once it is emptied.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi

PATIENCE = 60  # seconds: a bound for a hung program, not a speed to reach


def wait_for(what, find):
    deadline = time.monotonic() + PATIENCE
    while time.monotonic() < deadline:
        found = find()
        if found is not None:
            return found
        time.sleep(0.2)
    sys.exit("FAIL: no %s within %d s" % (what, PATIENCE))


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def main():
    program = os.path.realpath(sys.argv[1])
    work = tempfile.mkdtemp()
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    window = subprocess.Popen([program], cwd=work, env=environment)
    try:
        desktop = pyatspi.Registry.getDesktop(0)

        def application():
            for app in desktop:
                if app is not None and app.name == "Varnholm":
                    return app
            return None

        def frame():
            for child in wait_for("application called Varnholm", application):
                if child is not None and child.getRoleName() == "frame":
                    return child
            return None

        main_window = wait_for("frame in the application", frame)
        failures = []
        if main_window.name != "Varnholm":
            failures.append("the frame is called %r" % main_window.name)

        def field():
            for node in descendants(main_window):
                if node.getRoleName() == "text":
                    return node
            return None

        edit = wait_for("text field in the frame", field)
        if edit.name != "Project name":
            failures.append("the field is called %r" % edit.name)
        edit.queryEditableText().setTextContents("")
        if edit.name != "Project name":
            failures.append("the emptied field is called %r" % edit.name)
        for failure in failures:
            print("FAIL: " + failure, file=sys.stderr)
        if failures:
            sys.exit(1)
        print("a frame called Varnholm with a field called Project name")
    finally:
        window.terminate()
        window.wait()
        shutil.rmtree(work)


if __name__ == "__main__":
    main()

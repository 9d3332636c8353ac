#!/usr/bin/env python3
"""varnholm-cli's completion in a real interactive bash, through a pty, with
bash's own word breaks (COMP_WORDBREAKS holds "="): what a user gets by
pressing Tab after each start of a command line. varnholm-cli is a shell
function here that prints its arguments, so the line Tab completed is run
and read back.

usage: bash_completion_interactive_test.py COMPLETION-FILE
"""
import os
import pty
import select
import sys
import tempfile
import time

CASES = [
    # typed before Tab, the arguments the completed line has
    ("--directory=on", "--directory=onlydir/"),
    ("--directory=", "--directory=onlydir/"),
    ("--dir=on", "--dir=onlydir/"),
    ("--directory on", "--directory onlydir/"),
    ("-C on", "-C onlydir/"),
    ("--no-c", "--no-clobber"),
    ("--dry-run --directory=only", "--dry-run --directory=onlydir/"),
]


def read_until(fd, marker, patience=20):
    seen = b""
    deadline = time.time() + patience
    while marker not in seen and time.time() < deadline:
        if select.select([fd], [], [], 0.2)[0]:
            try:
                seen += os.read(fd, 65536)
            except OSError:
                break
    return seen


def main():
    completion = os.path.realpath(sys.argv[1])
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        os.mkdir(os.path.join(work, "onlydir"))
        open(os.path.join(work, "ProgA.eww"), "w").close()
        pid, fd = pty.fork()
        if pid == 0:
            os.chdir(work)
            os.environ.update({"PS1": "READY> ", "TERM": "dumb", "INPUTRC": "/dev/null", "HOME": work})
            os.execvp("bash", ["bash", "--norc", "--noprofile", "-i"])
        os.write(fd, b"source '%s'; varnholm-cli() { printf 'ARGS<%%s>\\n' \"$*\"; }; bind 'set show-all-if-ambiguous off'\n"
                 % completion.encode())
        read_until(fd, b"READY> ")
        read_until(fd, b"READY> ", patience=1)
        for typed, wanted in CASES:
            os.write(fd, b"varnholm-cli " + typed.encode() + b"\t")
            time.sleep(0.3)
            os.write(fd, b"\n")
            seen = read_until(fd, b"ARGS<")
            seen += read_until(fd, b">\r\n", patience=5)
            got = seen.split(b"ARGS<")[-1].split(b">")[0].decode(errors="replace") if b"ARGS<" in seen else None
            ok = got == wanted
            failures += not ok
            print("%s: varnholm-cli %s<Tab> gives %r%s" % ("ok" if ok else "FAILED", typed, got,
                                                          "" if ok else ", not %r" % wanted), flush=True)
            read_until(fd, b"READY> ", patience=2)
        os.write(fd, b"exit\n")
        os.waitpid(pid, 0)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

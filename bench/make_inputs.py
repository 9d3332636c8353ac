#!/usr/bin/env python3
"""Writes the benchmark templates: realistic CR LF lines and one huge line.

usage: make_inputs.py DIR [--kind KIND]... MEGABYTES...
For each size N it writes (only the KINDs named, where --kind is given) DIR/lines_<N>M.ewp (made-up "key = value" lines
of 20 to 120 bytes ending CR LF, a marker every few lines), DIR/single_<N>M.ewp (the
same kind of text with LF line ends only, which Varnholm reads as one line) and
DIR/markers_<N>M.ewp (lines of about 50 bytes, a marker on every one). The single
line comes in three more shapes, for where a line's stretch must wait for a
higher marker: DIR/single_late_<N>M.ewp (markers lower than .d79 all along, one
.d79 in the last kilobyte), DIR/single_low_<N>M.ewp (.sim and .bin only) and
DIR/single_none_<N>M.ewp (no marker at all).
"""
import os
import random
import sys

MARKERS = [".d79", ".a79", ".sim", ".bin"]


def line(rng, markers=MARKERS):
    """One "key = value" line of 20 to 120 bytes, without its line break."""
    target = rng.randint(20, 120)
    if rng.random() < 0.3:
        head, tail = "output = ", rng.choice(markers)
        path = "build\\stage\\" + "ProgramUnit" * 12
    else:
        head, tail = "setting = ", ";"
        path = "value" + "1" * 120
    return head + path[: max(1, target - len(head) - len(tail))] + tail


def marked_line(rng):
    """A line of about 50 bytes with a marker on it, as in a template whose every line names a file."""
    return "file = out\\unit%05d.d79 ; %s" % (rng.randint(0, 99999), "x" * rng.randint(5, 20))


def write(path, size, line_break, make_line=line, last=""):
    rng = random.Random(79)
    written = len(last)
    with open(path, "wb") as out:
        chunk = []
        while written < size:
            text = (make_line(rng) + line_break).encode("ascii")
            chunk.append(text)
            written += len(text)
            if len(chunk) >= 10000:
                out.write(b"".join(chunk))
                chunk = []
        out.write(b"".join(chunk))
        out.write(last.encode("ascii"))


def main():
    directory, arguments = sys.argv[1], sys.argv[2:]
    kinds = [arguments[i + 1] for i, argument in enumerate(arguments) if argument == "--kind"]
    sizes = [argument for i, argument in enumerate(arguments)
             if argument != "--kind" and (i == 0 or arguments[i - 1] != "--kind")]
    shapes = {"lines": ("\r\n", line), "single": ("\n", line),
              # Every line holds a marker: the copy loop's costliest shape.
              "markers": ("\r\n", marked_line),
              "single_late": ("\n", lambda rng: line(rng, MARKERS[1:]), "output = late.d79\n"),
              "single_low": ("\n", lambda rng: line(rng, [".sim", ".bin"])),
              "single_none": ("\n", lambda rng: line(rng, [".txt"]))}
    os.makedirs(directory, exist_ok=True)
    for megabytes in sizes:
        size = int(megabytes) * 1000 * 1000
        for kind, shape in shapes.items():
            path = os.path.join(directory, "%s_%sM.ewp" % (kind, megabytes))
            if (not kinds or kind in kinds) and (not os.path.exists(path) or os.path.getsize(path) < size):
                write(path, size, *shape)


if __name__ == "__main__":
    main()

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
DIR/single_none_<N>M.ewp (no marker at all). Shapes like real templates, XML with CR LF and
several dots a line, in tags of our own invention: DIR/xml_project_<N>M.ewp (paths, versions
and flags, a marker on
about one line in a hundred), DIR/xml_workspace_<N>M.ewp (a workspace file, .ewp on about
one line in ten: it is a workspace template), DIR/xml_cr_<N>M.ewp (the project shape with lone CR
line ends), DIR/dots_<N>M.ewp (about five ordinary dots a
line, no marker) and DIR/dots_markers_<N>M.ewp (a marker on every line, dots around it); DIR/short_mixed_<N>M.ewp (lines of
about 30 bytes, each with one or two of the markers in any order).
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


def version(rng):
    return "%d.%d.%d" % (rng.randint(0, 9), rng.randint(0, 20), rng.randint(0, 40))


def xml_project_line(rng):
    """A line of an XML-like project file of our own invention: paths with
    several dots, versions and flags; a marker on about one line in a
    hundred."""
    unit = "unit%03d" % rng.randint(0, 999)
    choice = rng.random()
    if choice < 0.01:
        return "        <artifact path=\"out\\%s%s\"/>" % (unit, rng.choice(MARKERS))
    if choice < 0.35:
        return "        <source file=\"src\\lib_v%s\\%s_v%s.c\"/>" % (version(rng), unit, version(rng))
    if choice < 0.55:
        return "          <include dir=\"inc\\pkg.%s\\cfg.%s.h\"/>" % (version(rng), unit)
    if choice < 0.75:
        return "        <revision>%s</revision>" % version(rng)
    if choice < 0.9:
        return "          <flag key=\"Opt.%s\" level=\"%d\"/>" % (unit, rng.randint(0, 9))
    return "      </flags>"


def xml_workspace_line(rng):
    """A line of an XML-like workspace file of our own invention: a member
    project's path (the marker .ewp) on about one line in ten, variants
    and pairs of settings around it."""
    choice = rng.random()
    if choice < 0.1:
        return "    <member href=\"mod_%d.%d\\ProgA.ewp\"/>" % (rng.randint(0, 99), rng.randint(0, 9))
    if choice < 0.5:
        return "      <variant>Release_v%s</variant>" % version(rng)
    if choice < 0.8:
        return "    <pair key=\"build.%d\" val=\"%s\"/>" % (rng.randint(0, 99), version(rng))
    return "  </members>"


def dots_line(rng):
    """About five ordinary dots a line, no marker."""
    return "path = a.%d.b.%d\\c.%d.d.%d.txt" % tuple(rng.randint(0, 999) for _ in range(4))


def dots_marker_line(rng):
    """A marker on every line, ordinary dots before and after it."""
    return "out = v%s\\u%d%s ; x.%d.y" % (version(rng), rng.randint(0, 999), rng.choice(MARKERS), rng.randint(0, 99))


def short_mixed_line(rng):
    """A line of about 30 bytes that gets the name: any of the markers, and on
    half of the lines a second one, which may stand before or after it."""
    first = "  file = u%03d%s" % (rng.randint(0, 999), rng.choice(MARKERS))
    if rng.random() < 0.5:
        return first + " w%04d%s" % (rng.randint(0, 9999), rng.choice(MARKERS))
    return first + " ; key%d" % rng.randint(0, 99999)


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
              "single_none": ("\n", lambda rng: line(rng, [".txt"])),
              # What real templates look like: XML, CR LF, several dots a line.
              "xml_project": ("\r\n", xml_project_line),
              "xml_workspace": ("\r\n", xml_workspace_line),
              # The same saved by an editor that ends lines in a lone CR.
              "xml_cr": ("\r", xml_project_line),
              "dots": ("\r\n", dots_line),
              "dots_markers": ("\r\n", dots_marker_line),
              "short_mixed": ("\r\n", short_mixed_line)}
    os.makedirs(directory, exist_ok=True)
    for megabytes in sizes:
        size = int(megabytes) * 1000 * 1000
        for kind, shape in shapes.items():
            path = os.path.join(directory, "%s_%sM.ewp" % (kind, megabytes))
            if (not kinds or kind in kinds) and (not os.path.exists(path) or os.path.getsize(path) < size):
                write(path, size, *shape)


if __name__ == "__main__":
    main()

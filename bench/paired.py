#!/usr/bin/env python3
"""Times builds of varnholm-cli against dd bs=128 in interleaved rounds.

usage: paired.py ROUNDS DIR NAME=CLI [NAME=CLI...] [--dd-over FILE]
                 [--template NAME] [--floor PROGRAM] [--instructions]
DIR holds ProgA.eww and ProgA.ewp. Each round runs every CLI (deriving
DIR/Motor.*) and then dd copying DIR/ProgA.ewp (or the template NAME, where
the big one is the workspace), so that a slow spell of a shared machine falls
on all of them alike. Prints the median wall, user and system time of each,
and the median of each round's wall time over dd's. With --dd-over, each
round also copies FILE with dd bs=128: given the expected output, that is the
floor where the output is larger than the input, and each build's wall time
over it is printed too. The first round warms the page cache and is not
counted. Before each run, what the last one wrote goes to the disk, untimed,
so that no run pays for another's writeback. With --instructions, each CLI
also runs once under callgrind, and its instructions per byte of the template
are printed: a figure that does not drift with the machine's load. With
--floor, each round also runs PROGRAM TEMPLATE OUT, a bare copy in 128-byte
reads and writes (bench/floor.c), and each build's wall time over it is
printed: what the build does beyond the reads and writes it must make.
"""
import os
import re
import tempfile
import resource
import statistics
import subprocess
import sys
import time


def timed(command):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return wall, after.ru_utime - before.ru_utime, after.ru_stime - before.ru_stime


def main():
    rounds, directory, arguments = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
    over = None
    if "--dd-over" in arguments:
        at = arguments.index("--dd-over")
        over = arguments[at + 1]
        del arguments[at:at + 2]
    template = "ProgA.ewp"
    if "--template" in arguments:
        at = arguments.index("--template")
        template = arguments[at + 1]
        del arguments[at:at + 2]
    floor_program = None
    if "--floor" in arguments:
        at = arguments.index("--floor")
        floor_program = arguments[at + 1]
        del arguments[at:at + 2]
    instructions = "--instructions" in arguments
    if instructions:
        arguments.remove("--instructions")
    commands = {}
    for argument in arguments:
        name, cli = argument.split("=", 1)
        commands[name] = [cli, "-C", directory, "Motor"]
    if over:
        commands["dd_output"] = ["dd", "if=%s" % over, "of=%s/dd_output.out" % directory, "bs=128", "status=none"]
    commands["dd_bs128"] = ["dd", "if=%s/%s" % (directory, template), "of=%s/dd.out" % directory, "bs=128",
                            "status=none"]
    if floor_program:
        commands["floor"] = [floor_program, "%s/%s" % (directory, template), "%s/floor.out" % directory]
    times = {name: [] for name in commands}
    for round_number in range(rounds + 1):
        for name, command in commands.items():
            # The last run's output goes to the disk first, untimed: its
            # writeback would otherwise fall on whichever run comes next
            # (each writes tens of megabytes), and a file system's journal
            # held up by it slows the next run's truncate.
            os.sync()
            result = timed(command)
            if round_number > 0:
                times[name].append(result)
    for name, runs in times.items():
        wall, user, system = (statistics.median(run[i] for run in runs) for i in range(3))
        line = "%-10s wall %.3f s  user %.3f s  sys %.3f s" % (name, wall, user, system)
        # Each build over both floors; dd over the output over dd over the template.
        for floor in ("dd_bs128", "dd_output", "floor"):
            if name in ("dd_bs128", "floor") or name == floor or floor not in times:
                continue
            ratios = [run[0] / dd[0] for run, dd in zip(runs, times[floor])]
            line += "  wall/%s %.3f (quartiles %.3f to %.3f)" % (
                "dd" if floor == "dd_bs128" else floor, statistics.median(ratios),
                *statistics.quantiles(ratios, n=4)[::2])
        print(line)
    if instructions:
        size = os.path.getsize(os.path.join(directory, template))
        for name in arguments:
            name = name.split("=", 1)[0]
            print("%-10s instructions per byte %.3f" % (name, instructions_of(commands[name]) / size))


def instructions_of(command):
    with tempfile.TemporaryDirectory() as scratch:
        log = os.path.join(scratch, "log")
        subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + os.path.join(scratch, "out"),
                        "--log-file=" + log] + command, check=True, stdout=subprocess.DEVNULL)
        with open(log) as text:
            return int(re.search(r"Collected : (\d+)", text.read()).group(1))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Prints the benchmark table from the files bench/run leaves in RESULTS, for templates in DATA.

usage: report.py RESULTS DATA MEGABYTES...
"""
import json
import os
import re
import sys


def main():
    results, data, sizes = sys.argv[1], sys.argv[2], sys.argv[3:]
    print("| input | tool | wall s | user s | sys s | wall / dd | wall / sed | user / sed | peak RSS MB |")
    print("|---|---|---|---|---|---|---|---|---|")
    wall = {}
    preview_ratio = {}
    for size in sizes:
        for kind in ("lines", "single", "markers"):
            name = "%s_%sM" % (kind, size)
            runs = {r["command"]: r for r in json.load(open(os.path.join(results, name + ".json")))["results"]}
            dd, sed = runs["dd_bs128"], runs["sed"]
            for tool in ("varnholm", "preview", "dd_bs128", "cp", "sed"):
                r = runs[tool]
                rss = int(open(os.path.join(results, "%s.%s.maxrss" % (name, tool))).read().split()[-1]) / 1024
                print("| %s | %s | %.3f | %.3f | %.3f | %.2f | %.2f | %.2f | %.1f |" % (
                    name, tool, r["mean"], r["user"], r["system"], r["mean"] / dd["mean"],
                    r["mean"] / sed["mean"], r["user"] / sed["user"] if sed["user"] else 0, rss))
            wall[(kind, size)] = runs["varnholm"]["mean"]
            preview_ratio[(kind, size)] = runs["preview"]["mean"] / runs["varnholm"]["mean"]
    print()
    for kind in ("lines", "single", "markers"):
        if len(sizes) >= 2:
            small, large = sizes[0], sizes[-1]
            print("growth %s: %sM costs %.2f x %sM" % (kind, large, wall[(kind, large)] / wall[(kind, small)], small))
    for (kind, size), ratio in sorted(preview_ratio.items()):
        print("--dry-run preview, %s_%sM: %.2f x the run's wall time" % (kind, size, ratio))
    for kind in ("lines", "single", "markers"):
        name = "%s_%sM" % (kind, sizes[0])
        log = open(os.path.join(results, name + ".callgrind.log")).read()
        instructions = int(re.search(r"Collected : (\d+)", log).group(1))
        size = os.path.getsize(os.path.join(data, name + ".ewp"))
        print("instructions per input byte, %s: %.1f (%d instructions)" % (name, instructions / size, instructions))
    startup = json.load(open(os.path.join(results, "window_startup.json")))["results"][0]
    print("window launch to shown (offscreen): mean %.1f ms, min %.1f ms" % (startup["mean"] * 1e3, startup["min"] * 1e3))
    print(open(os.path.join(results, "window_click.txt")).read().strip() + " (100 KB template)")


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Sets a lone page's processor time beside its instructions, object by object, for the library and the command.

    bench/time_per_object.py [--runs N] [--before HOST] [--times-only] PAGE.tif
        (from the project's root, after scripts/build release and `cmake --build build/release --target lone_page_host`)

The page is read in a new process by `lone_page_host` (start, load, clean, zone, read, write, stop) and by
`tesseract PAGE - --psm 3` on one thread, N times each in turns (7 by default). For each program the medians of its
processor seconds, of the system's share of them, of the pages of memory faulted in and of the times its threads gave
up the processor come from the kernel's own accounting (`wait4`); `perf record` with the kernel's clock samples where
the time goes, by object (the kernel among them); one run under callgrind counts the instructions of each object. The
table gives, per object, the milliseconds of a run, the millions of instructions, and the nanoseconds that one
instruction took: the network runs as fast in one program as in the other, so where the ratio of processor times stands
above that of instructions, the objects that take long per instruction, and the kernel, which callgrind does not count,
are the cause. Without `perf` only the first table is given.

With `--before`, a `lone_page_host` of another build (the road before a change, its libraries beside it) reads the page
in the same turns, and the first table gives it a row of its own; `--times-only` leaves out the sampling and the
counts."""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from first_reading import profile  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent
HOST = ROOT / "build/release/bin/lone_page_host"
KERNEL = "[kernel.kallsyms]"
SAMPLES_PER_SECOND = 10000


def run_once(command, environment):
    """The kernel's accounting of one run of `command`, its output thrown away."""
    process = subprocess.Popen(
        command, env={**os.environ, **environment}, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL
    )
    _, status, usage = os.wait4(process.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"{command[0]} failed")
    return {
        "cpu_s": usage.ru_utime + usage.ru_stime,
        "sys_s": usage.ru_stime,
        "faults": usage.ru_minflt + usage.ru_majflt,
        "switches": usage.ru_nvcsw + usage.ru_nivcsw,
    }


def object_name(path):
    return path if path.startswith("[") else Path(path).name


def instructions_by_object(command, environment, folder, name):
    """Millions of instructions of each object, from one run under callgrind."""
    output = Path(folder) / f"{name}.callgrind"
    profile(command, environment, output)
    text = subprocess.run(
        ["callgrind_annotate", "--threshold=100", str(output)], capture_output=True, text=True, check=True
    ).stdout
    counts = {}
    for line in text.splitlines():
        match = re.match(r"\s*([\d,]+) \([^)]*\)\s+.*\[(.*)\]\s*$", line)
        if match:
            key = object_name(match.group(2))
            counts[key] = counts.get(key, 0) + int(match.group(1).replace(",", "")) / 1e6
    return counts


def time_shares(command, environment, runs, folder, name):
    """The share of each object in the clock samples of `runs` runs, or None without perf."""
    if not shutil.which("perf"):
        return None
    data = Path(folder) / f"{name}.perf"
    loop = "; ".join([" ".join(f"'{part}'" for part in command)] * runs)
    recorded = subprocess.run(
        ["perf", "record", "-F", str(SAMPLES_PER_SECOND), "-e", "cpu-clock", "-o", str(data), "--", "sh", "-c",
         f"{loop} >/dev/null 2>&1"],
        env={**os.environ, **environment}, capture_output=True, text=True,
    )
    if recorded.returncode != 0:
        return None
    report = subprocess.run(
        ["perf", "report", "-i", str(data), "--sort", "dso", "--stdio"], capture_output=True, text=True
    ).stdout
    shares = {}
    for line in report.splitlines():
        match = re.match(r"\s*([\d.]+)%\s+(\S.*?)\s*$", line)
        if match:
            shares[object_name(match.group(2))] = float(match.group(1)) / 100
    return shares


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--before", help="the lone_page_host of the build to set beside this one")
    parser.add_argument("--times-only", action="store_true", help="only the kernel's accounting, no perf or callgrind")
    parser.add_argument("page")
    arguments = parser.parse_args()
    page = str(Path(arguments.page).resolve())
    with tempfile.TemporaryDirectory() as folder:
        programs = {
            "library": ([str(HOST), page, str(Path(folder) / "page.txt")], {"LONE_PAGE_UNTIMED": "1"}),
            "command": (["tesseract", page, "-", "--psm", "3"], {"OMP_THREAD_LIMIT": "1"}),
        }
        timed = dict(programs)
        if arguments.before:
            timed["before"] = ([arguments.before, page, str(Path(folder) / "before.txt")], {"LONE_PAGE_UNTIMED": "1"})
        accounts = {name: [] for name in timed}
        for _ in range(arguments.runs):
            for name, (command, environment) in timed.items():
                accounts[name].append(run_once(command, environment))
        medians = {
            name: {figure: statistics.median(run[figure] for run in runs) for figure in runs[0]}
            for name, runs in accounts.items()
        }
        print("| program | processor s | system s | page faults | switches |\n|---|---|---|---|---|")
        for name, figures in medians.items():
            print(f"| {name} | {figures['cpu_s']:.3f} | {figures['sys_s']:.3f} | {figures['faults']:.0f} | "
                  f"{figures['switches']:.0f} |")
        print(f"\nprocessor time, library / command: {medians['library']['cpu_s'] / medians['command']['cpu_s']:.3f}")
        if arguments.before:
            print(f"processor time, before / command: {medians['before']['cpu_s'] / medians['command']['cpu_s']:.3f}")
        if arguments.times_only:
            return

        shares = {name: time_shares(*programs[name], arguments.runs, folder, name) for name in programs}
        counts = {name: instructions_by_object(*programs[name], folder, name) for name in programs}
        totals = {name: sum(counts[name].values()) for name in programs}
        print(f"instructions, library / command: {totals['library'] / totals['command']:.3f}")
        if None in shares.values():
            return
        objects = sorted(set(shares["library"]) | set(shares["command"]) | set(counts["library"]),
                         key=lambda key: -max(shares["library"].get(key, 0), shares["command"].get(key, 0)))
        print("\n| object | library ms | M instr | ns each | command ms | M instr | ns each |")
        print("|---|---|---|---|---|---|---|")
        for key in objects:
            cells = []
            for name in programs:
                milliseconds = 1000 * shares[name].get(key, 0) * medians[name]["cpu_s"]
                millions = counts[name].get(key, 0)
                each = f"{milliseconds / millions:.2f}" if millions >= 1 else ""
                cells += [f"{milliseconds:.1f}", f"{millions:.1f}" if key != KERNEL else "", each]
            if max(float(cells[0]), float(cells[3])) >= 0.5:
                print(f"| {key} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()

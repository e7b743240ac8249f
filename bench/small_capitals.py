#!/usr/bin/python3
"""Counts the runs of small capitals that the engines read again, and what those readings change.

    bench/small_capitals.py FOLDER...        (from the project's root, after scripts/build release)

Each folder's pages are read one after another in one process on the default road with the trace on. For each engine,
the runs read again after a capital of their own ("word") or in a lead-in ("lead-in"), the pictures and network
columns they took, and how many of the readings were taken in place of the first. A taken reading changes the text
where its letters, written small, differ from the first reading's; where the page has its transcription beside it
(NAME.txt), a change mends where the transcription holds a word that ends in the new letters and none that ends in
the old, harms in the reverse case, and is even otherwise. The last line gives the columns of all pictures that the
network read on the folder's pages, with the small capitals' share of them.
"""

import collections
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

ROAD = Path(__file__).resolve().parent / "engine_road.py"
RM_AUTO, TO_ACCURATE = 0, 0

PAGE = re.compile(r"kRecLoadImgF\(sid=0, pFilename=(.+?), phPage=")
READS = re.compile(r"engine (\d+) reads ")
COLUMNS = re.compile(r"network input .* columns (\d+)")
RUN = re.compile(r'small capitals "(.*)" \((\d+)\)( in a lead-in)? read again as "(.*)" \((\d+)\), (taken|left)')
WORD = re.compile(r"[\w’']+")


def trace(folder, log):
    pages = sorted([*Path(folder).glob("*.tif"), *Path(folder).glob("*.png")])
    environment = {**os.environ, "VELMORA_LOG": str(log)}
    environment.pop("VELMORA_LOG_LEVEL", None)
    with tempfile.TemporaryDirectory() as texts:
        reading = [sys.executable, str(ROAD), "--read", str(RM_AUTO), str(TO_ACCURATE), texts, *map(str, pages)]
        subprocess.run(reading, env=environment, check=True, stdout=subprocess.DEVNULL)


def runs(log):
    """Yields (page, engine, kind, first reading, reading again, taken, columns) for every run read again, and the
    columns of every picture as (None, columns)."""
    page, engines, last_columns = None, {}, {}
    with open(log, errors="replace") as lines:
        for line in lines:
            if found := PAGE.search(line):
                page = Path(found.group(1))
                continue
            fields = line.rstrip("\n").split(" ", 4)
            if len(fields) < 5:
                continue
            thread, message = fields[1], fields[4]
            if found := READS.search(message):
                engines[thread] = found.group(1)
            elif found := COLUMNS.search(message):
                last_columns[thread] = int(found.group(1))
                yield None, int(found.group(1))
            elif found := RUN.search(message):
                kind = "lead-in" if found.group(3) else "word"
                yield (page, engines.get(thread, "?"), kind, found.group(1), found.group(4), found.group(6) == "taken",
                       last_columns.get(thread, 0))


def verdict(page, first, again):
    truth = page.with_suffix(".txt")
    if not truth.exists():
        return "changes"
    words = set(WORD.findall(truth.read_text(errors="replace").lower()))
    ends_in = lambda letters: any(w.endswith(letters) and len(w) <= len(letters) + 1 for w in words)  # noqa: E731
    new, old = ends_in(again.lower()), ends_in(first.lower())
    return "mends" if new and not old else "harms" if old and not new else "even"


def main():
    folders = sys.argv[1:]
    if not folders:
        sys.exit(__doc__)
    for folder in folders:
        with tempfile.TemporaryDirectory() as scratch:
            log = Path(scratch) / "trace.log"
            trace(folder, log)
            counts, all_columns = collections.Counter(), 0
            for row in runs(log):
                if row[0] is None:
                    all_columns += row[1]
                    continue
                page, engine, kind, first, again, taken, columns = row
                key = (engine, kind)
                counts[key + ("readings",)] += 1
                counts[key + ("columns",)] += columns
                counts[("all", "columns")] += columns
                if taken:
                    counts[key + ("taken",)] += 1
                    if again.lower() != first.lower():
                        counts[("all", verdict(page, first, again))] += 1
        print(folder)
        for engine, kind in sorted({key[:2] for key in counts if key[0] != "all"}):
            readings, columns, taken = (counts[(engine, kind, part)] for part in ("readings", "columns", "taken"))
            print(f"  engine {engine:>2} {kind:8} {readings:5} readings, {columns:7} columns, {taken:4} taken")
        changes = {part: counts[("all", part)] for part in ("mends", "harms", "even", "changes") if counts[("all", part)]}
        share = 100 * counts[("all", "columns")] / max(all_columns, 1)
        print(f"  text changed: {changes or 'nowhere'}; columns {counts[('all', 'columns')]} of {all_columns} ({share:.2f} %)")


if __name__ == "__main__":
    main()

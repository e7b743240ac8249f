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

sys.path.insert(0, str(Path(__file__).resolve().parent))
from rereads import COLUMNS, trace_messages  # noqa: E402

ROAD = Path(__file__).resolve().parent / "engine_road.py"
RM_AUTO, TO_ACCURATE = 0, 0

READS = re.compile(r"engine (\d+) reads ")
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
    engines, last_columns = {}, {}
    for page, thread, message in trace_messages(log):
        if found := READS.search(message):
            engines[thread] = found.group(1)
        elif found := COLUMNS.search(message):
            last_columns[thread] = int(found.group(1))
            yield None, int(found.group(1))
        elif found := RUN.search(message):
            kind = "lead-in" if found.group(3) else "word"
            taken = found.group(6) == "taken"
            first, again = found.group(1), found.group(4)
            yield page, engines.get(thread, "?"), kind, first, again, taken, last_columns.get(thread, 0)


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
        verdicts = ("mends", "harms", "even", "changes")
        changes = {part: counts[("all", part)] for part in verdicts if counts[("all", part)]}
        columns = counts[("all", "columns")]
        share = 100 * columns / max(all_columns, 1)
        print(f"  text changed: {changes or 'nowhere'}; columns {columns} of {all_columns} ({share:.2f} %)")


if __name__ == "__main__":
    main()

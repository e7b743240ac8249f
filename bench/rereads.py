#!/usr/bin/python3
"""Counts what the engines of the default road read, and what their readings again change.

    bench/rereads.py FOLDER...        (from the project's root, after scripts/build release)

Each folder's pages are read one after another in one process on the default road, with the trace on, and again in
another by the first engine alone (RM_PLIXFONT_TND). For each engine the table gives the lines that it read whole,
the pieces of lines that it read again, and the columns that the network read for them. A later engine reads a line
whole where no earlier reading has a line in its place, or where the pieces would show most of it. For the readings
again, it gives how many came back as what they replace; of the second engine's, how many replace a word that the
first engine alone reads otherwise than the default road does, so that they took part in a change of the voted text;
and of the others, how many of those that read otherwise are found in the voted text. Words are found by their texts
on the page, so a word that stands twice on a page may be taken for its twin. The first engine's lines include the
strips that preprocessing has it read to tell which way up a page stands. A second table gives the same for each book,
the pages whose names begin with the same letter: the readings again of each later engine, and the words in them.

Where a page has its transcription beside it (NAME.txt), a third table gives, for each later engine and each reason
for which it reads (a piece of a line for its words in doubt or in dispute; a line read whole as its pieces would show
most of it; a line that the earlier reading has no line for), the readings that came back as before and what the
others did to the voted text. A second engine's reading that read otherwise either leaves the voted text as the first
engine alone has it there, or stands where the voted text differs from it, which the transcription judges: better
where more of the voted words there are the transcription's, worse where fewer, even otherwise. The third engine reads
in place of the second's words; of its readings that read otherwise, the table gives those that stand in the voted
text and those that do not, each as right (its words are the transcription's and the second's are not), wrong (the
reverse) or even.

A fourth table sorts the same readings again by what the earlier readings said of the words that each replaces, as
the library's trace gives it: the highest uncertainty grade of the reference's letters there, the other characters
that the recogniser considered for them, whether the dictionary knows all of their words, and, for the third engine,
which compares two references, the share of the line's words that the two read otherwise and the grade of the second
reference's letters in the same place. A measure that tells the readings that change nothing (as before, or outvoted)
from those that mend would show it as a band of many readings and columns with few mends.
"""

import collections
import difflib
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
LIBRARY = ROOT / "build/release/lib/libvelmora.so"
ROAD = Path(__file__).resolve().parent / "engine_road.py"
RM_AUTO, RM_PLIXFONT_TND = 0, 12
TO_ACCURATE = 0
ENGINES = {"12": "first engine", "15": "second engine", "2": "third engine"}

PAGE = re.compile(r"kRecLoadImgF\(sid=0, pFilename=(.+?), phPage=")
READS = re.compile(r'engine (\d+) reads (.+?) of zone \d+ at [-\d,]+ in place of "(.*)"$')
COLUMNS = re.compile(r"network input .* columns (\d+)")
READ = re.compile(r'read "(.*)"$')
EVIDENCE = re.compile(
    r"evidence: grade (\d+), alternatives (\d+), letters (\d+), unknown words (\d+); line words (\d+), "
    r"read otherwise (-?\d+); other grade (\d+), alternatives (\d+), letters (\d+)"
)


def read(engine, pages, folder, log=None):
    environment = {**os.environ, "VELMORA_LOG": str(log)} if log else dict(os.environ)
    environment.pop("VELMORA_LOG_LEVEL", None)
    reading = [sys.executable, str(ROAD), "--read", str(engine), str(TO_ACCURATE), str(folder), *map(str, pages)]
    subprocess.run(reading, env=environment, check=True)


def trace_messages(log):
    """Yields (page, thread, message) for every message of the trace, the page being the one loaded last."""
    page = None
    with open(log, errors="replace") as lines:
        for line in lines:
            found = PAGE.search(line)
            if found:
                page = Path(found.group(1))
                continue
            fields = line.rstrip("\n").split(" ", 4)
            if len(fields) == 5:
                yield page, fields[1], fields[4]


def readings(log):
    """Yields (page, engine, kind, replaced text, columns, read text, evidence) for every reading, from the trace; the
    evidence is None where the reading replaces no reference's words."""
    open_readings, evidence = {}, {}
    for page, thread, message in trace_messages(log):
        if found := READS.search(message):
            name = page.stem if page else None
            open_readings[thread] = [name, found.group(1), found.group(2), found.group(3).strip(), 0]
            evidence.pop(thread, None)
        elif (found := EVIDENCE.search(message)) and thread in open_readings:
            evidence[thread] = [int(value) for value in found.groups()]
        elif (found := COLUMNS.search(message)) and thread in open_readings:
            open_readings[thread][4] += int(found.group(1))
        elif (found := READ.search(message)) and thread in open_readings:
            yield (*open_readings.pop(thread), found.group(1).strip(), evidence.pop(thread, None))


def band(value, edges):
    """The band of `value` between the edges, by name."""
    for low, high in zip(edges, edges[1:]):
        if value < high:
            return f"{low}-{high - 1}" if high - 1 > low else f"{low}"
    return f"{edges[-1]}+"


# The measures by which the third table sorts the readings again, each from the trace's evidence of a reading: the
# reference's letters that it replaces (their highest uncertainty grade, the other characters that the recogniser
# considered for them, whether the dictionary knows all their words) and, for the third engine, which compares two
# references, the share of the line's words that the two read otherwise and the second reference's grade there.
MEASURES = {
    "grade": lambda e: band(e[0], [0, 25, 50, 100]),
    "alternatives": lambda e: band(e[1], [0, 1, 3, 6]),
    "dictionary": lambda e: "some unknown" if e[3] else "all known",
    "line read otherwise, %": lambda e: band(100 * e[5] // max(e[4], 1), [0, 20, 50, 80]) if e[5] >= 0 else None,
    "other reference's grade": lambda e: band(e[6], [0, 25, 50, 100]) if e[5] >= 0 and e[8] else None,
}


def changed_words(first, voted):
    """The positions of the first engine's words that the voted text reads otherwise."""
    matcher = difflib.SequenceMatcher(None, first, voted, autojunk=False)
    return {i for tag, i1, i2, _, _ in matcher.get_opcodes() if tag != "equal" for i in range(i1, max(i2, i1 + 1))}


def places(words, run):
    """Where the run of words stands among the words."""
    return [i for i in range(len(words) - len(run) + 1) if run and words[i : i + len(run)] == run]


def count(folder):
    pages = sorted(Path(folder).resolve().glob("*.tif"))
    with tempfile.TemporaryDirectory() as scratch:
        scratch = Path(scratch)
        (scratch / "default").mkdir()
        (scratch / "first").mkdir()
        read(RM_AUTO, pages, scratch / "default", scratch / "trace")
        read(RM_PLIXFONT_TND, pages, scratch / "first")
        texts = {}
        for page in pages:
            first = (scratch / "first" / f"{page.stem}.txt").read_text(errors="replace").split()
            voted = (scratch / "default" / f"{page.stem}.txt").read_text(errors="replace").split()
            truth = page.with_suffix(".txt")
            truth = truth.read_text(errors="replace").split() if truth.exists() else None
            texts[page.stem] = (first, changed_words(first, voted), voted, truth, judged_places(first, voted, truth))
        figures = collections.defaultdict(collections.Counter)
        books = collections.defaultdict(lambda: collections.defaultdict(collections.Counter))
        reasons = collections.defaultdict(collections.Counter)
        evidence = collections.defaultdict(collections.Counter)
        for page, engine, kind, replaced, columns, text, said in readings(scratch / "trace"):
            name = ENGINES.get(engine, f"engine {engine}")
            for row in (figures[name], books[(page or "?")[0]][name]):
                tally(row, page, engine, kind, replaced, columns, text, texts)
            if replaced and engine != "12":
                verdict = judge(page, engine, replaced, text, texts)
                reasons[(name, kind)][verdict] += 1
                for measure, of in MEASURES.items():
                    if said and (value := of(said)) is not None:
                        row = evidence[(name, kind, measure, value)]
                        row[verdict] += 1
                        row["readings"] += 1
                        row["columns"] += columns
    return figures, books, reasons, evidence


def matched(words, truth):
    """The positions of the words that stand in the transcription, as the two are aligned."""
    matcher = difflib.SequenceMatcher(None, words, truth, autojunk=False)
    return {i for tag, i1, i2, _, _ in matcher.get_opcodes() if tag == "equal" for i in range(i1, i2)}


def judged_places(first, voted, truth):
    """For each of the first engine's words where the voted text differs from it: better, worse or even."""
    if truth is None:
        return {}
    right_first, right_voted = matched(first, truth), matched(voted, truth)
    verdicts = {}
    matcher = difflib.SequenceMatcher(None, first, voted, autojunk=False)
    for tag, i1, i2, j1, j2 in matcher.get_opcodes():
        if tag == "equal":
            continue
        before = sum(i in right_first for i in range(i1, i2))
        after = sum(j in right_voted for j in range(j1, j2))
        verdict = "better" if after > before else "worse" if after < before else "even"
        verdicts.update((i, verdict) for i in range(i1, max(i2, i1 + 1)))
    return verdicts


def judge(page, engine, replaced, text, texts):
    """What one reading again did, as the third table names it."""
    if replaced == text:
        return "as before"
    first, _, voted, truth, verdicts = texts.get(page, ([], set(), [], None, {}))
    if truth is None:
        return "unjudged"
    if engine == "15":
        words = replaced.split()
        found = {verdicts[i + j] for i in places(first, words) for j in range(len(words)) if i + j in verdicts}
        return "vote as first" if not found else found.pop() if len(found) == 1 else "even"
    right, replaced_right = bool(places(truth, text.split())), bool(places(truth, replaced.split()))
    verdict = "right" if right and not replaced_right else "wrong" if replaced_right and not right else "even"
    return ("kept " if places(voted, text.split()) else "left ") + verdict


def tally(row, page, engine, kind, replaced, columns, text, texts):
    row["pieces" if kind == "piece" else "lines"] += 1
    row["columns"] += columns
    row["piece columns" if kind == "piece" else "line columns"] += columns
    if not replaced:
        return
    row["again"] += 1
    row["words"] += len(replaced.split())
    row["as before"] += replaced == text
    first, changed, voted = texts.get(page, ([], set(), [], None, {}))[:3]
    if engine == "15":
        words = replaced.split()
        row["vote changed"] += any(i + j in changed for i in places(first, words) for j in range(len(words)))
    elif replaced != text:
        row["kept in vote"] += bool(places(voted, text.split()))


def main():
    folders = sys.argv[1:]
    if not folders or folders[0] in ("-h", "--help") or not LIBRARY.exists():
        sys.exit(__doc__)
    rows = ["lines", "pieces", "columns", "again", "as before", "vote changed", "kept in vote"]
    # What each engine's row shows: the first engine reads nothing again, and only the second replaces the first's words.
    shown = {
        "first engine": rows[:3],
        "second engine": rows[:6],
        "third engine": rows[:5] + rows[6:],
    }
    for folder in folders:
        figures, books, reasons, evidence = count(folder)
        print(f"{Path(folder).name:16}" + "".join(f"{row:>14}" for row in rows))
        for engine in ENGINES.values():
            cells = (f"{figures[engine][row]:14}" if row in shown[engine] else f"{'-':>14}" for row in rows)
            print(f"{engine:16}" + "".join(cells))
        first = figures["first engine"]["columns"] or 1
        later = sum(figures[engine]["columns"] for engine in list(ENGINES.values())[1:])
        whole = sum(figures[engine]["line columns"] for engine in list(ENGINES.values())[1:])
        print(f"the later engines read {100 * later / first:.1f} % of the first engine's columns again, "
              f"{100 * whole / (later or 1):.0f} % of theirs in whole lines")
        print_books(books)
        print_reasons(reasons)
        print_evidence(evidence)


def print_books(books):
    """Per book: of each later engine, its readings again, the words in them, those that came back as before, those
    that changed the vote or stand in it, and its columns as a share of the first engine's."""
    second, third = "second: again, words, as before, vote changed, %", "third: again, words, as before, kept, %"
    print(f"{'book':6}{second:>52}{third:>46}")
    for book in sorted(books):
        first = books[book]["first engine"]["columns"] or 1
        cells = []
        for engine, last in (("second engine", "vote changed"), ("third engine", "kept in vote")):
            row = books[book][engine]
            share = 100 * row["columns"] / first
            cells.append(f"{row['again']}, {row['words']}, {row['as before']}, {row[last]}, {share:.1f}")
        print(f"{book:6}{cells[0]:>52}{cells[1]:>46}")
    print()


SECOND_VERDICTS = ["as before", "vote as first", "better", "worse", "even"]
THIRD_VERDICTS = ["as before", "kept right", "kept wrong", "kept even", "left right", "left wrong", "left even"]


def print_reasons(reasons):
    """Per later engine and reason for reading: the readings again and what they did."""
    for engine, verdicts in (("second engine", SECOND_VERDICTS), ("third engine", THIRD_VERDICTS)):
        print(f"{engine + ', reading':30}" + "".join(f"{verdict:>14}" for verdict in verdicts))
        for (name, kind), row in sorted(reasons.items()):
            if name == engine:
                print(f"{kind:30}" + "".join(f"{row[verdict]:14}" for verdict in verdicts))
    print()


def print_evidence(evidence):
    """Per later engine, reason for reading and measure of the earlier readings' evidence: the readings again in each
    band of the measure, their columns, and what they did."""
    for engine, verdicts in (("second engine", SECOND_VERDICTS), ("third engine", THIRD_VERDICTS)):
        print(f"{engine + ', by evidence':44}{'readings':>10}{'columns':>10}" + "".join(f"{v:>14}" for v in verdicts))
        for (name, kind, measure, value), row in sorted(evidence.items()):
            if name == engine:
                label = f"{kind}, {measure} {value}"
                print(f"{label:44}{row['readings']:10}{row['columns']:10}" + "".join(f"{row[v]:14}" for v in verdicts))
        print()


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Counts the time steps that the recogniser's network reads on pages, picture by picture, beside the tesseract command.

    bench/network_steps.py [--engine N] [--tradeoff N] [--pictures] PAGE.tif...
        (from the project's root, after scripts/build release and `cmake --build build/release -t network_inputs`)

What the network costs grows with the width of every picture that it is shown, once scaled to its height; the network
of the Latin data takes three of those columns to a time step. Each page is read by the library's default road (or by
one engine, `--engine 12`; at a trade-off of speed and accuracy, `--tradeoff 1` for TO_BALANCED and 2 for TO_FAST) in a
process of its own, and by `tesseract PAGE - --psm 3` on one thread. Both run with
build/release/bench/network_inputs.so preloaded, which records each picture as the network receives it. The library's
trace tells, for each of its pictures, the engine and the reason that read it (a line of the first engine; a later
engine's line that the earlier reading had no line for, or whose words in dispute would show most of it; a piece of a
line around its words in dispute; a line framed again as capitals; a reading confined to the zone's characters), its
size as drawn and as shown, and the ink box of the line or piece.

The table gives, for each page, the pictures and the columns at the network's height that the library's network read,
by reason, beside those of the command; `--pictures` lists every picture besides. Over several pages, the totals by
reason follow. The pictures that a page showed the network before, pixel for pixel (by a checksum of each as the
network receives it), are counted apart as shown again: those questions are asked past their answer. `--without-command`
leaves the command out, for counting the library's own readings alone.
"""

import argparse
import collections
import ctypes
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
LIBRARY = ROOT / "build/release/lib/libvelmora.so"
PRELOAD = ROOT / "build/release/bench/network_inputs.so"
COLUMNS_PER_STEP = 3  # the first pooling of the network of the Latin data

READS = re.compile(
    r" t(\d+) recognition/6 \S+ engine (\d+) reads (.+) of zone (\d+) at (-?\d+),(-?\d+),(-?\d+),(-?\d+) in place of \".*\"$"
)
READ = re.compile(r" t(\d+) recognition/6 \S+ read \"(.*)\"$")
DROPS = re.compile(r" recognition/6 \S+ engine (\d+) drops the line of zone (\d+) at (-?\d+),(-?\d+),(-?\d+),(-?\d+) as (\w+)$")
STRETCH = re.compile(r" t(\d+) recognition/6 \S+ stretch \d+ of \d+$")
CAPITALS = re.compile(r" t(\d+) recognition/6 \S+ stretch \d+ read again framed as capitals$")
INPUT = re.compile(
    r" t(\d+) recognition/6 \S+ network input (\d+)x(\d+) shown (\d+)x(\d+) columns (\d+) languages (\S+)( confined)?$"
)


def read_page(library, page, engine, trade_off):
    """Reads one page through the C interface, as a host would; run in a process of its own."""
    lib = ctypes.CDLL(str(library))
    lib.kRecInitU8(b"Velmora", b"Network steps")
    if engine:
        lib.kRecSetDefaultRecognitionModule(0, engine)
    if trade_off is not None:
        lib.kRecSetRMTradeoff(0, trade_off)
    handle = ctypes.c_void_p()
    if lib.kRecLoadImgFU8(0, os.fsencode(page), ctypes.byref(handle), 0) & 0x80000000:
        sys.exit(f"{page}: not loaded")
    lib.kRecPreprocessImg(0, handle)
    lib.kRecLocateZones(0, handle)
    lib.kRecRecognizeU8(0, handle, os.fsencode(os.devnull))
    lib.kRecFreeImg(handle)
    lib.kRecQuit()


def network_inputs(command, folder, environment):
    inputs = Path(folder) / "inputs"
    inputs.unlink(missing_ok=True)
    subprocess.run(
        command,
        env={**os.environ, **environment, "LD_PRELOAD": str(PRELOAD), "NETWORK_INPUTS": str(inputs)},
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
        check=True,
    )
    if not inputs.exists():
        return []
    return [tuple(float(value) for value in line.split()) for line in inputs.read_text().splitlines()]


def library_pictures(log):
    """Each picture of the library's trace: what read it and why, its sizes and the ink it shows."""
    pictures, reading, capitals, pending, dropped = [], {}, set(), {}, {}
    for line in log.read_text(errors="replace").splitlines():
        if match := READS.search(line):
            thread, engine, reason, zone, *box = match.groups()
            reading[thread] = (int(engine), reason, int(zone), tuple(map(int, box)))
            pending[thread] = []
            capitals.discard(thread)
        elif match := READ.search(line):
            for picture in pending.pop(match.group(1), []):
                picture["text"] = match.group(2)
        elif match := DROPS.search(line):
            engine, zone, *box, why = match.groups()
            dropped[(int(engine), int(zone), tuple(map(int, box)))] = why
        elif match := STRETCH.search(line):
            capitals.discard(match.group(1))
        elif match := CAPITALS.search(line):
            capitals.add(match.group(1))
        elif match := INPUT.search(line):
            thread, width, height, shown_width, shown_height, columns, languages, confined = match.groups()
            engine, reason, zone, box = reading.get(thread, (0, "other", -1, (0, 0, 0, 0)))
            if thread in capitals:
                reason += " as capitals"
            if confined:
                reason += " confined"
            pictures.append(
                {
                    "engine": engine,
                    "reason": reason,
                    "zone": zone,
                    "box": box,
                    "drawn": (int(width), int(height)),
                    "shown": (int(shown_width), int(shown_height)),
                    "columns": int(columns),
                    "languages": languages,
                    "text": "",
                }
            )
            pending.setdefault(thread, []).append(pictures[-1])
    for picture in pictures:
        picture["dropped"] = dropped.get((picture["engine"], picture["zone"], picture["box"]), "")
    return pictures


def measure(page, args, folder):
    log = Path(folder) / "log"
    log.unlink(missing_ok=True)
    reader = [sys.executable, __file__, "--read", str(page), "--lib", str(args.lib), "--engine", str(args.engine)]
    if args.tradeoff is not None:
        reader += ["--tradeoff", str(args.tradeoff)]
    ours = network_inputs(reader, folder, {"VELMORA_LOG": str(log), "VELMORA_LOG_LEVEL": "6"})
    theirs = []
    if not args.without_command:
        theirs = network_inputs(["tesseract", str(page), "-", "--psm", "3"], folder, {"OMP_THREAD_LIMIT": "1"})
    return library_pictures(log), ours, theirs


def count_by_reason(pictures, by_reason):
    for picture in pictures:
        key = f"engine {picture['engine']} {picture['reason']}"
        by_reason[key][0] += 1
        by_reason[key][1] += picture["columns"]
    return by_reason


def print_by_reason(title, by_reason):
    print(f"\n{title:40}{'pictures':>10}{'columns':>10}{'steps':>10}")
    for key, (count, columns) in sorted(by_reason.items()):
        print(f"  {key:38}{count:10}{columns:10}{columns // COLUMNS_PER_STEP:10}")


def shown_again(inputs):
    """The pictures of a page that the network was shown before on it, pixel for pixel, and their columns."""
    seen, again = set(), []
    for width, height, _, checksum in inputs:
        if (width, height, checksum) in seen:
            again.append(width)
        seen.add((width, height, checksum))
    return len(again), sum(again)


def report(page, pictures, ours, theirs, list_pictures):
    our_columns = sum(input[0] for input in ours)
    their_columns = sum(input[0] for input in theirs)
    print_by_reason(page.name, count_by_reason(pictures, collections.defaultdict(lambda: [0, 0])))
    print(f"{'library':40}{len(ours):10}{our_columns:10.0f}{our_columns / COLUMNS_PER_STEP:10.0f}")
    print(f"{'tesseract':40}{len(theirs):10}{their_columns:10.0f}{their_columns / COLUMNS_PER_STEP:10.0f}")
    if their_columns:
        print(f"{'ratio':40}{len(ours) / max(len(theirs), 1):10.2f}{our_columns / their_columns:10.2f}")
    for label, inputs in [("  library: shown again as before", ours), ("  tesseract: shown again as before", theirs)]:
        if (again := shown_again(inputs))[0]:
            print(f"{label:40}{again[0]:10}{again[1]:10.0f}")
    for label, unused in [
        ("  read as nothing", [p for p in pictures if not p["text"].strip()]),
        ("  dropped as dirt or scatter", [p for p in pictures if p["dropped"]]),
    ]:
        if unused:
            print(f"{label:40}{len(unused):10}{sum(p['columns'] for p in unused):10}")
    if len(pictures) != len(ours):
        print(f"  (the trace names {len(pictures)} pictures, the network read {len(ours)})")
    if list_pictures:
        print(f"  {'engine, reason':34}{'ink box':>22}{'drawn':>11}{'shown':>10}{'columns':>8}  text")
        for picture in pictures:
            box = ",".join(map(str, picture["box"]))
            drawn, shown = "x".join(map(str, picture["drawn"])), "x".join(map(str, picture["shown"]))
            print(
                f"  {picture['engine']:3} {picture['reason']:30}{box:>22}{drawn:>11}{shown:>10}{picture['columns']:8}"
                f"  {picture['dropped'] or ''} {picture['text'][:60]}"
            )
        print(f"  {'tesseract':34}{'':>22}{'drawn':>11}{'shown':>10}{'columns':>8}")
        for width, height, scale, _ in theirs:
            drawn = f"{round(width / scale) if scale else 0}x{round(height / scale) if scale else 0}"
            print(f"  {'':34}{'':>22}{drawn:>11}{f'{width:.0f}x{height:.0f}':>10}{width:8.0f}")
    return len(ours), our_columns, len(theirs), their_columns, *shown_again(ours)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("pages", nargs="+", type=Path)
    parser.add_argument("--lib", type=Path, default=LIBRARY)
    parser.add_argument("--engine", type=int, default=0, help="one engine's module, 12 for the first; 0 for the vote")
    parser.add_argument("--tradeoff", type=int, choices=[0, 1, 2], help="the trade-off of speed and accuracy")
    parser.add_argument("--pictures", action="store_true", help="list every picture")
    parser.add_argument("--without-command", action="store_true", help="read the pages with the library alone")
    parser.add_argument("--read", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.read:
        read_page(args.lib, args.pages[0], args.engine, args.tradeoff)
        return
    if not PRELOAD.exists():
        sys.exit(__doc__)
    totals = [0, 0, 0, 0, 0, 0]
    by_reason = collections.defaultdict(lambda: [0, 0])
    with tempfile.TemporaryDirectory() as folder:
        for page in args.pages:
            pictures, ours, theirs = measure(page, args, folder)
            counts = report(page, pictures, ours, theirs, args.pictures)
            count_by_reason(pictures, by_reason)
            totals = [total + count for total, count in zip(totals, counts)]
    if len(args.pages) > 1:
        pictures, columns, their_pictures, their_columns, again, again_columns = totals
        print_by_reason("all pages, by reason", by_reason)
        print(f"\n{'all pages':40}{'pictures':>10}{'columns':>10}{'steps':>10}")
        print(f"{'library':40}{pictures:10}{columns:10.0f}{columns / COLUMNS_PER_STEP:10.0f}")
        print(f"{'tesseract':40}{their_pictures:10}{their_columns:10.0f}{their_columns / COLUMNS_PER_STEP:10.0f}")
        if their_columns:
            print(f"{'ratio':40}{pictures / max(their_pictures, 1):10.2f}{columns / their_columns:10.2f}")
        print(f"{'library, shown again as before':40}{again:10}{again_columns:10.0f}")


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Times a drawn page of leader rows of every pitch beside the tesseract command, the two read in turns.

    bench/leader_rows.py [--pairs N] [--dpi 300|600] [--reader PATH]
        (from the project's root, after scripts/build release)

The page is a US letter sheet of the given resolution, black and white: a row every sixth of an inch, each an entry
word at the left, a row of square dots from an inch and a half in to an inch from the right edge, hanging from the
entry's baseline, and a number at the right. The first row's dots stand 2 pixels apart; each row's stand a pixel
further apart than the row's above, up to a quarter of an inch, and then the pitch starts again at 2; a dot is half
its pitch wide, at most a thirtieth of an inch. The page is read by `velmora-ocr` (examples/ocr.c; `--reader` names
another build's) and by `tesseract PAGE OUT --psm 3` on one thread, in turns, each in a process of its own; the table
gives the processor time (user and system) of each reading, and the ratio of the two.
"""

import argparse
import os
import random
import resource
import subprocess
import sys
import tempfile
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

ROOT = Path(__file__).resolve().parent.parent
READER = ROOT / "build/release/bin/velmora-ocr"
FACE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
WORDS = "the quick brown fox jumps over lazy dog report table total summary chapter page index".split()
LETTER_INCHES = (8.5, 11)


def draw(dpi, path):
    width, height = (int(side * dpi) for side in LETTER_INCHES)
    page = Image.new("1", (width, height), 1)
    pen = ImageDraw.Draw(page)
    face = ImageFont.truetype(FACE, dpi // 9)
    choose = random.Random(7)
    top, pitch = dpi // 3, 2
    while top < height - dpi // 3:
        pen.text((dpi // 3, top), choose.choice(WORDS).title(), font=face, fill=0)
        dot = max(1, min(pitch // 2, dpi // 30))
        for x in range(dpi * 3 // 2, width - dpi, pitch):
            pen.rectangle([x, top + dpi // 10, x + dot - 1, top + dpi // 10 + dot - 1], fill=0)
        pen.text((width - dpi * 3 // 4, top), str(choose.randint(1, 999)), font=face, fill=0)
        top += dpi // 6
        pitch = pitch + 1 if pitch < dpi // 4 else 2
    page.save(path, compression="group4", dpi=(dpi, dpi))


def processor_seconds(command, environment=None):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(command, check=True, env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--pairs", type=int, default=5)
    parser.add_argument("--dpi", type=int, default=600)
    parser.add_argument("--reader", type=Path, default=READER)
    args = parser.parse_args()
    if not args.reader.exists():
        sys.exit(__doc__)
    with tempfile.TemporaryDirectory() as scratch:
        page = Path(scratch) / "leader-rows.tif"
        draw(args.dpi, page)
        one_thread = {**os.environ, "OMP_THREAD_LIMIT": "1"}
        print(f"{'pair':>6}{'velmora-ocr s':>16}{'tesseract s':>14}{'ratio':>8}")
        ours_all = theirs_all = 0.0
        for pair in range(1, args.pairs + 1):
            ours = processor_seconds([str(args.reader), "-o", str(Path(scratch) / "read.txt"), str(page)])
            theirs = processor_seconds(["tesseract", str(page), str(Path(scratch) / "command"), "--psm", "3"],
                                       one_thread)
            ours_all, theirs_all = ours_all + ours, theirs_all + theirs
            print(f"{pair:>6}{ours:16.2f}{theirs:14.2f}{ours / theirs:8.2f}")
        print(f"{'all':>6}{ours_all:16.2f}{theirs_all:14.2f}{ours_all / theirs_all:8.2f}")


if __name__ == "__main__":
    main()

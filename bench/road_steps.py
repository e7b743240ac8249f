#!/usr/bin/python3
"""Sets the processor time of the default road's steps on two sets of pages side by side.

    bench/road_steps.py [--library LIB] [--rate HZ] FOLDER FOLDER      (after scripts/build release; needs perf)

The pages of each folder (its *.tif) are read in one process, as `measure.py` reads them (load, clean, zone, read,
write, page after page), under `perf record` with call graphs, on the kernel's clock. Each sample goes to the first
step of the list below that stands anywhere in its call stack, so that the work that a step hands to the image
workers counts as that step's, and every sample counts once; the search for connected objects and the dictionary's
work come first, whichever step asks for them. The table gives milliseconds of processor time a page,
all threads together, for the two folders and the difference: for a scan halved to 150 dpi in gray beside the scan
itself, what the half costs beyond its twin, step by step. Samples are as noisy as the machine's load; the shares of
the steps hold better than their milliseconds.
"""

import argparse
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import engine_road  # noqa: E402

LIBRARY = engine_road.ROOT / "build/release/lib/libvelmora.so"
NO_TIME_OUT_MS = 100_000_000
STACK_BYTES = 16384

# In order: a sample counts for the first step one of whose names stands in its stack (mangled or plain).
STEPS = [
    ("connected objects found, in any step", ["ScanFirstPixels", "TraceBoxNotingTops", "SegmWhiteRowLoop"]),
    ("the dictionary, in any step", ["spellagent", "ChkSpeller", "hunspell", "Hunspell"]),
    ("gray cells: edges traced", ["TraceCellEdges"]),
    ("gray cells: histograms, runs, judgement", ["AnalyseCells"]),
    ("gray cells: the map's allocation and decisions", ["GBina"]),
    ("detection image (enlarged by lines, thresholded)", ["GetBWImgForDetect"]),
    ("skew and orientation measured", ["ImageSkewDetect"]),
    ("deskew, with the enlargement it turns", ["ImageRotateAndDeskew"]),
    ("gray page enlarged for the final image", ["ImgConvert2BResEnh"]),
    ("gray page despeckled", ["ColorDespeckle"]),
    ("gray page thresholded by the map", ["BinColorImage"]),
    ("enlargement bands on the workers", ["Enlarger"]),
    ("bilevel cleaning (specks, halftone)", ["Despeckle", "AnalyseHalftone"]),
    ("other preprocessing", ["ImgPreprocess"]),
    ("zoning", ["ZoneLocate"]),
    ("line pictures drawn and scaled to the network", ["RenderLine", "AtMostHigh", "Smoothed"]),
    ("letters put on their ink", ["SnapToInk"]),
    ("the recogniser's network", ["6Series7Forward", "Series::Forward"]),
    ("the recogniser's beam search", ["RecodeBeamSearch"]),
    ("the recogniser's other work (its layout, words, results)", ["tesseract", "libtesseract"]),
    ("the engines' own work around the lines", ["velmora::reader", "7velmora6reader"]),
    ("the vote", ["VoteUltoA", "VoteUltoB"]),
    ("loading the pages", ["kRecLoadImg"]),
    ("the rest of recognition", ["OcrRecognize"]),
]
REST = "the rest (start, interpreter, kernel elsewhere)"


def read(library, folder, pages):
    engine_road.read(library, engine_road.RM_AUTO, engine_road.TO_ACCURATE, pages, folder, NO_TIME_OUT_MS,
                     b"road_steps")


def stacks(script_output):
    """The call stack of each sample, innermost first."""
    stack = None
    for line in script_output.splitlines():
        if not line.strip():
            if stack is not None:
                yield stack
            stack = None
        elif not line[0].isspace():
            stack = []
        elif stack is not None:
            parts = line.split(None, 1)
            stack.append(parts[1] if len(parts) > 1 else "")
    if stack:
        yield stack


def step_of(stack):
    for label, names in STEPS:
        if any(name in frame for frame in stack for name in names):
            return label
    return REST


def sample(library, folder, rate):
    """Milliseconds a page of each step, and the number of pages."""
    pages = sorted(str(page.resolve()) for page in folder.glob("*.tif"))
    if not pages:
        sys.exit(f"no pages in {folder}")
    with tempfile.TemporaryDirectory() as scratch:
        data, texts = Path(scratch) / "perf.data", Path(scratch) / "texts"
        texts.mkdir()
        reading = [sys.executable, __file__, "--read", str(library), str(texts), *pages]
        subprocess.run(["perf", "record", "-q", "-F", str(rate), "--call-graph", f"dwarf,{STACK_BYTES}", "-o",
                        str(data), "--", *reading], check=True, stdout=subprocess.DEVNULL)
        script = subprocess.run(["perf", "script", "-i", str(data), "-F", "comm,tid,ip,sym,dso", "--no-demangle"],
                                check=True, capture_output=True, text=True).stdout
    counts = {}
    for stack in stacks(script):
        label = step_of(stack)
        counts[label] = counts.get(label, 0) + 1
    per_sample = 1000 / rate / len(pages)
    return {label: count * per_sample for label, count in counts.items()}, len(pages)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--library", type=Path, default=LIBRARY)
    parser.add_argument("--rate", type=int, default=400, help="samples a second")
    parser.add_argument("folders", nargs=2, type=Path)
    args = parser.parse_args()
    if not args.library.exists() or not shutil.which("perf"):
        sys.exit(__doc__)
    (first, first_pages), (second, second_pages) = (sample(args.library, folder, args.rate) for folder in args.folders)
    names = [folder.name for folder in args.folders]
    print(f"{'ms a page':52}{names[0]:>14}{names[1]:>14}{'difference':>12}")
    for label in [label for label, _ in STEPS] + [REST]:
        a, b = first.get(label, 0), second.get(label, 0)
        if a or b:
            print(f"{label:52}{a:14.1f}{b:14.1f}{a - b:+12.1f}")
    a, b = sum(first.values()), sum(second.values())
    print(f"{'all':52}{a:14.1f}{b:14.1f}{a - b:+12.1f}")
    print(f"{'pages':52}{first_pages:14}{second_pages:14}")


if __name__ == "__main__":
    if len(sys.argv) > 3 and sys.argv[1] == "--read":
        read(sys.argv[2], sys.argv[3], sys.argv[4:])
    else:
        main()

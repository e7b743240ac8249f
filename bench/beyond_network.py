#!/usr/bin/python3
"""Ranks what the default road spends on pages beyond the recogniser's network.

    bench/beyond_network.py [--library LIB] PAGE.tif...     (from the project's root, after scripts/build release)

The pages are read by default in one process under callgrind (load, clean, zone, read, write, as a host does), whose
counts repeat from run to run where times on a shared machine do not. The first table splits all the instructions
into the network and the recogniser's other parts, the library's own steps (inclusive, with the work that they hand
to the image workers counted by the functions that the workers run) and the rest; the second ranks the library's own
functions by their own instructions. Counts are in millions.
"""

import argparse
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import engine_road  # noqa: E402
from first_reading import OWN_OBJECTS, annotate, profile  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent
LIBRARY = ROOT / "build/release/lib/libvelmora.so"
NO_TIME_OUT_MS = 100_000_000

# Inclusive counts; each name is the start of a function's full name.
PARTS = {
    "the network": ["tesseract::Series::Forward(bool, tesseract::NetworkIO const&, tesseract::TransposedArray const*"],
    "its beam search": ["tesseract::RecodeBeamSearch::Decode("],
    "the recogniser's layout of each picture": ["tesseract::TessBaseAPI::FindLines()"],
    "its setup of the words": ["tesseract::Tesseract::SetupAllWordsPassN("],
    "its load": ["tesseract::TessBaseAPI::Init(char const*, int, char const*"],
    "the line pictures scaled to the network": ["velmora::reader::AtMostHigh("],
    "the lines found in the zones": ["velmora::reader::FindBlobs(", "velmora::reader::FindLines("],
    "the letters put on their ink": ["velmora::reader::SnapToInk("],
    "preprocessing": ["velmora::ImgPreprocess("],
    "  cells of a gray page": [
        "velmora::FunctionRef<void (int, int)>::FunctionRef<velmora::(anonymous namespace)::AnalyseCells("
    ],
    "zoning": ["velmora::ZoneLocate("],
    "  zoning bands": ["velmora::FunctionRef<void (int, int)>::FunctionRef<velmora::(anonymous namespace)::ScanInBands("],
    "the vote": ["velmora::VoteUltoA(", "velmora::VoteUltoB("],
}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--library", type=Path, default=LIBRARY)
    parser.add_argument("--functions", type=int, default=25, help="how many of the library's functions to rank")
    parser.add_argument("--texts", type=Path, help="a folder to keep the texts read in")
    parser.add_argument("pages", nargs="+", type=Path)
    args = parser.parse_args()
    if not args.library.exists():
        sys.exit(__doc__)
    pages = [str(page.resolve()) for page in args.pages]
    with tempfile.TemporaryDirectory() as folder:
        output = Path(folder) / "callgrind"
        texts = args.texts or Path(folder) / "texts"
        texts.mkdir(exist_ok=True)
        reading = [sys.executable, __file__, "--read", str(args.library), str(texts), *pages]
        profile(reading, {}, output)
        inclusive, exclusive = annotate(output, True), annotate(output, False)

    def count(prefix):
        return next((value for name, value in inclusive.items() if name.split(":", 1)[-1].startswith(prefix)), 0)

    total = inclusive.get("PROGRAM TOTALS", 0)
    print(f"{'':44}{'millions':>10}{'share':>8}")
    for part, prefixes in PARTS.items():
        value = sum(count(prefix) for prefix in prefixes)
        print(f"{part:44}{value / 1e6:10.1f}{100 * value / total:7.2f}%")
    own = {name: value for name, value in exclusive.items() if OWN_OBJECTS.search(name)}
    own_label = "the library's own code"
    print(f"{own_label:44}{sum(own.values()) / 1e6:10.1f}{100 * sum(own.values()) / total:7.2f}%")
    print(f"{'all':44}{total / 1e6:10.1f}")
    print(f"\n{'its own functions':100}{'millions':>10}")
    for name, value in sorted(own.items(), key=lambda item: -item[1])[: args.functions]:
        function = name.split(":", 1)[-1].split(" [")[0]
        print(f"{function[:100]:100}{value / 1e6:10.1f}")


def read(library, folder, pages):
    """Reads each page into a text file of the folder on the default road, with the time-out set beyond any page's
    reading."""
    engine_road.read(library, engine_road.RM_AUTO, engine_road.TO_ACCURATE, pages, folder, NO_TIME_OUT_MS,
                     b"beyond_network")


if __name__ == "__main__":
    if len(sys.argv) > 3 and sys.argv[1] == "--read":
        read(sys.argv[2], sys.argv[3], sys.argv[4:])
    else:
        main()

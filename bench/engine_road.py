#!/usr/bin/python3
"""Counts what the default road spends on pages beyond what one engine spends, part by part.

    bench/engine_road.py [--tradeoff N] PAGE.tif...        (from the project's root, after scripts/build release)

The pages are read in one process by default (three engines and the vote) and in another by the first engine alone
(RM_PLIXFONT_TND), both under callgrind, whose counts repeat from run to run where times on a shared machine do not.
The table gives, in millions of instructions: the reading of lines (framing their pictures and the recogniser), the
lines, time steps and characters that the network read (on both roads the first engine reads the same lines, so the
difference is what the later engines read again: a line or a piece of one, which is shown with some of its words),
the cutting of the OCR image into lines, the later engines' choice of the lines to read again, the vote and all of
it. What the default road adds that is neither the lines read again nor the vote is the later engines' own cost on a
page. With `--tradeoff N` the default road reads at that speed and accuracy trade-off (1 TO_BALANCED, 2 TO_FAST), and
the engine alone at the default one, as `measure.py --engine 12` reads.

A second table sets the default road beside the `tesseract` command on the same pages, each page in a process of its
own on one thread, as `measure.py` runs it: the network and its beam search, the recogniser's layout of each picture,
the library's own drawing of the line pictures, putting the letters on their ink, preprocessing and zoning with their
work on the image workers (among it the doubling of a page of low resolution, and the measure and repair of broken
strokes), the library's own code and all of it.
"""

import ctypes
import os
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from first_reading import OWN_OBJECTS, annotate, calls_of, profile  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent
LIBRARY = ROOT / "build/release/lib/libvelmora.so"
RM_AUTO, RM_PLIXFONT_TND = 0, 12
TO_ACCURATE = 0

# Inclusive counts; each name is the start of a function's full name.
PARTS = {
    "line reading": ["velmora::reader::ReadLine("],
    "finding lines": ["velmora::reader::FindBlobs(", "velmora::reader::FindLines("],
    "lines to re-read": [
        "velmora::reader::Reference::Reference(",
        "velmora::reader::Reference::Find(",
        "velmora::reader::DisputedWords(",
        "velmora::reader::DoubtfulWords(",
    ],
    "engine passes": ["velmora::OcrPasses("],
    "vote": ["velmora::VoteUltoA(", "velmora::VoteUltoB("],
    "model loading": ["velmora::reader::(anonymous namespace)::Load("],
}
# Beside the command; the work that the image workers do in bands is counted by the function that each band runs.
BESIDE_COMMAND = {
    "network": ["tesseract::Series::Forward(bool, tesseract::NetworkIO const&, tesseract::TransposedArray const*"],
    "beam search": ["tesseract::RecodeBeamSearch::Decode("],
    "recogniser layout": ["tesseract::TessBaseAPI::FindLines()", "tesseract::Tesseract::SetupAllWordsPassN("],
    "line pictures": ["velmora::reader::RenderLine(", "velmora::reader::AtMostHigh("],
    "letters on ink": ["velmora::reader::SnapToInk("],
    "preprocessing": ["velmora::ImgPreprocess("],
    "  doubling bands": ["velmora::FunctionRef<void (int)>::FunctionRef<velmora::(anonymous namespace)::Double("],
    "  stroke bands": [
        "velmora::FunctionRef<void (int, int)>::FunctionRef<velmora::Hist5x5(",
        "velmora::FunctionRef<void (int, int)>::FunctionRef<velmora::(anonymous namespace)::AnalyseCells(",
    ],
    "zoning": ["velmora::ZoneLocate("],
    "  zoning bands": [
        "velmora::FunctionRef<void (int, int)>::FunctionRef<velmora::(anonymous namespace)::ScanInBands(",
    ],
    "model loading": ["tesseract::TessBaseAPI::Init(char const*, int"],
}
LINE_READING = "tesseract::LSTMRecognizer::RecognizeLine(tesseract::ImageData const&, float, bool, double"
TIME_STEP = "tesseract::RecodeBeamSearch::ComputeTopN("
CHARACTER = "tesseract::ResultIterator::GetUTF8Text("


def read(library, engine, trade_off, pages, folder, time_out_ms=None, name=b"engine_road"):
    """Reads each page into a text file of the folder, through the library's C interface. Under callgrind on a busy
    machine a page can take longer than the recognition's time-out, which would leave the later engines out: a
    time-out given here replaces the library's."""
    lib = ctypes.CDLL(str(library))
    lib.kRecInitU8(b"Velmora", name)
    if time_out_ms is not None:
        lib.kRecSetTimeOut(0, time_out_ms)
    if engine != RM_AUTO:
        lib.kRecSetDefaultRecognitionModule(0, engine)
    if trade_off != TO_ACCURATE:
        lib.kRecSetRMTradeoff(0, trade_off)
    for page in pages:
        handle = ctypes.c_void_p()
        if lib.kRecLoadImgFU8(0, os.fsencode(page), ctypes.byref(handle), 0) & 0x80000000:
            sys.exit(f"cannot load {page}")
        lib.kRecPreprocessImg(0, handle)
        lib.kRecLocateZones(0, handle)
        lib.kRecRecognizeU8(0, handle, os.fsencode(Path(folder) / (Path(page).stem + ".txt")))
        lib.kRecFreeImg(handle)
    lib.kRecQuit()


def summarise(output, parts=PARTS):
    inclusive = annotate(output, True)

    def count(prefix):
        return next((value for name, value in inclusive.items() if name.split(":", 1)[-1].startswith(prefix)), 0)

    figures = {part: sum(count(prefix) for prefix in prefixes) / 1e6 for part, prefixes in parts.items()}
    exclusive = annotate(output, False)
    figures["own code"] = sum(value for name, value in exclusive.items() if OWN_OBJECTS.search(name)) / 1e6
    figures["all"] = inclusive.get("PROGRAM TOTALS", 0) / 1e6
    figures["lines"] = calls_of(output, LINE_READING)
    figures["time steps"] = calls_of(output, TIME_STEP)
    figures["characters"] = calls_of(output, CHARACTER)
    return figures


def main():
    if len(sys.argv) > 3 and sys.argv[1] == "--read":
        return read(LIBRARY, int(sys.argv[2]), int(sys.argv[3]), sys.argv[5:], sys.argv[4])
    arguments = sys.argv[1:]
    trade_off = TO_ACCURATE
    if len(arguments) > 1 and arguments[0] == "--tradeoff":
        trade_off, arguments = int(arguments[1]), arguments[2:]
    pages = [str(Path(page).resolve()) for page in arguments]
    if not pages or not LIBRARY.exists():
        sys.exit(__doc__)
    rows = list(PARTS) + ["all", "lines", "time steps", "characters"]
    with tempfile.TemporaryDirectory() as folder:
        figures = {}
        roads = (("default", RM_AUTO, trade_off), ("one engine", RM_PLIXFONT_TND, TO_ACCURATE))
        for label, engine, road_trade_off in roads:
            output = Path(folder) / label.replace(" ", "_")
            texts = Path(folder) / f"{output.name}_texts"
            texts.mkdir()
            reading = [sys.executable, __file__, "--read", str(engine), str(road_trade_off), str(texts), *pages]
            profile(reading, {}, output)
            figures[label] = summarise(output)
        beside = summarise(Path(folder) / "default", BESIDE_COMMAND)
        command = {}
        for number, page in enumerate(pages):
            output = Path(folder) / f"command_{number}"
            profile(["tesseract", page, "-"], {"OMP_THREAD_LIMIT": "1"}, output)
            for part, value in summarise(output, BESIDE_COMMAND).items():
                command[part] = command.get(part, 0) + value
    default, single = figures["default"], figures["one engine"]
    print(f"{'':18}{'default':>12}{'one engine':>12}{'beyond':>10}")
    for row in rows:
        print(f"{row:18}{default[row]:12.0f}{single[row]:12.0f}{default[row] - single[row]:10.0f}")
    # The first engine reads the same lines on both roads, so what the default road reads beyond it is read again.
    rereads = default["line reading"] - single["line reading"]
    rest = default["all"] - single["all"] - rereads - default["vote"]
    print(f"\nlines read again: {rereads:.0f}; the vote: {default['vote']:.0f};")
    print(f"the rest that the default road adds: {rest:.0f} ({100 * rest / single['all']:.1f} % of one engine's)")

    print(f"\n{'':20}{'default':>12}{'command':>12}{'of its all':>12}")
    for row in list(BESIDE_COMMAND) + ["own code", "all"]:
        print(f"{row:20}{beside[row]:12.0f}{command[row]:12.0f}{beside[row] / command['all']:12.3f}")


if __name__ == "__main__":
    main()

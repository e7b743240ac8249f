#!/usr/bin/python3
"""Counts what a process spends on its first page beyond a later one, part by part, beside the tesseract command.

    bench/process_start.py PAGE.tif...
        (from the project's root, after scripts/build release and `cmake --build build/release --target lone_page_host`)

Each page is read under callgrind by the lone-page host of `bench/lone_page.cpp` in a process of its own, once with one
reading and once with two, and by `tesseract PAGE - --psm 3` on one thread. Callgrind's counts repeat from run to run,
so what the first reading costs beyond a later one is twice the first process's count less the second's, for the whole
and for each part: the recogniser's load and, within it, the recognition library's table of ambiguities and the bitmap
fonts with which each of its recognition objects would caption debugging pictures; the spelling dictionary's opening and
its release at the stop; the loading of the engine modules; the library's start and stop; the dynamic linking before the
host's main. Beside them stand the command's load, its table of ambiguities and its dynamic linking, which takes in the
recognition library that the library loads with its engine modules. Within the parts stand the recognition object that
only carries the setting that silences the recognition library, the character tables and the search for installed
dictionaries at the start; across them, the relocation of all shared objects (before main and as modules load), their
static initialisers and the handlers run at exit, for both processes, and the threads that each process started. Under
each table stand the whole counts, the ratios of a lone page and of a later reading to the command, the recognisers that
the lone page loaded and the recognition objects made for them (setting where the recognition library's messages go
takes one before the first load), and the network's share of both, which neither the first page nor a later one can go
below while it reads the same lines: on a page of many lines it alone comes near the command's whole. A last table
splits a later reading, the second process's count less the first's, into its parts beside the command's (its load,
which a later reading no longer pays, among them): the network, its beam search, the recogniser's own layout of each
line picture (finding its blobs, setting them up for its other classifier, and its paragraphs), its preparation of the
picture for the network, and around them the library's scaling of line pictures, placing of letters on the ink,
preprocessing, zoning, finding of blobs and lines, and vote, and the work that the page's steps hand to image worker
threads; what is left of the whole goes to none of them."""

import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from first_reading import annotate, calls_of, profile  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent
HOST = ROOT / "build/release/bin/lone_page_host"

# Inclusive counts; each name is the start of a function's full name.
OURS = {
    "recogniser load": "velmora::reader::(anonymous namespace)::Load(",
    "  ambiguity table": "tesseract::UnicharAmbigs::LoadUniversal(",
    "  debugging fonts": "bmfCreate",
    "  silent object": "std::once_flag::_Prepare_execution::_Prepare_execution<std::call_once<velmora::reader::"
    "(anonymous namespace)::Load(",
    "recogniser release": "tesseract::TessBaseAPI::~TessBaseAPI(",
    "dictionary open": "Hunspell::Hunspell(",
    "dictionary release": "Hunspell::~Hunspell(",
    "module loading": "velmora::LoadSharedModule(",
    "library start": "velmora::StartLibrary(",
    "  characters": "ChrInit",
    "  dictionaries found": "velmora::SpellInit(",
    "library stop": "velmora::StopLibrary(",
    "before main": "_dl_start",
    "relocation": "_dl_relocate_object",
    "static initialisers": "call_init",
    "at exit": "__run_exit_handlers",
}
THEIRS = {
    "recogniser load": "tesseract::TessBaseAPI::Init(char const*, int,",
    "  ambiguity table": "tesseract::UnicharAmbigs::LoadUniversal(",
    "  debugging fonts": "bmfCreate",
    "recogniser release": "tesseract::TessBaseAPI::~TessBaseAPI(",
    "before main": "_dl_start",
    "relocation": "_dl_relocate_object",
    "static initialisers": "call_init",
    "at exit": "__run_exit_handlers",
}
# Under callgrind a scan takes minutes of wall time, past the library's time-out on a busy machine.
UNTIMED = {"LONE_PAGE_UNTIMED": "1"}
LOAD = "velmora::reader::(anonymous namespace)::Load("
# The recogniser's network, which reads the same lines on the first page and a later one.
NETWORK = "tesseract::Series::Forward(bool, tesseract::NetworkIO const&, tesseract::TransposedArray const*"
RECOGNITION_OBJECT = "tesseract::Tesseract::Tesseract()"
THREAD_START = "pthread_create@@"
# The parts of a reading, each the sum of the inclusive counts of the functions named; none holds another.
READING = {
    "recogniser load": ["tesseract::TessBaseAPI::Init(char const*, int,"],
    "network": [NETWORK],
    "beam search": ["tesseract::RecodeBeamSearch::Decode("],
    "recogniser's layout": [
        "tesseract::TessBaseAPI::FindLines()",
        "tesseract::Tesseract::SetupAllWordsPassN(",
        "tesseract::TessBaseAPI::DetectParagraphs(",
    ],
    "network's picture": ["tesseract::Tesseract::GetRectImage(", "tesseract::Input::PrepareLSTMInputs("],
    "line scaling": ["velmora::reader::AtMostHigh("],
    "letters on ink": ["velmora::reader::SnapToInk("],
    "preprocessing": ["velmora::ImgPreprocess("],
    "zoning": ["velmora::ZoneLocate("],
    "blobs and lines": ["velmora::reader::(anonymous namespace)::PageReading::FindJobs("],
    "vote": ["velmora::VoteUltoB("],
    "image workers": ["std::_Function_handler<void (), velmora::ImageWorker::ImageWorker()::{lambda()#1}>"],
}


def counts(output, parts):
    inclusive = annotate(output, True)
    parts = {**parts, "network": NETWORK}

    def count(prefix):
        return next((value for name, value in inclusive.items() if name.split(":", 1)[-1].startswith(prefix)), 0)

    figures = {part: count(prefix) / 1e6 for part, prefix in parts.items()}
    figures["all"] = inclusive.get("PROGRAM TOTALS", 0) / 1e6
    return figures


def reading_parts(output):
    inclusive = annotate(output, True)

    def count(prefix):
        return next((value for name, value in inclusive.items() if name.split(":", 1)[-1].startswith(prefix)), 0)

    figures = {part: sum(count(prefix) for prefix in prefixes) / 1e6 for part, prefixes in READING.items()}
    figures["all"] = inclusive.get("PROGRAM TOTALS", 0) / 1e6
    return figures


def print_reading(once, twice, command):
    first, both, theirs = reading_parts(once), reading_parts(twice), reading_parts(command)
    later = {part: both[part] - first[part] for part in first}
    print(f"\n{'a later reading':20}{'library':>12}{'tesseract':>12}")
    for part in READING:
        print(f"{part:20}{later[part]:12.0f}{theirs[part]:12.0f}")
    rest = later["all"] - sum(later[part] for part in READING)
    print(f"{'the rest':20}{rest:12.0f}{theirs['all'] - sum(theirs[part] for part in READING):12.0f}")
    print(f"{'all':20}{later['all']:12.0f}{theirs['all']:12.0f}")


def main():
    pages = [Path(page).resolve() for page in sys.argv[1:]]
    if not pages or not HOST.exists():
        sys.exit(__doc__)
    with tempfile.TemporaryDirectory() as folder:
        for page in pages:
            once, twice, command = (Path(folder) / name for name in ("once", "twice", "command"))
            text = str(Path(folder) / "page.txt")
            profile([str(HOST), str(page), text], UNTIMED, once)
            profile([str(HOST), str(page), text, "2"], UNTIMED, twice)
            profile(["tesseract", str(page), "-", "--psm", "3"], {"OMP_THREAD_LIMIT": "1"}, command)
            first, both, theirs = counts(once, OURS), counts(twice, OURS), counts(command, THEIRS)
            later = both["all"] - first["all"]
            print(f"\n{page.name:20}{'first page':>12}{'tesseract':>12}")
            for part in ["all", *OURS]:
                extra = 2 * first[part] - both[part]
                peer = f"{theirs[part]:12.0f}" if part in THEIRS else ""
                print(f"{part:20}{extra:12.0f}{peer}")
            print(f"lone page {first['all']:.0f} ({first['all'] / theirs['all']:.2f} of the command), "
                  f"later reading {later:.0f} ({later / theirs['all']:.2f}), the command {theirs['all']:.0f}")
            print(f"the network {first['network']:.0f} ({first['network'] / theirs['all']:.2f} of the command), "
                  f"the command's {theirs['network']:.0f}")
            print(f"recognisers loaded: {calls_of(once, LOAD)}; recognition objects made: "
                  f"{calls_of(once, RECOGNITION_OBJECT)} (the command {calls_of(command, RECOGNITION_OBJECT)}); "
                f"threads started: {calls_of(once, THREAD_START)} (the command {calls_of(command, THREAD_START)})")
            print_reading(once, twice, command)


if __name__ == "__main__":
    main()

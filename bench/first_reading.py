#!/usr/bin/python3
"""Counts the instructions with which the library and the tesseract command read the same pages, part by part.

    bench/first_reading.py PAGE.tif...        (from the project's root, after scripts/build release)

Each page is read once by build/release/bin/velmora-ocr and once by `tesseract PAGE -` on one thread, both under
callgrind, whose counts repeat exactly from run to run where times on a shared machine do not. The table gives, in
millions of instructions: the recogniser's network, its beam search, the preparation of the pictures of the lines
(cutting them out, shrinking or enlarging them to the network's height, and the recogniser's own search for blobs in
each), among that the PNG files in memory in which the recogniser keeps each picture and from which it reads it
back, the page layout that the command line does and the library leaves to its own zoning, the loading of the models,
the library's own code, and all of it; then the lines that the network read and its time steps.
"""

import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
HOST = ROOT / "build/release/bin/velmora-ocr"

# Inclusive counts of the recogniser's functions; each name is the start of a function's full name.
PARTS = {
    "network": ["tesseract::Series::Forward(bool, tesseract::NetworkIO const&, tesseract::TransposedArray const*"],
    "beam search": ["tesseract::RecodeBeamSearch::Decode("],
    "line pictures": [
        "tesseract::Tesseract::GetRectImage(",
        "tesseract::Input::PrepareLSTMInputs(",
        "tesseract::Tesseract::SetupAllWordsPassN(",
        "velmora::reader::RenderLine(",
        "velmora::reader::AtMostHigh(",
    ],
    "picture files": ["pixWriteMemPng ", "pixReadMemPng "],
    "page layout": ["tesseract::TessBaseAPI::FindLines()"],
    "model loading": ["tesseract::TessBaseAPI::Init(char const*, int, char const*"],
}
# In the library the recogniser's page layout runs once for each line picture, and counts among its preparation.
LINE_READING = "tesseract::LSTMRecognizer::RecognizeLine(tesseract::ImageData const&, float, bool, double"
OWN_OBJECTS = re.compile(r"/(libvelmora[^/]*\.so[^/]*|libtracore[^/]*|[a-z0-9_]+\.dll)\]$")


def profile(command, environment, output):
    subprocess.run(
        ["valgrind", "--tool=callgrind", f"--callgrind-out-file={output}", *command],
        env={**os.environ, **environment},
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
        check=True,
    )


def annotate(output, inclusive):
    flags = ["--inclusive=yes"] if inclusive else []
    text = subprocess.run(
        ["callgrind_annotate", "--threshold=100", *flags, str(output)], capture_output=True, text=True, check=True
    ).stdout
    counts = {}
    for line in text.splitlines():
        match = re.match(r"\s*([\d,]+) \([^)]*\)\s+(.*)$", line)
        if match:
            counts.setdefault(match.group(2), int(match.group(1).replace(",", "")))
    return counts


def calls_of(output, prefix):
    """The calls made to the functions whose names start with `prefix`."""
    names, total, callee = {}, 0, None
    for line in Path(output).read_text(errors="replace").splitlines():
        match = re.match(r"(c?fn)=\((\d+)\)(?: (.*))?", line)
        if match:
            kind, number, name = match.groups()
            if name:
                names[number] = name
            if kind == "cfn":
                callee = names.get(number, "")
        elif line.startswith("calls=") and callee and callee.startswith(prefix):
            total += int(line.split("=")[1].split()[0])
    return total


def summarise(output, reads_lines_alone):
    inclusive, exclusive = annotate(output, True), annotate(output, False)

    def count(prefix):
        return next((value for name, value in inclusive.items() if name.split(":", 1)[-1].startswith(prefix)), 0)

    figures = {part: sum(count(prefix) for prefix in prefixes) for part, prefixes in PARTS.items()}
    if reads_lines_alone:
        figures["line pictures"] += figures["page layout"]
        figures["page layout"] = 0
    figures["own code"] = sum(value for name, value in exclusive.items() if OWN_OBJECTS.search(name))
    figures["all"] = inclusive.get("PROGRAM TOTALS", 0)
    figures = {part: value / 1e6 for part, value in figures.items()}
    figures["lines"] = calls_of(output, LINE_READING)
    figures["time steps"] = calls_of(output, "tesseract::RecodeBeamSearch::ComputeTopN(")
    return figures


def main():
    pages = [Path(page) for page in sys.argv[1:]]
    if not pages or not HOST.exists():
        sys.exit(__doc__)
    rows = list(PARTS) + ["own code", "all", "lines", "time steps"]
    with tempfile.TemporaryDirectory() as folder:
        for page in pages:
            ours, theirs = Path(folder) / "ours", Path(folder) / "theirs"
            profile([str(HOST), "-o", os.devnull, str(page)], {}, ours)
            profile(["tesseract", str(page), "-"], {"OMP_THREAD_LIMIT": "1"}, theirs)
            library, command = summarise(ours, True), summarise(theirs, False)
            print(f"\n{page.name:16}{'library':>12}{'tesseract':>12}{'ratio':>8}")
            for row in rows:
                ratio = library[row] / command[row] if command[row] else float("nan")
                print(f"{row:16}{library[row]:12.0f}{command[row]:12.0f}{ratio:8.2f}")


if __name__ == "__main__":
    main()

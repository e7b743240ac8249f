#!/usr/bin/python3
"""Counts what the readings of letters left in word spaces cost the first engine.

    bench/letters_in_spaces.py [--lib FOLDER] FOLDER...     (from the project's root, after scripts/build release)

Each folder's pages (NAME.tif or NAME.png) are read by the first engine alone (RM_PLIXFONT_TND), with the library in
FOLDER (the release build's by default), and its trace gives: the readings again of two words around ink left in the
white between them, those whose reading adds letters between the two words as first read (which take their place),
and the pictures and columns that the network read on those pages in all. Run it with two libraries to see what a
change of where the words are read again saves.
"""

import collections
import os
import re
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import engine_road  # noqa: E402
import rereads  # noqa: E402

READ_AGAIN = re.compile(r'"(.*?) (.*?)" read again with (\d+) blobs of its space as "(.*)"$')
COLUMNS = re.compile(r"network input .* columns (\d+)")
# A reading may add this many symbols for each blob left in the space, as the library allows.
SYMBOLS_FOR_EACH_BLOB = 2


def adds_letters(again, before, after, blobs):
    if not len(before) + len(after) < len(again) <= len(before) + len(after) + SYMBOLS_FOR_EACH_BLOB * blobs:
        return False
    if not (again.startswith(before) and again.endswith(after)):
        return False
    return any(code.isalnum() for code in again[len(before):len(again) - len(after)])


def read(library, folder, scratch):
    """Reads the folder's pages in a process of its own, which opens the trace as the library starts."""
    pages = sorted(page for page in Path(folder).resolve().iterdir() if page.suffix in (".tif", ".png"))
    (scratch / "out").mkdir()
    if os.fork() == 0:
        os.environ["VELMORA_LOG"] = str(scratch / "trace")
        os.environ.pop("VELMORA_LOG_LEVEL", None)
        engine_road.read(library, rereads.RM_PLIXFONT_TND, rereads.TO_ACCURATE, pages, scratch / "out")
        os._exit(0)
    _, status = os.wait()
    if status:
        sys.exit(f"reading {folder} failed")


def count(library, folder):
    figures = collections.Counter()
    with tempfile.TemporaryDirectory() as scratch:
        scratch = Path(scratch)
        read(library, folder, scratch)
        for _, _, message in rereads.trace_messages(scratch / "trace"):
            if found := READ_AGAIN.search(message):
                figures["readings"] += 1
                figures["kept"] += adds_letters(found.group(4), found.group(1), found.group(2), int(found.group(3)))
            elif found := COLUMNS.search(message):
                figures["pictures"] += 1
                figures["columns"] += int(found.group(1))
    return figures


def main():
    arguments = sys.argv[1:]
    library = engine_road.LIBRARY
    if len(arguments) > 1 and arguments[0] == "--lib":
        library = Path(arguments[1]) / "libvelmora.so"
        arguments = arguments[2:]
    if not arguments:
        sys.exit(__doc__)
    print("| pages | readings again | kept | pictures | columns |")
    print("|---|---|---|---|---|")
    for folder in arguments:
        f = count(library, folder)
        print(f"| {Path(folder).name} | {f['readings']} | {f['kept']} | {f['pictures']:,} | {f['columns']:,} |", flush=True)


if __name__ == "__main__":
    main()

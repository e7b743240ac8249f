#!/usr/bin/python3
"""Prints the peak memory of one threaded batch for each batch length, on pages of the caller's.

    bench/batch_memory.py FOLDER... [--lengths 24,96,192,384] [--rounds 3] [--lib build/release/lib/libvelmora.so]
        (from the project's root, after scripts/build release)

The pages are the TIFF files of the folders, taken in order and over again, under new names, until a batch is as
long as asked. Each batch runs in a process of its own, as a host that reads one batch and ends would, through
`kRecProcessPagesExU8` with the library's defaults, so that every length runs on the same number of reading threads;
the lengths take turns round after round, so that the machine's load falls on all of them alike. A batch's memory is
flat in its length when a long batch peaks where a short one does: the column "beside shortest" gives each length's
mean peak beside the shortest's. The documents of the batches are compared too: every batch of a length writes the same
text, whose digest the last column gives. Given several libraries (--lib more than once), each batch runs with each of
them in turn, so that two builds meet the same load and their wall times and documents can be compared.
"""

import argparse
import ctypes
import hashlib
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent


def read_batch(library, pages, document):
    """The child: one batch, then the library's stop."""
    velmora = ctypes.CDLL(os.path.abspath(library))
    if velmora.kRecInitU8(b"Velmora", b"Bench") < 0:
        sys.exit("the library does not start")
    names = (ctypes.c_char_p * (len(pages) + 1))(*map(os.fsencode, pages), None)
    velmora.kRecProcessPagesExU8(0, os.fsencode(document), names, None, None, None)
    velmora.kRecQuit()


def batch_folder(pages, length, folder):
    """Links to the pages, over and over, under names that keep them in this order."""
    folder.mkdir()
    names = []
    for i in range(length):
        name = folder / f"{i:05d}-{pages[i % len(pages)].name}"
        name.symlink_to(pages[i % len(pages)])
        names.append(name)
    return names


def measure(library, names, document):
    """Peak resident megabytes, wall seconds and a digest of the document, for one batch in a new process."""
    start = time.monotonic()
    child = subprocess.Popen([sys.executable, __file__, "--child", str(library), str(document), *map(str, names)])
    _, status, usage = os.wait4(child.pid, 0)
    if status:
        sys.exit(f"the batch of {len(names)} pages ended with status {status:#x}")
    digest = hashlib.sha256(document.read_bytes()).hexdigest()[:12] if document.exists() else "none"
    document.unlink(missing_ok=True)
    return usage.ru_maxrss / 1024, time.monotonic() - start, digest


def print_table(figures, digests, lengths):
    shortest = statistics.mean(peak for peak, _ in figures[lengths[0]])
    print(f"{'pages':>6} {'peak MB: least':>15} {'mean':>7} {'most':>7} {'wall s a page':>14} {'beside shortest':>16}"
          f" {'document':>12}")
    for length in lengths:
        peaks = [peak for peak, _ in figures[length]]
        wall = statistics.mean(wall for _, wall in figures[length]) / length
        mean = statistics.mean(peaks)
        document = next(iter(digests[length])) if len(digests[length]) == 1 else "differ"
        print(f"{length:>6} {min(peaks):>15.1f} {mean:>7.1f} {max(peaks):>7.1f} {wall:>14.3f} {mean / shortest - 1:>+15.1%}"
              f" {document:>12}")


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--child":
        return read_batch(sys.argv[2], sys.argv[4:], sys.argv[3])
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folders", type=Path, nargs="+")
    parser.add_argument("--lengths", default="24,96,192,384")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--lib", type=Path, action="append",
                        help="the library to measure; given more than once, the libraries take turns at each length")
    args = parser.parse_args()
    libraries = args.lib or [ROOT / "build/release/lib/libvelmora.so"]
    pages = sorted(page.resolve() for folder in args.folders for page in folder.glob("*.tif"))
    if not pages:
        sys.exit("no pages in the folders")
    lengths = sorted(int(length) for length in args.lengths.split(","))

    figures = {library: {length: [] for length in lengths} for library in libraries}
    digests = {library: {length: set() for length in lengths} for library in libraries}
    with tempfile.TemporaryDirectory() as work:
        work = Path(work)
        batches = {length: batch_folder(pages, length, work / f"pages{length}") for length in lengths}
        for round_ in range(args.rounds):
            for length in lengths if round_ % 2 == 0 else reversed(lengths):
                for library in libraries if round_ % 2 == 0 else reversed(libraries):
                    peak, wall, digest = measure(library, batches[length], work / "document.txt")
                    figures[library][length].append((peak, wall))
                    digests[library][length].add(digest)
                    print(f"round {round_ + 1}: {library}, {length} pages, peak {peak:.1f} MB, wall {wall:.1f} s",
                          flush=True)

    for library in libraries:
        print(f"\n{library}")
        print_table(figures[library], digests[library], lengths)


if __name__ == "__main__":
    main()

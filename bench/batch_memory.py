#!/usr/bin/python3
"""Prints the peak memory of one threaded batch for each batch length, on pages of the caller's.

    bench/batch_memory.py FOLDER... [--lengths 24,96,192,384] [--rounds 3] [--lib build/release/lib/libvelmora.so]
        [--heap] [--repeat N] [--shuffle SEED] [--sample] [--maps] [--peak] [--setting NAME=VALUE]...
        [--preload LIBRARY] [--pipe] [--arenas] [--frees]
        (from the project's root, after scripts/build release; for --peak, `cmake --build build/release -t peak_blocks`,
        for --frees, `-t thread_frees`)

The pages are the TIFF files of the folders, taken in order and over again, under new names, until a batch is as
long as asked. Each batch runs in a process of its own, as a host that reads one batch and ends would, through
`kRecProcessPagesExU8` with the library's defaults, so that every length runs on the same number of reading threads;
the lengths take turns round after round, so that the machine's load falls on all of them alike. A batch's memory is
flat in its length when a long batch peaks where a short one does: the column "beside shortest" gives each length's
mean peak beside the shortest's. The documents of the batches are compared too: every batch of a length writes the same
text, whose digest the last column gives. Given several libraries (--lib more than once), each batch runs with each of
them in turn, so that two builds meet the same load and their wall times and documents can be compared.

With --heap, each batch of the first round also tells, as its pages are written, what its memory consists of: the
resident megabytes, those of the allocator's blocks in use (its threads' caches of small freed blocks count as in use),
those of the large blocks in mappings of their own, the resident anonymous memory beyond both (what the heaps keep
free, and the threads' stacks), and the threads and heaps of the process. A block that the program still holds raises
the memory in use page after page; memory that it freed and the allocator keeps raises only what lies beyond it; and
pages that happen to be read at once raise the peak without raising either's floor.

With --repeat N, each batch's process reads its pages N times over, one batch after another, and the table also gives
the most resident memory of each reading: every reading fills and empties the pipe alike, so a later reading that peaks
higher than the first does so from what the process kept, not from more pages meeting in work. With --shuffle SEED the
pages are taken in an order drawn from the seed, the same for every length, so that the pages that meet differ.

With --sample, each batch's process runs with the allocator's thread caches off, so that its blocks in use are those
that the program holds, and a thread of the child reads them every 10 ms: the table gives, for each sixteenth of the
batch's time, their mean and most, and the blocks still in use once the batch has ended. A batch that holds more the
more pages it has read shows it in the last column; one whose pages in work take more once the pipe has run full for
a while shows it in the sixteenths. --setting sets an integer setting after the start (say Kernel.RPP.RecThreadCount=1
for one reading thread), and --preload runs the batches with another library preloaded, such as another allocator,
to tell what the allocator's heaps add from what the program holds.

With --maps, a thread of each batch's process reads the process's mappings every 50 ms and keeps what its resident
memory consisted of at its most: the files mapped (the libraries and the data they map), the allocator's heaps (the
first thread's and those of the other threads), the blocks beyond them in mappings of their own with the threads'
stacks, and, within the heaps, the blocks in use (its threads' caches of small freed blocks among them) and the free
memory that stays resident. Once the batch is read, before the library stops, the same is told again after the heaps
have given back what they can (`malloc_trim`): what a process keeps with no page in work, which is what pages read
before would leave behind, apart from the pages that happened to be in work together at the peak.

With --pipe, each batch's process tells through the library's log how full its pipe of pages is at every page that
enters it, is taken up for recognition, is recognised or leaves it, and a thread of the process reads its resident
memory every 10 ms: the table gives, for each reading of the batch, the mean pages in the pipe and in recognition,
the share of its time with the pipe full and with as many pages in recognition as the pipe holds, the pages in
recognition in each sixteenth of it, and how full the pipe was at its most resident moment. A short batch whose pipe
never holds as many pages in work as a long one's does is in another state, and a long batch that peaks higher from
that alone peaks where its pipe is fullest; one that peaks higher with its pipe as full holds more from what it read.

With --arenas, a thread of each batch's process reads the allocator's own account of each of its heaps every 50 ms and
keeps it at the process's most resident moment, and once more when the batch is read, before the library stops: the
memory that each heap has taken from the system, the most that it ever took, the blocks in use in it (its threads'
caches of small freed blocks, and the free end of the heap, among them), and its free pieces by size. The heaps summed
tell whether a long batch holds more in blocks or in free pieces, and of which sizes; the heaps one by one, whether
the growth lies in a few heaps or in many, and the most that each took, beside what all took at once, how far the
heaps' settling is the sum of each heap's own most.

With --frees, each batch runs with build/release/bench/thread_frees.so preloaded, which counts, by size, the blocks
freed by a thread of another heap than theirs, and the blocks of 16 KB and more freed by another thread than the one
that asked for them, by the function that asked: pages' and lines' buffers that one thread takes and another frees.

With --peak, each batch runs with build/release/bench/peak_blocks.so preloaded, which keeps what the resident memory
held at its most: the large blocks then in use (those that the allocator maps on their own) by the function that
asked for them, and the resident memory of each thread's heap, by the functions that started the threads that
allocate in it (the readers are started where a page's lines wait for them, the image workers by their pool, the
engines' workers by the jobs that they run). Two lengths side by side tell in which of them a long batch holds more.
"""

import argparse
import ctypes
import json
import hashlib
import os
import random
import re
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
HEAP_LOG = "BATCH_MEMORY_HEAP_LOG"
SETTINGS = "BATCH_MEMORY_SETTINGS"
SAMPLE_LOG = "BATCH_MEMORY_SAMPLE_LOG"
SAMPLE_SECONDS = 0.01
MAPS_LOG = "BATCH_MEMORY_MAPS_LOG"
MAPS_SECONDS = 0.05
ARENAS_LOG = "BATCH_MEMORY_ARENAS_LOG"
# The free pieces of the heaps by size: those that only small blocks can take up, those of a vector or a line's
# runs, and those that a picture or a network's buffer could use.
FREE_PIECE_CLASSES = ((1024, "free < 1 KB"), (16 * 1024, "1-16 KB"), (128 * 1024, "16-128 KB"), (2**63, ">= 128 KB"))
MAPS_TOLERANCE = 1.0  # MB
PIPE_LOG = "BATCH_MEMORY_PIPE_LOG"
PIPE_SECONDS = 0.01
PIPE_TRACE = re.compile(r"^(\d+) t\d+ batch/\d \S+ pipe (\w+): (\d+) pages, (\d+) waiting, (\d+) in recognition,"
                        r" (\d+) recognised")
PEAK_LOG = "PEAK_BLOCKS_LOG"
FREES_LOG = "THREAD_FREES_LOG"
PEAK_PRELOAD = ROOT / "build/release/bench/peak_blocks.so"
FREES_PRELOAD = ROOT / "build/release/bench/thread_frees.so"
PEAK_SITES = 12
# The allocator reserves each heap of a thread other than the first at an address aligned to its most size.
THREAD_HEAP_ALIGNMENT = 64 * 2**20
SIXTEENTHS = 16


class MallInfo2(ctypes.Structure):
    _fields_ = [(name, ctypes.c_size_t) for name in
                ("arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks", "uordblks", "fordblks",
                 "keepcost")]


def heap_figures(libc):
    """Megabytes resident, anonymous, in use and in own mappings; the threads; the allocator's heaps."""
    libc.mallinfo2.restype = MallInfo2
    info = libc.mallinfo2()
    fields = {}
    for line in Path("/proc/self/smaps_rollup").read_text().splitlines()[1:]:
        name, value = line.split(":", 1)
        fields[name] = int(value.split()[0]) / 1024
    threads = next(int(line.split()[1]) for line in Path("/proc/self/status").read_text().splitlines()
                   if line.startswith("Threads:"))
    heaps = allocator_report(libc).count("<heap nr=")
    return {"resident": fields["Rss"], "anonymous": fields["Anonymous"], "in_use": info.uordblks / 2**20,
            "mapped": info.hblkhd / 2**20, "threads": threads, "heaps": heaps}


def allocator_report(libc):
    """The allocator's own account of its heaps, as XML."""
    text, size = ctypes.c_char_p(), ctypes.c_size_t()
    libc.open_memstream.restype = ctypes.c_void_p
    stream = libc.open_memstream(ctypes.byref(text), ctypes.byref(size))
    libc.malloc_info(0, ctypes.c_void_p(stream))
    libc.fclose(ctypes.c_void_p(stream))
    report = ctypes.string_at(text, size.value).decode()
    libc.free(text)
    return report


def arena_figures(libc):
    """Each heap of the allocator, by its own account: the megabytes that it has taken from the system, the most that
    it ever took, and its free pieces by size."""
    heaps = []
    for number, heap in re.findall(r'<heap nr="(\d+)">(.*?)</heap>', allocator_report(libc), re.S):
        free = dict.fromkeys((name for _, name in FREE_PIECE_CLASSES), 0.0)
        for low, total in re.findall(r'<(?:size|unsorted) from="(\d+)" to="\d+" total="(\d+)"', heap):
            name = next(name for bound, name in FREE_PIECE_CLASSES if int(low) < bound)
            free[name] += int(total) / 2**20
        taken = int(re.search(r'<system type="current" size="(\d+)"', heap).group(1)) / 2**20
        most = int(re.search(r'<system type="max" size="(\d+)"', heap).group(1)) / 2**20
        heaps.append({"heap": int(number), "taken": taken, "most taken": most,
                      "in use": taken - sum(free.values()), **free})
    return heaps


def watch_arenas(libc, most, done):
    """Until `done` is set, keeps in `most` each heap's figures at the process's most resident moment."""
    while not done.wait(MAPS_SECONDS):
        now = resident()
        if now > most.get("resident", 0):
            most.update({"resident": now, "heaps": arena_figures(libc)})


def heaps_in_use(libc):
    """Megabytes that the heaps took from the system, and those of them free, by the allocator's account."""
    taken = free = 0
    for heap in re.findall(r'<heap nr="\d+">(.*?)</heap>', allocator_report(libc), re.S):
        taken += int(re.search(r'<system type="current" size="(\d+)"', heap).group(1))
        free += sum(int(size) for size in re.findall(r'<total type="(?:fast|rest)" count="\d+" size="(\d+)"', heap))
    return taken / 2**20, free / 2**20


def resident_by_kind():
    """Resident megabytes of the process's mappings: files, the first thread's heap, the other threads' heaps, and
    the other anonymous memory (blocks in mappings of their own, the threads' stacks)."""
    kinds = {"files": 0.0, "first heap": 0.0, "thread heaps": 0.0, "other": 0.0}
    kind = "other"
    for line in Path("/proc/self/smaps").read_text().splitlines():
        fields = line.split()
        if not fields[0].endswith(":"):
            start = int(fields[0].split("-")[0], 16)
            name = fields[5] if len(fields) > 5 else ""
            if name == "[heap]":
                kind = "first heap"
            elif name.startswith("/"):
                kind = "files"
            elif not name and start % THREAD_HEAP_ALIGNMENT == 0:
                kind = "thread heaps"
            else:
                kind = "other"
        elif fields[0] == "Rss:":
            kinds[kind] += int(fields[1]) / 1024
    return kinds


def memory_by_kind(libc):
    """What the resident memory consists of, with the heaps' blocks in use and their resident free memory."""
    kinds = resident_by_kind()
    taken, free = heaps_in_use(libc)
    heaps = kinds["first heap"] + kinds["thread heaps"]
    # What the heaps took and gave back unmapped lies free and not resident.
    in_use = taken - free
    return {"resident": sum(kinds.values()), "files": kinds["files"], "heaps": heaps, "heaps in use": in_use,
            "heaps free": heaps - in_use, "own mappings, stacks": kinds["other"]}


def resident():
    """Resident megabytes of the whole process, counted by the system in one pass."""
    line = next(line for line in Path("/proc/self/smaps_rollup").read_text().splitlines() if line.startswith("Rss:"))
    return int(line.split()[1]) / 1024


def watch_maps(libc, most, done):
    """Until `done` is set, keeps in `most` what the memory consisted of when it was most resident."""
    while not done.wait(MAPS_SECONDS):
        before = resident()
        figures = memory_by_kind(libc)
        # The mappings are read piece by piece while the batch maps and unmaps blocks, and a mapping that moved
        # between two pieces may be counted twice: such a reading exceeds what the process held on either side of it.
        if figures["resident"] > max(before, resident()) + MAPS_TOLERANCE:
            continue
        if figures["resident"] > most.get("resident", 0):
            most.clear()
            most.update(figures)


def blocks_in_use(libc):
    """Megabytes of the allocator's blocks in use, those in mappings of their own among them."""
    libc.mallinfo2.restype = MallInfo2
    info = libc.mallinfo2()
    return (info.uordblks + info.hblkhd) / 2**20


def apply_settings(velmora, settings):
    """Sets the integer settings NAME=VALUE, separated by commas."""
    velmora.kRecSettingGetHandle.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.POINTER(ctypes.c_void_p),
                                             ctypes.POINTER(ctypes.c_int)]
    velmora.kRecSettingSetInt.argtypes = [ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
    for item in filter(None, settings.split(",")):
        name, value = item.split("=", 1)
        handle, known = ctypes.c_void_p(), ctypes.c_int()
        if (velmora.kRecSettingGetHandle(None, name.encode(), ctypes.byref(handle), ctypes.byref(known)) < 0 or
                not known or velmora.kRecSettingSetInt(0, handle, int(value)) < 0):
            sys.exit(f"the setting {name} cannot be set to {value}")


def sample_blocks(libc, samples, done):
    """Until `done` is set, the time and the blocks in use every SAMPLE_SECONDS."""
    while not done.wait(SAMPLE_SECONDS):
        samples.append((time.monotonic(), blocks_in_use(libc)))


def sample_resident(residents, done):
    """Until `done` is set, the time in milliseconds and the resident megabytes every PIPE_SECONDS."""
    page_bytes = os.sysconf("SC_PAGE_SIZE")
    while not done.wait(PIPE_SECONDS):
        pages = int(Path("/proc/self/statm").read_text().split()[1])
        residents.append((time.monotonic() * 1000, pages * page_bytes / 2**20))


def read_batch(library, pages, document, heap_log, repeat=1):
    """The child: the batch, `repeat` times, then the library's stop; with a log, the heap's figures as each page is
    written, and a line that ends each reading; with a sample log, the blocks in use through the batch and after it."""
    velmora = ctypes.CDLL(os.path.abspath(library))
    if velmora.kRecInitU8(b"Velmora", b"Bench") < 0:
        sys.exit("the library does not start")
    apply_settings(velmora, os.environ.get(SETTINGS, ""))
    sample_log = os.environ.get(SAMPLE_LOG)
    samples, done = [], threading.Event()
    sampler = threading.Thread(target=sample_blocks, args=(ctypes.CDLL(None), samples, done)) if sample_log else None
    if sampler:
        sampler.start()
    maps_log = os.environ.get(MAPS_LOG)
    most, maps_done = {}, threading.Event()
    watcher = threading.Thread(target=watch_maps, args=(ctypes.CDLL(None), most, maps_done)) if maps_log else None
    if watcher:
        watcher.start()
    arenas_log = os.environ.get(ARENAS_LOG)
    arenas_most, arenas_done = {}, threading.Event()
    arenas_watcher = threading.Thread(target=watch_arenas, args=(ctypes.CDLL(None), arenas_most, arenas_done)) \
        if arenas_log else None
    if arenas_watcher:
        arenas_watcher.start()
    pipe_log = os.environ.get(PIPE_LOG)
    residents, readings_started, pipe_done = [], [], threading.Event()
    pipe_sampler = threading.Thread(target=sample_resident, args=(residents, pipe_done)) if pipe_log else None
    if pipe_sampler:
        pipe_sampler.start()
    names = (ctypes.c_char_p * (len(pages) + 1))(*map(os.fsencode, pages), None)
    callback = None
    log = open(heap_log, "w") if heap_log else None
    if log:
        libc = ctypes.CDLL(None)

        @ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        def callback(more, context, next_file):
            print(json.dumps(heap_figures(libc)), file=log)
            return 1
    for _ in range(repeat):
        readings_started.append(time.monotonic() * 1000)
        velmora.kRecProcessPagesExU8(0, os.fsencode(document), names, callback, None, None)
        if log:
            print(json.dumps({"reading_ended": True}), file=log, flush=True)
    if sampler:
        done.set()
        sampler.join()
        Path(sample_log).write_text(json.dumps({"samples": samples, "after": blocks_in_use(ctypes.CDLL(None))}))
    if pipe_sampler:
        pipe_done.set()
        pipe_sampler.join()
        Path(pipe_log).write_text(json.dumps({"resident": residents, "readings": readings_started}))
    if arenas_watcher:
        arenas_done.set()
        arenas_watcher.join()
        Path(arenas_log).write_text(json.dumps({"most": arenas_most.get("heaps", []),
                                                "after": arena_figures(ctypes.CDLL(None))}))
    if watcher:
        maps_done.set()
        watcher.join()
        libc = ctypes.CDLL(None)
        libc.malloc_trim(0)
        Path(maps_log).write_text(json.dumps({"most": most, "after": memory_by_kind(libc)}))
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


def child_environment(heap_log, options):
    """The child's environment: the logs' names, the settings, the library preloaded and the allocator's caches."""
    environment = dict(os.environ)
    if heap_log:
        environment[HEAP_LOG] = str(heap_log)
    if options.get("settings"):
        environment[SETTINGS] = ",".join(options["settings"])
    preloads = [str(library) for library in (options.get("preload"), options.get("peak_log") and PEAK_PRELOAD,
                                             options.get("frees_log") and FREES_PRELOAD) if library]
    if preloads:
        environment["LD_PRELOAD"] = " ".join(preloads)
    if options.get("peak_log"):
        environment[PEAK_LOG] = str(options["peak_log"])
    if options.get("maps_log"):
        environment[MAPS_LOG] = str(options["maps_log"])
    if options.get("frees_log"):
        environment[FREES_LOG] = str(options["frees_log"])
    if options.get("arenas_log"):
        environment[ARENAS_LOG] = str(options["arenas_log"])
    if options.get("pipe_log"):
        environment[PIPE_LOG] = str(options["pipe_log"])
        # The pipe's account is written at a level of detail that the recognition's traces of every line lie beyond.
        environment["VELMORA_LOG"] = str(options["pipe_trace"])
        environment["VELMORA_LOG_LEVEL"] = "5"
    if options.get("sample_log"):
        environment[SAMPLE_LOG] = str(options["sample_log"])
        # The caches of small freed blocks that each thread keeps would count as blocks in use.
        environment["GLIBC_TUNABLES"] = "glibc.malloc.tcache_count=0"
    return environment


def measure(library, names, document, heap_log=None, repeat=1, options=None):
    """Peak resident megabytes, wall seconds and a digest of the document, for one batch in a new process."""
    start = time.monotonic()
    # The logs' names go by the environment, so that the child's arguments are the pages and nothing is written
    # where a page is named.
    environment = child_environment(heap_log, options or {})
    child = subprocess.Popen([sys.executable, __file__, "--child", str(library), str(document), str(repeat),
                              *map(str, names)], env=environment)
    _, status, usage = os.wait4(child.pid, 0)
    if status:
        sys.exit(f"the batch of {len(names)} pages ended with status {status:#x}")
    digest = hashlib.sha256(document.read_bytes()).hexdigest()[:12] if document.exists() else "none"
    document.unlink(missing_ok=True)
    return usage.ru_maxrss / 1024, time.monotonic() - start, digest


def readings_of(heap_log):
    """The heap's figures page by page, a list for each reading of the batch."""
    readings = [[]]
    for line in heap_log.read_text().splitlines():
        row = json.loads(line)
        if row.get("reading_ended"):
            readings.append([])
        else:
            row["kept"] = row["anonymous"] - row["in_use"] - row["mapped"]
            readings[-1].append(row)
    heap_log.unlink()
    return [rows for rows in readings if rows]


def print_readings(readings):
    """The most of each figure in each reading of the batch, and what the process holds once the reading is done."""
    print(f"{'reading':>10} {'resident':>9} {'in use':>7} {'mapped':>7} {'kept':>6} {'in use after':>13}")
    for number, rows in enumerate(readings, 1):
        print(f"{number:>10}" + "".join(f" {max(row[key] for row in rows):>{width}.1f}" for key, width in
                                        (("resident", 9), ("in_use", 7), ("mapped", 7), ("kept", 6))) +
              f" {rows[-1]['in_use']:>13.1f}")


def print_heap(rows, points=8):
    """The heap's figures at a few pages through the batch, and their least and most after its first eighth."""
    print(f"{'page':>10} {'resident':>9} {'in use':>7} {'mapped':>7} {'kept':>6} {'threads':>8} {'heaps':>6}")
    for page in sorted({max(len(rows) * i // points - 1, 0) for i in range(1, points + 1)}):
        row = rows[page]
        print(f"{page + 1:>10} {row['resident']:>9.1f} {row['in_use']:>7.1f} {row['mapped']:>7.1f} {row['kept']:>6.1f}"
              f" {row['threads']:>8} {row['heaps']:>6}")
    steady = rows[len(rows) // points:] or rows
    for name, pick in (("least", min), ("most", max)):
        print(f"{name:>10}" + "".join(f" {pick(row[key] for row in steady):>{width}.1f}" for key, width in
                                      (("resident", 9), ("in_use", 7), ("mapped", 7), ("kept", 6))))


def print_samples(sample_log):
    """The mean and most blocks in use in each sixteenth of the batch's time, and those in use after it."""
    figures = json.loads(sample_log.read_text())
    sample_log.unlink()
    samples = figures["samples"]
    if not samples:
        return
    first, span = samples[0][0], max(samples[-1][0] - samples[0][0], SAMPLE_SECONDS)
    parts = [[] for _ in range(SIXTEENTHS)]
    for moment, in_use in samples:
        parts[min(int((moment - first) / span * SIXTEENTHS), SIXTEENTHS - 1)].append(in_use)
    for name, pick in (("mean", statistics.mean), ("most", max)):
        print(f"{'in use, ' + name:>16}" + "".join(f" {pick(part):5.1f}" if part else "     -" for part in parts))
    print(f"{'most, mean':>16} {max(in_use for _, in_use in samples):5.1f}"
          f" {statistics.mean(in_use for _, in_use in samples):5.1f}; after the batch {figures['after']:.1f}")


def demangled(names):
    """The functions' names without their namespaces' prefix and their parameters."""
    text = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True).stdout.splitlines()
    return [re.sub(r"\(.*", "", name).removeprefix("velmora::") for name in text] if len(text) == len(names) else names


def print_peak(peak_log):
    """The large blocks in use at the most resident moment, by the function that asked for them, and the threads'
    heaps then, summed by the functions that started the threads allocating in each."""
    lines = peak_log.read_text().splitlines()
    peak_log.unlink()
    print(f"{lines[0]}")
    large = [line.split(" ", 3)[1:] for line in lines if line.startswith("large ")]
    large.sort(key=lambda row: -float(row[0]))
    for (megabytes, count, _), name in zip(large[:PEAK_SITES], demangled([row[2] for row in large[:PEAK_SITES]])):
        print(f"{'large':>10} {float(megabytes):6.2f} MB in {int(count):>3} from {name}")
    heaps = {}
    for line in lines:
        if line.startswith("heap "):
            fields = line.split(" ")
            starters = " + ".join(sorted(set(demangled(fields[2:])))) or "no thread started here"
            count, megabytes = heaps.get(starters, (0, 0.0))
            heaps[starters] = (count + 1, megabytes + float(fields[1]))
    for starters, (count, megabytes) in sorted(heaps.items(), key=lambda item: -item[1][1]):
        print(f"{'heaps':>10} {megabytes:6.2f} MB in {count:>3} of threads started by {starters}")


def print_pipe(pipe_log, pipe_trace):
    """For each reading: how full the pipe was on the mean, how often full, in each sixteenth, and at the most
    resident moment."""
    figures = json.loads(pipe_log.read_text())
    pipe_log.unlink()
    events = [tuple(map(int, (found[1], *found.groups()[2:]))) for found in
              map(PIPE_TRACE.match, pipe_trace.read_text().splitlines()) if found]
    pipe_trace.unlink()
    if not events:
        return
    capacity = max(pages for _, pages, *_ in events)
    starts = figures["readings"] + [float("inf")]
    print(f"{'reading':>10} {'pages, mean':>12} {'full':>6} {'in recognition, mean':>21} {'all':>6}"
          f" {'at the most resident: MB':>25} {'when':>5} {'pages':>6} {'in recognition':>15}")
    for number in range(len(starts) - 1):
        steps = [event for event in events if starts[number] <= event[0] < starts[number + 1]]
        residents = [row for row in figures["resident"] if starts[number] <= row[0] < starts[number + 1]]
        if len(steps) < 2 or not residents:
            continue
        first, span = steps[0][0], max(steps[-1][0] - steps[0][0], 1)
        weighted = {"pages": 0.0, "full": 0.0, "reading": 0.0, "all": 0.0}
        sixteenths = [[0.0, 0.0] for _ in range(SIXTEENTHS)]
        for (moment, pages, _, reading, _), (following, *_) in zip(steps, steps[1:]):
            weight = following - moment
            weighted["pages"] += pages * weight
            weighted["full"] += weight * (pages == capacity)
            weighted["reading"] += reading * weight
            weighted["all"] += weight * (reading == capacity)
            part = sixteenths[min(int((moment - first) / span * SIXTEENTHS), SIXTEENTHS - 1)]
            part[0] += reading * weight
            part[1] += weight
        moment, most = max(residents, key=lambda row: row[1])
        state = next((event for event in reversed(steps) if event[0] <= moment), (0, 0, 0, 0, 0))
        print(f"{number + 1:>10} {weighted['pages'] / span:>12.1f} {weighted['full'] / span:>6.0%}"
              f" {weighted['reading'] / span:>21.1f} {weighted['all'] / span:>6.0%} {most:>25.1f}"
              f" {min(max((moment - first) / span, 0), 1):>5.0%} {state[1]:>6} {state[3]:>15}")
        print(f"{'in recognition, by sixteenths':>30}" +
              "".join(f" {total / weight:4.1f}" if weight else "    -" for total, weight in sixteenths))


ARENAS_SHOWN = 8
MAPS_COLUMNS = ("resident", "files", "heaps", "heaps in use", "heaps free", "own mappings, stacks")


def print_maps(maps_log):
    """What the memory consisted of at its most, and after the batch with the heaps trimmed."""
    figures = json.loads(maps_log.read_text())
    maps_log.unlink()
    print(f"{'MB':>22}" + "".join(f" {column:>{max(len(column), 6)}}" for column in MAPS_COLUMNS))
    for name, row in (("at the most resident", figures["most"]), ("after, heaps trimmed", figures["after"])):
        if row:
            print(f"{name:>22}" + "".join(f" {row[column]:>{max(len(column), 6)}.1f}" for column in MAPS_COLUMNS))


ARENA_COLUMNS = ("taken", "most taken", "in use", *(name for _, name in FREE_PIECE_CLASSES))


def print_arenas(arenas_log):
    """The heaps summed at the most resident moment and once the batch is read (before the library stops), and the
    heaps that took most, one by one, at the most resident moment."""
    figures = json.loads(arenas_log.read_text())
    arenas_log.unlink()
    print(f"{'MB':>28}" + "".join(f" {column:>{max(len(column), 6)}}" for column in ARENA_COLUMNS))
    for name, heaps in (("at the most resident", figures["most"]), ("after the batch", figures["after"])):
        if heaps:
            print(f"{name + f', {len(heaps)} heaps':>28}" + "".join(
                f" {sum(heap[column] for heap in heaps):>{max(len(column), 6)}.1f}" for column in ARENA_COLUMNS))
    for heap in sorted(figures["most"], key=lambda heap: -heap["taken"])[:ARENAS_SHOWN]:
        print(f"{'heap ' + str(heap['heap']):>28}" + "".join(
            f" {heap[column]:>{max(len(column), 6)}.1f}" for column in ARENA_COLUMNS))


def print_table(figures, digests, lengths, repeat):
    shortest = statistics.mean(peak for peak, _ in figures[lengths[0]])
    print(f"{'pages':>6} {'peak MB: least':>15} {'mean':>7} {'most':>7} {'wall s a page':>14} {'beside shortest':>16}"
          f" {'document':>12}")
    for length in lengths:
        peaks = [peak for peak, _ in figures[length]]
        wall = statistics.mean(wall for _, wall in figures[length]) / (length * repeat)
        mean = statistics.mean(peaks)
        document = next(iter(digests[length])) if len(digests[length]) == 1 else "differ"
        print(f"{length:>6} {min(peaks):>15.1f} {mean:>7.1f} {max(peaks):>7.1f} {wall:>14.3f} {mean / shortest - 1:>+15.1%}"
              f" {document:>12}")


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--child":
        return read_batch(sys.argv[2], sys.argv[5:], sys.argv[3], os.environ.get(HEAP_LOG), int(sys.argv[4]))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folders", type=Path, nargs="+")
    parser.add_argument("--lengths", default="24,96,192,384")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--lib", type=Path, action="append",
                        help="the library to measure; given more than once, the libraries take turns at each length")
    parser.add_argument("--heap", action="store_true",
                        help="print what each batch of the first round holds, page by page (megabytes)")
    parser.add_argument("--repeat", type=int, default=1,
                        help="read each batch this many times in its process, and print each reading's most")
    parser.add_argument("--shuffle", type=int, default=0,
                        help="take the pages in an order drawn from this seed (0: in the order of their names)")
    parser.add_argument("--sample", action="store_true",
                        help="print the blocks in use through each batch and after it, the thread caches off (MB)")
    parser.add_argument("--maps", action="store_true",
                        help="print what each batch's resident memory consisted of at its most, and after it (MB)")
    parser.add_argument("--arenas", action="store_true",
                        help="print each heap's memory and its free pieces by size at each batch's most resident moment")
    parser.add_argument("--frees", action="store_true",
                        help="print, by size, the blocks that each batch freed from another thread than their own")
    parser.add_argument("--pipe", action="store_true",
                        help="print how full each batch's pipe was through it, and at its most resident moment")
    parser.add_argument("--peak", action="store_true",
                        help="print the large blocks and the threads' heaps at each batch's most resident moment")
    parser.add_argument("--setting", action="append", default=[],
                        help="NAME=VALUE, an integer setting set after the start; may be given more than once")
    parser.add_argument("--preload", type=Path, help="a library to preload into each batch, such as an allocator")
    args = parser.parse_args()
    libraries = args.lib or [ROOT / "build/release/lib/libvelmora.so"]
    pages = sorted(page.resolve() for folder in args.folders for page in folder.glob("*.tif"))
    if not pages:
        sys.exit("no pages in the folders")
    if args.repeat < 1:
        sys.exit("--repeat takes a count of one or more")
    if args.shuffle:
        random.Random(args.shuffle).shuffle(pages)
    lengths = sorted(int(length) for length in args.lengths.split(","))

    figures = {library: {length: [] for length in lengths} for library in libraries}
    digests = {library: {length: set() for length in lengths} for library in libraries}
    with tempfile.TemporaryDirectory() as work:
        work = Path(work)
        batches = {length: batch_folder(pages, length, work / f"pages{length}") for length in lengths}
        for round_ in range(args.rounds):
            for length in lengths if round_ % 2 == 0 else reversed(lengths):
                for library in libraries if round_ % 2 == 0 else reversed(libraries):
                    # A batch read several times tells each reading's most, in every round.
                    heap_log = work / "heap.jsonl" if (args.heap and round_ == 0) or args.repeat > 1 else None
                    options = {"settings": args.setting, "preload": args.preload,
                               "sample_log": work / "samples.json" if args.sample else None,
                               "maps_log": work / "maps.json" if args.maps else None,
                               "arenas_log": work / "arenas.json" if args.arenas else None,
                               "frees_log": work / "frees.txt" if args.frees else None,
                               "peak_log": work / "peak.txt" if args.peak else None,
                               "pipe_log": work / "pipe.json" if args.pipe else None, "pipe_trace": work / "pipe.log"}
                    peak, wall, digest = measure(library, batches[length], work / "document.txt", heap_log,
                                                 args.repeat, options)
                    figures[library][length].append((peak, wall))
                    digests[library][length].add(digest)
                    print(f"round {round_ + 1}: {library}, {length} pages, peak {peak:.1f} MB, wall {wall:.1f} s",
                          flush=True)
                    if heap_log:
                        readings = readings_of(heap_log)
                        if args.heap and round_ == 0:
                            print_heap([row for rows in readings for row in rows])
                        if args.repeat > 1:
                            print_readings(readings)
                    if args.sample:
                        print_samples(work / "samples.json")
                    if args.maps:
                        print_maps(work / "maps.json")
                    if args.arenas:
                        print_arenas(work / "arenas.json")
                    if args.frees:
                        print((work / "frees.txt").read_text(), end="")
                        (work / "frees.txt").unlink()
                    if args.peak:
                        print_peak(work / "peak.txt")
                    if args.pipe:
                        print_pipe(work / "pipe.json", work / "pipe.log")

    for library in libraries:
        print(f"\n{library}")
        print_table(figures[library], digests[library], lengths, args.repeat)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Sets the processor time of a lone page's steps beside those of the tesseract command on the same page.

    bench/lone_page_steps.py [--runs N] [--timed-runs M] [--host HOST] PAGE.tif...
        (from the project's root, after `cmake --build build/release --target lone_page_host`)

First the page is read M times (7 by default) in turns by `lone_page_host`, three readings to a process, and by the
command: the medians of the library's start, of the first reading, of a later one, of the stop and of the whole
process, in processor seconds (all threads, the system's share included), beside the command's. What the whole process
takes beyond three later readings is what a lone page pays and a page in a running host does not.

Then each page is read N times (3 by default) in a new process by `lone_page_host` (start, load, clean, zone, read,
write, stop) and by `tesseract PAGE - --psm 3` on one thread, each run sampled by `perf record` on the kernel's clock
with its call stacks. A sample counts for the first step in the list below of which a function stands in its stack,
so that a step holds what it calls (the dictionary's opening is not counted in the post-check that asks for it), and
the kernel's work counts for the step that entered it. The table gives the milliseconds of each step in a run (the mean
of the runs), the step's share of the program's time, and the share of the command's time; steps of 5 ms or more
outside the reading of lines are the fixed costs of a lone page."""

import argparse
import collections
import os
import re
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
HOST = ROOT / "build/release/bin/lone_page_host"
COMMAND = ["tesseract"]
COMMAND_ENVIRONMENT = {"OMP_THREAD_LIMIT": "1"}  # on one thread, as in the other benchmarks
SAMPLES_PER_SECOND = 4000
STACK_BYTES = 16384

# (step, pattern of a function in the stack), in the order in which they are tried.
LIBRARY_STEPS = [
    ("dictionary: opening", r"^Hunspell::Hunspell|Speller::OpenFirst|WithHeapReadyFor"),
    ("dictionary: release", r"^Hunspell::~Hunspell|^SP_Close|ChkSpellerDict::Unload"),
    ("dictionary: checks", r"^ChkText|^ChkZoneWord|^SP_IsGoodWord|^SP_Suggest"),
    ("recogniser: load", r"^tesseract::TessBaseAPI::Init|RecognizerPool<.*>::Take"),
    ("recogniser: release", r"^tesseract::TessBaseAPI::End|^tesseract::TessBaseAPI::~TessBaseAPI"),
    ("recogniser: network", r"^tesseract::(Series|Parallel|Reversed|LSTM|FullyConnected|Convolve|Maxpool)::Forward"),
    ("recogniser: beam search", r"^tesseract::RecodeBeamSearch::"),
    ("recogniser: the rest of reading lines", r"^tesseract::|^velmora::reader::"),
    ("modules: loading (dlopen)", r"^_dl_open|^dlopen|^_dlerror_run|velmora::LoadSharedModule"),
    ("modules: release (dlclose)", r"^_dl_close|^dlclose"),
    ("process start: exec, linking, static initialisers", r"^_dl_start|^_dl_init$|^load_elf_binary|^bprm_execve"),
    ("library start", r"^kRecInitU8|^velmora::StartLibrary"),
    ("library stop", r"^kRecQuit|^velmora::StopLibrary"),
    ("page load", r"^kRecLoadImgFU8"),
    ("preprocessing", r"^velmora::ImgPreprocess|^kRecPreprocessImg"),
    ("zoning", r"^velmora::ZoneLocate|^kRecLocateZones"),
    ("vote", r"^velmora::.*Vot|^velmora::CVoteSync|^velmora::CVSynchManager"),
    ("post-processing", r"^velmora::OcrMainPostprocess|^velmora::Lexorin"),
    ("writing", r"^kRecConvert2DTXT|^velmora::.*Writer|^velmora::DirectTxt"),
    ("recognition driver, engines' own code", r"^velmora::_?OcrRecognize|^velmora::O[A-Z]\w*::"),
    ("process exit", r"^exit$|^__run_exit_handlers|^_dl_fini|^do_exit|^do_group_exit"),
    ("image workers: bands of preprocessing and zoning, threads", r"^start_thread|^clone3|WorkerTeam"),
]
COMMAND_STEPS = [
    ("recogniser: load", r"^tesseract::TessBaseAPI::Init"),
    ("recogniser: release", r"^tesseract::TessBaseAPI::End|^tesseract::TessBaseAPI::~TessBaseAPI"),
    ("recogniser: network", r"^tesseract::(Series|Parallel|Reversed|LSTM|FullyConnected|Convolve|Maxpool)::Forward"),
    ("recogniser: beam search", r"^tesseract::RecodeBeamSearch::"),
    ("page layout", r"^tesseract::TessBaseAPI::FindLines|^tesseract::Tesseract::SegmentPage"),
    ("page load and thresholding", r"^pixRead|^tesseract::ImageThresholder|^tesseract::TessBaseAPI::Threshold"),
    ("recogniser: the rest of reading lines", r"^tesseract::"),
    ("process start: exec, linking, static initialisers", r"^_dl_start|^_dl_init$|^load_elf_binary|^bprm_execve"),
    ("process exit", r"^exit$|^__run_exit_handlers|^_dl_fini|^do_exit|^do_group_exit"),
]


def stacks(command, environment, data):
    """The call stacks of one run's samples: lists of function names, the sampled one first."""
    subprocess.run(
        ["perf", "record", "-q", "-F", str(SAMPLES_PER_SECOND), "--call-graph", f"dwarf,{STACK_BYTES}", "-o", data]
        + command,
        env={**os.environ, **environment},
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
        check=True,
    )
    script = subprocess.Popen(
        ["perf", "script", "-i", data, "-F", "ip,sym,dso"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True
    )
    frames = []
    for line in script.stdout:
        line = line.strip()
        if not line:
            if frames:
                yield frames
            frames = []
            continue
        parts = line.split(None, 1)
        name = parts[1] if len(parts) > 1 else "?"
        frames.append(re.sub(r"\+0x[0-9a-f]+", "", name))
    if frames:
        yield frames
    script.wait()


def processor_seconds(command, environment):
    process = subprocess.Popen(
        command, env={**os.environ, **environment}, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL
    )
    _, status, usage = os.wait4(process.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"{command[0]} failed")
    return usage.ru_utime + usage.ru_stime


def timed(host, page, runs, folder):
    """Medians of the processor seconds of the parts of a process of three readings, and of the command."""
    times_file = Path(folder) / "times.txt"
    parts = collections.defaultdict(list)
    for _ in range(runs):
        whole = processor_seconds(
            [host, page, str(Path(folder) / "text.txt"), "3", str(times_file)], {"LONE_PAGE_UNTIMED": "1"}
        )
        lines = times_file.read_text().split("\n")
        readings = [float(line) for line in lines if line and line[0].isdigit()]
        named = dict(line.split() for line in lines if line and not line[0].isdigit())
        parts["whole process"].append(whole)
        parts["start"].append(float(named["start"]))
        parts["first reading"].append(readings[0])
        parts["later reading"].append(statistics.median(readings[1:]))
        parts["stop"].append(float(named["stop"]))
        parts["beyond three later readings"].append(whole - 3 * statistics.median(readings[1:]))
        parts["the command"].append(processor_seconds(COMMAND + [page, "-", "--psm", "3"], COMMAND_ENVIRONMENT))
    return {part: statistics.median(values) for part, values in parts.items()}


def steps_of(command, environment, runs, steps, folder):
    compiled = [(step, re.compile(pattern)) for step, pattern in steps]
    counts = collections.Counter()
    for run in range(runs):
        for frames in stacks(command, environment, str(Path(folder) / f"run{run}.perf")):
            step = next((s for s, p in compiled if any(p.search(f) for f in frames)), None)
            if step is None:
                leaf = frames[0]
                dso = re.search(r"\(([^)]*)\)\s*$", leaf)
                step = "other: " + (Path(dso.group(1)).name if dso else "?")
            counts[step] += 1
    return {step: count * 1000.0 / SAMPLES_PER_SECOND / runs for step, count in counts.items()}


def at_least_one(text):
    """A count of runs: medians and shares need one run at least."""
    value = int(text)
    if value < 1:
        raise argparse.ArgumentTypeError(f"{value} runs: give one or more")
    return value


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("pages", nargs="+")
    parser.add_argument("--runs", type=at_least_one, default=3, help="sampled runs of each program")
    parser.add_argument("--timed-runs", type=at_least_one, default=7, help="timed runs of each program, in turns")
    parser.add_argument("--host", default=str(HOST), help="the lone_page_host to sample")
    arguments = parser.parse_args()
    for page in arguments.pages:
        with tempfile.TemporaryDirectory() as folder:
            times = timed(arguments.host, page, arguments.timed_runs, folder)
            ours = steps_of(
                [arguments.host, page, str(Path(folder) / "text.txt")],
                {"LONE_PAGE_UNTIMED": "1"},
                arguments.runs,
                LIBRARY_STEPS,
                folder,
            )
            theirs = steps_of(
                COMMAND + [page, "-", "--psm", "3"], COMMAND_ENVIRONMENT, arguments.runs, COMMAND_STEPS, folder
            )
        command = times["the command"]
        print(f"\n{page}: processor seconds, medians of {arguments.timed_runs} runs in turns")
        print("| part | seconds | of the command |")
        print("|---|---|---|")
        for part, seconds in times.items():
            print(f"| {part} | {seconds:.4f} | {seconds / command:.3f} |")
        lone = times["start"] + times["first reading"] + times["stop"]
        print(f"| a lone page (start, first reading, stop) | {lone:.4f} | {lone / command:.3f} |")
        our_all, their_all = sum(ours.values()), sum(theirs.values())
        print(f"\n{page}: library {our_all:.0f} ms, command {their_all:.0f} ms, {our_all / their_all:.3f}")
        print("| step | library ms | share | of the command | command ms |")
        print("|---|---|---|---|---|")
        for step in sorted(set(ours) | set(theirs), key=lambda s: -max(ours.get(s, 0), theirs.get(s, 0))):
            mine, other = ours.get(step, 0.0), theirs.get(step, 0.0)
            print(f"| {step} | {mine:.1f} | {mine / our_all:.3f} | {mine / their_all:.3f} | {other:.1f} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())

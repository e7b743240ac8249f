#!/usr/bin/python3
"""Counts what the recognition library's load spends on its table of ambiguities, by each road its public calls offer.

    bench/recogniser_load.py [LANGUAGE]        (eng by default)

The table holds the look-alike letters that only the library's older engine consults; the network that the reader
runs never does, yet the load builds it, from a list compiled into the library, for every recogniser it loads. Each
road below loads LANGUAGE in a process of its own under callgrind, through the library's C interface: from the
installed file as the reader does (the network alone), with each of the other engine modes, with the settings that
bear on the table, and from a copy of the file in memory that holds only the network's parts (the parts of the older
engine left out: the installed files may lack them already, as the list of parts present shows). For each road the
table gives, in millions of instructions, the whole load, the table within it and the network's load, and what the
load returned. A road that skips the table and still loads the network would cut the first page's cost of a process
by the table's share. None of these roads does; the engines' reader takes the call that fills the table instead
(`modules/engines/reader/network_alone_load.cpp`), which a load through the C interface here does not pass.
"""

import ctypes
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from first_reading import annotate, profile  # noqa: E402

LIBRARY = "libtesseract.so.5"
OEM_TESSERACT_ONLY, OEM_LSTM_ONLY, OEM_TESSERACT_LSTM_COMBINED, OEM_DEFAULT = range(4)
# A data file holds a count of parts and the offset of each, -1 for a part it lacks; the network's parts are the
# network itself and those after it (its dictionaries, characters, recoder and version).
FIRST_NETWORK_PART = 17
SILENT = {"debug_file": "/dev/null"}

# Each road: its engine mode, its settings and whether the data come from memory.
ROADS = {
    "file, network alone": (OEM_LSTM_ONLY, {}, False),
    "file, default mode": (OEM_DEFAULT, {}, False),
    "file, both engines": (OEM_TESSERACT_LSTM_COMBINED, {}, False),
    "ambiguity training": (OEM_LSTM_ONLY, {"tessedit_ambigs_training": "1"}, False),
    "settings only": (OEM_LSTM_ONLY, {"tessedit_init_config_only": "1"}, False),
    "memory, network parts": (OEM_LSTM_ONLY, {}, True),
}
PARTS = {
    "load": "tesseract::TessBaseAPI::Init(char const*, int, char const*",
    "table": "tesseract::UnicharAmbigs::LoadUniversal(",
    "network": "tesseract::LSTMRecognizer::Load(",
}


def network_parts(data):
    """The file's parts of the network alone, as a data file, and the numbers of the parts that the file holds."""
    (count,) = struct.unpack_from("<i", data)
    offsets = struct.unpack_from(f"<{count}q", data, 4)
    ends = [min([later for later in offsets if later > offset] + [len(data)]) for offset in offsets]
    present = [part for part, offset in enumerate(offsets) if offset >= 0]
    kept = [part for part in present if part >= FIRST_NETWORK_PART]
    start = 4 + 8 * count
    new_offsets, body = [-1] * count, b""
    for part in kept:
        new_offsets[part] = start + len(body)
        body += data[offsets[part] : ends[part]]
    return struct.pack(f"<i{count}q", count, *new_offsets) + body, present


def load(language, road, data_file):
    """Loads `language` by `road` in this process; returns what the load returned."""
    mode, settings, in_memory = ROADS[road]
    settings = {**SILENT, **settings}
    tess = ctypes.CDLL(LIBRARY)
    tess.TessBaseAPICreate.restype = ctypes.c_void_p
    api = tess.TessBaseAPICreate()
    names = (ctypes.c_char_p * len(settings))(*[name.encode() for name in settings])
    values = (ctypes.c_char_p * len(settings))(*[value.encode() for value in settings.values()])
    common = (language.encode(), mode, None, 0, names, values, ctypes.c_size_t(len(settings)), 0)
    if in_memory:
        data, _ = network_parts(Path(data_file).read_bytes())
        return tess.TessBaseAPIInit5(ctypes.c_void_p(api), data, len(data), *common)
    return tess.TessBaseAPIInit4(ctypes.c_void_p(api), None, *common)


def data_file_of(language):
    tess = ctypes.CDLL(LIBRARY)
    tess.TessBaseAPICreate.restype = ctypes.c_void_p
    tess.TessBaseAPIGetDatapath.restype = ctypes.c_char_p
    api = ctypes.c_void_p(tess.TessBaseAPICreate())
    tess.TessBaseAPISetVariable(api, b"debug_file", b"/dev/null")
    if tess.TessBaseAPIInit2(api, None, language.encode(), OEM_LSTM_ONLY) != 0:
        sys.exit(f"{language} is not installed")
    return Path(tess.TessBaseAPIGetDatapath(api).decode()) / f"{language}.traineddata"


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "--road":
        print(load(sys.argv[2], sys.argv[3], sys.argv[4]))
        return
    language = sys.argv[1] if len(sys.argv) > 1 else "eng"
    data_file = data_file_of(language)
    _, present = network_parts(data_file.read_bytes())
    print(f"{data_file}: parts {present}")
    print(f"{'road':24}{'load':>8}{'table':>8}{'network':>9}  returned")
    with tempfile.TemporaryDirectory() as folder:
        for road in ROADS:
            output = Path(folder) / "profile"
            profile([sys.executable, __file__, "--road", language, road, str(data_file)], {}, output)
            returned = subprocess.run(
                [sys.executable, __file__, "--road", language, road, str(data_file)], capture_output=True, text=True
            ).stdout.strip()
            inclusive = annotate(output, True)
            counts = {
                part: next((value for name, value in inclusive.items() if prefix in name), 0) / 1e6
                for part, prefix in PARTS.items()
            }
            print(f"{road:24}{counts['load']:8.0f}{counts['table']:8.0f}{counts['network']:9.0f}  {returned}")


if __name__ == "__main__":
    main()

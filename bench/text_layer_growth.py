#!/usr/bin/python3
"""Times pages whose text layers grow large, to show how the time grows with them.

    bench/text_layer_growth.py [VELMORA_OCR]      (from the project's root, after scripts/build release)

Draws two kinds of PDF page, each at several sizes, into a temporary folder and reads each with `velmora-ocr` (the
build's, or the one given), printing the processor seconds of the reading:
- lines: N lines of one letter "a" at half a point each, in Helvetica, stepping down the page and along seven places
  in turn, so that the lines crowd and their boxes meet their neighbours';
- stacked: one string of N glyphs of a composite font whose descendant is not a font, so that the glyphs have no
  widths and are drawn on one spot, in a substituted face.
A kind whose time grows as its N does is linear; one whose time grows four times for a doubled N is quadratic.
"""

import resource
import subprocess
import sys
import tempfile
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
PROGRAM = Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "build/release/bin/velmora-ocr"

LINE_COUNTS = (20000, 40000, 80000)
GLYPH_COUNTS = (37500, 75000, 150000, 300000)

# The code of the composite font maps code 1 to "B".
TO_UNICODE = (
    b"/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Adobe-Identity-UCS def /CMapType 2 def\n"
    b"1 begincodespacerange <0000> <FFFF> endcodespacerange\n1 beginbfchar <0001> <0042> endbfchar\n"
    b"endcmap CMapName currentdict /CMap defineresource pop end end\n"
)


def pdf(objects):
    """A PDF of the objects in order, numbered from 1; a (dictionary, data) pair is a stream."""
    out = bytearray(b"%PDF-1.7\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        if isinstance(body, tuple):
            entries, data = body
            body = b"<< %s /Length %d >>\nstream\n" % (entries, len(data)) + data + b"\nendstream"
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(out)


def page(content, font, *more):
    return pdf(
        [
            b"<< /Type /Catalog /Pages 2 0 R >>",
            b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> "
            b"/Contents 4 0 R >>",
            (b"/Filter /FlateDecode", zlib.compress(content)),
            font,
            *more,
        ]
    )


def lines(count):
    step = 770 / count
    content = b"".join(
        b"BT /F1 0.5 Tf %d %.3f Td (a) Tj ET " % (50 + k % 7, 780 - k * step) for k in range(count)
    )
    return page(content, b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")


def stacked(count):
    content = b"BT /F1 24 Tf 20 200 Td <" + b"0001" * count + b"> Tj ET"
    font = b"<< /Type /Font /Subtype /Type0 /BaseFont /Helvetica /Encoding /Identity-H /DescendantFonts [6 0 R] "
    font += b"/ToUnicode 7 0 R >>"
    return page(content, font, (b"", b"\0\0\0\1\0\1\1\0"), (b"/Filter /FlateDecode", zlib.compress(TO_UNICODE)))


def seconds(path, folder):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    # A new output file each time: the program appends to one that exists.
    (folder / "out.txt").unlink(missing_ok=True)
    subprocess.run([str(PROGRAM), "-o", str(folder / "out.txt"), str(path)], check=False, capture_output=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime


def main():
    with tempfile.TemporaryDirectory() as name:
        folder = Path(name)
        for kind, draw, counts in (("lines", lines, LINE_COUNTS), ("stacked", stacked, GLYPH_COUNTS)):
            for count in counts:
                path = folder / f"{kind}-{count}.pdf"
                path.write_bytes(draw(count))
                print(f"{kind:8} {count:7}  {seconds(path, folder):6.2f} s")


if __name__ == "__main__":
    main()

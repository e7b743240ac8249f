"""Reads glibc's charmaps (Debian package locales)."""

import gzip
import re
from pathlib import Path

FOLDER = Path("/usr/share/i18n/charmaps")
ENTRY = re.compile(r"^(%IRREVERSIBLE%)?<U(\w+)>(?:\.\.<U(\w+)>)?\s+((?:/x\w\w)+)", re.MULTILINE)


def read_charmap(name):
    """Yields (code point, bytes, whether the mapping holds in both directions)."""
    text = gzip.decompress((FOLDER / f"{name}.gz").read_bytes()).decode("latin-1")
    for one_way, first, last, code in ENTRY.findall(text.split("END CHARMAP")[0]):
        code = bytes.fromhex(code.replace("/x", ""))
        for step in range(int(last or first, 16) - int(first, 16) + 1):
            yield int(first, 16) + step, code[:-1] + bytes([code[-1] + step]), not one_way

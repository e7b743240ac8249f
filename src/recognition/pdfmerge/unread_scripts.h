// Which text of a PDF page recognition can judge: it reads only the scripts of the page's languages, and in any other
// it reads letters of its own scripts that say nothing of the text, such as Latin garbage over Arabic on a page read
// in English.
#pragma once

#include <cstdint>
#include <span>
#include <utility>

namespace velmora {

class CPage;
class CVoteRes;

// Whether one of the page's languages writes a script (a value under kUniScriptMask). Latin letters, digits and the
// common signs are read on every page.
bool PageReadsScript(const CPage& page, uint32_t script);

enum class UnreadScripts {
  kEastAsian,  // ideographs, kana and Hangul
  kAny,
};

// Whether most letters of the runs [first, end) of PDF objects, of those that have a script, are written in one of
// `which` that none of the page's languages writes: recognition cannot give that text, so what it reads there is no
// evidence against the text layer.
bool WrittenBeyondPageLanguages(const CVoteRes& pdf, std::span<const std::pair<int, int>> runs, UnreadScripts which);

}  // namespace velmora

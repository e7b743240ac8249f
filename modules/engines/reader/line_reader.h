#pragma once

#include <string>
#include <vector>

#include "engines/reader/lines.h"
#include "engines/reader/recognizer.h"

namespace velmora::reader {

// What may be written in a zone.
struct Alphabet {
  bool Allows(char16_t code) const;

  std::string languages;      // as RecognizeLine takes them
  int scripts = 0;            // the script groups of those languages, SCRIPT_LATIN and the others
  std::u16string characters;  // sorted; empty allows all
};

// Drops the quotation marks that the recogniser read in the white framed around a stretch of a line, before its first
// ink or after its last, where there are none: it reads one there most often at the start of a line in a heavy or
// slanted face. Likewise the full stops and commas that it read after the last ink: in the white beyond a line's last
// word it reads one now and then, most often in small print, and a mark that is printed has its ink inside the
// stretch. `ink` is the box of the stretch's ink on the page.
void DropMarksBesideInk(std::vector<Symbol>& symbols, const RECT& ink);

// The characters of a line, with their boxes. One that the alphabet cannot spell is rejected.
std::vector<Symbol> ReadLine(const TextLine& line, const Alphabet& alphabet, Rendering rendering,
                             const GraySource& gray);

}  // namespace velmora::reader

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
  std::u16string characters;  // sorted; empty allows all
};

// The characters of a line, with their boxes. One that the alphabet cannot spell is rejected.
std::vector<Symbol> ReadLine(const TextLine& line, const Alphabet& alphabet, Rendering rendering,
                             const GraySource& gray);

}  // namespace velmora::reader

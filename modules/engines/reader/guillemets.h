// Opening double quotes that the recogniser reads as guillemets.
#pragma once

#include <span>

#include "engines/reader/line_reader.h"
#include "engines/reader/recognizer.h"

namespace velmora::reader {

// Some faces set an opening double quote well apart from its word, and the recogniser reads it as a guillemet:
// "« Jamais" or "«Their" for "“Jamais" and "“Their". Guillemets pair with guillemets, and quotations that open with
// one close with one. A page that closes its quotations with a double quote and holds no closing guillemet anywhere
// opened them with double quotes, and its opening guillemets are those quotes. The marks are counted over all the
// page's readings before any of them is mended.
class GuillemetsOfPage {
 public:
  void Add(char16_t code);
  void Add(std::span<const Symbol> symbols);
  // Whether the page's opening guillemets stand for opening double quotes.
  bool AreOpeningQuotes() const;

 private:
  bool closing_guillemet_ = false;
  bool closing_double_quote_ = false;
};

// Reads each opening guillemet of `symbols`, the reading of one line, as the opening double quote, where the alphabet
// holds it; the guillemet becomes its first alternative. A quote so read joins its word as the line's other opening
// quotes do where a thin space sets it off, "« Long" becoming "“Long".
void ReadGuillemetsAsOpeningQuotes(std::span<Symbol> symbols, const Alphabet& alphabet);

}  // namespace velmora::reader

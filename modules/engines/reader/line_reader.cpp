#include "engines/reader/line_reader.h"

#include <velmora/letters.h>

#include <algorithm>

#include "engines/reader/letter_boxes.h"
#include "support/text.h"

namespace velmora::reader {
namespace {

// Characters, and the plain ones that are written for them where they are not to be had.
constexpr std::u16string_view kFancy = u"‘’‚“”„–—éÉ";
constexpr std::u16string_view kPlain = u"'',\"\"\"--eE";
static_assert(kFancy.size() == kPlain.size());

char16_t PlainForm(char16_t code, const Alphabet& alphabet) {
  const size_t place = kFancy.find(code);
  return place == kFancy.npos || alphabet.Allows(code) ? code : kPlain[place];
}

// False when a symbol stays outside the alphabet.
bool FitToAlphabet(std::vector<Symbol>& symbols, const Alphabet& alphabet) {
  bool all_fit = true;
  for (Symbol& symbol : symbols) {
    symbol.code = PlainForm(symbol.code, alphabet);
    std::erase_if(symbol.alternatives, [&](char16_t other) { return other == symbol.code || !alphabet.Allows(other); });
    if (alphabet.Allows(symbol.code)) continue;
    symbol.code = CODE_REJECTED;
    all_fit = false;
  }
  return all_fit;
}

std::string WhitelistOf(const Alphabet& alphabet) {
  std::u16string characters = alphabet.characters + u' ';
  for (const char16_t fancy : kFancy) {
    if (alphabet.Allows(PlainForm(fancy, alphabet))) characters += fancy;
  }
  return ToUtf8(characters);
}

}  // namespace

bool Alphabet::Allows(char16_t code) const {
  return characters.empty() || std::ranges::binary_search(characters, code);
}

std::vector<Symbol> ReadLine(const TextLine& line, const Alphabet& alphabet, Rendering rendering,
                             const GraySource& gray) {
  std::vector<Symbol> symbols;
  for (const Stretch& stretch : StretchesOf(line)) {
    const LineImage image = RenderLine(line, stretch, rendering, gray);
    std::vector<Symbol> read = RecognizeLine(image, alphabet.languages, {});
    // A whitelist spoils the recogniser's confidences, so it is given one only when it has strayed.
    if (!FitToAlphabet(read, alphabet)) {
      std::vector<Symbol> confined = RecognizeLine(image, alphabet.languages, WhitelistOf(alphabet));
      FitToAlphabet(confined, alphabet);
      if (!confined.empty()) read = std::move(confined);
    }
    symbols.insert(symbols.end(), read.begin(), read.end());
  }
  SnapToInk(line, symbols);
  return symbols;
}

}  // namespace velmora::reader

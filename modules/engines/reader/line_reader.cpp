#include "engines/reader/line_reader.h"

#include <velmora/letters.h>

#include <algorithm>

#include "engines/reader/letter_boxes.h"
#include "support/text.h"
#include "text/characters/classify.h"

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

// A double quote is printed as two single ones side by side, and the recogniser often reads it so. Two of a kind
// within a word, with no space read between them, stand for the double one, where the zone may hold it.
constexpr std::u16string_view kSingleQuotes = u"‘’‚'";
constexpr std::u16string_view kDoubleQuotes = u"“”„\"";
static_assert(kSingleQuotes.size() == kDoubleQuotes.size());

void JoinQuotePairs(std::vector<Symbol>& symbols, const Alphabet& alphabet) {
  for (size_t i = 0; i + 1 < symbols.size(); ++i) {
    Symbol &first = symbols[i], &second = symbols[i + 1];
    const size_t kind = kSingleQuotes.find(first.code);
    if (kind == kSingleQuotes.npos || second.code != first.code || second.starts_word) continue;
    if (!alphabet.Allows(PlainForm(kDoubleQuotes[kind], alphabet))) continue;
    first.code = kDoubleQuotes[kind];
    first.alternatives.clear();
    first.uncertainty = std::max(first.uncertainty, second.uncertainty);
    first.rough_centre = (first.rough_centre + second.rough_centre) / 2;
    symbols.erase(symbols.begin() + static_cast<std::ptrdiff_t>(i) + 1);
  }
}

// The recogniser's Greek data holds the micro sign beside the small mu and gives either for the letter. Within a word
// of Greek letters it is the letter: the sign stands before the Latin letters of a unit.
constexpr char16_t kMicroSign = u'\u00B5', kSmallMu = u'\u03BC';

bool IsGreekLetter(char16_t code) {
  const uint32_t kind = classifyUni(code);
  return code != kMicroSign && (kind & kUniScriptMask) == kUniGreek && (kind & kUniLetter);
}

void ReadMuInGreekWords(std::vector<Symbol>& symbols, const Alphabet& alphabet) {
  if (!alphabet.Allows(kSmallMu)) return;
  for (size_t i = 0; i < symbols.size(); ++i) {
    if (symbols[i].code != kMicroSign) continue;
    const bool greek_before = i > 0 && !symbols[i].starts_word && IsGreekLetter(symbols[i - 1].code);
    const bool greek_after =
        i + 1 < symbols.size() && !symbols[i + 1].starts_word && IsGreekLetter(symbols[i + 1].code);
    if (greek_before || greek_after) symbols[i].code = kSmallMu;
  }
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
    JoinQuotePairs(read, alphabet);
    ReadMuInGreekWords(read, alphabet);
    // A whitelist spoils the recogniser's confidences, so it is given one only when it has strayed.
    if (!FitToAlphabet(read, alphabet)) {
      std::vector<Symbol> confined = RecognizeLine(image, alphabet.languages, WhitelistOf(alphabet));
      JoinQuotePairs(confined, alphabet);
      ReadMuInGreekWords(confined, alphabet);
      FitToAlphabet(confined, alphabet);
      if (!confined.empty()) read = std::move(confined);
    }
    symbols.insert(symbols.end(), read.begin(), read.end());
  }
  SnapToInk(line, symbols);
  return symbols;
}

}  // namespace velmora::reader

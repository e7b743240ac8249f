#include "engines/reader/worn_letters.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "engines/reader/references.h"
#include "support/unicode.h"
#include "text/characters/classify.h"

namespace velmora::reader {
namespace {

// The fewest letters of a run that a swap may mend.
constexpr size_t kLeastLettersToMend = 4;

// The pairs of small letters that the recogniser takes for each other: the one read, and the one it may stand for. A c
// and an e, one closed or opened; a b whose bowl worn type opens at the foot, as an h, and an h whose arch heavy print
// fills, as a b.
struct LookAlike {
  char16_t read;
  char16_t meant;
};
constexpr LookAlike kWornLookAlikes[] = {{u'e', u'c'}, {u'c', u'e'}, {u'h', u'b'}, {u'b', u'h'}};

bool IsLatinLetter(char16_t code) { return isalpha_uni(code) && (classifyUni(code) & kUniScriptMask) == kUniLatin; }

std::u16string TextOf(std::span<const Symbol> symbols) {
  std::u16string text;
  for (const Symbol& symbol : symbols) text += symbol.code;
  return text;
}

// Whether the run of letters ends the line with a hyphen after it: the first piece of a word that goes on below.
bool IsBrokenAtLineEnd(std::span<const Symbol> symbols, size_t end) {
  return end + 1 == symbols.size() && (symbols[end].code == u'-' || symbols[end].code == u'\u00AD');
}

// Whether the recogniser, doubting the symbol, took it likeliest for another letter than `meant`: "cide" with a t
// beside its c, for "tide". Such a run may be misread otherwise, and the other readings of the line tell.
bool DoubtedForAnother(const Symbol& symbol, char16_t meant) {
  return !symbol.alternatives.empty() && symbol.alternatives.front() != meant &&
         isalpha_uni(symbol.alternatives.front());
}

// The one look-alike swap that makes the run a known word, as its place in the run and the letter meant; nothing
// where there is none or more than one. The run's last letter stays: the ends of words tell languages apart, and a
// zone of one language holds words of others, as a French "Italie" or "Académie" in English text, which would read
// "Italic" and "Academic".
std::optional<std::pair<size_t, char16_t>> OneSwapThatIsKnown(std::span<const Symbol> run, const KnownWord& known) {
  std::u16string text = TextOf(run);
  std::optional<std::pair<size_t, char16_t>> found;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    for (const LookAlike& look_alike : kWornLookAlikes) {
      if (text[i] != look_alike.read || DoubtedForAnother(run[i], look_alike.meant)) continue;
      text[i] = look_alike.meant;
      const bool makes_known = known(text);
      text[i] = look_alike.read;
      if (!makes_known) continue;
      if (found) return std::nullopt;
      found = {i, look_alike.meant};
    }
  }
  return found;
}

bool HasLookAlike(std::u16string_view text) {
  return std::ranges::any_of(kWornLookAlikes, [&](const LookAlike& look_alike) {
    return text.find(look_alike.read) != std::u16string_view::npos;
  });
}

// Whether the recogniser was unsure of a letter of the run, or considered another beside it.
bool IsDoubtful(std::span<const Symbol> run) {
  return std::ranges::any_of(
      run, [](const Symbol& symbol) { return symbol.uncertainty >= kDoubtfulGrade || !symbol.alternatives.empty(); });
}

void MendRun(std::span<Symbol> run, const KnownWord& known, Doubted doubted) {
  const std::u16string text = TextOf(run);
  if (!HasLookAlike(text) || (doubted == Doubted::kLeftToLaterReadings && IsDoubtful(run)) || known(text)) return;
  const auto swap = OneSwapThatIsKnown(run, known);
  if (!swap) return;
  Symbol& symbol = run[swap->first];
  symbol.alternatives = std::u16string(1, symbol.code);
  symbol.code = swap->second;
}

bool IsGreekLetter(char16_t code) { return isalpha_uni(code) && (classifyUni(code) & kUniScriptMask) == kUniGreek; }

// The letters that the recogniser reads for the ligature of omicron and upsilon, which Greek faces of the old style
// set in the place of the two letters, and the letters that the ligature stands for: the accent that it read over the
// ligature may be the ligature's own, or a stroke of its shape.
struct Ligature {
  char16_t read;
  std::u16string_view meant;
};
constexpr Ligature kOuLigatures[] = {{u'α', u"ου"}, {u'ά', u"ού"}, {u'ά', u"ου"},
                                     {u'η', u"ου"}, {u'ή', u"ού"}, {u'ή', u"ου"}};

// The one ligature read as a letter that makes the run a known word, as its place in the run and the letters meant;
// nothing where there is none or more than one. Where the dictionaries know the word with the accent and without it
// ("πού", "που"), the accent read stays.
std::optional<std::pair<size_t, std::u16string_view>> OneLigatureThatIsKnown(std::span<const Symbol> run,
                                                                             const KnownWord& known) {
  const std::u16string text = TextOf(run);
  std::optional<std::pair<size_t, std::u16string_view>> found;
  for (size_t i = 0; i < text.size(); ++i) {
    for (const Ligature& ligature : kOuLigatures) {
      if (text[i] != ligature.read) continue;
      const std::u16string written = text.substr(0, i) + std::u16string(ligature.meant) + text.substr(i + 1);
      if (!known(written)) continue;
      if (found && found->first != i) return std::nullopt;
      if (!found) found = {i, ligature.meant};
    }
  }
  return found;
}

// Runs of the letters for which `is_letter` holds, that stand as whole words: `mend` is given each.
template <typename IsLetter, typename Mend>
void ForEachWholeRun(std::vector<Symbol>& symbols, IsLetter is_letter, size_t least_letters, Mend mend) {
  for (size_t first = 0; first < symbols.size();) {
    if (!is_letter(symbols[first].code)) {
      ++first;
      continue;
    }
    size_t end = first + 1;
    while (end < symbols.size() && !symbols[end].starts_word && is_letter(symbols[end].code)) ++end;
    const bool whole_letters = end == symbols.size() || symbols[end].starts_word || !isalpha_uni(symbols[end].code);
    const bool begins_apart = first == 0 || symbols[first].starts_word || !isalpha_uni(symbols[first - 1].code);
    if (end - first >= least_letters && whole_letters && begins_apart && !IsBrokenAtLineEnd(symbols, end))
      end = first + mend(first, end - first);
    first = end;
  }
}

bool IsCyrillicLetter(char16_t code) {
  return isalpha_uni(code) && (classifyUni(code) & kUniScriptMask) == kUniCyrillic;
}

// The Cyrillic letters whose hairline bar a light face or a thin print loses whole, each with the letter read then.
constexpr LookAlike kBarlessLetters[] = {{u'п', u'н'}, {u'П', u'Н'}};
// The most letters of a word that are tried with and without their bars: each doubles the words tried.
constexpr size_t kMostBarsTried = 6;

// The one choice of the letters read for barless ones that, given back their bars, makes the run a known word; nothing
// where none or more than one does. Each choice is a set of bits over the places in `places`.
std::optional<unsigned> OneChoiceOfBarsThatIsKnown(std::u16string text, std::span<const size_t> places,
                                                   const KnownWord& known) {
  std::optional<unsigned> found;
  for (unsigned choice = 1; choice < (1u << places.size()); ++choice) {
    std::u16string written = text;
    for (size_t k = 0; k < places.size(); ++k) {
      if (!(choice & (1u << k))) continue;
      for (const LookAlike& barless : kBarlessLetters) {
        if (written[places[k]] == barless.read) written[places[k]] = barless.meant;
      }
    }
    if (!known(written)) continue;
    if (found) return std::nullopt;
    found = choice;
  }
  return found;
}

}  // namespace

void ReadBarlessCyrillicLetters(std::vector<Symbol>& symbols, const KnownWord& known) {
  constexpr size_t kLeastLetters = 2;
  ForEachWholeRun(symbols, IsCyrillicLetter, kLeastLetters, [&](size_t first, size_t count) {
    const std::span<Symbol> run = std::span(symbols).subspan(first, count);
    const std::u16string text = TextOf(run);
    std::vector<size_t> places;
    for (size_t i = 0; i < text.size(); ++i) {
      if (std::ranges::any_of(kBarlessLetters, [&](const LookAlike& barless) { return text[i] == barless.read; }))
        places.push_back(i);
    }
    if (places.empty() || places.size() > kMostBarsTried || known(text)) return count;
    const auto choice = OneChoiceOfBarsThatIsKnown(text, places, known);
    if (!choice) return count;
    for (size_t k = 0; k < places.size(); ++k) {
      if (!(*choice & (1u << k))) continue;
      Symbol& symbol = run[places[k]];
      for (const LookAlike& barless : kBarlessLetters) {
        if (symbol.code != barless.read) continue;
        symbol.alternatives = std::u16string(1, symbol.code);
        symbol.code = barless.meant;
        break;
      }
    }
    return count;
  });
}

void ReadGreekLigatures(std::vector<Symbol>& symbols, const KnownWord& known) {
  constexpr size_t kLeastLetters = 3;  // a short word misread otherwise, as "τή" for "1η", is one of the ligature's too
  ForEachWholeRun(symbols, IsGreekLetter, kLeastLetters, [&](size_t first, size_t count) {
    const std::span<const Symbol> run = std::span(symbols).subspan(first, count);
    if (known(TextOf(run))) return count;
    const auto ligature = OneLigatureThatIsKnown(run, known);
    if (!ligature) return count;
    // The two letters share the ligature's box, each taking its half.
    const size_t at = first + ligature->first;
    Symbol second = symbols[at];
    Symbol& omicron = symbols[at];
    omicron.code = ligature->second[0];
    const int middle = (omicron.box.left + omicron.box.right) / 2;
    if (!IsEmpty(omicron.box)) omicron.box.right = middle, second.box.left = middle;
    if (!IsEmpty(omicron.body))
      omicron.body.right = std::min(omicron.body.right, middle), second.body.left = std::max(second.body.left, middle);
    second.code = ligature->second[1];
    second.starts_word = false;
    symbols.insert(symbols.begin() + static_cast<std::ptrdiff_t>(at) + 1, second);
    return count + 1;
  });
}

void ReadWornLookAlikes(std::vector<Symbol>& symbols, const KnownWord& known, Doubted doubted) {
  ForEachWholeRun(symbols, IsLatinLetter, kLeastLettersToMend, [&](size_t first, size_t count) {
    MendRun(std::span(symbols).subspan(first, count), known, doubted);
    return count;
  });
}

}  // namespace velmora::reader

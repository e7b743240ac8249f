#include "engine/arabic/known_words.h"

#include <algorithm>
#include <string>

#include "engine/arabic/fix_context.h"
#include "page/letters/letter.h"
#include "page/letters/letter_lines.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "spell/spell.h"
#include "spell/spell_settings.h"

namespace velmora {
namespace {

constexpr size_t kLongestKnownWord = 63;

using Range = LetterLine;

// The words of a line: the runs of letters that are not spaces.
std::vector<Range> WordsOf(std::span<const LETTER> letters, Range line) {
  std::vector<Range> words;
  for (size_t i = line.first; i < line.end;) {
    if (IsSpace(letters[i])) {
      ++i;
      continue;
    }
    const size_t first = i;
    while (i < line.end && !IsSpace(letters[i])) ++i;
    words.push_back({first, i});
  }
  return words;
}

bool SameCodes(std::span<const LETTER> a, std::span<const LETTER> b) {
  return std::ranges::equal(a, b, {}, &LETTER::code, &LETTER::code);
}

std::span<const LETTER> Part(std::span<const LETTER> letters, Range range) {
  return letters.subspan(range.first, range.end - range.first);
}

bool IsArabicLetter(const LETTER& letter) { return IsArabicLetterCode(letter.code); }

// A part of a word that holds one letter: no word stands so apart (see ArabicLexicon::Knows).
bool IsLoneLetter(std::span<const LETTER> word) { return std::ranges::count_if(word, IsArabicLetter) == 1; }

// The fewest letters of a part of a word that stands as a word of its own where the speller knows it: the speller
// takes many pieces of two letters for words.
constexpr int kLettersOfAWholeWord = 3;

bool IsWholeWord(std::span<const LETTER> word) {
  return std::ranges::count_if(word, IsArabicLetter) >= kLettersOfAWholeWord;
}

}  // namespace

ArabicLexicon::ArabicLexicon(CPage& page) : speller_(sts_SpellEnabled ? page.GetHCHK() : nullptr) {}

std::optional<bool> ArabicLexicon::Knows(std::span<const LETTER> word) const {
  if (!speller_) return std::nullopt;
  std::u16string text;
  for (auto letter = word.rbegin(); letter != word.rend(); ++letter) {
    if (IsArabicLetter(*letter)) text += letter->code;
  }
  if (text.empty()) return std::nullopt;
  // Arabic writes no word of one letter apart: the conjunctions and prepositions of one letter join the next word, and
  // the speller's own verdict on a lone letter says nothing.
  if (text.size() == 1 || text.size() > kLongestKnownWord) return false;
  int verdict = kVerdictUnjudged;
  if (ChkLangWord(speller_, LANG_ARA, text.c_str(), &verdict, nullptr) != REC_OK) return std::nullopt;
  return verdict > kVerdictUnjudged;
}

std::optional<bool> ArabicLexicon::KnowsWritten(std::u16string_view word) const {
  if (!speller_) return std::nullopt;
  if (word.empty() || word.size() > kLongestKnownWord) return false;
  const std::u16string text(word);
  int verdict = kVerdictUnjudged;
  if (ChkEngineWord(speller_, text.c_str(), &verdict, nullptr, 0, nullptr) != REC_OK) return std::nullopt;
  return verdict > kVerdictUnjudged;
}

LetterSnapshot TakeSnapshot(const CLetterCont& letters) { return {letters.begin(), letters.end()}; }

void KeepKnownWords(const ArabicLexicon& lexicon, const LetterSnapshot& before, CLetterCont& letters) {
  const std::span<const LETTER> after = letters.Letters();
  const std::vector<Range> old_lines = LinesOfLetters(before), new_lines = LinesOfLetters(after);
  if (old_lines.size() != new_lines.size()) return;
  std::vector<LETTER> kept;
  kept.reserve(after.size());
  bool restored = false;
  for (size_t line = 0; line < new_lines.size(); ++line) {
    const std::vector<Range> old_words = WordsOf(before, old_lines[line]), new_words = WordsOf(after, new_lines[line]);
    size_t next = new_lines[line].first;
    if (old_words.size() == new_words.size()) {
      for (size_t word = 0; word < new_words.size(); ++word) {
        const std::span<const LETTER> was = Part(before, old_words[word]), is = Part(after, new_words[word]);
        if (SameCodes(was, is) || lexicon.Knows(was) != true || lexicon.Knows(is) != false) continue;
        kept.insert(kept.end(), after.begin() + next, after.begin() + new_words[word].first);
        kept.insert(kept.end(), was.begin(), was.end());
        next = new_words[word].end;
        restored = true;
      }
    }
    kept.insert(kept.end(), after.begin() + next, after.begin() + new_lines[line].end);
  }
  if (restored) letters.Attach(std::move(kept));
}

void KeepKnownWordSpaces(const ArabicLexicon& lexicon, const LetterSnapshot& before, CLetterCont& letters) {
  const std::span<const LETTER> after = letters.Letters();
  // The spacing rules keep every other letter: the two arrays hold the same letters, with spaces between them.
  std::vector<size_t> old_places, new_places;
  for (size_t i = 0; i < before.size(); ++i) {
    if (!IsSpace(before[i])) old_places.push_back(i);
  }
  for (size_t i = 0; i < after.size(); ++i) {
    if (!IsSpace(after[i])) new_places.push_back(i);
  }
  if (old_places.size() != new_places.size() ||
      !std::ranges::equal(
          old_places, new_places, {}, [&](size_t i) { return before[i].code; },
          [&](size_t i) { return after[i].code; })) {
    return;
  }
  const size_t count = old_places.size();
  // Whether a line ends after the m-th letter, and whether a space stands between it and the next letter of its line.
  const auto line_ends = [count](std::span<const LETTER> array, const std::vector<size_t>& places, size_t m) {
    if (m + 1 >= count) return true;
    return std::any_of(array.begin() + places[m], array.begin() + places[m + 1], EndsLine);
  };
  const auto spaced = [&](std::span<const LETTER> array, const std::vector<size_t>& places, size_t m) {
    return !line_ends(array, places, m) && places[m + 1] > places[m] + 1;
  };
  const auto word_end = [&](std::span<const LETTER> array, const std::vector<size_t>& places, size_t m) {
    return line_ends(array, places, m) || places[m + 1] > places[m] + 1;
  };
  // The letters m..n of the old array as one word, with the spaces between them left out.
  const auto word_of = [&](size_t m, size_t n) {
    std::vector<LETTER> word;
    for (size_t i = m; i <= n; ++i) word.push_back(before[old_places[i]]);
    return word;
  };
  const auto start_of = [&](size_t m) {
    while (m > 0 && !word_end(before, old_places, m - 1)) --m;
    return m;
  };
  const auto end_of = [&](size_t m) {
    while (!word_end(before, old_places, m)) ++m;
    return m;
  };
  // For each letter, whether the old space after it comes back, or the new one goes.
  std::vector<uint8_t> undo(count, 0);
  bool changed = false;
  for (size_t m = 0; m + 1 < count; ++m) {
    const bool was = spaced(before, old_places, m), is = spaced(after, new_places, m);
    if (was == is || line_ends(before, old_places, m) || line_ends(after, new_places, m)) continue;
    if (was) {
      const size_t first = start_of(m), last = end_of(m + 1);
      const std::vector<LETTER> left = word_of(first, m), right = word_of(m + 1, last), joined = word_of(first, last);
      // A known word that the rules join to a misread one beside it ("كتابيرر لكل") becomes part of an unknown word
      // as surely as two known words do.
      const bool left_known = lexicon.Knows(left) == true, right_known = lexicon.Knows(right) == true;
      undo[m] = lexicon.Knows(joined) == false && ((left_known && right_known) || (left_known && IsWholeWord(left)) ||
                                                   (right_known && IsWholeWord(right)));
    } else {
      const size_t first = start_of(m), last = end_of(m);
      const std::vector<LETTER> left = word_of(first, m), right = word_of(m + 1, last);
      // The speller takes many pieces of two letters for words, so that both parts of a split known word may pass. A
      // split shows a word boundary only where it makes two known words: the gap after a letter that never joins the
      // next one stands inside words too, and a piece that the speller does not know, such as a word with a misread
      // mark joined to it, tells nothing of where that word ends. The recogniser's reading then stands.
      undo[m] = lexicon.Knows(word_of(first, last)) == true || IsLoneLetter(left) || IsLoneLetter(right) ||
                lexicon.Knows(left) == false || lexicon.Knows(right) == false;
    }
    changed = changed || undo[m];
  }
  if (!changed) return;
  std::vector<LETTER> kept;
  kept.reserve(std::max(before.size(), after.size()));
  for (size_t m = 0; m < count; ++m) {
    kept.push_back(after[new_places[m]]);
    const size_t next = m + 1 < count ? new_places[m + 1] : after.size();
    if (!undo[m]) {
      kept.insert(kept.end(), after.begin() + new_places[m] + 1, after.begin() + next);
    } else if (!spaced(after, new_places, m)) {
      const size_t old_next = old_places[m + 1];
      kept.insert(kept.end(), before.begin() + old_places[m] + 1, before.begin() + old_next);
    }
  }
  // Spaces before the first letter stay as the rules left them.
  kept.insert(kept.begin(), after.begin(), after.begin() + (count ? new_places[0] : after.size()));
  letters.Attach(std::move(kept));
}

}  // namespace velmora

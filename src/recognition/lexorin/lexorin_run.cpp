/*
 * Holds the edit list through which checks change a run of letters, together with the word walk
 * and the character counts. Edits are recorded with positions in the unedited run, and
 * LexorinApplyEdits later carries them out in recording order on a copy, moving the later
 * positions as the copy grows or shrinks. The run itself is only read.
 */
#include "recognition/lexorin/lexorin_run.h"

#include <velmora/characters.h>

#include <algorithm>

namespace velmora {

// Empty `characters` do not delete anything: NewLetters then puts in the template letter as it is.
void LexorinAddCharEdit(LexorinEditList& edits, int position, int count, std::u16string_view characters,
                        const LETTER& letter_template) {
  edits.push_back({position, count, std::u16string(characters), {letter_template}, false});
}

void LexorinAddLetterEdit(LexorinEditList& edits, int position, int count, std::span<const LETTER> letters) {
  edits.push_back({position, count, {}, {letters.begin(), letters.end()}, false});
}

// A position in the middle of a word first walks back to the word's start. With four letters where
// the second and the fourth end words, position 3 returns 2 and moves to 4. At the end of the run
// the position stays at Count(), so a caller has to stop there.
int LexorinNextWord(const LexorinWord& word, int& position) {
  int first = std::min(position, word.Count());
  while (first > 0 && !EndsWord(word.letters[first - 1])) --first;
  int last = position;
  while (last < word.Count() && !EndsWord(word.letters[last])) ++last;
  position = std::min(last + 1, word.Count());
  return first;
}

namespace {

// The letters that an edit puts in place of those it replaces.
std::vector<LETTER> NewLetters(const LexorinEdit& edit) {
  if (edit.characters.empty()) return edit.templates;
  std::vector<LETTER> made;
  for (const char16_t code : edit.characters) {
    // Each new letter copies the whole template, its box included, and differs only in its code
    // and, before the last, its layout.
    LETTER letter = edit.templates.front();
    letter.code = code;
    // Only the last letter keeps the ends of word and line.
    if (!made.empty()) made.back().layout = 0;
    made.push_back(letter);
  }
  return made;
}

}  // namespace

bool LexorinApplyEdits(std::vector<LETTER>& copy, LexorinEditList& edits, const LexorinWord& run) {
  copy.assign(run.letters.begin(), run.letters.end());
  std::vector<int> shifts(edits.size(), 0);
  for (size_t i = 0; i < edits.size(); ++i) {
    LexorinEdit& edit = edits[i];
    edit.applied = false;
    // Checked against the unedited run, since that is what recorded positions refer to.
    if (edit.position < 0 || edit.count < 0 || edit.position + edit.count > run.Count()) return false;
    if (edit.count > 0 && LexorinLetterKind(run.letters[edit.position]) !=
                              LexorinLetterKind(run.letters[edit.position + edit.count - 1])) {
      return false;
    }
    // An edit has to supply at least one letter, so dropping a letter means replacing it together
    // with a neighbour that is given back.
    if (edit.templates.empty()) return false;
    const int place = edit.position + shifts[i];
    // The shifted place is checked again, because earlier edits may have shortened the copy.
    if (place < 0 || place + edit.count > static_cast<int>(copy.size())) return false;
    edit.applied = true;
    const std::vector<LETTER> made = NewLetters(edit);
    copy.insert(copy.begin() + place + edit.count, made.begin(), made.end());
    copy.erase(copy.begin() + place, copy.begin() + place + edit.count);
    const int change = static_cast<int>(made.size()) - edit.count;
    if (change == 0) continue;
    for (size_t later = i + 1; later < edits.size(); ++later) {
      // Only edits at or past the replaced letters move. If one letter at 2 becomes two, an edit
      // recorded at 5 lands at 6, while one recorded at 1 stays.
      if (edits[later].position >= edit.position + edit.count) shifts[later] += change;
    }
  }
  return true;
}

namespace {

bool IsBullet(char16_t c) {
  constexpr std::u16string_view kBullets = u"\u2022\u25AA\u2751\u2756\u27A2\u2713\u2666\u25A0\u25CA";
  return kBullets.find(c) != std::u16string_view::npos;
}

}  // namespace

LexorinStats LexorinCharStats(std::u16string_view text) {
  LexorinStats stats{};
  for (const char16_t c : text) {
    if (ChrUIsAlpha(c)) {
      ++stats[kStatLetters];
      // Bits are tested, not ranges, and 0x400 goes first: U+0416 counts there, U+03A9 under
      // 0x300.
      if ((c & 0x400) != 0) {
        ++stats[kStatLettersWith0x400];
      } else if ((c & 0x300) == 0x300) {
        ++stats[kStatLettersWith0x300];
      }
      if (ChrUIsUpper(c)) ++stats[kStatUppers];
      // Adds to the counts above: a "C" counts as a letter, an upper-case letter and a Roman
      // numeral.
      if (std::u16string_view(u"CDILMVX").find(c) != std::u16string_view::npos) ++stats[kStatRomans];
      continue;
    }
    if (ChrUIsDigit(c)) {
      ++stats[kStatDigits];
      if (c == u'1') ++stats[kStatOnes];
      continue;
    }
    switch (c) {
      case u'\uFFFD': ++stats[kStatRejects]; break;
      case u'.': ++stats[kStatFullStops]; break;
      case u',': ++stats[kStatCommas]; break;
      case u'(':
      case u')':
      case u'[':
      case u']':
      case u'{':
      case u'}': ++stats[kStatBrackets]; break;
      case u'-': ++stats[kStatHyphens]; break;
      case u'_': ++stats[kStatUnderscores]; break;
      case u'$':
      case u'\u00A3': ++stats[kStatCurrencies]; break;
      case u'\u20AC': ++stats[kStatEuros]; break;
      case u'/': ++stats[kStatSlashes]; break;
      case u'%': ++stats[kStatPercents]; break;
      case u'\u00BA': ++stats[kStatOrdinals]; break;
      case u'\'': ++stats[kStatApostrophes]; break;
      default:
        if (c != u' ' && !IsBullet(c) && ChrUIsMisc(c)) ++stats[kStatSymbols];
    }
  }
  return stats;
}

}  // namespace velmora

// Words of the page's letters, and the words of the next text line that each one overlaps.
#include <velmora/characters.h>
#include <velmora/errors.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "core/settings/keys/layout.h"
#include "layout/tables/ng_words.h"
#include "page/letters/letter_store.h"

namespace velmora {
namespace {

// Turns the page's letters into words and links each word to words of the next text line in its
// zone. One forward pass gathers letters until a layout mark, a blank, a jump in position or a
// letter that takes no part ends the word, and chains the word to the one before it on the line.
// The linking pass reads the line and zone numbers given by that first pass, so it must run
// second. The entry point for word boxes runs the first pass alone, on a table record of its own.
constexpr char16_t kSpace = u' ';
constexpr char16_t kObject = u'\uFFFC';
constexpr int kMinPartyLength = 7;
constexpr int kPartyCompared = 9;
// The count must exceed this, so seven of the nine leading letters have to agree: "Defendent"
// matches "Defendant" in eight places and is accepted.
constexpr int kPartyMatches = 6;

// The height of a capital or a digit measures the word's characters only where its box stands on its baseline. A text
// layer gives each letter the full body of its font, descent included, which is half as tall again; the letter's size
// above the baseline then tells the character size.
constexpr int kMostDescentShare = 8;  // a box that reaches below its baseline by an eighth of its height hangs there

// A baseline at or above the top of the box, or below its bottom, counts as unknown, and the
// height is then taken as it stands. With a known baseline, a box 24 high may reach 3 below it (8
// * 3 <= 24) but not 4.
bool MeasuresCapital(const LETTER& letter) {
  const bool baseline_known = letter.baseLine > letter.top && letter.baseLine <= Bottom(letter);
  return !baseline_known || kMostDescentShare * (Bottom(letter) - letter.baseLine) <= letter.height;
}

bool IsDash(char16_t code) {
  return code == u'-' || code == u'_' || code == u'\u00AD' || code == u'\u2013' || code == u'\u2014';
}

// The party that a word of seven letters or more names, with a few letters misread.
uint32_t PartyOf(const NGTABLE& table, const NGWORD& word) {
  struct Name {
    std::u16string_view text;
    uint32_t party;
  };
  static constexpr std::array<Name, 4> kNames = {{{u"Plaintiff", kPlaintiff},
                                                  {u"Defendant", kDefendant},
                                                  {u"Petitioner", kPetitioner},
                                                  {u"Respondent", kRespondent}}};
  if (!sts_LegalPleading || word.letterCount < kMinPartyLength) return 0;
  for (const Name& name : kNames) {
    int matches = 0;
    for (int i = 0; i < kPartyCompared; ++i) {
      const int letter = word.firstLetter + i;
      // The letters come from the page's array, not from the word, so a word of seven or eight
      // letters is compared on into what follows it; the bound keeps that inside the array. Case
      // counts: "PLAINTIFF" agrees in its first letter alone.
      if (letter < table.letterCount && table.letters[letter].code == name.text[i]) ++matches;
    }
    if (matches > kPartyMatches) return name.party;
  }
  return 0;
}

class WordBuilder {
 public:
  explicit WordBuilder(NGTABLE& table)
      : table_(table), step_x_(table.resolutionX / 6), step_y_(table.resolutionY / 6) {}

  void Run() {
    int zone = -1, line = 0, previous = kNoIndex;
    for (int i = 0; i < table_.letterCount;) {
      const LETTER& letter = table_.letters[i];
      // A letter that takes no part breaks the chain, so the words on its two sides are not linked
      // to each other; a blank or an object letter leaves the chain whole.
      if (!NgTakesPart(table_, letter)) {
        previous = kNoIndex;
        ++i;
        continue;
      }
      if (letter.code == kSpace) {
        ++i;
        continue;
      }
      if (letter.code == kObject) {
        table_.objectRects.push_back(Box(letter));
        ++i;
        continue;
      }
      // Line numbers start again at 0 in each zone, so a line is identified only by zone and line
      // together.
      if (letter.zone != zone) zone = letter.zone, line = 0, previous = kNoIndex;
      const int stop = BuildWord(i, line, previous);
      // The line end may be marked on the letter where the scan stopped or on the blank right
      // after it. Without the second test the line number would not advance, and the next line's
      // words would chain on to this one.
      const bool ends_line = (table_.letters[stop].layout & POS_LINE_END) ||
                             (stop + 1 < table_.letterCount && table_.letters[stop + 1].code == kSpace &&
                              (table_.letters[stop + 1].layout & POS_LINE_END));
      previous = static_cast<int>(table_.words.size()) - 1;
      if (ends_line) ++line;
      i = stop + 1;
    }
  }

 private:
  // Gathers a word from `first`; returns the letter where the scan stopped.
  int BuildWord(int first, int line, int previous) {
    const LETTER* letters = table_.letters;
    NGWORD word;
    word.rect = Box(letters[first]);
    word.zone = letters[first].zone;
    word.line = line;
    word.firstLetter = first;
    int64_t baseline_sum = 0;
    const bool starts_with_s = letters[first].code == u'S';
    Count(word, letters[first], baseline_sum);
    int taken = 1, last = first, stop = first;
    for (int j = first + 1;; ++j) {
      const LETTER& end = letters[last];
      const bool followed_by_space = last + 1 >= table_.letterCount || letters[last + 1].code == kSpace;
      // The end marks are read from the last letter taken, which lies before j - 1 once an object
      // letter has been passed over. A word end counts only where a blank or the end of the
      // letters follows; otherwise the word runs on.
      if ((end.layout & POS_LINE_END) || ((end.layout & POS_WORD_END) && followed_by_space) ||
          j >= table_.letterCount) {
        stop = last;
        break;
      }
      const LETTER& next = letters[j];
      if (!NgTakesPart(table_, next) || next.code == kSpace) {
        stop = j;
        break;
      }
      if (next.code == kObject) {
        table_.objectRects.push_back(word.rect);
        continue;
      }
      const int half_height = word.Height() / 2;
      // A letter wholly above or below the word parts from it only if it is taller than half the
      // word, so small raised or lowered marks stay in. For a word 20 high, a letter of 10 stays
      // and one of 11 starts a new word.
      const bool off_line = (next.top > word.rect.bottom && next.height > half_height) ||
                            (Bottom(next) < word.rect.top && next.height > half_height);
      if (off_line || (!table_.zoneFlagged && Refused(word, next))) {
        // Stopping at the last letter taken, not at j, makes the caller meet the refused letter
        // again as the start of the next word.
        stop = last;
        break;
      }
      Widen(word.rect, Box(next));
      Count(word, next, baseline_sum);
      ++taken;
      last = j;
    }
    word.letterCount = taken;
    // A leading S that is the only alphabetic character of three or more is not counted as one:
    // "S125" ends with no alphabetic characters and three digits, while "S1" keeps its one.
    if (word.alphaCount == 1 && word.letterCount > 2 && starts_with_s) word.alphaCount = 0;
    word.baseline = static_cast<int>(baseline_sum / taken);
    if (const uint32_t party = PartyOf(table_, word)) {
      word.flags |= party;
      table_.legalParties |= party;
    }
    // Chaining comes before the word is stored, because it takes the present size of the list as
    // the index the new word will have.
    Chain(word, previous);
    table_.words[table_.NewWord()] = word;
    return stop;
  }

  // Keeps a word from leaping across the page. With a step of 50, a word 80 wide and a letter 20
  // wide, the letter may start up to 80 beyond the word's right edge; starting left of the word is
  // refused at once. Up or down, the allowance is four times the greater height, or the step if
  // that is more.
  bool Refused(const NGWORD& word, const LETTER& next) const {
    const int across = std::max(step_x_, static_cast<int>(std::max<uint16_t>(word.Width(), next.width)));
    const int down = std::max(step_y_, 4 * static_cast<int>(std::max<uint16_t>(word.Height(), next.height)));
    return Bottom(next) < word.rect.top - down || next.left < word.rect.left || next.left > word.rect.right + across ||
           next.top > word.rect.bottom + down;
  }

  void Count(NGWORD& word, const LETTER& letter, int64_t& baseline_sum) {
    const char16_t code = letter.code;
    baseline_sum += letter.baseLine;
    if (ChrUIsAlpha(code)) {
      ++word.alphaCount;
      if (ChrUIsUpper(code)) {
        ++word.upperCount;
        // The first capital or digit that qualifies sets the height and later ones leave it; Q is
        // passed over because its tail can reach below the baseline.
        if (word.capHeight == 0 && code != u'Q' && MeasuresCapital(letter)) word.capHeight = letter.height;
      }
    } else if (ChrUIsDigit(code)) {
      ++word.digitCount;
      if (word.capHeight == 0 && MeasuresCapital(letter)) word.capHeight = letter.height;
    } else if (IsPoint(code)) {
      ++word.pointCount;
      word.lastPointX = Right(letter);
    } else if (IsDash(code)) {
      ++word.dashCount;
    }
  }

  void Chain(NGWORD& word, int previous) {
    word.next = kNoIndex;
    word.previous = kNoIndex;
    if (previous == kNoIndex) return;
    NGWORD& before = table_.words[previous];
    if (before.line != word.line || before.zone != word.zone) return;
    // In a flagged zone the rules are not consulted, so words of one line chain across them.
    if (!table_.zoneFlagged && RuleBefore(before.rect, word.rect)) return;
    word.previous = previous;
    before.next = static_cast<int>(table_.words.size());
  }

  // A vertical rule in the band of the new word, reaching from the word before it to the new word, parts them.
  bool RuleBefore(const RECT& before, const RECT& word) const {
    return std::ranges::any_of(table_.vLines, [&](const RECLINE& line) {
      return std::min(line.y1, line.y2) <= word.bottom && std::max(line.y1, line.y2) >= word.top &&
             std::min(line.x1, line.x2) <= word.left && std::max(line.x1, line.x2) >= before.right;
    });
  }

  NGTABLE& table_;
  int step_x_, step_y_;
};

}  // namespace

// Outside mode 2 a letter needs an extension record with a nonzero mark, and without a letter
// store no letter takes part. A caller that leaves the mode at 0 must therefore set the store
// before building words.
bool NgTakesPart(const NGTABLE& table, const LETTER& letter) {
  if (table.mode == 2) return true;
  return table.letterStore && letter.ext != 0 && table.letterStore->GetExt(letter).reserved != 0;
}

bool NgVerticalLineBetween(const NGTABLE& table, const RECT& a, const RECT& b) {
  const int top = std::min(a.top, b.top), bottom = std::max(a.bottom, b.bottom);
  // For boxes that stand apart, these two change places: 0 to 100 and 150 to 250 give left 150 and
  // right 100, and the min and max below turn them back into the gap from 100 to 150.
  const int left = std::max(a.left, b.left), right = std::min(a.right, b.right);
  return std::ranges::any_of(table.vLines, [&](const RECLINE& line) {
    return std::min(line.y1, line.y2) <= bottom && std::max(line.y1, line.y2) >= top &&
           std::min(line.x1, line.x2) <= std::max(left, right) && std::min(left, right) <= std::max(line.x1, line.x2);
  });
}

bool NgBuildWords(NGTABLE& table) {
  WordBuilder(table).Run();
  return true;
}

bool NgLinkWordLines(NGTABLE& table) {
  const int count = static_cast<int>(table.words.size());
  auto append_a = [&](int& head, int& tail, int& counter, int value) {
    const int link = table.NewLinkA();
    table.linksA[link].value = value;
    if (head == kNoIndex) {
      head = link;
    } else {
      table.linksA[tail].next = link;
    }
    tail = link;
    ++counter;
  };
  // The list below a word is finished within one turn of the outer loop and needs one tail, but
  // the list above a word grows over many turns, so each word keeps its own.
  std::vector<int> above_tails(count, kNoIndex);
  for (int w = 0; w < count; ++w) {
    int v = w + 1;
    while (v < count && table.words[v].line == table.words[w].line && table.words[v].zone == table.words[w].zone) ++v;
    if (v >= count || table.words[v].zone != table.words[w].zone) continue;
    int below_tail = kNoIndex;
    for (; v < count && table.words[v].zone == table.words[w].zone &&
           (table.words[v].line == table.words[w].line + 1 || table.zoneFlagged);
         ++v) {
      NGWORD& upper = table.words[w];
      NGWORD& lower = table.words[v];
      if (!table.zoneFlagged) {
        // The break relies on the words of a line running from left to right. Touching edges link:
        // under a word ending at 200, one starting at 200 is taken and one at 201 ends the walk. A
        // flagged zone skips this and links a word to all words of the later lines of its zone.
        if (lower.rect.right < upper.rect.left) continue;
        if (lower.rect.left > upper.rect.right) break;
      }
      append_a(upper.belowHead, below_tail, upper.belowCount, v);
      append_a(lower.aboveHead, above_tails[v], lower.aboveCount, w);
    }
  }
  return true;
}

RECERR DecompCreateWordRects(CLetterCont& letters, SIZE resolution, std::vector<RECT>& rects) {
  rects.clear();
  try {
    NGTABLE table;
    table.letterStore = &letters;
    table.letters = letters.GetText(&table.letterCount);
    table.resolutionX = resolution.cx;
    table.resolutionY = resolution.cy;
    NgBuildWords(table);
    for (const NGWORD& word : table.words) rects.push_back(word.rect);
  } catch (const std::bad_alloc&) {
    // A list cut short by lack of memory is emptied, so the caller gets either all the boxes or
    // none with the error.
    rects.clear();
    return MEM_NOMEMORY_ERR;
  }
  return REC_OK;
}

}  // namespace velmora

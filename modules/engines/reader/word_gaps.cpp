#include "engines/reader/word_gaps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "geometry/rect.h"
#include "support/text.h"
#include "support/unicode.h"
#include "text/characters/classify.h"

namespace velmora::reader {
namespace {

// A gap this share of the line's usual word space or more is one more space, where it is also this wide beside the
// line's letter size: gaps within words are a small part of that, and a line of few spaces gives no usual width.
constexpr double kShareOfUsualSpace = 0.8;
constexpr double kNarrowestSpacePerLetterSize = 0.4;
// The ink gap after a letter such as the t of "At sea" is narrower than its space by that letter's side bearing, while
// the gaps within the words stay narrow: a gap nearer the line's usual word space than its usual letter gap is a space,
// where that also leaves it this many times as wide as the word's other gaps.
constexpr int kWiderThanOtherGaps = 3;
constexpr size_t kFewestSpacesRead = 2;
// Letters spaced out for emphasis stand as far apart as words: beside the other spaces run into it, the gap that parts
// two words is the only one in the word read that is more than half as wide.
constexpr int kWidestOtherGapShare = 2;
// Where a gap is judged against every other gap of its word.
constexpr double kNoGapIsASpace = std::numeric_limits<double>::infinity();

// The arms of a T, V, W or Y reach over the letter after it, and where the print has worn thin they break off, leaving
// a gap as wide as a space after a capital that begins its word; such a capital standing alone as a word is rare.
// So do the bowl of a Cyrillic or Greek Р and the arm of a Г, which a face may set as far from the small letter after
// them as a word space ("Р осстата" in Noto Serif and Vollkorn), and which no word of Russian or Greek is alone.
// Other capitals keep no letter under an arm, and some are words of their own, as "I sat" or "A man".
constexpr std::u16string_view kCapitalsWithOverhangingArms = u"TVWYΤΥΡΓТУРГ";

bool LeavesALoneCapital(std::span<const Symbol> symbols, size_t first, size_t i) {
  return i == first + 1 && IsIn(kCapitalsWithOverhangingArms, symbols[first].code);
}

// The small Cyrillic letters that are words alone in Russian, Ukrainian, Belarusian, Serbian or Bulgarian ("а", "в",
// "и", "с", "у", "я", "і"). A word of two small letters read whose first is no such word is one word whose gap was read
// too wide, where the next letter's hairline a bilevel page at low resolution breaks off ("н а" for "на", "д о" for
// "до"); a lone letter before a longer word may be a figure misread ("т января" for "1 января"), and keeps its space.
constexpr std::u16string_view kCyrillicLettersThatAreWords = u"абвжзийкосуяєіїў";

bool LeavesALoneCyrillicLetterThatIsNoWord(std::span<const Symbol> symbols, size_t first, size_t end, size_t i) {
  const char16_t letter = symbols[first].code;
  return i == first + 1 && end == first + 2 && (classifyUni(letter) & kUniScriptMask) == kUniCyrillic &&
         islower_uni(letter) && islower_uni(symbols[i].code) && !IsIn(kCyrillicLettersThatAreWords, letter);
}

// The 1 of a sans face stands on wide side bearings, and the gaps beside it in "11" or "12" are as wide as a word
// space; the recogniser, which reads the digits as one number, is the better judge there.
bool PartsTwoDigits(std::span<const Symbol> symbols, size_t i) {
  return isdigit_uni(symbols[i - 1].code) && isdigit_uni(symbols[i].code);
}

bool IsSpacedLetterOrDigit(char16_t code) {
  if (isdigit_uni(code)) return true;
  if (!isalpha_uni(code)) return false;
  const uint32_t script = classifyUni(code) & kUniScriptMask;
  return script == kUniLatin || script == kUniCyrillic || script == kUniGreek;
}

// The gap between the boxes of symbol `i` and the one before where both are letters or digits of a spaced alphabet;
// negative where they overlap or are of another kind.
int GapBefore(std::span<const Symbol> symbols, size_t i) {
  const Symbol &before = symbols[i - 1], &symbol = symbols[i];
  if (!IsSpacedLetterOrDigit(before.code) || !IsSpacedLetterOrDigit(symbol.code)) return -1;
  return symbol.box.left - before.box.right;
}

// The median of `values`, which it reorders; `values` holds at least one.
int MedianOf(std::vector<int>& values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::ranges::nth_element(values, middle);
  return *middle;
}

// The runs of columns between the line's first and last ink that no blob reaches into, from left to right.
std::vector<std::pair<int, int>> ColumnsWithoutInk(const TextLine& line) {
  std::vector<std::pair<int, int>> spans;
  for (const Blob& blob : line.blobs) spans.emplace_back(blob.box.left, blob.box.right);
  std::ranges::sort(spans);
  std::vector<std::pair<int, int>> gaps;
  for (size_t i = 0, reached = 0; i < spans.size(); ++i) {
    if (i > 0 && spans[i].first > spans[reached].second) gaps.emplace_back(spans[reached].second, spans[i].first);
    if (i == 0 || spans[i].second > spans[reached].second) reached = i;
  }
  return gaps;
}

// The width of the run of columns without ink at `x`; 0 where there is ink.
int InkGapAt(std::span<const std::pair<int, int>> gaps, int x) {
  const auto gap =
      std::ranges::find_if(gaps, [&](const std::pair<int, int>& g) { return g.first <= x && x < g.second; });
  return gap == gaps.end() ? 0 : gap->second - gap->first;
}

// Whether symbol `i` and the one before are both letters or digits of a spaced alphabet.
bool FollowsALetter(std::span<const Symbol> symbols, size_t i) {
  return IsSpacedLetterOrDigit(symbols[i - 1].code) && IsSpacedLetterOrDigit(symbols[i].code);
}

// Whether the gap before symbol `i` is more than `share` times as wide as every other gap of the word read, which runs
// from `first` to `end`, leaving out the other gaps at least `spaces_from` wide, which start words of their own:
// "иотом" read for "и о том" has two. Where such gaps leave no gap between two letters of the word, its letters are
// spaced out for emphasis and none of its gaps is a space.
bool IsTheWordsOnlyWideGap(std::span<const Symbol> symbols, size_t first, size_t end, size_t i, int share,
                           double spaces_from) {
  const int gap = GapBefore(symbols, i);
  bool other_spaces = false, letter_gap = false;
  for (size_t other = first + 1; other < end; ++other) {
    if (other == i) continue;
    const int other_gap = GapBefore(symbols, other);
    if (other_gap >= spaces_from) {
      other_spaces = true;
      continue;
    }
    if (share * other_gap > gap) return false;
    letter_gap = letter_gap || FollowsALetter(symbols, other);
  }
  return !other_spaces || letter_gap;
}

bool IsBoxed(const Symbol& symbol) { return symbol.box.right > symbol.box.left; }

// The usual gaps of a line read: between the letters of a word and between words, as the medians of the gaps between
// boxed letters or digits of a spaced alphabet; unknown (0) where it has no letter gap or fewer than kFewestSpacesRead
// spaces.
struct UsualGaps {
  int letter = 0, space = 0;
  bool Known() const { return space > 0; }
};

UsualGaps UsualGapsOf(std::span<const Symbol> symbols) {
  std::vector<int> letter_gaps, spaces;
  for (size_t i = 1; i < symbols.size(); ++i) {
    if (!IsBoxed(symbols[i - 1]) || !IsBoxed(symbols[i])) continue;
    const int gap = GapBefore(symbols, i);
    if (symbols[i].starts_word && gap > 0) spaces.push_back(gap);
    // Two letters whose boxes overlap stand no gap apart.
    if (!symbols[i].starts_word && IsSpacedLetterOrDigit(symbols[i - 1].code) &&
        IsSpacedLetterOrDigit(symbols[i].code)) {
      letter_gaps.push_back(std::max(gap, 0));
    }
  }
  if (spaces.size() < kFewestSpacesRead || letter_gaps.empty()) return {};
  return {.letter = MedianOf(letter_gaps), .space = MedianOf(spaces)};
}

// Quotation marks that open what they quote, in the English and the low forms.
constexpr std::u16string_view kOpeningQuotes = u"“‘„‚";
// Quotation marks that close what they quote, and the marks that may end the word before them.
constexpr std::u16string_view kClosingQuotes = u"”’";
constexpr std::u16string_view kWordEndingMarks = u".,;:!?";
// The marks that a speck is read as: the strokes of quotes, stops and commas, or an upright stroke.
constexpr std::u16string_view kSpeckMarks = u"'`\"‘’‚“”„.,|";
// A mark set after a space stands a word space from its word, wider in a loose line, but never this many of the
// line's usual word spaces.
constexpr int kStrayMarkSpaces = 3;

// Dashes that a quotation may follow with no space, as in "said,—“Go".
constexpr std::u16string_view kDashes = u"—–";
// Books set an opening quote off its word by a thin space, narrower than the line's word spaces though several times
// its letter gaps; a quote set apart by less than this share of the line's usual word space belongs to its word.
constexpr double kFullSpaceShare = 0.9;

// Old books set an em dash between thin spaces, "garb — the", which a transcription closes, "garb—the"; a dash set
// between full word spaces keeps them. Thin spaces stand less than this share of the line's usual word space: the ink
// gap beside a dash, which has hardly any side bearing, falls short of a full space by a letter's side bearing alone.
constexpr double kThinSpaceShare = 0.65;

// The stop and the colon that part the pieces of a file name, a path or a number with no space, and what may open the
// word after a stop with a space: brackets and quotation marks, which a typewriter face sets in cells of their own.
constexpr std::u16string_view kInnerStops = u".:";
constexpr std::u16string_view kOpeningMarks = u"([{<“‘„‚\"'`";
// A typewriter face sets its stop in the middle of its cell: the gaps beside it, to the letters' ink, are several of
// the line's gaps between letters wide, where a proportional face sets the stop close to its letters. The gaps on its
// two sides are about as wide where no space stands on either, and one is wider by a whole cell where a space does; a
// colon of a sans face that stands off its letter is followed by a space half as wide again as the gap before it.
constexpr int kCellGapPerLetterGap = 2;
constexpr double kWidestSpaceGapPerWordGap = 1.4;
// A stop read as a word of its own between two words stands in a word gap of the line, a speck in the gutter between
// two words too; in a typewriter face among proportional words, the gaps on both sides of a stop in its cell are each
// narrower than the line's usual word space, but with the stop they span a cell, a good deal wider. So does a stop in
// its cell read with a space on one side only: a dot in a word gap that a justified line widened to twice a space
// stands as far from the words on both sides, but with its gaps it spans no more than the line's other word gaps.
constexpr double kCellPerUsualSpace = 1.3;
constexpr double kWidestGapPerLetterHeight = 1.0;
// Where justification widened the spaces of a typewriter line as well, the stop's cell is told by the face's pitch:
// every letter of the words beside the stop, and the stop itself, steps on from the one before by one cell, to within
// this share of it. The letters of a proportional face step by their own widths.
constexpr double kCellPitchSlack = 0.12;
constexpr int kFewestPitchSteps = 3;

int MiddleOf(const Symbol& symbol) { return (symbol.box.left + symbol.box.right) / 2; }

// Whether the stop at `stop` stands in a cell of a typewriter face: the letters of the words on either side of it
// step by one pitch, and the letters beside the stop stand two pitches apart.
bool StepsByCells(std::span<const Symbol> symbols, size_t stop) {
  size_t first = stop - 1, end = stop + 2;
  while (first > 0 && !symbols[first].starts_word) --first;
  while (end < symbols.size() && !symbols[end].starts_word) ++end;
  std::vector<int> steps;
  bool lettered = true;
  const auto add_steps = [&](size_t from, size_t to) {
    for (size_t i = from; i + 1 < to; ++i) {
      const Symbol &left = symbols[i], &right = symbols[i + 1];
      lettered = lettered && IsBoxed(left) && IsBoxed(right) && IsSpacedLetterOrDigit(left.code) &&
                 IsSpacedLetterOrDigit(right.code);
      steps.push_back(MiddleOf(right) - MiddleOf(left));
    }
  };
  add_steps(first, stop);
  add_steps(stop + 1, end);
  if (!lettered || std::ssize(steps) < kFewestPitchSteps) return false;
  const int pitch = MedianOf(steps);
  const auto one_cell = [&](double step) { return std::abs(step - pitch) <= kCellPitchSlack * pitch; };
  return pitch > 0 && std::ranges::all_of(steps, one_cell) &&
         one_cell((MiddleOf(symbols[stop + 1]) - MiddleOf(symbols[stop - 1])) / 2.0);
}

// A capitalised word of letters cut short before a figure, with the space read after its stop, refers to a number
// ("No. 58", "Vol. 3", "Fig. 2"): a worn or blurred stop stands off its letter, and a justified line may set the space
// after it narrow, as a typewriter's cell does, but the name of a file or a version goes on without a space.
bool IsCapitalisedAbbreviationBeforeAFigure(std::span<const Symbol> symbols, size_t stop) {
  if (stop == 0 || stop + 1 >= symbols.size() || symbols[stop].code != u'.' || symbols[stop].starts_word ||
      !symbols[stop + 1].starts_word || !isdigit_uni(symbols[stop + 1].code)) {
    return false;
  }
  size_t first = stop - 1;
  while (first > 0 && !symbols[first].starts_word) --first;
  for (size_t at = first; at < stop; ++at) {
    if (!isalpha_uni(symbols[at].code)) return false;
  }
  return isupper_uni(symbols[first].code);
}

}  // namespace

void JoinOpeningQuotesToTheirWords(std::span<Symbol> symbols) {
  const UsualGaps usual = UsualGapsOf(symbols);
  if (!usual.Known()) return;
  const double narrowest_space = kFullSpaceShare * usual.space;
  if (narrowest_space <= usual.letter) return;
  for (size_t i = 0; i + 1 < symbols.size(); ++i) {
    const Symbol &quote = symbols[i], &word = symbols[i + 1];
    const bool begins = i == 0 || quote.starts_word || IsIn(kDashes, symbols[i - 1].code);
    const bool opens_a_word = IsIn(kOpeningQuotes, quote.code) && begins && word.starts_word &&
                              IsSpacedLetterOrDigit(word.code) && IsBoxed(quote) && IsBoxed(word);
    if (opens_a_word && word.box.left - quote.box.right < narrowest_space) symbols[i + 1].starts_word = false;
  }
}

void JoinClosingQuotesToTheirWords(std::span<Symbol> symbols) {
  const UsualGaps usual = UsualGapsOf(symbols);
  if (!usual.Known()) return;
  const double narrowest_space = kFullSpaceShare * usual.space;
  if (narrowest_space <= usual.letter) return;
  for (size_t i = 1; i < symbols.size(); ++i) {
    const Symbol &word = symbols[i - 1], &quote = symbols[i];
    const bool stands_alone = i + 1 == symbols.size() || symbols[i + 1].starts_word;
    const bool closes_a_word = IsIn(kClosingQuotes, quote.code) && quote.starts_word && stands_alone &&
                               (IsSpacedLetterOrDigit(word.code) || IsIn(kWordEndingMarks, word.code)) &&
                               IsBoxed(word) && IsBoxed(quote);
    if (closes_a_word && quote.box.left - word.box.right < narrowest_space) symbols[i].starts_word = false;
  }
}

void DropStrayMarksAtTheEnd(std::vector<Symbol>& symbols) {
  const UsualGaps usual = UsualGapsOf(symbols);
  if (!usual.Known()) return;
  const auto last_word = std::find_if(symbols.rbegin(), symbols.rend(), [](const Symbol& s) { return s.starts_word; });
  if (last_word == symbols.rend()) return;
  const auto first = std::prev(last_word.base());
  if (first == symbols.begin()) return;
  const bool marks_alone = std::all_of(
      first, symbols.end(), [](const Symbol& symbol) { return IsIn(kSpeckMarks, symbol.code) && IsBoxed(symbol); });
  const Symbol& before = *std::prev(first);
  if (marks_alone && IsBoxed(before) && first->box.left - before.box.right > kStrayMarkSpaces * usual.space)
    symbols.erase(first, symbols.end());
}

void ReadWideGapsAsSpaces(const TextLine& line, std::span<Symbol> symbols) {
  const UsualGaps usual = UsualGapsOf(symbols);
  if (!usual.Known()) return;
  const double floor = kNarrowestSpacePerLetterSize * line.size;
  const double narrowest = std::max(kShareOfUsualSpace * usual.space, floor);
  const double nearer_a_space = std::max((usual.letter + usual.space) / 2.0, floor);
  const std::vector<std::pair<int, int>> gaps = ColumnsWithoutInk(line);
  std::vector<size_t> splits;
  for (size_t first = 0, end = 0; first < symbols.size(); first = end) {
    for (end = first + 1; end < symbols.size() && !symbols[end].starts_word;) ++end;
    for (size_t i = first + 1; i < end; ++i) {
      if (LeavesALoneCapital(symbols, first, i) || LeavesALoneCyrillicLetterThatIsNoWord(symbols, first, end, i) ||
          PartsTwoDigits(symbols, i)) {
        continue;
      }
      const int gap = GapBefore(symbols, i);
      double least_ink_gap = 0;
      if (gap >= narrowest && IsTheWordsOnlyWideGap(symbols, first, end, i, kWidestOtherGapShare, narrowest)) {
        least_ink_gap = narrowest;
      } else if (gap > nearer_a_space &&
                 IsTheWordsOnlyWideGap(symbols, first, end, i, kWiderThanOtherGaps, kNoGapIsASpace)) {
        least_ink_gap = nearer_a_space;
      } else {
        continue;
      }
      const int between = (symbols[i - 1].box.right + symbols[i].box.left) / 2;
      if (InkGapAt(gaps, between) >= least_ink_gap) splits.push_back(i);
    }
  }
  for (const size_t i : splits) symbols[i].starts_word = true;
}

namespace {

// A stop or a comma after a letter, and the letter after it: the gap that parts them is a word space unread where the
// mark stands close to its own letter, as a proportional face sets it, and the gap after it is several times as wide.
constexpr std::u16string_view kMarksClosingAWord = u".,;:";
constexpr int kSpaceAfterMarkPerGapBefore = 3;

// A list of page numbers, "86, 191", sets a word space after each comma, and the recogniser reads some of them at
// some sizes as one number, "86,191".
constexpr char16_t kCommaOfAList = u',';
// The figures of a list stand apart by their side bearings and a word space, about half a figure wide, those of
// "1,000" by the bearings alone, as two figures of one number do: the gap after a comma of a list is wider than both
// the usual gap between two figures of a number and the gap before the comma by at least this share of a figure's
// width.
constexpr double kSpaceAfterCommaPerFigureWidth = 0.25;
constexpr size_t kFiguresInAGroup = 3;

// What stands on either side of a mark that may close a word.
enum class MarkBetween {
  kNeither,  // no mark, or one beside something other than a boxed letter or figure
  kLetters,  // a letter on one side at least
  kFigures,  // a figure on both sides
};

// The letters of a word spelt out are often read as figures, "t.0.n.e" for "t. o. n. e."; a figure on both sides of
// the mark is a number, "3.14" or "1,000", whose gaps the recogniser judges, or a list of numbers.
MarkBetween WhatStandsBesideAMark(std::span<const Symbol> symbols, size_t mark) {
  if (mark == 0 || mark + 1 >= symbols.size() || !IsIn(kMarksClosingAWord, symbols[mark].code)) {
    return MarkBetween::kNeither;
  }
  const Symbol &before = symbols[mark - 1], &after = symbols[mark + 1];
  if (!IsSpacedLetterOrDigit(before.code) || !IsSpacedLetterOrDigit(after.code) || !IsBoxed(before) ||
      !IsBoxed(symbols[mark]) || !IsBoxed(after)) {
    return MarkBetween::kNeither;
  }
  return isdigit_uni(before.code) && isdigit_uni(after.code) ? MarkBetween::kFigures : MarkBetween::kLetters;
}

// The median of the spaces read before a letter, after a letter or after a mark that closes a word; 0 where fewer
// than kFewestSpacesRead were read. A line spelt out letter by letter, "b. u. t.", has its spaces after the marks.
int UsualSpaceBeforeALetter(std::span<const Symbol> symbols) {
  std::vector<int> spaces;
  for (size_t i = 1; i < symbols.size(); ++i) {
    const Symbol &before = symbols[i - 1], &symbol = symbols[i];
    if (!symbol.starts_word || !IsBoxed(before) || !IsBoxed(symbol) || !isalpha_uni(symbol.code)) continue;
    if (!IsSpacedLetterOrDigit(before.code) && !IsIn(kMarksClosingAWord, before.code)) continue;
    if (const int gap = symbol.box.left - before.box.right; gap > 0) spaces.push_back(gap);
  }
  return spaces.size() < kFewestSpacesRead ? 0 : MedianOf(spaces);
}

// The usual width of the boxed figures of the line and the usual gap between two figures of one number read; 0 where
// the line has none.
struct FigureGaps {
  int width = 0, gap = 0;
};

FigureGaps UsualFigureGaps(std::span<const Symbol> symbols) {
  std::vector<int> widths, gaps;
  for (size_t i = 0; i < symbols.size(); ++i) {
    if (!IsBoxed(symbols[i]) || !isdigit_uni(symbols[i].code)) continue;
    widths.push_back(symbols[i].box.right - symbols[i].box.left);
    if (i > 0 && !symbols[i].starts_word && IsBoxed(symbols[i - 1]) && isdigit_uni(symbols[i - 1].code))
      gaps.push_back(std::max(GapBefore(symbols, i), 0));
  }
  return {.width = widths.empty() ? 0 : MedianOf(widths), .gap = gaps.empty() ? 0 : MedianOf(gaps)};
}

// Whether the comma at `comma` groups the figures of an amount with decimals, "1,266.10": three figures follow it,
// then a decimal point and a figure. A typewriter's cell sets that comma as far from the figure before it as the
// comma of a list of page numbers, which never has decimals.
bool GroupsAnAmount(std::span<const Symbol> symbols, size_t comma) {
  const size_t point = comma + 1 + kFiguresInAGroup;
  if (point + 1 >= symbols.size() || symbols[point].code != u'.' || !isdigit_uni(symbols[point + 1].code)) return false;
  return std::all_of(symbols.begin() + comma + 1, symbols.begin() + point,
                     [](const Symbol& symbol) { return isdigit_uni(symbol.code); });
}

}  // namespace

void ReadSpacesAfterMarksClosingWords(const TextLine& line, std::span<Symbol> symbols) {
  const int usual_space = UsualSpaceBeforeALetter(symbols);
  const double narrowest = std::max(kShareOfUsualSpace * usual_space, kNarrowestSpacePerLetterSize * line.size);
  // A line of page numbers is sized by its figures, and old-style figures rise to three heights, so that its size
  // swings from line to line of one list; their widths and gaps do not.
  const FigureGaps figures = UsualFigureGaps(symbols);
  std::vector<std::pair<int, int>> gaps;
  for (size_t mark = 1; mark + 1 < symbols.size(); ++mark) {
    Symbol& next = symbols[mark + 1];
    if (next.starts_word || symbols[mark].starts_word) continue;
    const int gap_before = std::max(symbols[mark].box.left - symbols[mark - 1].box.right, 0);
    const int gap_after = next.box.left - symbols[mark].box.right;
    double least = 0;
    switch (WhatStandsBesideAMark(symbols, mark)) {
      case MarkBetween::kNeither: continue;
      case MarkBetween::kLetters:
        // A line of few words, such as a table cell holding "No. 8", reads too few spaces to give a usual one; the
        // line's letter size gives the narrowest.
        if (gap_after <= kSpaceAfterMarkPerGapBefore * gap_before) continue;
        least = narrowest;
        break;
      case MarkBetween::kFigures:
        // The page numbers after a contents entry stand among few words, often with no space before a letter to
        // give the line's usual one: the gaps between the figures and their width tell.
        if (symbols[mark].code != kCommaOfAList || figures.width == 0 || GroupsAnAmount(symbols, mark)) continue;
        // The gap before the comma holds the bearings as well: in a typewriter's cell the comma of "1,266.10" stands
        // as far from the figure before it as from the one after.
        least = std::max(kShareOfUsualSpace * usual_space,
                         std::max(figures.gap, gap_before) + kSpaceAfterCommaPerFigureWidth * figures.width);
        break;
    }
    if (least <= 0 || gap_after < least) continue;
    if (gaps.empty()) gaps = ColumnsWithoutInk(line);
    const int between = (symbols[mark].box.right + next.box.left) / 2;
    if (InkGapAt(gaps, between) >= least) next.starts_word = true;
  }
}

namespace {

// Within a group of figures the figures stand apart by their side bearings alone; between two groups a thin or a full
// space adds a good share of a figure's width, so that the gap is at least this many times as wide as every gap
// within the groups, and this share of the figures' usual width.
constexpr int kGroupGapPerGapInAGroup = 2;
constexpr double kGroupGapPerFigureWidth = 0.4;

// The 1 stands on wide side bearings in many faces, and the gap after the 1 of a year, "1796", is often twice as wide
// as the year's other gaps and wider than a thin space: where a lone 1 would stand before a group, no other gap
// beside a 1 tells its bearings, and the recogniser's reading stands.
bool OpensWithALoneOne(std::span<const Symbol> symbols, size_t first, size_t end) {
  return (end - first) % kFiguresInAGroup == 1 && symbols[first].code == u'1';
}

bool IsBoxedFigure(const Symbol& symbol) { return IsBoxed(symbol) && isdigit_uni(symbol.code); }

// Whether the figures from `first` to `end` are the groups of one number set with spaces: every gap that would part
// three figures from those after it is wide, on the symbols' boxes and in the line's ink, and every other gap is
// narrow. Figures of one width set a narrow figure, as a one is, in the middle of its cell, and the wide gaps on both
// sides of it outweighed the thin space of the group after it ("95970116" for "95 970 116"): a figure narrower than
// the usual one whose gaps on both sides are wider than the narrowest gap of the run is measured as that much wider
// on each side, up to the usual figure's width. Figures of their own widths set a one as close as the others.
bool IsSpacedIntoGroups(std::span<const Symbol> symbols, size_t first, size_t end, const FigureGaps& figures,
                        std::span<const std::pair<int, int>> ink_gaps) {
  const auto raw_gap = [&](size_t i) { return symbols[i].box.left - symbols[i - 1].box.right; };
  // The gap between two figures of the usual width, the narrowest of the run: the gaps beside ones make the line's
  // usual gap between figures wider.
  int tight = std::numeric_limits<int>::max();
  for (size_t i = first + 1; i < end; ++i) tight = std::min(tight, std::max(raw_gap(i), 0));
  const auto widening = [&](size_t i) {
    const int room = std::max(figures.width - Width(symbols[i].box), 0) / 2;
    if (room == 0) return 0;
    int beside = std::numeric_limits<int>::max();
    if (i > first) beside = std::min(beside, raw_gap(i));
    if (i + 1 < end) beside = std::min(beside, raw_gap(i + 1));
    return std::clamp(beside - tight, 0, room);
  };
  int widest_within = 0, narrowest_between = std::numeric_limits<int>::max(), narrowest_ink_gap = narrowest_between;
  for (size_t i = first + 1; i < end; ++i) {
    const int gap = raw_gap(i) - widening(i - 1) - widening(i);
    if ((end - i) % kFiguresInAGroup != 0) {
      widest_within = std::max(widest_within, gap);
      continue;
    }
    narrowest_between = std::min(narrowest_between, gap);
    const int between = (symbols[i - 1].box.right + symbols[i].box.left) / 2;
    narrowest_ink_gap = std::min(narrowest_ink_gap, InkGapAt(ink_gaps, between));
  }
  const double least = std::max(static_cast<double>(kGroupGapPerGapInAGroup * std::max(widest_within, 1)),
                                kGroupGapPerFigureWidth * figures.width);
  return narrowest_between >= least && narrowest_ink_gap >= least;
}

}  // namespace

void ReadSpacesBetweenFigureGroups(const TextLine& line, std::span<Symbol> symbols) {
  const FigureGaps figures = UsualFigureGaps(symbols);
  if (figures.width == 0) return;
  std::vector<std::pair<int, int>> ink_gaps;
  for (size_t first = 0, end = 0; first < symbols.size(); first = end) {
    end = first + 1;
    if (!IsBoxedFigure(symbols[first])) continue;
    while (end < symbols.size() && !symbols[end].starts_word && IsBoxedFigure(symbols[end])) ++end;
    // The figures after a decimal point or a grouping mark are no whole number of their own.
    const bool after_a_mark =
        first > 0 && !symbols[first].starts_word && IsIn(kMarksClosingAWord, symbols[first - 1].code);
    if (end - first <= kFiguresInAGroup || after_a_mark || OpensWithALoneOne(symbols, first, end)) continue;
    if (ink_gaps.empty()) ink_gaps = ColumnsWithoutInk(line);
    if (!IsSpacedIntoGroups(symbols, first, end, figures, ink_gaps)) continue;
    for (size_t i = end - kFiguresInAGroup; i > first; i -= std::min(i - first, kFiguresInAGroup))
      symbols[i].starts_word = true;
  }
}

namespace {

// Signs that follow a figure: French, German, Spanish, Czech and other languages set a space or a thin space before
// the percent sign and the degree sign, "12 %", "7 °C", and English sets them solid, "12%", "7°C".
constexpr std::u16string_view kSignsAfterFigures = u"%‰°";
// A figure and a sign set solid stand apart by their side bearings alone, about as far as two figures of one number
// or two letters of a word; a thin space adds at least this share of a figure's width, a full space twice as much.
constexpr double kSpaceBeforeSignPerFigureWidth = 0.3;
// Where the line has neither, a gap this share of a figure's width is a space.
constexpr double kSpaceBeforeSignAloneOnItsLine = 0.5;

// The gap that side bearings alone leave between two symbols of the line: the wider of the usual gap between two
// figures of a number and the usual gap between two letters of a word; -1 where the line has neither.
int UsualGapOfBearings(std::span<const Symbol> symbols) {
  std::vector<int> figure_gaps;
  for (size_t i = 1; i < symbols.size(); ++i) {
    if (!symbols[i].starts_word && IsBoxedFigure(symbols[i - 1]) && IsBoxedFigure(symbols[i]))
      figure_gaps.push_back(std::max(GapBefore(symbols, i), 0));
  }
  const UsualGaps usual = UsualGapsOf(symbols);
  if (figure_gaps.empty() && !usual.Known()) return -1;
  return std::max(figure_gaps.empty() ? 0 : MedianOf(figure_gaps), usual.letter);
}

}  // namespace

void ReadSpacesBeforeSignsAfterFigures(const TextLine& line, std::span<Symbol> symbols) {
  const FigureGaps figures = UsualFigureGaps(symbols);
  if (figures.width == 0) return;
  const int bearings = UsualGapOfBearings(symbols);
  const double least = bearings < 0 ? kSpaceBeforeSignAloneOnItsLine * figures.width
                                    : bearings + kSpaceBeforeSignPerFigureWidth * figures.width;
  std::vector<std::pair<int, int>> ink_gaps;
  for (size_t i = 1; i < symbols.size(); ++i) {
    Symbol& sign = symbols[i];
    if (sign.starts_word || !IsIn(kSignsAfterFigures, sign.code) || !IsBoxed(sign) || !IsBoxedFigure(symbols[i - 1]))
      continue;
    const Symbol& figure = symbols[i - 1];
    if (sign.box.left - figure.box.right < least) continue;
    if (ink_gaps.empty()) ink_gaps = ColumnsWithoutInk(line);
    if (InkGapAt(ink_gaps, (figure.box.right + sign.box.left) / 2) >= least) sign.starts_word = true;
  }
}

namespace {

// Letters spaced out for emphasis stand a good share of the line's letter size apart, as far as words of plain text,
// and the words of such a run stand farther apart still: the face's word space with the spacing added.
constexpr double kSpacedOutGapPerLetterSize = 0.3;
constexpr double kSpacedOutWordGapPerLetterGap = 1.5;
constexpr double kSpacedOutWordGapPerWidestLetterGap = 1.25;
// Where the line's plain words give their usual gap between letters, spaced-out letters stand several times as far
// apart: letters of a thin face whose hairlines wore off stand apart by less.
constexpr int kSpacedOutGapPerUsualLetterGap = 2;
// A run of fewer letters so spaced is a few short words, as "a b c": their gaps are word spaces.
constexpr size_t kFewestSpacedOutLetters = 4;

bool IsSpacedLetter(const Symbol& symbol) {
  return IsBoxed(symbol) && !isdigit_uni(symbol.code) && IsSpacedLetterOrDigit(symbol.code);
}

// The narrowest gap between the words of a run of spaced-out letters, whose gaps fall in two kinds: the gaps between
// letters, alike, and those between words, wider still. The two stand apart at the widest step between the gaps in
// order of width, where the narrowest gap above it is clearly wider than every gap below and than their median;
// 0 where the gaps fall in no two such kinds, as those of a row of short words.
int NarrowestWordGapOfARun(std::vector<int> gaps) {
  std::ranges::sort(gaps);
  size_t step = 0;
  for (size_t i = 1; i + 1 < gaps.size(); ++i) {
    if (static_cast<int64_t>(gaps[i + 1]) * gaps[step] > static_cast<int64_t>(gaps[step + 1]) * gaps[i]) step = i;
  }
  const int widest_letter_gap = gaps[step], narrowest_word_gap = gaps[step + 1];
  const int median_letter_gap = gaps[step / 2];
  if (narrowest_word_gap < kSpacedOutWordGapPerWidestLetterGap * widest_letter_gap ||
      narrowest_word_gap < kSpacedOutWordGapPerLetterGap * median_letter_gap) {
    return 0;
  }
  return narrowest_word_gap;
}

// The letters from `first` to `end`, each spaced out from the one before: the gaps narrower than their words' gaps are
// no spaces. The gaps as wide keep what the recogniser read: where the run's letters stand unevenly, as where two of
// them kern, the step between the two kinds of gap may fall among the gaps between letters.
void SpaceARunByItsWordGaps(std::span<Symbol> symbols, size_t first, size_t end) {
  std::vector<int> run_gaps;
  for (size_t i = first + 1; i < end; ++i) run_gaps.push_back(symbols[i].box.left - symbols[i - 1].box.right);
  const int narrowest_word_gap = NarrowestWordGapOfARun(std::move(run_gaps));
  if (narrowest_word_gap == 0) return;
  for (size_t i = first + 1; i < end; ++i) {
    if (symbols[i].box.left - symbols[i - 1].box.right < narrowest_word_gap) symbols[i].starts_word = false;
  }
}

}  // namespace

void ReadLettersSpacedOutAsTheirWords(const TextLine& line, std::span<Symbol> symbols) {
  if (line.size <= 0) return;
  const double narrowest_spaced_out_gap =
      std::max(kSpacedOutGapPerLetterSize * line.size,
               static_cast<double>(kSpacedOutGapPerUsualLetterGap * UsualGapsOf(symbols).letter));
  const auto spaced_from_the_one_before = [&](size_t i) {
    return IsSpacedLetter(symbols[i - 1]) && IsSpacedLetter(symbols[i]) &&
           symbols[i].box.left - symbols[i - 1].box.right >= narrowest_spaced_out_gap;
  };
  for (size_t first = 0, end = 0; first < symbols.size(); first = std::max(end, first + 1)) {
    for (end = first + 1; end < symbols.size() && spaced_from_the_one_before(end);) ++end;
    if (end - first >= kFewestSpacedOutLetters) SpaceARunByItsWordGaps(symbols, first, end);
  }
}

void JoinDashesSetOffByThinSpaces(std::span<Symbol> symbols) {
  const UsualGaps usual = UsualGapsOf(symbols);
  if (!usual.Known()) return;
  const double widest_thin_space = kThinSpaceShare * usual.space;
  for (size_t dash = 1; dash + 1 < symbols.size(); ++dash) {
    Symbol &before = symbols[dash - 1], &symbol = symbols[dash], &after = symbols[dash + 1];
    if (!IsIn(kDashes, symbol.code) || !IsBoxed(before) || !IsBoxed(symbol) || !IsBoxed(after)) continue;
    if (!symbol.starts_word && !after.starts_word) continue;
    const int gap_before = symbol.box.left - before.box.right, gap_after = after.box.left - symbol.box.right;
    if (std::max(gap_before, gap_after) >= widest_thin_space) continue;
    symbol.starts_word = after.starts_word = false;
  }
}

// The apostrophe of an elision, in both forms, which follows the one letter of the elided word.
constexpr std::u16string_view kApostrophes = u"'’";

void JoinWordsReadApartAfterAnInnerMark(std::span<Symbol> symbols) {
  const UsualGaps usual = UsualGapsOf(symbols);
  if (!usual.Known()) return;
  const double widest_thin_space = kThinSpaceShare * usual.space;
  for (size_t mark = 1; mark + 1 < symbols.size(); ++mark) {
    const Symbol &before = symbols[mark - 1], &symbol = symbols[mark];
    Symbol& after = symbols[mark + 1];
    const bool elision = IsIn(kApostrophes, symbol.code) && before.starts_word;
    if ((symbol.code != u'-' && !elision) || symbol.starts_word || !after.starts_word) continue;
    if (!IsBoxed(before) || !IsBoxed(symbol) || !IsBoxed(after)) continue;
    if (!isalpha_uni(before.code) || !isalpha_uni(after.code)) continue;
    if (after.box.left - symbol.box.right < widest_thin_space) after.starts_word = false;
  }
}

void JoinWordsReadApartAtAStop(std::span<Symbol> symbols) {
  const UsualGaps usual = UsualGapsOf(symbols);
  if (!usual.Known()) return;
  const int narrowest_gap_in_word = kCellGapPerLetterGap * usual.letter + 1;
  // The stop stands off the symbol on its side of the word by several letter gaps, as in the middle of a cell, and the
  // gap on the side of the space read is hardly wider.
  const auto stands_in_its_cell = [&](int gap_in_word, int gap_read_as_space) {
    return gap_in_word >= narrowest_gap_in_word && gap_read_as_space < kWidestSpaceGapPerWordGap * gap_in_word;
  };
  // A dot in a word gap, a speck or a stop that the justification of a loose line set off, spans that gap alone.
  const auto spans_a_cell = [&](int gap_before, const Symbol& stop, int gap_after) {
    return gap_before + Width(stop.box) + gap_after > kCellPerUsualSpace * usual.space;
  };
  for (size_t i = 2; i < symbols.size(); ++i) {
    Symbol &before = symbols[i - 2], &stop = symbols[i - 1], &next = symbols[i];
    const bool in_a_row_of_dots = stop.code == u'.' && (before.code == u'.' || next.code == u'.');
    if (!IsIn(kInnerStops, stop.code) || in_a_row_of_dots || !IsBoxed(before) || !IsBoxed(stop) || !IsBoxed(next))
      continue;
    // A small letter or a figure, the stop and a capital end a sentence or a list's number, whatever the gaps: the
    // names of files and addresses go on in small letters, and the 1 of a sans face stands so far from its stop that
    // the space after "1." is hardly wider. A stop before a capitalised word ends a sentence whatever stands before
    // it: a sentence may end in a word of capitals or an initial ("PURPOSE. You", "J. Smith"), where the arm of a
    // capital such as the E, the T or the Y reaches over the gap on either side and leaves the stop as far from both
    // as in a typewriter's cell. A colon between two words is prose too, where old books set a space
    // before it as wide as the one after ("God : and"): in a path or an address a colon is followed by a slash, a
    // figure or another stop.
    const bool opens_sentence = isupper_uni(next.code) && i + 1 < symbols.size() && !symbols[i + 1].starts_word &&
                                islower_uni(symbols[i + 1].code);
    const bool ends_sentence =
        ((islower_uni(before.code) || isdigit_uni(before.code)) && isupper_uni(next.code)) || opens_sentence;
    const bool colon_between_words = stop.code == u':' && isalpha_uni(before.code) && isalpha_uni(next.code);
    if (ends_sentence || colon_between_words || IsCapitalisedAbbreviationBeforeAFigure(symbols, i - 1)) continue;
    const int gap_before = stop.box.left - before.box.right, gap_after = next.box.left - stop.box.right;
    // Many languages write an ordinal as its figures and a stop, before a word in small letters ("1910. u gradu",
    // "3. května"), and a face whose figures are all as wide as the widest sets the stop far from a narrow last
    // figure: a stop after a figure, read before a space at least as wide as the line's usual word space, ends the
    // ordinal.
    const bool ends_an_ordinal = stop.code == u'.' && isdigit_uni(before.code) && islower_uni(next.code) &&
                                 next.starts_word && gap_after >= usual.space;
    if (ends_an_ordinal) continue;
    // Within a word the cell leaves the stop less than a letter's height from its neighbours; leader dots that the
    // recogniser read as figures and stops stand farther apart.
    const int widest_gap = static_cast<int>(kWidestGapPerLetterHeight * std::max(Height(before.box), Height(next.box)));
    if (std::max(gap_before, gap_after) > widest_gap) continue;
    if (!spans_a_cell(gap_before, stop, gap_after) && !StepsByCells(symbols, i - 1)) continue;
    if (next.starts_word && !stop.starts_word && !IsIn(kOpeningMarks, next.code) &&
        stands_in_its_cell(gap_before, gap_after)) {
      next.starts_word = false;
    } else if (stop.starts_word && !next.starts_word && IsSpacedLetterOrDigit(before.code) && isalpha_uni(next.code) &&
               stands_in_its_cell(gap_after, gap_before)) {
      stop.starts_word = false;
    } else if (stop.starts_word && next.starts_word && IsSpacedLetterOrDigit(before.code) && isalpha_uni(next.code) &&
               stands_in_its_cell(gap_before, gap_after) && stands_in_its_cell(gap_after, gap_before) &&
               std::max(gap_before, gap_after) < usual.space) {
      stop.starts_word = next.starts_word = false;
    }
  }
}

namespace {

// The dashes that the recogniser reads for a minus sign: the hyphen, the dashes and the sign itself.
constexpr std::u16string_view kReadForMinusSigns = u"-\u2010\u2011\u2012\u2013\u2014\u2015\u2212";
// The minus sign stands on side bearings as wide as a plus sign's, and the gap after it is nearly as wide as a word
// space of a tight line, though clearly short of the word space before it: less than this share of that space.
constexpr double kMinusGapPerSpaceBefore = 0.65;
// A minus sign is about as wide as a figure, an em dash twice as wide.
constexpr double kWidestMinusPerFigureWidth = 1.5;

}  // namespace

void ReadDashesBeforeNumbersAsMinusSigns(std::span<Symbol> symbols) {
  const UsualGaps usual = UsualGapsOf(symbols);
  const FigureGaps figures = UsualFigureGaps(symbols);
  if (!usual.Known() || figures.width == 0) return;
  for (size_t sign = 0; sign + 1 < symbols.size(); ++sign) {
    Symbol &dash = symbols[sign], &figure = symbols[sign + 1];
    if (!IsIn(kReadForMinusSigns, dash.code) || !dash.starts_word || !isdigit_uni(figure.code)) continue;
    if (!IsBoxed(dash) || !IsBoxed(figure) || (sign > 0 && !IsBoxed(symbols[sign - 1]))) continue;
    // A sign that opens the line has no space before it: the line's usual word space stands for it.
    const double space_before = sign > 0 ? dash.box.left - symbols[sign - 1].box.right : usual.space;
    const int gap_after = figure.box.left - dash.box.right;
    const bool closes_on_its_number =
        !figure.starts_word || (gap_after < usual.space && gap_after < kMinusGapPerSpaceBefore * space_before);
    if (!closes_on_its_number || Width(dash.box) > kWidestMinusPerFigureWidth * figures.width) continue;
    figure.starts_word = false;
    if (dash.code == u'-') continue;
    dash.alternatives.insert(dash.alternatives.begin(), dash.code);
    std::erase(dash.alternatives, u'-');
    dash.code = u'-';
  }
}

}  // namespace velmora::reader

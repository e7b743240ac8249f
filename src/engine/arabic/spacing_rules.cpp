#include "engine/arabic/spacing_rules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include <velmora/characters.h>

#include "engine/arabic/display_order.h"
#include "page/letters/letter.h"
#include "support/unicode.h"

namespace velmora {
namespace {

constexpr int kBins = 256;
using Histogram = std::array<uint16_t, kBins>;

// Letters that do not join the letter to their left.
constexpr std::u16string_view kNonJoining =
    u"\u0624\u0631\u0632\u0648\u0676\u0677\u0691\u0692\u0693\u0694\u0695\u0697\u0698\u0699\u06C6\u06C7\u06C8\u06C9"
    u"\u06CA\u06CB\u06CF\u06EF\u076B\u076C\u0771\u0778\u0779";
constexpr std::u16string_view kLeftMarks = u"(:\u00AB";
constexpr std::u16string_view kRightMarks = u"):\u00BB";
constexpr std::u16string_view kPunctuation = u"():,.\u060C\u066B\u00AB\u00BB";
constexpr std::u16string_view kAlefs = u"\u0623\u0625\u0627";
constexpr std::u16string_view kBeforeAlef1 = u"\u0632\u0633\u0641\u0644\u0646\u0649\u064A";
constexpr std::u16string_view kBeforeAlef2 = u"\u0621\u0639\u0645\u0647";
constexpr std::u16string_view kBeforeDal = u"\u0623\u0625\u0627\u0629\u0645\u0648\u064A";
constexpr std::u16string_view kDalThal = u"\u062F\u0630";
constexpr std::u16string_view kRehZain = u"\u0631\u0632";
constexpr std::u16string_view kSentenceMarks = u".,\u060C\u061B";
constexpr char16_t kArabicComma = u'\u060C', kWaw = u'\u0648', kReh = u'\u0631', kAlef = u'\u0627', kLam = u'\u0644';
constexpr char16_t kDal = u'\u062F', kTehMarbuta = u'\u0629', kFeh = u'\u0641', kHamza = u'\u0621', kYeh = u'\u064A';

bool In(std::u16string_view set, char16_t code) { return set.find(code) != std::u16string_view::npos; }
// a < percent % of b, in integers.
bool Below(int a, int percent, int b) { return 100 * a < percent * b; }
bool Above(int a, int percent, int b) { return 100 * a > percent * b; }

constexpr uint16_t kSpaceFollows = POS_WORD_END;
// The slack, in pixels, of the rule that joins letters whose boxes overlap.
constexpr int kOverlapSlack = 3;
// The part of the narrowest space of a line, in per cent, that a gap after a letter that never joins must exceed to
// count as a space that the recogniser missed.
constexpr int kLeastOfTheNarrowestSpace = 50;
// The band in which joined letters meet reaches this fraction of the line height below the base line.
constexpr int kJoinBandBelowBase = 18;

// The marks around which a narrow space is wrong, as they stand beside it on the page. A right-to-left line holds its
// marks with the codes of reading order, so there an opening bracket stands to the right of the words it encloses
// and the space that follows a colon stands to its left: the sides swap, and that space stays.
struct MarkSides {
  std::u16string_view left, right;
};
constexpr MarkSides kLeftToRightMarks = {kLeftMarks, kRightMarks};
constexpr MarkSides kRightToLeftMarks = {u"):\u00BB", u"(\u00AB"};

// Digits and symbols, which no Arabic word holds. A bar is what the recogniser makes of a lone upright stroke, the
// side of a bracket or an alef, and counts with the marks.
bool IsLatinLetter(char16_t code) { return isalpha_uni(code) && bidiclass_uni(code) == BidiClass::kLeftToRight; }

bool IsDigitOrSymbol(char16_t code) { return (ChrUIsDigit(code) || ChrUIsMisc(code)) && code != u'|'; }

// What a word beside a space holds.
struct WordContent {
  int letters = 0;  // Arabic letters
  int symbols = 0;  // digits and symbols
};

// A word of one Arabic letter, which Arabic never writes apart, or of digits and symbols without a letter, stands where
// the recogniser lost letters: the lone lam of a لم whose meem it missed, or a "5" for a word it could not read.
// Joined to the word beside it, such a piece makes no word; and where a piece of one word lies beside a whole word, the
// ink cannot tell whether the lost letters stood in the gap. Two lone letters are the halves of one word.
bool JoinGuessesAtLostLetters(const WordContent& left, const WordContent& right) {
  const auto lone_letter = [](const WordContent& word) { return word.letters == 1; };
  const auto symbols_only = [](const WordContent& word) { return word.letters == 0 && word.symbols > 0; };
  const auto guesses = [&](const WordContent& piece, const WordContent& word) {
    return (symbols_only(piece) && word.letters > 0) || (lone_letter(piece) && word.letters > 1);
  };
  return guesses(left, right) || guesses(right, left);
}

// Gaps that all have one width split nowhere: the threshold of such a line would fall below its every gap and put a
// space into each of them.
bool HasTwoClasses(std::span<const uint16_t> histogram) {
  return std::ranges::count_if(histogram, [](uint16_t count) { return count != 0; }) >= 2;
}

class SpacingPass {
 public:
  explicit SpacingPass(AraFixContext& context) : context_(context), letters_(context.letters) {}

  void Run() {
    DropEmptyTopLines();
    int start = 0;
    while (start < letters_.Count() && EndsLine(letters_[start])) ++start;
    StartLine(start);
    for (int k = start + 1; k < letters_.Count();) k = Visit(k);
  }

 private:
  LETTER& At(int index) { return letters_[index]; }

  void StartLine(int start) {
    line_start_ = start;
    right_to_left_ = false;
    for (int i = start; i < letters_.Count() && !right_to_left_; ++i) {
      right_to_left_ = IsRightToLeftCode(At(i).code);
      if (EndsLine(At(i))) break;
    }
    narrowest_spaced_ = NarrowestSpacedGap(start);
    unspaced_beside_ = WidestUnspacedBeside(start);
    unspaced_before_open_ = UnspacedBeforeOpen(start);
  }

  // The letters that the rules which delete a space judge the gap beside: an alef, a dal or thal, or the letter itself.
  static char16_t KindOf(char16_t code) {
    if (In(kAlefs, code)) return kAlef;
    if (In(kDalThal, code)) return kDal;
    return code;
  }

  // For each kind of letter, the widest open gap of the line in front of such a letter (on its left) where the
  // recogniser put no space, and the widest after an alef; measured as the rules that delete a space measure.
  struct UnspacedGaps {
    std::vector<std::pair<char16_t, int>> before;
    int after_alef = -1;
    int Before(char16_t kind) const {
      const auto found = std::ranges::find(before, kind, &std::pair<char16_t, int>::first);
      return found == before.end() ? -1 : found->second;
    }
  };
  UnspacedGaps WidestUnspacedBeside(int start) {
    UnspacedGaps gaps;
    for (int k = start + 1; k < letters_.Count() && !EndsLine(At(k - 1)); ++k) {
      const int p = k - 1;
      if (IsSpace(At(p)) || IsSpace(At(k)) || Right(At(p)) > At(k).left || !gap_is_open(context_, p, k)) continue;
      const int width = GapForDeletion(p, k, At(k).left - Right(At(p)));
      const char16_t kind = KindOf(At(k).code);
      auto found = std::ranges::find(gaps.before, kind, &std::pair<char16_t, int>::first);
      if (found == gaps.before.end()) {
        gaps.before.emplace_back(kind, width);
      } else {
        found->second = std::max(found->second, width);
      }
      if (In(kAlefs, At(p).code)) gaps.after_alef = std::max(gaps.after_alef, width);
    }
    return gaps;
  }

  // A rule that takes a narrow gap beside a letter that never joins for one inside a word holds only where the line
  // shows such a gap inside a word: one as wide, beside the same kind of letter, where the recogniser put no space.
  // Faces differ in how wide they set the spaces between words; in a narrow face a space between words can be
  // narrower than a gap inside a word of a wide one, and only the line's own words tell the two apart.
  bool LineHoldsAsWideInWord(char16_t before, char16_t after, int width) const {
    const int widest =
        In(kAlefs, before) && !In(kAlefs, after) ? unspaced_beside_.after_alef : unspaced_beside_.Before(KindOf(after));
    return width <= widest;
  }

  // A waw, reh or zain never joins the letter after it, so a gap always stands there, between words and inside them
  // alike; in a face of wide, even letters those inside words come near the width of a space. Such a gap counts as a
  // missed space only where it is as wide as a good part of the narrowest space that the recogniser put on the line.
  // Nor does it count where another gap of the line before the same letter, one that the recogniser read inside a
  // word, is as wide: the gaps after such a letter inside the words of a wide face are all that wide.
  bool AsWideAsTheLinesSpaces(int gap, char16_t letter) const {
    if (letter != kWaw && !In(kRehZain, letter)) return true;
    const auto as_wide = std::ranges::count_if(unspaced_before_open_, [&](const std::pair<char16_t, int>& other) {
      return other.first == letter && other.second >= gap;
    });
    if (as_wide >= 2) return false;
    return narrowest_spaced_ < 0 || 100 * gap > kLeastOfTheNarrowestSpace * narrowest_spaced_;
  }

  // The open gaps of the line before a waw, reh or zain where the recogniser put no space, measured as the rules that
  // insert a space measure.
  std::vector<std::pair<char16_t, int>> UnspacedBeforeOpen(int start) {
    std::vector<std::pair<char16_t, int>> gaps;
    for (int k = start + 1; k < letters_.Count() && !EndsLine(At(k - 1)); ++k) {
      const int p = k - 1;
      const char16_t code = At(k).code;
      if (code != kWaw && !In(kRehZain, code)) continue;
      if (IsSpace(At(p)) || Right(At(p)) > At(k).left || !gap_is_open(context_, p, k)) continue;
      gaps.emplace_back(code, GapForInsertion(p, k, At(k).left - Right(At(p))));
    }
    return gaps;
  }

  // The narrowest gap of the line in which the recogniser put a space, measured on the ink; -1 when it put none.
  int NarrowestSpacedGap(int start) {
    int narrowest = -1;
    for (int k = start + 1; k + 1 < letters_.Count() && !EndsLine(At(k)); ++k) {
      if (!IsSpace(At(k)) || IsSpace(At(k - 1)) || IsSpace(At(k + 1))) continue;
      const int gap = GapForInsertion(k - 1, k + 1, At(k + 1).left - Right(At(k - 1)));
      if (gap > 0 && (narrowest < 0 || gap < narrowest)) narrowest = gap;
    }
    return narrowest;
  }

  // Marks in `inked_` the columns of [from, to) that hold ink in the rows [top, bottom).
  void MarkInkedColumns(int from, int to, int top, int bottom) {
    inked_.assign(static_cast<size_t>(to - from), 0);
    RowRunFinder finder(context_.image);
    for (int y = top; y < bottom; ++y) {
      for (const PixelRun& run : finder.Runs(y, from, to, std::numeric_limits<int>::max())) {
        std::fill(inked_.begin() + (run.start - from), inked_.begin() + (run.end - from), 1);
      }
    }
  }

  static int WidestBlank(std::span<const uint8_t> columns) {
    int widest = 0, blank = 0;
    for (const uint8_t inked : columns) {
      blank = inked ? 0 : blank + 1;
      widest = std::max(widest, blank);
    }
    return widest;
  }

  // The widest stretch of columns without ink across the boxes of two letters, over the rows of both, bounded by ink on
  // either side; -1 when no ink lies there to judge by. The recogniser's boxes of joined letters are estimates: the
  // box of a reh can stop well short of the tail that reaches under the letter before it, which leaves a gap between
  // the boxes where the ink runs on, and a box can reach over the white between two words and hide it. When
  // `above_tails` is set only the rows down to just under the base line count: the tails of final yeh, reh, waw and
  // lam sweep under the next word, so below the line they close a gap that stands open where the words are written.
  int InkGap(int left, int right, bool above_tails = false) {
    const LETTER &l = At(left), &r = At(right);
    const int from = std::min<int>(l.left, r.left), to = std::max(Right(l), Right(r));
    if (to - from < 2) return -1;
    const int top = std::min(l.top, r.top);
    int bottom = std::max(Bottom(l), Bottom(r));
    if (above_tails) bottom = std::min(bottom, BelowBaseLine(left, right) + 1);
    MarkInkedColumns(from, to, top, bottom);
    const auto first = std::ranges::find(inked_, 1);
    if (first == inked_.end()) return -1;
    const auto last = std::ranges::find(inked_.rbegin(), inked_.rend(), 1).base();
    return WidestBlank({first, last});
  }

  // The widest run of columns without ink above the tails where the recogniser put the space, and a few beside it. The
  // boxes of a stacked pair of letters such as the feh and yeh of a final "fi" can reach over the next word, while the
  // space between the two words stands free of ink.
  int BlankColumnsAtSpace(int p, int k, int n) {
    const LETTER& space = At(k);
    const int from = space.left - kOverlapSlack, to = Right(space) + kOverlapSlack;
    const int top = std::min(At(p).top, At(n).top), bottom = BelowBaseLine(p, n) + 1;
    if (bottom <= top) return 0;
    MarkInkedColumns(from, to, top, bottom);
    return WidestBlank(inked_);
  }

  // The lowest row of the band in which two letters join, as the test of an open gap takes it.
  int BelowBaseLine(int left, int right) {
    const LETTER &l = At(left), &r = At(right);
    return std::max(l.baseLine, r.baseLine) + std::max(l.textSize, r.textSize) / kJoinBandBelowBase;
  }

  // A space goes in only where the ink shows the gap as wide as the boxes do, and comes out only where the ink above
  // the tails shows it as narrow: the gap that a rule judges is the narrower, or the wider, of the two.
  int GapForInsertion(int left, int right, int box_gap) {
    const int ink = InkGap(left, right);
    return ink < 0 ? box_gap : std::min(box_gap, ink);
  }
  int GapForDeletion(int left, int right, int box_gap) {
    const int ink = InkGap(left, right, true);
    return ink < 0 ? box_gap : std::max(box_gap, ink);
  }
  int PairHeight(int a, int b) { return std::min<int>(At(a).textSize, At(b).textSize); }

  void DropEmptyTopLines() {
    for (int i = 0; i < letters_.Count() && EndsLine(letters_[i]);) {
      if (IsSpace(letters_[i])) {
        letters_.DeleteLetter(i);
      } else {
        ++i;
      }
    }
  }

  // The gap between two letters as the histograms count it: measured when open or overlapping, else not at all.
  struct Gap {
    bool counted = false;
    bool open = false;
    int width = 0;
  };
  Gap Measure(int left, int right) {
    Gap gap;
    if (Right(At(left)) <= At(right).left) {
      gap.open = gap_is_open(context_, left, right);
      gap.counted = gap.open;
      gap.width = At(right).left - Right(At(left));
    } else {
      gap.counted = true;
    }
    if (gap.counted) {
      const int bin = std::clamp(gap.width, 0, kBins - 1);
      ++all_[bin];
      if (In(kNonJoining, At(right).code)) ++nonjoining_[bin];
      maxgap_ = std::max(maxgap_, gap.width + 1);
    }
    return gap;
  }

  // Returns the next letter to visit.
  int Visit(int k) {
    if (EndsLine(At(k))) return CloseLine(k);
    const int p = k - 1;
    if (!IsSpace(At(k))) {
      int index = k;
      if (!IsSpace(At(p))) {
        const Gap gap = Measure(p, k);
        if (gap.counted) widest_unspaced_ = std::max(widest_unspaced_, gap.width);
        if (InsertByPair(p, k, gap)) ++index;
      }
      return SpaceSentenceMark(index) ? index + 2 : index + 1;
    }
    const int n = k + 1;
    Gap gap;
    if (n < letters_.Count()) gap = Measure(p, n);
    if (n < letters_.Count() && SpaceIsWrong(p, k, n, gap)) {
      letters_.DeleteLetter(k);
      ClearLayout(At(p), kSpaceFollows);
      return k;
    }
    return k + 1;
  }

  // The word beside the space at `space`, on its left (`step` -1) or right (+1), up to the next space or the line's
  // edge.
  WordContent WordBeside(int space, int step) {
    WordContent content;
    for (int i = space + step; i >= line_start_ && i < letters_.Count() && !IsSpace(At(i)); i += step) {
      content.letters += IsArabicLetterCode(At(i).code);
      content.symbols += IsDigitOrSymbol(At(i).code);
      if (EndsLine(At(i))) break;
    }
    return content;
  }
  // A Latin word and an Arabic one beside it are two words, however narrow the gap between them.
  bool PartsScripts(int space) {
    if (space <= line_start_ || space + 1 >= letters_.Count()) return false;
    const char16_t before = At(space - 1).code, after = At(space + 1).code;
    return (IsLatinLetter(before) && IsArabicLetterCode(after)) || (IsArabicLetterCode(before) && IsLatinLetter(after));
  }
  bool MayDelete(int space) {
    return !PartsScripts(space) && !JoinGuessesAtLostLetters(WordBeside(space, -1), WordBeside(space, 1));
  }

  bool SpaceIsWrong(int p, int k, int n, const Gap& gap) {
    if (!MayDelete(k)) return false;
    const LETTER &before = At(p), &space = At(k), &after = At(n);
    const int height = PairHeight(p, n);
    if (Right(before) > space.left && !IsSpace(after) && Right(before) + kOverlapSlack > after.left &&
        GapForDeletion(p, n, 0) < kOverlapSlack && BlankColumnsAtSpace(p, k, n) < kOverlapSlack) {
      const int overlap = std::min(Bottom(before), Bottom(after)) - std::max(before.top, after.top);
      if (2 * overlap > height) return true;
    }
    const bool doubled = n + 1 < letters_.Count() && SameBox(after, At(n + 1)) && !EndsLine(after) &&
                         !(after.code == kAlef && At(n + 1).code == kLam);
    const MarkSides& marks = right_to_left_ ? kRightToLeftMarks : kLeftToRightMarks;
    const bool open_mark = In(marks.left, before.code), close_mark = In(marks.right, after.code);
    if ((open_mark || close_mark) && !(close_mark && In(kPunctuation, before.code)) &&
        !(In(kPunctuation, after.code) && open_mark)) {
      // The space's box may be narrower than the blank on the page: where the ink stands a word space apart, the
      // mark is what the recogniser made of a word it could not read, such as a Latin word on an Arabic line.
      if (Below(space.width, 35, space.textSize) && Below(GapForDeletion(p, n, gap.width), 35, space.textSize)) {
        return true;
      }
    }
    const int width = GapForDeletion(p, n, gap.width);
    const char16_t x = before.code, y = after.code;
    return NarrowForThePair(p, n, width, height, doubled) && LineHoldsAsWideInWord(x, y, width);
  }

  // Whether the gap of a space between two letters is narrow enough, for that pair, to lie inside a word.
  bool NarrowForThePair(int p, int n, int width, int height, bool doubled) {
    const char16_t x = At(p).code, y = At(n).code;
    if (In(kBeforeAlef1, x) && In(kAlefs, y)) return Below(width, doubled ? 14 : 25, height);
    if (In(kBeforeAlef2, x) && In(kAlefs, y)) return Below(width, doubled ? 17 : 27, height);
    if (x == kTehMarbuta && y == kFeh) return Below(width, 12, height);
    if (x == kHamza && y == kYeh) return Below(width, 10, height);
    if (In(kBeforeDal, x) && In(kDalThal, y)) return Below(width, In(kAlefs, x) ? 22 : 25, height);
    if (In(kAlefs, x) && y == kWaw) return Below(width, 20, height) && WawStartsNearAlef(p, n, height);
    if (In(kAlefs, x) || In(kAlefs, y)) return 100 * width <= (y == kReh ? 12 : 14) * height;
    return false;
  }

  // The waw's loop begins close to the alef: over four rows about its middle, the rightmost left end of its ink.
  bool WawStartsNearAlef(int p, int n, int height) {
    const LETTER &alef = At(p), &waw = At(n);
    if (waw.top + 4 > waw.baseLine) return false;
    RowRunFinder finder(context_.image);
    int rightmost = -1;
    const int first_row = (waw.top + waw.baseLine - 4) / 2;
    for (int y = first_row; y < first_row + 4; ++y) {
      const auto runs = finder.Runs(y, waw.left, Right(waw), 3);
      if (runs.size() == 1 || runs.size() == 2) rightmost = std::max(rightmost, runs[0].start);
    }
    return rightmost >= 0 && Below(rightmost - Right(alef), 27, height);
  }

  void InsertSpaceBefore(int index) {
    letters_.InsertSpace(index, At(index).left, 1, false);
    SetLayout(At(index - 1), kSpaceFollows);
  }

  bool InsertByPair(int p, int k, Gap gap) {
    const int height = PairHeight(p, k);
    gap.width = GapForInsertion(p, k, gap.width);
    const char16_t x = At(p).code, y = At(k).code;
    bool insert = false;
    if (y == kArabicComma) {
      insert = gap.open && Above(gap.width, In(kPunctuation, x) ? 50 : 20, height);
    } else if (y == u':' && In(kRightMarks, x)) {
      insert = Above(gap.width, 25, height) && gap.open;
    } else if (!In(kPunctuation, x) && In(kRehZain, y)) {
      insert = Above(gap.width, height < 20 ? 24 : 22, height) && gap.open;
    } else if (y == kWaw) {
      insert = Above(gap.width, 22, height) && gap.open;
    }
    if (insert && !AsWideAsTheLinesSpaces(gap.width, y)) insert = false;
    if (insert) InsertSpaceBefore(k);
    return insert;
  }

  // A sentence mark with a wide space on one side and a gap nearly as wide on the other gets a space there too, as long
  // as that space follows the mark in reading order.
  bool SpaceSentenceMark(int k) {
    const int p = k - 1, n = k + 1;
    if (!In(kSentenceMarks, At(k).code) || p < 0 || n >= letters_.Count()) return false;
    const bool space_before = IsSpace(At(p)), space_after = IsSpace(At(n));
    if (space_before == space_after || (space_after && EndsLine(At(n)))) return false;
    // A right-to-left line reads the mark before the space on its left: a space on its right would stand before it.
    if (right_to_left_ && space_before) return false;
    const int space = space_before ? p : n;
    const int height = std::min<int>(At(p).textSize, At(n).textSize);
    const int width = At(space).width;
    if (height <= 0 || 100 * width <= 25 * height) return false;
    const int gap = space_before ? GapForInsertion(k, n, At(n).left - Right(At(k)))
                                 : GapForInsertion(p, k, At(k).left - Right(At(p)));
    if (100.0 * gap <= std::floor(width * 90.0 / height) * height) return false;
    InsertSpaceBefore(space_before ? n : k);
    return true;
  }

  int SumBelowMaxgap() const {
    int sum = 0;
    for (int bin = 0; bin < std::min(maxgap_, kBins); ++bin) sum += nonjoining_[bin];
    return sum;
  }

  // The gap threshold of the line for a pair of letters of line height `height`; -1 when none can be had.
  struct Thresholds {
    int t1 = -1, t2 = -1, threshold = -1;
  };
  Thresholds LineThresholds(int height) const {
    Thresholds result;
    const int bins = std::min(maxgap_, kBins);
    const std::span<const uint16_t> narrow =
        std::span<const uint16_t>(nonjoining_).first(static_cast<size_t>(std::max(bins, 0)));
    result.t1 = HasTwoClasses(narrow) ? otsu_split(narrow) : -1;
    constexpr int kTallLine = 60;
    const int skip = height >= kTallLine ? height / 20 : 3;
    const std::span<const uint16_t> wide =
        bins > skip
            ? std::span<const uint16_t>(all_).subspan(static_cast<size_t>(skip), static_cast<size_t>(bins - skip))
            : std::span<const uint16_t>();
    const int split = HasTwoClasses(wide) ? otsu_split(wide) : -1;
    result.t2 = split >= 0 ? split + skip : result.t1;
    if (result.t2 < 0) return result;
    result.threshold = result.t2;
    const int t1 = result.t1, t2 = result.t2;
    if (t1 >= 2 && t2 > t1 && maxgap_ >= 1 && Below(t2 - t1, 7, height) && SumBelowMaxgap() >= 3) {
      bool agree = true;
      for (int bin = 0; bin <= (t1 + t2) / 2 && bin < kBins; ++bin) agree = agree && all_[bin] == nonjoining_[bin];
      if (!agree) result.threshold = ScanNonJoining(t1, t2);
    }
    return result;
  }

  // Between the two splits, the non-joining gaps fall off after the first; where they stop or rise again, the
  // threshold sits just after the first split.
  int ScanNonJoining(int t1, int t2) const {
    bool falling = false;
    int empty_in_a_row = 0;
    for (int bin = t1 + 1; bin < t2 && bin < kBins; ++bin) {
      empty_in_a_row = nonjoining_[bin] == 0 ? empty_in_a_row + 1 : 0;
      if (empty_in_a_row >= 2) return t1 + 1;
      if (!falling) {
        falling = nonjoining_[bin] < nonjoining_[bin - 1];
      } else if (nonjoining_[bin] > nonjoining_[bin - 1]) {
        return t1 + 1;
      }
    }
    return t2;
  }

  // Returns the letter after the line.
  int CloseLine(int end) {
    for (int a = line_start_; a + 1 < end;) {
      const int b = a + 1;
      const bool a_space = IsSpace(At(a)), b_space = IsSpace(At(b));
      if (!a_space && b_space) {
        ++a;
        continue;
      }
      if (!a_space && !(Right(At(a)) <= At(b).left && gap_is_open(context_, a, b))) {
        ++a;
        continue;
      }
      if (!In(kNonJoining, At(b).code)) {
        ++a;
        continue;
      }
      const int height = PairHeight(a, b);
      const Thresholds limits = LineThresholds(height);
      if (limits.threshold < 0) {
        ++a;
        continue;
      }
      if (a_space) {
        const int spread = limits.t2 - limits.t1;
        const bool close_splits = Below(spread, 6, height) || (Below(spread, 12, height) && SumBelowMaxgap() > 2) ||
                                  (Above(spread, 11, height) && Below(spread, 20, height));
        const int width = a > line_start_ && !IsSpace(At(a - 1)) ? GapForDeletion(a - 1, b, At(a).width) : At(a).width;
        // The recogniser read the line's other gaps: a space goes only where a gap as wide stands between letters
        // that it read as one word.
        if (limits.t1 >= 2 && width <= limits.threshold && close_splits && width <= widest_unspaced_ && MayDelete(a)) {
          letters_.DeleteLetter(a);
          if (a > 0) ClearLayout(At(a - 1), kSpaceFollows);
          --end;
          continue;
        }
      } else if (GapForInsertion(a, b, At(b).left - Right(At(a))) > limits.threshold) {
        InsertSpaceBefore(b);
        ++end;
        a += 2;
        continue;
      }
      ++a;
    }
    all_.fill(0);
    nonjoining_.fill(0);
    maxgap_ = 0;
    widest_unspaced_ = 0;
    int next = end + 1;
    if (next < letters_.Count() && IsSpace(At(next))) letters_.DeleteLetter(next);
    StartLine(next);
    return next + 1;
  }

  AraFixContext& context_;
  CLetterCont& letters_;
  Histogram all_{}, nonjoining_{};
  int maxgap_ = 0;
  int widest_unspaced_ = 0;    // the widest counted gap of the line between two letters with no space between them
  int narrowest_spaced_ = -1;  // the narrowest gap of the line across a space of the recogniser's; -1 for none
  UnspacedGaps unspaced_beside_;
  std::vector<std::pair<char16_t, int>> unspaced_before_open_;
  int line_start_ = 0;
  bool right_to_left_ = false;  // the line holds right-to-left letters, and so stands in display order
  std::vector<uint8_t> inked_;  // scratch of InkGap: the columns that hold ink
};

}  // namespace

int otsu_split(std::span<const uint16_t> histogram) {
  const int bins = static_cast<int>(histogram.size());
  if (bins < 1) return -1;
  double total = 0, weighted_total = 0;
  for (int bin = 0; bin < bins; ++bin) total += histogram[bin], weighted_total += 1.0 * bin * histogram[bin];
  if (total == 0) return -1;
  int best_bin = 0;
  double best = 0, below = 0, weighted_below = 0;
  for (int t = 0; t < bins; ++t) {
    below += histogram[t];
    weighted_below += 1.0 * t * histogram[t];
    const double above = total - below;
    if (above == 0) continue;
    const double mean_below = below == 0 ? t : weighted_below / below;
    const double mean_above = (weighted_total - weighted_below) / above;
    const double score = (mean_above - mean_below) * (mean_above - mean_below) * below * above / (total * total);
    if (score > best) best = score, best_bin = t;
  }
  return best_bin;
}

bool gap_is_open(AraFixContext& context, int left, int right) {
  const LETTER &l = context[left], &m = context[right];
  const int height = std::max(l.textSize, m.textSize);
  const int baseline = std::max(l.baseLine, m.baseLine);
  const int first = std::max({int{l.top}, int{m.top}, baseline - height / 6});
  const int last = std::min(baseline + height / kJoinBandBelowBase, std::max(Bottom(l), Bottom(m)));
  if (first > last) return true;
  const int width = m.left - Right(l);
  RowRunFinder finder(context.image);
  int bridging = 0;
  for (int y = first; y <= last; ++y) {
    if (2 * bridging >= height / 6) return false;
    const auto runs = finder.Runs(y, Right(l), m.left, 3);
    const bool bridges = (runs.size() >= 2 && Above(runs[0].Length() + runs[1].Length(), 85, width)) ||
                         (runs.size() == 1 && Above(runs[0].Length(), 90, width));
    bridging += bridges;
  }
  return 2 * bridging < height / 6 && bridging < 2;
}

RECERR FixArabicByRules(AraFixContext& context) {
  SpacingPass(context).Run();
  return REC_OK;
}

}  // namespace velmora

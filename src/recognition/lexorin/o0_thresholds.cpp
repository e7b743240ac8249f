// The width threshold between zeros and O's: a candidate wider than it is an O.
#include <velmora/characters.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

#include "recognition/lexorin/o0_page.h"
#include "support/text.h"
#include "text/characters/classify.h"

namespace velmora {
namespace {

// Chooses a width limit for one word in two independent ways and hands it to LexorinApplyO0.
// ReferenceWidths compares the word's zeros and O's with the digits and capitals beside them, and
// reports by a bool whether it applied a limit. HeightPass works on one height range at a time: it
// counts the page's matching candidates in a shared histogram, takes a first threshold from them,
// adds the digits to the same histogram, corrects the threshold and finally accepts or drops it.
// The stages of a pass talk through its fields, so their order in Run matters.
constexpr std::u16string_view kTallDigits = u"2689";
constexpr std::u16string_view kWideCapitals = u"BCDGKMPQRVX";
constexpr std::u16string_view kNarrowCapitals = u"ES";
constexpr HeightRange kAnyHeight = {0, INT_MAX};

// Counts of widths from `low` on.
class WidthCounts {
 public:
  WidthCounts(int low, int high) : low_(low), counts_(static_cast<size_t>(std::max(high - low + 1, 0)), 0) {}
  // The index is not checked: the width must lie between the `low` and `high` given to the
  // constructor. Reading through At is wider and gives 0 outside that range.
  void Add(int width) { ++counts_[width - low_]; }
  // Adds slot by slot, so both objects must have been built with the same `low` and `high`.
  void Add(const WidthCounts& other) {
    for (size_t i = 0; i < counts_.size(); ++i) counts_[i] += other.counts_[i];
  }
  int At(int width) const {
    return width < low_ || width >= low_ + static_cast<int>(counts_.size()) ? 0 : counts_[width - low_];
  }
  bool Empty(int width) const { return At(width) == 0; }
  std::optional<int> Narrowest() const {
    for (size_t i = 0; i < counts_.size(); ++i)
      if (counts_[i] != 0) return low_ + static_cast<int>(i);
    return std::nullopt;
  }
  std::optional<int> Widest() const {
    for (size_t i = counts_.size(); i-- > 0;)
      if (counts_[i] != 0) return low_ + static_cast<int>(i);
    return std::nullopt;
  }

 private:
  int low_;
  std::vector<int> counts_;
};

// ---- The word's own widths ----

class ReferenceWidths {
 public:
  ReferenceWidths(O0Page& page, const O0Word& word, const ProtectedRanges& ranges)
      : page_(page), word_(word), ranges_(ranges) {}

  // True means that a threshold has been applied; false means that the word's own widths settle
  // nothing and no letter was touched.
  bool Decide() {
    // The extremes over the whole word size the four counters below, so that Add gets no width
    // outside them.
    int wmin = INT_MAX, wmax = 0;
    for (int i = word_.first; i < word_.end; ++i) {
      wmin = std::min<int>(wmin, Letter(i).width);
      wmax = std::max<int>(wmax, Letter(i).width);
    }
    if (TouchingNeighbours()) return false;
    int hmin = INT_MAX, hmax = 0;
    for (int i = word_.first; i < word_.end; ++i) {
      if (Code(i) == u'0' || Code(i) == u'O') {
        hmin = std::min<int>(hmin, Letter(i).height);
        hmax = std::max<int>(hmax, Letter(i).height);
      }
    }
    // Gives up without a zero or O, or when their heights differ by a tenth or more: with hmin 40,
    // a tallest of 44 stops here and 43 goes on. Past this line `zeros` has at least one member,
    // which the dereferences of Narrowest and Widest need.
    if (hmin == INT_MAX || hmin * 10 <= (hmax - hmin) * 100) return false;

    WidthCounts zeros(wmin, wmax), digits(wmin, wmax), wide(wmin, wmax), narrow(wmin, wmax);
    int least_cs_height = INT_MAX, greatest_digit_height = 0, narrowest_m = INT_MAX, counted_digits = 0;
    for (int i = word_.first; i < word_.end; ++i) {
      const LETTER& letter = Letter(i);
      const char16_t c = letter.code;
      if (c == u'0' || c == u'O') zeros.Add(letter.width);
      if (IsIn(kTallDigits, c) && letter.height * 10 > hmin * 9) {
        digits.Add(letter.width);
        ++counted_digits;
        greatest_digit_height = std::max<int>(greatest_digit_height, letter.height);
      }
      if (IsIn(kWideCapitals, c)) wide.Add(letter.width);
      if (IsIn(kNarrowCapitals, c)) narrow.Add(letter.width);
      if (c == u'C' || c == u'S') least_cs_height = std::min<int>(least_cs_height, letter.height);
      if (c == u'M') narrowest_m = std::min<int>(narrowest_m, letter.width);
    }
    // Digits taller than the capitals: two sizes of print.
    if (least_cs_height != INT_MAX && counted_digits > 0 &&
        (greatest_digit_height - least_cs_height) * 100 >= least_cs_height * 10) {
      return false;
    }
    const int z0 = *zeros.Narrowest();
    const int z1 = *zeros.Widest();
    // zlim is the last width at which the final threshold may still be pushed upwards. In a word
    // without letters it is the widest zero or O, so a threshold up to there can climb past them
    // all.
    int zlim = z1;
    if (word_.letters > 0) {
      int g0 = z0 + 1;
      while (g0 < z1 && !zeros.Empty(g0)) ++g0;
      if (g0 >= z1) {
        zlim = z1 - 1;
      } else {
        int g1 = z1 - 1;
        while (g1 > g0 && !zeros.Empty(g1)) --g1;
        bool two_groups = true;
        for (int x = g0; x <= g1; ++x) two_groups = two_groups && zeros.Empty(x);
        // One clean gap wider than a tenth of the height splits the word without any reference
        // letters. Widths 20, 21 and 30 at hmax 40 give g0 = 22 and g1 = 29; 700 > 400, so the
        // threshold is 25 and only the 30 counts as wide.
        if (two_groups && (g1 - g0) * 100 > hmax * 10) {
          const int middle = (g0 + g1) / 2;
          LexorinApplyO0(page_, middle, word_, word_.o_letter, {hmin, hmax}, Kept(middle));
          return true;
        }
        zlim = g1;
      }
    }
    const std::optional<int> widest_digit = digits.Widest();
    if (!widest_digit) return false;
    const int dx = *widest_digit;

    bool merged = false;
    int nref = 0;
    std::optional<int> c0 = wide.Narrowest();
    std::optional<int> c1 = wide.Widest();
    if (!c0 || *c0 >= *c1) {
      // A single wide capital is too weak a reference, but two of the same width will do.
      // Otherwise E and S join in, and `merged` remembers that the reference is now the poorer
      // one.
      if (!(c0 && wide.At(*c0) >= 2)) {
        wide.Add(narrow);
        merged = true;
        c0 = wide.Narrowest();
        c1 = wide.Widest();
        if (!c0 || (*c0 >= *c1 && wide.At(*c0) < 2)) return false;
      }
    } else {
      // Counts the wide capitals except those of the greatest width. It stays 0 when they all
      // share one width or when E and S were needed.
      for (int x = *c0; x < *c1; ++x) nref += wide.At(x);
    }
    int low = *c0;
    const int high = *c1;
    // The capitals must be at least two units wider than the widest digit, or no whole number fits
    // strictly between them: with dx 20, low 22 gives the threshold 21.
    if (low <= dx + 1) return false;
    // An M narrower than four thirds of the widest digit means that the widths of this type do not
    // separate letters from digits. With dx 24 an M of 32 passes and one of 31 does not.
    if (narrowest_m != INT_MAX && narrowest_m * 75 < dx * 100) return false;
    // With few or merged references that spread over more than a tenth of the height, only the
    // topmost unbroken run of widths is kept. Widths 22, 28 and 29 at hmin 40 raise low from 22 to
    // 28; with dx 20 the threshold becomes 24 instead of 21.
    if (!(nref + counted_digits > 3 && !merged) && (high - low) * 100 > hmin * 10) {
      int x = high;
      while (x > low && !wide.Empty(x - 1)) --x;
      if (x > low) low = x;
      if (low >= high && wide.At(high) < 2) return false;
    }
    int threshold = (low + dx) / 2;
    // Moves a threshold that falls among the zeros and O's up to the next empty width, so that
    // neighbouring widths are not torn apart. With widths 20, 21, 22 and 28, hmax 40 and zlim 27,
    // a threshold of 21 becomes 23: the first three stay together and the 28 lies above.
    if (threshold <= zlim) {
      while (threshold <= zlim && !zeros.Empty(threshold)) ++threshold;
      threshold = std::min(threshold, zlim + 1);
    }
    LexorinApplyO0(page_, threshold, word_, word_.o_letter, kAnyHeight, Kept(threshold));
    return true;
  }

 private:
  const LETTER& Letter(int i) const { return page_.letters[i]; }
  char16_t Code(int i) const { return page_.letters[i].code; }

  // The protected ranges, and the zeros and O's wider than the threshold in the parts of the word between marks that
  // hold digits and no letters, such as 2021 of CVE-2021-3778: these keep their reading. The word's own capitals and
  // digits set the threshold, and the zero of many faces is wider than the digits beside it, nearly as wide as a "C":
  // such a threshold would turn the zeros of a number into O's. An O in such a part that is narrow enough is a zero.
  ProtectedRanges Kept(int threshold) const {
    ProtectedRanges kept = ranges_;
    int part = word_.first;
    bool digit = false, letter = false;
    for (int i = word_.first; i <= word_.end; ++i) {
      const char16_t c = i < word_.end ? Code(i) : u' ';
      if (ChrUIsAlpha(c) || ChrUIsDigit(c) || IsZeroOrO(c)) {
        // Zeros and O's are the letters in doubt, so they prove neither a number nor a word. A
        // part made only of them has `digit` false and nothing in it is kept.
        digit = digit || (ChrUIsDigit(c) && c != u'0');
        letter = letter || (ChrUIsAlpha(c) && !IsLetterO(c));
        continue;
      }
      for (int k = part; k < i && digit && !letter; ++k) {
        if (IsZeroOrO(Code(k)) && Letter(k).width > threshold) kept.emplace_back(k, k + 1);
      }
      part = i + 1;
      digit = letter = false;
    }
    return kept;
  }

  // Two letters over each other are a broken letter or a blot; their widths say nothing.
  bool TouchingNeighbours() const {
    for (int i = word_.first; i + 1 < word_.end; ++i) {
      const LETTER& a = Letter(i);
      const LETTER& b = Letter(i + 1);
      const int overlap = std::min(Bottom(a), Bottom(b)) - std::max(a.top, b.top);
      const int smaller = std::min(a.height, b.height);
      // The boxes must share more than four fifths of the smaller height and also overlap
      // sideways. At a smaller height of 40, 33 common rows are enough and 32 are not.
      if (overlap * 100 > smaller * 80 && std::min(Right(a), Right(b)) > std::max(a.left, b.left)) return true;
    }
    return false;
  }

  O0Page& page_;
  const O0Word& word_;
  const ProtectedRanges& ranges_;
};

// ---- The page's widths ----

struct Gap {
  // The first empty width. `start + length` is then the first occupied width above the gap.
  int start = 0;
  int length = 0;
};

enum class Shape { kUndecided, kThick, kThin, kMedium };

// One pass over one height range. Run does not reset the reference extremes, `others_` or the
// threshold, so each range needs a new object, as LexorinDecideByPage makes.
class HeightPass {
 public:
  HeightPass(O0Page& page, const O0Word& word, bool cyrillic, const ProtectedRanges& ranges)
      : page_(page), word_(word), cyrillic_(cyrillic), ranges_(ranges), h_(page.width_histogram) {}

  void Run(HeightRange range) {
    std::ranges::fill(h_, 0);
    // Letters much wider than high are left out: a range that ends at 40 admits widths up to 48.
    // The limit comes from the range as given, before its ends are widened below.
    bound_ = std::min(page_.page_width, range.second * 12 / 10);
    lo_ = Widened(range.first, true);
    hi_ = Widened(range.second, false);
    if (lo_ > hi_) return;
    shape_ = WordShape();
    // Must precede FindReferenceOs and CountInto, since InPass compares each letter's style with
    // it, as it does with the bounds set above.
    italic_ = (page_.letters[word_.first].style & STY_ITALIC) != 0;
    FindReferenceOs();
    // A single candidate on the page gives no widths to compare, so the word is left alone for
    // this range.
    if (!CountInto(page_.candidates, n_, w0_, w1_) || n_ < 2) return;
    // Taken while the histogram holds candidates only. SecondStage adds the digits to it, and
    // these may fill the gaps seen here.
    candidate_gaps_ = Gaps(w0_, w1_);
    if (!candidate_gaps_.empty()) longest_candidate_gap_ = Longest(candidate_gaps_);
    o_letter_ = OLetter();
    FirstThreshold();
    if (LetterlessTestEnds()) return;
    SecondStage();
    Decide();
  }

 private:
  // ---- Measures ----

  int H(int x) const { return x < 0 || x >= static_cast<int>(h_.size()) ? 0 : h_[x]; }
  // At most one member at x, between two neighbours that have at least `strength` each. Counts of
  // 3, 1, 3 pass at strength 3 and fail at 4. H gives 0 outside the histogram, so the edges need
  // no test.
  bool Valley(int x, int strength) const { return H(x) <= 1 && H(x - 1) >= strength && H(x + 1) >= strength; }
  bool HasLetters() const { return word_.letters > 0; }
  int G1() const { return static_cast<int>(candidate_gaps_.size()); }
  bool Refs() const { return ref_min_ != INT_MAX; }

  // Exactly one of the two style flags must be set, and it must agree with the word. A letter with
  // both flags or neither fits no word.
  bool MatchesStyle(const LETTER& letter) const {
    const bool slanted = (letter.style & STY_ITALIC) != 0;
    const bool upright = (letter.style & STY_UPRIGHT) != 0;
    return slanted == italic_ && upright != italic_;
  }
  bool InPass(const LETTER& letter) const {
    return letter.height >= lo_ && letter.height <= hi_ && letter.width <= bound_ && MatchesStyle(letter);
  }

  // Stretches an end of the range to the end of the height cluster that holds it: in a cluster
  // from 38 to 42, a height of 40 becomes 38 as the low end and 42 as the high end. A height
  // outside the clusters stays as it is.
  int Widened(int height, bool low_end) const {
    for (const auto& [low, high] : page_.height_clusters) {
      if (height >= low && height <= high) return low_end ? low : high;
    }
    return height;
  }

  // Judges the strokes of the word's candidates by majority. A verdict needs more than three
  // quarters of them, so four of four or four of five, but not three of four. No candidates give
  // kUndecided.
  Shape WordShape() const {
    const auto [begin, end] = page_.CandidatesOf(word_);
    int k = 0, k8 = 0, k4 = 0, k2 = 0, k1 = 0;
    for (size_t c = begin; c < end; ++c) {
      const uint8_t bits = page_.stroke_bits[c];
      ++k;
      k8 += (bits & kStrokeThick) != 0;
      k4 += (bits & kStrokeUnderSixty) != 0;
      k2 += (bits & kStrokeUnderForty) != 0;
      k1 += (bits & kStrokeThin) != 0;
    }
    if (k8 > k4) return 4 * k8 > 3 * k ? Shape::kThick : Shape::kUndecided;
    if (k2 > k1) return 4 * k2 > 3 * k ? Shape::kThin : Shape::kUndecided;
    return 4 * k4 > 3 * k ? Shape::kMedium : Shape::kUndecided;
  }

  // The widths of the page's O's in the same size and style. They stay out of the histogram and
  // serve only as a check on where a threshold may lie.
  void FindReferenceOs() {
    for (const int index : page_.letter_os) {
      const LETTER& letter = page_.letters[index];
      if (!InPass(letter)) continue;
      ref_min_ = std::min<int>(ref_min_, letter.width);
      ref_max_ = std::max<int>(ref_max_, letter.width);
    }
  }

  // Adds to the histogram without clearing it, so digits counted later pile on top of the
  // candidates. Without a match the extremes remain INT_MAX and INT_MIN, and callers must look at
  // the count first.
  bool CountInto(const std::vector<int>& list, int& count, int& narrowest, int& widest) {
    count = 0;
    narrowest = INT_MAX;
    widest = INT_MIN;
    for (const int index : list) {
      const LETTER& letter = page_.letters[index];
      if (!InPass(letter)) continue;
      ++h_[letter.width];
      ++count;
      narrowest = std::min<int>(narrowest, letter.width);
      widest = std::max<int>(widest, letter.width);
    }
    return count > 0;
  }

  // The runs of empty widths between two members.
  std::vector<Gap> Gaps(int from, int to) const {
    std::vector<Gap> gaps;
    for (int x = from + 1; x < to; ++x) {
      if (H(x) != 0) continue;
      const int start = x;
      while (x < to && H(x) == 0) ++x;
      gaps.push_back({start, x - start});
    }
    return gaps;
  }
  // The list must not be empty. Among gaps of equal length the one at the narrowest widths wins.
  static Gap Longest(const std::vector<Gap>& gaps) {
    Gap best = gaps.front();
    for (const Gap& gap : gaps)
      if (gap.length > best.length) best = gap;
    return best;
  }

  char16_t OLetter() const {
    if (!cyrillic_) return word_.o_letter;
    // Without letters there is no script to go by: only a word of exactly three zeros or O's takes
    // the Cyrillic letter.
    if (!HasLetters()) {
      return word_.Length() == 3 && word_.zero_or_os == 3 ? kCyrillicO : u'O';
    }
    for (int i = word_.first; i < word_.end; ++i) {
      const char16_t c = page_.letters[i].code;
      // Only a letter of the Cyrillic script: Latin and Greek letters share other bits with it.
      if (ChrUIsAlpha(c) && !IsLetterO(c) && (classifyUni(c) & kUniScriptMask) == kUniCyrillic) return kCyrillicO;
    }
    return word_.o_letter;
  }

  // ---- The first threshold, from the candidates alone ----

  void FirstThreshold() {
    const int hi = hi_;
    const int limit = shape_ == Shape::kThick ? 90 : 88;
    if (!HasLetters() && word_.inner_separators > 0) {
      // One more than the widest zero or O of the word, so none of them is wider than the
      // threshold.
      t_ = word_.widest_zero_or_o + 1;
    } else if (w0_ * 100 > hi * limit) {
      // Even the narrowest candidate is nearly as wide as the range is high, so half the height
      // puts them all above the threshold. At hi 40 this takes a width of 36, or 37 for thick
      // strokes.
      t_ = hi / 2;
    } else if (w0_ == w1_ || (Refs() && ref_max_ * 100 < hi * 65) || (!Refs() && w1_ * 100 < hi * 81)) {
      t_.reset();
    } else if (G1() == 0) {
      if (word_.inner_separators > 0) {
        t_ = w1_ + 1;
        anchored_ = true;
      } else {
        ValleySearch();
      }
    } else {
      const Gap gap = longest_candidate_gap_;
      // Trusts the gap if at least two different widths lie on each side of it, or if it reaches
      // across the zone of 85 to 90 percent of the height. At hi 40 the second case needs a start
      // of 35 or less and an end of 35 or more.
      if ((gap.length >= 2 && gap.start > w0_ + 1 && gap.start + gap.length < w1_) ||
          (gap.start * 100 < hi * 90 && (gap.start + gap.length) * 100 > hi * 85)) {
        t_ = gap.start;
        anchored_ = true;
      } else {
        ValleySearch();
      }
    }
  }

  // Goes up from the narrowest candidate and stops at the first break, either an empty width after
  // at least two members or a valley. If there is none, the threshold stays unset.
  void ValleySearch() {
    for (int x = w0_ + 1; x < w1_; ++x) {
      if ((H(x) == 0 && H(x - 1) >= 2) || (x + 1 < w1_ && Valley(x, 3))) {
        t_ = x;
        anchored_ = true;
        return;
      }
    }
  }

  // A word without letters whose base line does not step is left as it reads.
  bool LetterlessTestEnds() {
    if (HasLetters()) return false;
    bool has_digit = word_.digits > 0;
    const bool concerned = (G1() == 0 && w0_ + 1 >= w1_) || has_digit || word_.zero_or_os >= 2;
    if (!concerned) return false;
    if (Refs() && ref_min_ <= w0_ + 1 && word_.zero_or_os == 1 && (word_.flags & kEndsWithPunctuation) != 0) {
      return false;
    }
    // A base line that steps, or a candidate no wider than six tenths of the low height, hands the
    // word on to the width tests. At lo 40 that means a width of 24 or less.
    if (LexorinBaselineStep(page_, word_.first, word_.end) != 0 || w0_ * 10 <= lo_ * 6) return false;
    bool all_zeros = word_.Length() == 3;
    for (int i = word_.first; i < word_.end && all_zeros; ++i) all_zeros = page_.letters[i].code == u'0';
    if (cyrillic_ && all_zeros) LexorinApplyO0(page_, w0_, word_, kCyrillicO, {lo_, hi_}, ranges_);
    return true;
  }

  // ---- The second stage, with the digits ----

  void SecondStage() {
    int d0 = INT_MAX, d1 = INT_MIN;
    CountInto(page_.digits, nd_, d0, d1);
    d0_ = d0;
    d1_ = d1;
    // Without digits d0_ and d1_ still hold their extreme start values and must not enter the
    // span.
    const int from = std::min(w0_, nd_ > 0 ? d0_ : w0_);
    const int to = std::max(w1_, nd_ > 0 ? d1_ : w1_);
    gaps_ = Gaps(from, to);
    if (!gaps_.empty()) {
      longest_ = Longest(gaps_);
      MembersAroundLongest(from, to);
    }
    const int g = static_cast<int>(gaps_.size());
    // A threshold below the narrowest digit would make every digit-sized candidate an O. It is
    // moved to the only gap, or just above the widest digit when there are several, and dropped if
    // the candidates had gaps of their own.
    if (t_ && nd_ > 0 && *t_ < d0_) {
      if (G1() > 0) {
        t_.reset();
      } else if (g == 1) {
        t_ = longest_.start;
      } else if (g >= 2) {
        t_ = d1_ + 1;
      } else {
        t_.reset();
      }
      anchored_ = g == 1 && G1() == 0;
    }
    if (nd_ == 0) return;
    // If even the narrowest digit takes more than nine tenths of the height, digits and O's cannot
    // be told apart by width.
    if (d0_ * 100 > hi_ * 90) return Clear();
    if (nd_ == 1) return;
    FindUpperGaps();
    reached_upper_gaps_ = true;
    if (g <= 1) {
      if (w1_ > d1_ && g == 0) {
      } else if (w1_ > d1_ && g == 1 && (d1_ <= w0_ || d1_ > w0_ + 2)) {
        if (longest_.start < d1_ && below_ >= 2 && d0_ < longest_.start && G1() == 0 &&
            longest_.start + longest_.length < w0_) {
          if (ref_min_ < ref_max_ && ref_min_ > w0_ + 2) {
            t_ = ref_min_ - 1;
          } else {
            t_.reset();
          }
          anchored_ = false;
        }
      } else {
        // Compares the old threshold before the next line replaces it: the anchor survives only if
        // the threshold already stood just above the widest digit.
        anchored_ = anchored_ && t_ == d1_ + 1;
        t_ = d1_ + 1;
      }
    }
    // Comes after the corrections above because the digits are counted on either side of the
    // current threshold. The counts are not renewed when it moves later.
    CountReadings();
    if (Refs() && ref_min_ < d1_ && g == 0) {
      if (t_ && *t_ > ref_min_) Clear();
      return;
    }
    // The digits have filled the candidates' own gap up to d1_, and the count dips right after it.
    // That dip marks the border, so candidates wider than the widest digit lie above the
    // threshold.
    if (G1() > 0 && longest_candidate_gap_.start + longest_candidate_gap_.length == d1_ + 1 && d1_ + 1 < bound_ &&
        g == 0 && H(d1_) > H(d1_ + 1) && H(d1_ + 1) < H(d1_ + 2)) {
      t_ = d1_;
      anchored_ = true;
      return;
    }
    if (!(Refs() && HasLetters())) {
      if ((g == 0 || dl_ < dh_) && d1_ * 100 > hi_ * 88) return Clear();
      // Candidates and digits cover almost the same widths, and at least half of the candidates
      // already read as the letter: the widths give no ground for a change.
      if (g == 0 && std::abs(w0_ - d0_) + std::abs(w1_ - d1_) < 6 && n_ - op_ <= op_) return Clear();
    }
    if (G1() > 0 || w0_ + 1 < w1_) {
      if (Refs() ? ref_max_ * 100 < hi_ * 65 : (w1_ * 100 < hi_ * 81 && w1_ < d1_ + (hi_ + 5) / 10)) return Clear();
    }
    if (w0_ >= w1_) return;
    if (t_) {
      if (*t_ < highest_.start && highest_.start * 100 < hi_ * 72 &&
          (highest_.start + highest_.length) * 100 > hi_ * 90) {
        t_ = highest_.start;
        anchored_ = true;
      }
      if (!Refs() && others_ == 0 && w1_ == w0_ + 1 && below_ > 0) Clear();
    }
    if (d1_ + 1 < w0_) return DigitsBelowCandidates();
    if (Refs() && ReferenceOsNearDigits()) return ValleyBelowReferenceOs();
    FinalSearch();
  }

  // The digits all lie at least two units below the candidates here, so a threshold of d1_ puts
  // every counted candidate above it. It replaces one that is too high, or a missing one if the
  // reference O's or the candidates are wide enough.
  void DigitsBelowCandidates() {
    if (t_ && *t_ * 100 > hi_ * 78) {
      t_ = d1_;
      anchored_ = false;
    } else if (!t_ && Refs() && ref_max_ * 100 >= hi_ * 65) {
      std::optional<int> found;
      for (int x = ref_min_ - 1; x > d1_; --x) {
        if (H(x) == 0 || Valley(x, 4)) {
          found = x;
          break;
        }
      }
      if (found && ref_min_ > d1_ + 1) {
        t_ = *found;
      } else {
        t_ = d1_;
        anchored_ = false;
      }
    } else if (!t_ && w0_ * 100 > hi_ * 70) {
      t_ = d1_;
      anchored_ = false;
    }
  }

  bool ReferenceOsNearDigits() const {
    return ((ref_min_ < d1_ + (hi_ + 3) / 6 || (d1_ * 100 < hi_ * 61 && ref_min_ * 100 < hi_ * 102)) &&
            ref_min_ > d1_) ||
           (ref_min_ > d1_ && ref_max_ <= ref_min_ + 2 && ref_min_ < d1_ + hi_ / 3);
  }

  // Looks down from the narrowest reference O, so the break closest to the O's wins. Without a
  // threshold above the widest digit nothing is kept.
  void ValleyBelowReferenceOs() {
    for (int x = ref_min_ - 1; x > d1_; --x) {
      if (H(x) == 0 || Valley(x, 4)) {
        t_ = x;
        anchored_ = true;
        break;
      }
    }
    if (!(t_ && *t_ > d1_)) Clear();
  }

  void FinalSearch() {
    const int g = static_cast<int>(gaps_.size());
    if (dl_ > dh_ && t_ && *t_ <= d1_) return;
    if (g == 1 && (!t_ || *t_ <= d1_)) return;
    const int limit = Refs() && ref_min_ <= w1_ ? ref_min_ : w1_;
    int start = d1_ + 1;
    if (w0_ + 1 < d1_ && t_ && *t_ > d1_) {
      start = *t_;
    } else if (t_ && upper_.length > 4 && upper_.start <= *t_ && *t_ < upper_.start + upper_.length) {
      start = *t_;
    }
    if (start < limit) {
      std::optional<int> found;
      for (int x = start; x < limit; ++x) {
        if (H(x) == 0 || (x + 1 < w1_ && Valley(x, 4))) {
          found = x;
          break;
        }
      }
      if (!found) {
        Clear();
      } else if (!(t_ && shape_ != Shape::kThin && anchored_ && std::abs(*t_ - *found) < 3)) {
        t_ = *found;
        anchored_ = true;
      }
    }
    // A threshold at or above the widest candidate leaves no O's. That is refused when at least
    // half of the candidates already read as the letter.
    if (n_ - op_ <= op_ && t_ && *t_ >= w1_) Clear();
  }

  void Clear() {
    t_.reset();
    anchored_ = false;
  }

  // `below_` gets the members between the longest gap and the gap before it, `others_` those below
  // the other gaps. Members above the last gap are in neither. With widths 20, 21, 25 and 28,
  // `below_` counts 20 and 21, and `others_` counts 25.
  void MembersAroundLongest(int from, int to) {
    int run_start = from;
    for (const Gap& gap : gaps_) {
      int members = 0;
      for (int x = run_start; x < gap.start; ++x) members += H(x);
      if (gap.start == longest_.start) {
        below_ = members;
      } else {
        others_ += members;
      }
      run_start = gap.start + gap.length;
    }
    (void)to;
  }

  // Looks only at gaps above the widest digit: `upper_` is the longest of them and `highest_` the
  // last. Without one, `highest_` falls back to the longest gap overall.
  void FindUpperGaps() {
    upper_ = {};
    highest_ = longest_;
    bool any = false;
    for (const Gap& gap : gaps_) {
      if (gap.start <= d1_ || gap.start + gap.length > w1_) continue;
      if (!any || gap.length > upper_.length) upper_ = gap;
      if (!any || gap.start > highest_.start) highest_ = gap;
      any = true;
    }
    has_upper_ = any;
    if (!any) highest_ = longest_;
  }

  void CountReadings() {
    op_ = 0;
    for (const int index : page_.candidates) {
      const LETTER& letter = page_.letters[index];
      if (letter.height >= lo_ && letter.height <= hi_ && letter.code == o_letter_ && MatchesStyle(letter)) ++op_;
    }
    dl_ = dh_ = 0;
    if (!t_) return;
    for (const int index : page_.digits) {
      const LETTER& letter = page_.letters[index];
      if (letter.height < lo_ || letter.height > hi_ || !MatchesStyle(letter)) continue;
      if (letter.width < *t_) ++dl_;
      if (letter.width >= *t_ && letter.width <= bound_) ++dh_;
    }
  }

  // ---- The decision ----

  void Decide() {
    const int g = static_cast<int>(gaps_.size());
    std::optional<int> result = t_;
    bool anchored = anchored_;
    if (shape_ == Shape::kThick && g >= 2 && Refs() && nd_ > 0 && (ref_min_ - d1_) * 100 < hi_ * 25) {
      result.reset();
    } else if (g >= 4) {
      result.reset();
    } else if (g == 3) {
      const Gap gap = longest_candidate_gap_;
      if (G1() > 0 && gap.start * 100 > lo_ * 50 && gap.start > w0_ + 1 && gap.start + gap.length < w1_) {
        result = gap.start;
        anchored = true;
      } else if (reached_upper_gaps_ ? has_upper_ : true) {
        result = reached_upper_gaps_ ? upper_.start : longest_.start;
        anchored = true;
      }
    } else if (shape_ == Shape::kThick && !HasLetters()) {
      // Bold digits: the widest candidate of the range is still a zero.
      result = WidestOfWord();
      anchored = false;
    }
    if (!Refs() && (G1() > 0 || w0_ + 1 < w1_)) {
      // Without reference O's the widths must look plausible by themselves. At hi 40, a widest
      // member of 31 or a threshold of 36 drops the result.
      if (std::max(w1_, d1_) * 100 < hi_ * 78 || (result && *result * 100 > hi_ * 88)) result.reset();
    }
    if (!result) return;
    // A threshold at or above the narrowest reference O would contradict known O's. It passes only
    // if it rests on a single gap and the word itself has candidates on both sides.
    if (!Refs() || *result < ref_min_ || (anchored && g == 1 && SplitsWord(*result))) {
      LexorinApplyO0(page_, *result, word_, o_letter_, {lo_, hi_}, ranges_);
    }
  }

  std::optional<int> WidestOfWord() const {
    std::optional<int> widest;
    const auto [begin, end] = page_.CandidatesOf(word_);
    for (size_t c = begin; c < end; ++c) {
      const LETTER& letter = page_.letters[page_.candidates[c]];
      if (letter.height >= lo_ && letter.height <= hi_) widest = std::max<int>(widest.value_or(0), letter.width);
    }
    return widest;
  }

  bool SplitsWord(int threshold) const {
    bool wider = false, narrower = false;
    const auto [begin, end] = page_.CandidatesOf(word_);
    for (size_t c = begin; c < end; ++c) {
      const LETTER& letter = page_.letters[page_.candidates[c]];
      if (letter.height < lo_ || letter.height > hi_) continue;
      (letter.width > threshold ? wider : narrower) = true;
    }
    return wider && narrower;
  }

  O0Page& page_;
  const O0Word& word_;
  bool cyrillic_;
  const ProtectedRanges& ranges_;
  // The page's own buffer, shared by successive passes and cleared at the start of Run. CountInto
  // writes at the letter's width, so it must reach index `bound_`.
  std::vector<int>& h_;

  int bound_ = 0, lo_ = 0, hi_ = 0;
  Shape shape_ = Shape::kUndecided;
  bool italic_ = false;
  int ref_min_ = INT_MAX, ref_max_ = INT_MIN;
  int n_ = 0, w0_ = 0, w1_ = 0;
  std::vector<Gap> candidate_gaps_;
  Gap longest_candidate_gap_;
  char16_t o_letter_ = u'O';
  std::optional<int> t_;
  // Tells that the threshold rests on a gap or valley in the counts rather than on a fallback.
  // FinalSearch and Decide give such a threshold more weight.
  bool anchored_ = false;
  int nd_ = 0, d0_ = INT_MAX, d1_ = INT_MIN;
  std::vector<Gap> gaps_;
  Gap longest_;
  int below_ = 0, others_ = 0;
  Gap upper_, highest_;
  bool has_upper_ = false;
  bool reached_upper_gaps_ = false;
  int op_ = 0, dl_ = 0, dh_ = 0;
};

}  // namespace

bool LexorinReferenceWidths(O0Page& page, const O0Word& word, const ProtectedRanges& protected_ranges) {
  return ReferenceWidths(page, word, protected_ranges).Decide();
}

void LexorinDecideByPage(O0Page& page, const O0Word& word, bool cyrillic, const ProtectedRanges& protected_ranges) {
  for (const HeightRange& range : word.heights) HeightPass(page, word, cyrillic, protected_ranges).Run(range);
}

}  // namespace velmora

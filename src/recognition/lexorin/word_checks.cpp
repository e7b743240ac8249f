/*
 * Records edits that repair punctuation and a few look-alike characters in a run of recognised
 * text, leaving the text itself as it is. LexorinCheckRun picks one of two checkers. The word
 * checker splits the run into words, gathers statistics over all of them (how numbers are
 * punctuated, how wide hyphens are in each print size) and then tests each word against these, so
 * collecting must end before checking starts. The checker for Asian pages turns quotation marks
 * into tokens, pairs neighbours on its own copy of the text and writes its edits last. The word
 * checker also writes to the run's letters when it corrects a hyphen's print size.
 */
#include "recognition/lexorin/word_checks.h"

#include <velmora/characters.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "geometry/rect.h"
#include "image/image.h"
#include "page/characters/page_characters.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "support/text.h"

namespace velmora {
namespace {

constexpr char16_t kStraightQuote = u'"';
constexpr char16_t kLeftQuote = u'\u201C';
constexpr char16_t kRightQuote = u'\u201D';
constexpr char16_t kLowQuote = u'\u201E';
constexpr char16_t kNumero = u'\u2116';
constexpr char16_t kOrdinal = u'\u00BA';
constexpr char16_t kCyrillicI = u'\u0418';

// One word of a run: [first, end), and where its characters start after the space that leads it.
struct RunWord {
  // `first` is the leading space where there is one, so Text() includes that space and Length()
  // does not. For " No" starting at index 4, first is 4, begin 5, end 7 and Length() 2.
  int first;
  int begin;
  int end;
  int Length() const { return end - begin; }
};

// How the numbers of a run separate their groups and decimals, from the words that hold one separator.
struct NumberStyle {
  struct Column {
    int left;
    std::vector<int> members;  // the separators' indexes
  };
  struct Measure {
    int width_sum = 0, height_sum = 0, count = 0;
    double width = 0, height = 0;
    // Set when the marks of this kind look like those of the other kind over the whole run. Wins()
    // then lets the other kind win without a clear majority, and ShapedLike() compares with
    // averages of 0.
    bool cleared = false;
    void Average() {
      if (count == 0) return;
      width = static_cast<double>(width_sum) / count;
      height = static_cast<double>(height_sum) / count;
    }
    void Clear() { width = height = 0, cleared = true; }
  };

  int dot_groups = 0, comma_groups = 0, dot_decimals = 0, comma_decimals = 0;
  Measure dots, commas;
  std::vector<Column> columns;
};

// With fewer numbers than this in one style no style can win, so a short run keeps its separators
// as they were read.
constexpr int kLeastStyleCount = 31;
constexpr int kMostColumns = 32;
constexpr int kMostColumnMembers = 256;
constexpr int kColumnReach = 63;  // pixels between the separators of one column
constexpr int kLeastColumnForLetters = 8;
constexpr double kRatioMargin = 0.2;

// One style wins over the other: clearly more often, or as often while the other's separators look unlike it.
bool Wins(int count, int other, bool other_cleared) {
  // 40 numbers against 19 win, since 40 > 38. 40 against 25 win only when the other kind was
  // cleared, as then 40 >= 25 is enough.
  return count >= kLeastStyleCount && (count > 2 * other || (count >= other && other_cleared));
}

// The hyphens and the ordinary lower-case letters of one size of print.
struct Gap {
  int start = 0;
  int length = 0;
};
struct SizeRecord {
  int size = 0;
  int width_sum = 0;
  int width_count = 0;
  // Indexed by width in pixels and sized to ten times the size class. It stays empty until a
  // hyphen of the class is counted.
  std::vector<int> hyphens;  // how many hyphens of each width
  std::vector<Gap> gaps;
  double Average() const { return width_count == 0 ? 0 : static_cast<double>(width_sum) / width_count; }
};

constexpr std::u16string_view kReferenceLetters = u"abcdenos";
constexpr char16_t kEmDash = u'\u2014';
constexpr int kMostSizeClasses = 32;
constexpr int kMostGaps = 8;

class WordChecks {
 public:
  WordChecks(const LexorinWord& run, LexorinEditList& edits) : run_(run), edits_(edits) {}

  void Run() {
    // The loop has no increment of its own: LexorinNextWord moves `position` to the end of the
    // word whose start it returns.
    for (int position = 0; position < run_.Count();) {
      const int first = LexorinNextWord(run_, position);
      RunWord word{first, first, position};
      while (word.begin < word.end && Code(word.begin) == u' ') ++word.begin;
      // A stretch of nothing but spaces is dropped, so each stored word has a character at
      // `begin`. OpeningOf() and CheckPoundsInHexNumbers() read that character without a test.
      if (word.Length() > 0) words_.push_back(word);
    }
    // Both passes need the full word list, and CheckWord() needs the results of both.
    // CheckQuotes() also looks ahead to later words.
    CollectNumberStyle();
    CollectHyphenWidths();
    for (size_t k = 0; k < words_.size(); ++k) CheckWord(k);
  }

 private:
  char16_t Code(int index) const { return run_.text[index]; }
  const LETTER& Letter(int index) const { return run_.letters[index]; }
  std::u16string_view Text(const RunWord& word) const {
    return std::u16string_view(run_.text).substr(word.first, word.end - word.first);
  }
  void Replace(int index, char16_t code) {
    // The edit goes to the list while run_.text keeps its characters, so Code() never shows an
    // earlier repair to a later check. A character that already has the wanted code gets no edit.
    if (Code(index) != code) LexorinAddCharEdit(edits_, index, 1, std::u16string_view(&code, 1), Letter(index));
  }

  // ---- Hyphens that are dashes ----

  // The print size of a letter: its text height in hundredths of an inch.
  int SizeClass(const LETTER& letter) const {
    const int dpi = run_.image != nullptr ? run_.image->GetResolution().cy : 0;
    // At 300 dpi a text height of 50 pixels gives 50 * 100 / 300 = 16. Without an image or a
    // resolution the class is 0; its limit of hyphen widths is then 0 too, no hyphen is counted
    // and no dash is found.
    return dpi > 0 ? static_cast<uint8_t>(letter.textSize * 100 / dpi) : 0;
  }
  SizeRecord* RecordOf(int size) {
    for (SizeRecord& record : sizes_) {
      if (record.size == size) return &record;
    }
    if (static_cast<int>(sizes_.size()) >= kMostSizeClasses) return nullptr;
    // Growing the vector can move its records, so a pointer returned here holds only until the
    // next call that adds a size.
    sizes_.push_back({size});
    return &sizes_.back();
  }
  const SizeRecord* FindRecord(int size) const {
    for (const SizeRecord& record : sizes_) {
      if (record.size == size) return &record;
    }
    return nullptr;
  }
  bool IsDoubled(int i) const {
    const auto same = [&](int k) {
      // Two neighbouring characters at the same left and top share one place in the image, so the
      // width found there is no fair sample of a single hyphen.
      return k >= 0 && k < run_.Count() && Letter(k).left == Letter(i).left && Letter(k).top == Letter(i).top;
    };
    return same(i - 1) || same(i + 1);
  }

  // The widths of ordinary lower-case letters and of hyphens, for each size of print.
  void CollectHyphenWidths() {
    for (const RunWord& word : words_) {
      const LexorinStats stats = LexorinCharStats(Text(word));
      if (stats[kStatHyphens] == 0 && stats[kStatLetters] == 0) continue;
      for (int i = word.begin; i < word.end; ++i) {
        const LETTER& letter = Letter(i);
        if (Code(i) == u'-') {
          if (letter.height * 1.4 > letter.width || IsDoubled(i)) continue;
          // This must come before RecordOf(): it may change the letter's text height, and `letter`
          // refers to that same object, so SizeClass() below sees the corrected size.
          CorrectHyphenSize(i);
          SizeRecord* record = RecordOf(SizeClass(letter));
          if (record == nullptr) continue;
          // A hyphen of size class 12 is counted up to 119 pixels wide. The check keeps the width
          // a valid index into `hyphens`, and a wider stroke is left out of the statistics.
          const int limit = record->size * 10;
          if (letter.width >= limit) continue;
          record->hyphens.resize(static_cast<size_t>(limit), 0);
          ++record->hyphens[letter.width];
        } else if (IsIn(kReferenceLetters, Code(i))) {
          const bool hyphen_before =
              i > word.begin && Code(i - 1) == u'-' && letter.left - Right(Letter(i - 1)) < letter.width;
          const bool hyphen_after =
              i + 1 < word.end && Code(i + 1) == u'-' && Letter(i + 1).left - Right(letter) < letter.width;
          // Letters closer to a hyphen than their own width, and shapes at least twice as wide as
          // high, stay out of the average that hyphens are later compared with.
          if (hyphen_before || hyphen_after || letter.height * 2 <= letter.width) continue;
          SizeRecord* record = RecordOf(SizeClass(letter));
          if (record == nullptr) continue;
          record->width_sum += letter.width;
          ++record->width_count;
        }
      }
    }
    // The gaps depend on the finished counts and on the finished letter average, so they are found
    // after the last word is counted.
    for (SizeRecord& record : sizes_) FindHyphenGaps(record);
    MergeNeighbourSizes();
  }

  // Print sizes one apart whose letters are as wide are one size: their hyphens are counted together.
  void MergeNeighbourSizes() {
    // The records stand in the order in which the sizes first appeared, not by size. Counts added
    // to `upper` are passed on to the next size only if `upper` is visited as `lower` afterwards.
    for (SizeRecord& lower : sizes_) {
      SizeRecord* upper = nullptr;
      for (SizeRecord& record : sizes_) {
        if (record.size == lower.size + 1) upper = &record;
      }
      if (upper == nullptr || lower.hyphens.empty() || upper->hyphens.empty() ||
          std::abs(lower.Average() - upper->Average()) > 1) {
        continue;
      }
      upper->hyphens.resize(std::max(upper->hyphens.size(), lower.hyphens.size()), 0);
      for (size_t w = 0; w < lower.hyphens.size(); ++w) upper->hyphens[w] += lower.hyphens[w];
      // FindHyphenGaps() appends, so the gaps found before the merge have to go first. The merged
      // gaps then serve both sizes, while each keeps its own letter average.
      upper->gaps.clear();
      FindHyphenGaps(*upper);
      lower.gaps = upper->gaps;
    }
  }

  // The letters [first, end) of the line around `index`, within the run.
  std::pair<int, int> LineAround(int index) const {
    // The line begins after the nearest earlier letter that ends a line and includes the letter
    // that ends its own line. Either side stops at the edge of the run.
    int first = index;
    while (first > 0 && !EndsLine(Letter(first - 1))) --first;
    int last = index;
    while (last + 1 < run_.Count() && !EndsLine(Letter(last))) ++last;
    return {first, last + 1};
  }

  // More than half of the line's letters are of the size.
  bool MostOfSize(std::pair<int, int> line, int size) const {
    int count = 0;
    for (int i = line.first; i < line.second; ++i) count += SizeClass(Letter(i)) == size;
    // The half is rounded down, so 3 of 4 or 3 of 5 are enough and 2 of 4 are not. Every character
    // of the line counts in the total, spaces included.
    return line.second > line.first && count > (line.second - line.first) / 2;
  }

  // A hyphen's height says little: its size of print is that of the letters around it, when they are one apart.
  void CorrectHyphenSize(int index) {
    LETTER& hyphen = run_.letters[index];
    const int own = SizeClass(hyphen);
    const std::pair<int, int> line = LineAround(index);
    const bool has_before = line.first > 0;
    const bool has_after = line.second < run_.Count();
    const std::pair<int, int> before = has_before ? LineAround(line.first - 1) : line;
    const std::pair<int, int> after = has_after ? LineAround(line.second) : line;
    const auto sized = [&](int size) {
      // The hyphen's own line decides first. Otherwise the lines before and after must both agree,
      // so in the first or last line of the run only that line itself can correct the hyphen.
      return MostOfSize(line, size) || (has_before && has_after && MostOfSize(before, size) && MostOfSize(after, size));
    };
    const int corrected = sized(own - 1) ? own - 1 : sized(own + 1) ? own + 1 : own;
    const int dpi = run_.image != nullptr ? run_.image->GetResolution().cy : 0;
    // This writes through to the run's letters, so anything that reads the text height later gets
    // the corrected value, IsEmDash() among them.
    if (corrected != own && dpi > 0) hyphen.textSize = static_cast<uint16_t>(dpi * corrected / 100);
  }

  // The empty stretches of a class's hyphen widths: from 0 to the narrowest, and the long ones between.
  static void FindHyphenGaps(SizeRecord& record) {
    const std::vector<int>& h = record.hyphens;
    const auto narrowest = std::ranges::find_if(h, [](int n) { return n > 0; });
    // A class without hyphens gets no gaps, and IsEmDash() answers false for it.
    if (narrowest == h.end()) return;
    const int low = static_cast<int>(narrowest - h.begin());
    int high = static_cast<int>(h.size()) - 1;
    while (high > low && h[high] == 0) --high;
    const double average = record.Average();
    const double shortest = std::max(2.0, average * 0.1);
    // The first gap is always the one from 0, so its length is the narrowest hyphen width. Hyphens
    // 8, 9, 10 and 25 pixels wide give the gaps {0, 8} and {11, 14}.
    record.gaps.push_back({0, low});
    for (int x = low + 1; x < high && static_cast<int>(record.gaps.size()) < kMostGaps; ++x) {
      if (h[x] != 0) continue;
      const int start = x;
      while (x < high && h[x] == 0) ++x;
      // The search stops below the widest hyphen, so start + length of a gap is always a width
      // that occurs: 11 + 14 = 25, the first hyphen beyond the gap.
      if (x - start >= shortest) record.gaps.push_back({start, x - start});
    }
  }

  // A number rounded to the nearest integer, halves down.
  static int Round(double value) { return static_cast<int>(std::ceil(value - 0.5)); }

  void CheckDashes(const RunWord& word) {
    for (int i = word.begin; i < word.end; ++i) {
      if (Code(i) == u'-' && IsEmDash(i)) {
        // The flag is cleared on a copy that travels with the edit. A dash does not divide a word
        // at a line end, so it must not carry the hyphenation mark, and the run's own letter stays
        // as it is.
        LETTER dash = Letter(i);
        SetInfo(dash, CHARINFO_HYPHENATION, false);
        LexorinAddCharEdit(edits_, i, 1, std::u16string_view(&kEmDash, 1), dash);
      }
    }
  }

  bool IsEmDash(int i) const {
    const LETTER& hyphen = Letter(i);
    const int w = hyphen.width;
    const int size = SizeClass(hyphen);
    const SizeRecord* record = FindRecord(size);
    // A dash must be more than twice as wide as high and, by the next test, at least as wide as
    // the average reference letter of its size.
    if (record == nullptr || record->gaps.empty() || hyphen.height * 2 >= w) return false;
    if (record->Average() > w) return false;
    for (const int k : {i - 1, i + 1}) {
      if (k < 0 || k >= run_.Count() || Code(k) != u'-') continue;
      // Hyphens in a row that stand closer together than their own width belong to one drawn line
      // or a double hyphen, and none of them becomes a dash. Boxes that overlap give a negative
      // distance and are refused too.
      const int gap = k < i ? hyphen.left - Right(Letter(k)) : Letter(k).left - Right(hyphen);
      if (gap < w) return false;
    }
    // A hyphen set close before a figure joins a range, "1850-60", or is the minus sign of a number, "from -350",
    // "-7 °C", which stands on side bearings as wide as a plus sign's and measures wider than a hyphen: either way
    // it is no dash.
    if (i + 1 < run_.Count() && ChrUIsDigit(Code(i + 1))) return false;
    double average = record->Average();
    if (average == 0) {
      // A size that has hyphens but no reference letters borrows the average of the next larger
      // size, or else of the next smaller one.
      const SizeRecord* above = FindRecord(size + 1);
      const SizeRecord* below = FindRecord(size - 1);
      average = above != nullptr && above->Average() > 0 ? above->Average() : below != nullptr ? below->Average() : 0;
    }
    // Without a letter width to compare with, every hyphen would pass for a dash: the text of a page in a script
    // without the reference letters, Cyrillic or Greek, would lose all its hyphens.
    if (average == 0) return false;
    // The least width that tells a dash from a hyphen. Size 12 with an average letter of 16 pixels
    // gives Round(17.6) = 18; sizes above 16 ask for a little more.
    const int lo = Round(average * (size <= 16 ? 1.1 : 1.15));
    const std::vector<Gap>& gaps = record->gaps;
    const int narrowest = gaps.front().length;
    const Gap* separating = nullptr;
    if (narrowest > lo) {
      // Even the narrowest hyphen of this size is wider than the limit, so its counted hyphens all
      // pass for dashes.
      separating = &gaps.front();
    } else {
      for (size_t k = gaps.size() > 1 ? 1 : 0; k < gaps.size() && separating == nullptr; ++k) {
        // With an average of 16 the gap {11, 14} is longer than Round(4.8) = 5 and ends at 25,
        // beyond 18, so it separates. A stroke 25 pixels wide is then a dash. The first gap is
        // skipped when there are others, as it has no hyphens below it.
        if (gaps[k].length > Round(average * 0.3) && gaps[k].start + gaps[k].length > lo) separating = &gaps[k];
      }
    }
    if (separating != nullptr && separating->start + separating->length <= w) return true;
    if (gaps.size() == 1) return narrowest > lo;
    const Gap* longest = &gaps.front();
    for (const Gap& gap : gaps) {
      if (gap.length > longest->length) longest = &gap;
    }
    // A second, milder test on the longest gap, the first one if several are equal. Size 18,
    // average 20 and hyphens of 9, 10 and 23 pixels: the limit is 23, which the gap {11, 12}
    // ending at 23 does not pass, but 23 is above both 22 and 21, so the stroke of 23 is a dash.
    const int end = longest->start + longest->length;
    return end <= w && longest->length > Round(average * 0.15) && end > average * 1.1 && end > average + 1;
  }

  // ---- Decimal and group separators ----

  // The only separator of a number word, or -1.
  int SoleSeparator(const RunWord& word, const LexorinStats& stats) const {
    if (stats[kStatDigits] == 0 || stats[kStatFullStops] + stats[kStatCommas] != 1) return -1;
    for (int i = word.begin; i < word.end; ++i) {
      if (Code(i) == u'.' || Code(i) == u',') return i;
    }
    return -1;
  }
  static bool IsGroup(const RunWord& word, int separator) {
    // "1.234" is a group. ".234", "12." and "1.2345" are not, and the caller counts them as
    // decimals. Letters behind the separator count like digits.
    return separator != word.begin && word.end - separator - 1 == 3;
  }

  void CollectNumberStyle() {
    for (const RunWord& word : words_) {
      const LexorinStats stats = LexorinCharStats(Text(word));
      const int separator = SoleSeparator(word, stats);
      if (separator < 0) continue;
      const LETTER& mark = Letter(separator);
      const bool comma = Code(separator) == u',';
      NumberStyle::Measure& measure = comma ? style_.commas : style_.dots;
      measure.width_sum += mark.width;
      measure.height_sum += mark.height;
      ++measure.count;
      // Each separator adds to exactly one of the four counters, by its character and by whether
      // three characters follow it.
      ++(IsGroup(word, separator) ? (comma ? style_.comma_groups : style_.dot_groups)
                                  : (comma ? style_.comma_decimals : style_.dot_decimals));
      PlaceInColumn(separator);
    }
    style_.dots.Average();
    style_.commas.Average();
    // With only one kind of separator there is nothing to compare, and neither kind is cleared.
    if (style_.dots.count == 0 || style_.commas.count == 0) return;
    // Commas as high as the full stops, and stops as high as wide: the commas look like stops.
    if (std::abs(style_.commas.height - style_.dots.height) < 3 &&
        std::abs(style_.dots.height - style_.dots.width) < 3) {
      // At most one kind is cleared. Here it is the commas, which helps the full stops to win;
      // below it is the stops, when they are more than one and a half times as high as wide, which
      // is the build of a comma.
      style_.commas.Clear();
    } else if (style_.dots.height > 1.5 * style_.dots.width) {
      style_.dots.Clear();
    }
  }

  void PlaceInColumn(int separator) {
    const int left = Letter(separator).left;
    for (NumberStyle::Column& column : style_.columns) {
      // The distance is measured to the first member, whose position the column keeps, so a column
      // cannot drift sideways as members join. When a column is full, a further separator opens a
      // new one at nearly the same place.
      if (std::abs(column.left - left) <= kColumnReach &&
          static_cast<int>(column.members.size()) < kMostColumnMembers) {
        column.members.push_back(separator);
        return;
      }
    }
    // Beyond the last allowed column a separator is dropped. ColumnSize() then gives 0 and
    // CheckSeparator() leaves it alone.
    if (static_cast<int>(style_.columns.size()) < kMostColumns) style_.columns.push_back({left, {separator}});
  }

  // The number of members of the separator's column; 0 when it is in none.
  int ColumnSize(int separator) const {
    for (const NumberStyle::Column& column : style_.columns) {
      if (std::ranges::find(column.members, separator) != column.members.end()) {
        return static_cast<int>(column.members.size());
      }
    }
    return 0;
  }

  bool NumberStyleDominates() const {
    const bool commas_cleared = style_.commas.cleared;
    const bool dots_cleared = style_.dots.cleared;
    return Wins(style_.dot_groups, style_.comma_groups, commas_cleared) ||
           Wins(style_.comma_groups, style_.dot_groups, dots_cleared) ||
           Wins(style_.dot_decimals, style_.comma_decimals, commas_cleared) ||
           Wins(style_.comma_decimals, style_.dot_decimals, dots_cleared);
  }

  // A number in a table column stands apart from its neighbours by three letter heights.
  bool StandsApart(const RunWord& word) const {
    // A neighbour counts only when it lies on the expected side, so the jump back to the left at a
    // new line never makes a number look crowded. With letters 40 pixels high the distance must be
    // at least 120.
    if (word.begin >= 2 && Right(Letter(word.begin - 1)) < Letter(word.begin).left &&
        Letter(word.begin).left - Right(Letter(word.begin - 1)) < 3 * Letter(word.begin).textSize) {
      return false;
    }
    if (word.end < run_.Count() && Letter(word.end).left > Right(Letter(word.end - 1)) &&
        Letter(word.end).left - Right(Letter(word.end - 1)) < 3 * Letter(word.end - 1).textSize) {
      return false;
    }
    return true;
  }

  // A lone separator at a number's end is trusted only when its shape is that of its kind.
  bool ShapedLike(int separator) const {
    const LETTER& mark = Letter(separator);
    const double h = mark.height;
    const double ratio = mark.width > 0 ? h / mark.width : 0;
    const NumberStyle::Measure& commas = style_.commas;
    const NumberStyle::Measure& dots = style_.dots;
    const double to_comma = std::abs(h - commas.height);
    const double to_dot = std::abs(h - dots.height);
    const double comma_ratio = commas.width > 0 ? commas.height / commas.width : 0;
    const double dot_ratio = dots.width > 0 ? dots.height / dots.width : 0;
    // By this code a comma passes when its height is nearer to the average full stop than to the
    // average comma, and a full stop passes in the opposite case. On a tie the ratio of height to
    // width decides, by a margin of 0.2.
    if (Code(separator) == u',') {
      return to_comma > to_dot || (to_comma == to_dot && ratio < comma_ratio - kRatioMargin);
    }
    return to_dot > to_comma || (to_dot == to_comma && ratio > dot_ratio + kRatioMargin);
  }

  // True when the word needs no further check.
  bool CheckSeparator(const RunWord& word, const LexorinStats& stats) {
    const int separator = SoleSeparator(word, stats);
    // Words without a sole separator, plain text included, also count as finished. Once a number
    // style dominates the run, CheckWord() therefore skips quotes and dashes in them.
    if (separator < 0) return true;
    const int length = word.Length();
    // Only digits and the one separator. A false answer from here on sends the word on to the
    // ordinary checks in CheckWord().
    if (length == stats[kStatDigits] + 1) {
      if (ColumnSize(separator) == 0) return false;
      // A mark behind the last digit, as in "12.", may belong to the sentence and not to the
      // number, so it has to pass two more tests before it may be changed.
      if (separator == word.end - 1 && (!StandsApart(word) || !ShapedLike(separator))) return false;
      const int behind = word.end - separator - 1;
      const bool commas_cleared = style_.commas.cleared;
      const bool dots_cleared = style_.dots.cleared;
      // "1,234" becomes "1.234" when groups with full stops win. As a decimal mark a comma may
      // have one digit behind it and a full stop two: "12,5" can become "12.5" while "12,50"
      // stays, and "12.50" can become "12,50".
      if (Code(separator) == u',') {
        if ((IsGroup(word, separator) && Wins(style_.dot_groups, style_.comma_groups, commas_cleared)) ||
            (behind <= 1 && Wins(style_.dot_decimals, style_.comma_decimals, commas_cleared))) {
          Replace(separator, u'.');
        }
      } else if ((IsGroup(word, separator) && Wins(style_.comma_groups, style_.dot_groups, dots_cleared)) ||
                 (behind <= 2 && Wins(style_.comma_decimals, style_.dot_decimals, dots_cleared))) {
        Replace(separator, u',');
      }
      return true;
    }
    if (length == stats[kStatDigits] + 1 + stats[kStatLetters]) {
      // A number in a column of numbers: its letters S are fives.
      if (!StandsApart(word) || ColumnSize(separator) < kLeastColumnForLetters) return false;
      // In a column of at least eight separators "12S.4" becomes "125.4". Other letters stay, and
      // the separator itself is not changed in a word with letters.
      for (int i = word.begin; i < word.end; ++i) {
        if (Code(i) == u'S' || Code(i) == u's') Replace(i, u'5');
      }
    }
    return true;
  }

  void CheckWord(size_t k) {
    const RunWord& word = words_[k];
    const LexorinStats stats = LexorinCharStats(Text(word));
    if (stats[kStatCurrencies] > 0) CheckPoundsInHexNumbers(word);
    // Where the run has a style of numbers, only its numbers are looked at.
    if (NumberStyleDominates() && CheckSeparator(word, stats)) return;
    // This length includes the leading space, unlike RunWord::Length(). The two prefixes tested
    // below begin with that space as well.
    const int length = word.end - word.first;
    CheckQuotes(k);
    const std::u16string_view text = Text(word);
    if (stats[kStatHyphens] > 0) CheckDashes(word);
    if (stats[kStatOrdinals] > 0 || (length >= 3 && (text.starts_with(u" Na") || text.starts_with(u" Ns")))) {
      CheckNumero(word);
    }
    // Digits, full stops and one kind of group mark, with one other character such as a currency sign.
    const int apostrophes = stats[kStatApostrophes];
    const int commas = stats[kStatCommas];
    const int numeric = stats[kStatDigits] + stats[kStatFullStops] + apostrophes + commas;
    // The leading space is the one extra character in most words: " 1,234.56" has 9 characters and
    // 8 numeric ones. Only the first word of a run, if no space leads it, has room for another
    // sign.
    if ((apostrophes == 0 || commas == 0) && length - 1 == numeric) CheckGroupMarks(word);
  }

  // ---- Hexadecimal numbers ----

  // A hexadecimal number in small letters, as a colour "#f329c6", a hash "4e5f28ce2072" or "0x1f3a", where the
  // recogniser read an f as a pound sign: a pound sign stands before a sum, never after a hexadecimal letter or in
  // the middle of one. The number has letters a to f besides its pound signs and figures, so that no sum qualifies.
  void CheckPoundsInHexNumbers(const RunWord& word) {
    constexpr char16_t kPound = u'\u00A3';
    constexpr int kShortestHexNumber = 6;
    constexpr int kLeastFigures = 2;
    int begin = word.begin;
    bool prefixed = false;
    if (Code(begin) == u'#') {
      ++begin;
      prefixed = true;
    } else if (word.end - begin > 2 && Code(begin) == u'0' && Code(begin + 1) == u'x') {
      begin += 2;
      prefixed = true;
    }
    // Closing punctuation is cut off first, so a number at the end of a sentence or inside
    // brackets still qualifies.
    int end = word.end;
    while (end > begin && std::u16string_view(u".,;:)").find(Code(end - 1)) != std::u16string_view::npos) --end;
    // Without a prefix a leading pound sign may well be the currency, so the word is left alone.
    // Behind "#" or "0x" it cannot be, and "#£329c6" becomes "#f329c6".
    if (end - begin < kShortestHexNumber || (!prefixed && Code(begin) == kPound)) return;
    int figures = 0, letters = 0;
    for (int i = begin; i < end; ++i) {
      const char16_t c = Code(i);
      if (c >= u'0' && c <= u'9') {
        ++figures;
      } else if (c >= u'a' && c <= u'f') {
        ++letters;
      } else if (c != kPound) {
        // One foreign character, a capital letter included, rejects the whole word. The edits wait
        // for a second loop so that a rejected word is never half repaired.
        return;
      }
    }
    if (figures < kLeastFigures || letters == 0) return;
    for (int i = begin; i < end; ++i) {
      if (Code(i) == kPound) Replace(i, u'f');
    }
  }

  // ---- Quotation marks ----

  struct Opening {
    char16_t closing;  // the form that closes it
    bool low_pair;     // two commas that stand for one low quotation mark
  };

  std::optional<Opening> OpeningOf(const RunWord& word) const {
    const char16_t first = Code(word.begin);
    // The closing form sought is the one that does not match the opening, since only mixed pairs
    // need work: a straight mark with a curly end, or a curly or low mark with a straight end.
    if (first == kStraightQuote) return Opening{kRightQuote, false};
    if (first == kLowQuote || first == kLeftQuote) return Opening{kStraightQuote, false};
    if (word.Length() >= 3 && first == u',' && Code(word.begin + 1) == u',') return Opening{kStraightQuote, true};
    return std::nullopt;
  }

  // The index of the closing mark at the word's end, or -1.
  int ClosingIn(const RunWord& word, char16_t closing) const {
    const int last = word.end - 1;
    // The mark must not be the word's only character, or it would close itself. The next test
    // allows one punctuation mark behind it, as in a quotation that ends before a comma.
    if (Code(last) == closing && last > word.begin) return last;
    if (word.Length() >= 3 && ChrUIsPunct(Code(last)) && Code(last - 1) == closing) return last - 1;
    return -1;
  }

  bool Opens(const RunWord& word) const {
    const char16_t first = Code(word.begin);
    return first == kStraightQuote || first == kLowQuote || first == kLeftQuote;
  }
  int Closes(const RunWord& word) const {
    const int straight = ClosingIn(word, kStraightQuote);
    return straight >= 0 ? straight : ClosingIn(word, kRightQuote);
  }

  void CloseQuote(const RunWord& word, const Opening& opening, int closing) {
    Replace(closing, kRightQuote);
    if (opening.low_pair) {
      LexorinAddCharEdit(edits_, word.begin, 2, std::u16string_view(&kLowQuote, 1), Letter(word.begin));
    }
  }

  void CheckQuotes(size_t k) {
    const RunWord& word = words_[k];
    const std::optional<Opening> opening = OpeningOf(word);
    if (!opening) return;
    const bool straight = Code(word.begin) == kStraightQuote;
    // Both marks are in one word. A straight opening turns into a left quotation mark, as its end
    // is already curly; otherwise the straight end turns into a right one.
    if (const int closing = ClosingIn(word, opening->closing); closing >= 0) {
      if (straight) {
        Replace(word.begin, kLeftQuote);
      } else {
        CloseQuote(word, *opening, closing);
      }
      return;
    }
    // Counts quotations opened in later words and not yet closed, so that an inner end is not
    // taken for the end of this one. A word that both opens and closes raises and lowers the level
    // again. Two commas do not count as an opening here.
    int level = 0;
    for (size_t later = k + 1; later < words_.size(); ++later) {
      const RunWord& other = words_[later];
      if (Opens(other)) ++level;
      const int closing = Closes(other);
      if (closing < 0) continue;
      if (level > 0) {
        --level;
        continue;
      }
      if (straight) {
        // A straight opening whose end is straight too is a consistent pair and stays. The search
        // is over either way, and reaching the end of the run without an end mark changes nothing.
        if (Code(closing) == kRightQuote) Replace(word.begin, kLeftQuote);
      } else {
        CloseQuote(word, *opening, closing);
      }
      return;
    }
  }

  // ---- The numero sign: "N" with a raised "o" ----

  bool IsRaisedO(int index) const {
    if (Code(index) == kOrdinal) return true;
    // An "s" or "a" passes only if the first choice stored for that letter is exactly the ordinal
    // sign. An empty list of choices fails.
    if ((Code(index) != u's' && Code(index) != u'a') || run_.store == nullptr) return false;
    const std::vector<std::u16string_view> choices = run_.store->Choices(Letter(index));
    return !choices.empty() && choices.front() == std::u16string_view(&kOrdinal, 1);
  }

  bool ZoneHasNumero(const RunWord& word) const {
    // The zone of the word's first character stands for the whole word. A missing zone or an empty
    // character set mask means that the sign is not used.
    const CZone* zone = run_.page->OCRZone(Letter(word.first).zone);
    return zone != nullptr && zone->charSetMask != 0 &&
           (zone->charSetMask & ChrPageUIsEnabledInSet(*run_.page, kNumero)) != 0;
  }

  void CheckNumero(const RunWord& word) {
    if (word.first == 0 || run_.page == nullptr) return;
    for (int i = word.first + 1; i < word.end; ++i) {
      const LETTER& n = Letter(i - 1);
      const LETTER& o = Letter(i);
      if ((n.code != u'N' && n.code != kCyrillicI) || !IsRaisedO(i)) continue;
      if (n.zone != o.zone || EndsLine(n)) continue;
      if (!ZoneHasNumero(word)) return;
      LETTER numero = n;
      // The new box runs from the left of the N to the right of the raised letter and is as high
      // as the higher of the two. The flags of both are joined, so that a line end marked on the
      // second letter is kept.
      SetBox(numero, {n.left, n.top, Right(o), n.top + std::max(n.height, o.height)});
      numero.layout |= o.layout;
      numero.charInfo |= o.charInfo;
      LexorinAddCharEdit(edits_, i - 1, 2, std::u16string_view(&kNumero, 1), numero);
      // Together with the loop's own step this moves past both letters, so neither is used in a
      // second edit.
      ++i;
    }
  }

  // ---- Group marks of long numbers, such as 1'234'567.89 ----

  void CheckGroupMarks(const RunWord& word) {
    constexpr int kMostMarks = 6;
    constexpr int kGroupStep = 4;  // three digits between two marks
    std::vector<int> marks;
    int comma_votes = 0;
    int apostrophe_votes = 0;
    // The last character is never a mark, so punctuation that ends the word does not disturb the
    // spacing.
    for (int i = word.first; i < word.end - 1 && static_cast<int>(marks.size()) < kMostMarks; ++i) {
      const LETTER& letter = Letter(i);
      const bool lowered = HasStyle(letter, STY_SUBSCRIPT);
      const bool punctuation = letter.code == u'\'' || letter.code == u',' || letter.code == u'.';
      // A lowered "1" looks like a comma, a raised sign like an apostrophe: both are marks that vote.
      const bool look_alike = (letter.code == u'1' && lowered) || HasStyle(letter, STY_SUPERSCRIPT);
      if (!punctuation && !look_alike) continue;
      // A mark out of step means that the digits are not in groups of three, and the word is left
      // alone. In "1'234'567.89" the marks are four apart: the digit groups are three long and the
      // mark itself adds one.
      if (!marks.empty() && i - marks.back() != kGroupStep) return;
      marks.push_back(i);
      // A raised comma votes for the apostrophe here, although it is also counted as a comma
      // below.
      if (look_alike) ++(lowered ? comma_votes : apostrophe_votes);
    }
    if (marks.size() < 2) return;
    const auto count_of = [&](char16_t c) {
      return static_cast<int>(std::ranges::count_if(marks, [&](int i) { return Code(i) == c; }));
    };
    const int stops = count_of(u'.');
    const int commas = count_of(u',');
    const int apostrophes = count_of(u'\'');
    const int total = static_cast<int>(marks.size());
    // The last mark must be a full stop, the decimal point. Marks that are all alike, or alike but
    // for that point, are consistent already.
    if (stops == total || commas == total || apostrophes == total || Code(marks.back()) != u'.') return;
    if (stops == 1 && (commas == total - 1 || apostrophes == total - 1)) return;
    // "1'234.567.89" has one apostrophe and no comma, so it becomes "1'234'567.89". In
    // "1231456.78" with the second 1 lowered, that digit votes for the comma and the result is
    // "123,456.78". A tie goes to the comma.
    const char16_t group = comma_votes + commas < apostrophe_votes + apostrophes ? u'\'' : u',';
    // The last mark stays, as it is the decimal point.
    for (size_t m = 0; m + 1 < marks.size(); ++m) Replace(marks[m], group);
  }

  const LexorinWord& run_;
  LexorinEditList& edits_;
  std::vector<RunWord> words_;
  NumberStyle style_;
  std::vector<SizeRecord> sizes_;
};

// ---- Quotation marks of Asian pages, over the whole run ----

constexpr char16_t kLeftSingle = u'\u2018';
constexpr char16_t kRightSingle = u'\u2019';
constexpr char16_t kLowSingle = u'\u201A';
constexpr char16_t kGrave = u'`';
constexpr char16_t kIdeographicComma = u'\u3001';
constexpr std::u16string_view kSingleMarks = u"\u2018\u2019'`";
constexpr std::u16string_view kQuoteMarks = u"\u2018\u2019\u201A\u201C\u201D\u201E\"'`";
constexpr std::u16string_view kSingleFamily = u"',`\u2018\u2019\u201A";
constexpr int kMostTokens = 128;

enum class QuoteSide { kOpening, kClosing, kNeutral, kStackedStop };
// PairOnce() has no rule for kLow, so a mark with that place is never paired. It still stands
// between its neighbours in the list and keeps them from pairing across it.
enum QuotePlace { kInnerWord = 0, kInner = 1, kLow = 2, kOpeningPlace = 3, kClosingPlace = 4 };

// Not its own inverse: the low and the grave forms open with a right mark as partner, but a right
// mark always leads back to the left form.
char16_t PartnerOf(char16_t c) {
  switch (c) {
    case kLeftSingle:
    case kLowSingle:
    case kGrave: return kRightSingle;
    case kRightSingle: return kLeftSingle;
    case kLeftQuote:
    case kLowQuote: return kRightQuote;
    case kRightQuote: return kLeftQuote;
    default: return kStraightQuote;
  }
}

class AsianQuotes {
 public:
  AsianQuotes(const LexorinWord& run, LexorinEditList& edits) : run_(run), edits_(edits), codes_(run.text) {}

  void Run() {
    FindTokens();
    // Each match removes two tokens, so the loop ends. Removal makes the tokens on either side
    // neighbours, and in this way an outer quotation pairs after the inner one is gone.
    for (bool changed = true; changed;) changed = PairOnce();
    // Edits are written once pairing is over, one for each changed index with its final character,
    // even if a mark was changed more than once.
    for (const int index : replaced_) {
      const char16_t code = codes_[index];
      LexorinAddCharEdit(edits_, index, 1, std::u16string_view(&code, 1), run_.letters[index]);
    }
    for (const Token& token : pairs_) MergePair(token);
  }

 private:
  struct Token {
    int index;
    int count;
    QuoteSide side;
    int place;
  };

  int Count() const { return run_.Count(); }
  const LETTER& At(int i) const { return run_.letters[i]; }

  int PairPlace(int i) const {
    if (i == 0 || codes_[i - 1] == u' ') return kOpeningPlace;
    if (i + 2 == Count() - 1) return kClosingPlace;
    if (i + 2 < Count() && codes_[i + 2] == u' ') return kClosingPlace;
    return kInner;
  }

  void FindTokens() {
    for (int i = 0; i < Count() && static_cast<int>(tokens_.size()) < kMostTokens; ++i) {
      const char16_t c = codes_[i];
      const char16_t next = i + 1 < Count() ? codes_[i + 1] : 0;
      if (c == u'.' && next == u',' && At(i + 1).left <= Right(At(i)) && At(i + 1).top > At(i).top) {
        // A token too: the marks on either side of it are not neighbours.
        AddPair(i, QuoteSide::kStackedStop, kInner);
        ++i;
      } else if (IsIn(kSingleMarks, c) && next != 0 && IsIn(kSingleMarks, next)) {
        const bool raised = Bottom(At(i)) < At(i).baseLine && Bottom(At(i + 1)) < At(i + 1).baseLine;
        AddPair(i, QuoteSide::kNeutral, raised ? PairPlace(i) : kLow);
        ++i;
      } else if (c == kLowSingle && (next == kLowSingle || next == u',')) {
        AddPair(i, QuoteSide::kNeutral, Bottom(At(i)) <= At(i + 1).baseLine ? kLow : PairPlace(i));
        ++i;
      } else if (IsIn(kQuoteMarks, c)) {
        const int place = LexorinQuotePosition(i);
        // An apostrophe between two letters is part of the word and gets no token, so it cannot
        // come between two quotation marks.
        if (place == kInnerWord) continue;
        // Straight and low marks do not show their side by their form. They stay neutral, and
        // their place and neighbours decide.
        const QuoteSide side = c == kGrave || c == kLeftSingle || c == kLeftQuote ? QuoteSide::kOpening
                               : c == kRightSingle || c == kRightQuote            ? QuoteSide::kClosing
                                                                                  : QuoteSide::kNeutral;
        tokens_.push_back({i, 1, side, place});
      }
    }
  }

  void AddPair(int i, QuoteSide side, int place) {
    // Pairs are kept twice: the token list loses its entries as they match, while MergePair()
    // still has to see each pair.
    pairs_.push_back({i, 2, side, place});
    tokens_.push_back(pairs_.back());
  }

  void Replace(const Token& token, char16_t code) {
    // Tokens of two characters are matched but not changed here. MergePair() chooses their
    // character later.
    if (token.count != 1 || codes_[token.index] == code) return;
    codes_[token.index] = code;
    if (std::ranges::find(replaced_, token.index) == replaced_.end()) replaced_.push_back(token.index);
  }

  // Matches one pair of neighbouring marks; true when one was matched.
  bool PairOnce() {
    for (size_t k = 0; k + 1 < tokens_.size(); ++k) {
      const Token& a = tokens_[k];
      const Token& b = tokens_[k + 1];
      const char16_t ca = codes_[a.index];
      const char16_t cb = codes_[b.index];
      const bool a_first_or_after_closing = k == 0 || tokens_[k - 1].side == QuoteSide::kClosing;
      const bool b_last_or_before_opening = k + 2 == tokens_.size() || tokens_[k + 2].side == QuoteSide::kOpening;
      bool matched = false;
      // A neutral mark before a closing one becomes its opening partner: a straight mark ahead of
      // a right double mark turns into a left double mark. In an inner place it needs more
      // evidence, namely that it comes first or directly follows a closing token.
      if (a.side == QuoteSide::kNeutral &&
          (a.place == kOpeningPlace || (a.place == kInner && a_first_or_after_closing)) &&
          b.side == QuoteSide::kClosing && b.place == kClosingPlace) {
        Replace(a, PartnerOf(cb));
        matched = true;
      } else if (a.side == QuoteSide::kOpening && a.place == kOpeningPlace && b.side == QuoteSide::kNeutral &&
                 (b.place == kClosingPlace || (b.place == kInner && b_last_or_before_opening))) {
        Replace(b, PartnerOf(ca));
        matched = true;
      } else if (a.side == QuoteSide::kOpening && b.side == QuoteSide::kClosing &&
                 ((a.place == kInner && b.place == kClosingPlace) ||
                  (a.place == kOpeningPlace && (b.place == kInner || b.place == kClosingPlace)))) {
        // Both sides are known but differ in kind, single against double. The double form wins: a
        // left single mark that ends with a right double mark becomes a left double one.
        if (cb != PartnerOf(ca)) {
          const bool a_single = IsIn(kSingleFamily, ca);
          const bool b_single = IsIn(kSingleFamily, cb);
          if (a_single && !b_single && cb != u',') {
            Replace(a, PartnerOf(cb));
          } else if (!a_single && (cb == u',' || b_single)) {
            Replace(b, PartnerOf(ca));
          }
        }
        matched = true;
      }
      if (matched) {
        // The references `a` and `b` are invalid after this, hence the immediate return and a
        // fresh scan from the start.
        tokens_.erase(tokens_.begin() + static_cast<long>(k), tokens_.begin() + static_cast<long>(k) + 2);
        return true;
      }
    }
    return false;
  }

  void MergePair(const Token& token) {
    const char16_t first = codes_[token.index];
    const char16_t second = codes_[token.index + 1];
    // The first matching branch decides and 0 means no edit. Two straight single marks make a
    // straight double one, two grave marks a left double one. A straight mark followed by a left
    // single or grave mark fits no branch and stays as two characters.
    char16_t merged = 0;
    if (token.side == QuoteSide::kStackedStop) {
      merged = kIdeographicComma;
    } else if (first == u'\'' && second == u'\'') {
      merged = kStraightQuote;
    } else if (first == kLeftSingle || first == kGrave ||
               (first != u'\'' && (second == kLeftSingle || second == kGrave))) {
      merged = kLeftQuote;
    } else if (first == kRightSingle || second == kRightSingle) {
      merged = kRightQuote;
    } else if (first == kLowSingle || first == u',' || second == kLowSingle || second == u',') {
      merged = kLowQuote;
    }
    if (merged == 0) return;
    LETTER letter = At(token.index);
    SetBox(letter, BoundingBox(Box(At(token.index)), Box(At(token.index + 1))));
    // Layout comes from the second letter, since whatever follows the pair now follows the merged
    // sign.
    letter.layout = At(token.index + 1).layout;
    LexorinAddCharEdit(edits_, token.index, 2, std::u16string_view(&merged, 1), letter);
  }

  // Where a single mark stands: inside a word, low, or opening or closing a quotation.
  int LexorinQuotePosition(int i) const {
    const LETTER& mark = At(i);
    const int n = Count();
    const char16_t c = codes_[i];
    // A mark that reaches down to within half its height of the base line is a low one; raised marks end above.
    if (Bottom(mark) > mark.baseLine - mark.height / 2) return kLow;
    // Positions outside the run give 0, so the tests below may look one place beyond either end.
    const auto code = [&](int k) { return k >= 0 && k < n ? codes_[k] : char16_t{0}; };
    const auto zero_space = [&](int k) { return k >= 0 && k < n && codes_[k] == u' ' && At(k).width == 0; };
    const auto alnum = [&](char16_t u) { return ChrUIsAlpha(u) || ChrUIsDigit(u); };
    if (c == kStraightQuote || c == u'\'') {
      // Only letters make an inner mark of the word. Between digits the mark still becomes a
      // token, as it may belong to a quotation.
      if (ChrUIsAlpha(code(i - 1)) && ChrUIsAlpha(code(i + 1))) return kInnerWord;
      if (0 < i && i < n - 2) {
        if (code(i - 1) != u' ') return code(i + 1) == u' ' || ChrUIsPunct(code(i + 1)) ? kClosingPlace : kInner;
        return code(i + 1) == u' ' ? kInner : kOpeningPlace;
      }
      if (i == 0 || code(i - 1) == u' ') return kOpeningPlace;
      if (i == n - 2 || code(i + 1) == u' ' || ChrUIsPunct(code(i + 1))) return kClosingPlace;
      return kInner;
    }
    // A left form must touch the text behind it. At the end of the run, or before a space without
    // width, it gets kLow and so is never paired.
    if (c == kGrave || c == kLeftSingle || c == kLeftQuote) {
      if (i == 0) return kOpeningPlace;
      if (i == n - 1) return kLow;
      if (zero_space(i - 1)) return kOpeningPlace;
      if (zero_space(i + 1)) return kLow;
      if (!alnum(code(i + 1))) return kInner;
      // For a mark 10 pixels wide the letter must follow within less than 2 pixels; a wider
      // distance gives kLow. The right forms below are tested the same way against the letter
      // before them.
      return At(i + 1).left - Right(mark) < mark.width / 5 ? kOpeningPlace : kLow;
    }
    if (c == kRightSingle || c == kRightQuote) {
      if (i == n - 1) return kClosingPlace;
      if (i == 0) return kLow;
      if (zero_space(i - 1)) return kLow;
      if (zero_space(i + 1)) return kClosingPlace;
      if (!alnum(code(i - 1))) return kInner;
      return mark.left - Right(At(i - 1)) < mark.width / 5 ? kClosingPlace : kLow;
    }
    return kInner;
  }

  const LexorinWord& run_;
  LexorinEditList& edits_;
  // Working copy of the run's text. Replacements are made here, so later pairings see them, while
  // the run itself stays unchanged.
  std::u16string codes_;
  std::vector<Token> tokens_;
  std::vector<Token> pairs_;
  std::vector<int> replaced_;
};

}  // namespace

// Only one checker runs. On an Asian page numbers, dashes and the numero sign are not looked at,
// and `edits` receives what the chosen checker finds.
void LexorinCheckRun(const LexorinWord& run, LexorinEditList& edits, bool asian_page) {
  if (asian_page) return AsianQuotes(run, edits).Run();
  WordChecks(run, edits).Run();
}

}  // namespace velmora

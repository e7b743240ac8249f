/*
 * Cuts letters into runs and finds the raised and lowered ones by comparing their boxes with the
 * run's base line. CutRun takes one run off the front and leaves the remainder in `rest`, from
 * which the caller cuts the next. IndexLetterMarker then goes through a run from left to right,
 * trying a fraction first, then a fixed pattern, then the single letter. Its previous shift,
 * previous code and last known size carry over from one run to the next, so runs must be given in
 * reading order. Coordinates grow downwards: a larger base line is a lower one.
 */
#include "recognition/post/letter_run.h"

#include <velmora/characters.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <vector>

#include "page/letters/letter.h"

namespace velmora {
namespace {

bool IsOneOf(char16_t code, std::u16string_view set) { return set.find(code) != set.npos; }

// A fraction of the text size above the base line.
struct Level {
  // Clearance multiplies by the denominator instead of dividing, so the comparison stays exact in
  // integers.
  int numerator, denominator;
  // Positive when y lies above it.
  int Clearance(int y, int base_line, int size) const { return denominator * (base_line - y) - numerator * size; }
};

// A shape is raised when its top and bottom lie above the first two levels, and lowered when below the last two.
struct Metrics {
  Level raised_top = {11, 10}, raised_bottom = {5, 10}, lowered_top = {5, 10}, lowered_bottom = {-1, 10};

  Shift ShiftOf(int top, int bottom, int base_line, int size) const {
    const auto at = [&](const Level& level, int y) { return level.Clearance(y, base_line, size); };
    if (at(raised_top, top) > 0 && at(raised_bottom, bottom) > 0) return Shift::kRaised;
    return at(lowered_top, top) < 0 && at(lowered_bottom, bottom) < 0 ? Shift::kLowered : Shift::kNone;
  }
};

// Characters sit at different heights even when unshifted, so each group has its own levels; a
// character in no row gets the defaults of Metrics.
Metrics MetricsOf(char16_t code) {
  static constexpr struct {
    std::u16string_view characters;
    Metrics metrics;
  } kRows[] = {
      {u"ABCDEFGHIJKLMNOPQRSTUVWXYZbdfhklt!$&/?@\\|", {{11, 10}, {5, 10}, {11, 20}, {-1, 10}}},
      {u"0123456789", {{6, 7}, {3, 13}, {11, 20}, {-1, 10}}},
      {u"()[]{}", {{10, 10}, {7, 24}, {11, 20}, {-1, 10}}},
      {u"p", {{11, 10}, {5, 10}, {4, 10}, {-3, 10}}},
      {u"y", {{11, 10}, {5, 10}, {4, 10}, {-1, 3}}},
      {u".…", {{6, 10}, {5, 10}, {-1, 10}, {-2, 10}}},
      {u",‚„", {{4, 10}, {2, 15}, {-1, 10}, {-5, 10}}},
      {u"_", {{11, 10}, {5, 10}, {-5, 10}, {-6, 10}}},
      {u"'`´‘’′°", {{16, 10}, {9, 10}, {5, 10}, {-1, 10}}},
      {u"\"“”″", {{16, 10}, {7, 10}, {-2, 10}, {-5, 10}}},
      {u"-–—", {{11, 20}, {5, 10}, {1, 10}, {-2, 10}}},
      {u"*", {{12, 10}, {5, 10}, {5, 10}, {-1, 10}}},
  };
  const auto row =
      std::ranges::find_if(kRows, [&](const auto& candidate) { return IsOneOf(code, candidate.characters); });
  return row == std::end(kRows) ? Metrics() : row->metrics;
}

void MarkLetters(std::span<LETTER> letters, Shift shift) {
  if (shift == Shift::kNone) return;
  for (LETTER& letter : letters) SetStyle(letter, shift == Shift::kRaised ? STY_SUPERSCRIPT : STY_SUBSCRIPT);
}

bool StartsWithFraction(std::span<const LETTER> letters, int base_line) {
  if (letters.size() < 3) return false;
  const LETTER &upper = letters[0], &slash = letters[1], &lower = letters[2];
  // The characters alone are not enough: one of the three layouts below must hold as well, or
  // ordinary text such as 1/2 set on the line would be split.
  if (!IsOneOf(upper.code, u"123456789a") || slash.code != '/' || !IsOneOf(lower.code, u"123456789ab")) return false;

  const auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
  const auto same_box = [&](const LETTER& l) {
    return l.left == slash.left && l.top == slash.top && l.width == slash.width && l.height == slash.height;
  };
  const int middle = slash.top + slash.height / 2;
  const bool flanks_slash = near(upper.top, slash.top) && near(Bottom(slash), Bottom(lower)) &&
                            near(Bottom(upper), middle) && near(lower.top, middle) && upper.left <= slash.left &&
                            Right(slash) <= Right(lower);
  // Accepted are three letters that share one box, digits that meet the slash at its top, middle
  // and bottom within 2 units, or an upper digit that ends above the base line with the lower one
  // starting further down.
  return (same_box(upper) && same_box(lower)) || flanks_slash ||
         (Bottom(upper) < base_line && lower.top > upper.top + 1);
}

// The number of letters at the start that are a shifted sign or ordinal ending, and their shift.
std::pair<size_t, Shift> MatchPattern(std::span<const LETTER> letters, int base_line) {
  constexpr Metrics kSign = {{11, 10}, {7, 15}}, kOrdinal = {{10, 11}, {5, 15}};
  static constexpr struct {
    std::u16string_view text;
    Metrics metrics;
    bool ends_run;
  } kPatterns[] = {{u"th", kOrdinal, true}, {u"rd", kOrdinal, true}, {u"nd", kOrdinal, true}, {u"st", kOrdinal, true},
                   {u"©", kSign, false},    {u"®", kSign, false},    {u"TM", kSign, true},    {u"™", kSign, true}};
  for (const auto& [text, metrics, ends_run] : kPatterns) {
    // Patterns that end the run must cover all that is left of it: in "5th" the ending matches
    // once the 5 has been passed, while the "th" in "other" never does.
    if (text.size() > letters.size() || (ends_run && text.size() != letters.size())) continue;
    const std::span<const LETTER> matched = letters.first(text.size());
    if (!std::ranges::equal(matched, text, {}, &LETTER::code)) continue;
    const LETTER &a = matched.front(), &b = matched.back();
    // The letters are measured as one shape, by their joint box and the larger size.
    const Shift shift = metrics.ShiftOf(std::min(a.top, b.top), std::max(Bottom(a), Bottom(b)), base_line,
                                        std::max(a.textSize, b.textSize));
    if (shift != Shift::kNone) return {text.size(), shift};
  }
  return {0, Shift::kNone};
}

// The lowest first.
std::vector<int> SortedBaseLines(std::span<const LETTER> letters) {
  std::vector<int> base_lines;
  for (const LETTER& letter : letters) base_lines.push_back(letter.baseLine);
  std::ranges::sort(base_lines, std::greater());
  return base_lines;
}

// Shorter than the word when its base line has a step with enough letters on either side.
size_t LevelLength(std::span<const LETTER> word) {
  constexpr size_t kShortestPart = 4;
  const std::vector<int> base_lines = SortedBaseLines(word);
  const int size = word[0].textSize;
  const auto step = std::ranges::adjacent_find(base_lines, [&](int a, int b) { return 4 * (a - b) > size; });
  // Without a step this is one more than the word's length, and the next check returns the whole
  // word.
  const size_t length = step - base_lines.begin() + 1;
  if (length < kShortestPart || length + kShortestPart > word.size()) return word.size();
  return std::ranges::all_of(word.first(length), [&](const LETTER& l) { return l.textSize == size; }) ? length
                                                                                                      : word.size();
}

}  // namespace

LetterRun LetterRun::CutRun(std::span<LETTER> letters) {
  LetterRun run;
  size_t end = 0;
  // A letter that ends the line is still taken into the run, a space is not.
  while (end < letters.size() && !IsSpace(letters[end]) && !EndsLine(letters[end++])) {
  }
  if (end > 0) {
    end = LevelLength(letters.first(end));
    run.letters = letters.first(end);
    // Taken a quarter of the way up from the lowest, so that a few strays do not move it: of eight
    // letters it is the third lowest, which two low letters or five raised ones leave unchanged.
    run.base_line = SortedBaseLines(run.letters)[(end + 2) / 4];
  }
  run.ends_line = letters.empty() || (end > 0 && EndsLine(letters[end - 1]));
  // The spaces belong to neither run, but a line end that one of them carries counts for this run.
  // As letters or spaces are consumed whenever there are some, cutting `rest` repeatedly comes to
  // an end.
  for (; end < letters.size() && IsSpace(letters[end]); ++end) run.ends_line |= EndsLine(letters[end]);
  run.rest = letters.subspan(end);

  for (const LETTER& letter : run.letters) {
    ++(ChrUIsAlpha(letter.code)              ? run.alphabetic
       : ChrUIsDigit(letter.code)            ? run.digits
       : IsOneOf(letter.code, u".,()[]!?-+") ? run.punctuation
                                             : run.others);
    run.shifted += HasStyle(letter, STY_SUBSCRIPT | STY_SUPERSCRIPT);
  }
  return run;
}

// In a short run one letter, digit or punctuation mark is enough. A longer one needs more of these
// than other signs, or must be mostly free of letters with at least five numeric characters: five
// digits among seven signs still pass.
bool LetterRun::LooksLikeText() const {
  constexpr size_t kLongRun = 11;
  const int numeric = punctuation + digits, textual = numeric + alphabetic;
  if (letters.size() < kLongRun) return textual > 0;
  return textual > others || (numeric > 4 && alphabetic < 2);
}

void LetterRun::Mark(Shift shift) const { MarkLetters(letters, shift); }

void IndexLetterMarker::MarkIndexLetters(const LetterRun& run) {
  for (std::span<LETTER> rest = run.letters; !rest.empty();) {
    const LETTER& letter = rest[0];
    size_t length = 1;
    // Skipped letters leave the remembered shift and code as they were.
    if (IsRejected(letter) || HasStyle(letter, STY_DROPCAP)) {
      rest = rest.subspan(1);
      continue;
    }
    if (StartsWithFraction(rest, run.base_line)) {
      length = 3;
      MarkLetters(rest.first(1), Shift::kRaised);
      MarkLetters(rest.subspan(2, 1), Shift::kLowered);
    } else {
      const auto [matched, shift] = MatchPattern(rest, run.base_line);
      // No match gives a length of 0, which is raised to 1 so that the walk moves on.
      length = std::max(length, matched);
      previous_shift_ = matched ? shift : ShiftOfLetter(letter, run.base_line);
      MarkLetters(rest.first(length), previous_shift_);
    }
    previous_code_ = letter.code;
    rest = rest.subspan(length);
  }
}

Shift IndexLetterMarker::ShiftOfLetter(const LETTER& letter, int base_line) {
  // A letter without a size is judged by the last size seen.
  if (letter.textSize) known_size_ = letter.textSize;
  // An underline may have swallowed the descender.
  const bool lacks_descender = HasStyle(letter, STY_UNDERLINE) && IsOneOf(letter.code, u"gjpqy") &&
                               (20 * (Bottom(letter) - base_line) <= known_size_ || letter.height < letter.width);
  // 'v' has no row in the table and so stands for the default levels; of the five letters only p
  // and y have rows that expect a deeper bottom.
  const Shift shift =
      MetricsOf(lacks_descender ? u'v' : letter.code).ShiftOf(letter.top, Bottom(letter), base_line, known_size_);
  if (shift == Shift::kNone) return shift;
  // A dot after a dot or comma counts as shifted only if its predecessor was shifted the same way.
  if (letter.code == '.' && shift != previous_shift_ && IsOneOf(previous_code_, u".,")) return Shift::kNone;
  // An underscore lies low by nature, so once it tests as shifted it takes the shift of the letter
  // before it.
  return letter.code == '_' ? previous_shift_ : shift;
}

}  // namespace velmora

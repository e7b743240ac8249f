#include "engine/arabic/number_fixes.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <vector>

#include "engine/arabic/letter_shapes.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "imaging/patches/patch_bank.h"
#include "page/letters/letter.h"

namespace velmora {
namespace {

constexpr char16_t kZero = u'\u0660', kOne = u'\u0661', kThree = u'\u0663', kFour = u'\u0664', kFive = u'\u0665';
constexpr char16_t kSix = u'\u0666', kEight = u'\u0668', kNine = u'\u0669', kPercent = u'\u066A';
constexpr char16_t kDecimal = u'\u066B', kQuestion = u'\u061F', kAlef = u'\u0627';
constexpr char16_t kReh = u'\u0631', kMeem = u'\u0645', kLam = u'\u0644', kHeh = u'\u0647', kAin = u'\u0639';
constexpr char16_t kGhain = u'\u063A', kWaw = u'\u0648', kReplacement = u'\uFFFD';
constexpr int kMostListed = 24;
constexpr int kMostDateLetters = 8;
constexpr uint8_t kMarkedDoubtful = 128;

bool In(std::u16string_view set, char16_t code) { return set.find(code) != std::u16string_view::npos; }
bool IsNumberDigit(char16_t code) { return code >= kZero && code <= kPercent; }
bool IsDigit(char16_t code) { return code >= kZero && code <= kNine; }
bool IsLatinDigit(char16_t code) { return code >= u'0' && code <= u'9'; }

// A list of at most 24 letter indexes, as the number keeps them.
class Listed {
 public:
  void Add(int index) {
    if (std::ssize(indexes_) < kMostListed) indexes_.push_back(index);
  }
  const std::vector<int>& All() const { return indexes_; }
  int Count() const { return static_cast<int>(indexes_.size()); }
  void Clear() { indexes_.clear(); }

 private:
  std::vector<int> indexes_;
};

class NumberFixer {
 public:
  explicit NumberFixer(AraFixContext& context) : context_(context), letters_(context.letters) {}

  void Run() {
    for (int i = 0; i < letters_.Count();) {
      LETTER& letter = At(i);
      if (letter.code == u'9' && SinksBelowItsLine(i)) letter.code = kWaw;
      if (!IsNumberDigit(letter.code)) {
        ++i;
        continue;
      }
      i = FixNumber(i);
    }
    std::ranges::sort(doomed_);
    const auto repeated = std::ranges::unique(doomed_);
    doomed_.erase(repeated.begin(), repeated.end());
    for (auto index = doomed_.rbegin(); index != doomed_.rend(); ++index) {
      if (*index < letters_.Count()) letters_.DeleteLetter(*index);
    }
  }

 private:
  LETTER& At(int index) { return letters_[index]; }
  char16_t Code(int index) const { return context_.Code(index); }

  // Nine and waw are higher than wide: a box wider than high holds more ink than the letter's, as when the recogniser
  // gives the last digit of a number a box that reaches over the word beside it, whose ink then sets its bottom.
  bool SinksBelowItsLine(int i) {
    const LETTER& letter = At(i);
    return letter.width <= letter.height && Bottom(letter) >= LineUnder(i) + letter.height / 4;
  }

  // The line that a letter stands on: the bottom of a digit beside it on its line, else the line's base line. A waw's
  // tail reaches below the line, where a nine stands on it; the base line that the recogniser gives a line that runs
  // aslant lies above the letters at one end of it, and digits standing together share their bottom, as do those on
  // either side of the colon of a time or the stop of a decimal.
  int LineUnder(int i) {
    const int line = std::max(DigitBottomBeside(i, -1), DigitBottomBeside(i, 1));
    return line >= 0 ? line : At(i).baseLine;
  }
  // The bottom of the Latin digit next to letter `i` on its line in the direction `step`, the next letter or the one
  // after a mark that stands inside a number; -1 where there is none.
  int DigitBottomBeside(int i, int step) {
    constexpr std::u16string_view kInsideNumbers = u":.,/";
    for (int next = i + step; Exists(next) && !EndsLine(At(std::min(next, next - step))); next += step) {
      if (IsLatinDigit(Code(next))) return Bottom(At(next));
      if (!In(kInsideNumbers, Code(next)) || next != i + step) return -1;
    }
    return -1;
  }
  bool Exists(int index) const { return context_.Exists(index); }
  bool Doomed(int index) const { return std::ranges::find(doomed_, index) != doomed_.end(); }
  PATCHANSWER Classify(const RECT& box, const PATCHSHAPE* set) {
    PATCHANSWER answer;
    ClassifyRect(context_.image, box, set, answer);
    return answer;
  }
  bool Answers(int index, const PATCHSHAPE* set, char16_t code) {
    const PATCHANSWER answer = Classify(Box(At(index)), set);
    return answer.Matched() && answer.First() == code;
  }

  // What a number may hold besides its digits.
  bool Belongs(int index, int width_limit) {
    const LETTER& letter = At(index);
    if (letter.width == 0 || letter.width >= width_limit) return false;
    const char16_t code = letter.code;
    if (IsDigit(code) || In(u"\uFFFD \",-./27:\u060C\u061F\u0639\u0645\u0647\u066A\u066B", code)) return true;
    return code == kReh && (letter.height > letter.textSize || 2 * letter.height < letter.textSize);
  }

  // Returns the index after the number.
  int FixNumber(int start_digit) {
    const LETTER& digit = At(start_digit);
    const int width_limit = static_cast<int>(digit.height * (digit.code == kZero ? 2.0 : 1.5));
    int first = start_digit, last = start_digit;
    while (first > 0 && Belongs(first - 1, width_limit)) --first;
    while (last + 1 < letters_.Count() && Belongs(last + 1, width_limit)) ++last;
    const bool after_other = first > 0;
    dots_.Clear(), zeros_.Clear(), spaces_.Clear(), rejects_.Clear(), slashes_.Clear();
    edges_ = 0;
    const int image_height = context_.image ? context_.image->Height() : UINT16_MAX;
    zero_middle_ = dot_middle_ = image_height;
    first_digit_ = -1;
    for (int i = first; i <= last && i < letters_.Count(); ++i) {
      if (Doomed(i)) continue;
      if (first_digit_ < 0 && IsDigit(Code(i))) first_digit_ = i;
      const int passed = FixMember(i, first, last);
      if (passed < 0) break;
      i += passed;
    }
    if (first_digit_ < 0) first_digit_ = start_digit;
    if (after_other && last > first) AlefBeforeNumber(first);
    if (dots_.Count() > 0 || zeros_.Count() > 0) ResolveDotsAndZeros(first, last);
    if (slashes_.Count() == 2) FixSlashDate();
    for (const int space : spaces_.All()) {
      if (space <= 0 || space + 1 >= letters_.Count()) continue;
      const char16_t before = Code(space - 1), after = Code(space + 1);
      if ((IsNumberDigit(before) && (IsNumberDigit(after) || after == u',' || after == u'/')) ||
          (IsNumberDigit(after) && (before == u'/' || before == u','))) {
        doomed_.push_back(space);
      }
    }
    return last + 1;
  }

  // Zeros and full stops are told apart by the height at which they stand: a zero in the middle of the digits, a full
  // stop on the line. Their middles tell it for marks of any size; the top of a digit read for a zero, as the short
  // two of some faces is, lies far above the zero dots beside it.
  static int Middle(const LETTER& letter) { return letter.top + letter.height / 2; }

  // A comma in a number separates its digits. A one that stands low at the start or end of a number is a digit of a
  // face whose digits are short beside its tall letters, as a comma there would end no group of digits.
  bool DigitsOnBothSides(int i, int first, int last) const {
    bool before = false, after = false;
    for (int j = first; j < i; ++j) before = before || IsDigit(Code(j));
    for (int j = i + 1; j <= last && j < letters_.Count(); ++j) after = after || IsDigit(Code(j));
    return before && after;
  }

  // Returns how many of the letters after this one are passed over, or -1 when the number ends here. A letter that
  // is inserted lengthens the number.
  int FixMember(int i, int first, int& last) {
    LETTER& letter = At(i);
    const int middle_line = letter.baseLine - letter.textSize / 2;
    const bool at_edge = i == first || i == last;
    switch (letter.code) {
      case kZero:
        if (letter.height * 2 >= letter.width) {
          zeros_.Add(i);
          zero_middle_ = std::min(zero_middle_, Middle(letter));
        } else {
          letter.code = u'-';
        }
        return 0;
      case kOne:
        if (letter.top >= middle_line && DigitsOnBothSides(i, first, last)) letter.code = u',';
        return 0;
      case u',':
      case kDecimal:
        if (letter.top < middle_line) {
          letter.code = kOne;
        } else if (letter.code == kDecimal) {
          letter.code = u',';
        }
        return 0;
      case u' ': spaces_.Add(i); return 0;
      case kReplacement: rejects_.Add(i); return 0;
      case u'.':
        dots_.Add(i);
        dot_middle_ = std::min(dot_middle_, Middle(letter));
        return 0;
      case u'"': return DoubleZero(i, last);
      case u'-':
        if (letter.width * 2 > letter.height && letter.height + 2 > letter.width) letter.code = kZero;
        return 0;
      case u'/': EightFromPieces(i); return 0;
      case u'7':
        if (2 * letter.height < letter.textSize && letter.top > middle_line) {
          letter.code = u',';
        } else if (Answers(i, patches_slash, u'/')) {
          letter.code = u'/';
          slashes_.Add(i);
        } else if (Answers(i, patches_digit_six, kSix)) {
          letter.code = kSix;
        }
        return 0;
      case kQuestion:
        if (Answers(i, patches_digit_nine, kNine)) letter.code = kNine;
        return 0;
      case kReh:
        if (letter.height <= letter.textSize) {
          letter.code = u',';
        } else if (Answers(i, patches_brackets, u')')) {
          letter.code = u')';
        }
        return 0;
      case kMeem:
        if (Answers(i, patches_digit_three, kThree)) letter.code = kThree;
        return 0;
      case kHeh: return HehInNumber(i, last);
      case u'2':
      case u':':
      case kAin:
      case kGhain:
        if (Answers(i, patches_digit_four, kFour)) {
          letter.code = kFour;
        } else if (letter.code == u':' && letter.top > middle_line && MiddleRowsInked(i)) {
          letter.code = u',';
        } else if (at_edge) {
          ++edges_;
        }
        return 0;
      default: return 0;
    }
  }

  // A double quote lying flat in a number is two zeros.
  int DoubleZero(int i, int& last) {
    LETTER& letter = At(i);
    if (letter.height * 2 >= letter.width) return 0;
    const LETTER& first = At(first_digit_ >= 0 ? first_digit_ : i);
    const bool lines_up = first.code == kZero
                              ? std::abs(letter.top - first.top) <= 2 && std::abs(letter.height - first.height) < 3
                              : letter.top > first.top && Bottom(letter) < Bottom(first);
    if (!lines_up) return 0;
    letter.code = kZero;
    letters_.InsertLetter(i + 1, At(i));
    ++last;
    return 1;
  }

  void EightFromPieces(int i) {
    if (Code(i + 1) == kMeem && Code(i + 2) == kLam) {
      const RECT box = Union(Union(Box(At(i)), Box(At(i + 1))), Box(At(i + 2)));
      const PATCHANSWER answer = Classify(box, patches_digit_eight);
      if (answer.Matched() && answer.First() == kEight) {
        SetBox(At(i), box);
        At(i).code = kEight;
        doomed_.push_back(i + 1);
        doomed_.push_back(i + 2);
        return;
      }
    }
    slashes_.Add(i);
  }

  // Returns -1 when a heh that touches its neighbours ends the number; a space after it in the number is listed and
  // passed over.
  int HehInNumber(int i, int last) {
    const bool space_follows = i < last && Code(i + 1) == u' ';
    if (space_follows) spaces_.Add(i + 1);
    bool free = false;
    const bool simple = is_simple_blob(context_, i, &free);
    if (!free) return -1;
    if (simple) {
      At(i).code = kZero;
    } else if (!Classify(Box(At(i)), patches_latin_aden).Matched()) {
      At(i).code = kFive;
    }
    return space_follows ? 1 : 0;
  }

  bool MiddleRowsInked(int i) {
    const LETTER& letter = At(i);
    RowRunFinder finder(context_.image);
    const int third = letter.height / 3;
    for (int y = letter.top + third; y < letter.top + 2 * third; ++y) {
      if (finder.Runs(y, letter.left, Right(letter), 1).empty()) return false;
    }
    return true;
  }

  // An alef before a number, nearer to it than to the word before, is a digit one. The gaps are those between the
  // boxes of the letters: a space may be narrower than the white it stands in, where a letter beside it was read
  // again into another box, and the first alef of "3. الأستاذ", a space's width from the number but read three
  // pixels wide, became "١٠3لأستاذ".
  void AlefBeforeNumber(int first) {
    int a = first - 1;
    if (Code(a) == u' ') --a;
    if (a <= 0 || Code(a) != kAlef) return;
    int after = a + 1;
    if (Code(after) == u' ') {
      if (At(after).width == 0) return;
      ++after;
    }
    if (!Exists(after) || !(Code(after) == u'.' || Code(after) == u',' || IsNumberDigit(Code(after)))) return;
    const int gap_after = At(after).left - Right(At(a));
    int gap_before = At(a).left - Right(At(a - 1));
    if (Code(a - 1) == u' ') {
      if (At(a - 1).width == 0) return;
      gap_before = a >= 2 ? At(a).left - Right(At(a - 2)) : At(a - 1).width;
    }
    if (gap_after < gap_before) At(a).code = kOne;
  }

  void ResolveDotsAndZeros(int first, int last) {
    const int members = last - first + 1;
    if (zeros_.Count() == 0 && dots_.Count() + spaces_.Count() == members) return;
    if (zeros_.Count() == 0) {
      for (const int dot : dots_.All()) {
        bool free = false;
        if (is_simple_blob(context_, dot, &free) && free) At(dot).code = kZero;
      }
    } else {
      const int lowest = std::min(zero_middle_, dot_middle_);
      const bool plain = dots_.Count() + spaces_.Count() + zeros_.Count() + edges_ == members;
      if (plain && std::abs(zero_middle_ - dot_middle_) <= 3) {
        for (const int zero : zeros_.All()) At(zero).code = u'.';
      } else if (plain) {
        for (const int dot : dots_.All()) {
          if (Middle(At(dot)) <= lowest + 4) At(dot).code = kZero;
        }
        for (const int zero : zeros_.All()) {
          if (Middle(At(zero)) > lowest + 4) At(zero).code = u'.';
        }
      } else if (std::abs(dot_middle_ - zero_middle_) < 5) {
        for (const int dot : dots_.All()) At(dot).code = kZero;
      } else {
        for (const int dot : dots_.All()) {
          if (std::abs(Middle(At(dot)) - lowest) <= 4) At(dot).code = kZero;
        }
        for (const int zero : zeros_.All()) {
          if (Middle(At(zero)) > lowest + 4) At(zero).code = u'.';
        }
      }
    }
    const int baseline = At(first_digit_).baseLine;
    for (const int reject : rejects_.All()) {
      LETTER& letter = At(reject);
      if (letter.top + 2 >= baseline && (letter.height == 3 || letter.height == 4) &&
          letter.height * 2 > letter.width) {
        letter.code = u'.';
        letter.uncertainty = kMarkedDoubtful;
      }
    }
  }

  // A date of groups of four, two and two characters between two slashes: letters read for digits become them.
  void FixSlashDate() {
    const int first_slash = slashes_.All()[0], second_slash = slashes_.All()[1];
    std::vector<int> collected;
    int counted = 0;
    const auto scan = [&](int from, int step, int until) {
      for (int i = from + step; counted < until; i += step) {
        if (!Exists(i) || At(i).width == 0) return false;
        const char16_t code = Code(i);
        if (code == u' ') continue;
        if (IsDigit(code) || code == kPercent) {
          ++counted;
        } else if (code == u'.' || code == kAlef || code == kHeh) {
          ++counted;
          if (std::ssize(collected) < kMostDateLetters) collected.push_back(i);
        } else {
          return false;
        }
      }
      return true;
    };
    scan(first_slash, -1, 4);
    if (scan(first_slash, 1, 6)) scan(second_slash, 1, 8);
    for (const int index : collected) {
      LETTER& letter = At(index);
      if (letter.code == kAlef) {
        letter.code = kOne;
      } else if (letter.code == u'.') {
        letter.code = kZero;
      } else {
        letter.code = HehLooksRound(index) ? kZero : kFive;
      }
    }
  }

  // At most one row of a heh with two runs or more, and ink in every row.
  bool HehLooksRound(int index) {
    const LETTER& letter = At(index);
    if (letter.height == 0) return true;
    RowRunFinder finder(context_.image);
    int split = 0;
    for (int y = letter.top; y < Bottom(letter); ++y) {
      const auto runs = finder.Runs(y, letter.left, Right(letter));
      if (runs.empty()) return false;
      split += runs.size() > 1;
    }
    return split <= 1;
  }

  AraFixContext& context_;
  CLetterCont& letters_;
  Listed dots_, zeros_, spaces_, rejects_, slashes_;
  int edges_ = 0;
  // The highest middle row of the number's zeros and of its full stops.
  int zero_middle_ = 0, dot_middle_ = 0;
  int first_digit_ = -1;
  std::vector<int> doomed_;
};

// What a digit's box shows of it, beside the tallest digit of its run.
enum class DigitShape { kOther, kDot, kStroke };

DigitShape ShapeOf(const LETTER& letter, int tallest) {
  constexpr int kDotShare = 3;     // a zero is at most a third of the run's height, and about as wide as high
  constexpr int kStrokeShare = 4;  // a one is at least three quarters of it, and four times higher than wide
  if (letter.height * kDotShare <= tallest && letter.width * kDotShare <= tallest) return DigitShape::kDot;
  if (letter.height * kStrokeShare >= tallest * (kStrokeShare - 1) && letter.width * kStrokeShare <= letter.height) {
    return DigitShape::kStroke;
  }
  return DigitShape::kOther;
}

// How a code fits the shape of its box: +1 where zero stands on a dot or one on a stroke, -1 where the shape belies
// the code (a dot is a zero, and a zero is nothing else), else 0: a one drawn short or thick is no other digit.
int Fit(char16_t code, DigitShape shape) {
  if (shape == DigitShape::kDot) return code == kZero ? 1 : -1;
  if (code == kZero) return -1;
  return code == kOne && shape == DigitShape::kStroke ? 1 : 0;
}

struct RunFit {
  int fits = 0, misfits = 0;
};

// The digits of a run are `run` at `digits`, in display order.
RunFit FitOfRun(std::span<const LETTER> run, const std::vector<size_t>& digits, int tallest, bool reversed) {
  RunFit fit;
  for (size_t i = 0; i < digits.size(); ++i) {
    const char16_t code = run[digits[reversed ? digits.size() - 1 - i : i]].code;
    const int one = Fit(code, ShapeOf(run[digits[i]], tallest));
    fit.fits += one > 0;
    fit.misfits += one < 0;
  }
  return fit;
}

// Turns the codes of the digits of `run` when they fit its shapes only in reverse.
bool TurnIfMirrored(std::span<LETTER> run) {
  std::vector<size_t> digits;
  int tallest = 0;
  for (size_t i = 0; i < run.size(); ++i) {
    if (!IsDigit(run[i].code)) continue;
    digits.push_back(i);
    tallest = std::max<int>(tallest, run[i].height);
  }
  if (digits.size() < 2) return false;
  const RunFit as_read = FitOfRun(run, digits, tallest, false), turned = FitOfRun(run, digits, tallest, true);
  if (as_read.misfits == 0 || turned.misfits > 0 || turned.fits <= as_read.fits) return false;
  // The readings go with their codes; the boxes stay where the digits are.
  for (size_t i = 0, j = digits.size() - 1; i < j; ++i, --j) {
    LETTER &left = run[digits[i]], &right = run[digits[j]];
    std::swap(left.code, right.code);
    std::swap(left.uncertainty, right.uncertainty);
    std::swap(left.cntChoices, right.cntChoices);
    std::swap(left.choiceOffset, right.choiceOffset);
  }
  return true;
}

// The recogniser's direction marks stand among the digits of a number where their boxes put them.
bool IsDirectionMark(char16_t code) { return code == u'\u200E' || code == u'\u200F' || code == u'\u061C'; }

}  // namespace

void FixArabicNumbers(AraFixContext& context) { NumberFixer(context).Run(); }

int TurnMirroredDigitRuns(AraFixContext& context) {
  const std::span<LETTER> all = context.letters.Letters();
  int turned = 0;
  for (size_t start = 0; start < all.size();) {
    if (!IsDigit(all[start].code)) {
      ++start;
      continue;
    }
    size_t end = start + 1;
    while (end < all.size() && !EndsLine(all[end - 1]) && (IsDigit(all[end].code) || IsDirectionMark(all[end].code))) {
      ++end;
    }
    turned += TurnIfMirrored(all.subspan(start, end - start));
    start = end;
  }
  return turned;
}

}  // namespace velmora

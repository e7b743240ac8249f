#include "engines/reader/letter_case.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engines/reader/marks.h"
#include "engines/reader/small_capitals.h"
#include "support/unicode.h"

namespace velmora::reader {
namespace {

// Capitals, each followed by its small letter, whose shapes differ only in size.
constexpr std::u16string_view kSameShapePairs =
    u"CcOoSsVvWwXxZz"
    u"ΚκΟοΧχ"
    u"ВвГгЖжЗзИиКкЛлМмНнОоПпСсТтХхЧчШшЪъЫыЬьЭэЮюЯяЄєЉљЊњ";

// Signs, each followed by the small letter that the recogniser takes them for at times: among the figures and letters
// of a hexadecimal number it reads the "e" of "34e1" as the euro sign, which stands as high as the figures.
constexpr std::u16string_view kSignsOfSmallLetters = u"€e";

// The figure zero, followed by the small letter that it takes the shape of in some faces: the recogniser, shown an o
// without letters beside it in its word, as in "Moll o’ the Wisp", reads it as the zero at times.
constexpr char16_t kZero = u'0';
constexpr char16_t kSmallO = u'o';
// Marks that stand within or at the end of a word of letters, where a figure of a number does not stand alone.
constexpr std::u16string_view kElisionMarks = u"'\u2019";

// Small letters among them whose tail reaches below the baseline, where their capitals stand on it.
constexpr std::u16string_view kDescendingSmallLetters = u"χ";

// Capitals, each followed by its small letter, which draws the capital's shape at the x-height over a tail below the
// baseline. The recogniser, shown a line curled toward a book's gutter, read the "p" opening "permissions" as a
// capital; its top stands level with the small letters of its word, and its tail reaches below their feet, where the
// foot of the capital rests on the baseline, even as a small capital.
constexpr std::u16string_view kTailedTwins = u"Pp";
// The tail reaches below the feet of the x-height letters by this share of the x-height or more.
constexpr double kShortestTail = 0.2;

// Small letters that reach from the baseline to the x-height and no further, without marks: the measure of a word's
// x-height.
constexpr std::u16string_view kXHeightLetters =
    u"acemnorsuvwxz"
    u"αεικνοπστυω"
    u"авгежзиклмнопстхчшъыьэюяєљњ";

// Other letters that stand on the baseline with no tail below it, capitals and ascending small letters: where a word
// has no x-height letter, as a word in capitals has none, the foot of its full stop or comma is measured on them.
constexpr std::u16string_view kOtherBaselineLetters = u"ABCDEFGHIKLMNOPRSTUVWXYZbdhiklt";
// Capitals whose small letters differ from them in shape, read right whatever their size: where a word has no x-height
// letter, as "IV" and "BV-4442" have none, they show the height of its capitals.
constexpr std::u16string_view kCapitalMeasures = u"ABDEFGHIKLMNPRTUY";
// How far a capital's top may stand below the top of the tallest capital of its word, in capital heights.
constexpr double kLowestCapitalTop = 0.1;

// Figures that stand on the baseline in both their lining and their old-style forms: the old-style 3, 4, 5, 7 and 9
// reach below it.
constexpr std::u16string_view kBaselineFigures = u"01268";

// How far a letter's top stands above the x-height, in x-heights. Round letters overshoot the x-height by a few
// hundredths, and capitals of text faces stand a third or more above it; between the two the reading stands.
constexpr double kHighestSmallLetter = 0.12;
constexpr double kLowestCapital = 0.22;
// A comma's tail reaches below the baseline by this much or more, in x-heights. A full stop rests on the baseline: its
// ink ends no lower than that of the letters, where even a short tail, of a pixel or two in small print, is a comma's.
constexpr double kShortestCommaTail = 0.2;
// The comma of a light or small face is short: its tail, of two or three pixels, is short beside the x-height but not
// beside the dot it hangs from. In heights of the mark itself.
constexpr double kShortestSmallTail = 1.0 / 3;
// A dot's ink fills this share of its box or more, round or square, worn or not; the short stroke of a light sans
// face's comma, as even, fills less.
constexpr double kLeastDotFill = 0.65;
// A worn full stop read as a comma stands no taller than this share of the page's commas, head and tail: worn
// letterpress spreads its stops as it thins the tails of its commas, so that at 300 dpi as at 150 dpi gray its stops
// stand up to seven tenths of its commas, while a comma of the page that kept no more than its head stands taller
// than three quarters of them. The heads of the commas of small print and light faces are as small and even as a
// full stop at times, and there the page's commas are as short as those heads.
constexpr double kTallestWornStop = 0.75;
// The commas of a page hang from heavy heads where the upper half of their boxes holds this many times the ink of the
// lower half, or more; a full stop, even, holds about as much in both, and a mark read as a full stop that sinks below
// the baseline before a small letter is a comma where its head is nearer the commas' weight than a full stop's.
constexpr double kHeavyCommaHeads = 1.2;
constexpr double kEvenDot = 1;
// The fewest commas that measure a page's commas.
constexpr size_t kFewestCommasMeasured = 5;
// Pixels each way of the largest mark whose ink shows no shape, in pixels of the scan.
constexpr int kLargestShapelessMark = 4;
// Enlarged for reading, a scan's pixel spreads into a row and a column beside it.
constexpr int kEnlargedSpread = 1;
// A comma's weight is in its head: the upper half of its box holds this many times the ink of the lower half, where
// its tail is. A full stop, worn or not, is about as heavy in both.
constexpr double kCommaHeadWeight = 1.5;
// Letters of one word stand on one baseline; a letter whose foot lies farther from the measure's is raised or lowered
// print, or boxed wrongly. In x-heights.
constexpr double kFarthestFoot = 0.12;

struct SameShape {
  char16_t capital;
  char16_t small;
  bool read_as_capital;
};

std::optional<SameShape> SameShapeOf(char16_t code) {
  const size_t place = kSameShapePairs.find(code);
  if (place == kSameShapePairs.npos) return std::nullopt;
  const size_t capital = place - place % 2;
  return SameShape{kSameShapePairs[capital], kSameShapePairs[capital + 1], place % 2 == 0};
}

std::optional<SameShape> SignOf(char16_t code) {
  const size_t place = kSignsOfSmallLetters.find(code);
  if (place == kSignsOfSmallLetters.npos || place % 2 != 0) return std::nullopt;
  return SameShape{kSignsOfSmallLetters[place], kSignsOfSmallLetters[place + 1], true};
}

bool IsBoxed(const Symbol& symbol) { return Width(symbol.box) > 0 && Height(symbol.box) > 0; }

// The ink by which a letter's case shows: its body, since an accent, a dot or a ring over a small letter stands as high
// as a capital, and a cedilla under it reaches as low as a tail.
const RECT& BodyOf(const Symbol& letter) { return IsEmpty(letter.body) ? letter.box : letter.body; }

// Combining marks that stand under their letter or against its foot; the others stand over it, or rise above it as the
// horn of the Vietnamese ơ and ư does.
constexpr std::u16string_view kMarksBelow =
    u"\u0316\u0317\u0318\u0319\u031C\u031D\u031E\u031F\u0320\u0321\u0322\u0323\u0324\u0325\u0326\u0327\u0328"
    u"\u0329\u032A\u032B\u032C\u032D\u032E\u032F\u0330\u0331\u0332\u0333\u0339\u033A\u033B\u033C";

bool HasMarkAbove(char16_t code) {
  const std::u16string parts = decompose_uni(code);
  return std::any_of(parts.begin() + (parts.empty() ? 0 : 1), parts.end(), [](char16_t part) {
    return bidiclass_uni(part) == BidiClass::kNonSpacingMark && kMarksBelow.find(part) == kMarksBelow.npos;
  });
}

// The top of a capital's own ink, where it shows: the top of its body, or nothing where a mark over it ran into the
// letter, as the two marks of the Vietnamese Ẩ and Ắ do at 150 dpi, and its body reaches as high as the mark.
std::optional<int> CapitalTopOf(const Symbol& capital) {
  const RECT& body = BodyOf(capital);
  if (HasMarkAbove(capital.code) && body.top <= capital.box.top) return std::nullopt;
  return body.top;
}

bool IsElongated(const Symbol& mark) { return IsCommaShaped(mark.box); }

bool IsRound(const Symbol& mark) { return IsFullStopShaped(mark.box); }

// The side in pixels of the largest mark of a line read at `enlargement` that shows no shape.
int LargestShapelessSide(double enlargement) {
  if (enlargement <= 1) return kLargestShapelessMark;
  return static_cast<int>(std::lround(kLargestShapelessMark * enlargement)) + kEnlargedSpread;
}

// Whether a mark is too small to show a shape: the comma of small print at a coarse resolution is as square as a dot.
// A scan enlarged for reading shows no more of a mark's shape than its own pixels did: the enlargement smooths the
// comma of small print at 200 dpi, three pixels by four, into a drop of even ink as wide as it is tall.
bool IsShapeless(const Symbol& mark, double enlargement) {
  return std::max(Width(mark.box), Height(mark.box)) <= LargestShapelessSide(enlargement);
}

// Whether the ink of a mark lies about evenly in the two halves of its box, as a dot's does. Without the ink, nothing
// shows it.
bool IsBalanced(const Symbol& mark, std::span<const Blob> ink) {
  const HalvesInk halves = InkOfHalves(mark.box, ink);
  return halves.upper > 0 && halves.lower > 0 && halves.upper < kCommaHeadWeight * halves.lower &&
         halves.lower < kCommaHeadWeight * halves.upper;
}

// Whether the ink of a mark is a dot's: even in the two halves of its box and filling most of them, where the short
// stroke of a light sans face's comma, as even, leaves more of its box white.
bool IsADot(const Symbol& mark, std::span<const Blob> ink) {
  const HalvesInk halves = InkOfHalves(mark.box, ink);
  const int halves_area = Width(mark.box) * (Height(mark.box) / 2) * 2;
  return IsBalanced(mark, ink) && halves.upper + halves.lower >= kLeastDotFill * halves_area;
}

// The fewest rows of ink of a mark whose rows show a head and a tail.
constexpr int kFewestTaperingRows = 4;
// The tip of a comma's tail, its lowest row of ink, is this share of its head's width or less.
constexpr double kWidestTailTip = 0.5;
// The tip of a comma's tail leaves the middle of its head sideways by this many pixels or more, where a full stop's
// lowest row stays under the middle of its widest.
constexpr int kLeastTailSlant = 1;

// The ink of the upper half of a mark's box over that of the lower half, or 0 where either holds none.
double HeadWeight(const Symbol& mark, std::span<const Blob> ink) {
  const HalvesInk halves = InkOfHalves(mark.box, ink);
  return halves.upper > 0 && halves.lower > 0 ? 1.0 * halves.upper / halves.lower : 0;
}

// Whether the ink of a mark shows a head with a tail below it. Without the ink, nothing shows it.
bool HangsFromAHead(const Symbol& mark, std::span<const Blob> ink) {
  const HalvesInk halves = InkOfHalves(mark.box, ink);
  return halves.upper > 0 && halves.upper >= kCommaHeadWeight * halves.lower;
}

// A letter that may itself have been read in the wrong case measures only where no other does.
bool IsMeasure(const Symbol& symbol, bool may_be_capital) {
  return IsBoxed(symbol) && kXHeightLetters.find(symbol.code) != kXHeightLetters.npos &&
         (may_be_capital || !SameShapeOf(symbol.code));
}

// The plain x-height letter of the word [first, end) nearest to `place`, other than the letter itself; only one read
// small, of a shape that no capital shares, unless `may_be_capital`.
const Symbol* MeasureNear(std::span<const Symbol> symbols, size_t first, size_t end, size_t place,
                          bool may_be_capital) {
  for (size_t distance = 1; distance < end - first; ++distance) {
    if (place >= first + distance && IsMeasure(symbols[place - distance], may_be_capital)) {
      return &symbols[place - distance];
    }
    if (place + distance < end && IsMeasure(symbols[place + distance], may_be_capital)) {
      return &symbols[place + distance];
    }
  }
  return nullptr;
}

// The same, preferring a letter that cannot have been read in the wrong case.
const Symbol* MeasureNear(std::span<const Symbol> symbols, size_t first, size_t end, size_t place) {
  const Symbol* measure = MeasureNear(symbols, first, end, place, false);
  return measure ? measure : MeasureNear(symbols, first, end, place, true);
}

// The letter standing on the baseline of the word [first, end) nearest to `place`, where no x-height letter is.
const Symbol* FootNear(std::span<const Symbol> symbols, size_t first, size_t end, size_t place) {
  if (const Symbol* measure = MeasureNear(symbols, first, end, place)) return measure;
  const auto stands = [&](size_t at) {
    const char16_t code = symbols[at].code;
    return IsBoxed(symbols[at]) && (kOtherBaselineLetters.find(code) != kOtherBaselineLetters.npos ||
                                    kBaselineFigures.find(code) != kBaselineFigures.npos);
  };
  for (size_t distance = 1; distance < end - first; ++distance) {
    if (place >= first + distance && stands(place - distance)) return &symbols[place - distance];
    if (place + distance < end && stands(place + distance)) return &symbols[place + distance];
  }
  return nullptr;
}

// Each word, [first, end), from the one that follows a space up to the next.
template <class Visit>
void ForEachWordSpan(std::span<const Symbol> symbols, Visit visit) {
  for (size_t first = 0; first < symbols.size();) {
    size_t end = first + 1;
    while (end < symbols.size() && !symbols[end].starts_word) ++end;
    visit(first, end);
    first = end;
  }
}

// Each symbol of each word, with its word [first, end).
template <class Settle>
void ForEachWord(std::span<Symbol> symbols, Settle settle) {
  ForEachWordSpan(symbols, [&](size_t first, size_t end) {
    for (size_t place = first; place < end; ++place) settle(first, end, place);
  });
}

// `other` becomes the reading, and the reading the likeliest alternative.
void Replace(Symbol& symbol, char16_t other) {
  symbol.alternatives.insert(symbol.alternatives.begin(), symbol.code);
  std::erase(symbol.alternatives, other);
  symbol.code = other;
}

// The recogniser's other candidate becomes the reading.
void Choose(Symbol& symbol, char16_t other) {
  if (symbol.alternatives.find(other) != std::u16string::npos) Replace(symbol, other);
}

void Settle(Symbol& symbol, const Symbol& measure_letter, const SameShape& pair) {
  const RECT& letter = BodyOf(symbol);
  const RECT& measure = BodyOf(measure_letter);
  const double x_height = Height(measure);
  const int sunk = letter.bottom - measure.bottom;
  const bool descends = kDescendingSmallLetters.find(pair.small) != kDescendingSmallLetters.npos;
  if (-sunk > kFarthestFoot * x_height || (sunk > kFarthestFoot * x_height && !descends)) return;
  const double rise = (measure.top - letter.top) / x_height;
  if (pair.read_as_capital ? rise > kHighestSmallLetter : rise < kLowestCapital) return;
  // The box of a letter cut from ink it shares with its neighbour may rise with the neighbour's stroke over it, never
  // fall below the letter's own top: standing low, it shows a letter read as a capital to be small, but standing high,
  // it does not show a letter read small to be a capital ("Stacked" for the "st" ligature of "stacked").
  if (!pair.read_as_capital && symbol.shares_ink) return;
  // A small letter's box reaches below the baseline only where its tail does, and the capital's then stands on it.
  if (!pair.read_as_capital && sunk > kFarthestFoot * x_height) return;
  // Only a choice between the recogniser's own candidates: a letter that it misread or boxed among the ink of others
  // is not this letter at all.
  Choose(symbol, pair.read_as_capital ? pair.small : pair.capital);
}

// The x-height letters nearest a tailed twin that measure it, each of which must show it small: one alone may be boxed
// with the capital's ink, as the "a" kerned under the bowl of the "P" of "Pacific" stood as high as the capital. The
// nearest, since a word on a line curled toward a book's gutter slopes.
constexpr size_t kTwinMeasures = 2;

// A capital read for its small letter with a tail: its top level with those of the x-height letters beside it in its
// word [first, end), whichever case they were read in, and its body reaching below their feet by a tail.
bool SettleTailedTwin(std::span<Symbol> symbols, size_t first, size_t end, size_t place) {
  Symbol& symbol = symbols[place];
  const size_t twin = kTailedTwins.find(symbol.code);
  if (twin == kTailedTwins.npos || twin % 2 != 0 || symbol.shares_ink) return false;
  const RECT& letter = BodyOf(symbol);
  const auto shows_small = [&](const Symbol& measure_letter) {
    const RECT& measure = BodyOf(measure_letter);
    const double x_height = Height(measure);
    return x_height > 0 && (measure.top - letter.top) / x_height <= kHighestSmallLetter &&
           (letter.bottom - measure.bottom) / x_height >= kShortestTail;
  };
  size_t measured = 0;
  for (size_t distance = 1; distance < end - first && measured < kTwinMeasures; ++distance) {
    for (const size_t at : {place - distance, place + distance}) {
      if (at < first || at >= end || measured == kTwinMeasures) continue;
      const Symbol& beside = symbols[at];
      if (!IsMeasure(beside, true) || beside.shares_ink) continue;
      if (!shows_small(beside)) return false;
      ++measured;
    }
  }
  if (measured < kTwinMeasures) return false;
  // The recogniser, sure of the capital, may not have thought of the small letter; no capital has a tail.
  Replace(symbol, kTailedTwins[twin + 1]);
  return true;
}

// The tallest capital of the word [first, end) whose shape tells its case, other than the letter at `place`: small
// capitals after a word's capital stand lower, "ENcHANTER" in a capital and small capitals, and measure nothing.
const Symbol* TallestCapital(std::span<const Symbol> symbols, size_t first, size_t end, size_t place) {
  const Symbol* tallest = nullptr;
  for (size_t at = first; at < end; ++at) {
    const Symbol& capital = symbols[at];
    if (at == place || !IsBoxed(capital) || kCapitalMeasures.find(capital.code) == kCapitalMeasures.npos) continue;
    if (!tallest || BodyOf(capital).top < BodyOf(*tallest).top) tallest = &capital;
  }
  return tallest;
}

// In a word without x-height letters the tallest capital shows the case of a letter read small: standing level with
// it, the letter is a capital, "IV" and not "Iv". A capital standing lower may be a small capital, which stays as read.
void SettleByCapital(Symbol& symbol, const Symbol& capital_letter, const SameShape& pair) {
  if (pair.read_as_capital) return;
  const RECT& letter = BodyOf(symbol);
  const RECT& capital = BodyOf(capital_letter);
  const double capital_height = Height(capital);
  if (std::abs(letter.bottom - capital.bottom) > kFarthestFoot * capital_height) return;
  if (letter.top - capital.top > kLowestCapitalTop * capital_height) return;
  Choose(symbol, pair.capital);
}

// A small capital stands no higher than the small letters of its word, and text sets it as the small letter it stands
// for: a name in a capital and small capitals, "RUBENS", reads "Rubens". The recogniser reads some small capitals as
// small letters and keeps others as capitals, "RuBENs". A capital whose top and foot stand level with a plain x-height
// letter read small is written small where a capital standing well above that letter opens the word before it: a word
// that begins with a small capital is a word of small capitals throughout, as an era's "B.C." set small, or one whose
// capital the recogniser boxed wrongly. The measure is a plain x-height letter of the word or, where the word has none,
// as "TIGER" and "RUBENS" read in capitals have none, the nearest one of the words beside it on the line: the small
// letters of the text stand as low as the small capitals of a lead-in or of a name.
bool SettleSmallCapital(std::span<Symbol> symbols, size_t first, size_t place, const Symbol& measure) {
  Symbol& symbol = symbols[place];
  const double x_height = Height(measure.box);
  const auto rise = [&](const Symbol& letter) { return (measure.box.top - letter.box.top) / x_height; };
  if (std::abs(symbol.box.bottom - measure.box.bottom) > kFarthestFoot * x_height) return false;
  if (rise(symbol) > kHighestSmallCapital) return false;
  const Symbol& opening = symbols[first];
  if (place == first || !isupper_uni(opening.code) || !IsBoxed(opening)) return false;
  // The capital's marks stand above the small capitals as high as a capital's top, and show nothing of its height.
  const std::optional<int> opening_top = CapitalTopOf(opening);
  if (!opening_top) return false;
  const double opening_rise = (measure.box.top - *opening_top) / x_height;
  // Small capitals of some faces stand higher than their small letters, and their capitals higher again above them.
  const bool small_letter_height = rise(symbol) <= kHighestSmallLetter && opening_rise >= kLowestCapital;
  if (!small_letter_height && opening_rise - rise(symbol) < kLowestCapital) return false;
  Replace(symbol, static_cast<char16_t>(tolower_uni(symbol.code)));
  return true;
}

// The plain x-height letter read small, of a shape that no capital shares, of the line's words nearest to the word
// [first, end).
const Symbol* LineMeasureNear(std::span<const Symbol> symbols, size_t first, size_t end) {
  for (size_t distance = 1; distance <= std::max(first, symbols.size() - end); ++distance) {
    if (first >= distance && IsMeasure(symbols[first - distance], false)) return &symbols[first - distance];
    if (end + distance <= symbols.size() && IsMeasure(symbols[end + distance - 1], false))
      return &symbols[end + distance - 1];
  }
  return nullptr;
}

// A small capital of a word without x-height letters of its own, measured on the line.
bool SettleSmallCapitalByLine(std::span<Symbol> symbols, size_t first, size_t end, size_t place) {
  const Symbol* measure = LineMeasureNear(symbols, first, end);
  return measure && SettleSmallCapital(symbols, first, place, *measure);
}

// Whether every letter of the word [first, end) stands on the measure's baseline no higher than its x-height, as the
// letters of a word of small capitals throughout do; signs and figures aside, the word holds at least one letter.
bool StandsAsSmallLetters(std::span<const Symbol> symbols, size_t first, size_t end, const Symbol& measure) {
  const double x_height = Height(measure.box);
  bool letters = false;
  for (size_t at = first; at < end; ++at) {
    const Symbol& letter = symbols[at];
    if (!isalpha_uni(letter.code)) continue;
    if (!IsBoxed(letter) || std::abs(letter.box.bottom - measure.box.bottom) > kFarthestFoot * x_height) return false;
    if ((measure.box.top - letter.box.top) / x_height > kHighestSmallLetter) return false;
    letters = true;
  }
  return letters;
}

// A lead-in set in small capitals opens a paragraph with its first words, "THE TIGER WHICH MARCHES IN OUR
// PROCESSION", and text sets them as "The Tiger which marches in our procession". After a word of the line written as
// a capital and small capitals, the words of small capitals throughout are written small, each passing the lead-in on,
// up to the first word with a letter standing higher, such as the first word of the text after it. A word of small
// capitals elsewhere stays in capitals: an era's "B.C." after a year, and "AD" after the "In" that opens a line, whose
// small letters show no small capital.
void WriteLeadInsSmall(std::span<Symbol> symbols, const std::vector<bool>& written_small) {
  bool in_lead_in = false;
  ForEachWordSpan(symbols, [&](size_t first, size_t end) {
    const bool capital_and_small_capitals =
        std::any_of(written_small.begin() + static_cast<std::ptrdiff_t>(first),
                    written_small.begin() + static_cast<std::ptrdiff_t>(end), [](bool small) { return small; });
    if (capital_and_small_capitals) {
      in_lead_in = true;
      return;
    }
    const Symbol* measure = in_lead_in ? LineMeasureNear(symbols, first, end) : nullptr;
    in_lead_in = measure && StandsAsSmallLetters(symbols, first, end, *measure);
    if (!in_lead_in) return;
    for (size_t at = first; at < end; ++at) {
      Symbol& letter = symbols[at];
      if (isupper_uni(letter.code) && tolower_uni(letter.code) <= UINT16_MAX)
        Replace(letter, static_cast<char16_t>(tolower_uni(letter.code)));
    }
  });
}

// The height of the lowest plain x-height letter of the word [first, end), or 0 where it has none: a box that took in
// a neighbour's ink, as of two letters read as one, stands taller than the x-height, never lower.
int LeastXHeight(std::span<const Symbol> symbols, size_t first, size_t end) {
  int least = 0;
  for (size_t at = first; at < end; ++at) {
    if (!IsMeasure(symbols[at], false)) continue;
    const int height = Height(symbols[at].box);
    if (least == 0 || height < least) least = height;
  }
  return least;
}

// Whether a mark has a full stop's shape and place from its box: not elongated, and ending on the baseline of the
// letter `measure` as the foot of a letter of the word does, or sunk below it short of a comma's tail, as worn type
// sinks, beside the word's `x_height`.
bool IsFullStopOnTheBaseline(const Symbol& mark, const Symbol& measure, int x_height) {
  const int sunk = mark.box.bottom - measure.box.bottom;
  return !mark.shares_ink && !IsElongated(mark) && -sunk <= kFarthestFoot * x_height &&
         sunk < kShortestCommaTail * x_height;
}

// Whether the word that starts at `next` opens as a sentence does. Past the reading's end nothing shows it.
bool OpensASentence(std::span<const Symbol> symbols, size_t next) {
  if (next + 1 >= symbols.size() || symbols[next + 1].starts_word) return false;
  return reader::OpensASentence(symbols[next].code, symbols[next + 1].code);
}

// The height of the comma that ends the word [first, end), in x-heights of the word, where it has a comma and an
// x-height letter to measure it.
std::optional<double> HeightOfComma(std::span<const Symbol> symbols, size_t first, size_t end) {
  const Symbol& mark = symbols[end - 1];
  if (mark.code != u',' || end - first < 2 || !IsBoxed(mark)) return std::nullopt;
  const int x_height = LeastXHeight(symbols, first, end);
  if (x_height == 0) return std::nullopt;
  return 1.0 * Height(mark.box) / x_height;
}

// Whether the word [first, end) is written in capitals, as an abbreviation or an initial is ("MS.", "V."): it holds a
// letter and no small one.
bool IsInCapitals(std::span<const Symbol> symbols, size_t first, size_t end) {
  const auto letters = symbols.subspan(first, end - first);
  return std::ranges::any_of(letters, [](const Symbol& letter) { return isupper_uni(letter.code); }) &&
         std::ranges::none_of(letters, [](const Symbol& letter) { return islower_uni(letter.code); });
}

// Whether the letter at `place` is the only letter of its word [first, end), as a label, a list's marker "a)" or a
// grid's column "C4" is.
bool IsLetterAlone(std::span<const Symbol> symbols, size_t first, size_t end, size_t place) {
  for (size_t at = first; at < end; ++at) {
    if (at != place && isalpha_uni(symbols[at].code)) return false;
  }
  return true;
}

// Whether the full stop that ends the word [first, end) stands as short beside the page's commas of `comma_height`, in
// x-heights, as a worn or blurred full stop does: a blurred dot sinks a pixel or two below the baseline and its upper
// half may hold the more ink, but it stays a dot, where the page's commas, head and tail, stand far taller. The word's
// x-height letter measures it, one that may have been read in the wrong case too, as "vol." and "iv." hold no other.
// With no height, nothing tells.
bool StandsAsAFullStop(std::span<const Symbol> symbols, size_t first, size_t end, double comma_height) {
  if (comma_height <= 0) return false;
  const Symbol* measure = MeasureNear(symbols, first, end, end - 1);
  if (!measure) return false;
  return Height(symbols[end - 1].box) <= kTallestWornStop * comma_height * Height(measure->box);
}

}  // namespace

bool TapersIntoATail(const RECT& box, std::span<const Blob> ink) {
  struct InkRow {
    int left = std::numeric_limits<int>::max();
    int right = std::numeric_limits<int>::min();
    bool Inked() const { return left < right; }
    int Width() const { return right - left; }
    int TwiceMiddle() const { return left + right; }
  };
  std::vector<InkRow> rows(static_cast<size_t>(std::max(0, box.bottom - box.top)));
  for (const Blob& blob : ink) {
    if (!IsOverlapRects(blob.box, box)) continue;
    for (const InkRun& run : blob.runs) {
      if (run.y < box.top || run.y >= box.bottom) continue;
      const int left = std::max(run.left, box.left), right = std::min(run.right, box.right);
      if (left >= right) continue;
      InkRow& row = rows[static_cast<size_t>(run.y - box.top)];
      row.left = std::min(row.left, left);
      row.right = std::max(row.right, right);
    }
  }
  std::erase_if(rows, [](const InkRow& row) { return !row.Inked(); });
  if (std::ssize(rows) < kFewestTaperingRows) return false;
  const auto head = std::ranges::max_element(rows, {}, &InkRow::Width);
  const InkRow& tip = rows.back();
  return 2 * (head - rows.begin()) < std::ssize(rows) && tip.Width() <= kWidestTailTip * head->Width() &&
         std::abs(tip.TwiceMiddle() - head->TwiceMiddle()) >= 2 * kLeastTailSlant;
}

void CommasOfPage::Add(std::span<const Symbol> symbols) {
  ForEachWordSpan(symbols, [&](size_t first, size_t end) {
    if (const std::optional<double> height = HeightOfComma(symbols, first, end)) heights_.push_back(*height);
    const Symbol& mark = symbols[end - 1];
    if (mark.code == u',' && mark.head_weight > 0) head_weights_.push_back(mark.head_weight);
    if (mark.code == u'.' && mark.tapers && end - first >= 2 && end < symbols.size() && islower_uni(symbols[end].code))
      tapering_weights_.push_back(mark.head_weight);
  });
}

// Where the threshold broke the tails of most of a page's commas, the recogniser read them as full stops, and the few
// it read as commas are too few to weigh; those whose rows still taper into a tail before a small letter weigh them
// then. Beside enough commas read as such they would only bring the even heads of worn full stops in.
double CommasOfPage::HeadWeight() const {
  if (head_weights_.size() >= kFewestCommasMeasured) return Median(head_weights_);
  std::vector<double> weights = head_weights_;
  weights.insert(weights.end(), tapering_weights_.begin(), tapering_weights_.end());
  return Median(std::move(weights));
}

double CommasOfPage::Height() const { return Median(heights_); }

double CommasOfPage::Median(std::vector<double> measures) {
  if (measures.size() < kFewestCommasMeasured) return 0;
  const auto middle = measures.begin() + static_cast<std::ptrdiff_t>(measures.size() / 2);
  std::nth_element(measures.begin(), middle, measures.end());
  return *middle;
}

void ReadCommasReadAsFullStops(std::span<Symbol> symbols, double comma_head_weight, double comma_height) {
  if (comma_head_weight < kHeavyCommaHeads) return;
  const double least_weight = (kEvenDot + comma_head_weight) / 2;
  ForEachWordSpan(symbols, [&](size_t first, size_t end) {
    Symbol& mark = symbols[end - 1];
    // A head heavier than its lower half alone does not make a comma of a mark no taller than a full stop: a blurred
    // dot that hangs a pixel or two below the baseline is as heavy above. The slant of a tail does.
    const bool hangs =
        mark.head_weight > 0 &&
        (mark.tapers || (mark.head_weight >= least_weight && !StandsAsAFullStop(symbols, first, end, comma_height)));
    if (end - first >= 2 && mark.code == u'.' && hangs && end < symbols.size() && islower_uni(symbols[end].code) &&
        !IsInCapitals(symbols, first, end - 1)) {
      Replace(mark, u',');
    }
  });
}

bool OpensASentence(char16_t first, char16_t second) { return isupper_uni(first) && islower_uni(second); }

void ReadWornFullStops(std::span<Symbol> symbols, double comma_height, bool sentence_after) {
  if (comma_height <= 0) return;
  ForEachWordSpan(symbols, [&](size_t first, size_t end) {
    Symbol& mark = symbols[end - 1];
    if (!mark.worn_full_stop || !(end == symbols.size() ? sentence_after : OpensASentence(symbols, end))) return;
    const std::optional<double> height = HeightOfComma(symbols, first, end);
    if (!height || *height > kTallestWornStop * comma_height) return;
    if (mark.largest_shapeless > 0 && comma_height * LeastXHeight(symbols, first, end) <= mark.largest_shapeless)
      return;
    Replace(mark, u'.');
  });
}

void SettleFullStopsByTail(std::span<Symbol> symbols, std::span<const Blob> ink, double enlargement) {
  ForEachWord(symbols, [&](size_t first, size_t end, size_t place) {
    Symbol& symbol = symbols[place];
    if ((symbol.code != u'.' && symbol.code != u',') || !IsBoxed(symbol)) return;
    const Symbol* measure = FootNear(symbols, first, end, place);
    if (!measure) return;
    const int tail = symbol.box.bottom - measure->box.bottom;
    symbol.head_weight = place + 1 == end && tail > 0 ? HeadWeight(symbol, ink) : 0;
    symbol.tapers = symbol.head_weight > 0 && TapersIntoATail(symbol.box, ink);
    if (symbol.code == u',' && tail <= 0) Choose(symbol, u'.');
    // A full stop of worn letterpress, thinned to a dot of a stem's width that stands on the baseline as the word's
    // letters do, or sinks below it by a pixel or three, short of a comma's tail, where a comma's head makes the upper
    // half of its box the heavier. The recogniser often had no other candidate for it. The comma of clean small print
    // or of a light face is as small and even at times, and a comma stands taller than a full stop only beside the
    // page's other commas: they settle it, once all its lines are read.
    symbol.worn_full_stop = symbol.code == u',' && place + 1 == end &&
                            IsFullStopOnTheBaseline(symbol, *measure, LeastXHeight(symbols, first, end)) &&
                            IsADot(symbol, ink);
    // A full stop worn thinner still is a dot too small to show a shape, two to four pixels across at 300 dpi. Beside
    // commas that show theirs it is as plainly a full stop; beside the commas of small print at a coarse resolution,
    // as small and shapeless as it is, nothing tells the two apart.
    symbol.largest_shapeless =
        symbol.worn_full_stop && IsShapeless(symbol, enlargement) ? LargestShapelessSide(enlargement) : 0;
    // The recogniser reads the round full stop after the number that opens a line, as that of a list's "1." or of a
    // table's cell, as a comma at times without a thought of a full stop. A mark there that rests on the baseline and
    // is as heavy in its lower half as in its upper one has no tail. Elsewhere, as after a year in prose, the tail of
    // a comma of old print may have broken off its head.
    const bool after_a_leading_number = first == 0 && place > first && place + 1 == end &&
                                        std::all_of(symbols.begin() + static_cast<std::ptrdiff_t>(first),
                                                    symbols.begin() + static_cast<std::ptrdiff_t>(place),
                                                    [](const Symbol& figure) { return isdigit_uni(figure.code); });
    if (symbol.code == u',' && tail <= 0 && after_a_leading_number && !IsShapeless(symbol, enlargement) &&
        IsBalanced(symbol, ink)) {
      return Replace(symbol, u'.');
    }
    // A full stop of worn or uneven type sinks below the baseline as far as the tail of a comma may reach, but stays
    // round or square. The ink alone does not settle it: the recogniser's boxes of heavy commas are squat at times.
    if (symbol.code == u',' && IsRound(symbol) && !IsShapeless(symbol, enlargement) && !HangsFromAHead(symbol, ink)) {
      return Choose(symbol, u'.');
    }
    if (symbol.code != u'.' || tail <= 0) return;
    if (tail >= kShortestCommaTail * Height(measure->box)) return Choose(symbol, u',');
    // The comma of a light or small face: a short tail beside the x-height, but a good part of the mark, which it makes
    // taller than wide. The ink shows it whether or not the recogniser thought of a comma. The comma of a small sans
    // face is short and broad, no taller than half again its width; its ink still hangs from a head, where a full
    // stop that sinks below the baseline stays round and evenly heavy.
    if (tail >= kShortestSmallTail * Height(symbol.box) &&
        (IsElongated(symbol) ||
         (!IsRound(symbol) && !IsShapeless(symbol, enlargement) && HangsFromAHead(symbol, ink)))) {
      Replace(symbol, u',');
    }
  });
}

// Whether the zero at `place` is the only figure of the word [first, end), which holds a letter or an elision mark
// beside it: "0’" and "t0" are words of letters, where "0" alone, "0," and "10’" are figures.
bool IsZeroAmongLetters(std::span<const Symbol> symbols, size_t first, size_t end, size_t place) {
  bool others = false;
  for (size_t at = first; at < end; ++at) {
    if (at == place) continue;
    const char16_t code = symbols[at].code;
    if (isdigit_uni(code)) return false;
    others = others || isalpha_uni(code) || kElisionMarks.find(code) != kElisionMarks.npos;
  }
  return others;
}

// A zero among letters that stands no higher than the small letters of its word, or of the words beside it on the
// line where its own has none, is the small o: a lining zero stands as high as a capital. The old-style zero stands as
// low as the small letters, and in a word of letters it is a letter too.
void SettleZeroAmongLetters(std::span<Symbol> symbols, size_t first, size_t end, size_t place) {
  if (!IsZeroAmongLetters(symbols, first, end, place)) return;
  const Symbol* measure = MeasureNear(symbols, first, end, place, false);
  if (!measure) measure = LineMeasureNear(symbols, first, end);
  if (measure) Settle(symbols[place], *measure, SameShape{kZero, kSmallO, true});
}

// The fewest letters of each case that measure the page's print: a page of text holds far fewer capitals than small
// letters, and those of its headings, of larger print, are counted with them.
constexpr size_t kFewestPageSmallLetters = 12;
constexpr size_t kFewestPageCapitals = 5;
// How much taller than the page's capitals a letter may stand and still be one of them, in capital heights: a letter
// of larger print, as of a heading, is measured by nothing here.
constexpr double kTallestPageCapital = 1.15;

int PrintHeightsOfPage::Median(std::vector<int> heights, size_t fewest) {
  if (heights.size() < fewest) return 0;
  const auto middle = heights.begin() + static_cast<std::ptrdiff_t>(heights.size() / 2);
  std::ranges::nth_element(heights, middle);
  return *middle;
}

void PrintHeightsOfPage::Add(std::span<const Symbol> symbols) {
  for (const Symbol& symbol : symbols) {
    if (!IsBoxed(symbol)) continue;
    if (IsMeasure(symbol, false)) x_heights_.push_back(Height(BodyOf(symbol)));
    if (kCapitalMeasures.find(symbol.code) != kCapitalMeasures.npos) capital_heights_.push_back(Height(BodyOf(symbol)));
  }
}

int PrintHeightsOfPage::XHeight() const { return Median(x_heights_, kFewestPageSmallLetters); }

int PrintHeightsOfPage::CapitalHeight() const { return Median(capital_heights_, kFewestPageCapitals); }

void SettleLoneLettersByPage(std::span<Symbol> symbols, const PrintHeightsOfPage& heights) {
  const int x_height = heights.XHeight(), capital_height = heights.CapitalHeight();
  if (x_height <= 0 || capital_height <= x_height) return;
  const auto shows_case = [](const Symbol& symbol) { return isalpha_uni(symbol.code) && !SameShapeOf(symbol.code); };
  if (std::ranges::any_of(symbols, shows_case)) return;
  const double between = (x_height + capital_height) / 2.0;
  ForEachWord(symbols, [&](size_t first, size_t end, size_t place) {
    Symbol& symbol = symbols[place];
    const std::optional<SameShape> pair = SameShapeOf(symbol.code);
    if (!pair || !IsBoxed(symbol) || !IsLetterAlone(symbols, first, end, place)) return;
    const int height = Height(BodyOf(symbol));
    if (!pair->read_as_capital && height > between && height <= kTallestPageCapital * capital_height)
      Choose(symbol, pair->capital);
  });
}

// How far above the top of the small letters beside it a c's top stands at least to be a t whose stem barely clears the
// x-height, in x-heights: a round letter overshoots the x-height by a few hundredths, as much as the c's neighbours do.
constexpr double kLeastRiseOfLowT = 0.08;

void ReadLowTsReadAsC(std::span<Symbol> symbols) {
  ForEachWord(symbols, [&](size_t first, size_t end, size_t place) {
    Symbol& symbol = symbols[place];
    if (symbol.code != u'c' || symbol.alternatives.find(u't') == std::u16string::npos || !IsBoxed(symbol)) return;
    const Symbol* measure = MeasureNear(symbols, first, end, place, false);
    if (!measure) return;
    const RECT &letter = BodyOf(symbol), &beside = BodyOf(*measure);
    const double x_height = Height(beside);
    if (x_height <= 0 || std::abs(letter.bottom - beside.bottom) > kFarthestFoot * x_height) return;
    if ((beside.top - letter.top) / x_height >= kLeastRiseOfLowT) Choose(symbol, u't');
  });
}

bool AreCaseTwins(char16_t one, char16_t other) {
  const std::optional<SameShape> pair = SameShapeOf(one);
  return pair && one != other && (other == pair->capital || other == pair->small);
}

void SettleCaseByHeight(std::span<Symbol> symbols) {
  std::vector<bool> written_small(symbols.size(), false);
  ForEachWord(symbols, [&](size_t first, size_t end, size_t place) {
    Symbol& symbol = symbols[place];
    if (!IsBoxed(symbol)) return;
    if (const std::optional<SameShape> pair = SameShapeOf(symbol.code)) {
      // A letter that may itself have been read in the wrong case measures only where nothing else does.
      if (const Symbol* measure = MeasureNear(symbols, first, end, place, false)) {
        Settle(symbol, *measure, *pair);
        // The recogniser may not have thought of the small letter of a small capital, as of the s of "RubenS".
        if (pair->read_as_capital && symbol.code == pair->capital)
          written_small[place] = SettleSmallCapital(symbols, first, place, *measure);
      } else if (pair->read_as_capital && SettleSmallCapitalByLine(symbols, first, end, place)) {
        // A small capital of a word in a capital and small capitals, such as the S of "RUBENS", is written small.
        written_small[place] = true;
      } else if (const Symbol* capital = TallestCapital(symbols, first, end, place)) {
        SettleByCapital(symbol, *capital, *pair);
      } else if (const Symbol* other = MeasureNear(symbols, first, end, place, true)) {
        Settle(symbol, *other, *pair);
      } else if (!IsLetterAlone(symbols, first, end, place) || pair->read_as_capital) {
        // A word of letters that show no case, as "with", keeps its reading: the recogniser saw its letters together.
      } else if (const Symbol* line_measure = LineMeasureNear(symbols, first, end)) {
        // A letter alone in its word, as the label of a figure set in a line of text, stands as high as the capitals
        // of the words beside it. A capital of a word standing as low as them is a small capital, which stays.
        Settle(symbol, *line_measure, *pair);
      } else if (const Symbol* line_capital = TallestCapital(symbols, 0, symbols.size(), place)) {
        // Among other letters alone, as the labels of a diagram or the columns of a grid, it stands as high as their
        // capitals.
        SettleByCapital(symbol, *line_capital, *pair);
      }
    } else if (symbol.code == kZero) {
      SettleZeroAmongLetters(symbols, first, end, place);
    } else if (const std::optional<SameShape> sign = SignOf(symbol.code)) {
      // A sign that stands no higher than the small letters of its word is the small letter.
      if (const Symbol* measure = MeasureNear(symbols, first, end, place)) Settle(symbol, *measure, *sign);
    } else if (isupper_uni(symbol.code) && tolower_uni(symbol.code) <= UINT16_MAX) {
      if (const Symbol* measure = MeasureNear(symbols, first, end, place, false)) {
        if (SettleTailedTwin(symbols, first, end, place)) return;
        written_small[place] = SettleSmallCapital(symbols, first, place, *measure);
      } else {
        written_small[place] = SettleSmallCapitalByLine(symbols, first, end, place);
      }
    }
  });
  WriteLeadInsSmall(symbols, written_small);
}

}  // namespace velmora::reader

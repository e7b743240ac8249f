#include "engines/reader/small_capitals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engines/reader/letters_in_spaces.h"
#include "geometry/rect.h"
#include "support/log.h"
#include "support/text.h"
#include "support/unicode.h"

namespace velmora::reader {
namespace {

// Letters of a run of small capitals stand level with one another, their tops and feet no farther apart than this, in
// heights of the run: the round letters overshoot by a few hundredths, and the scan blurs an edge by a pixel.
constexpr double kFarthestFromLevel = 0.12;
// The capital that opens the word stands at least this much higher than its small capitals, in heights of the run.
// Small capitals stand about as high as the small letters, the capitals a third or more above them.
constexpr double kLowestOpeningCapital = 0.22;
// An accent, dot or ring over a capital reaches up to this much above it, in heights of a run of small capitals that
// stand as high as the small letters: about a fifth of the capital's own height.
constexpr double kHighestAccentOverCapital = 0.3;
// A word's small capitals after its capital: fewer show too little of their height to tell them.
constexpr size_t kFewestSmallCapitals = 2;
// How many letters more than blobs a reading of the run may hold: two small capitals that touch are one blob.
constexpr size_t kTouchingLetters = 2;
// A blob of a letter stands as high as this share of the run at least.
constexpr double kLeastLetterShare = 0.5;
// The white that the scan leaves where it breaks a letter's thin stroke, between the letter's halves, is no wider than
// this, in heights of the run; letters set side by side stand farther apart. The halves together are no wider than a
// letter, an M of small capitals as wide as this; two letters that touch in print of low resolution make more.
constexpr double kWidestBreakInALetter = 0.05;
constexpr double kWidestLetter = 1.2;
// A stem of a small capital stands nearly as high as the run, at least this share of it, with its serifs no wider than
// this share of the run's height.
constexpr double kLeastStemShare = 0.85;
constexpr double kWidestStemShare = 0.4;

// The recogniser is sure of the small letters it reads; of small capitals that it reads as small letters of other
// shapes it mostly is not. A run with a capital of its own read with a mean uncertainty below this, of letters that
// stand no higher or lower than the small letters, is left as read; capitals read again as surely stand in a lead-in.
constexpr int kDoubtfulReading = 10;
// Small letters whose ink reaches above the x-height or below the baseline, or carries a dot: read in a run whose
// letters stand level with one another, with nothing above or below them, they show the run misread.
constexpr std::u16string_view kLettersOffTheLevel = u"bdfhijklpqtyg";
// A reading of capitals no more uncertain than this stands in place of one that its ink shows wrong.
constexpr double kSureEnough = 25;

struct Level {
  int top = 0, bottom = 0, height = 0;
};

int Median(std::vector<int> values) {
  std::ranges::sort(values);
  return values[values.size() / 2];
}

// The median top and foot of the blobs.
std::optional<Level> LevelOf(std::span<const Blob* const> blobs) {
  if (blobs.empty()) return std::nullopt;
  std::vector<int> tops, bottoms;
  for (const Blob* blob : blobs) {
    tops.push_back(blob->box.top);
    bottoms.push_back(blob->box.bottom);
  }
  const Level level{Median(tops), Median(bottoms), Median(bottoms) - Median(tops)};
  if (level.height <= 0) return std::nullopt;
  return level;
}

// Whether every blob stands within the band of `level`: no accent, dot, ascender or tail reaches off it. A piece of a
// letter that the scan broke, as the foot of a thin stroke, lies within the band.
bool IsLevel(std::span<const Blob* const> blobs, const Level& level) {
  const double slack = kFarthestFromLevel * level.height;
  return !blobs.empty() && std::ranges::all_of(blobs, [&](const Blob* blob) {
    return blob->box.top >= level.top - slack && blob->box.bottom <= level.bottom + slack;
  });
}

// Whether the blobs stand level at a height that small capitals of the line's print may have.
std::optional<Level> SmallCapitalsLevel(std::span<const Blob* const> blobs, const TextLine& line) {
  const int x_height = line.x_height ? line.x_height : line.size;
  const std::optional<Level> level = LevelOf(blobs);
  if (!level || level->height > (1 + kHighestSmallCapital) * x_height || !IsLevel(blobs, *level)) return std::nullopt;
  return level;
}

// The combining marks that Latin letters carry above them: grave to comma above, with the ring, caron and diaeresis.
constexpr char16_t kFirstMarkAbove = 0x0300;
constexpr char16_t kLastMarkAbove = 0x0314;

// Whether the letter carries an accent, dot or ring above it.
bool CarriesMarkAbove(char16_t letter) {
  const std::u16string parts = decompose_uni(letter);
  return parts.size() > 1 && std::ranges::any_of(std::u16string_view(parts).substr(1), [](char16_t mark) {
           return mark >= kFirstMarkAbove && mark <= kLastMarkAbove;
         });
}

// Whether the ink of a letter, read as `capital`, opens a word of small capitals as its capital: on their baseline,
// well above them. Its height is that of its body, the blobs that stand on the baseline: the accent of an "À" raises no
// capital of "NEUF". A blurred scan thresholded on the paper's side of its edges joins the accent to the letter, and
// the dots of the "Ü" of "ÜBERSICHT DER" raise its body over capitals of the same height: a capital read with a mark
// above and no piece of ink above its body stands higher than the run by as much as an accent over a capital reaches
// besides, where it opens small capitals.
bool OpensSmallCapitals(std::span<const Blob* const> opening, const Level& level, char16_t capital) {
  const double slack = kFarthestFromLevel * level.height;
  std::optional<int> top;
  for (const Blob* blob : opening) {
    if (std::abs(blob->box.bottom - level.bottom) <= slack) top = std::min(top.value_or(blob->box.top), blob->box.top);
  }
  if (!top) return false;
  const bool mark_apart = std::ranges::any_of(opening, [&](const Blob* blob) { return blob->box.bottom <= *top; });
  const double accent = CarriesMarkAbove(capital) && !mark_apart ? kHighestAccentOverCapital : 0;
  return level.top - *top >= (kLowestOpeningCapital + accent) * level.height;
}

// How many of the word's first blobs make its first letter: the first and those that begin within its columns and
// either end within them, as the arm of an E that the scan broke off, or stand as high above the others, as the
// strokes of a W broken apart. A small capital kerned under the arm of its capital, as the I of "KINGSLEY", begins
// within its columns too, but reaches past them and stands level with the others.
size_t BlobsOfFirstLetter(std::span<const Blob* const> blobs) {
  const std::optional<Level> others = LevelOf(blobs.subspan(1));
  const RECT& first = blobs.front()->box;
  const auto of_first = [&](const Blob* blob) {
    return blob->box.left < first.right &&
           (blob->box.right <= first.right || blob->box.top < others->top - kFarthestFromLevel * others->height);
  };
  size_t count = 1;
  while (others && count < blobs.size() && of_first(blobs[count])) ++count;
  return count;
}

RECT BoxOf(std::span<const Blob* const> blobs) {
  RECT box{};
  for (const Blob* blob : blobs) box = Union(box, blob->box);
  return box;
}

// A small capital O is as round as a zero and stands as high as the figures of some faces: the recogniser reads the O
// of "WILL O’ THE WISP" or "FIVE O’CLOCK" set so as a zero. A zero that is the word's only figure, with no letter
// before it, may be that O.
bool IsZeroThatMayBeAnO(std::span<const Symbol> symbols, size_t first, size_t end) {
  const std::span<const Symbol> word = symbols.subspan(first, end - first);
  const auto zero = std::ranges::find(word, u'0', &Symbol::code);
  return zero != word.end() &&
         std::ranges::none_of(word.begin(), zero, [](const Symbol& symbol) { return isalpha_uni(symbol.code); }) &&
         std::ranges::count_if(word, [](const Symbol& symbol) { return isdigit_uni(symbol.code); }) == 1;
}

// The letters of the word [first, end) from its first letter up to the first mark after it: marks before aside, and
// the possessive of "LANDSEER’S" after its apostrophe. A zero that may be a small capital O is such a letter.
std::pair<size_t, size_t> LettersOfWord(std::span<const Symbol> symbols, size_t first, size_t end) {
  const bool zero_for_o = IsZeroThatMayBeAnO(symbols, first, end);
  const auto letter = [&](const Symbol& symbol) {
    return isalpha_uni(symbol.code) || (zero_for_o && symbol.code == u'0');
  };
  while (first < end && !letter(symbols[first])) ++first;
  size_t last = first;
  while (last < end && letter(symbols[last])) ++last;
  return {first, last};
}

// The blobs of the line in the columns of the letters, from left to right; nothing where a letter is not boxed.
std::vector<const Blob*> InkOf(const TextLine& line, std::span<const Symbol> letters) {
  RECT columns{};
  for (const Symbol& letter : letters) {
    if (IsEmpty(letter.box)) return {};
    columns = Union(columns, letter.box);
  }
  std::vector<const Blob*> blobs;
  for (const Blob& blob : line.blobs) {
    const POINT centre = Center(blob.box);
    if (centre.x >= columns.left && centre.x < columns.right && blob.box.bottom > columns.top &&
        blob.box.top < columns.bottom)
      blobs.push_back(&blob);
  }
  std::ranges::sort(blobs, {}, [](const Blob* blob) { return blob->box.left; });
  return blobs;
}

// The first of the letters [first, end) that the run's ink shows: a letter whose centre lies before the run's first
// blob was drawn in the ink of the word's capital, as an E that touches the K of "KESWICK" or is kerned under its leg.
size_t FirstLetterOfRun(std::span<const Symbol> symbols, size_t first, size_t end, std::span<const Blob* const> run) {
  while (first < end && Center(symbols[first].box).x < run.front()->box.left) ++first;
  return first;
}

// Whether every letter of the run stands within its level. A letter boxed off it holds ink that the word's capital
// took for its own, as the dot of the i of "Fire", the ascender of the h of "Then" kerned under the T's arm, or the l
// that touches the F of "Flows": such a word shows small letters, not small capitals.
bool LettersStandLevel(std::span<const Symbol> letters, const Level& level) {
  const double slack = kFarthestFromLevel * level.height;
  return std::ranges::all_of(letters, [&](const Symbol& letter) {
    return letter.box.top >= level.top - slack && letter.box.bottom <= level.bottom + slack;
  });
}

// Whether a piece of the capital's ink stands above the run's level over one of its blobs: the dot of the i of "Fire"
// kerned under the F's arm, where small capitals have no dot.
bool DotOverRun(std::span<const Blob* const> capital, std::span<const Blob* const> run, const Level& level) {
  return std::ranges::any_of(capital.subspan(1), [&](const Blob* piece) {
    return piece->box.bottom <= level.top && std::ranges::any_of(run, [&](const Blob* blob) {
             return piece->box.left < blob->box.right && blob->box.left < piece->box.right;
           });
  });
}

// The level of the small capitals of a word before, carried along the line to the columns of `blobs`: a line that
// slopes, as a page scanned askew sets it, lifts or lowers the words after by as much as its baseline does. The
// baseline is measured on a few letters around each place and may stray by a pixel or two, so a word that stands
// level with the word before as it is stands level too.
Level CarriedTo(const Level& level, int measured_at, std::span<const Blob* const> blobs, const TextLine& line) {
  if (line.spine.empty() || blobs.empty()) return level;
  const int drift = line.BaselineAt(Center(BoxOf(blobs)).x) - line.BaselineAt(measured_at);
  return {level.top + drift, level.bottom + drift, level.height};
}

// Small letters drawn as their capitals are, smaller: read so, a small capital of theirs shows no other shape.
constexpr std::u16string_view kLettersShapedAsTheirCapitals = u"cosuvwxz";

// The level of the small capital of a word of two letters, a capital and a small capital, that opens a lead-in ("IN
// THE YEAR", "AS A RULE", the I and the A capitals): the one small capital stands level, well below its capital, as
// the run of a longer word does. The recogniser reads it as a capital, or as a small letter of its capital's shape,
// or doubts it; a small letter of its own shape read surely, as the n of the "In" before an era's "AD", opens no
// lead-in. Nothing for a word of other letters or of other heights.
std::optional<Level> OpenedLeadIn(const TextLine& line, std::span<const Symbol> symbols, size_t first, size_t end,
                                  std::span<const Blob* const> ink) {
  if (end - first != kFewestSmallCapitals || ink.size() < kFewestSmallCapitals || !isupper_uni(symbols[first].code))
    return std::nullopt;
  const Symbol& small_capital = symbols[first + 1];
  if (!isupper_uni(small_capital.code) && small_capital.uncertainty < kDoubtfulReading &&
      kLettersShapedAsTheirCapitals.find(small_capital.code) == std::u16string_view::npos)
    return std::nullopt;
  const size_t capital_blobs = BlobsOfFirstLetter(ink);
  const std::span<const Blob* const> capital = ink.first(capital_blobs);
  const std::span<const Blob* const> after = ink.subspan(capital_blobs);
  const std::optional<Level> level = SmallCapitalsLevel(after, line);
  if (!level || !OpensSmallCapitals(capital, *level, symbols[first].code) ||
      !LettersStandLevel(symbols.subspan(first + 1, 1), *level) || DotOverRun(capital, after, *level))
    return std::nullopt;
  return level;
}

Stretch StretchOf(std::span<const Blob* const> blobs) {
  return {.blobs = {blobs.begin(), blobs.end()}, .box = BoxOf(blobs), .own_height = true};
}

// Each word, [first, end), from the one that follows a space up to the next.
template <class Visit>
void ForEachWord(std::span<const Symbol> symbols, Visit visit) {
  for (size_t first = 0; first < symbols.size();) {
    size_t end = first + 1;
    while (end < symbols.size() && !symbols[end].starts_word) ++end;
    visit(first, end);
    first = end;
  }
}

std::u16string TextOf(std::span<const Symbol> read) {
  std::u16string text;
  for (const Symbol& symbol : read) text += symbol.code;
  return text;
}

double MeanUncertainty(std::span<const Symbol> read) {
  if (read.empty()) return 0;
  double sum = 0;
  for (const Symbol& symbol : read) sum += symbol.uncertainty;
  return sum / static_cast<double>(read.size());
}

// Whether a reading of a run holds small letters that its level ink cannot show.
bool ReadsOffTheLevel(std::span<const Symbol> read) {
  return std::ranges::any_of(
      read, [](const Symbol& letter) { return kLettersOffTheLevel.find(letter.code) != kLettersOffTheLevel.npos; });
}

// Letters of the Latin alphabets stand below this code. Cyrillic and Greek small letters are mostly their capitals'
// shapes drawn small: a word of them stands level as small capitals do, and a sure reading of it is right.
constexpr char16_t kBeyondLatin = 0x0250;

// Whether a word of a lead-in read surely in small letters is read again: in Latin letters, whose small capitals the
// recogniser may take for small letters of other shapes.
bool MayBeLatinSmallCapitals(std::span<const Symbol> read) {
  return std::ranges::all_of(read, [](const Symbol& letter) { return letter.code < kBeyondLatin; });
}

// A u joins its two stems at its foot, within this share of the letter's height; a small capital H read as a u keeps
// them apart there, where a small capital U joins them as the u does. (An n read on a small capital N is its letter.)
constexpr double kJoiningRows = 0.25;

// The pieces of ink of a row of the letter boxed by `box`, as [left, right) from left to right: the ink of `ink`
// within the box alone, for small capitals touch at their serifs at times, and the recogniser's box may reach a pixel
// or two into the letter beside.
std::vector<std::pair<int, int>> PiecesOfRow(const RECT& box, std::span<const Blob* const> ink, int y) {
  std::vector<std::pair<int, int>> runs;
  for (const Blob* blob : ink) {
    if (blob->box.top > y || blob->box.bottom <= y || !IsOverlapRects(blob->box, box)) continue;
    for (const InkRun& run : blob->runs) {
      const int left = std::max(run.left, box.left), right = std::min(run.right, box.right);
      if (run.y == y && left < right) runs.emplace_back(left, right);
    }
  }
  std::ranges::sort(runs);
  std::vector<std::pair<int, int>> pieces;
  for (const auto& [left, right] : runs) {
    if (!pieces.empty() && left <= pieces.back().second) {
      pieces.back().second = std::max(pieces.back().second, right);
    } else {
      pieces.emplace_back(left, right);
    }
  }
  return pieces;
}

// Whether the stems of the letter boxed by `box` stand apart in every inked row of its foot.
bool StemsStandApartAtTheFoot(const RECT& box, std::span<const Blob* const> ink) {
  const int rows = std::max(1, static_cast<int>(std::lround(kJoiningRows * Height(box))));
  int inked = 0;
  for (int y = box.bottom - rows; y < box.bottom; ++y) {
    const size_t pieces = PiecesOfRow(box, ink, y).size();
    if (pieces == 1) return false;
    if (pieces > 1) ++inked;
  }
  return inked > 0;
}

// Whether a reading of a run holds a u whose stems its ink shows apart at the foot: a small capital H, whose bar the
// recogniser took for nothing, or the threshold lost.
bool ReadsStemsApart(std::span<const Symbol> read, std::span<const Blob* const> ink) {
  return std::ranges::any_of(read, [&](const Symbol& letter) {
    return letter.code == u'u' && !IsEmpty(letter.box) && StemsStandApartAtTheFoot(letter.box, ink);
  });
}

// Whether a reading of a run holds small letters that its ink cannot show: off the level, or stems left apart.
bool ShowsMisread(std::span<const Symbol> read, std::span<const Blob* const> ink) {
  return ReadsOffTheLevel(read) || ReadsStemsApart(read, ink);
}

// Whether the first reading of a run doubts itself, or reads small letters that its level ink cannot show.
bool IsDoubtful(std::span<const Symbol> read, std::span<const Blob* const> ink) {
  return MeanUncertainty(read) >= kDoubtfulReading || ShowsMisread(read, ink);
}

// Whether the capitals read are surer than the first reading, or, where that reading cannot be right, sure enough. In
// a lead-in a sure first reading of small letters shows nothing: there capitals read as surely stand.
bool IsSurer(std::span<const Symbol> capitals, std::span<const Symbol> first_reading, std::span<const Blob* const> ink,
             bool in_lead_in) {
  const double uncertainty = MeanUncertainty(capitals);
  return uncertainty < MeanUncertainty(first_reading) ||
         (uncertainty <= kSureEnough && ShowsMisread(first_reading, ink)) ||
         (in_lead_in && uncertainty < kDoubtfulReading);
}

// The blobs of the run as high as half of it, each a letter or letters that touch, from left to right. The pieces of a
// letter that the scan broke off are smaller.
std::vector<const Blob*> LetterBlobs(const Stretch& stretch) {
  const int height = Height(stretch.box);
  std::vector<const Blob*> letters;
  std::ranges::copy_if(stretch.blobs, std::back_inserter(letters),
                       [&](const Blob* blob) { return Height(blob->box) >= kLeastLetterShare * height; });
  std::ranges::sort(letters, {}, [](const Blob* blob) { return blob->box.left; });
  return letters;
}

// Whether two letter blobs side by side, `left` before `right`, may be the halves of one letter that the scan broke
// apart, as the stems of an H whose bar is lost, the leg of an R or the halves of an N with the piece of its diagonal
// between them: together no wider than a letter, and nearly touching, or bridged by a smaller piece of ink that
// reaches into the columns of both.
bool MayBeHalvesOfOneLetter(const Blob& left, const Blob& right, const Stretch& stretch) {
  const int height = Height(stretch.box);
  if (std::max(left.box.right, right.box.right) - left.box.left > kWidestLetter * height) return false;
  if (right.box.left - left.box.right <= kWidestBreakInALetter * height) return true;
  // The stems of an H whose bar the threshold lost whole, as the light bar of a small capital of a gray scan: two
  // upright strokes, each nearly as tall as the run and narrow.
  const auto stem = [&](const Blob& blob) {
    return Height(blob.box) >= kLeastStemShare * height && Width(blob.box) <= kWidestStemShare * height;
  };
  if (stem(left) && stem(right)) return true;
  return std::ranges::any_of(stretch.blobs, [&](const Blob* piece) {
    return Height(piece->box) < kLeastLetterShare * height && piece->box.left < left.box.right &&
           piece->box.right > right.box.left;
  });
}

// How many letters the run's ink shows, at least and at most: each of its letter blobs is a letter, or two that touch,
// and two beside each other that may be halves of one broken letter are perhaps one.
std::pair<size_t, size_t> LettersShown(const Stretch& stretch) {
  const std::vector<const Blob*> letters = LetterBlobs(stretch);
  size_t halves = 0;
  for (size_t index = 1; index < letters.size(); ++index) {
    if (MayBeHalvesOfOneLetter(*letters[index - 1], *letters[index], stretch)) {
      ++halves;
      ++index;
    }
  }
  return {letters.size() - halves, letters.size() + kTouchingLetters};
}

// Whether a reading of the run is capitals alone, a letter on each of its letters' blobs, and on touching ones two. A
// W of small capitals in a wide face is as wide as two letters, and the scan parts its two vees where they meet: each
// W read may stand on two blobs.
bool IsReadAsCapitals(std::span<const Symbol> read, const Stretch& stretch) {
  const auto capital = [](const Symbol& symbol) {
    return isalpha_uni(symbol.code) && isupper_uni(symbol.code) && tolower_uni(symbol.code) <= UINT16_MAX;
  };
  const auto [fewest, most] = LettersShown(stretch);
  const auto parted = static_cast<size_t>(std::ranges::count(read, u'W', &Symbol::code));
  return !read.empty() && std::ranges::all_of(read, capital) && read.size() + parted >= fewest && read.size() <= most;
}

// A run ends before the word's first mark, and its own frame holds none: a stop or a comma read at the end of a
// reading of the frame ("LLIS." for the "LLIS" of "ELLIS,") is the ink of the mark after the run at the frame's edge,
// which the first reading holds already. It is left out of the capitals read.
std::vector<Symbol> WithoutMarksAtTheEnd(std::vector<Symbol> read) {
  while (!read.empty() && !isalpha_uni(read.back().code) && !isdigit_uni(read.back().code)) read.pop_back();
  return read;
}

// Small capitals written as the small letters they stand for, as text sets them; the recogniser's other candidates
// with them.
void WriteSmall(std::span<Symbol> letters) {
  const auto small = [](char16_t code) {
    const auto lower = tolower_uni(code);
    return lower <= UINT16_MAX ? static_cast<char16_t>(lower) : code;
  };
  for (Symbol& letter : letters) {
    letter.code = small(letter.code);
    for (char16_t& other : letter.alternatives) other = small(other);
  }
}

// A small capital T is a bar over a stem in its middle; the recogniser, shown one after the capital of a word of two
// letters ("IT WAS" opening a chapter), reads it surely as an r, whose arm reaches only to the right of its stem. In
// the rows of the upper fifth of the letter, the ink of a T reaches this share of its width left of its stem, where
// an r holds at most the serif at the top of its stem.
constexpr double kTopRowsOfABar = 0.2;
constexpr double kBarBesideTheStem = 0.25;
// The stem is measured in the rows from two fifths to three quarters of the letter's height, clear of bar and foot.
constexpr double kStemFrom = 0.4, kStemTo = 0.75;

bool IsSmallCapitalT(const Symbol& letter, const TextLine& line) {
  std::vector<int> stem_lefts;
  int top_left = INT32_MAX;
  const RECT& box = letter.box;
  const int height = Height(box), width = Width(box);
  if (height <= 0 || width <= 0) return false;
  for (const Blob& blob : line.blobs) {
    if (!Contains(box, Center(blob.box))) continue;
    for (const InkRun& run : blob.runs) {
      const double at = static_cast<double>(run.y - box.top) / height;
      if (at < kTopRowsOfABar) top_left = std::min(top_left, run.left);
      if (at >= kStemFrom && at < kStemTo) stem_lefts.push_back(run.left);
    }
  }
  if (stem_lefts.empty() || top_left == INT32_MAX) return false;
  return Median(stem_lefts) - top_left >= kBarBesideTheStem * width;
}

// Writes the small capital T of a word of two letters read as an r as the t it stands for, where it stands level and
// well below the capital before it.
void ReadSmallCapitalTsReadAsR(const TextLine& line, std::span<Symbol> symbols) {
  ForEachWord(symbols, [&](size_t first, size_t end) {
    if (end - first != kFewestSmallCapitals || !isupper_uni(symbols[first].code) || symbols[first + 1].code != u'r')
      return;
    const std::vector<const Blob*> ink = InkOf(line, symbols.subspan(first, end - first));
    if (ink.size() < kFewestSmallCapitals) return;
    const size_t capital_blobs = BlobsOfFirstLetter(ink);
    const std::span<const Blob* const> after = std::span(ink).subspan(capital_blobs);
    const std::optional<Level> level = SmallCapitalsLevel(after, line);
    if (!level || !OpensSmallCapitals(std::span(ink).first(capital_blobs), *level, symbols[first].code)) return;
    if (!IsSmallCapitalT(symbols[first + 1], line)) return;
    symbols[first + 1].code = u't';
    symbols[first + 1].alternatives.clear();
  });
}

}  // namespace

std::vector<SmallCapitals> SmallCapitalsOf(const TextLine& line, std::span<const Symbol> symbols) {
  std::vector<SmallCapitals> runs;
  // The level of the small capitals of the word before, which the following words of a lead-in share.
  std::optional<Level> lead_in;
  int lead_in_column = 0;
  // A capital alone as the word before, as the "A" that opens "A LETTER FROM THE HARBOUR".
  std::vector<const Blob*> lone_capital;
  char16_t lone_capital_code = 0;
  ForEachWord(symbols, [&](size_t word_first, size_t word_end) {
    const auto [first, end] = LettersOfWord(symbols, word_first, word_end);
    const std::vector<const Blob*> ink = InkOf(line, symbols.subspan(first, end - first));
    std::optional<Level> found;
    std::span<const Blob* const> found_ink;
    const std::optional<Level> whole = SmallCapitalsLevel(ink, line);
    const bool level_with_lead_in =
        lead_in && (IsLevel(ink, *lead_in) || IsLevel(ink, CarriedTo(*lead_in, lead_in_column, ink, line)));
    if (whole && (level_with_lead_in || OpensSmallCapitals(lone_capital, *whole, lone_capital_code))) {
      runs.push_back({first, end, first, StretchOf(ink), /*in_lead_in=*/true});
      found = whole;
      found_ink = ink;
    } else if (const std::optional<Level> opened = OpenedLeadIn(line, symbols, first, end, ink)) {
      // Too few small capitals to read again, yet they show the lead-in's level. Read as a capital, the small capital
      // is written small with the letters' case.
      found = opened;
      found_ink = std::span(ink).subspan(BlobsOfFirstLetter(ink));
    } else if (end - first > kFewestSmallCapitals && ink.size() > 1 && isupper_uni(symbols[first].code)) {
      // Worn or heavy print runs small capitals together into one blob ("TALES", its ALES touching): the letters read
      // on the ink after the capital count, not its blobs.
      const std::span<const Blob* const> after = std::span(ink).subspan(BlobsOfFirstLetter(ink));
      const std::optional<Level> level = SmallCapitalsLevel(after, line);
      if (level && !after.empty() &&
          OpensSmallCapitals(std::span(ink).first(ink.size() - after.size()), *level, symbols[first].code)) {
        const size_t shown = FirstLetterOfRun(symbols, first + 1, end, after);
        const std::span<const Blob* const> capital = std::span(ink).first(ink.size() - after.size());
        if (end - shown >= kFewestSmallCapitals && LettersStandLevel(symbols.subspan(shown, end - shown), *level) &&
            !DotOverRun(capital, after, *level)) {
          runs.push_back({first + 1, end, shown, StretchOf(after)});
          found = level;
          found_ink = after;
        }
      }
    }
    lead_in = found;
    if (found) lead_in_column = Center(BoxOf(found_ink)).x;
    lone_capital.clear();
    if (end - first == 1 && isupper_uni(symbols[first].code)) {
      lone_capital = ink;
      lone_capital_code = symbols[first].code;
    }
  });
  return runs;
}

bool ReadSmallCapitalsAsCapitals(const TextLine& line, std::vector<Symbol>& symbols, const ReadAsCapitals& read) {
  ReadSmallCapitalTsReadAsR(line, symbols);
  const std::vector<SmallCapitals> runs = SmallCapitalsOf(line, symbols);
  // The capitals read in place of each run's first reading, put in once all runs are read.
  std::vector<std::optional<std::vector<Symbol>>> capitals(runs.size());
  // The words of a lead-in read surely in small letters, and whether the line shows small capitals elsewhere.
  std::vector<size_t> sure_lead_ins;
  bool capitals_shown = false;
  // In a piece of a line, the doubtful runs of words beyond those that the reading is for, whose symbols are dropped,
  // and whether each may be a Latin lead-in.
  std::vector<std::pair<size_t, bool>> beyond;
  const auto read_again = [&](size_t index, bool latin_lead_in) {
    const SmallCapitals& run = runs[index];
    const std::span<const Symbol> first_reading(symbols.data() + run.shown, run.end - run.shown);
    std::vector<Symbol> again = WithoutMarksAtTheEnd(read(run.stretch));
    const bool taken =
        IsReadAsCapitals(again, run.stretch) && IsSurer(again, first_reading, run.stretch.blobs, latin_lead_in);
    Trace(LogModule::kRecognition, "small capitals \"%s\" (%.0f)%s read again as \"%s\" (%.0f), %s",
          ToUtf8(TextOf(first_reading)).c_str(), MeanUncertainty(first_reading), run.in_lead_in ? " in a lead-in" : "",
          ToUtf8(TextOf(again)).c_str(), MeanUncertainty(again), taken ? "taken" : "left");
    if (!taken) return;
    capitals[index] = std::move(again);
    capitals_shown = true;
  };
  for (size_t index = 0; index < runs.size(); ++index) {
    const SmallCapitals& run = runs[index];
    const std::span<Symbol> first_reading(symbols.data() + run.shown, run.end - run.shown);
    // A zero that the run took in as the O it may be is that capital.
    for (Symbol& letter : first_reading) {
      if (letter.code != u'0') continue;
      letter.code = u'O';
      letter.alternatives.clear();
    }
    // Small capitals read as capitals need only their case: a line of them shows no small letter that would tell it.
    if (std::ranges::all_of(first_reading, [](const Symbol& letter) { return isupper_uni(letter.code); })) {
      WriteSmall({symbols.data() + run.first, run.end - run.first});
      capitals_shown = true;
      continue;
    }
    if (std::ranges::any_of(first_reading, [](const Symbol& letter) { return isupper_uni(letter.code); }))
      capitals_shown = true;
    if (run.stretch.blobs.empty()) continue;
    const bool latin_lead_in = run.in_lead_in && MayBeLatinSmallCapitals(first_reading);
    const bool kept = KeepsAny(line, {symbols.data() + run.first, run.end - run.first});
    if (IsDoubtful(first_reading, run.stretch.blobs)) {
      if (kept) {
        read_again(index, latin_lead_in);
      } else {
        beyond.push_back({index, latin_lead_in});
      }
    } else if (latin_lead_in && kept) {
      sure_lead_ins.push_back(index);
    }
  }
  // A word read surely in small letters after a capital alone or after words that stand as level is mostly what it
  // reads, as "I was so" and "A man" are in prose: it is read again only where the line shows small capitals. The runs
  // beyond the words kept tell only that.
  if (!sure_lead_ins.empty()) {
    for (auto run = beyond.begin(); !capitals_shown && run != beyond.end(); ++run) read_again(run->first, run->second);
  }
  if (capitals_shown) {
    for (const size_t index : sure_lead_ins) read_again(index, true);
  }
  // A run left as first read that holds capitals among small letters ("THe" for "THE", its H read as a capital and its
  // E as a small letter) holds small capitals alone, standing level: they are written small.
  for (size_t index = 0; index < runs.size(); ++index) {
    if (capitals[index]) continue;
    const std::span<Symbol> letters(symbols.data() + runs[index].first, runs[index].end - runs[index].first);
    const auto upper = [](const Symbol& letter) { return isupper_uni(letter.code); };
    if (std::ranges::any_of(letters, upper) && !std::ranges::all_of(letters, upper)) WriteSmall(letters);
  }
  bool changed = false;
  // From the last run to the first, so that each replacement leaves the places of those before it as they were.
  for (size_t index = runs.size(); index-- > 0;) {
    if (!capitals[index]) continue;
    std::vector<Symbol>& again = *capitals[index];
    const SmallCapitals& run = runs[index];
    WriteSmall(again);
    WriteSmall({symbols.data() + run.first, run.shown - run.first});
    for (Symbol& letter : again) letter.starts_word = false;
    const bool starts_word = symbols[run.shown].starts_word;
    symbols.erase(symbols.begin() + static_cast<std::ptrdiff_t>(run.shown),
                  symbols.begin() + static_cast<std::ptrdiff_t>(run.end));
    symbols.insert(symbols.begin() + static_cast<std::ptrdiff_t>(run.shown), again.begin(), again.end());
    symbols[run.shown].starts_word = starts_word;
    changed = true;
  }
  return changed;
}

}  // namespace velmora::reader

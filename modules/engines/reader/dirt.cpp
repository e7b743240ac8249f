/*
 * Judges lines of recognised symbols that may not be print: dashes, stops, stray marks, and specks
 * read on the ground of a picture. The Read functions rewrite a line's symbols in place when the
 * whole line qualifies and return false with the line untouched otherwise. The other tests only
 * judge, from the uncertainty of the symbols, where higher is worse, and from gray levels, where
 * lower is darker. OpenBraces, ScatterTest, PictureGroundTest and PaperOfPage gather over several
 * calls of Add, so their answers hold for the lines added so far. GroundOf measures a gray level
 * from the scan, and the picture tests compare such a level with that of the page's paper.
 */
#include "engines/reader/dirt.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "engines/reader/lines.h"
#include "engines/reader/references.h"
#include "support/unicode.h"

namespace velmora::reader {
namespace {

constexpr size_t kLongestDirt = 3;  // symbols
constexpr int kHopelessGrade = 70;  // uncertainty
// The ground of a picture's lines of specks is at least this many gray levels darker than the page's paper; that of
// print, even on a scan whose light falls off, lies within a few levels of it.
constexpr int kPictureToneBelowPaper = 24;
constexpr int kGroundSampleStep = 2;  // pixels of the area's image
// Lies below the gray levels, which start at 0, so it cannot be mistaken for a measured paper.
constexpr int kNoPaper = -1;
constexpr int kShortestWord = 3;  // letters or digits

bool IsWordPart(char16_t code) { return isalpha_uni(code) || isdigit_uni(code); }

constexpr std::u16string_view kDashes = u"-\u2010\u2011\u2012\u2013\u2014\u2015\u2212";
// What a dash shown alone is also taken for.
constexpr std::u16string_view kDashLookalikes = u"_=~\u00af";

bool IsDash(char16_t code) { return kDashes.find(code) != std::u16string_view::npos; }

bool LooksLikeDash(char16_t code) { return IsDash(code) || kDashLookalikes.find(code) != std::u16string_view::npos; }

// The recogniser's likeliest dash for the symbol, or 0 where it saw none.
char16_t LikeliestDash(const Symbol& symbol) {
  if (IsDash(symbol.code)) return symbol.code;
  const auto dash = std::ranges::find_if(symbol.alternatives, IsDash);
  return dash == symbol.alternatives.end() ? 0 : *dash;
}

}  // namespace

// Merges the whole line into one dash. One symbol for which a real dash was seen is enough, and
// the first such gives its uncertainty to the result: "_" with "-" among its alternatives,
// followed by "=", becomes a single "-" over the boxes of both.
bool ReadAsLoneDash(std::vector<Symbol>& symbols) {
  if (symbols.empty() || !std::ranges::all_of(symbols, [](const Symbol& symbol) { return LooksLikeDash(symbol.code); }))
    return false;
  const auto read = std::ranges::find_if(symbols, [](const Symbol& symbol) { return LikeliestDash(symbol) != 0; });
  if (read == symbols.end()) return false;
  Symbol dash = *read;
  dash.code = LikeliestDash(*read);
  // The chosen dash may come from the alternatives, and must not stay there as a rival to itself.
  std::erase(dash.alternatives, dash.code);
  dash.starts_word = symbols.front().starts_word;
  for (const Symbol& symbol : symbols) {
    dash.box = Union(dash.box, symbol.box);
    dash.body = Union(dash.body, symbol.body);
  }
  symbols = {std::move(dash)};
  return true;
}

bool LooksLikeADashAlone(std::span<const Symbol> symbols) {
  return symbols.size() == 1 && LooksLikeDash(symbols.front().code);
}

// Unlike the merge into a lone dash, this keeps the number of symbols, so each of them needs a
// dash of its own among its readings.
bool ReadAsDashes(std::vector<Symbol>& symbols) {
  const auto dash_read = [](const Symbol& symbol) { return LooksLikeDash(symbol.code) && LikeliestDash(symbol) != 0; };
  if (symbols.empty() || !std::ranges::all_of(symbols, dash_read)) return false;
  for (Symbol& symbol : symbols) {
    symbol.code = LikeliestDash(symbol);
    std::erase(symbol.alternatives, symbol.code);
  }
  return true;
}

bool ReadAsStops(std::vector<Symbol>& symbols) {
  constexpr std::u16string_view kStopLookalikes = u".,\u00B7\u2024\u2026";
  if (symbols.empty() || !std::ranges::all_of(symbols, [&](const Symbol& symbol) {
        return kStopLookalikes.find(symbol.code) != std::u16string_view::npos;
      }))
    return false;
  for (Symbol& symbol : symbols) {
    // The code as read is saved before it is overwritten, and goes first as the likeliest rival:
    // "," with the alternatives "." and "'" becomes "." with "," and "'".
    if (symbol.code != u'.') symbol.alternatives.insert(symbol.alternatives.begin(), symbol.code);
    symbol.code = u'.';
    std::erase(symbol.alternatives, symbol.code);
  }
  return true;
}

// An empty line counts as dirt, since no symbol speaks against it.
bool IsDirt(std::span<const Symbol> line) {
  return line.size() <= kLongestDirt &&
         std::ranges::all_of(line, [](const Symbol& symbol) { return symbol.uncertainty >= kHopelessGrade; });
}

namespace {

bool IsLoneClosingBrace(std::span<const Symbol> line) { return line.size() == 1 && line.front().code == u'}'; }

}  // namespace

void OpenBraces::Add(std::span<const Symbol> line) {
  // A lone closing brace is left to Closes, which takes it off the count itself; counted here too,
  // it would close two.
  if (IsLoneClosingBrace(line)) return;
  for (const Symbol& symbol : line) open_ += (symbol.code == u'{') - (symbol.code == u'}');
}

bool OpenBraces::Closes(std::span<const Symbol> line) {
  if (!IsLoneClosingBrace(line) || open_ <= 0) return false;
  --open_;
  return true;
}

void ScatterTest::Add(std::span<const Symbol> line) {
  int word = 0;
  for (const Symbol& symbol : line) {
    const bool word_part = IsWordPart(symbol.code);
    // The run of letters and digits starts again at each word and drops to 0 at any other symbol:
    // "ab-c" counts 1, 2, 0, 1.
    word = !word_part ? 0 : symbol.starts_word ? 1 : word + 1;
    longest_word_ = std::max(longest_word_, word);
    ++symbols_;
    // A symbol that is both no word part and hopeless is still one scrap.
    scraps_ += !word_part || symbol.uncertainty >= kHopelessGrade;
  }
}

bool ScatterTest::IsScatter() const {
  // The scraps must be more than half: of 8 symbols, 5 are enough and 4 are not.
  return symbols_ > static_cast<int>(kLongestDirt) && longest_word_ < kShortestWord && 2 * scraps_ > symbols_;
}

void PictureGroundTest::Add(std::span<const Symbol> line, int ground) {
  if (line.empty()) return;
  symbols_ += static_cast<int>(line.size());
  hopeless_ += static_cast<int>(
      std::ranges::count_if(line, [](const Symbol& symbol) { return symbol.uncertainty >= kHopelessGrade; }));
  grounds_.push_back(ground);
}

bool PictureGroundTest::IsMostlyHopeless() const { return 2 * hopeless_ > symbols_; }

bool PictureGroundTest::IsOnAPicture(int paper) const {
  if (grounds_.empty() || !IsMostlyHopeless()) return false;
  std::vector<int> grounds = grounds_;
  // Each line gives one ground whatever its length. With paper at 230, a median of 206 passes and
  // 207 does not.
  return Median(std::move(grounds)) <= paper - kPictureToneBelowPaper;
}

bool ReadsUnsure(std::span<const Symbol> line) {
  return !line.empty() && line.size() <= kLongestDirt &&
         std::ranges::none_of(line, [](const Symbol& symbol) { return symbol.uncertainty < kDoubtfulGrade; });
}

bool IsOnAPicturesTone(int ground, int paper) { return paper != kNoPaper && ground <= paper - kPictureToneBelowPaper; }

// Exactly half is enough here, 2 symbols of 4, where PictureGroundTest asks for more than half.
bool IsHalfHopeless(std::span<const Symbol> line) {
  const auto hopeless =
      std::ranges::count_if(line, [](const Symbol& symbol) { return symbol.uncertainty >= kHopelessGrade; });
  return !line.empty() && 2 * hopeless >= static_cast<std::ptrdiff_t>(line.size());
}

bool IsLineOnAPicture(std::span<const Symbol> line, int ground, int paper) {
  return IsOnAPicturesTone(ground, paper) && ReadsUnsure(line);
}

bool StandsAgainstAPicture(const RECT& zone, std::span<const RECT> pictures, int slack) {
  return std::ranges::any_of(pictures, [&](const RECT& picture) {
    // Negative where the two share no rows, so that edges in line with each other but far apart on
    // the page do not count as touching.
    const int shared_rows = std::min(zone.bottom, picture.bottom) - std::max(zone.top, picture.top);
    const int shared_columns = std::min(zone.right, picture.right) - std::max(zone.left, picture.left);
    const bool beside = std::abs(zone.left - picture.right) <= slack || std::abs(picture.left - zone.right) <= slack;
    const bool over_or_under =
        std::abs(zone.top - picture.bottom) <= slack || std::abs(picture.top - zone.bottom) <= slack;
    return (beside && 2 * shared_rows >= Height(zone)) || (over_or_under && 2 * shared_columns >= Width(zone));
  });
}

void PaperOfPage::Add(std::span<const Symbol> line, int ground) {
  const auto sure =
      std::ranges::count_if(line, [](const Symbol& symbol) { return symbol.uncertainty < kHopelessGrade; });
  // The ground is entered once for each sure symbol, so the median leans to the lines with the
  // most readable text, and a line with none has no say.
  grounds_.insert(grounds_.end(), static_cast<size_t>(sure), ground);
}

void PaperOfPage::Add(std::span<const LETTER> copied, int ground) {
  const auto sure = std::ranges::count_if(copied, [](const LETTER& letter) {
    // The uncertainty of a copied letter is masked down to its grade before it is compared.
    return letter.code != u' ' && (letter.uncertainty & UNC_GRADE_MASK) < kHopelessGrade;
  });
  grounds_.insert(grounds_.end(), static_cast<size_t>(sure), ground);
}

int PaperOfPage::Level() const { return grounds_.empty() ? kNoPaper : Median(grounds_); }

// The area is in pixels of its own image, and scale turns them into pixels of the scan; samples
// past the scan's edge repeat the edge.
int GroundOf(const CImage& scan, double scale, const RECT& area) {
  std::vector<int> levels;
  for (int y = area.top; y < area.bottom; y += kGroundSampleStep) {
    const int row = std::clamp(static_cast<int>(y * scale), 0, scan.Height() - 1);
    for (int x = area.left; x < area.right; x += kGroundSampleStep)
      levels.push_back(scan.Row(row)[std::clamp(static_cast<int>(x * scale), 0, scan.Width() - 1)]);
  }
  // An area without samples counts as white, which is never darker than the paper.
  if (levels.empty()) return UINT8_MAX;
  // Ink is darker than paper, so the level three quarters of the way up still falls on the ground
  // where ink covers well over half of the samples.
  const auto quarter_lighter = levels.begin() + static_cast<std::ptrdiff_t>(levels.size() * 3 / 4);
  std::ranges::nth_element(levels, quarter_lighter);
  return *quarter_lighter;
}

}  // namespace velmora::reader

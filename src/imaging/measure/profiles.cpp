/*
 * Counts black pixels by row and by column and reads positions off the counts: centre and spread,
 * the edges of the content, the dark bands along the sides. The edge searches share SearchInwards,
 * which wants three neighbouring counts to pass a test together, so that one odd line does not
 * decide. FindOriginalRect needs no counts: it traces outlines, first on the image and then on a
 * filled copy.
 */
#include "imaging/measure/profiles.h"

#include <cmath>
#include <vector>

#include "geometry/rect.h"
#include "image/contour/kontur.h"
#include "image/image_rows.h"
#include "image/kernels/bit_rects.h"

namespace velmora {
namespace {

constexpr int kEdgeIgnored = 5;  // pixels along each side in which no search starts
constexpr int kShortestSearched = 9;
constexpr int kBorderMargin = 6;  // a band no wider is none, and a wider one is cleared by this much more
constexpr int kBorderPercent = 70;
constexpr int kMaxContentPercent = 30;

using Counts = std::vector<uint32_t>;

// `counts` needs room for one value per row or per column of the area, depending on the counter
// passed in.
bool Profile(const CImage* image, uint32_t* counts, const RECT* area, decltype(RowBitCounts) count) {
  const auto locked = LockArea(image, area, {1});
  if (!locked) return false;
  const RECT& rect = locked->rect;
  count(locked->rows.first, locked->rows.stride, rect.left, rect.top, Width(rect), Height(rect), counts);
  return true;
}

struct Profiles {
  Counts columns;
  Counts rows;
};

std::optional<Profiles> ProfilesOf(const CImage* image) {
  if (image->GetBitsPerPixel() != 1) return std::nullopt;
  Profiles profiles = {Counts(image->Width()), Counts(image->Height())};
  const bool counted =
      ImageProfileH(image, profiles.columns.data(), nullptr) && ImageProfileV(image, profiles.rows.data(), nullptr);
  return counted ? std::optional(std::move(profiles)) : std::nullopt;
}

// Positions are weighted by their counts. Counts of 0, 2, 0, 2 give a mean of 8 / 4 = 2 and a
// variance of 20 / 4 - 4 = 1, so a spread of 1.
std::pair<int, int> MeanAndSpread(const Counts& counts) {
  uint64_t total = 0;
  uint64_t sum = 0;
  double square_sum = 0;
  for (uint64_t i = 0; i < counts.size(); ++i) {
    total += counts[i];
    sum += i * counts[i];
    square_sum += static_cast<double>(i * i) * counts[i];
  }
  if (total == 0) return {counts.size() / 2, 0};
  const uint64_t mean = sum / total;
  const double variance = square_sum / static_cast<double>(total) - static_cast<double>(mean * mean);
  return {mean, static_cast<int>(std::sqrt(std::max(variance, 0.0)))};
}

enum Side { kFromStart = 1, kFromEnd = -1 };

// The first position, going inwards, whose count and the two after it pass the test.
template <class Test>
std::optional<int> SearchInwards(const Counts& counts, Side side, Test test) {
  const int length = static_cast<int>(counts.size());
  int i = side == kFromStart ? kEdgeIgnored : length - kEdgeIgnored;
  // The number of starts keeps i + 2 * side inside the vector. With 100 counts there are 92: from
  // 5 to 96 going up, reading as far as 98, or from 95 to 4 going down, reading as far as 2. Fewer
  // than 9 counts give none.
  for (int left = length - kShortestSearched + 1; left > 0; --left, i += side) {
    if (test(counts[i], counts[i + side], counts[i + 2 * side])) return i;
  }
  return std::nullopt;
}

std::optional<int> ContentEdge(const Counts& counts, Side side, int threshold) {
  return SearchInwards(counts, side, [=](uint32_t first, uint32_t second, uint32_t third) {
    return std::min({first, second, third}) > static_cast<uint32_t>(threshold);
  });
}

// Where a band of nearly black lines of `line_length` pixels has ended, or is fading out.
int BorderEdge(const Counts& counts, Side side, int line_length) {
  // For lines of 1000 pixels this is 700. Three counts below 700 end the band if the first is
  // under 466 or if they fall from one to the next; a steady 690, 690, 690 still belongs to it.
  const int64_t dark = int64_t{line_length} * kBorderPercent / 100;
  const auto past_the_band = [=](uint32_t first, uint32_t second, uint32_t third) {
    return std::max({first, second, third}) < dark && (first < dark * 2 / 3 || second < first || third < second);
  };
  const int outermost = side == kFromStart ? kEdgeIgnored : static_cast<int>(counts.size()) - kEdgeIgnored;
  return SearchInwards(counts, side, past_the_band).value_or(outermost);
}

bool IsDense(const CImage& image, const RECT& area) {
  const ImageReadLock reading(image);
  if (!reading) return false;
  const uint32_t black = CountBitsInRect(image.Row(0), image.Stride(), area.left, area.top, Width(area), Height(area));
  return black > Area(area) * kMaxContentPercent / 100;
}

// The box of the first object that has a run ending inside the area.
bool FindFirstObject(const CImage* image, const RECT* search_area, RECT& box) {
  const auto locked = LockArea(image, search_area, {1});
  if (!locked) return false;
  const RECT& area = locked->rect;
  for (int y = area.top; y < area.bottom; ++y) {
    const uint8_t* row = locked->rows[y];
    const int end = FindNextWhitePixel(row, area.right, FindNextBlackPixel(row, area.right, area.left));
    // Only the first run of a row is considered. One that reaches the right side of the area has
    // no end inside it, so the search goes on with the next row.
    if (end < area.right) return Kontur1l(locked->rows, end, y, image->Bounds(), box) >= 0;
  }
  return false;
}

}  // namespace

bool ImageProfileV(const CImage* image, uint32_t* counts, const RECT* area) {
  return Profile(image, counts, area, RowBitCounts);
}

bool ImageProfileH(const CImage* image, uint32_t* counts, const RECT* area) {
  return Profile(image, counts, area, ColumnBitCounts);
}

BlackCentre CenterOfGravity(const CImage* image) {
  const std::optional<Profiles> profiles = ProfilesOf(image);
  if (!profiles) return {};
  const auto [x, spread_x] = MeanAndSpread(profiles->columns);
  const auto [y, spread_y] = MeanAndSpread(profiles->rows);
  return {{x, y}, {spread_x, spread_y}};
}

RECT GetPixelArea(const CImage* image, int threshold) {
  const std::optional<Profiles> profiles = ProfilesOf(image);
  if (!profiles) return {};
  const auto& [columns, rows] = *profiles;
  RECT area = {
      ContentEdge(columns, kFromStart, threshold).value_or(0), ContentEdge(rows, kFromStart, threshold).value_or(0),
      ContentEdge(columns, kFromEnd, threshold).value_or(0), ContentEdge(rows, kFromEnd, threshold).value_or(0)};
  // So wide a margin more likely holds a sparse column of text.
  if (area.left > image->Width() / 3) area.left = ContentEdge(columns, kFromStart, threshold / 3).value_or(area.left);
  // With a width of 900 and a threshold of 30, a right edge before 450 is searched again with 10,
  // and kept if that finds nothing.
  if (area.right < image->Width() / 2) area.right = ContentEdge(columns, kFromEnd, threshold / 3).value_or(area.right);
  // A side without an edge is 0, which can lie before the opposite one; the box then collapses to
  // an empty one instead of turning inside out.
  return {area.left, area.top, std::max(area.left, area.right), std::max(area.top, area.bottom)};
}

bool ClearBlackPixelArea(CImage* image, RECT* kept, bool only_if_sparse) {
  const std::optional<Profiles> profiles = ProfilesOf(image);
  if (!profiles) return false;
  const auto& [columns, rows] = *profiles;
  const auto [width, height] = image->GetSize();
  const RECT content = {BorderEdge(columns, kFromStart, height), BorderEdge(rows, kFromStart, width),
                        BorderEdge(columns, kFromEnd, height), BorderEdge(rows, kFromEnd, width)};
  // That is 11 pixels, which also covers the 5 that BorderEdge reports when its search finds
  // nothing.
  constexpr int kWidestHarmless = kEdgeIgnored + kBorderMargin;
  if (Contains(content, Inflate(image->Bounds(), -kWidestHarmless, -kWidestHarmless))) return false;
  if (only_if_sparse && IsDense(*image, content)) return false;

  // A left edge at 12 becomes 18 here, so columns 0 to 17 are cleared.
  const RECT inner = Inflate(content, -kBorderMargin, -kBorderMargin);
  const ImageWriteLock writing(*image);
  if (!writing) return false;
  for (const RECT band : {RECT{0, 0, width, inner.top}, RECT{0, inner.bottom, width, height},
                          RECT{0, 0, inner.left, height}, RECT{inner.right, 0, width, height}}) {
    if (const RECT inside = Intersection(band, image->Bounds()); !IsEmpty(inside)) image->ClearRect(&inside);
  }
  if (kept) *kept = inner;
  return true;
}

bool FindOriginalRect(const CImage* image, const RECT* search_area, const RECT* added, RECT* box) {
  if (!FindFirstObject(image, search_area, *box)) return false;
  *box = Union(*box, *added);
  // The filling stops one pixel short of the box, whose outermost ring keeps its own pixels. If
  // black on that ring leads outside, the outline traced from the filling passes the box and the
  // answer is false. A box of 10 by 10 gets a filling of 8 by 8; one 2 pixels wide has no interior
  // and is refused.
  const RECT interior = Inflate(*box, -1, -1);
  CImage filled;
  if (IsEmpty(interior) || !filled.GetImageArea(image, nullptr) || !filled.nsW32_SetRect(&interior)) return false;
  const ImageReadLock reading(filled);
  RECT joined;
  return reading && Kontur1l(RowsOf(filled), interior.left, interior.top, filled.Bounds(), joined) >= 0 &&
         Contains(*box, joined);
}

}  // namespace velmora

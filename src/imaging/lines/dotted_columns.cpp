#include "imaging/lines/dotted_columns.h"

#include <algorithm>
#include <span>
#include <tuple>

#include "geometry/rect.h"
#include "image/components/segmentation.h"
#include "image/image.h"

namespace velmora {
namespace {

constexpr int kThinParts = 60;        // of an inch: the thickest dot or dash, across the rule
constexpr int kLeastThin = 2;         // pixels: a rule of half a point at low resolutions
constexpr int kDashParts = 12;        // of an inch: the longest dash
constexpr int kGapParts = 20;         // of an inch: the widest white between two dots
constexpr int kCrossingGaps = 2;      // a dot lost in a rule across the column leaves a gap so much wider
constexpr int kLeastPieces = 6;       // dots or dashes of the shortest rule
constexpr int kLeastLengthParts = 6;  // of an inch: the shortest stretch of rule, as between two rows of a table
constexpr int kUnevenness = 2;        // pixels by which the dots, and the gaps, of one rule may differ
constexpr int kUnevennessParts = 4;   // of a dash's length or a gap's width, where that is more
constexpr int kGapToDotRatio = 3;     // a dot stands closer to the next than three times its own length

int Slack(int size) { return std::max(kUnevenness, size / kUnevennessParts); }

bool IsEven(std::vector<int> sizes) {
  std::ranges::sort(sizes);
  const int median = sizes[sizes.size() / 2];
  return sizes.back() - median <= Slack(median) && median - sizes.front() <= Slack(median);
}

// The dots of a rule are alike and close; the first and the last may be cut short by the rules across them.
bool IsDottedRule(std::span<const RECT> run, int inch) {
  if (std::ssize(run) < kLeastPieces || run.back().bottom - run.front().top < inch / kLeastLengthParts) return false;
  std::vector<int> lengths;
  for (const RECT& piece : run.subspan(1, run.size() - 2)) lengths.push_back(Height(piece));
  const int longest = *std::ranges::max_element(lengths);
  return IsEven(lengths) && run[1].top - run[0].bottom <= kGapToDotRatio * longest + kUnevenness;
}

// Whether the gap above the piece at `next` keeps the step that the stretch from `start` set. Where a rule crosses
// the column, the dot there is part of the crossing rule, and the gap is one step wider.
bool KeepsStep(const std::vector<RECT>& column, size_t start, size_t next) {
  if (next - start < 2) return true;
  const int gap = column[next].top - column[next - 1].bottom;
  const int first_gap = column[start + 1].top - column[start].bottom;
  const int step = column[start + 1].top - column[start].top;
  return std::abs(gap - first_gap) <= Slack(first_gap) || std::abs(gap - first_gap - step) <= Slack(step);
}

// The stretches of a column of pieces whose pieces are evenly set.
void AddDottedRules(const std::vector<RECT>& column, int inch, std::vector<RECT>& found) {
  size_t start = 0;
  for (size_t end = 1; end <= column.size(); ++end) {
    if (end < column.size() && KeepsStep(column, start, end)) continue;
    const std::span<const RECT> run(column.data() + start, end - start);
    if (IsDottedRule(run, inch)) found.insert(found.end(), run.begin(), run.end());
    start = end;
  }
}

}  // namespace

std::vector<RECT> FindDottedColumns(const CImage& image, const RECT& area) {
  const SIZE inch = image.GetResolution();
  const int thin = std::max(kLeastThin, inch.cx / kThinParts);
  const int widest_gap = kCrossingGaps * inch.cy / kGapParts;
  std::vector<RECT> pieces;
  ImageSegmentation(&image, &area, std::max(thin, inch.cy / kDashParts), [&](const ImageObject& object) {
    if (Width(object.box) <= thin) pieces.push_back(object.box);
    return true;
  });
  std::ranges::sort(pieces, {}, [](const RECT& piece) { return std::tie(piece.top, piece.left); });

  // Each piece is followed by the first that stands under it, within a gap, in the column that the pieces so far
  // share.
  std::vector<bool> taken(pieces.size(), false);
  std::vector<RECT> found;
  for (size_t first = 0; first < pieces.size(); ++first) {
    if (taken[first]) continue;
    std::vector<RECT> column{pieces[first]};
    RECT band = pieces[first];
    for (size_t next = first + 1; next < pieces.size() && pieces[next].top <= column.back().bottom + widest_gap;
         ++next) {
      const RECT& piece = pieces[next];
      if (taken[next] || piece.top < column.back().bottom || OverlapWidth(band, piece) <= 0) continue;
      band.left = std::max(band.left, piece.left);
      band.right = std::min(band.right, piece.right);
      column.push_back(piece);
      taken[next] = true;
    }
    AddDottedRules(column, inch.cy, found);
  }
  return found;
}

void EraseDottedColumns(const CImage& source, CImage& target) {
  for (const RECT& piece : FindDottedColumns(source, source.Bounds())) {
    const RECT inside = Intersection(piece, target.Bounds());
    if (!IsEmpty(inside)) target.ClearRect(&inside);
  }
}

}  // namespace velmora

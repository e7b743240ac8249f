#include "imaging/circles/hole_standards.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "image/image.h"
#include "image/kernels/bit_rects.h"
#include "image/kernels/bit_words.h"
#include "imaging/binarize/histograms.h"

namespace velmora {
namespace {

constexpr int kMostHoles = 4;
constexpr double kMillimetresPerInch = 25.4;
constexpr double kDiameterToRadius = 50.8;  // millimetres per inch, times two
constexpr double kGapBlackPart = 0.125;     // of the white pixels between two holes that may be black
constexpr int kFillRing = 5;                // pixels around a disc whose tone it takes
// A ring with black this close beside it, in the middle rows of its height, is a letter "o" among the others of
// its word: form labels keep a wider gap from their buttons. Distances are parts of the radius.
constexpr double kNeighbourFrom = 1.5;  // pixels past the radius where the side strip begins
constexpr double kNeighbourReach = 0.25;
constexpr int kLeastNeighbourReach = 2;
constexpr double kNeighbourRows = 0.5;    // of the radius, above and below the centre
constexpr double kNeighbourStroke = 0.5;  // of the radius: black pixels of a neighbour's stroke

struct HoleStandard {
  std::string_view name;
  double diameter;  // millimetres
  int holes;
  std::array<double, kMostHoles - 1> distances;  // between consecutive centres, millimetres
};

constexpr std::array<HoleStandard, 6> kHoleStandards = {{
    {"ISO 838", 6, 2, {80}},
    {"888", 6, 4, {80, 80, 80}},
    {"Sweden", 6, 4, {21, 70, 21}},
    {"North America, 3 hole", 7, 3, {108, 108}},
    {"North America, 2 hole", 6, 2, {70}},
    {"Unknown, created by QA, WI #39480", 7, 3, {66, 70}},
}};

enum class Row { kUndecided, kHorizontal, kVertical };

struct HoleSet {
  const HoleStandard* standard = nullptr;
  std::array<int, kMostHoles> slots = {-1, -1, -1, -1};
  unsigned score = 0;
};

void Report(CircleFinder& finder, int candidate) {
  finder.candidates[static_cast<size_t>(candidate)].status |= kCircleUsed;
  finder.found.push_back(CircleFinder::ReportRect(finder.candidates[static_cast<size_t>(candidate)].circle));
}

// Looks for the other holes of a standard's row around the hole in slot `anchor`.
bool MatchHoleStandard(CircleFinder& finder, HoleSet& set, int anchor, bool straddle_middle) {
  const SIZE resolution = finder.image.GetResolution();
  const Circle anchor_circle = finder.candidates[static_cast<size_t>(set.slots[static_cast<size_t>(anchor)])].circle;
  const double expected = static_cast<int>(resolution.cx * set.standard->diameter) / kDiameterToRadius;
  Row row = Row::kUndecided;
  for (int k = 0; k < set.standard->holes; ++k) {
    if (set.slots[static_cast<size_t>(k)] >= 0) continue;
    double offset = 0;
    for (int i = std::min(anchor, k); i < std::max(anchor, k); ++i)
      offset += set.standard->distances[static_cast<size_t>(i)];
    if (k < anchor) offset = -offset;
    const auto fits = [&](const std::optional<CircleFinder::Near>& near) {
      return near &&
             std::abs(finder.candidates[static_cast<size_t>(near->candidate)].circle.r - expected) < expected / 3;
    };
    const auto take = [&](const CircleFinder::Near& near, Row found_row) {
      set.slots[static_cast<size_t>(k)] = near.candidate;
      set.score += static_cast<unsigned>(near.confidence);
      row = found_row;
    };
    if (row != Row::kVertical) {
      const auto near = finder.FindCircleNear(anchor_circle.x + resolution.cx * offset / kMillimetresPerInch,
                                              anchor_circle.y, anchor_circle.r);
      if (fits(near)) {
        take(*near, Row::kHorizontal);
        continue;
      }
    }
    if (row != Row::kHorizontal) {
      const auto near = finder.FindCircleNear(
          anchor_circle.x, anchor_circle.y + resolution.cy * offset / kMillimetresPerInch, anchor_circle.r);
      if (fits(near)) take(*near, Row::kVertical);
    }
  }
  if (set.score == 0) return false;
  if (straddle_middle) {
    std::vector<double> along;
    for (const int slot : set.slots) {
      if (slot < 0) continue;
      const Circle& c = finder.candidates[static_cast<size_t>(slot)].circle;
      along.push_back(row == Row::kHorizontal ? c.x : c.y);
    }
    const int half = (row == Row::kHorizontal ? finder.image.Width() : finder.image.Height()) / 2;
    if (along.size() >= 2 && (along.front() > half || along.back() < half)) {
      set.score = 0;
      return false;
    }
  }
  return true;
}

// Whether the paper between each two neighbouring holes is nearly white; a gap that leaves the image or is empty
// once clipped is no obstacle.
bool HoleGapsClear(const CircleFinder& finder, const HoleSet& set) {
  std::vector<Circle> holes;
  for (const int slot : set.slots) {
    if (slot >= 0) holes.push_back(finder.candidates[static_cast<size_t>(slot)].circle);
  }
  for (size_t i = 1; i < holes.size(); ++i) {
    const Circle& a = holes[i - 1];
    const Circle& b = holes[i];
    const double h = std::max(a.r, b.r) + 1;
    RECT gap = {std::min(TruncateToPixel(a.x - h), TruncateToPixel(b.x - h)),
                std::min(TruncateToPixel(a.y - h), TruncateToPixel(b.y - h)),
                std::max(TruncateToPixel(a.x + h + 1), TruncateToPixel(b.x + h + 1)),
                std::max(TruncateToPixel(a.y + h + 1), TruncateToPixel(b.y + h + 1))};
    if (std::abs(b.x - a.x) > std::abs(b.y - a.y)) {
      gap.left = TruncateToPixel(gap.left + 2 * h), gap.right = TruncateToPixel(gap.right - 2 * h);
    } else {
      gap.top = TruncateToPixel(gap.top + 2 * h), gap.bottom = TruncateToPixel(gap.bottom - 2 * h);
    }
    gap = {std::max<int>(gap.left, 0), std::max<int>(gap.top, 0), std::min<int>(gap.right, finder.image.Width()),
           std::min<int>(gap.bottom, finder.image.Height())};
    if (gap.right <= gap.left || gap.bottom <= gap.top) continue;
    std::array<uint32_t, 256> histogram = {};
    if (!ImageHistogram(&finder.image, &gap, histogram.data())) continue;
    if (histogram[1] > histogram[0] * kGapBlackPart) return false;
  }
  return true;
}

void MatchStandardRows(CircleFinder& finder, const HoleMatchOptions& options) {
  HoleSet best;
  const size_t count = finder.candidates.size();  // lookups may append candidates of their own
  for (size_t i = 0; i < count; ++i) {
    if (!finder.candidates[i].Good()) continue;
    HoleSet candidate_best;
    for (const HoleStandard& standard : kHoleStandards) {
      for (int k = 0; k < standard.holes; ++k) {
        HoleSet set;
        set.standard = &standard;
        set.slots[static_cast<size_t>(k)] = static_cast<int>(i);
        if (MatchHoleStandard(finder, set, k, options.straddle_middle) &&
            (!options.gaps_clear || HoleGapsClear(finder, set)) && set.score > candidate_best.score) {
          candidate_best = set;
        }
      }
    }
    if (candidate_best.score > best.score) best = candidate_best;
  }
  for (const int slot : best.slots) {
    if (slot >= 0) Report(finder, slot);
  }
}

// Whether black stands within a letter's spacing to the left or the right of a ring.
bool TouchesNeighbour(const CImage& image, const Circle& c) {
  const double reach = std::max<double>(kLeastNeighbourReach, kNeighbourReach * c.r);
  const int first = std::max(TruncateToPixel(c.y - kNeighbourRows * c.r), 0);
  const int last = std::min(TruncateToPixel(c.y + kNeighbourRows * c.r), image.Height() - 1);
  const double least = std::max(2.0, kNeighbourStroke * c.r);
  const ImageReadLock reading(image);
  if (!reading) return false;
  for (const int side : {-1, 1}) {
    const double inner = c.x + side * (c.r + kNeighbourFrom), outer = inner + side * reach;
    const int from = std::max(TruncateToPixel(std::min(inner, outer)), 0);
    const int to = std::min(TruncateToPixel(std::max(inner, outer)) + 1, image.Width());
    if (to <= from) continue;
    int black = 0;
    for (int y = first; y <= last; ++y) black += static_cast<int>(CountRowBits(image.Row(y), from, to));
    if (black >= least) return true;
  }
  return false;
}

bool HasBlack(const CImage& image, double left, double right, int first, int last) {
  const int from = std::max(TruncateToPixel(left), 0), to = std::min(TruncateToPixel(right) + 1, image.Width());
  for (int y = first; from < to && y <= last; ++y) {
    if (CountRowBits(image.Row(y), from, to) > 0) return true;
  }
  return false;
}

// Whether black stands on both sides of a ring, nearer than its radius: the round letter of a large face among the
// others of its word. A button may have its label that near on one side, but not on both.
bool FlankedByLetters(const CImage& image, const Circle& c) {
  const int first = std::max(TruncateToPixel(c.y - kNeighbourRows * c.r), 0);
  const int last = std::min(TruncateToPixel(c.y + kNeighbourRows * c.r), image.Height() - 1);
  const ImageReadLock reading(image);
  if (!reading) return false;
  const double outline = c.r + kNeighbourFrom;
  return HasBlack(image, c.x - outline - c.r, c.x - outline, first, last) &&
         HasBlack(image, c.x + outline, c.x + outline + c.r, first, last);
}

}  // namespace

void MatchHoleStandards(CircleFinder& finder, const HoleMatchOptions& options) {
  for (CircleCandidate& candidate : finder.candidates) {
    if (candidate.circle.r < finder.min_radius / 2 || candidate.circle.r > 2 * finder.max_radius)
      candidate.status |= kCircleUsed;
    if (options.rings_only && (candidate.status & kCircleSolid)) candidate.status |= kCircleUsed;
    if (options.rings_only && candidate.Good() &&
        (TouchesNeighbour(finder.image, candidate.circle) || FlankedByLetters(finder.image, candidate.circle)))
      candidate.status |= kCircleUsed;
  }
  if (options.find_all) {
    for (size_t i = 0; i < finder.candidates.size(); ++i) {
      if (finder.candidates[i].Good()) Report(finder, static_cast<int>(i));
    }
  } else {
    MatchStandardRows(finder, options);
  }
  finder.found.shrink_to_fit();
}

void FillCircle(CImage& image, double cx, double cy, double r) {
  const int depth = image.GetBitsPerPixel();
  if (depth != 1 && depth != 8 && depth != 24) return;
  const ImageWriteLock writing(image);
  if (!writing) return;
  struct Span {
    int y, from, to;
  };
  std::vector<Span> spans;
  const int first = std::max(TruncateToPixel(cy - r + 1), 0),
            last = std::min(TruncateToPixel(cy + r - 1), image.Height() - 1);
  for (int y = first; y <= last; ++y) {
    const double reach = r * r - (cy - y) * (cy - y);
    const double s = std::sqrt(std::max(reach, 0.0));
    const int from = std::max(TruncateToPixel(cx - s + 1), 0),
              to = std::min(TruncateToPixel(cx + s - 1), image.Width() - 1);
    if (to > from) spans.push_back({y, from, to});
  }
  if (spans.empty()) return;
  if (depth == 1) {
    for (const Span& span : spans) ClearRowBits(image.Row(span.y), span.from, span.to);
    return;
  }

  // The mean of each byte of the pixels in the box around the disc that the disc does not cover.
  const int bytes = depth / 8;
  const RECT box = {std::max(TruncateToPixel(cx - r + 1 - kFillRing), 0), std::max(first - kFillRing, 0),
                    std::min(TruncateToPixel(cx + r - 1 + kFillRing), image.Width()),
                    std::min(last + kFillRing, image.Height() - 1) + 1};
  std::array<std::array<int64_t, 256>, 3> histograms = {};
  for (int y = box.top; y < box.bottom; ++y) {
    const uint8_t* row = image.Row(y);
    for (int x = box.left; x < box.right; ++x) {
      for (int b = 0; b < bytes; ++b) ++histograms[static_cast<size_t>(b)][row[x * bytes + b]];
    }
  }
  for (const Span& span : spans) {
    const uint8_t* row = image.Row(span.y);
    for (int x = span.from; x < span.to; ++x) {
      for (int b = 0; b < bytes; ++b) --histograms[static_cast<size_t>(b)][row[x * bytes + b]];
    }
  }
  std::array<uint8_t, 3> tone = {255, 255, 255};
  for (int b = 0; b < bytes; ++b) {
    int64_t count = 0, sum = 0;
    for (int value = 0; value < 256; ++value)
      count += histograms[static_cast<size_t>(b)][static_cast<size_t>(value)],
          sum += value * histograms[static_cast<size_t>(b)][static_cast<size_t>(value)];
    if (count > 0) tone[static_cast<size_t>(b)] = static_cast<uint8_t>((sum + count / 2) / count);
  }
  for (const Span& span : spans) {
    uint8_t* row = image.Row(span.y);
    for (int x = span.from; x < span.to; ++x) std::copy_n(tone.begin(), bytes, row + x * bytes);
  }
}

}  // namespace velmora

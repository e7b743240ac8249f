#include "layout/pdfzones/pdf_verdicts.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "geometry/rect.h"

namespace velmora {
namespace {

// Pages with fewer blocks than these are too small to judge, by each test in turn.
constexpr int kFewestBlocksToJudge = 51;
constexpr int kFewestBlocksForDensity = 101;
// Origins closer than this, in units of the letters' font size, are one place.
constexpr int kOriginCloseness = 5;
// Letters of one code compared for duplicates, beyond which the text layer is taken to be piled on itself: a full
// page of small print makes well under a million, a layer that draws one letter over and over at one place makes
// billions, and counting them all would hold the page for minutes.
constexpr int64_t kMostDuplicateComparisons = 20'000'000;
// Overlapping pairs of blocks, as a share of the blocks, beyond which the layer is drawn over itself.
constexpr double kOverlapShare = 0.8;
constexpr int kOverlapDistanceFactor = 2;

bool CoverHalf(const RECT& a, const RECT& b) {
  if (!IsOverlapRects(a, b)) return false;
  const RECT both = BoundingBox(a, b);
  return 2 * OverlapWidth(a, b) >= Width(both) && 2 * OverlapHeight(a, b) >= Height(both);
}

bool Conflict(const CLetterCont& store, const LETTER& a, const LETTER& b) {
  const POINT pa = store.GetExt(a).Origin(), pb = store.GetExt(b).Origin();
  const double closeness = kOriginCloseness * (std::abs(pa.x - pb.x) + std::abs(pa.y - pb.y));
  return closeness <= std::min(a.fontSize, b.fontSize) && !CoverHalf(Box(a), Box(b));
}

// A kept letter beside the origin that its extension record gives.
struct Placed {
  const LETTER* letter;
  POINT origin;
};

// Blocks that lie across one another, and how far apart in the order of their tops they are.
struct Overlaps {
  int pairs = 0;
  int64_t distance = 0;
};

Overlaps CountOverlaps(const PdfBlockList& blocks) {
  std::vector<const PdfBlock*> by_top;
  for (const PdfBlock& block : blocks) by_top.push_back(&block);
  std::ranges::stable_sort(by_top, {}, [](const PdfBlock* block) { return block->box.top; });
  Overlaps found;
  const int n = static_cast<int>(by_top.size());
  for (int i = 0; i < n; ++i) {
    const RECT& a = by_top[i]->box;
    const int height = Height(a), quarter = height / 4;
    const auto from =
        std::ranges::lower_bound(by_top, a.top - height, {}, [](const PdfBlock* block) { return block->box.top; });
    for (int j = static_cast<int>(from - by_top.begin()); j < n && by_top[j]->box.top <= a.bottom - quarter; ++j) {
      if (j == i) continue;
      const RECT& b = by_top[j]->box;
      if (b.bottom >= a.top + quarter && b.left < a.right && a.left < b.right) {
        ++found.pairs;
        found.distance += std::abs(i - j);
      }
    }
  }
  return found;
}

}  // namespace

bool HasManyConflictingDuplicates(const CLetterCont& store, std::span<const LETTER> kept, int most) {
  if (store.Exts().empty() || kept.size() < 2) return false;
  // Only letters of one code can conflict, and only when their origins lie within a fifth of the font size of each
  // of them: in the order of code and origin, a letter needs comparing only with those that follow it within that
  // distance to the right.
  std::vector<Placed> placed;
  for (const LETTER& letter : kept) {
    if (letter.ext != 0) placed.push_back({&letter, store.GetExt(letter).Origin()});
  }
  std::ranges::stable_sort(placed, {},
                           [](const Placed& p) { return std::tuple(p.letter->code, p.origin.x, p.origin.y); });
  int count = 0;
  int64_t comparisons = 0;
  for (size_t i = 0; i < placed.size(); ++i) {
    const LETTER& a = *placed[i].letter;
    for (size_t j = i + 1; j < placed.size() && placed[j].letter->code == a.code; ++j) {
      if (!(kOriginCloseness * (placed[j].origin.x - placed[i].origin.x) <= a.fontSize)) break;
      if (Conflict(store, a, *placed[j].letter) && ++count > most) return true;
      if (++comparisons > kMostDuplicateComparisons) return true;
    }
  }
  return false;
}

bool IsTextLayerUnusable(const PdfBlockList& blocks, const PdfLayerFigures& figures) {
  const int n = static_cast<int>(blocks.size());
  if (n < kFewestBlocksToJudge) return false;
  if (HasManyConflictingDuplicates(figures.store, figures.kept, n / 2)) return true;
  if (n < kFewestBlocksForDensity) return false;
  if (9 * std::ssize(figures.kept) < 10 * n) return true;
  if (figures.hiddenText) return false;
  const Overlaps overlaps = CountOverlaps(blocks);
  return overlaps.pairs > kOverlapShare * n && overlaps.distance > kOverlapDistanceFactor * n;
}

std::vector<PdfBlock*> OrderBlocksByZone(PdfBlockList& blocks) {
  std::vector<PdfBlock*> ordered;
  ordered.reserve(blocks.size());
  for (PdfBlock& block : blocks) ordered.push_back(&block);
  std::ranges::stable_sort(ordered, {}, &PdfBlock::zone);
  return ordered;
}

std::vector<RECT> RuleCrossings(std::span<PdfBlock* const> blocks, std::span<const LETTER> letters,
                                const PdfRuleLines& lines) {
  std::vector<RECT> crossings;
  for (const PdfBlock* block : blocks) {
    const RECT& box = block->box;
    for (const RLINE* line : lines.HorizontalBetween(box.top, box.bottom)) {
      if (line->width == 0 || line->x1 >= box.right || line->x2 <= box.left) continue;
      const auto touched = [&](const LETTER& letter) {
        return letter.top <= line->y1 && line->y1 <= Bottom(letter) && letter.left <= line->x2 &&
               line->x1 <= Right(letter);
      };
      if (std::ranges::any_of(letters.subspan(block->first, block->end - block->first), touched)) {
        crossings.push_back({line->x1, box.top, line->x2, box.bottom});
      }
    }
  }
  return crossings;
}

}  // namespace velmora

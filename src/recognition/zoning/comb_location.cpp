// A comb is a base line with upright teeth standing on it, and maybe a top line from which they hang. The teeth are
// found from the rule lines of the field row, their pitch fills in those that the search missed, and the cells lie
// between them.
#include "recognition/zoning/comb_location.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

#include "core/tools/trimmed_mean.h"
#include "engine/entries.h"
#include "engine/line_removal.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "preprocess/lines/rule_line.h"
#include "support/error.h"

namespace velmora {
namespace {

constexpr int kTouch = 5;               // pixels: a distance below this touches, and x ranges widen by it
constexpr int kBaseSpread = 5;          // pixels between the heights of the lines of one base
constexpr int kLeastStandingTeeth = 2;  // on the base
constexpr int kLeastTeeth = 3;
constexpr int kLeastCells = 3;
constexpr int kNarrowestCell = 10;  // pixels; a cell must be wider
constexpr int kMostCellsNarrowerThanGaps = 2;
constexpr int kTrimPercent = 20, kTrimMinimum = 3;
constexpr int kSearchInches = 2;        // the height of one field row at most
constexpr int kFieldHeightTenths = 13;  // of the mean cell width, for a field without a top line
constexpr unsigned kCombLineFlags = kLinesOfArea | kCombTeeth;

int HalfThickness(const RLINE& line) { return line.width / 2; }

// The height of a level line at `x`, which may slant.
int HeightAt(const RLINE& line, int x) {
  return static_cast<int>(line.y1 + static_cast<double>(line.y2 - line.y1) * (x - line.x1) / (line.x2 - line.x1) + 0.5);
}

struct Level {
  RLINE line;
  std::vector<int> standing, hanging;  // indexes of uprights, in the order they were attached
};

struct Upright {
  RLINE line;
  int lower = -1, upper = -1;  // the index of the level line it stands on, and of the one it hangs from
};

// Lines in the order of their left ends, one for each left end: the first to come keeps it.
class ByLeftEnd {
 public:
  explicit ByLeftEnd(std::function<const RLINE&(int)> line_of) : line_of_(std::move(line_of)) {}

  void Add(int index) {
    const int x1 = line_of_(index).x1;
    const auto at = std::ranges::lower_bound(members_, x1, {}, [&](int member) { return line_of_(member).x1; });
    if (at == members_.end() || line_of_(*at).x1 != x1) members_.insert(at, index);
  }
  bool HasLeftEnd(int x1) const {
    return std::ranges::binary_search(members_, x1, {}, [&](int member) { return line_of_(member).x1; });
  }
  const std::vector<int>& Members() const { return members_; }
  const RLINE& Line(size_t k) const { return line_of_(members_[k]); }
  size_t size() const { return members_.size(); }

 private:
  std::function<const RLINE&(int)> line_of_;
  std::vector<int> members_;
};

class CombFinder {
 public:
  CombFinder(std::span<const RLINE> lines, SIZE image_size) : image_size_(image_size) {
    std::vector<RLINE> sorted(lines.begin(), lines.end());
    // Level lines first, from the top down, then the uprights from left to right.
    std::ranges::stable_sort(sorted, [](const RLINE& a, const RLINE& b) {
      if (IsHorizontal(a) != IsHorizontal(b)) return IsHorizontal(a);
      return IsHorizontal(a) ? a.y1 < b.y1 : a.x1 < b.x1;
    });
    for (const RLINE& line : sorted) {
      if (IsHorizontal(line)) {
        levels_.push_back({line, {}, {}});
      } else {
        uprights_.push_back({line});
      }
    }
  }

  RECERR Find(FoundComb& comb) {
    Attach(false);
    if (!FindBase()) return REC_OK;
    FindTopSegments();
    Detach();
    Attach(true);
    CollectTeeth();
    if (teeth_.size() == 0) return REC_OK;
    MeasureTeeth();
    AddLeftEdge();
    FillGaps();
    if (teeth_.size() < kLeastTeeth) return REC_OK;
    FrameComb(comb);
    const RECERR cells = MakeCells(comb);
    if (cells != REC_OK) {
      comb = {};
      return cells;
    }
    FitFieldHeight(comb);
    return REC_OK;
  }

 private:
  bool InRange(const RLINE& level, const RLINE& upright) const {
    return level.x1 - kTouch < upright.x2 && upright.x2 < level.x2 + kTouch;
  }

  // Straight lines touch at their first height; slanted ones where the upright meets them.
  void Attach(bool slanted) {
    for (int h = 0; h < std::ssize(levels_); ++h) {
      Level& level = levels_[h];
      if (slanted && level.line.x1 == level.line.x2) continue;
      for (int v = 0; v < std::ssize(uprights_); ++v) {
        Upright& upright = uprights_[v];
        if (!InRange(level.line, upright.line)) continue;
        const int at_lower = slanted ? HeightAt(level.line, upright.line.x2) : level.line.y1;
        const int at_upper = slanted ? HeightAt(level.line, upright.line.x1) : level.line.y1;
        if (upright.lower < 0 && std::abs(upright.line.y2 - at_lower) < kTouch) {
          level.standing.push_back(v);
          upright.lower = h;
        }
        if (upright.upper < 0 && std::abs(upright.line.y1 - at_upper) < kTouch) {
          level.hanging.push_back(v);
          upright.upper = h;
        }
      }
    }
  }

  void Detach() {
    for (Level& level : levels_) level.standing.clear(), level.hanging.clear();
    for (Upright& upright : uprights_) upright.lower = upright.upper = -1;
  }

  // The base is the group of level lines at about one height on which the most teeth stand.
  bool FindBase() {
    int best = -1, best_sum = 0;
    for (int h = 0; h < std::ssize(levels_); ++h) {
      int sum = 0;
      for (int k = h; k < std::ssize(levels_) && levels_[k].line.y1 - levels_[h].line.y1 <= kBaseSpread; ++k)
        sum += static_cast<int>(levels_[k].standing.size());
      if (sum > best_sum) best = h, best_sum = sum;
    }
    if (best_sum < kLeastStandingTeeth) return false;
    base_y_ = levels_[best].line.y1;
    for (int h = best; h < std::ssize(levels_) && std::abs(levels_[h].line.y1 - base_y_) <= kBaseSpread; ++h) {
      base_.Add(h);
    }
    for (const int h : base_.Members()) {
      const RLINE& line = levels_[h].line;
      base_bottom_ = std::max(base_bottom_, 1 + std::max(line.y1, line.y2) + HalfThickness(line));
      longest_segment_ = std::max(longest_segment_, line.x2 - line.x1);
    }
    return true;
  }

  void FindTopSegments() {
    for (const int h : base_.Members()) {
      for (const int v : levels_[h].standing) {
        if (uprights_[v].upper >= 0) top_.Add(uprights_[v].upper);
      }
    }
  }

  void CollectTeeth() {
    for (const int h : base_.Members()) {
      for (const int v : levels_[h].standing) teeth_.Add(v);
    }
    for (const int h : top_.Members()) {
      for (const int v : levels_[h].hanging) teeth_.Add(v);
    }
  }

  void MeasureTeeth() {
    CMean tops, gaps;
    tops.Init(), gaps.Init();
    for (size_t k = 0; k < teeth_.size(); ++k) {
      tops.Add(teeth_.Line(k).y1);
      if (k > 0) gaps.Add(teeth_.Line(k).x2 - teeth_.Line(k - 1).x2);
    }
    tooth_top_ = tops.Get(kTrimPercent, kTrimMinimum);
    pitch_ = gaps.Get(kTrimPercent, kTrimMinimum);
  }

  void Join(int v) {
    if (!teeth_.HasLeftEnd(uprights_[v].line.x1)) teeth_.Add(v);
  }

  // The comb's first tooth may be missing where nothing stands on the base to its left.
  void AddLeftEdge() {
    const int first = teeth_.Line(0).x2;
    for (int v = 0; v < std::ssize(uprights_) && uprights_[v].line.x2 < first; ++v) {
      if (std::abs(first - uprights_[v].line.x2 - pitch_) < kTouch) {
        Join(v);
        break;
      }
    }
  }

  // Where two or three pitches separate neighbouring teeth, the uprights at the missing places join.
  void FillGaps() {
    if (pitch_ == 0) return;
    int reference = teeth_.Members()[0];
    for (size_t k = 1; k < teeth_.size(); ++k) {
      const int current = teeth_.Members()[k];
      const int reference_x = uprights_[reference].line.x2;
      const int steps = (uprights_[current].line.x2 + pitch_ / 2 - reference_x) / pitch_;
      if (steps != 2 && steps != 3) continue;
      for (int j = 1; j <= steps; ++j) {
        const int target = reference_x + j * pitch_;
        for (int v = 0; v < std::ssize(uprights_) && uprights_[v].line.x2 <= target + kTouch; ++v) {
          if (std::abs(uprights_[v].line.x2 - target) < kTouch) Join(v);
        }
      }
      reference = current;
      // A tooth that joined before the current one moves it on in the list.
      k = static_cast<size_t>(std::ranges::find(teeth_.Members(), current) - teeth_.Members().begin());
    }
  }

  void FrameComb(FoundComb& comb) {
    const RLINE& first = teeth_.Line(0);
    const RLINE& last = teeth_.Line(teeth_.size() - 1);
    int left = std::min(first.x1, first.x2) - HalfThickness(first) - 1;
    const int right = std::max(last.x1, last.x2) + HalfThickness(last) + 1;
    int top_length = 0, top = INT32_MAX;
    for (size_t k = 0; k < top_.size(); ++k) {
      const RLINE& line = top_.Line(k);
      top_length += line.x2 - line.x1;
      top = std::min(top, std::min(line.y1, line.y2) - HalfThickness(line) - 1);
    }
    comb.has_top_line = top_length > (right - left) / 2;
    if (!comb.has_top_line) top = tooth_top_ - 1;
    left = std::max(left, 0);
    top = std::max(top, 0);
    comb.frame = {left, top, std::min<int>(right, image_size_.cx), std::min<int>(base_bottom_, image_size_.cy)};
    const int height = Height(comb.frame);
    comb.splitters = height / 2 <= comb.frame.bottom - tooth_top_ ? CSH_FULL : CSH_HALF;
  }

  bool AttachmentBeginsLeftOf(const Upright& tooth, int x) const {
    for (const int h : {tooth.lower, tooth.upper}) {
      if (h >= 0 && levels_[h].line.x1 < x - kTouch) return true;
    }
    return false;
  }

  bool BaseReachesBack(int previous, int x) const {
    for (size_t k = 0; k < base_.size() && base_.Line(k).x1 < x - kTouch; ++k) {
      if (base_.Line(k).x2 > previous + kTouch) return true;
    }
    return false;
  }

  RECERR MakeCells(FoundComb& comb) {
    if (longest_segment_ > 2 * pitch_) {
      // One long base line: a cell between neighbouring teeth that a line joins.
      int previous = teeth_.Line(0).x2;
      for (size_t k = 1; k < teeth_.size(); ++k) {
        const int x = teeth_.Line(k).x2;
        if (x <= previous + kNarrowestCell) continue;
        const Upright& tooth = uprights_[teeth_.Members()[k]];
        if (AttachmentBeginsLeftOf(tooth, x) || BaseReachesBack(previous, x)) comb.cells.push_back({previous, x});
        previous = x;
      }
      return comb.cells.size() < kLeastCells ? SetError(ZONE_NOTFOUND_WARN) : REC_OK;
    }
    // A base segment under each box.
    for (const int h : base_.Members()) {
      const Level& segment = levels_[h];
      COMB_CELL_INFO cell = {segment.line.x1, segment.line.x2};
      if (segment.standing.size() == 2) {
        cell = {uprights_[segment.standing[0]].line.x1, uprights_[segment.standing[1]].line.x1};
      }
      if (cell.right - cell.left > kNarrowestCell) comb.cells.push_back(cell);
    }
    int narrower_than_gap = 0;
    for (size_t k = 0; k + 1 < comb.cells.size(); ++k) {
      const int width = comb.cells[k].right - comb.cells[k].left;
      narrower_than_gap += width < comb.cells[k + 1].left - comb.cells[k].right;
    }
    const bool usable = comb.cells.size() >= kLeastCells && narrower_than_gap <= kMostCellsNarrowerThanGaps;
    return usable ? REC_OK : SetError(ZONE_NOTFOUND_WARN);
  }

  // A field without a top line is at least as high as its cells are wide, and a little more.
  void FitFieldHeight(FoundComb& comb) const {
    if (comb.has_top_line) return;
    CMean widths;
    widths.Init();
    for (const COMB_CELL_INFO& cell : comb.cells) widths.Add(cell.right - cell.left);
    const int least = widths.Get(kTrimPercent, kTrimMinimum) * kFieldHeightTenths / 10;
    if (Height(comb.frame) < least) comb.frame.top = std::max(comb.frame.bottom - least, 0);
  }

  const SIZE image_size_;
  std::vector<Level> levels_;
  std::vector<Upright> uprights_;
  ByLeftEnd base_{[this](int h) -> const RLINE& { return levels_[h].line; }};
  ByLeftEnd top_{[this](int h) -> const RLINE& { return levels_[h].line; }};
  ByLeftEnd teeth_{[this](int v) -> const RLINE& { return uprights_[v].line; }};
  int base_y_ = 0, base_bottom_ = 0, longest_segment_ = 0;
  int tooth_top_ = 0, pitch_ = 0;
};

// A copy of the page whose black-and-white image may be searched, with any background layer hidden from it.
RECERR SearchablePage(const CPage& page, std::unique_ptr<CPage>& copy) {
  try {
    copy = std::make_unique<CPage>(&page, false);
  } catch (const std::bad_alloc&) {
    return SetError(MEM_NOMEMORY_ERR);
  }
  if (copy->GetImage(II_BGLAYER)) copy->DropImage(II_BW);
  copy->SetPreprocFlags(Preproc::kBackgroundHidden, Preproc::kBackgroundHidden);
  return copy->CreateImage(II_BW) ? REC_OK : LastError();
}

// The comb goes into the caller's page through three changes, the first failure of which is the result.
RECERR ApplyComb(CPage& page, int index, const FoundComb& comb) {
  if (!page.ResizeUserZone(index, comb.frame)) return LastError();
  RETURN_IF_FAILED(page.CreateCombInfo(index, comb.has_top_line, comb.splitters));
  std::vector<COMB_CELL_INFO> cells = comb.cells;
  for (COMB_CELL_INFO& cell : cells) cell = {cell.left - comb.frame.left, cell.right - comb.frame.left};
  return page.SetCombCells(index, cells);
}

}  // namespace

RECERR FindComb(std::span<const RLINE> lines, SIZE image_size, FoundComb& comb) {
  comb = {};
  return CombFinder(lines, image_size).Find(comb);
}

RECERR ZoneLocateComb(CPage& page, int index) {
  const CZone* zone = page.UserZone(index);
  if (!zone) return SetError(ZONE_INDEX_ERR);
  if (zone->type != ZT_FLOW) return SetError(API_PARAMETER_ERR);

  std::unique_ptr<CPage> copy;
  RETURN_IF_FAILED(SearchablePage(page, copy));
  CImage& image = *copy->GetImage(II_BW);
  RECT area = copy->UserZone(index)->rect;
  area.bottom = std::min(area.bottom, area.top + kSearchInches * image.GetResolution().cy);
  if (!image.GetValidRect(&area, &area)) return GetImgErrorCode();

  std::vector<RLINE> lines;
  RETURN_IF_FAILED(ZeltoLineRemoval(image, area, kCombLineFlags, {}, lines));
  if (lines.empty()) return REC_OK;
  FoundComb comb;
  const RECERR found = FindComb(lines, image.GetSize(), comb);
  if (found != REC_OK || comb.cells.empty()) return found;
  return ApplyComb(page, index, comb);
}

}  // namespace velmora

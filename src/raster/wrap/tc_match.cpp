// Feature classes: a component joins a class when it looks like the class's first member within tolerances. Each
// class keeps two shape templates built from its first member (one over its rows, one over its columns); a
// component passes a template when each of its rows (columns) falls within the windows that the template allows.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>
#include <vector>

#include "raster/wrap/tc_internal.h"

namespace velmora {
namespace {

constexpr int32_t kSmallSide = 15;             // below this a component never matches a larger class
constexpr int32_t kDenseSide = 10;             // the density test needs both sides above this
constexpr int32_t kDenseAspect = 4;            // and an aspect ratio below this
constexpr int32_t kStrokeTolerance = 5;        // eighths of a pixel
constexpr int32_t kProfileExtent = 20;         // full-row and full-column profiles count below this extent
constexpr int32_t kBalanceShift = 4;           // a balance this much larger suggests one extra row or column
constexpr int32_t kSingleRunWindow = 13;       // a three-row run with inner windows this close is a single run
constexpr int32_t kDriftSide = 20;             // drift tracking for small dense components
constexpr int32_t kStrokeExtent = 128;         // stroke widths are measured below this extent
constexpr int32_t kMaxTolerance = 2;           // the size window of a class
constexpr uint64_t kFlipTags = kTcRowTagFlip;  // the tag mask that matches a template one row out of step
constexpr int16_t kUnreachable = 32767;

constexpr std::array<std::array<int8_t, 2>, 25> kSizeOffsets{
    {{0, 0},  {-1, 0}, {1, 0},  {0, -1},  {0, 1},   {-1, -1}, {1, -1}, {-1, 1}, {1, 1},
     {-2, 0}, {2, 0},  {0, -2}, {0, 2},   {-2, -1}, {2, -1},  {-2, 1}, {2, 1},  {-1, -2},
     {1, -2}, {-1, 2}, {1, 2},  {-2, -2}, {2, -2},  {-2, 2},  {2, 2}}};

int32_t Clamp4(int32_t value) { return std::clamp(value, -4, 4); }

// Strict matching keeps the weight of thin strokes: a hairline run matches only a hairline, and any other run that
// is thin, or faces a thin one, may be a pixel wider or narrower, which is what a scanner's noise makes of it.
bool ThinWidthsAgree(int32_t width, int32_t reference) {
  constexpr int32_t kHairline = 1, kThin = 3;
  if ((width == kHairline) != (reference == kHairline)) return false;
  return (width >= kThin && reference >= kThin) || std::abs(width - reference) <= 1;
}
int32_t RunPixels(const TcRun& run) { return (run.end - run.start) / 2 + 1; }

// The rows of a run list (or the columns of a vertical one), in list order.
struct Line {
  const TcRun* first;  // its first run in list order (rightmost, or bottom-most)
  const TcRun* last;   // its last run (leftmost, or topmost)
  int32_t count;
};

void SplitLines(const TcRun* runs, std::vector<Line>& lines) {
  lines.clear();
  for (const TcRun* run = runs; run; run = run->next) {
    if (lines.empty() || lines.back().last->rowTag != run->rowTag) {
      lines.push_back({run, run, 1});
    } else {
      lines.back().last = run;
      ++lines.back().count;
    }
  }
}

struct Profile {
  uint32_t signatureA = 0;
  uint32_t signatureB = 0;
  int32_t fullSum = 0;
  int32_t slant = 0;
  int32_t balance = 0;
};

// One direction of the features: spans, signatures, slant and balance over the lines.
Profile Measure(const std::vector<Line>& lines, int32_t across, bool signatures) {
  Profile profile;
  const int32_t fullSpan = 7 * across / 4;
  const int32_t signatureReach = 3 * across / 4;
  int32_t previousStart = 0;
  int32_t previousEnd = 0;
  int32_t interior = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int32_t start = lines[i].last->start;
    const int32_t end = lines[i].first->end;
    const int32_t span = end - start + 2;
    if (signatures && i < 32) {
      const uint32_t bit = 1u << (31 - i);
      if (-start >= signatureReach) profile.signatureA |= bit;
      if (end >= signatureReach) profile.signatureB |= bit;
    }
    if (span >= fullSpan) profile.fullSum += span;
    if (i > 0) profile.slant += Clamp4(end - previousEnd) + Clamp4(start - previousStart);
    if (i > 0 && i + 1 < lines.size()) interior += std::max(end, 0) + std::min(start, 0);
    previousStart = start;
    previousEnd = end;
  }
  profile.balance = interior;
  return profile;
}

// Vertical lines hold each column's runs from the bottom up: the first run ends lowest, the last starts highest.
std::vector<Line> ColumnLines(const TcRun* columns) {
  std::vector<Line> lines;
  SplitLines(columns, lines);
  return lines;
}

// Strict matching: the strict lossy option, for components and classes that are neither thin nor tiny.
bool StrictShape(int32_t width, int32_t height) { return std::min(width, height) > 2 && std::max(width, height) > 4; }

struct Tolerances {
  int32_t t0;
  int32_t t1;
  int32_t t2;
};

Tolerances TolerancesOf(const TcRun* runs) {
  int32_t smallest = 0;
  int32_t largest = 0;
  bool any = false;
  for (const TcRun* run = runs; run && run->next; run = run->next) {
    smallest = any ? std::min<int32_t>(smallest, run->start) : run->start;
    largest = any ? std::max<int32_t>(largest, run->end) : run->end;
    any = true;
  }
  const int32_t extent = any ? largest - smallest : 0;
  const int32_t wide = extent / 40;
  return {(extent <= 15 ? extent / 8 : 1) + wide, std::min(extent / 4, 3) + wide,
          (extent <= 63 ? extent / 16 : 3) + wide};
}

enum Which { kAbove = 0, kMiddle = 1, kBelow = 2 };

// Builds the items of one template from the lines of a run list.
class TemplateBuilder {
 public:
  TemplateBuilder(IPWState* state, TcContext* context, const std::vector<Line>& lines, Tolerances tolerances,
                  bool strict)
      : state_(state), context_(context), lines_(lines), t_(tolerances), strict_(strict) {}

  int32_t Build(TcTemplateItem** head) {
    tail_ = head;
    *head = nullptr;
    for (size_t middle = 0; middle <= lines_.size(); ++middle) {
      if (const int32_t code = Window(middle)) return code;
    }
    return kDgpOk;
  }

 private:
  struct Cursor {
    const TcRun* next = nullptr;
    const TcRun* end = nullptr;  // one past the line's last run
    bool Has() const { return next && next != end; }
  };

  Cursor CursorOf(ptrdiff_t index) const {
    if (index < 0 || index >= static_cast<ptrdiff_t>(lines_.size())) return {};
    return {lines_[index].first, lines_[index].last->next};
  }

  int32_t Window(size_t middleIndex) {
    std::array<Cursor, 3> rows{CursorOf(static_cast<ptrdiff_t>(middleIndex) + 1),
                               CursorOf(static_cast<ptrdiff_t>(middleIndex)),
                               CursorOf(static_cast<ptrdiff_t>(middleIndex) - 1)};
    parity_ = static_cast<uint16_t>(middleIndex & 1 ? kTcItemOddRow : 0);
    bottomWindow_ = middleIndex == 0;
    lastMiddle_ = nullptr;
    while (true) {
      // The rightmost remaining run opens a cluster; on equal ends the middle row's first, then the row above's.
      int opener = -1;
      for (int which : {kMiddle, kAbove, kBelow}) {
        if (rows[which].Has() && (opener < 0 || rows[which].next->end > rows[opener].next->end)) opener = which;
      }
      if (opener < 0) return kDgpOk;
      std::array<std::vector<const TcRun*>, 3> cluster;
      const TcRun* middleBefore = lastMiddle_;
      cluster[opener].push_back(rows[opener].next);
      rows[opener].next = rows[opener].next->next;
      const int32_t right = cluster[opener][0]->end + (opener == kMiddle ? t_.t1 : t_.t0);
      int32_t reach = cluster[opener][0]->start - 2;
      for (bool grew = true; grew;) {
        grew = false;
        for (int which : {kMiddle, kAbove, kBelow}) {
          while (rows[which].Has() && rows[which].next->end >= reach) {
            cluster[which].push_back(rows[which].next);
            reach = std::min<int32_t>(reach, rows[which].next->start - 2);
            rows[which].next = rows[which].next->next;
            grew = true;
          }
        }
      }
      // The windows of a cluster stop short of the middle row's runs on either side of it, which other items
      // take: overlapping them would make a template reject the very component it was built from.
      leftBound_ = rows[kMiddle].Has() ? rows[kMiddle].next->end + 2 : -kUnreachable;
      rightBound_ = middleBefore ? middleBefore->start - 2 : kUnreachable;
      if (!cluster[kMiddle].empty()) lastMiddle_ = cluster[kMiddle].back();
      if (const int32_t code = Emit(cluster, right)) return code;
    }
  }

  int32_t NewItem(uint16_t type, int32_t o1, int32_t i1, int32_t i2, int32_t o2, int32_t rs, int32_t re, int32_t lim,
                  uint16_t extra = 0) {
    TcTemplateItem* item = nullptr;
    if (const int32_t code = PoolTake(state_, context_->templatePool, &item)) return code;
    const auto narrow = [](int32_t value) { return static_cast<int16_t>(std::clamp(value, -32768, 32767)); };
    if (o1 <= o2) {
      o1 = std::max(o1, leftBound_);
      lim = std::max(lim, leftBound_);
      o2 = std::min(o2, rightBound_);
    }
    *item = TcTemplateItem{nullptr,    narrow(o1),  narrow(i1),
                           narrow(i2), narrow(o2),  narrow(rs),
                           narrow(re), narrow(lim), static_cast<uint16_t>(type | parity_ | extra)};
    *tail_ = item;
    tail_ = &item->next;
    return kDgpOk;
  }

  static uint16_t WidthCode(const TcRun& run, uint16_t shift, uint16_t wideBit) {
    const int32_t pixels = RunPixels(run);
    return pixels <= 2 ? static_cast<uint16_t>(pixels << shift) : wideBit;
  }

  int32_t Emit(const std::array<std::vector<const TcRun*>, 3>& cluster, int32_t right) {
    const auto& above = cluster[kAbove];
    const auto& middle = cluster[kMiddle];
    const auto& below = cluster[kBelow];
    int32_t leftmost = kUnreachable;
    bool leftmostInMiddle = false;
    for (int which : {kMiddle, kAbove, kBelow}) {
      if (cluster[which].empty()) continue;
      const int32_t start = cluster[which].back()->start;
      if (start < leftmost) {
        leftmost = start;
        leftmostInMiddle = which == kMiddle;
      }
    }
    const int32_t left = leftmost - (leftmostInMiddle ? t_.t1 : t_.t0);
    const size_t a = above.size();
    const size_t m = middle.size();
    const size_t b = below.size();
    if (m == 0) {
      if (a + b == 1) {
        const TcRun& run = a ? *above[0] : *below[0];
        if (a && bottomWindow_) return NewItem(kTcItemCover, left, 0, 0, right, run.start, run.end, left);
        return NewItem(kTcItemCover, left - t_.t2, 0, 0, right + t_.t2, run.start, run.end, left - t_.t2);
      }
      if (a == 1 && b == 1) {
        // Rows above and below but none between: an item that accepts anything and consumes nothing.
        return NewItem(kTcItemCover, kUnreachable, 0, 0, -kUnreachable, 0, 0, kUnreachable);
      }
      return kDgpOk;
    }
    const TcRun& firstMiddle = *middle.front();
    const TcRun& lastMiddle = *middle.back();
    if (m == 1 && a + b == 0) {
      return NewItem(kTcItemSingle, left, firstMiddle.start + t_.t1, firstMiddle.end - t_.t1, right, firstMiddle.start,
                     firstMiddle.end, 0);
    }
    if (m == 1 && a + b == 1) {
      const TcRun& run = *middle[0];
      const TcRun& other = a ? *above[0] : *below[0];
      if (other.start <= run.start && other.end >= run.end) {
        return NewItem(kTcItemCover, left, 0, 0, right, run.start, run.end, left);
      }
      const int32_t i1 = run.start < other.start ? run.start + t_.t0 : right;
      const int32_t i2 = other.end < run.end ? run.end - t_.t0 : left;
      return NewItem(kTcItemGroup, left, i1, i2, right, run.start, run.end, 0);
    }
    if (a && b) {
      const TcRun& la = *above.back();
      const TcRun& lb = *below.back();
      const TcRun& fa = *above.front();
      const TcRun& fb = *below.front();
      const int32_t i1 = lastMiddle.start < la.start && lastMiddle.start < lb.start
                             ? lastMiddle.start + t_.t1
                             : std::max({la.start + t_.t0, lastMiddle.start + t_.t1, lb.start + t_.t0});
      const int32_t i2 = firstMiddle.end > fa.end && firstMiddle.end > fb.end
                             ? firstMiddle.end - t_.t1
                             : std::min({fa.end - t_.t0, firstMiddle.end - t_.t1, fb.end - t_.t0});
      if (m == 1 && a == 1 && b == 1) {
        const uint16_t type =
            i1 - left < kSingleRunWindow && right - i2 < kSingleRunWindow ? kTcItemSingle : kTcItemGroup;
        return NewItem(type, left, i1, i2, right, firstMiddle.start, firstMiddle.end, 0);
      }
      uint16_t widths = 0;
      if (strict_ && m > 1 && (a > 1 || b > 1)) {
        widths = WidthCode(firstMiddle, kTcFirstWidthShift, kTcFirstWide) |
                 WidthCode(lastMiddle, kTcLastWidthShift, kTcLastWide);
      }
      return NewItem(kTcItemGroup, left, i1, i2, right, lastMiddle.start, firstMiddle.end, 0, widths);
    }
    // The middle row with several runs beside one other row: a cover for every gap of the other row, and a gap
    // item where a middle run bridges that gap.
    const auto& other = a ? above : below;
    for (size_t i = 0; i + 1 < other.size(); ++i) {
      const TcRun& run = *other[i];
      if (const int32_t code = NewItem(kTcItemCover, left, 0, 0, right, lastMiddle.start, firstMiddle.end, run.start)) {
        return code;
      }
      const int32_t innerLeft = other[i + 1]->end + t_.t1, innerRight = run.start - t_.t1;
      if (!Bridges(middle, run.start, innerLeft, innerRight)) continue;
      if (const int32_t code =
              NewItem(kTcItemGap, left, innerLeft, innerRight, right, lastMiddle.start, firstMiddle.end, 0)) {
        return code;
      }
    }
    return NewItem(kTcItemCover, left, 0, 0, right, lastMiddle.start, firstMiddle.end, left);
  }

  // Whether the middle run that a gap item meets, the first one that starts left of `start`, spans the gap's inner
  // window. Where the middle row is parted beside the gap as well, a gap item would reject the very component that
  // the template is made from.
  static bool Bridges(const std::vector<const TcRun*>& middle, int32_t start, int32_t innerLeft, int32_t innerRight) {
    const auto met = std::ranges::find_if(middle, [&](const TcRun* run) { return run->start < start; });
    return met != middle.end() && (*met)->start <= innerLeft && (*met)->end >= innerRight;
  }

  IPWState* state_;
  TcContext* context_;
  const std::vector<Line>& lines_;
  Tolerances t_;
  bool strict_;
  TcTemplateItem** tail_ = nullptr;
  uint16_t parity_ = 0;
  bool bottomWindow_ = false;
  const TcRun* lastMiddle_ = nullptr;  // the middle row's last run taken by an earlier cluster of the window
  int32_t leftBound_ = -kUnreachable;
  int32_t rightBound_ = kUnreachable;
};

void GiveItems(IPWState* state, TcContext* context, TcTemplateItem* items) {
  while (items) {
    TcTemplateItem* next = items->next;
    PoolGive(state, context->templatePool, items);
    items = next;
  }
}

// The drift flags: each line's first item tracks the right edge and its last item the left edge.
void MarkDrift(TcTemplateItem* items) {
  if (!items) return;
  items->kind |= kTcTrackRight;
  for (TcTemplateItem* item = items; item->next; item = item->next) {
    if ((item->kind ^ item->next->kind) & kTcItemOddRow) {
      item->kind |= kTcTrackLeft;
      item->next->kind |= kTcTrackRight;
    }
  }
  TcTemplateItem* last = items;
  while (last->next) last = last->next;
  last->kind |= kTcTrackLeft;
}

// The template of a component that has one line more at its start: the first window's items, out of step, then
// the whole template.
int32_t Alternative(IPWState* state, TcContext* context, const TcTemplateItem* main, TcTemplateItem** out) {
  *out = nullptr;
  TcTemplateItem** tail = out;
  const auto append = [&](const TcTemplateItem& source, uint16_t flip) -> int32_t {
    TcTemplateItem* copy = nullptr;
    if (const int32_t code = PoolTake(state, context->templatePool, &copy)) return code;
    *copy = source;
    copy->kind ^= flip;
    copy->next = nullptr;
    *tail = copy;
    tail = &copy->next;
    return kDgpOk;
  };
  for (const TcTemplateItem* item = main; item && !(item->kind & kTcItemOddRow); item = item->next) {
    if (const int32_t code = append(*item, kTcItemOddRow)) return code;
  }
  for (const TcTemplateItem* item = main; item; item = item->next) {
    if (const int32_t code = append(*item, 0)) return code;
  }
  return kDgpOk;
}

bool DriftTracked(const TcComponentDesc& component) {
  const int32_t longer = std::max(component.width, component.height);
  const int32_t shorter = std::min(component.width, component.height);
  return longer < kDriftSide && shorter >= 3 * longer / 4 && component.twicePixels >= 6 * longer * shorter / 4;
}

int32_t BuildTemplate(IPWState* state, TcContext* context, const TcComponentDesc& component, bool rows, bool strict,
                      TcTemplateItem** main, TcTemplateItem** alternative) {
  const TcRun* runs = rows ? component.rows : component.columns;
  std::vector<Line> lines;
  SplitLines(runs, lines);
  TemplateBuilder builder(state, context, lines, TolerancesOf(runs), strict);
  if (const int32_t code = builder.Build(main)) return code;
  if (DriftTracked(component)) MarkDrift(*main);
  return Alternative(state, context, *main, alternative);
}

// The transposed run list: each column's runs from the bottom up, the columns left to right.
int32_t Transpose(IPWState* state, TcContext* context, const TcComponentDesc& component, TcRun** out) {
  const int32_t width = component.width;
  if (context->scanCount < width + 1) {
    tcFreeRingBlock(state, context->columnHeads);
    tcFreeRingBlock(state, context->columnTails);
    context->scanCount = 0;
    const size_t bytes = sizeof(TcRun*) * (static_cast<size_t>(width) + 1);
    context->columnHeads = static_cast<TcRun**>(tcAllocRingBlock(state, context, bytes, tcRelocatePointerArray));
    context->columnTails = static_cast<TcRun**>(tcAllocRingBlock(state, context, bytes, tcRelocatePointerArray));
    if (!context->columnHeads || !context->columnTails) return kDgpNoMemory;
    context->scanCount = width + 1;
  }
  std::fill_n(context->columnHeads, width, nullptr);
  std::fill_n(context->columnTails, width, nullptr);
  const int32_t boxLeft = 1 - width;
  int32_t y = component.height - 1;
  uint64_t tag = component.rows ? component.rows->rowTag : 0;
  for (const TcRun* run = component.rows; run; run = run->next) {
    if (run->rowTag != tag) {
      tag = run->rowTag;
      y -= 2;
    }
    for (int32_t x = run->start; x <= run->end; x += 2) {
      const int32_t column = (x - boxLeft) / 2;
      TcRun* open = context->columnTails[column];
      if (open && open->start == y + 2) {
        open->start = static_cast<int16_t>(y);
        continue;
      }
      TcRun* fresh = nullptr;
      if (const int32_t code = PoolTake(state, context->runPool, &fresh)) return code;
      *fresh = TcRun{nullptr, static_cast<int16_t>(y), static_cast<int16_t>(y),
                     column % 2 ? kTcOtherRowTag : kTcBottomRowTag};
      (open ? open->next : context->columnHeads[column]) = fresh;
      context->columnTails[column] = fresh;
    }
  }
  TcRun** tail = out;
  *out = nullptr;
  for (int32_t column = 0; column < width; ++column) {
    if (!context->columnHeads[column]) continue;
    *tail = context->columnHeads[column];
    tail = &context->columnTails[column]->next;
  }
  return kDgpOk;
}

// A foot: one degenerate run under each run of the first line, standing for one line more at the start.
int32_t Foot(IPWState* state, TcContext* context, TcRun* runs, TcRun** out) {
  *out = runs;
  if (!runs) return kDgpOk;
  TcRun** tail = out;
  for (const TcRun* run = runs; run && run->rowTag == runs->rowTag; run = run->next) {
    TcRun* item = nullptr;
    if (const int32_t code = PoolTake(state, context->runPool, &item)) return code;
    const auto middle = static_cast<int16_t>((run->start + run->end) / 2);
    *item = TcRun{nullptr, middle, middle, kTcOtherRowTag};
    *tail = item;
    tail = &item->next;
  }
  *tail = runs;
  return kDgpOk;
}

// Gives back the items in front of `rest` (a foot) or a whole list (rest null).
void GiveUntil(IPWState* state, TcContext* context, TcRun* runs, const TcRun* rest) {
  while (runs && runs != rest) {
    TcRun* next = runs->next;
    PoolGive(state, context->runPool, runs);
    runs = next;
  }
}

void ComputeFeatures(TcComponentDesc& component) {
  const int32_t w = component.width;
  const int32_t h = component.height;
  TcFeatures& features = component.features;
  features.extent = std::max(w, h);
  std::vector<Line> rows;
  SplitLines(component.rows, rows);
  const Profile horizontal = Measure(rows, w, true);
  const std::vector<Line> columns = ColumnLines(component.columns);
  const Profile vertical = Measure(columns, h, false);
  component.signatureA = horizontal.signatureA;
  component.signatureB = horizontal.signatureB;
  const int32_t fullThreshold = 3 * w * h / 4;
  features.fullRowSum = horizontal.fullSum;
  features.fullRows = horizontal.fullSum >= fullThreshold;
  features.fullColumnSum = vertical.fullSum;
  features.fullColumns = vertical.fullSum >= fullThreshold;
  features.slant = horizontal.slant - vertical.slant;
  features.rowBalance = (h > 2 ? 2 * horizontal.balance / (h - 2) : 0) + 2 * w;
  features.columnBalance = (w > 2 ? -(2 * vertical.balance) / (w - 2) : 0) + 2 * h;
  features.strokeWidth = 0;
  if (features.extent >= kStrokeExtent) return;
  std::array<int32_t, kStrokeExtent + 1> histogram{};
  for (const TcRun* list : {component.rows, component.columns}) {
    for (const TcRun* run = list; run; run = run->next) ++histogram[std::min(RunPixels(*run), kStrokeExtent)];
  }
  const int32_t pixels = component.twicePixels / 2;
  int32_t mass = 0;
  int32_t number = 0;
  for (int32_t length = 0; length <= kStrokeExtent && mass < pixels; ++length) {
    mass += length * histogram[length];
    number += histogram[length];
  }
  features.strokeWidth = number ? 8 * mass / number : 0;
}

// The state of one template pass.
struct Drift {
  int32_t rightOffset = 0;
  int32_t rightChange = 0;
  int32_t leftOffset = 0;
  int32_t leftChange = 0;
  int32_t* rightSum;
  int32_t* leftSum;

  void Track(int32_t offset, int32_t& last, int32_t& change, int32_t* sum) {
    if (offset == last) return;
    *sum += std::abs(change + last - offset);
    change = last - offset;
    last = offset;
  }
  void Right(int32_t offset) { Track(offset, rightOffset, rightChange, rightSum); }
  void Left(int32_t offset) { Track(offset, leftOffset, leftChange, leftSum); }
};

bool WidthHolds(const TcRun& run, uint16_t kind, uint16_t shift, uint16_t wideBit) {
  const int32_t code = kind >> shift & kTcWidthCodeMask;
  const int32_t pixels = RunPixels(run);
  if (code) return pixels == code;
  if (kind & wideBit) return pixels >= 3;
  return true;
}

// Whether a run list passes a template: every item finds what it wants and no run is left over.
bool MatchTemplate(const TcTemplateItem* items, const TcRun* runs, uint64_t mask, bool strict, Drift& drift) {
  const TcRun* q = runs;
  const auto tagOf = [mask](const TcRun* run) { return run->rowTag ^ mask; };
  for (const TcTemplateItem* item = items; item; item = item->next) {
    const uint64_t middle = item->kind & kTcItemOddRow ? kTcOtherRowTag : kTcBottomRowTag;
    const bool here = q && tagOf(q) == middle;
    const uint16_t type = item->kind & kTcItemTypeMask;
    if (type == kTcItemCover) {
      if (!here || q->start > item->outerRight || q->end < item->outerLeft) continue;
      if (item->outerLeft > q->start || q->end > item->outerRight) return false;
      if (item->kind & kTcTrackRight) drift.rightOffset = q->end - item->referenceEnd;
      if (q->start >= item->limit) {
        const TcRun* last = q;
        while (q && tagOf(q) == middle && q->start >= item->limit) {
          last = q;
          q = q->next;
        }
        if (item->kind & kTcTrackLeft) drift.leftOffset = last->start - item->referenceStart;
      }
      continue;
    }
    if (!here) return false;
    if (type == kTcItemGap) {
      if (q->start < item->outerLeft || q->start > item->innerLeft || q->end < item->innerRight ||
          q->end > item->outerRight) {
        return false;
      }
      continue;
    }
    if (type == kTcItemSingle) {
      if (item->outerLeft > q->start || q->end > item->outerRight) return false;
      const int32_t width = RunPixels(*q);
      const int32_t reference = (item->referenceEnd - item->referenceStart) / 2 + 1;
      if (strict && !ThinWidthsAgree(width, reference)) return false;
      if (q->start <= item->innerLeft && q->end >= item->innerRight) {
        if (item->kind & kTcTrackRight) drift.Right(q->end - item->referenceEnd);
        if (item->kind & kTcTrackLeft) drift.Left(q->start - item->referenceStart);
        q = q->next;
        continue;
      }
    }
    // A run group: its first run ends in the right window, its last starts in the left one.
    if (q->end < item->innerRight || q->end > item->outerRight) return false;
    if (!WidthHolds(*q, item->kind, kTcFirstWidthShift, kTcFirstWide)) return false;
    if (item->kind & kTcTrackRight) drift.Right(q->end - item->referenceEnd);
    const TcRun* last = q;
    for (const TcRun* next = q->next; next && tagOf(next) == middle && next->start >= item->outerLeft;
         next = next->next) {
      last = next;
    }
    if (last->start < item->outerLeft || last->start > item->innerLeft) return false;
    if (!WidthHolds(*last, item->kind, kTcLastWidthShift, kTcLastWide)) return false;
    if (item->kind & kTcTrackLeft) drift.Left(last->start - item->referenceStart);
    q = last->next;
  }
  return q == nullptr;
}

struct Window {
  int32_t widthLow;
  int32_t widthHigh;
  int32_t heightLow;
  int32_t heightHigh;
  int32_t strokeWidth;
};

Window WindowOf(const TcClass& klass) {
  if (klass.group) {
    const TcMergeGroup& group = *klass.group;
    return {group.widthLow, group.widthHigh, group.heightLow, group.heightHigh, group.strokeWidth};
  }
  return {klass.widthLow, klass.widthHigh, klass.heightLow, klass.heightHigh, klass.features.strokeWidth};
}

bool InMergeRing(const TcClass* mapClass, const TcClass* candidate) {
  if (candidate == mapClass) return true;
  if (!mapClass->ringNext) return false;
  for (const TcClass* member = mapClass->ringNext; member != mapClass; member = member->ringNext) {
    if (member == candidate) return true;
  }
  return false;
}

// One direction of the template test. A component whose balance runs ahead of the class's by a line is matched
// against the template for one line more at the start, one that falls behind with a foot line of its own.
struct TemplatePass {
  const TcTemplateItem* main;
  const TcTemplateItem* alternative;
  const TcRun* runs;
  const TcRun* runsWithFoot;
  int32_t size;       // the component's lines
  int32_t classSize;  // the class's lines
  int32_t balanceLead;

  bool Passes(bool strict, int32_t* rightSum, int32_t* leftSum) const {
    Drift drift{0, 0, 0, 0, rightSum, leftSum};
    bool passed;
    if (size >= classSize && balanceLead >= kBalanceShift) {
      passed = MatchTemplate(alternative, runs, kFlipTags, strict, drift);
    } else if (size <= classSize && -balanceLead > kBalanceShift - 1) {
      passed = MatchTemplate(main, runsWithFoot, kFlipTags, strict, drift);
    } else {
      passed = MatchTemplate(main, runs, 0, strict, drift);
    }
    const int32_t limit = 3 * size / 4;
    return passed && *rightSum <= limit && *leftSum <= limit;
  }
};

bool Accepts(const TcContext& context, const TcClass& klass, const TcComponentDesc& component) {
  const int32_t w = component.width;
  const int32_t h = component.height;
  const int32_t W = klass.width;
  const int32_t H = klass.height;
  const bool mapping = context.mapBuilding;
  if (std::min(w, h) < kSmallSide) {
    if (mapping ? (W != w || H != h) : ((w < kSmallSide && W > w) || (h < kSmallSide && H > h))) return false;
  }
  if (!klass.group) {
    const int64_t shorter = std::min(W, H);
    const int64_t longer = std::max(W, H);
    if (shorter > kDenseSide && longer / shorter < kDenseAspect) {
      const int64_t area = int64_t{W} * H;
      const int64_t difference = std::llabs(int64_t{component.twicePixels} * area - int64_t{klass.twicePixels} * w * h);
      if (difference > area * 7 * w * h / 20) return false;
    }
  }
  const Window window = WindowOf(klass);
  if (window.widthLow > component.widthLow || component.widthHigh > window.widthHigh ||
      window.heightLow > component.heightLow || component.heightHigh > window.heightHigh) {
    return false;
  }
  if (std::abs(component.features.strokeWidth - window.strokeWidth) >= kStrokeTolerance) return false;
  if (std::abs(klass.features.slant - component.features.slant) > std::max(W, H) / 2) return false;
  if (component.features.extent < kProfileExtent) {
    if (component.features.fullRows || klass.features.fullRows) {
      if ((w < W && component.features.fullRowSum > klass.features.fullRowSum) ||
          (w > W && component.features.fullRowSum < klass.features.fullRowSum)) {
        return false;
      }
    }
    if (component.features.fullColumns || klass.features.fullColumns) {
      if ((h < H && component.features.fullColumnSum > klass.features.fullColumnSum) ||
          (h > H && component.features.fullColumnSum < klass.features.fullColumnSum)) {
        return false;
      }
    }
  }
  if (mapping && component.mapClass && InMergeRing(component.mapClass, &klass)) return false;
  const bool strict = context.lossyParameter == 1 && StrictShape(w, h) && StrictShape(W, H);
  int32_t rightSum = 0;
  int32_t leftSum = 0;
  const TcFeatures& mine = component.features;
  const TcFeatures& theirs = klass.features;
  const TemplatePass rows{klass.templateA,
                          klass.templateA2,
                          component.rows,
                          component.rowsWithFoot,
                          h,
                          H,
                          mine.columnBalance - theirs.columnBalance};
  const TemplatePass columns{klass.templateB,
                             klass.templateB2,
                             component.columns,
                             component.columnsWithFoot,
                             w,
                             W,
                             mine.rowBalance - theirs.rowBalance};
  return rows.Passes(strict, &rightSum, &leftSum) && columns.Passes(strict, &rightSum, &leftSum);
}

const TcClass* FindClass(TcContext* context, const TcComponentDesc& component) {
  bool largeTried = false;
  for (const auto& [dw, dh] : kSizeOffsets) {
    const int32_t w = component.width + dw;
    const int32_t h = component.height + dh;
    const TcClass* candidates = nullptr;
    if (w >= 1 && w < kTcBucketSide && h >= 1 && h < kTcBucketSide) {
      candidates = *tcBucket(context, w, h);
    } else if (!largeTried) {
      largeTried = true;
      candidates = context->largeClasses;
    }
    for (const TcClass* klass = candidates; klass; klass = klass->bucketNext) {
      if (Accepts(*context, *klass, component)) return klass;
    }
  }
  return nullptr;
}

void SetWindow(TcClass& klass) {
  const int32_t tolerance = std::min(std::max(klass.width, klass.height), kMaxTolerance);
  klass.widthLow = klass.width - tolerance;
  klass.widthHigh = klass.width + tolerance;
  klass.heightLow = klass.height - tolerance;
  klass.heightHigh = klass.height + tolerance;
}

// The size window and the two templates of a class, from the component that it is made of.
int32_t BuildTemplates(IPWState* state, TcContext* context, const TcComponentDesc& component, TcClass& klass) {
  SetWindow(klass);
  const bool strict = context->lossyParameter == 1 && StrictShape(component.width, component.height);
  if (const int32_t code =
          BuildTemplate(state, context, component, true, strict, &klass.templateA, &klass.templateA2)) {
    return code;
  }
  return BuildTemplate(state, context, component, false, strict, &klass.templateB, &klass.templateB2);
}

int32_t CreateLossyClass(IPWState* state, TcContext* context, const TcComponentDesc& component, TcClass** out) {
  if (const int32_t code = tcCreateClass(state, context, component, out)) return code;
  return BuildTemplates(state, context, component, **out);
}

}  // namespace

int32_t tcPrepareLossyClass(IPWState* state, TcContext* context, TcClass* klass) {
  TcComponentDesc component;
  component.width = klass->width;
  component.height = klass->height;
  component.twicePixels = klass->twicePixels;
  component.runCount = klass->runCount;
  component.rows = klass->runs;
  int32_t code = Transpose(state, context, component, &component.columns);
  if (!code) {
    ComputeFeatures(component);
    klass->features = component.features;
    klass->signatureA = component.signatureA;
    klass->signatureB = component.signatureB;
    klass->memberCount = 1;
    code = BuildTemplates(state, context, component, *klass);
  }
  GiveUntil(state, context, component.columns, nullptr);
  return code;
}

void tcFreeTemplates(IPWState* state, TcContext* context, TcClass* klass) {
  for (TcTemplateItem** items : {&klass->templateA, &klass->templateA2, &klass->templateB, &klass->templateB2}) {
    GiveItems(state, context, *items);
    *items = nullptr;
  }
}

int32_t tcOnComponentLossy(IPWState* state, void* user, int32_t left, int32_t top, int32_t width, int32_t height,
                           int32_t pixelCount, int32_t runCount, TcRun* runs) {
  auto* context = static_cast<TcContext*>(user);
  TcComponentDesc component;
  component.width = width;
  component.height = height;
  component.runCount = runCount;
  TcClass* mapClass = context->mapBuilding ? context->mapMatch : nullptr;
  if (mapClass) {
    const Window window = WindowOf(*mapClass);
    const bool grouped = mapClass->group != nullptr;
    component.widthLow = grouped ? window.widthLow : mapClass->width;
    component.widthHigh = grouped ? window.widthHigh : mapClass->width;
    component.heightLow = grouped ? window.heightLow : mapClass->height;
    component.heightHigh = grouped ? window.heightHigh : mapClass->height;
    component.twicePixels = mapClass->twicePixels;
    component.mapClass = mapClass;
  } else {
    component.widthLow = component.widthHigh = width;
    component.heightLow = component.heightHigh = height;
    tcCenterRuns(runs, left, width);
    component.twicePixels = 2 * pixelCount;
    component.left = left - kTcPageFrame;
    component.top = top - kTcPageFrame;
  }
  component.rows = runs;
  int32_t code = Foot(state, context, runs, &component.rowsWithFoot);
  if (!code) code = Transpose(state, context, component, &component.columns);
  if (!code) code = Foot(state, context, component.columns, &component.columnsWithFoot);
  if (!code) {
    ComputeFeatures(component);
    if (mapClass) {
      component.features = mapClass->features;
      component.signatureA = mapClass->signatureA;
      component.signatureB = mapClass->signatureB;
      if (mapClass->group) component.features.strokeWidth = mapClass->group->strokeWidth;
    }
    const TcClass* found = FindClass(context, component);
    if (mapClass) {
      context->mapMatch = const_cast<TcClass*>(found);
    } else {
      TcClass* klass = const_cast<TcClass*>(found);
      if (klass) {
        ++klass->memberCount;
      } else {
        code = CreateLossyClass(state, context, component, &klass);
      }
      if (!code) code = tcPlaceInstance(state, context, component, *klass);
    }
  }
  GiveUntil(state, context, component.rowsWithFoot, runs);
  GiveUntil(state, context, component.columnsWithFoot, component.columns);
  GiveUntil(state, context, component.columns, nullptr);
  return code;
}

int32_t tcCompressLossy(IPWState* state, uint8_t* origin, int32_t framedWidth, int32_t framedHeight,
                        int32_t bytesPerLine, TcContext* context, int32_t parameter, int32_t tag,
                        uint8_t** bufferAddress, int32_t* sizeAddress, int32_t* lengthOut) {
  if (!lengthOut) return kDgpBadParameter;
  if (const int32_t code = tcRunPass(state, origin, framedWidth, framedHeight, bytesPerLine, context, false, parameter,
                                     tag, bufferAddress, sizeAddress, tcOnComponentLossy)) {
    return code;
  }
  return tcFinishLossy(state, context, lengthOut);
}

}  // namespace velmora

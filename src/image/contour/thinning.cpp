#include "image/contour/thinning.h"

#include <bitset>

#include "image/contour/bit_access.h"
#include "image/contour/holes.h"
#include "image/contour/kontur.h"
#include "image/contour/outline_walk.h"
#include "image/image_rows.h"

namespace velmora {
namespace {

constexpr int kMaxThinnedHoles = 100;

class Peeler {
 public:
  Peeler(PixelRows bits, const RECT& clip, const ByteTable& table) : bits_(bits), clip_(clip), table_(table) {}

  int Changed() const { return changed_; }

  void PeelObject(POINT& start, bool keep_start) {
    POINT anchor = start;
    uint8_t code_before = Code(anchor);
    while (const std::optional<int> earlier_run_end = PeelAround(anchor)) {
      anchor.x = RunStartLeft(bits_[anchor.y], *earlier_run_end, clip_.left);
      code_before = Code(anchor);
    }
    const bool left_as_line_end = BitCountTable[Code(anchor)] == 1 && table_[code_before];
    if (!keep_start && left_as_line_end) ClearRowBit(bits_[anchor.y], anchor.x);
    start = RunStartNear(anchor).value_or(start);
  }

  void PeelHole(POINT& start) {
    ChainCode previous = ChainCode::Up;
    WalkOutline(WhiteRegion{bits_, clip_}, ClosingAtRunStart(start.x, start.y), [&](OutlineStep step) {
      if (step.direction != TurnedLeft(previous)) RemoveIfMarked(step.Outside());
      previous = step.direction;
      return true;
    });
    start.x = std::max(FindLastBlackEnd(bits_[start.y], clip_.left, start.x), clip_.left);
  }

 private:
  bool IsBlack(POINT pixel) const { return BlackRegion{bits_, clip_}.Holds(pixel); }
  uint8_t Code(POINT pixel) const { return NeighbourCode(bits_, pixel.x, pixel.y, clip_); }

  void RemoveIfMarked(POINT pixel) {
    if (!IsBlack(pixel)) return;
    const uint8_t removed = table_[Code(pixel)] & PixelMask(pixel.x);
    bits_[pixel.y][pixel.x >> 3] &= ~removed;
    changed_ |= removed;
  }

  // The anchor stays, since the walk has to come back to it. A walk that finds the object further left in the anchor's
  // row is given up, and the end of that run returned.
  std::optional<int> PeelAround(POINT anchor) {
    std::optional<int> earlier_run_end;
    ChainCode previous = ChainCode::Up;
    WalkOutline(BlackRegion{bits_, clip_}, ClosingAtRunStart(anchor.x, anchor.y), [&](OutlineStep step) {
      const POINT pixel = step.Inside();
      if (step.direction == ChainCode::Down && pixel.y == anchor.y && step.corner.x < anchor.x) {
        SetRowBit(bits_[pixel.y], pixel.x);  // the step along its top edge may just have removed it
        earlier_run_end = step.corner.x;
        return false;
      }
      if (step.direction != TurnedRight(previous) && !AlongKeptEdge(step, anchor)) RemoveIfMarked(pixel);
      previous = step.direction;
      return true;
    });
    return earlier_run_end;
  }

  // The walk starts along the anchor's top edge and may run round its right and bottom edges: the anchor is kept on
  // those steps, or the walk could not come back to it. Coming up its left edge at the end of the walk, it is tested
  // like any other pixel.
  static bool AlongKeptEdge(const OutlineStep& step, POINT anchor) {
    const POINT end = step.corner;
    const bool top = step.direction == ChainCode::Right && end.y == anchor.y && end.x == anchor.x + 1;
    const bool right = step.direction == ChainCode::Down && end.y == anchor.y + 1 && end.x == anchor.x + 1;
    const bool bottom = step.direction == ChainCode::Left && end.y == anchor.y + 1 && end.x == anchor.x;
    return top || right || bottom;
  }

  // Where the next pass can start: the anchor or, if that is gone, a run that touched it.
  std::optional<POINT> RunStartNear(POINT anchor) const {
    for (const POINT offset : {POINT{0, 0}, {1, 0}, {-1, -1}, {0, -1}, {1, -1}, {-1, 1}, {0, 1}, {1, 1}}) {
      const POINT pixel = anchor + offset;
      if (IsBlack(pixel)) return POINT{RunStartLeft(bits_[pixel.y], pixel.x, clip_.left), pixel.y};
    }
    return std::nullopt;
  }

  PixelRows bits_;
  RECT clip_;
  const ByteTable& table_;
  int changed_ = 0;
};

bool IsLineEnd(ConstPixelRows bits, POINT pixel, const RECT& clip) {
  return BitCountTable[NeighbourCode(bits, pixel.x, pixel.y, clip)] <= 1;
}

}  // namespace

int ThinPass(PixelRows bits, POINT& start, ThinOutline outline, const RECT& clip, const ByteTable& table,
             bool keep_start) {
  if (!Contains(clip, start)) return 0;
  Peeler peeler(bits, clip, table);
  if (outline == ThinOutline::Object) {
    peeler.PeelObject(start, keep_start);
  } else {
    peeler.PeelHole(start);
  }
  return peeler.Changed();
}

int Vekony(PixelRows bits, POINT& start, ThinOutline outline, const RECT& clip, bool spurs_only) {
  return ThinPass(bits, start, outline, clip, spurs_only ? ThinSpurTable : ThinDeleteTable, spurs_only);
}

int Thinning(CImage& image, POINT& start, ThinOutline outline, const RECT& clip, const ByteTable& table) {
  return ThinPass(RowsOf(image), start, outline, clip, table, true);
}

int Vekonyitas(PixelRows bits, PixelRows scratch, const RECT& clip, std::span<POINT> holes, int& hole_count,
               POINT& start, bool prune) {
  if (konturtkeszit(bits, scratch, clip, start.x, start.y) != 0) return 1;
  if (lyukelem(bits, scratch, clip, holes, TinyHoles::Fill, hole_count) != 0) return 1;
  if (prune) Vekony(bits, start, ThinOutline::Object, clip, true);

  std::bitset<kMaxThinnedHoles> settled;
  for (bool changed = true; changed;) {
    changed = Vekony(bits, start, ThinOutline::Object, clip, false) != 0;
    for (int i = 0; i < std::min(hole_count, kMaxThinnedHoles); ++i) {
      if (settled[i]) continue;
      settled[i] = Vekony(bits, holes[i], ThinOutline::Hole, clip, false) == 0;
      changed = changed || !settled[i];
    }
  }
  return 0;
}

POINT VKeres(ConstPixelRows bits, int x, int y, const RECT& clip) {
  std::optional<POINT> found;
  Kontur1x(bits, x, y, clip, [&](const OutlineStep& step) {
    const bool line_end = IsLineEnd(bits, step.Inside(), clip);
    if (line_end || (!found && step.direction == ChainCode::Right)) found = step.Inside();
    return line_end;
  });
  return found.value_or(POINT{-1, -1});
}

int VKeres2(ConstPixelRows bits, int x, int y, const RECT& clip, std::span<POINT> ends) {
  size_t count = 0;
  Kontur1x(bits, x, y, clip, [&](const OutlineStep& step) {
    const POINT pixel = step.Inside();
    if (!IsLineEnd(bits, pixel, clip) || (count > 0 && pixel == ends[count - 1])) return false;
    if (count == ends.size()) return true;
    ends[count++] = pixel;
    return false;
  });
  return static_cast<int>(count);
}

}  // namespace velmora

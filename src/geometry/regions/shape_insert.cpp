// Adding a rectangle to a region, either exactly or so that the region stays one stack of bands.
#include "geometry/regions/shape.h"

namespace velmora {
namespace {

// Rectangles that touch side by side are not apart: they fuse.
bool ColumnsApart(const RECT& a, const RECT& b) { return a.right < b.left || b.right < a.left; }

bool SpansColumnsOf(const RECT& wide, const RECT& narrow) {
  return wide.left <= narrow.left && narrow.right <= wide.right;
}

bool OverhangsBothSidesOf(const RECT& wide, const RECT& narrow) {
  return wide.left < narrow.left && narrow.right < wide.right;
}

// The columns of `r` over other rows.
RECT Band(const RECT& r, int top, int bottom) { return {r.left, top, r.right, bottom}; }

// Fills the rows of a gap from the left edge of one rectangle to the right edge of the other: of `preferred` and
// `other` in this order, unless that would be inside out.
RECT Bridge(const RECT& preferred, const RECT& other, int top, int bottom, int min_left, int max_right) {
  const RECT bridge = preferred.left <= other.right ? RECT{preferred.left, top, other.right, bottom}
                                                    : RECT{other.left, top, preferred.right, bottom};
  const RECT limited{std::max(bridge.left, min_left), top, std::min(bridge.right, max_right), bottom};
  return limited.left < limited.right ? limited : bridge;
}

}  // namespace

void DROX_Shape::Insert(RECT r, bool pizza, int min_left, int max_right) {
  if (r.top == r.bottom || r.left == r.right) return;
  EditRects();
  if (pizza) {
    InsertIntoStack(r, min_left, max_right);
  } else {
    InsertDisjointly(r, false);
  }
}

// Makes `r` the first rectangle, if the region has none yet.
bool DROX_Shape::StartWith(const RECT& r) {
  if (!set_.rects.empty() && !IsEmpty(set_.bound)) return false;
  Place(r);
  set_.bound = r;
  reduced_ = true;
  return true;
}

void DROX_Shape::NoteContinuation(const RECT& a, const RECT& b) {
  if (SameColumns(a, b)) reduced_ = false;
}

void DROX_Shape::InsertDisjointly(RECT r, bool nested) {
  if (r.top == r.bottom || r.left == r.right || StartWith(r)) return;
  std::vector<RECT>& rects = set_.rects;
  const int old_bottom = set_.bound.bottom;
  set_.bound = BoundingBox(set_.bound, r);

  if (old_bottom <= r.top) {
    if (old_bottom == r.top) NoteContinuation(r, rects.back());
    return Place(r);
  }
  if (r.bottom == rects.front().top) NoteContinuation(r, rects.front());

  // The nested insertions reallocate the list, so the walk holds an index and a copy.
  for (size_t i = 0; i < rects.size(); ++i) {
    const RECT listed = rects[i];
    if (listed.top >= r.bottom) return Place(r);
    if (listed.bottom <= r.top) continue;
    if (r.top <= listed.top) return InsertOverTopOf(i, r);
    InsertWithinRowsOf(i, Band(r, r.top, std::min(r.bottom, listed.bottom)));
    if (r.bottom <= listed.bottom) return;
    r.top = listed.bottom;
  }

  if (rects.back().bottom == r.top && SameColumns(rects.back(), r)) {
    rects.back().bottom = r.bottom;
  } else {
    Place(r);
    if (!nested) Reduce(false);
  }
}

// `r` starts at or above the listed rectangle, which is the first to share rows with it.
void DROX_Shape::InsertOverTopOf(size_t index, const RECT& r) {
  const RECT listed = set_.rects[index];
  const RECT above = Band(r, r.top, listed.top);
  const RECT fused = Band(BoundingBox(r, listed), listed.top, std::min(r.bottom, listed.bottom));
  const bool ends_within = r.bottom < listed.bottom;
  if (ends_within && SpansColumnsOf(listed, r) && !SameColumns(listed, r)) return InsertDisjointly(above, true);

  EraseAt(index);
  if (ColumnsApart(listed, r)) {
    // It was only taken out so that the walk gets past it.
    InsertDisjointly(r, true);
    AddRectToShapeComputeBRect(listed);
  } else if (ends_within && SameColumns(listed, r)) {
    InsertDisjointly(Band(r, r.top, listed.bottom), true);
  } else if (ends_within) {
    if (SpansColumnsOf(r, listed)) {
      InsertDisjointly(r, true);
    } else {
      InsertDisjointly(above, true);
      InsertDisjointly(fused, true);
    }
    AddRectToShapeComputeBRect(Band(listed, r.bottom, listed.bottom));
  } else if (SpansColumnsOf(r, listed)) {
    InsertDisjointly(r, true);
  } else {
    if (above.top < above.bottom) AddRectToShapeComputeBRect(above);
    InsertDisjointly(fused, true);
    InsertDisjointly(Band(r, listed.bottom, r.bottom), true);
  }
}

// `r` starts below the top of the listed rectangle and does not reach beyond its bottom.
void DROX_Shape::InsertWithinRowsOf(size_t index, const RECT& r) {
  const RECT listed = set_.rects[index];
  if (SameColumns(listed, r)) return;
  set_.rects[index].bottom = r.top;
  if (ColumnsApart(listed, r)) {
    // It was only shortened so that the walk gets past it.
    InsertDisjointly(r, true);
    const auto shortened = std::ranges::find(set_.rects, Band(listed, listed.top, r.top));
    if (shortened != set_.rects.end()) shortened->bottom = listed.bottom;
    reduced_ = false;
  } else {
    InsertDisjointly(Band(BoundingBox(r, listed), r.top, r.bottom), true);
    if (r.bottom < listed.bottom) Place(Band(listed, r.bottom, listed.bottom));
  }
}

void DROX_Shape::InsertIntoStack(const RECT& r, int min_left, int max_right) {
  MakePizzaBox();
  if (StartWith(r)) return;
  const int old_bottom = set_.bound.bottom;
  set_.bound = BoundingBox(set_.bound, r);
  if (old_bottom <= r.top) {
    StackBelow(r, min_left, max_right);
  } else if (r.bottom <= set_.rects.front().top) {
    StackAbove(r, min_left, max_right);
  } else {
    WidenBands(r);
  }
}

void DROX_Shape::MakePizzaBox() {
  if (IsPizzaBox()) return;
  DROX_Shape stack;
  for (const RECT& r : set_.rects) stack.Insert(r, true);
  SetShape(stack.set_);
}

// A gap is closed by stretching the narrower of the two over it, or else by a bridge.
void DROX_Shape::StackBelow(RECT r, int min_left, int max_right) {
  RECT& last = set_.rects.back();
  if (SameColumns(last, r)) {
    last.bottom = r.bottom;
    return;
  }
  const bool last_starts_first = last.left < r.left;
  if (OverhangsBothSidesOf(last, r)) {
    r.top = last.bottom;
  } else if (!last_starts_first && last.right < r.right) {
    last.bottom = r.top;
  } else if (last.bottom != r.top) {
    Place(last_starts_first ? Bridge(r, last, last.bottom, r.top, min_left, max_right)
                            : Bridge(last, r, last.bottom, r.top, min_left, max_right));
  }
  Place(r);
}

void DROX_Shape::StackAbove(RECT r, int min_left, int max_right) {
  RECT& first = set_.rects.front();
  if (SameColumns(first, r)) {
    first.top = r.top;
    return;
  }
  if (OverhangsBothSidesOf(first, r) || (first.left >= r.left && first.right < r.right)) {
    r.bottom = first.top;
  } else if (first.top != r.bottom) {
    Place(Bridge(first, r, r.bottom, first.top, min_left, max_right));
  }
  Place(r);
}

// Widens each band to take in `r` over the rows that they share; the other rows of `r` become bands of their own.
void DROX_Shape::WidenBands(RECT r) {
  std::vector<RECT>& bands = set_.rects;
  for (size_t i = 0; i < bands.size(); ++i) {
    const RECT band = bands[i];
    if (band.bottom <= r.top) continue;
    NoteContinuation(r, band);
    const RECT widened = Band(BoundingBox(r, band), std::max(r.top, band.top), std::min(r.bottom, band.bottom));
    if (band.top < r.top) {
      bands[i].bottom = r.top;
      Place(widened);
    } else {
      bands[i] = widened;
      if (i == 0 && r.top < band.top) Place(Band(r, r.top, band.top));
    }
    if (r.bottom < band.bottom) Place(Band(band, r.bottom, band.bottom));
    if (r.bottom <= band.bottom) return;
    r.top = band.bottom;
  }

  const RECT last = bands.back();
  r.top = last.bottom;
  if (r.left >= last.right) r.left = last.left;
  if (r.right <= last.left) r.right = last.right;
  NoteContinuation(r, last);
  Place(r);
}

}  // namespace velmora

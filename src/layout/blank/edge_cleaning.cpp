/*
 * Removes two kinds of dirt from a 1-bit image. EraseBorderLines searches narrow strips along the
 * four sides for long lines and clears them strip by strip. EraseEdgeObjects first maps where a
 * band is speckled, then lets EdgeObjectMarker walk the contour tree and toggle the outlines of
 * unwanted objects in a separate image. The band itself is cleared only after that walk.
 */
#include "layout/blank/edge_cleaning.h"

#include "geometry/rect.h"
#include "image/contour/contours.h"
#include "image/contour/mark_rendering.h"
#include "image/image_rows.h"
#include "imaging/binarize/threshold.h"
#include "imaging/despeckle/despeckle.h"
#include "imaging/filters/morphology.h"
#include "imaging/lines/found_line.h"
#include "imaging/lines/line_search.h"

namespace velmora {
namespace {

constexpr int kStripPart = 20;  // of the image, in which border lines are looked for
constexpr int kEraseMargin = 2;
// One pixel of the noise map stands for 8 by 8 pixels of the band.
constexpr int kNoiseMapScale = 8;

void EraseLine(CImage& image, const RECLINE& line, bool vertical) {
  const Stretch course = {InImage({line.x1, line.y1}, vertical), InImage({line.x2, line.y2}, vertical)};
  // A line that drifts across at least as far as it runs along is left alone, as the loop below
  // takes one slice for each step along.
  if (course.Length() <= std::abs(course.end.y - course.start.y)) return;
  const ImageWriteLock writing(image);
  if (!writing) return;
  // A width of 5 gives 3 + 2 = 5, so each slice clears 10 pixels across the course.
  const int reach = (line.width + 1) / 2 + kEraseMargin;
  for (int along = course.start.x; along < course.end.x; ++along) {
    const int across = course.CoarseAcrossAt(along);
    const RECT slice = {along, across - reach, along + 1, across + reach};
    const RECT erased = Intersection(vertical ? Transposed(slice) : slice, image.Bounds());
    ClearRectBits(image.Row(0), image.Stride(), erased.left, erased.top, Width(erased), Height(erased));
  }
}

// Black where the band is speckled; `mask` stays without pixels when it is clean.
RECERR MakeNoiseMask(const CImage& band, bool high_resolution, bool dithering, CImage& mask) {
  const ImagePtr copy = band.Copy();
  if (!copy) return GetImgErrorCode();
  ImagePtr noise_map;
  RETURN_IF_FAILED(DespeckleEx(copy.get(), &noise_map, high_resolution, dithering, false));
  // The mask then has no bitmap, which LiesInNoise takes as no noise anywhere.
  if (!noise_map) return REC_OK;
  CImage noisy;
  // The inversion turns the speckled cells black, as LiesInNoise looks for set bits. The
  // dilatation then adds the eight neighbours of each such cell.
  if (!ImageCutThreshold(&noisy, noise_map.get(), 1, nullptr) || !noisy.InvertRect(nullptr)) return GetImgErrorCode();
  ImgDilatation8N(&noisy, 1);
  const SIZE size = band.GetSize();
  // Whole cells only: a band of 300 by 100 pixels uses 37 by 12 cells, which are stretched to the
  // band's size. A band less than 8 pixels deep has no cell and gets no mask.
  const RECT covered = Intersection({0, 0, size.cx / kNoiseMapScale, size.cy / kNoiseMapScale}, noisy.Bounds());
  return ImgResult(IsEmpty(covered) || mask.GetImageArea(&noisy, &covered, &size));
}

// Marks the row spans of the objects that are to go.
class EdgeObjectMarker {
 public:
  // The inner rectangle leaves out a thirtieth of an inch on each side, 10 pixels at 300 dpi.
  EdgeObjectMarker(const CImage& band, PageEdge edge, const CImage& noise_mask, CImage& marks)
      : inner_(Inflate(band.Bounds(), -(band.GetResolution().cx / 30), -(band.GetResolution().cy / 30))),
        edge_(edge),
        noise_mask_(noise_mask),
        marks_(marks) {}

  // Uses a list of pending objects in place of recursion, so deep nesting costs no stack.
  void Examine(const Contour& outermost) {
    pending_ = {&outermost};
    while (!pending_.empty()) {
      const Contour& object = *pending_.back();
      pending_.pop_back();
      if (ReachesEdge(object.rect) || LiesInNoise(object)) {
        Mark(object);
        // A marked object goes with all that its outline encloses, so its inside must not be
        // visited. An inner object at columns 8 to 12 of a span from 2 to 20 would toggle the
        // marks again and split that span.
        continue;
      }
      for (const Contour* hole = object.holes; hole; hole = hole->next) {
        for (const Contour* inside = hole->holes; inside; inside = inside->next) pending_.push_back(inside);
      }
    }
  }

 private:
  bool ReachesEdge(const RECT& box) const {
    switch (edge_) {
      case PageEdge::kTop: return box.top < inner_.top;
      case PageEdge::kRight: return box.right >= inner_.right;
      case PageEdge::kBottom: return box.bottom >= inner_.bottom;
      case PageEdge::kLeft: return box.left < inner_.left;
    }
    return false;
  }

  bool LiesInNoise(const Contour& object) const {
    if (!noise_mask_.HasBitmap()) return false;
    POINT corner = object.Start();
    return std::ranges::any_of(object.Chain(), [&](ChainCode code) {
      corner = Moved(corner, code);
      // Corners run along pixel borders and may lie one past the last row or column, outside the
      // mask.
      return Contains(noise_mask_.Bounds(), corner) && IsBitSet(noise_mask_.Row(corner.y), corner.x);
    });
  }

  void Mark(const Contour& object) {
    POINT corner = object.Start();
    for (const ChainCode code : object.Chain()) {
      const POINT next = Moved(corner, code);
      // Only vertical steps cross a row, and the upper corner names it. An object on columns 3 to
      // 5 of a row toggles bits 3 and 6, the start and the exclusive end of its span.
      if (IsVertical(code)) ToggleRowBit(marks_.Row(std::min(corner.y, next.y)), corner.x);
      corner = next;
    }
  }

  RECT inner_;
  PageEdge edge_;
  const CImage& noise_mask_;
  CImage& marks_;
  std::vector<const Contour*> pending_;
};

}  // namespace

void EraseBorderLines(CImage& image) {
  // Keeps a failed search from changing the caller's error state.
  const SavedError saved;
  std::vector<RECLINE> lines;
  for (const bool vertical : {true, false}) {
    // Vertical lines are handled as horizontal ones of the transposed image, so a single body
    // serves both directions.
    const auto in_frame = [vertical](const RECT& rect) { return vertical ? Transposed(rect) : rect; };
    const auto [length, breadth] = SizeOf(in_frame(image.Bounds()));
    const SIZE dpi = SizeOf(in_frame(RectOfSize(image.GetResolution())));
    const LineRequest request = {.vertical = vertical, .min_length = dpi.cx, .max_thickness = dpi.cy / 20};
    // With a breadth of 2000 the strips are 0 to 100 and 1900 to 2000.
    for (const int start : {0, breadth - breadth / kStripPart}) {
      const RECT strip = in_frame({0, start, length, start + breadth / kStripPart});
      if (Failed(ImgSearchLine2(image, &strip, request, lines))) return;
      for (const RECLINE& line : lines) EraseLine(image, line, vertical);
    }
  }
}

RECERR EraseEdgeObjects(CImage& band, PageEdge edge, bool high_resolution, bool dithering) {
  CImage noise_mask, marks;
  RETURN_IF_FAILED(MakeNoiseMask(band, high_resolution, dithering, noise_mask));
  // One column wider than the band, for the end mark of an object that touches the right side.
  if (!marks.CreateCleared({band.Width() + 1, band.Height()}, band.GetResolution(), 1)) return GetImgErrorCode();
  const ImageWriteLock writing(band);
  if (!writing) return GetImgErrorCode();
  EdgeObjectMarker marker(band, edge, noise_mask, marks);
  ImageSegmentContour(&band, nullptr, ContourMode::Tree, [&](const Contour& object) {
    marker.Examine(object);
    return 0;
  });
  // Cleared only now, because the search above still reads the band's pixels while it reports
  // objects.
  ClearMarkedSpans(RowsOf(band), RowsOf(marks), band.Bounds());
  return REC_OK;
}

}  // namespace velmora

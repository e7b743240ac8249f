/*
 * Clears black specks and fills white ones by size alone, using 3 x 3 tables, small segments or
 * outlines. The public functions share a wrapper that checks the size and runs the removal for
 * each requested kind on the work area. The outline method gathers its finds in a separate mark
 * image, fills them there and combines them with the image in one step. Larger black specks in the
 * pepper and salt method take the same path as white ones, by way of an inverted image.
 */
#include "imaging/despeckle/small_noise.h"

#include "image/combine/bitmap_logic.h"
#include "image/components/segmentation.h"
#include "image/contour/contours.h"
#include "image/contour/mark_rendering.h"
#include "image/image_rows.h"
#include "imaging/despeckle/work_images.h"
#include "imaging/filters/custom_filters.h"
#include "imaging/filters/table3x3.h"

namespace velmora {
namespace {

using W = Window3x3;

constexpr int kSmallestOutlinedSpeck = 4;  // pixels; smaller ones are cleared by their boxes

// The table gives the new colour of the middle pixel: black stays black only with a neighbour
// among W::kSides. The dual table does the same with the colours exchanged.
constexpr Table3x3 kSinglePepper = MakeTable3x3([](W window) { return window.IsBlack() && window.HasAny(W::kSides); });
constexpr Table3x3 kSingleSalt = DualTable(kSinglePepper);

// A spur hangs on one neighbour, on two that lie side by side, or on one edge of its window.
constexpr Table3x3 kSpurs = MakeTable3x3([](W window) {
  // Each octal digit stands for three cells in a line, so 0600 and 0300 are the two adjacent pairs
  // in an outer line, and 0440 is a pair that runs across the digits. A pixel without neighbours
  // is no spur and stays.
  const bool spur = window.Neighbours() == 1 || window.NeighboursAreOneOf(W::kEdges) ||
                    window.NeighboursAreOneOf({0600, 0300, 0006, 0003}) ||
                    window.NeighboursAreOneOf({0440, 0044, 0110, 0011});
  return window.IsBlack() && !spur;
});
constexpr Table3x3 kNotches = DualTable(kSpurs);

// Toggles in `marks` the pixel after each vertical edge, from which a parity fill makes the outlined area.
void MarkOutline(const Contour& outline, CImage& marks) {
  POINT corner = outline.Start();
  for (const ChainCode code : outline.Chain()) {
    const POINT next = Moved(corner, code);
    // A vertical step borders the row of its smaller y, whichever way it goes. Edges at x = 3 and
    // x = 6 toggle those two pixels, and the fill then covers 3 to 5. An edge at the image's right
    // border has no pixel to toggle. Toggling, not setting, lets one area end where another
    // begins.
    if (IsVertical(code) && corner.x < marks.Width()) ToggleRowBit(marks.Row(std::min(corner.y, next.y)), corner.x);
    corner = next;
  }
}

// Marks the outermost outlines of the kind that fit `size`, and tells whether there were any.
bool MarkSmallOutlines(const Contour& outermost, SpeckKind kind, int size, CImage& marks) {
  bool marked = false;
  std::vector<const Contour*> pending = {&outermost};
  while (!pending.empty()) {
    const Contour& outline = *pending.back();
    pending.pop_back();
    const bool hole = *outline.first == ChainCode::Right;
    if (hole == (kind == kSalt) && Width(outline.rect) <= size && Height(outline.rect) <= size) {
      MarkOutline(outline, marks);
      marked = true;
    } else {
      // Only outlines that were not marked are searched further. Marking something inside a marked
      // outline would flip the parity there and cut a gap into the filled area.
      for (const Contour* inner = outline.holes; inner; inner = inner->next) pending.push_back(inner);
    }
  }
  return marked;
}

RECERR RemoveSpecks(CImage& image, SpeckKind kind, int size) {
  if (size == 1) return ImgCustomFilt9(&image, (kind == kPepper ? kSinglePepper : kSingleSalt).data());
  const ImageWriteLock writing(image);
  if (!writing) return GetImgErrorCode();
  if (size < kSmallestOutlinedSpeck) {
    // The segments come from a copy because the boxes are filled while the search runs. The
    // outline limit is 8 for size 2 and 16 for size 3.
    return (kind == kPepper ? Segment4 : Segment04)(PrivateCopy(image).get(), nullptr, size, 2 << size,
                                                    [&](const ObjData& speck) {
                                                      FillBox(image, speck.box, kind == kSalt);
                                                      return true;
                                                    });
  }
  // Inverted, black specks become holes, so pixels that touch only at corners stay separate, which
  // a direct kPepper pass would join. The image is inverted back before the result is returned,
  // even after a failure.
  if (kind == kPepper) image.InvertRect(nullptr);
  const RECERR result = FillSmallHoles(&image, size);
  if (kind == kPepper) image.InvertRect(nullptr);
  return result;
}

RECERR ForEachKind(CImage& image, const RECT* rect, unsigned kinds, int size,
                   FunctionRef<RECERR(CImage&, SpeckKind)> remove) {
  if (size < 1) return SetImgErrorCode(API_PARAMETER_ERR);
  return WorkOnArea(image, rect, [&](CImage& area) -> RECERR {
    // Black specks go first, so white ones are sought in the image that this leaves. A failure
    // skips the remaining kind.
    for (const SpeckKind kind : {kPepper, kSalt}) {
      if (kinds & kind) RETURN_IF_FAILED(remove(area, kind));
    }
    return REC_OK;
  });
}

}  // namespace

RECERR DespecklePepperSalt(CImage* image, const RECT* rect, unsigned kinds, int size) {
  return ForEachKind(*image, rect, kinds, size, [size](CImage& area, SpeckKind kind) {
    return RequireDepth(area, {1}) ? RemoveSpecks(area, kind, size) : GetImgErrorCode();
  });
}

RECERR DespeckleM(CImage* image, const RECT* rect, unsigned kinds, int size) {
  return ForEachKind(*image, rect, kinds, size, [size](CImage& area, SpeckKind kind) {
    // Unlike DespecklePepperSalt, which fails on other depths, this leaves such images alone and
    // reports success.
    return area.GetBitsPerPixel() == 1 ? DespeckleMPass(&area, kind, size) : REC_OK;
  });
}

RECERR DespeckleMPass(CImage* image, SpeckKind kind, int size) {
  if (!RequireDepth(*image, {1})) return GetImgErrorCode();
  const ImageWriteLock writing(*image);
  if (!writing) return GetImgErrorCode();
  const ImagePtr marks = NewClearedImage(image->GetSize(), 1, image->GetResolution());
  bool marked = false;
  ImageSegmentContour(image, nullptr, ContourMode::Tree, [&](const Contour& outline) {
    marked |= MarkSmallOutlines(outline, kind, size, *marks);
    return 0;
  });
  if (!marked) return REC_OK;
  // Until here the marks hold only the toggled edge pixels; the parity fill turns them into whole
  // areas, including whatever lies inside the outlines.
  RETURN_IF_FAILED(render_bits(RowsOf(*marks), marks->Bounds()));
  return ImgResult((kind == kPepper ? NandImgs : OrImgs)(image, marks.get()));
}

RECERR RemoveSpurs(CImage* image, const RECT* rect) {
  if (image->GetBitsPerPixel() != 1) return IMG_BITSPERPIXEL_ERR;
  return WorkOnArea(*image, rect, [](CImage& area) {
    // Notches are filled in the result of the first filter, so the order matters.
    RETURN_IF_FAILED(ImgCustomFilt9(&area, kSpurs.data()));
    return ImgCustomFilt9(&area, kNotches.data());
  });
}

}  // namespace velmora

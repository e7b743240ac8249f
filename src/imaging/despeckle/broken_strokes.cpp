#include "imaging/despeckle/broken_strokes.h"

#include <algorithm>
#include <vector>

#include "image/combine/bitmap_logic.h"
#include "image/components/segmentation.h"
#include "image/image_rows.h"
#include "imaging/despeckle/work_images.h"
#include "imaging/filters/morphology.h"

namespace velmora {
namespace {

// The thin strokes of light print come out of a bilevel scan as rows of specks a pixel apart. Each speck is alone in
// the windows of the speck filters, which take it with the pepper; but a closing of one pixel joins the specks of a
// character again into a shape as high as a letter, which a speck of pepper, a cloud of them or the specks of a broken
// rule never make. Of such a shape the filters take a good part and leave the strokes of two pixels; of a whole letter
// they take only a pixel here and there at its edges, and of a cloud of pepper everything.
constexpr int kLetterHeightsPerInch = 36;  // the smallest letter read is an inch by this high
constexpr int kLargestLetterInInches = 1;  // letters as high as this have no strokes that thin
constexpr int kLostPart = 4;               // the filters took at least one in this many of its pixels
constexpr int kKeptPart = 5;               // and left at least one in this many

void RestoreInBox(const CImage& removed, CImage& filtered, const RECT& box) {
  for (int y = box.top; y < box.bottom; ++y) {
    const uint8_t* lost = removed.Row(y);
    uint8_t* row = filtered.Row(y);
    for (int x = box.left; x < box.right; ++x) {
      if (IsBitSet(lost, x)) SetRowBit(row, x);
    }
  }
}

}  // namespace

void KeepBrokenStrokes(const CImage& original, CImage& filtered) {
  if (original.Width() != filtered.Width() || original.Height() != filtered.Height() ||
      original.GetBitsPerPixel() != 1 || filtered.GetBitsPerPixel() != 1)
    return;
  const ImagePtr removed = PrivateCopy(original);
  if (!NandImgs(removed.get(), &filtered)) return;
  const ImagePtr joined = PrivateCopy(original);
  if (ImgDilatation8(joined.get()) != REC_OK || ImgErosion8(joined.get()) != REC_OK) return;
  const int resolution = original.GetResolution().cy;
  const int shortest = std::max(resolution / kLetterHeightsPerInch, 3), highest = kLargestLetterInInches * resolution;
  std::vector<RECT> broken;
  ImageSegmentation(joined.get(), nullptr, [&](const ImageObject& shape) {
    if (Height(shape.box) < shortest || Height(shape.box) > highest) return true;
    const int lost = CountBlack(*removed, shape.box);
    if (lost == 0) return true;
    const int kept = CountBlack(filtered, shape.box);
    if (lost * kLostPart >= lost + kept && kept * kKeptPart >= lost + kept) broken.push_back(shape.box);
    return true;
  });
  for (const RECT& box : broken) RestoreInBox(*removed, filtered, box);
}

}  // namespace velmora

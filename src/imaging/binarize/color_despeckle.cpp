/*
 * Softens a gray or colour image only in the 8 x 8 blocks that a noise map marks. ColorDespeckle
 * makes a trial black-and-white rendering, derives the map from it and runs one of the filters on
 * the image or on a gray copy. The filters go through NoisyBlocks, which holds the locks and turns
 * marked blocks into ranges of bytes. They work in place, so each has to read its neighbours
 * before they change or from saved rows.
 */
#include "imaging/binarize/color_despeckle.h"

#include <algorithm>
#include <vector>

#include "core/tunables/tunable.h"
#include "image/convert/transform.h"
#include "image/image_rows.h"
#include "imaging/binarize/threshold.h"
#include "imaging/despeckle/despeckle.h"

namespace velmora {
namespace {

// ColorDespeckle looks only at the second bit; the first is merely reported by
// DespecklesBeforeEnlarging.
enum ColorDespeckleBit { kBeforeEnlarging = 1, kByMean = 2 };

INT_THRESHOLD img_despeckle_color("img_despeckle_color", 1);
INT_THRESHOLD img_colordesp("img_colordesp", kByMean);

constexpr int kBlock = 8;

// The image and its noise map, locked.
class NoisyBlocks {
 public:
  NoisyBlocks(CImage& image, const CImage& map) : image_(image), map_(map), writing_(image), reading_(map) {}

  explicit operator bool() const {
    // A filter does nothing if a lock fails, the map is not 8-bit, or the image is under 3 pixels
    // either way, too small for a 3 x 3 window.
    return writing_ && reading_ && map_.GetBitsPerPixel() == 8 && std::min(image_.Width(), image_.Height()) >= 3;
  }

  // Calls `filter(i)` for each byte of row y that is noisy and in the columns [first, end).
  template <class Filter>
  void ForEachByte(int y, int first, int end, Filter filter) const {
    // Rows and columns that the map does not reach stay unfiltered.
    if (y / kBlock >= map_.Height()) return;
    const uint8_t* noisy = map_.Row(y / kBlock);
    const int channels = image_.GetBitsPerPixel() / 8;
    for (int block = 0; block < map_.Width(); ++block) {
      if (!noisy[block]) continue;
      // Counted in bytes, not pixels: in a 24-bit image block 2 covers bytes 48 to 71, unless
      // `first` or `end` cuts it short.
      const int stop = std::min((block + 1) * kBlock, end) * channels;
      for (int i = std::max(block * kBlock, first) * channels; i < stop; ++i) filter(i);
    }
  }

 private:
  const CImage& image_;
  const CImage& map_;
  ImageWriteLock writing_;
  ImageReadLock reading_;
};

// `value(rows, i)` gives byte i from the unfiltered rows above, at and below it; beyond the image that is the row
// itself.
template <class Value>
void Filter3x3(CImage& image, const CImage& map, int margin, Value value) {
  const NoisyBlocks blocks(image, map);
  if (!blocks) return;
  // Starting with row 0 gives that row itself as the one above when the margin is 0, and the real
  // row above when it is 1.
  std::vector<uint8_t> above, here(image.Row(0), image.Row(0) + image.RowBytes());
  for (int y = margin; y < image.Height() - margin; ++y) {
    uint8_t* row = image.Row(y);
    // The row above has been filtered in the image by now, so its saved copy is used. The row
    // below is still untouched and can be read directly.
    above.swap(here);
    here.assign(row, row + image.RowBytes());
    const std::array<const uint8_t*, 3> rows = {above.data(), here.data(),
                                                y + 1 < image.Height() ? image.Row(y + 1) : here.data()};
    blocks.ForEachByte(y, margin, image.Width() - margin, [&](int i) { row[i] = value(rows, i); });
  }
}

}  // namespace

bool ColorDespeckleEnabled() { return img_despeckle_color != 0; }
bool DespecklesBeforeEnlarging() { return (img_colordesp & kBeforeEnlarging) != 0; }

void FilterMean2x2Color(CImage* image, const CImage* noise_map) {
  if (image->GetBitsPerPixel() != 8 && image->GetBitsPerPixel() != 24) return;
  const NoisyBlocks blocks(*image, *noise_map);
  if (!blocks) return;
  const int channels = image->GetBitsPerPixel() / 8;
  for (int y = 0; y < image->Height(); ++y) {
    uint8_t* row = image->Row(y);
    // Running left to right, the next pixel is still unfiltered. The last column has none and is
    // left out.
    blocks.ForEachByte(y, 0, image->Width() - 1, [=](int i) { row[i] = (row[i] + row[i + channels] + 1) / 2; });
    if (y == 0) continue;
    uint8_t* above = image->Row(y - 1);
    // Has to wait until row y is averaged sideways, which completes the mean of 2 x 2: 10 and 20
    // give 15, 30 and 41 give 36, and together they give 26. The last row gets only the sideways
    // step.
    blocks.ForEachByte(y - 1, 0, image->Width(), [=](int i) { above[i] = (above[i] + row[i] + 1) / 2; });
  }
}

void FilterMedian3x3Gray(CImage* image, const CImage* noise_map) {
  if (image->GetBitsPerPixel() != 8) return;
  Filter3x3(*image, *noise_map, 1, [](const auto& rows, int x) {
    std::array<uint8_t, 9> window;
    // Index 5 is the middle row, one pixel to the right. The margin of 1 keeps these reads inside
    // the image, so its border is not filtered.
    for (int i = 0; i < 9; ++i) window[i] = rows[i / 3][x + i % 3 - 1];
    std::ranges::nth_element(window, window.begin() + 4);
    return window[4];
  });
}

void FilterMean3x3Color(CImage* image, const CImage* noise_map) {
  if (image->GetBitsPerPixel() != 24) return;
  Filter3x3(*image, *noise_map, 0, [bytes = 3 * image->Width()](const auto& rows, int centre) {
    int sum = 0, count = 0;
    // Steps of 3 bytes stay within one colour. At the left and right edges the missing column is
    // skipped, and the sum is divided by 6 instead of 9.
    for (const int i : {centre - 3, centre, centre + 3}) {
      if (i < 0 || i >= bytes) continue;
      sum += rows[0][i] + rows[1][i] + rows[2][i];
      count += 3;
    }
    return static_cast<uint8_t>(sum / count);
  });
}

RECERR ColorDespeckle(CImage* image, const CPage* page, const BinarizeOptions& options, bool* smoothed,
                      ImagePtr* copy) {
  *smoothed = false;
  if (copy) copy->reset();
  if (!RequireDepth(*image, {8, 24})) return GetImgErrorCode();
  // Palette indices are refused because the mean of two indices is not the colour between them.
  if (image->IsPalette()) return SetImgErrorCode(API_PARAMETER_ERR);
  CImage rendering;
  ImagePtr noise_map;
  // Used only to find the noise; the caller never gets this rendering.
  RETURN_IF_FAILED(ImgConvert2BW_1(image, CNV_GLOBAL, kNeutralBrightness, 0, RE_NO, options, &rendering));
  RETURN_IF_FAILED(MakeDespeckleNoisemap(page, &rendering, &noise_map));
  // Without a map this still counts as success, with `smoothed` false and `copy` empty, so callers
  // must check before using the copy.
  if (!noise_map) return REC_OK;
  // With `copy` given, the filter works on this 8-bit version and the image keeps its pixels;
  // otherwise the image itself is changed.
  if (copy) RETURN_IF_FAILED(ImgTransform(image, nullptr, nullptr, 8, copy));
  (img_colordesp & kByMean ? FilterMean2x2Color : FilterMedian3x3Gray)(copy ? copy->get() : image, noise_map.get());
  *smoothed = true;
  return REC_OK;
}

}  // namespace velmora

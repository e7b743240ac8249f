/*
 * Grows the light or the dark parts of an image by a square window, and clears lone black pixels
 * from 1-bit images. For deeper images the bytes are translated into keys, the largest key is
 * taken first down the columns and then along the rows, and the winners are translated back. Both
 * work in place but decide from copies, so a changed pixel never affects its neighbours.
 */
#include "imaging/filters/ero_dil.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "image/image_rows.h"
#include "image/kernels/reduce.h"
#include "image/worker_pool.h"
#include "imaging/filters/morphology.h"

namespace velmora {
namespace {

constexpr int kMorphologyThreads = 8;

// Both operations take the largest key of the window: a pixel's key is its rank in lightness, reversed for dilation.
struct Keys {
  ByteTable of_value;
  ByteTable value_of;
};

Keys KeysFor(const CImage& image, bool lightest_wins) {
  Keys keys;
  std::iota(keys.value_of.begin(), keys.value_of.end(), 0);
  if (const uint8_t* palette = image.GetPaletteAddress()) {
    std::ranges::stable_sort(keys.value_of, {}, [=](uint8_t index) { return GetRGB().Sum(palette + 3 * index); });
  }
  // The two tables are inverse permutations, so a winning key leads back to exactly one value.
  // Without a palette, dilation gives value 0 the key 255.
  if (!lightest_wins) std::ranges::reverse(keys.value_of);
  for (int key = 0; key < 256; ++key) keys.of_value[keys.value_of[key]] = static_cast<uint8_t>(key);
  return keys;
}

void RaiseTo(uint8_t* line, const uint8_t* other, size_t count) {
  for (size_t i = 0; i < count; ++i) line[i] = std::max(line[i], other[i]);
}

// Each byte becomes the largest of the `window` pixels that start with it; every round doubles their number.
void SpreadLeftwards(std::vector<uint8_t>& line, int window, size_t channels) {
  // A window of 7 grows from 1 to 2, 4 and 7, the last step being cut to 3. RaiseTo must run
  // upwards here, since it reads entries ahead that this round has not changed yet.
  for (int covered = 1; covered < window;) {
    const int step = std::min(covered, window - covered);
    RaiseTo(line.data(), line.data() + step * channels, line.size() - step * channels);
    covered += step;
  }
}

void TakeWindowExtremes(CImage& image, const Keys& keys, int reach) {
  const int height = image.Height();
  const int bytes = static_cast<int>(image.RowBytes());
  const size_t channels = image.GetBitsPerPixel() / 8;
  std::vector<uint8_t> copy(static_cast<size_t>(bytes) * height);
  const PixelRows source = {copy.data(), bytes};
  ParallelFor(height, kMorphologyThreads,
              [&](int y) { Line8Lut(image.Row(y), source[y], bytes, keys.of_value.data()); });
  ParallelBands(height, kMorphologyThreads, [&](int begin, int end) {
    const size_t margin = reach * channels;
    std::vector<uint8_t> line;
    for (int y = begin; y < end; ++y) {
      // The margins hold 0, the least key, so nothing outside the image wins.
      line.assign(bytes + 2 * margin, 0);
      for (int row = std::max(y - reach, 0); row <= std::min(y + reach, height - 1); ++row) {
        RaiseTo(line.data() + margin, source[row], bytes);
      }
      SpreadLeftwards(line, 2 * reach + 1, channels);
      // Entry x now covers the window starting there, which the left margin shifts to x - reach up
      // to x + reach. Hence the result is read without adding the margin.
      Line8Lut(line.data(), image.Row(y), bytes, keys.value_of.data());
    }
  });
}

// The row without its padding, between two white bytes.
void LoadPadded(const CImage& image, int y, std::vector<uint8_t>& line) {
  line.assign(image.RowBytes() + 2, 0);
  if (y < 0 || y >= image.Height()) return;
  std::copy_n(image.Row(y), image.RowBytes(), line.begin() + 1);
  line[image.RowBytes()] &= PixelsBefore(image.Width());
}

}  // namespace

RECERR EroDil(CImage* image, bool erode, int size) {
  if (size < 3) return REC_OK;
  // A longer reach would change nothing, as the window already covers the whole image.
  const int reach = std::min(size / 2, std::max(image->Width(), image->Height()));
  if (image->GetBitsPerPixel() == 1) {
    erode ? ImgErosion8N(image, reach) : ImgDilatation8N(image, reach);
    return REC_OK;
  }
  if (!RequireDepth(*image, {8, 24, 32})) return GetImgErrorCode();
  const ImageWriteLock writing(*image);
  if (!writing) return GetImgErrorCode();
  TakeWindowExtremes(*image, KeysFor(*image, erode), reach);
  return REC_OK;
}

RECERR Erosion1x1(CImage* image) {
  if (!RequireDepth(*image, {1})) return GetImgErrorCode();
  if (image->Width() < 3 || image->Height() < 3) return REC_OK;
  const ImageWriteLock writing(*image);
  if (!writing) return GetImgErrorCode();
  std::vector<uint8_t> above, middle, below;
  LoadPadded(*image, -1, middle);
  LoadPadded(*image, 0, below);
  for (int y = 0; y < image->Height(); ++y) {
    // The three buffers rotate, and row y + 1 is loaded before it is changed. The first turn has
    // the blank row -1 above.
    above.swap(middle);
    middle.swap(below);
    LoadPadded(*image, y + 1, below);
    const auto any_row = [&](size_t i) { return above[i] | middle[i] | below[i]; };
    uint8_t* row = image->Row(y);
    for (size_t i = 1; i + 1 < middle.size(); ++i) {
      if (middle[i] == 0) continue;
      const int beside = any_row(i - 1) << 7 | any_row(i) >> 1 | any_row(i) << 1 | any_row(i + 1) >> 7;
      // A black pixel stays if one of its eight neighbours is black: 0x10 alone is cleared, while
      // 0x18 keeps both pixels. The inverted term leaves the bits beyond the width as they were.
      row[i - 1] &= ~middle[i] | beside | above[i] | below[i];
    }
  }
  return REC_OK;
}

}  // namespace velmora

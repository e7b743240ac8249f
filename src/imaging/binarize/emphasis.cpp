/*
 * Both filters work out a correction in a separate convolved image and leave it to Adjust to add
 * it to the pixels, clamping each sum to 0 to 255. SubtractBackground adds one correction after
 * its background is complete, while EmphasiseRules adds two in turn, one for each direction of
 * line.
 */
#include "imaging/binarize/emphasis.h"

#include <algorithm>
#include <vector>

#include "core/tunables/tunable.h"
#include "image/convert/transform.h"
#include "image/kernels/convolution.h"

namespace velmora {
namespace {

INT_THRESHOLD img_filter_size("img_filter_size", 9);
INT_THRESHOLD img_filter_div("img_filter_div", 3);

constexpr int kMiddleGray = 128;
constexpr int kLargestRuleKernel = 63;

// Adds `change(pixel of other)` to each pixel.
template <class Change>
RECERR Adjust(CImage& gray, const CImage& other, Change change) {
  const ImageWriteLock writing(gray);
  const ImageReadLock reading(other);
  if (!writing || !reading) return GetImgErrorCode();
  for (int y = 0; y < gray.Height(); ++y) {
    uint8_t* row = gray.Row(y);
    std::transform(row, row + gray.Width(), other.Row(y), row,
                   [&](int pixel, int value) { return std::clamp(pixel + change(value), 0, 255); });
  }
  return REC_OK;
}

}  // namespace

RECERR SubtractBackground(CImage& gray) {
  constexpr int kSide = 15, kHoleStart = 7, kHoleSide = 3;
  std::vector<int> ring(kSide * kSide, 1);
  for (int y = kHoleStart; y < kHoleStart + kHoleSide; ++y) std::fill_n(&ring[y * kSide + kHoleStart], kHoleSide, 0);

  const SIZE size = gray.GetSize(), half_size{std::max(size.cx / 2, 1), std::max(size.cy / 2, 1)};
  ImagePtr half, background;
  RETURN_IF_FAILED(ImgTransform(&gray, nullptr, &half_size, 8, &half));
  // The divisor is the number of ones in the ring, 225 - 9 = 216, so the answer is a mean. At half
  // size the 15 pixels reach across about 30 of the image.
  half = convolution(half.get(), {ring, kSide, kSide, 0, kSide * kSide - kHoleSide * kHoleSide});
  if (!half) return GetImgErrorCode();
  RETURN_IF_FAILED(ImgTransform(half.get(), nullptr, &size, 8, &background));
  return Adjust(gray, *background, [](int paper) { return kMiddleGray - paper; });
}

RECERR EmphasiseRules(CImage& gray) {
  const int side = std::clamp(img_filter_size.Get(), 3, kLargestRuleKernel), divisor = img_filter_div;
  const ImagePtr original = gray.Copy();
  if (!original) return GetImgErrorCode();
  for (const bool level : {true, false}) {
    std::vector<int> weights(side * side);
    for (int i = 0; i < side * side; ++i) {
      const int across = level ? i / side : i % side;
      weights[i] = across == side / 2 ? 2 : across == 0 || across == side - 1 ? -1 : 0;
    }
    // Both passes read the untouched copy, so the second does not respond to what the first
    // darkened. The weights sum to 0, which leaves flat areas at middle gray. With side 9 and
    // divisor 3, a line one pixel thick of 190 on 200 answers 128 + 9 * (380 - 400) / 3 = 68 and
    // is darkened by 60.
    const ImagePtr answer = convolution(original.get(), {weights, side, side, kMiddleGray * divisor, divisor});
    if (!answer) return GetImgErrorCode();
    RETURN_IF_FAILED(Adjust(gray, *answer, [](int value) { return std::min(value - kMiddleGray, 0); }));
  }
  return REC_OK;
}

}  // namespace velmora

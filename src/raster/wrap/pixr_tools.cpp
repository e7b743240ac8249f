// Raster utilities over whole rasters.
#include "raster/wrap/pixr_tools.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "raster/wrap/raster_op.h"

namespace velmora {
namespace {

// Clears the border strips around a framed buffer and decides whether a raster supplied by a
// caller can serve as an output of the wanted properties. The clearing path cuts the border into
// strips and sends each one through the raster operation with no source. The checking path writes
// no pixels: it compares properties, then reports how far the raster falls short.
constexpr int32_t kFrame = static_cast<int32_t>(kPixrFrame);
// Largest difference accepted for either resolution, inclusive and in the raster's own resolution
// units.
constexpr uint32_t kResolutionTolerance = 0x80000;

// All four offsets are zero, so x and y count from the buffer's first byte and not from the image.
int32_t ClearRect(IPWState* state, uint8_t* origin, int32_t framedWidth, int32_t framedHeight, int32_t bytesPerLine,
                  int32_t depth, int32_t x, int32_t y, int32_t width, int32_t height) {
  return IPWrap_RasterOp(state, origin, framedWidth, framedHeight, 0, 0, x, y, width, height, depth, bytesPerLine,
                         kRopCodeClear, nullptr, 0, 0, 0, 0, 0, 0, depth, 0);
}

}  // namespace

int32_t IPWrap_ClearFrame(IPWState* state, uint8_t* origin, int32_t framedWidth, int32_t framedHeight,
                          int32_t bytesPerLine, int32_t depth) {
  // The top and bottom strips take the full width, so the sides cover just the rows between them
  // and no corner is cleared twice. A 164 by 114 buffer has inner = 50, side strips at x = 0 and x
  // = 132, and the bottom strip at y = 82.
  const int32_t inner = framedHeight - 2 * kFrame;
  for (const auto [x, y, width, height] : {std::array{0, 0, framedWidth, kFrame}, std::array{0, kFrame, kFrame, inner},
                                           std::array{framedWidth - kFrame, kFrame, kFrame, inner},
                                           std::array{0, framedHeight - kFrame, framedWidth, kFrame}}) {
    // A buffer no higher than two frames has no rows between the strips. A negative height has to
    // be skipped here because the raster operation reports it as an error.
    if (width <= 0 || height <= 0) continue;
    if (const int32_t code =
            ClearRect(state, origin, framedWidth, framedHeight, bytesPerLine, depth, x, y, width, height)) {
      return code;
    }
  }
  return kDgpOk;
}

int32_t IPWrap_PixrCheckOutput(IPWState* state, int32_t width, int32_t height, int32_t depth, int32_t xResolution,
                               int32_t yResolution, int32_t frame, int32_t channelCount, int32_t colorModel,
                               const PixrColormap* colormap, const PIXR* raster, int32_t* widthShortfallOut,
                               int32_t* heightShortfallOut) {
  // With several channels the properties are read from the first channel; the raster pointer
  // itself must not be null.
  const PIXR& first = raster->channelCount == 1 ? *raster : *raster->channels[0];
  // The subtraction is done in 64 bits, so an unsigned value below the wanted one gives a small
  // negative number and does not wrap.
  const auto near = [](uint32_t have, int32_t want, uint32_t tolerance) {
    return std::llabs(static_cast<long long>(have) - want) <= static_cast<long long>(tolerance);
  };
  // The colormap must be the same object, not merely an equal one. Sizes may differ by up to one
  // frame in either direction: with a frame of 32 and a wanted width of 100, widths 68 to 132
  // match, while a frame of 0 demands the exact size.
  const bool matches = raster->channelCount == channelCount && first.colorModel == static_cast<uint32_t>(colorModel) &&
                       first.colormap == colormap && first.depth == static_cast<uint32_t>(depth) &&
                       first.frame == static_cast<uint32_t>(frame) &&
                       near(first.xResolution, xResolution, kResolutionTolerance) &&
                       near(first.yResolution, yResolution, kResolutionTolerance) &&
                       near(first.width, width, first.frame) && near(first.height, height, first.frame);
  // On a mismatch the shortfall outputs keep their former values.
  if (!matches) return IPWrap_Fail(state, kDgpBadDimensions);
  *widthShortfallOut = std::max(0, width - static_cast<int32_t>(first.width));
  *heightShortfallOut = std::max(0, height - static_cast<int32_t>(first.height));
  return kDgpOk;
}

}  // namespace velmora

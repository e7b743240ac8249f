/*
 * Grays the red pupils in a rectangle of an image with three bytes a pixel. Each pixel is
 * classified by hue, lightness and saturation into two 1-bit masks of the rectangle's size, a
 * strict seed mask and a looser grow mask. The seed mask is then filtered by blob size, eroded,
 * grown within the grow mask, filtered by shape and dilated. Pixels still set in it turn gray; the
 * image itself is written only in that last step.
 */
#include "imaging/enhance/red_eye.h"

#include <array>
#include <bit>
#include <vector>

#include "geometry/rect.h"
#include "image/components/segmentation.h"
#include "image/image.h"
#include "image/kernels/bit_words.h"
#include "imaging/enhance/tones.h"
#include "imaging/filters/morphology.h"

namespace velmora {
namespace {

// Masks of the lightness levels (bit 15 for the darkest sixteenth) that count as red, by hue band and saturation.
using ColorTable = std::array<uint16_t, 64>;

constexpr ColorTable kSeedTable = {
    0x0000, 0x0000, 0x0000, 0x0000, 0x0180, 0x0FE0, 0x2FF0, 0x3FF0, 0x3FF0, 0x3FF0, 0x3FF0, 0x3FF0, 0x31F0,
    0x21E0, 0x01E0, 0x01E0, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0300, 0x0380, 0x3FC0, 0x3FC0, 0x3FE0,
    0x3FE0, 0x3FE0, 0x3FF0, 0x1FF0, 0x0FF0, 0x0FF0, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0380, 0x0780,
    0x0FC0, 0x1FE0, 0x1FE0, 0x1FF0, 0x1FF0, 0x1FF8, 0x0FF8, 0x0FF8, 0x03F8, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0100, 0x0180, 0x07C0, 0x0FE0, 0x0FE0, 0x07E0, 0x07E0, 0x07E0, 0x03E0, 0x01E0, 0x01F0,
};

constexpr ColorTable kGrowTable = {
    0x0000, 0x0080, 0x0180, 0x03C0, 0x0FE0, 0x0FF0, 0x1FF8, 0x1FF8, 0x1FF8, 0x1FFC, 0x1FFC, 0x3FFC, 0x31FC,
    0x21FC, 0x01FC, 0x01FC, 0x0000, 0x0000, 0x0080, 0x0180, 0x07E0, 0x1FE0, 0x1FE0, 0x1FF0, 0x1FF0, 0x1FF0,
    0x3FF8, 0x3FF8, 0x3FF8, 0x1FF8, 0x0FF8, 0x0FF8, 0x0000, 0x0000, 0x0000, 0x0180, 0x01A0, 0x03E0, 0x1FE0,
    0x1FE0, 0x1FE0, 0x1FE0, 0x1FF0, 0x1FF0, 0x1FF8, 0x1FF8, 0x1FF8, 0x0FF8, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0040, 0x01C0, 0x01E0, 0x07F0, 0x0FF0, 0x0FF0, 0x0FF0, 0x0FF8, 0x0FF8, 0x03F8, 0x01F8, 0x01F8,
};

constexpr int kRedBelow = 22, kRedFrom = 214;  // byte hues
// Adding 42 modulo 256 puts the two ends of the red range side by side: hue 214 becomes 0 and hue
// 21 becomes 63. That leaves bands 0 to 3, which with 16 saturation steps index the 64 table
// entries.
constexpr int kBandOffset = 42, kBandWidth = 16;
constexpr int kSmallestSide = 4;
constexpr int kGrowthSettled = 6;  // pixels that a growing pass may still add

// The hue of the classification as a byte: a hue just below red wraps round to 214 and above, and the three byte values
// past 252 fold back to 1, 2 and 3.
int ByteHue(int raw) {
  // RGBtoHLS gives hues down to -42 when red is the largest component, and 256 - 42 is the 214 of
  // kRedFrom.
  int hue = raw < 0 ? 256 + raw : raw;
  if (hue > kHlsMax) hue -= kHlsMax;
  return hue;
}

bool Accepts(const ColorTable& table, int band, const Hls& hls) {
  // A lightness of 40 is level 2 and tests 0x8000 >> 2 = 0x2000.
  return (table[static_cast<size_t>(band * 16 + (hls.saturation >> 4))] & (0x8000 >> (hls.lightness >> 4))) != 0;
}

struct Blobs {
  std::vector<RECT> kept;
  std::vector<RECT> erased;
};

Blobs SegmentBlobs(const CImage& mask, auto keep) {
  Blobs blobs;
  ImageSegmentation(&mask, nullptr, [&](const ImageObject& object) {
    (keep(object.box) ? blobs.kept : blobs.erased).push_back(object.box);
    return true;
  });
  return blobs;
}

// Clears whole bounding boxes, so pixels of another blob that reach into a box go too.
void Erase(CImage& mask, const std::vector<RECT>& rects) {
  for (const RECT& rect : rects) mask.ClearRect(&rect);
}

// Grows the seeds into the loosely red pixels that touch them.
void GrowSeeds(CImage& seed, const CImage& grow) {
  const ImagePtr front = seed.Copy();
  for (;;) {
    ImgDilatation8(front.get());
    int changed = 0;
    for (int y = 0; y < seed.Height(); ++y) {
      uint8_t* seeds = seed.Row(y);
      uint8_t* growing = front->Row(y);
      const uint8_t* allowed = grow.Row(y);
      for (size_t i = 0; i < seed.RowBytes(); ++i) {
        // Cutting the front back before the next dilatation keeps growth from jumping across
        // pixels that are not reddish. The unused bits at a row's end are clear in the grow mask,
        // so they are never counted either. All three masks must have the same size.
        growing[i] &= allowed[i];
        // Seeds only gain pixels: one that the grow mask lacks still stays.
        const uint8_t grown = seeds[i] | growing[i];
        changed += std::popcount(static_cast<unsigned>(grown ^ seeds[i]));
        seeds[i] = grown;
      }
    }
    // Each further pass needs at least 6 new pixels, so the loop must end. The few pixels of the
    // last pass are kept.
    if (changed < kGrowthSettled) return;
  }
}

}  // namespace

RECERR RemoveRedEye(CImage& image, const RECT& rect) {
  const SIZE size = {rect.right - rect.left, rect.bottom - rect.top};
  CImage seed, grow;
  if (!seed.CreateCleared(size, image.GetResolution(), 1) || !grow.CreateCleared(size, image.GetResolution(), 1)) {
    return SetImgErrorCode(MEM_NOMEMORY_ERR);
  }
  const ImageWriteLock writing(image);
  if (!writing) return SetImgErrorCode(MEM_NOMEMORY_ERR);
  const bool blue_first = image.IsBlueFirst();
  for (int y = 0; y < size.cy; ++y) {
    // The masks start at the rectangle's corner, so only the image rows and pixels are offset by
    // it.
    const uint8_t* pixel = image.Row(rect.top + y) + 3 * rect.left;
    for (int x = 0; x < size.cx; ++x, pixel += 3) {
      const Hls hls = blue_first ? RGBtoHLS(pixel[2], pixel[1], pixel[0]) : RGBtoHLS(pixel[0], pixel[1], pixel[2]);
      const int hue = ByteHue(hls.hue);
      if (hue >= kRedBelow && hue < kRedFrom) continue;
      const int band = ((hue + kBandOffset) % 256) / kBandWidth;
      if (Accepts(kSeedTable, band, hls)) SetRowBit(seed.Row(y), x);
      if (Accepts(kGrowTable, band, hls)) SetRowBit(grow.Row(y), x);
    }
  }

  // Seeds large enough to be pupils, and not much smaller than the largest.
  RECT largest = {};
  Blobs seeds = SegmentBlobs(seed, [&](const RECT& box) {
    const bool kept = box.right - box.left >= kSmallestSide && box.bottom - box.top >= kSmallestSide;
    if (kept && Area(box) > Area(largest)) largest = box;
    return kept;
  });
  Erase(seed, seeds.erased);
  // With a largest seed of 30 by 20, others must be at least 15 wide and 10 high. Without any seed
  // both halves are 0, the mask is empty and the function ends with nothing grayed.
  const int half_width = (largest.right - largest.left) / 2, half_height = (largest.bottom - largest.top) / 2;
  for (const RECT& box : seeds.kept) {
    if (box.right - box.left < half_width || box.bottom - box.top < half_height) seed.ClearRect(&box);
  }
  // Takes a layer off the seeds before they grow; the dilatation after the shape test puts one
  // back on.
  ImgErosion8(&seed);
  if (size.cy >= 1) GrowSeeds(seed, grow);

  // What grew must still be round.
  const Blobs shapes = SegmentBlobs(seed, [&](const RECT& box) {
    // The largest box is still that of the seeds before growth. A shape of 20 by 10 is round
    // enough, one of 21 by 10 is not.
    const int width = box.right - box.left, height = box.bottom - box.top;
    return width >= kSmallestSide && height >= kSmallestSide && Area(box) >= Area(largest) / 2 && 2 * width >= height &&
           width <= 2 * height;
  });
  Erase(seed, shapes.erased);
  ImgDilatation8(&seed);

  for (int y = 0; y < size.cy; ++y) {
    uint8_t* pixel = image.Row(rect.top + y) + 3 * rect.left;
    for (int x = 0; x < size.cx; ++x, pixel += 3) {
      if (!IsBitSet(seed.Row(y), x)) continue;
      const int red = pixel[blue_first ? 2 : 0], green = pixel[1], blue = pixel[blue_first ? 0 : 2];
      // The weights add up to 256, so white stays 255; {200, 40, 40} gives 22560 >> 8 = 88.
      const auto gray = static_cast<uint8_t>((77 * red + 150 * green + 29 * blue) >> 8);
      pixel[0] = pixel[1] = pixel[2] = gray;
    }
  }
  return REC_OK;
}

}  // namespace velmora

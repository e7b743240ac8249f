/*
 * Gives a 24-bit background the palette of an 8-bit image, and tests whether an 8-bit image is
 * purely black and white. Pixels that match the reference keep the index they already have. The
 * others go through a growing palette, which finds or adds their colour, and at the end both 8-bit
 * images hold the same palette. Because adding a colour changes that shared palette, the rows are
 * spread over threads only when it is already full.
 */
#include "image/convert/background.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "image/image.h"
#include "image/worker_pool.h"

namespace velmora {
namespace {

bool SameColour(const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, 3) == 0; }

// A palette that takes new colours while it has room.
class GrowingPalette {
 public:
  // Entries at the end that repeat the one before them are free.
  explicit GrowingPalette(const uint8_t* colours) {
    std::copy_n(colours, colours_.size(), colours_.begin());
    while (used_ > 1 && SameColour(Entry(used_ - 1), Entry(used_ - 2))) --used_;
  }

  bool IsFull() const { return used_ == IMG_PALETTE_COLORS; }
  int Used() const { return used_; }

  // Distance is the sum of the three channel differences: (12, 9, 10) is 3 away from (10, 10, 10).
  // An exact match ends the search, and the first of several equally near entries wins. An inexact
  // colour is appended while there is room, and gets the nearest entry after that. Calls may
  // overlap only when the palette is full, since an append changes it.
  uint8_t IndexOf(const uint8_t* colour) {
    int nearest = 0, least = INT32_MAX;
    for (int i = 0; i < used_ && least != 0; ++i) {
      const uint8_t* entry = Entry(i);
      const int distance =
          std::abs(entry[0] - colour[0]) + std::abs(entry[1] - colour[1]) + std::abs(entry[2] - colour[2]);
      if (distance >= least) continue;
      least = distance;
      nearest = i;
    }
    if (least == 0 || IsFull()) return static_cast<uint8_t>(nearest);
    std::copy_n(colour, 3, Entry(used_));
    return static_cast<uint8_t>(used_++);
  }

  // Fills the free entries with the last used colour, the same pattern that the constructor
  // recognises as free room. The pointer is valid only as long as this object.
  const uint8_t* Finish() {
    for (int i = used_; i < IMG_PALETTE_COLORS; ++i) std::copy_n(Entry(used_ - 1), 3, Entry(i));
    return colours_.data();
  }

 private:
  uint8_t* Entry(int index) { return &colours_[3 * index]; }

  std::array<uint8_t, IMG_PALETTE_BYTES> colours_;
  int used_ = IMG_PALETTE_COLORS;
};

bool Matches(const CImage& image, const CImage& model, int depth) {
  return image.GetBitsPerPixel() == depth && image.Width() == model.Width() && image.Height() == model.Height();
}

}  // namespace

bool ConvertBG2Palette(const CImage* background, const CImage* reference, CImage* palette_image, CImage* result) {
  // The second call looks reversed but serves to check that the reference is 24-bit as well.
  if (!Matches(*background, *reference, 24) || !Matches(*reference, *background, 24) ||
      !Matches(*palette_image, *background, 8) || !palette_image->IsPalette()) {
    return SetImgErrorCodeB(IMG_MISMATCH_ERR);
  }
  const ImageReadLock reading_background(*background), reading_reference(*reference);
  const ImageWriteLock writing_palette(*palette_image);
  if (!reading_background || !reading_reference || !writing_palette) return false;
  if (!result->Create(background->GetSize(), background->GetResolution(), 8)) return false;
  const ImageWriteLock writing(*result);
  if (!writing) return false;

  GrowingPalette palette(palette_image->GetPaletteAddress());
  const int used_before = palette.Used();
  ParallelBands(background->Height(), palette.IsFull() ? kUsualThreads : 1, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      const uint8_t *colour = background->Row(y), *old_colour = reference->Row(y), *old_indexes = palette_image->Row(y);
      uint8_t* indexes = result->Row(y);
      for (int x = 0; x < background->Width(); ++x, colour += 3, old_colour += 3) {
        if (SameColour(colour, old_colour)) {
          indexes[x] = old_indexes[x];
        } else {
          // A run of one colour takes the index of its left neighbour and saves the search. The
          // first pixel of a row has no neighbour, hence the test of x.
          indexes[x] = x > 0 && SameColour(colour, colour - 3) ? indexes[x - 1] : palette.IndexOf(colour);
        }
      }
    }
  });
  const uint8_t* colours = palette.Finish();
  // Existing entries never move, so the old indexes stay valid, and palette_image needs the new
  // palette only if colours were added.
  return (palette.Used() == used_before || palette_image->SetPalette(colours)) && result->SetPalette(colours);
}

// Looks at the stored bytes and not at any palette. False can also mean another depth or a failed
// lock.
bool ImgIsGrayBilevel(const CImage* image) {
  const ImageReadLock reading(*image);
  if (!reading || image->GetBitsPerPixel() != 8) return false;
  const auto is_extreme = [](uint8_t gray) { return gray == 0 || gray == 255; };
  for (int y = 0; y < image->Height(); ++y) {
    if (!std::all_of(image->Row(y), image->Row(y) + image->Width(), is_extreme)) return false;
  }
  return true;
}

}  // namespace velmora

#pragma once

#include <velmora/image_types.h>

#include <array>
#include <atomic>
#include <cassert>

namespace velmora {

class CImage;

inline constexpr std::array<IMAGEINDEX, II_SIZE> kImageSlots = {II_BGLAYER, II_ORIGINAL,  II_CURRENT, II_BW,
                                                                II_OCR,     II_THUMBNAIL, II_OUTPUT,  II_EXTRA};

constexpr bool IsImageSlot(IMAGEINDEX ii) { return ii >= 0 && ii < II_SIZE; }

// The images of a page, and its noise map under II_NOISEMAP. One image may stand in several slots; the page owns it
// once. Slots are written under the page's lock. They are atomic because image locks look at them without it.
class ImageSlots {
 public:
  CImage* operator[](IMAGEINDEX ii) const { return slots_[Position(ii)]; }
  void Set(IMAGEINDEX ii, CImage* image) { slots_[Position(ii)] = image; }

  // The lowest of the eight slots that holds the image, or II_UNDEFINED.
  IMAGEINDEX FirstHolding(const CImage* image) const {
    for (const IMAGEINDEX ii : kImageSlots) {
      if ((*this)[ii] == image) return ii;
    }
    return II_UNDEFINED;
  }

  // The slot's image unless a lower slot holds it too: for visiting each image once.
  CImage* Distinct(IMAGEINDEX ii) const {
    CImage* image = (*this)[ii];
    return FirstHolding(image) == ii ? image : nullptr;
  }

 private:
  static size_t Position(IMAGEINDEX ii) {
    assert(IsImageSlot(ii) || ii == II_NOISEMAP);
    return ii == II_NOISEMAP ? II_SIZE : ii;
  }

  std::array<std::atomic<CImage*>, II_SIZE + 1> slots_{};
};

}  // namespace velmora

#pragma once

#include <array>

#include "page/page.h"

namespace velmora {

// Holds a page and, exclusively, the images of a run of its slots for a scope. False when they could not be had.
class [[nodiscard]] HeldImages {
 public:
  HeldImages(const CPage& page, IMAGEINDEX first, IMAGEINDEX last);
  HeldImages(const CPage& page, IMAGEINDEX ii) : HeldImages(page, ii, ii) {}
  ~HeldImages();
  HeldImages(const HeldImages&) = delete;
  HeldImages& operator=(const HeldImages&) = delete;

  explicit operator bool() const { return held_; }

  // Destroys an image that no slot holds any more, and with it the hold on it.
  void Destroy(CImage* image);
  // Leaves the holds to the caller.
  void Keep() { held_ = false; }

 private:
  enum class Round { kTaken, kBusy, kHopeless };
  Round TryRound(IMAGEINDEX first, IMAGEINDEX last);

  const CPage& page_;
  std::array<CImage*, II_SIZE> images_{};  // each once; the rest are null
  bool held_ = false;
};

// The last slot whose image is taken along with that of `ii`, being derived from it. The extra image never is.
constexpr IMAGEINDEX LastDerivedSlot(IMAGEINDEX ii) {
  if (ii == II_ORIGINAL || ii == II_CURRENT) return II_OUTPUT;
  return ii == II_BW ? II_OCR : ii;
}

}  // namespace velmora

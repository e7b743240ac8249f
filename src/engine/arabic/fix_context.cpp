/*
 * Builds the context the repair rules share, and reads black runs row by row under one image lock
 * into one reused buffer.
 */
#include "engine/arabic/fix_context.h"

#include <algorithm>

#include "image/image.h"
#include "page/page.h"

namespace velmora {

AraFixContext MakeFixContext(CPage& page, CLetterCont& letters) {
  const CImage* image = page.GetImage(II_OCR);
  // An image of another depth counts as none.
  if (image && image->GetBitsPerPixel() != 1) image = nullptr;
  return {page, image, letters};
}

RowRunFinder::RowRunFinder(const CImage* image) : image_(image) {
  if (!image_) return;
  lock_ = std::make_unique<ImageReadLock>(*image_);
  if (!*lock_) {
    image_ = nullptr;
    return;
  }
  width_ = image_->Width(), height_ = image_->Height();
  runs_.resize(static_cast<size_t>(RunCapacity(width_)));
}

// Defined here, where ImageReadLock is complete, as unique_ptr needs to delete it.
RowRunFinder::~RowRunFinder() = default;

std::span<const PixelRun> RowRunFinder::Runs(int y, int from, int to, int capacity) {
  from = std::max(from, 0);
  to = std::min(to, width_);
  if (!image_ || y < 0 || y >= height_ || from >= to) return {};
  const int count = GetRuns(image_->Row(y), runs_.data(), static_cast<int>(runs_.size()), from, to);
  // Capacity trims only after the scan: six runs found with capacity 4 give the first four, a
  // negative count gives none.
  return {runs_.data(), static_cast<size_t>(std::clamp(count, 0, capacity))};
}

}  // namespace velmora

/*
 * Checks an image's depth and rectangle and locks it before handing out its rows.
 */
#include "image/image_rows.h"

#include <algorithm>

namespace velmora {

bool RequireDepth(const CImage& image, std::initializer_list<int> depths, SourcePlace place) {
  return std::ranges::count(depths, image.GetBitsPerPixel()) > 0 || SetImgErrorCodeB(IMG_BITSPERPIXEL_ERR, place);
}

std::optional<LockedArea> LockArea(const CImage* image, const RECT* rect, std::initializer_list<int> depths,
                                   SourcePlace place) {
  if (!image) {
    SetImgErrorCode(API_PARAMETER_ERR, place);
    return std::nullopt;
  }
  RECT valid;
  if (!RequireDepth(*image, depths, place) || !image->GetValidRect(rect, &valid)) return std::nullopt;
  // Locking comes last, so a failed check leaves no grant to give back.
  ImageLock lock(*image, ImageLock::Kind::kRead);
  if (!lock) return std::nullopt;
  // The grant moves into the result, so the rows stay valid while the caller keeps it.
  return LockedArea{std::move(lock), RowsOf(*image), valid};
}

}  // namespace velmora

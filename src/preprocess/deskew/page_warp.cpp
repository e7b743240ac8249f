/*
 * Replaces a page's current image with a warped copy, and clears, reads or rewrites the matching
 * part of its original image. The warping functions differ in how they come by their map; each
 * hands a lambda to ReplaceByWarp, which runs it on a new image and then brings the page's matrix,
 * zones and derived images in line. The area functions take a rectangle of the current image
 * through the page's matrix to rows of the original. Reading and putting back walk the same rows,
 * so the bytes match as long as rectangle, matrix and original are unchanged.
 */
#include "preprocess/deskew/page_warp.h"

#include <algorithm>
#include <cmath>
#include "image/image.h"
#include "image/image_error.h"
#include "image/image_rows.h"
#include "imaging/warp/warp.h"
#include "page/images/page_image_edit.h"
#include "page/page.h"
#include "preprocess/derived_images.h"
#include "preprocess/deskew3d/deskew3d_driver.h"
#include "support/function_ref.h"

namespace velmora {
namespace {

// Where the picture leaves the page.
enum class Padding {
  kImage,   // the image's own padding value
  kDeskew,  // what the deskew padding setting names, or else the image's own
};

// `warp` fills the new image and gives the map from it to the old one.
RECERR ReplaceByWarp(CPage& page, const SIZE* size, bool keep_user_zones, Padding padding,
                     FunctionRef<bool(const CImage&, CImage&, TransformMatrix&)> warp) {
  if (!page.GetImage(II_CURRENT)) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  CPageImageEdit edit;
  RETURN_IF_FAILED(edit.Begin(page, true));
  CImage& current = *page.GetImage(II_CURRENT);
  CImage warped(current);
  TransformMatrix map;
  if (!warped.CreateWhite(size ? *size : current.GetSize(), current.GetResolution(), current.GetBitsPerPixel()))
    return GetImgErrorCode();
  ImageFillColor(warped, padding == Padding::kDeskew ? DeskewPaddingValue(current) : current.GetPaddingValue());
  if (!warp(current, warped, map)) return GetImgErrorCode();
  // Asked before any image is dropped, because the answer decides at the end whether a new
  // thumbnail is made.
  const bool had_thumbnail = page.GetImage(II_THUMBNAIL) != nullptr;
  if (!page.DropImageAfter(II_CURRENT) || !page.GetImage(II_CURRENT)->Attach(warped)) return LastError();
  page.AdjustTransformMatrix(CTransform(map.data()).b.data());
  page.DeletePdfInfoAndBGLayer();
  if (!keep_user_zones) page.FreeUserZoneBuffer();
  page.FreeOCRZoneBuffer();
  page.DropImage(II_THUMBNAIL);
  if (had_thumbnail) GetTNImg(&page);
  return REC_OK;
}

// Null also when one object serves as both original and current image, so the area functions do
// not change the current picture.
CImage* OwnOriginal(const CPage& page) {
  CImage* original = page.GetImage(II_ORIGINAL);
  return original == page.GetImage(II_CURRENT) ? nullptr : original;
}

// The rows of the quadrilateral that lie in the image, each as a rectangle one pixel high.
std::vector<RECT> OriginalRows(const CPage& page, const CImage& original, const RECT& rect) {
  const CTransform map(page.GetTransformMatrix());
  const CTPoint corners[] = {map.UV2XY(CTPoint(rect.left, rect.top)), map.UV2XY(CTPoint(rect.right, rect.top)),
                             map.UV2XY(CTPoint(rect.right, rect.bottom)), map.UV2XY(CTPoint(rect.left, rect.bottom))};
  // Rounds to the nearest pixel within 0 and the limit: with a limit of 100, 12.4 gives 12, 12.5
  // gives 13, -3 gives 0 and 250 gives 100.
  const auto pixel = [](double value, int limit) {
    return value > 0 ? static_cast<int>(std::min<double>(value + 0.5, limit)) : 0;
  };
  const auto [highest, lowest] = std::ranges::minmax(corners, {}, &CTPoint::y);

  std::vector<RECT> rows;
  for (int y = pixel(highest.y, original.Height()); y < pixel(lowest.y, original.Height()); ++y) {
    // Rounding can put the first row above the topmost corner: a corner at 10.3 starts the loop at
    // 10, where no edge would be met, so the edges are cut at 10.3 instead.
    const double level = std::clamp<double>(y, highest.y, lowest.y);
    double left = INFINITY, right = -INFINITY;
    for (int i = 0; i < 4; ++i) {
      const CTPoint &a = corners[i], &b = corners[(i + 1) % 4];
      // Level edges would divide by zero below; the edges that join them supply their end points.
      // An edge from (0, 10) to (20, 30) cut at 15 gives x = 0 + 20 * 5 / 20 = 5.
      if (a.y == b.y || level < std::min(a.y, b.y) || level > std::max(a.y, b.y)) continue;
      const double x = a.x + (b.x - a.x) * (level - a.y) / (b.y - a.y);
      left = std::min(left, x);
      right = std::max(right, x);
    }
    const RECT row = {pixel(left, original.Width()), y, pixel(right, original.Width()), y + 1};
    if (row.left < row.right) rows.push_back(row);
  }
  return rows;
}

// Whole bytes, so below 8 bits per pixel the first and last may also hold pixels outside the row.
// The span points into the image's own memory, and callers hold a lock while they use it.
std::span<uint8_t> BytesOfRow(CImage& image, const RECT& row) {
  const int depth = image.GetBitsPerPixel();
  return {image.Row(row.top) + row.left * depth / 8, image.Row(row.top) + PackedBytes(row.right, depth)};
}

}  // namespace

bool Image3DTransformT(CPage& page, const RECT* rect, const CTransform& map) {
  return SetImgErrorCodeB(ReplaceByWarp(
      page, nullptr, false, Padding::kImage, [&](const CImage& source, CImage& target, TransformMatrix& used) {
        used = map.a;
        return RequireDepth(source, {8, 24}) && Image3DTransform(source, target, rect, map);
      }));
}

RECERR Img3DDeskew(CPage& page, const SIZE* size, const double* matrix, bool keep_user_zones) {
  // A matrix without an inverse would leave the picture unwarped while the page's matrix took it in.
  const std::optional<TransformMatrix> inverse = InverseMatrix(matrix);
  if (!inverse) return SetImgErrorCode(API_PARAMETER_ERR);
  return ReplaceByWarp(page, size, keep_user_zones, Padding::kDeskew,
                       [&](const CImage& source, CImage& target, TransformMatrix& used) {
                         used = *inverse;
                         return Image3DTransform(source, target, nullptr, CTransform(used.data()));
                       });
}

RECERR Image3DTransformP(CPage& page, const SIZE* size, std::span<const POINT> original,
                         std::span<const POINT> transformed) {
  // A trial only: it turns away lists of unequal length or without a solution before the page is
  // touched. The map that counts comes back from the warp in `used`.
  CTransform fit;
  if (original.size() != transformed.size() || !fit.SetAnchorCoords(original, transformed))
    return SetImgErrorCode(API_PARAMETER_ERR);
  return ReplaceByWarp(page, size, false, Padding::kDeskew,
                       [&](const CImage& source, CImage& target, TransformMatrix& used) {
                         return Image3DTransform(source, target, nullptr, transformed, original, &used);
                       });
}

RECERR ImageClearOriginalArea(CPage& page, const RECT& rect) {
  CImage* original = OwnOriginal(page);
  if (!original) return REC_OK;
  for (const RECT& row : OriginalRows(page, *original, rect)) {
    original->GetBitsPerPixel() == 1 ? original->nsW32_SetRect(&row) : original->ClearRect(&row);
  }
  page.DeleteDataStream();
  return REC_OK;
}

RECERR ImageGetOriginalArea(const CPage& page, const RECT& rect, std::vector<uint8_t>& data) {
  data.clear();
  CImage* original = OwnOriginal(page);
  if (!original) return REC_OK;
  const ImageReadLock lock(*original);
  if (!lock) return GetImgErrorCode();
  for (const RECT& row : OriginalRows(page, *original, rect))
    std::ranges::copy(BytesOfRow(*original, row), std::back_inserter(data));
  return REC_OK;
}

RECERR ImagePutOriginalArea(CPage& page, const RECT& rect, std::span<const uint8_t> data) {
  CImage* original = OwnOriginal(page);
  if (!original || data.empty()) return REC_OK;
  const ImageWriteLock lock(*original);
  if (!lock) return GetImgErrorCode();
  const int depth = original->GetBitsPerPixel();
  for (const RECT& row : OriginalRows(page, *original, rect)) {
    const std::span<uint8_t> bytes = BytesOfRow(*original, row);
    // Checked row by row, so data that end early leave the rows before this one already written.
    // Bytes left over at the end are ignored.
    if (data.size() < bytes.size()) return API_PARAMETER_ERR;
    for (size_t i = 0; i < bytes.size(); ++i) {
      // The masks preserve neighbours that share the edge bytes. At 1 bit, a row from 5 to 18
      // takes 0xFF >> 5 = 0x07 of its first byte and 0xFF80 >> 1, cut to 0xC0, of its last. From 2
      // to 5 both masks fall on one byte and leave 0x38.
      unsigned mask = i == 0 ? 0xFF >> row.left * depth % 8 : 0xFF;
      if (i + 1 == bytes.size()) mask &= 0xFF80 >> (row.right * depth - 1) % 8;
      bytes[i] = static_cast<uint8_t>((data[i] & mask) | (bytes[i] & ~mask));
    }
    data = data.subspan(bytes.size());
  }
  return REC_OK;
}

}  // namespace velmora

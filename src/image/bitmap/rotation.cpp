/*
 * Turns and mirrors images, and maps rectangles and lines to where a turn puts them. Mirroring and
 * half turns keep the size and work in place under a write lock. Quarter turns change it, so
 * RotateImageArea creates a new image and fills it line by line from a reader that delivers the
 * source already turned; ImageRotateImg then attaches that result to the original.
 */
#include "image/bitmap/rotation.h"

#include <algorithm>
#include <vector>

#include "geometry/rect.h"
#include "image/bitmap/turned_line_reader.h"
#include "image/kernels/line_transfer.h"
#include "support/log.h"

namespace velmora {
namespace {

// Exchanges each row with its partner from the other end, if `upside_down`, and mirrors both.
bool MirrorInPlace(CImage& image, bool upside_down) {
  const int depth = image.GetBitsPerPixel();
  if (!CanBeTurned(depth)) return SetImgErrorCodeB(IMG_BITSPERPIXEL_ERR);
  const ImageWriteLock writing(image);
  if (!writing) return false;
  std::vector<uint8_t> saved(image.RowBytes());
  // Rounded up so that the middle row of an odd height is mirrored too: with 5 rows, row 2 is its
  // own partner.
  const int rows = upside_down ? (image.Height() + 1) / 2 : image.Height();
  for (int y = 0; y < rows; ++y) {
    uint8_t* row = image.Row(y);
    uint8_t* partner = upside_down ? image.Row(image.Height() - 1 - y) : row;
    // The partner is written over this row first, so its old pixels must be saved for the second
    // half of the exchange.
    std::copy_n(row, saved.size(), saved.begin());
    if (partner != row) MirrorLine(partner, row, image.Width(), depth);
    MirrorLine(saved.data(), partner, image.Width(), depth);
  }
  return true;
}

// The reader moves on by one line with each call, so the image must have the height of the turned
// area and be filled from the top.
bool ReadInto(CImage& image, TurnedLineReader& reader) {
  const ImageWriteLock writing(image);
  if (!writing) return false;
  for (int y = 0; y < image.Height(); ++y) reader.LineRead(image.Row(y));
  return true;
}

}  // namespace

bool CImage::RotateImageArea(const CImage* source, const RECT* rect, IMG_ROTATE rotation) {
  if (rotation == ROT_NO || !source) return GetImageArea(source, rect);
  // Create would replace the pixels that are still to be read, so an image that is its own source
  // is read from a copy.
  if (source == this) {
    const ImagePtr unturned = Copy();
    return unturned && RotateImageArea(unturned.get(), rect, rotation);
  }
  RECT area;
  if (!source->GetValidRect(rect, &area)) return false;
  if (!IsDefiniteTurn(rotation)) return SetImgErrorCodeB(API_PARAMETER_ERR);

  SIZE size = SizeOf(area);
  SIZE resolution = source->GetResolution();
  if (IsQuarterTurn(rotation)) {
    std::swap(size.cx, size.cy);
    std::swap(resolution.cx, resolution.cy);
  }
  if (!Create(size, resolution, source->GetBitsPerPixel())) return false;
  // Channels are swapped on the way when the two images differ in their order.
  const auto reader = source->StartRead(&area, nullptr, rotation, IsBlueFirst() != source->IsBlueFirst());
  if (reader && SetPalette(source->GetPaletteAddress()) && ReadInto(*this, *reader)) return true;
  // A failed read must not leave a half-filled image behind.
  Free();
  return false;
}

bool CImage::FlipVertical() {
  const ImageWriteLock writing(*this);
  if (!writing) return false;
  // Whole rows are exchanged as bytes, so the depth does not matter, and the middle row of an odd
  // height stays where it is.
  for (int y = 0; y < Height() / 2; ++y) std::swap_ranges(Row(y), Row(y) + RowBytes(), Row(Height() - 1 - y));
  return true;
}

bool CImage::FlipHorizontal() { return MirrorInPlace(*this, false); }

bool RotateInPlace180(CImage* image) { return MirrorInPlace(*image, true); }

bool ImageRotateImg(CImage* image, IMG_ROTATE rotation) {
  Trace(LogModule::kImage, "ImageRotateImg(lpImage=%p, rotate=%i)", image, rotation);
  if (!image) return SetImgErrorCodeB(IMG_NOIMAGE_ERR);
  if (rotation == ROT_NO) return true;
  if (rotation == ROT_DOWN) {
    Trace(LogModule::kImage, " - ImageRotateImg(DOWN)\n");
    return RotateInPlace180(image);
  }
  // Held from the read to the attach, so that no other thread changes the image in between. A
  // failed turn leaves it as it was.
  const ImageWriteLock writing(*image);
  CImage turned;
  if (!writing || !turned.RotateImageArea(image, nullptr, rotation)) return false;
  if (rotation == ROT_RIGHT) Trace(LogModule::kImage, " - ImageRotateImg(RIGHT)\n");
  if (rotation == ROT_LEFT) Trace(LogModule::kImage, " - ImageRotateImg(LEFT)\n");
  return image->AttachBitmap(turned);
}

// page_size is the size before the turn, and a mirrored rotation mirrors from left to right first.
// On a page of 100 by 200, the rectangle {10, 20, 30, 50} becomes {150, 10, 180, 30} for ROT_RIGHT
// and {20, 70, 50, 90} for ROT_LEFT.
void ImgRotateRect(SIZE page_size, RECT* rect, IMG_ROTATE rotation) {
  const auto [width, height] = page_size;
  RECT r = *rect;
  if (IsMirrored(rotation)) r = {width - r.right, r.top, width - r.left, r.bottom};
  switch (WithoutMirror(rotation)) {
    case ROT_RIGHT: *rect = {height - r.bottom, r.left, height - r.top, r.right}; break;
    case ROT_LEFT: *rect = {r.top, width - r.right, r.bottom, width - r.left}; break;
    case ROT_DOWN: *rect = {width - r.right, height - r.bottom, width - r.left, height - r.top}; break;
    default: *rect = r; break;
  }
}

RLINE ImgRotateLine(SIZE page_size, RLINE line, IMG_ROTATE rotation) {
  RECT ends{line.x1, line.y1, line.x2, line.y2};
  ImgRotateRect(page_size, &ends, rotation);
  line.x1 = ends.left;
  line.y1 = ends.top;
  line.x2 = ends.right;
  line.y2 = ends.bottom;
  // A quarter turn makes horizontal lines vertical and the reverse, so the direction flag has to
  // change with the ends.
  if (IsQuarterTurn(rotation)) line.flags ^= RL_DIRECTION_MASK;
  return line;
}

}  // namespace velmora

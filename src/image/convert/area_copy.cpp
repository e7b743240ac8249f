// Copying a rectangle, scaled by sampling or, at 1 bit, by merging.
#include <algorithm>
#include <vector>

#include "geometry/rect.h"
#include "image/combine/layers.h"
#include "image/image.h"
#include "image/kernels/bit_words.h"
#include "image/kernels/line_transfer.h"
#include "image/kernels/stretch.h"

namespace velmora {
namespace {

// Makes the target rectangle row by row. Run chooses how source rows map to target rows, MakeRow
// gathers the source rows for one target row, and ScaleRow fits them to the new width. The caller
// must have validated both rectangles and must hold both images locked, as nothing here checks
// bounds.
class RectStretcher {
 public:
  RectStretcher(CImage& target, const RECT& to, const CImage& source, const RECT& from, IMG_STRETCHMODE mode)
      : target_(target), source_(source), to_(to), from_(from), depth_(target.GetBitsPerPixel()), depth_code_(depth_) {
    const bool shrinks = Width(to) < Width(from) || Height(to) < Height(from);
    // Merging applies only when a 1-bit image shrinks on some side. Otherwise mode_ stays
    // STRETCH_DELETE, so the later tests of mode_ need no check of depth or size.
    if (depth_ == 1 && shrinks && (mode == STRETCH_OR || mode == STRETCH_AND)) {
      mode_ = mode;
      merged_.resize(BytesForBits(from.right) - from.left / 8);
    }
    // A swapped code also makes the comparison with depth_ in ScaleRow fail, so that rows of equal
    // width are not copied bit for bit in the wrong channel order.
    if (target.IsBlueFirst() != source.IsBlueFirst()) {
      if (depth_ == 24) depth_code_ = kDepth24Swapped;
      if (depth_ == 32) depth_code_ = kDepth32Swapped;
    }
  }

  // Equal heights go to GroupRows too, where each group is then a single row.
  void Run() { Height(to_) > Height(from_) ? RepeatRows() : GroupRows(); }

 private:
  void GroupRows() {
    EvenDistribution groups(Height(from_), Height(to_));
    // Sampling reads the middle row of a group: with 10 rows shrunk to 2, it starts at top + 2 and
    // next reads top + 7. Merging needs the whole group and so starts at its first row.
    int source_y = from_.top + (mode_ == STRETCH_DELETE ? groups.Quotient() / 2 : 0);
    for (int y = to_.top; y < to_.bottom; ++y) {
      const int rows = groups.Next();
      MakeRow(y, source_y, rows);
      source_y += rows;
    }
  }

  void RepeatRows() {
    EvenDistribution repeats(Height(to_), Height(from_));
    const size_t first_bit = Bits(to_.left);
    int y = to_.top;
    for (int source_y = from_.top; source_y < from_.bottom; ++source_y) {
      const int end = y + repeats.Next();
      MakeRow(y, source_y, 1);
      // The repeats are copied from the finished target row above, so a source row is scaled
      // sideways only once. Only the bits of the rectangle are copied, and the pixels beside it
      // stay as they are.
      for (++y; y < end; ++y) CopyBitField(target_.Row(y), first_bit, target_.Row(y - 1), first_bit, Bits(Width(to_)));
    }
  }

  void MakeRow(int y, int source_y, int rows) {
    if (mode_ == STRETCH_DELETE) return ScaleRow(target_.Row(y), source_.Row(source_y), from_.left);
    // The buffer serves every target row, so it is reset each time to the value that leaves the
    // first merged row unchanged: all ones for AND, all zeros for OR.
    std::ranges::fill(merged_, mode_ == STRETCH_AND ? 0xFF : 0);
    for (int i = 0; i < rows; ++i) {
      const uint8_t* bytes = source_.Row(source_y + i) + from_.left / 8;
      (mode_ == STRETCH_AND ? AndLines : OrLines)(merged_.data(), bytes, merged_.size());
    }
    // The buffer starts at byte left / 8 of the source row, so only the rest of the offset
    // remains. A left of 10 skips one byte and leaves bit 2.
    ScaleRow(target_.Row(y), merged_.data(), from_.left % 8);
  }

  // The order of the cases matters. The last one is reached only when a merged 1-bit row gets
  // narrower, because equal widths at that depth have already been copied and wider ones
  // replicated.
  void ScaleRow(uint8_t* row, const uint8_t* source, int source_x) const {
    const int width = Width(to_);
    const int source_width = Width(from_);
    if (width == source_width && depth_code_ == depth_) {
      CopyBitField(row, Bits(to_.left), source, Bits(source_x), Bits(width));
    } else if (width > source_width) {
      StretchLineReplicate(row, to_.left, width, source, source_x, source_width, depth_code_);
    } else if (mode_ == STRETCH_DELETE) {
      StretchLineSample(row, to_.left, width, source, source_x, source_width, depth_code_);
    } else {
      StretchLineOr1(row, to_.left, width, source, source_x, source_width, mode_ == STRETCH_AND);
    }
  }

  size_t Bits(int pixels) const { return static_cast<size_t>(pixels) * depth_; }

  CImage& target_;
  const CImage& source_;
  RECT to_;
  RECT from_;
  int depth_;
  int depth_code_;
  IMG_STRETCHMODE mode_ = STRETCH_DELETE;
  std::vector<uint8_t> merged_;
};

// Rounds to the nearest whole value: 300 for 1000 pixels shrunk to 333 gives (500 + 99900) / 1000
// = 100. The product is taken in 64 bits, and the result is at least 1. The extent is a divisor
// and must not be zero.
int ScaledResolution(int resolution, int extent, int new_extent) {
  return static_cast<int>(std::clamp<int64_t>((extent / 2 + int64_t{resolution} * new_extent) / extent, 1, INT32_MAX));
}

// Means of palette colours need not be in the palette, so such images become 24-bit. Depths of 1
// and 4 become 8-bit gray, and the rest keep their depth. Scale2Gray accepts each of these pairs.
int AveragedDepth(const CImage& source) {
  const int depth = source.GetBitsPerPixel();
  return depth == 8 && source.IsPalette() ? 24 : std::max(depth, 8);
}

}  // namespace

bool CImage::nsW32_CopyRect(const RECT* rect, const CImage* source, const RECT* source_rect, IMG_STRETCHMODE mode) {
  if (!source) return SetImgErrorCodeB(IMG_NOIMAGE_ERR);
  const ImageWriteLock writing(*this);
  if (!writing) return false;
  if (source->GetBitsPerPixel() != GetBitsPerPixel()) {
    // Between different depths only a 32-bit source is taken. It is merged by its alpha, and the
    // stretch mode plays no part.
    if (source->GetBitsPerPixel() != 32) return SetImgErrorCodeB(IMG_BITSPERPIXEL_ERR);
    return SetImgErrorCodeB(MergeLayers(this, rect, source, source_rect, kUseLayerAlpha));
  }
  const RECT to = rect ? *rect : Bounds();
  const RECT from = source_rect ? *source_rect : source->Bounds();
  if (!RectValidate(&to) || !source->RectValidate(&from)) return false;
  if (mode == STRETCH_AVG) return SetImgErrorCodeB(API_PARAMETER_ERR);
  if (SizeOf(to) != SizeOf(from) && !IsStandardDepth(bits_per_pixel_)) return SetImgErrorCodeB(IMG_BITSPERPIXEL_ERR);

  // Rows written here could be source rows that are still to be read, so the source area is first
  // taken into an image of its own.
  if (source == this && IsOverlapRects(to, from)) {
    CImage before;
    return before.GetImageArea(this, &from) && nsW32_CopyRect(&to, &before, nullptr, mode);
  }
  const ImageLock reading(*source, ImageLock::Kind::kReadLines);
  if (!reading || !source->RectValidate(&from)) return false;
  RectStretcher(*this, to, *source, from, mode).Run();
  return true;
}

bool CImage::GetImageArea(const CImage* source, const RECT* rect, const SIZE* size, IMG_STRETCHMODE mode) {
  if (!source) return SetImgErrorCodeB(IMG_NOIMAGE_ERR);
  // Create below rebuilds this image, so its pixels must be copied before they can serve as the
  // source.
  if (source == this) {
    const ImagePtr whole = Copy();
    return whole && GetImageArea(whole.get(), rect, size, mode);
  }
  const ImageReadLock reading(*source);
  if (!reading) return false;
  const RECT area = rect ? *rect : source->Bounds();
  if (!source->RectValidate(&area)) return false;
  const SIZE from = SizeOf(area);
  const SIZE to = size ? *size : from;
  if (to.cx < 1 || to.cy < 1) return SetImgErrorCodeB(API_PARAMETER_ERR);

  const int depth = source->GetBitsPerPixel();
  // When neither side shrinks there is nothing to merge or average. If just one side does, as from
  // 100 x 100 to 200 x 50, the mode is kept.
  if ((to.cx >= from.cx && to.cy >= from.cy) || !IsStandardDepth(depth)) mode = STRETCH_DELETE;
  // The averaged image is 8-bit gray, and ConvertImageArea then cuts it at middle gray to get back
  // to 1 bit.
  if (mode == kStretchAverageKeepingBits && depth == 1) {
    CImage gray;
    return gray.GetImageArea(source, &area, &to, STRETCH_AVG) && ConvertImageArea(&gray, 1);
  }

  const SIZE resolution = {ScaledResolution(source->GetResolution().cx, from.cx, to.cx),
                           ScaledResolution(source->GetResolution().cy, from.cy, to.cy)};
  if (mode == STRETCH_AVG || mode == kStretchAverageKeepingBits) {
    return Create(to, resolution, AveragedDepth(*source)) && SetPalette(nullptr) && Scale2Gray(nullptr, source, &area);
  }
  // The new image has the depth of the source, so the copy moves palette indexes unchanged; they
  // keep their meaning because the palette is taken over first.
  return Create(to, resolution, depth) && SetPalette(source->GetPaletteAddress()) &&
         nsW32_CopyRect(nullptr, source, &area, mode);
}

}  // namespace velmora

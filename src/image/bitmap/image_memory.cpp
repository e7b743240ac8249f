// How an image gets its pixels, shares them and gives them up.
#include <algorithm>
#include <cstring>
#include <utility>

#include "geometry/rect.h"
#include "image/bitmap/page_mutex.h"
#include "image/bitmap/shared_bitmap.h"
#include "image/image.h"
#include "image/kernels/line_transfer.h"
#include "support/log.h"

namespace velmora {
namespace {

constexpr int kMaxBitsPerPixel = 32;
constexpr int kMaxBitsPerPixelOf16ByteLines = 24;
constexpr uint32_t kWhiteColor = 0xFFFFFF;

// A width or height of 0 is valid here; CreateAs itself refuses width 0 but uses height 0 for an
// image whose lines come later.
bool IsValidShape(SIZE size, int bits_per_pixel) {
  return size.cx >= 0 && size.cy >= 0 && bits_per_pixel >= 1 && bits_per_pixel <= kMaxBitsPerPixel;
}

bool IsValidResolution(SIZE resolution) { return resolution.cx > 0 && resolution.cy > 0; }

// Positions in a line are counted in bits, in an int.
bool LineFits(uint64_t bytes) { return bytes * 8 <= INT32_MAX; }

// A one-bit image uses 0 for its white background, which is why CreateWhite merely clears such an
// image.
uint32_t Background(int bits_per_pixel) { return bits_per_pixel == 1 ? 0 : kWhiteColor; }

bool OutOfMemory(const char* message, SourcePlace place = SourcePlace::Here()) {
  LogError(LogModule::kImage, {message, place});
  return SetImgErrorCodeB(MEM_NOMEMORY_ERR, place);
}

}  // namespace

// 0 stands for a bad shape, a line too long, or width 0. Ten pixels at depth 24 take 30 bytes,
// which DWORD padding rounds up to 32. An unknown padding is treated as DWORD.
uint32_t CImage::CalcLineSize(SIZE size, int bits_per_pixel, IMG_PADDING padding) {
  if (!IsValidShape(size, bits_per_pixel)) return 0;
  if (padding != PAD_BYTEBOUNDARY && padding != PAD_WORDBOUNDARY && padding != PAD_128BITBOUNDARY) {
    padding = PAD_DWORDBOUNDARY;
  }
  // The padding constant itself is the multiple of bytes to round up to.
  const uint64_t bytes = RoundUp(PackedBytes(size.cx, bits_per_pixel), padding);
  return LineFits(bytes) ? static_cast<uint32_t>(bytes) : 0;
}

uint32_t CImage::CalcBitmapSize(SIZE size, int bits_per_pixel, IMG_PADDING padding) {
  const uint64_t line = CalcLineSize(size, bits_per_pixel, padding);
  // The product is formed in 64 bits and cannot wrap. Three lines of 30 bytes make 90, rounded up
  // to 92. A negative height has already made the line size 0.
  const uint64_t bytes = RoundUp(line * static_cast<uint32_t>(size.cy), PAD_DWORDBOUNDARY);
  return bytes <= UINT32_MAX ? static_cast<uint32_t>(bytes) : 0;
}

// Sizes are checked before the lock is taken and the old pixels are dropped, so a refused request
// leaves the image as it was.
bool CImage::CreateAs(SIZE size, SIZE resolution, int bits_per_pixel, IMG_PADDING padding, bool in_strips) {
  if (!IsValidShape(size, bits_per_pixel) || !IsValidResolution(resolution) || size.cx == 0) {
    return SetImgErrorCodeB(API_PARAMETER_ERR);
  }
  const uint32_t line_bytes = CalcLineSize(size, bits_per_pixel, padding);
  const uint32_t bytes = CalcBitmapSize(size, bits_per_pixel, padding);
  // The total is also 0 for height 0, so it means an image too large only when there are lines.
  if (line_bytes == 0 || (bytes == 0 && size.cy > 0)) return SetImgErrorCodeB(MEM_NOMEMORY_ERR);

  const ImageLock lock(*this, ImageLock::Kind::kDescription);
  if (!lock) return false;
  FreeBitmap();
  // Blue comes first in every 32-bit image; that says nothing of the next image that is made here.
  if (bits_per_pixel == 32 || bits_per_pixel_ == 32) blue_first_ = bits_per_pixel == 32;
  // A palette survives at depths 4 and 8, where it still applies.
  if (bits_per_pixel != 4 && bits_per_pixel != 8) palette_.reset();
  size_ = size;
  resolution_ = resolution;
  bits_per_pixel_ = bits_per_pixel;
  bytes_per_line_ = static_cast<int>(line_bytes);
  padding_value_ = Background(bits_per_pixel);
  in_strips_ = in_strips;
  loaded_ = true;
  // With no lines there is nothing to allocate; a LineWriteRun can add them later.
  if (size.cy == 0) return true;
  if (in_strips) return AllocStrips(size.cy, line_bytes);
  if (!AllocBitmap(bytes)) return false;
  // Only the padding is set to zero here. Callers that need defined pixels use CreateCleared or
  // CreateWhite.
  ClearPadbytes(0, bytes);
  // Rounding the total may leave bytes after the last line, such as bytes 90 and 91 of 92, and
  // these belong to no line.
  std::fill(pixels_ + size_t{line_bytes} * size.cy, pixels_ + bytes, 0);
  return true;
}

bool CImage::Create(SIZE size, SIZE resolution, int bits_per_pixel) {
  return CreateAs(size, resolution, bits_per_pixel, padding_, in_strips_);
}

bool CImage::CreateStrips(SIZE size, SIZE resolution, int bits_per_pixel) {
  return CreateAs(size, resolution, bits_per_pixel, padding_, true);
}

// The 16-byte padding is for this one image: padding_ keeps its value for later calls to Create.
// Unlike Create, this also announces the change.
bool CImage::Create16(SIZE size, SIZE resolution, int bits_per_pixel) {
  if (bits_per_pixel > kMaxBitsPerPixelOf16ByteLines) return SetImgErrorCodeB(API_PARAMETER_ERR);
  if (!CreateAs(size, resolution, bits_per_pixel, PAD_128BITBOUNDARY, false)) return false;
  OnImageChanged();
  return true;
}

bool CImage::CreateCleared(SIZE size, SIZE resolution, int bits_per_pixel) {
  // A zero-height image has no pixels to clear, so it succeeds without the call.
  return Create(size, resolution, bits_per_pixel) && (size.cy == 0 || ClearRect(nullptr));
}

bool CImage::CreateWhite(SIZE size, SIZE resolution, int bits_per_pixel) {
  if (bits_per_pixel == 1) return CreateCleared(size, resolution, bits_per_pixel);
  return Create(size, resolution, bits_per_pixel) && (size.cy == 0 || nsW32_SetRect(nullptr));
}

uint8_t* CImage::AllocBitmap(size_t bytes) {
  // Existing pixels are never replaced here; the caller has to drop them first.
  if (HasPixels()) {
    SetImgErrorCode(IMG_LOCKED_ERR);
    return nullptr;
  }
  buffer_ = CSharedBitmap::Alloc(bytes);
  if (!buffer_) {
    // Lines padded to 128 bits live in an aligned block, which the log names apart from a plain one.
    OutOfMemory(padding_ == PAD_128BITBOUNDARY ? "CImage::AllocBitmap16 RECERR exception!!!"
                                               : "CImage::AllocBitmap RECERR exception!!!");
    return nullptr;
  }
  in_strips_ = false;
  return pixels_ = buffer_->GetData().data();
}

// Resizes a single block that this image alone owns and whose pixels begin at its start. Row
// addresses taken earlier may be stale afterwards, because the block can move.
uint8_t* CImage::ReAllocBitmap(size_t old_bytes, size_t new_bytes) {
  if (in_strips_ || (pixels_ && !buffer_->OwnsMemory())) {
    SetImgErrorCode(IMG_LOCKED_ERR);
    return nullptr;
  }
  if (!pixels_) {
    if (!AllocBitmap(new_bytes)) return nullptr;
    // A new block has no old part, so the padding of all its lines is cleared.
    old_bytes = 0;
  } else if (!CSharedBitmap::IsSoleOwner(buffer_) || pixels_ != buffer_->GetData().data() ||
             !buffer_->ReAlloc(new_bytes)) {
    OutOfMemory("CImage::ReAllocBitmap RECERR exception!!!");
    return nullptr;
  }
  pixels_ = buffer_->GetData().data();
  // Only the padding of the added part is cleared. When the block shrinks, the range is empty and
  // nothing is touched.
  ClearPadbytes(old_bytes, new_bytes);
  return pixels_;
}

// For first use only: existing pixels are refused here, whereas ReAllocStrips extends existing
// strips.
bool CImage::AllocStrips(int lines, size_t line_bytes) {
  return HasPixels() ? SetImgErrorCodeB(IMG_LOCKED_ERR) : ReAllocStrips(lines, line_bytes);
}

bool CImage::ReAllocStrips(int lines, size_t line_bytes) {
  if (lines < 0) return SetImgErrorCodeB(API_PARAMETER_ERR);
  if (pixels_) return SetImgErrorCodeB(IMG_LOCKED_ERR);
  // Without a line table there are no strips yet, so a new buffer is started; otherwise the
  // present one grows or shrinks.
  if (!lines_) buffer_ = std::make_shared<CSharedBitmap>();
  const size_t old_lines = buffer_->StripCount();
  // Other owners hold line tables that point into these strips, so a shared buffer must not be
  // changed.
  if (!CSharedBitmap::IsSoleOwner(buffer_) || !buffer_->ReAllocStrips(lines, line_bytes)) {
    return OutOfMemory("CImage::AllocBitmap RECERR exception!!!");
  }
  // Only the added strips are cleared; lines already written keep their pixels.
  for (size_t y = old_lines; y < buffer_->StripCount(); ++y) std::memset(buffer_->GetStrip(y), 0, line_bytes);
  // The old table has the old number of lines and perhaps old addresses, so it is built anew after
  // each change.
  RefreshLineTable();
  in_strips_ = true;
  return true;
}

void CImage::RefreshLineTable() {
  lines_ = std::make_unique<uint8_t*[]>(buffer_->StripCount());
  for (size_t y = 0; y < buffer_->StripCount(); ++y) lines_[y] = buffer_->GetStrip(y);
}

// from and to are byte offsets into pixels_. With 10 one-bit pixels in 4-byte lines, whole_bytes
// is 1, so the range 0 to 8 clears bytes 1 to 3 and 5 to 7. Byte 1 also holds pixels 8 and 9, so
// the range must be memory that holds no pixels yet.
void CImage::ClearPadbytes(size_t from, size_t to) {
  const size_t line_bytes = bytes_per_line_;
  const size_t whole_bytes = static_cast<size_t>(size_.cx) * bits_per_pixel_ / 8;
  // This also stops a line length of 0 before it is used as a divisor.
  if (!pixels_ || whole_bytes >= line_bytes) return;
  // Starts at the line that contains from: offset 6 with 4-byte lines begins with the line at 4,
  // and clearing then begins at 6.
  for (size_t line = from - from % line_bytes; line + whole_bytes < to; line += line_bytes) {
    const size_t begin = std::max(from, line + whole_bytes);
    const size_t end = std::min(to, line + line_bytes);
    if (begin < end) std::memset(pixels_ + begin, 0, end - begin);
  }
}

void CImage::DropPixels() {
  pixels_ = nullptr;
  lines_.reset();
  if (!buffer_) return;
  // Leaving under the mutex puts this image's reads before the writes of an owner that then finds itself alone. The
  // last owner frees the memory outside it.
  const CSharedBitmap::Ptr last_owner = [this] {
    const CCrS section;
    CSharedBitmap::Ptr leaving = std::move(buffer_);
    // While others still own the block, null is returned and this image merely gives up its share.
    return CSharedBitmap::IsSoleOwner(leaving) ? leaving : nullptr;
  }();
}

// The size, the depth and the palette stay; Free removes the palette as well.
void CImage::FreeBitmap() {
  const ImageLock lock(*this, ImageLock::Kind::kDescription);
  if (!lock) return;
  DropPixels();
  write_protected_ = false;
}

bool CImage::Free() {
  // Held over both steps, so that no other thread gets the image between the loss of its pixels
  // and of its palette.
  const ImageLock lock(*this, ImageLock::Kind::kDescription);
  if (!lock) return false;
  FreeBitmap();
  return SetPalette(nullptr);
}

// Moves the pixels without the layout, so the caller must see that the layout fits. The other
// image keeps its description but has no pixels.
void CImage::TakePixels(CImage& other) {
  DropPixels();
  pixels_ = std::exchange(other.pixels_, nullptr);
  lines_ = std::move(other.lines_);
  buffer_ = std::move(other.buffer_);
}

// The layout must already be the source's, as lines are copied byte for byte. Failure is thrown
// because a constructor calls this.
void CImage::CopyPixels(const CImage& source) {
  const size_t line_bytes = bytes_per_line_;
  const bool allocated = source.lines_ ? AllocStrips(Height(), line_bytes) : !!AllocBitmap(line_bytes * Height());
  if (!allocated) ThrowError(MEM_NOMEMORY_ERR);
  const size_t bytes = RowBytes();
  for (int y = 0; y < Height(); ++y) {
    uint8_t* row = Row(y);
    std::memcpy(row, source.Row(y), bytes);
    // Bits after the last pixel and the padding bytes are set to zero instead of copied. For 10
    // one-bit pixels, the last 6 bits of the second byte are cleared.
    ClearTrailingBits(row, static_cast<size_t>(Width()) * bits_per_pixel_);
    std::memset(row + bytes, 0, line_bytes - bytes);
  }
}

// Shows part of the source without copying. The rectangle must lie inside the source and its left
// edge on a whole byte, and the source must not be this image, whose pixels are dropped first.
void CImage::ShowRect(const CImage& source, const RECT& rect) {
  DropPixels();
  // The line padding is for the pixels that this image makes next, which are not the source's. The line and colour
  // order are the source's, because they tell how the shown pixels lie.
  const IMG_PADDING own_padding = padding_;
  TakeLayout(source);
  padding_ = own_padding;
  size_ = SizeOf(rect);
  buffer_ = source.buffer_;
  const size_t left_bytes = PackedBytes(rect.left, bits_per_pixel_);
  if (source.lines_) {
    lines_ = std::make_unique<uint8_t*[]>(Height());
    // The table is indexed by image line, so the line order plays no part here.
    for (int y = 0; y < Height(); ++y) lines_[y] = source.lines_[rect.top + y] + left_bytes;
  } else {
    const size_t lines_before = bottom_up_ ? source.Height() - rect.bottom : rect.top;
    pixels_ = source.pixels_ + lines_before * bytes_per_line_ + left_bytes;
  }
}

// Takes the layout and the pixels but leaves this image's palette alone; Attach moves the palette
// too.
bool CImage::AttachBitmap(CImage& other) {
  if (&other == this) return true;
  const ImageLock lock(*this, ImageLock::Kind::kDescription);
  if (!lock) return false;
  TakeLayout(other);
  TakePixels(other);
  write_protected_ = false;
  loaded_ = true;
  OnImageChanged();
  return true;
}

bool CImage::Attach(CImage& other) {
  if (&other == this) return true;
  // AttachBitmap takes the same lock again. Holding it here keeps other threads from seeing the
  // new palette with the old pixels.
  const ImageLock lock(*this, ImageLock::Kind::kDescription);
  if (!lock) return false;
  palette_ = std::move(other.palette_);
  padding_value_ = other.padding_value_;
  palette_changed_ = true;
  return AttachBitmap(other);
}

// The line length is compared with the width only when there are pixels; a bare description may
// leave it at 0.
bool CImage::Attach(const tagIMAGE& description) {
  if (!IsValidShape(description.size, description.bits_per_pixel) || !IsValidResolution(description.resolution) ||
      !LineFits(description.bytes_per_line) ||
      (description.pixels &&
       description.bytes_per_line < PackedBytes(description.size.cx, description.bits_per_pixel))) {
    return SetImgErrorCodeB(API_PARAMETER_ERR);
  }
  // Building a separate image first lets the ordinary Attach do the rest, so both kinds of
  // attaching follow the same steps.
  CImage described;
  described.size_ = description.size;
  described.resolution_ = description.resolution;
  described.bytes_per_line_ = static_cast<int>(description.bytes_per_line);
  described.bits_per_pixel_ = description.bits_per_pixel;
  described.blue_first_ = description.bits_per_pixel == 32;
  described.padding_value_ = Background(description.bits_per_pixel);
  if (description.pixels) {
    described.pixels_ = description.pixels;
    described.buffer_ =
        CSharedBitmap::Attach(description.pixels, size_t{description.bytes_per_line} * description.size.cy, false);
  }
  return Attach(described);
}

bool CImage::Detach(tagIMAGE& description) {
  const ImageLock lock(*this, ImageLock::Kind::kDescription);
  if (!lock) return false;
  // Memory that another image still shows cannot be handed out.
  if (!CSharedBitmap::IsSoleOwner(buffer_)) return SetImgErrorCodeB(IMG_LOCKED_ERR);
  // Outside memory is handed back as it is. Memory of our own is write-locked, which also turns the last view of a
  // block into a block that can be freed.
  const bool outside_memory = buffer_ && !buffer_->OwnsMemory();
  ImageLock writing;
  if (!outside_memory) {
    writing = ImageWriteLock(*this);
    if (!writing) return false;
  }
  // Read after the write lock, which may have moved the pixels to a private copy with another
  // address.
  description = *this;
  description.pixels = pixels_;
  buffer_->Detach();
  return true;
}

bool CImage::MapImg(const CImage* source, const RECT* rect, bool align64) {
  if (!source) return SetImgErrorCodeB(IMG_NOIMAGE_ERR);
  // ShowRect would drop the very pixels it is to show, so the work is done from a second image
  // that keeps them alive.
  if (source == this) {
    const ImagePtr whole = Copy();
    return whole && MapImg(whole.get(), rect, align64);
  }
  const ImageLock reading(*source, ImageLock::Kind::kReadLines);
  RECT area;
  if (!reading || !source->GetValidRect(rect, &area)) return false;
  const ImageLock lock(*this, ImageLock::Kind::kDescription);
  if (!lock) return false;

  const int depth = source->bits_per_pixel_;
  // Memory can be shared only where the area starts on a whole byte. At depth 4, left 3 is bit 12,
  // so the area is copied; at depth 1, left 16 is shared, but copied if align64 asks for a
  // multiple of 64 bits.
  if (area.left * depth % (align64 ? 64 : 8) == 0) {
    ShowRect(*source, area);
    loaded_ = true;
  } else if (!CreateAs(SizeOf(area), source->resolution_, depth, PAD_128BITBOUNDARY, false) ||
             !nsW32_CopyRect(nullptr, source, &area)) {
    return false;
  }
  // This comes last because SetPalette checks the depth, which the steps above have just set.
  // Without a palette in the source, this image loses its own.
  return SetPalette(source->GetPaletteAddress());
}

// Blocks are compared, not areas: two views of different parts of one block count as shared, and
// images without memory do not.
bool CImage::BitmapIsSharedWith(const CImage* other) const { return other && buffer_ && buffer_ == other->buffer_; }

}  // namespace velmora

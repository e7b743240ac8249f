// An image's description, its palette, and its single pixels.
#include "image/image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <utility>

#include "geometry/rect.h"
#include "image/bitmap/lock_record.h"
#include "image/bitmap/page_mutex.h"
#include "image/bitmap/shared_bitmap.h"
#include "image/kernels/bit_words.h"
#include "image/kernels/gray.h"
#include "image/ports.h"
#include "support/scope_exit.h"
#include "support/system.h"

namespace velmora {
namespace {

constexpr uint32_t kWhiteIndex = 255;

// A change that needs no pixels goes ahead when the lock is refused, as it is to a thread that reads the image.
auto LockIfPossible(const CImage& image) {
  // The init-capture takes the lock when the guard is made, not when it ends. The outcome is kept
  // in locked, so a refused lock is not given back at scope exit.
  return ScopeExit([&image, locked = image.Lock()] {
    if (locked) image.UnlockBitmapFor();
  });
}

// The strict comparison keeps the lowest index among equally bright entries; a palette of one
// colour throughout gives 0.
uint32_t BrightestEntry(const uint8_t* palette) {
  uint32_t brightest = 0;
  for (uint32_t i = 1; i < IMG_PALETTE_COLORS; ++i) {
    if (GetRGB().Sum(palette + 3 * i) > GetRGB().Sum(palette + 3 * brightest)) brightest = i;
  }
  return brightest;
}

uint32_t ReadPixel(const uint8_t* row, int x, int depth) {
  uint32_t value = 0;
  if (depth % 8 == 0) {
    // The first byte in memory is the lowest byte of the value: at depth 24 the bytes 10 20 30
    // (hex) read as 0x302010.
    for (int i = 0; i < depth / 8; ++i) value |= uint32_t{row[x * (depth / 8) + i]} << (8 * i);
  } else {
    // Below one byte the first bit of the pixel becomes the highest bit of the value. At depth 4,
    // pixel 1 is made of bits 4 to 7 of the row.
    for (int i = 0; i < depth; ++i) value = value << 1 | IsBitSet(row, x * depth + i);
  }
  return value;
}

// The exact reverse of ReadPixel, so a value written comes back unchanged. Bits of the value above
// the depth are dropped.
void WritePixel(uint8_t* row, int x, int depth, uint32_t value) {
  if (depth % 8 == 0) {
    for (int i = 0; i < depth / 8; ++i) row[x * (depth / 8) + i] = static_cast<uint8_t>(value >> (8 * i));
  } else {
    // Value 10 (binary 1010) at depth 4 and x = 1 sets bits 4 and 6 and clears bits 5 and 7, so
    // nothing of the old pixel remains.
    for (int i = 0; i < depth; ++i) (value >> (depth - 1 - i) & 1 ? SetRowBit : ClearRowBit)(row, x * depth + i);
  }
}

}  // namespace

CImage::CImage() : locks_(std::make_unique<ImageLockRecord>()) {}

CImage::CImage(const CImage& source, bool description_only, bool share) : CImage() {
  TakeLayout(source);
  if (source.IsPalette()) StorePalette(source.GetPaletteAddress());
  // This has to follow StorePalette, which sets the padding value to the palette's brightest entry
  // and would overwrite the source's own value.
  padding_value_ = source.padding_value_;
  if (description_only || !source.HasPixels()) return;
  {
    const CCrS section;
    // Pixels may be shared or copied only while the calling thread holds a grant on the source. A
    // description alone returned above and needs none.
    if (source.GetMyLockCounter() == 0) ThrowError(IMG_LOCKED_ERR);
    // A writer would go on to change the copy too, and outside memory may be gone before the copy is.
    share = share && !source.locks_->IsWriter(CurrentThreadId()) && source.buffer_->OwnsMemory();
  }
  if (share) {
    ShowRect(source, source.Bounds());
  } else {
    CopyPixels(source);
  }
}

CImage::~CImage() {
  // This thread's own grants go first, which leaves ForceLock with those of other threads to wait
  // for.
  UnLockThreadLocks(CurrentThreadId());
  ForceLock();
  DropPixels();
}

// Takes neither the pixels nor the palette nor the padding value; callers that need those move
// them separately.
void CImage::TakeLayout(const CImage& other) {
  size_ = other.size_;
  bytes_per_line_ = other.bytes_per_line_;
  bits_per_pixel_ = other.bits_per_pixel_;
  resolution_ = other.resolution_;
  padding_ = other.padding_;
  bottom_up_ = other.bottom_up_;
  blue_first_ = other.blue_first_;
  in_strips_ = other.in_strips_;
}

void CImage::GetFormat(IMG_LINEORDER& line_order, IMG_RGBORDER& rgb_order) const {
  line_order = bottom_up_ ? BOTTOM_UP : TOP_DOWN;
  rgb_order = blue_first_ ? COLOR_BGR : COLOR_RGB;
}

void CImage::SetFormat(IMG_LINEORDER line_order, IMG_RGBORDER rgb_order) {
  bottom_up_ = line_order == BOTTOM_UP;
  blue_first_ = rgb_order == COLOR_BGR;
}

void CImage::SetPadding(IMG_PADDING padding) {
  padding_ = padding;
  // Create passes in_strips_ on to CreateAs, so clearing it makes the next image one block.
  if (padding != PAD_128BITBOUNDARY) in_strips_ = false;
}

uint32_t CImage::SetPaddingValue(uint32_t value) { return std::exchange(padding_value_, value); }

// The line length and the pixels stay as they were; turning those is left to the caller.
void CImage::ExchangeAxes() {
  std::swap(size_.cx, size_.cy);
  std::swap(resolution_.cx, resolution_.cy);
}

IMG_INFO CImage::GetInfo() const {
  return {
      size_,  resolution_, static_cast<uint32_t>(bytes_per_line_), IsPalette(), static_cast<uint16_t>(bits_per_pixel_),
      nullptr};
}

CImage::operator tagIMAGE() const {
  // The pixel address is not filled in here; Detach adds it afterwards.
  return {.size = size_,
          .bytes_per_line = static_cast<uint32_t>(bytes_per_line_),
          .resolution = resolution_,
          .bits_per_pixel = static_cast<uint16_t>(bits_per_pixel_),
          .rendered_size = size_};
}

bool CImage::RectValidate(const RECT* rect) const {
  // A null rectangle stands for the whole image and passes. An empty one, or one that reaches over
  // an edge, fails with IMG_RECT_ERR.
  return !rect || (!IsEmpty(*rect) && Inside(Bounds(), *rect)) || SetImgErrorCodeB(IMG_RECT_ERR);
}

bool CImage::GetValidRect(const RECT* rect, RECT* valid) const {
  // On failure *valid is left untouched.
  if (!RectValidate(rect)) return false;
  *valid = rect ? *rect : Bounds();
  return true;
}

uint8_t* CImage::GetLineAddress(int y) const {
  if (HasPixels() && y >= 0 && y < Height()) return const_cast<uint8_t*>(Row(y));
  // The error code tells an image without pixels from a line number out of range.
  SetImgErrorCode(HasPixels() ? API_PARAMETER_ERR : IMG_NOPIXELS_ERR);
  return nullptr;
}

// Null to a thread that holds no grant, and also for an image in strips, which has a line table
// instead of pixels_.
uint8_t* CImage::GetBitmap() const { return GetMyLockCounter() > 0 ? pixels_ : nullptr; }

uint32_t CImage::GetPixel(int x, int y) const {
  const ImageReadLock reading(*this);
  if (!reading || !Contains(Bounds(), POINT{x, y})) return kNoPixel;
  return ReadPixel(Row(y), x, bits_per_pixel_);
}

uint32_t CImage::SetPixel(int x, int y, uint32_t value) {
  // A write grant may replace shared memory with a private copy, so Row(y) must be asked for only
  // after it.
  const ImageWriteLock writing(*this);
  if (!writing || !Contains(Bounds(), POINT{x, y})) return 0;
  const uint32_t old_value = ReadPixel(Row(y), x, bits_per_pixel_);
  WritePixel(Row(y), x, bits_per_pixel_, value);
  return old_value;
}

bool CImage::GetPalette(uint8_t* palette) const {
  if (!palette_ || !palette) return SetImgErrorCodeB(API_PARAMETER_ERR);
  std::memcpy(palette, palette_.get(), IMG_PALETTE_BYTES);
  return true;
}

void CImage::StorePalette(const uint8_t* palette) {
  if (!palette_) palette_ = std::make_unique<uint8_t[]>(IMG_PALETTE_BYTES);
  // memmove allows the argument to be this image's own palette.
  std::memmove(palette_.get(), palette, IMG_PALETTE_BYTES);
  padding_value_ = BrightestEntry(palette_.get());
}

bool CImage::SetPalette(const uint8_t* palette) {
  const auto lock = LockIfPossible(*this);
  if (palette) {
    if (bits_per_pixel_ != 4 && bits_per_pixel_ != 8) return SetImgErrorCodeB(API_PARAMETER_ERR);
    StorePalette(palette);
  } else if (!std::exchange(palette_, nullptr)) {
    return true;
  }
  palette_changed_ = true;
  if (CPage* page = page_; page && ImageOwner()) ImageOwner()->OnPaletteChanged(*page);
  return true;
}

bool CImage::SetGrayPalette() {
  if (!SetPalette(GrayRampPalette(bits_per_pixel_).data())) return false;
  // SetPalette has just chosen the first of the brightest entries; this replaces that choice. In a
  // 4-bit image the low four bits of 255 give 15, the last index.
  padding_value_ = kWhiteIndex;
  return true;
}

void CImage::SetParentPage(CPage* page) {
  const auto lock = LockIfPossible(*this);
  page_ = page;
}

void CImage::OnImageChanged() {
  changed_ = changed_flag_ = true;
  if (CPage* page = page_; page && ImageOwner()) ImageOwner()->OnImageChanged(*page, *this);
}

uint64_t ImgPixelByteSum(const CImage* image) {
  const ImageReadLock reading(*image);
  // Width 0 leaves early because RowBytes() - 1 would wrap around below.
  if (!reading || image->Width() == 0) return 0;
  const size_t last = image->RowBytes() - 1;
  const uint8_t last_mask = PixelsBefore(image->Width() * image->GetBitsPerPixel());
  uint64_t sum = 0;
  for (int y = 0; y < image->Height(); ++y) {
    const uint8_t* row = image->Row(y);
    // The last byte is masked so that stray bits after the last pixel do not count. The 64-bit
    // start value keeps the addition in 64 bits.
    sum = std::accumulate(row, row + last, sum) + (row[last] & last_mask);
  }
  return sum;
}

// 101 / 200 = 0.505 lies within 0.02 of 0.5 and becomes 0.5, while 28 / 100 stays 0.28. The
// closest usual factors, 0.25 and 1/3, are more than 0.04 apart, so at most one can match and
// their order does not matter. A zero divisor gives 1.0.
double SnapScaleFactor(int a, int b) {
  constexpr double kTolerance = 0.02;
  if (b == 0) return 1.0;
  const double factor = static_cast<double>(a) / b;
  for (const double usual : {0.25, 1.0 / 3, 0.5, 1.0, 1.5, 2.0, 3.0, 4.0}) {
    if (std::abs(factor - usual) <= kTolerance) return usual;
  }
  return factor;
}

}  // namespace velmora

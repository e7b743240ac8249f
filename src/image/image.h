// CImage, the library's raster image.
//
// Pixels are packed most significant bit first. A set bit of a 1-bit image is black; deeper images run from black (0)
// to white. A 24-bit pixel is red, green, blue unless the image is blue-first; a 32-bit pixel is always blue, green,
// red, filler.
//
// Pixels are touched under a lock. It is the lock that fetches the pixels of a page's image from the page's file, and
// that gives an image which shares its pixels a copy of its own before it is written:
//
//   const ImageReadLock reading(image);
//   if (!reading) return GetImgErrorCode();
//   for (int y = 0; y < image.Height(); ++y) Examine(image.Row(y), image.Width());
//
// An operation that answers false or null has recorded why (image_error.h). A null rectangle means the whole image.
#pragma once

#include <velmora/image_types.h>

#include <atomic>
#include <cassert>
#include <memory>
#include <type_traits>

#include "image/image_error.h"

namespace velmora {

class CCrS;
class CImage;
class CPage;
class CSharedBitmap;
class ImageLockRecord;
class LineReadRun;
class LineWriteRun;
class PIXELS;
class TurnedLineReader;
struct LineWriteOptions;

using ImagePtr = std::unique_ptr<CImage>;

inline constexpr SIZE kDefaultResolution = {300, 300};

// For GetImageArea: averages like STRETCH_AVG, but a 1-bit source is cut back to 1 bit.
inline constexpr auto kStretchAverageKeepingBits = static_cast<IMG_STRETCHMODE>(255);

// The depths that can be scaled and converted.
constexpr bool IsStandardDepth(int bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32; }

// The bytes that hold `width` pixels, without padding.
constexpr size_t PackedBytes(int width, int bits_per_pixel) {
  return (static_cast<size_t>(width) * static_cast<size_t>(bits_per_pixel) + 7) / 8;
}

// `value` raised to the next multiple of `unit`.
template <class Number>
constexpr Number RoundUp(Number value, std::type_identity_t<Number> unit) {
  return (value + unit - 1) / unit * unit;
}

// The plain description with which pixels enter and leave a CImage.
struct tagIMAGE {
  uint8_t* pixels = nullptr;
  SIZE size = {};
  uint32_t bytes_per_line = 0;
  SIZE resolution = {};
  uint16_t bits_per_pixel = 0;
  RECSTSSTRUCT* metadata = nullptr;  // the node that an image file's reader fills
  bool wants_metadata = false;       // without a node: the reader is to make one when it meets metadata
  SIZE rendered_size = {};           // the size at which a page is drawn; as a rule `size`
};

enum class CImageFlags { kWriteProtected, kChanged };

// The outcome of one attempt at a lock.
enum class LockAttempt {
  kHopeless = -1,  // the thread's own hold is in the way, so waiting cannot help
  kRefused = 0,
  kGranted = 1,
};

class CImage {
 public:
  // Empty: no pixels, 1 bit per pixel, 300 dpi.
  CImage();
  // Takes the source's description and palette, and unless `description_only` its pixels, for which the caller holds a
  // lock on it. With `share` they are not copied until one of the two images is written. Throws a RECERR.
  explicit CImage(const CImage& source, bool description_only = true, bool share = false);
  // Shows the wrapper's pixels, which stay the wrapper's.
  explicit CImage(const PIXELS* pixels);
  // Gives up what the calling thread holds on the image, and waits up to ten seconds for other threads.
  ~CImage();
  CImage& operator=(const CImage&) = delete;

  // A new image like this one. The pixels are shared until either is written.
  ImagePtr Copy(bool description_only = false) const;

  // ---- Description

  int Width() const { return size_.cx; }
  int Height() const { return size_.cy; }
  RECT Bounds() const { return {0, 0, size_.cx, size_.cy}; }
  SIZE GetSize() const { return size_; }
  SIZE GetResolution() const { return resolution_; }
  int GetBitsPerPixel() const { return bits_per_pixel_; }
  int GetBytesPerLine() const { return bytes_per_line_; }
  bool IsBottomUp() const { return bottom_up_; }
  bool IsBlueFirst() const { return blue_first_; }
  IMG_PADDING GetPadding() const { return padding_; }
  void GetFormat(IMG_LINEORDER& line_order, IMG_RGBORDER& rgb_order) const;
  IMG_INFO GetInfo() const;
  operator tagIMAGE() const;  // without the pixel pointer

  void SetResolution(SIZE resolution) { resolution_ = resolution; }
  // The layout of the pixels that are created or attached next; pixels that exist are not rearranged.
  void SetFormat(IMG_LINEORDER line_order, IMG_RGBORDER rgb_order);
  void SetPadding(IMG_PADDING padding);
  // Exchanges width with height and the two resolutions: the quarter turn of an image that is only a description.
  void ExchangeAxes();

  // The value of a background pixel.
  uint32_t GetPaddingValue() const { return padding_value_; }
  uint32_t SetPaddingValue(uint32_t value);  // returns the old one

  // 0 when the arguments are invalid or the result does not fit.
  static uint32_t CalcLineSize(SIZE size, int bits_per_pixel, IMG_PADDING padding);
  static uint32_t CalcBitmapSize(SIZE size, int bits_per_pixel, IMG_PADDING padding);

  // False, with IMG_RECT_ERR, for a rectangle that is empty or not inside the image.
  bool RectValidate(const RECT* rect) const;
  bool GetValidRect(const RECT* rect, RECT* valid) const;

  // ---- Making and releasing pixels

  // These leave the pixels unset, and keep the palette if the depth can have one.
  bool Create(SIZE size, SIZE resolution, int bits_per_pixel);
  bool Create16(SIZE size, SIZE resolution, int bits_per_pixel);      // 16-byte lines whatever the padding
  bool CreateStrips(SIZE size, SIZE resolution, int bits_per_pixel);  // a block for each line; see LockImgFor
  // Create, and then every bit zero: white at 1 bit, black when deeper.
  bool CreateCleared(SIZE size, SIZE resolution, int bits_per_pixel);
  // Create, and then white at any depth.
  bool CreateWhite(SIZE size, SIZE resolution, int bits_per_pixel);

  // The memory alone, for an image whose description is set.
  uint8_t* AllocBitmap(size_t bytes);
  uint8_t* ReAllocBitmap(size_t old_bytes, size_t new_bytes);
  bool AllocStrips(int lines, size_t line_bytes);
  bool ReAllocStrips(int lines, size_t line_bytes);
  // Zeroes what lies behind the last whole pixel byte of each line, within the block's bytes [from, to).
  void ClearPadbytes(size_t from, size_t to);

  void FreeBitmap();
  bool Free();  // the palette too

  // Takes over the other image's pixels, description and palette; that one keeps only its description.
  bool Attach(CImage& other);
  // The same, but this image keeps its own palette and padding value.
  bool AttachBitmap(CImage& other);
  // Shows pixels that stay the caller's. Without a pixel pointer the image is only a description.
  bool Attach(const tagIMAGE& description);
  // Hands the pixels to the caller, who releases them with D_RmFree. False when other images share them.
  bool Detach(tagIMAGE& description);

  // Shows a rectangle of the source without copying it, where its left edge lies on a byte (with `align64`, on a 64-bit
  // word); otherwise copies it. The bits right of a view's last pixel are the source's, not zero.
  bool MapImg(const CImage* source, const RECT* rect, bool align64 = false);
  bool BitmapIsSharedWith(const CImage* other) const;

  // ---- Pixels

  bool HasBitmap() const { return pixels_ != nullptr; }
  bool HasPixels() const { return pixels_ || lines_; }

  // Row y, counted from the top whatever the line order. For the holder of a lock and its workers.
  const uint8_t* Row(int y) const {
    assert(HasPixels() && y >= 0 && y < size_.cy);
    if (lines_) [[unlikely]]
      return lines_[y];
    return pixels_ + static_cast<ptrdiff_t>(bottom_up_ ? size_.cy - 1 - y : y) * bytes_per_line_;
  }
  uint8_t* Row(int y) { return const_cast<uint8_t*>(static_cast<const CImage*>(this)->Row(y)); }
  // From one row to the one below it; negative for a bottom-up image.
  ptrdiff_t Stride() const { return bottom_up_ ? -ptrdiff_t{bytes_per_line_} : bytes_per_line_; }
  size_t RowBytes() const { return PackedBytes(size_.cx, bits_per_pixel_); }

  // Row(y) with its checks.
  uint8_t* GetLineAddress(int y) const;
  // The start of the pixel memory; null unless the calling thread holds a lock or reservation.
  uint8_t* GetBitmap() const;

  // These lock for each pixel: not for loops. A colour is its bytes, the first one lowest.
  static constexpr uint32_t kNoPixel = 0xFFFFFFFF;
  uint32_t GetPixel(int x, int y) const;            // kNoPixel outside the image
  uint32_t SetPixel(int x, int y, uint32_t value);  // returns the old value

  // ---- Palette: IMG_PALETTE_BYTES bytes, for images of 4 and 8 bits

  bool IsPalette() const { return palette_ != nullptr; }
  const uint8_t* GetPaletteAddress() const { return palette_.get(); }
  bool GetPalette(uint8_t* palette) const;
  bool SetPalette(const uint8_t* palette);  // null removes it
  bool SetGrayPalette();                    // a ramp from black to white

  // ---- Rectangles

  bool ClearRect(const RECT* rect);      // zero bits: white at 1 bit, black when deeper
  bool nsW32_SetRect(const RECT* rect);  // one bits
  bool InvertRect(const RECT* rect);     // the whole of a palette image is inverted through its palette

  // Copies between images of one depth, scaling the source rectangle to `rect`; never averages. A 32-bit source is
  // blended into an image of another depth.
  bool nsW32_CopyRect(const RECT* rect, const CImage* source, const RECT* source_rect,
                      IMG_STRETCHMODE mode = STRETCH_DELETE);
  // Fills `rect` with the means of the source's pixels: 8 bits from 1, 4 or 8, 24 from 24 or a palette, 32 from 32.
  bool Scale2Gray(const RECT* rect, const CImage* source, const RECT* source_rect);

  // These make this image anew from a rectangle of another one: scaled to `size`, turned, or at another depth.
  bool GetImageArea(const CImage* source, const RECT* rect, const SIZE* size = nullptr,
                    IMG_STRETCHMODE mode = STRETCH_DELETE);
  bool RotateImageArea(const CImage* source, const RECT* rect, IMG_ROTATE rotation);
  bool ConvertImageArea(const CImage* source, int bits_per_pixel, const RECT* rect = nullptr);

  bool FlipVertical();
  bool FlipHorizontal();

  // ---- Line by line. Each run holds its lock until it is destroyed.

  // See bitmap/turned_line_reader.h. `line_bytes` may be null.
  std::unique_ptr<TurnedLineReader> StartRead(const RECT* rect, unsigned* line_bytes, IMG_ROTATE rotation,
                                              bool exchange_red_blue = false) const;
  // See bitmap/line_runs.h. StartWrite is Create and StartWriteLines in one.
  std::unique_ptr<LineReadRun> StartReadLines(int line) const;
  std::unique_ptr<LineWriteRun> StartWriteLines(int expected_lines, const LineWriteOptions& options);
  std::unique_ptr<LineWriteRun> StartWrite(SIZE size, SIZE resolution, int bits_per_pixel,
                                           const LineWriteOptions& options);

  // ---- Locks: many readers or one writer. They belong to a thread (CurrentThreadId) and nest; a reader cannot become
  // a writer. Every grant is given back by one UnlockBitmapFor. Prefer the guards below.

  bool LockImg(bool write, bool need_bitmap) const;
  bool LockBitmapFor(bool write) const { return LockImg(write, true); }
  bool LockImgFor(bool write) const;  // accepts an image kept in strips
  // Exclusive, for changes of the description: fetches no pixels and needs none.
  bool Lock() const;
  // Keeps threads that hold nothing on the image from starting to write it.
  bool Reserve() const;
  // Like Lock, but breaks the holds of other threads after ten seconds.
  void ForceLock();
  void UnlockBitmapFor() const;
  void UnlockBitmapFor(uint64_t thread) const;

  // Single attempts. `can_wait` becomes false when the caller's own read lock is in the way.
  bool TryLock(bool* can_wait = nullptr) const;
  bool TryLockForRead() const;
  bool TryLockBitmapForRead() const;  // fetches the pixels too
  bool TryLockForRead(uint64_t thread) const;
  LockAttempt TryLockForWrite(uint64_t thread, bool strict) const;  // a strict attempt is never kHopeless
  LockAttempt TryReserve(uint64_t thread) const;
  // These wake no waiter: the first takes back an attempt that nobody has seen, the second all that a thread holds.
  void UndoLock() const;
  void UnLockThreadLocks(uint64_t thread) const;

  int GetLockCounter() const;
  int GetMyLockCounter() const;

  // ---- The page that holds the image (ports.h)

  CPage* GetParentPage() const { return page_; }
  void SetParentPage(CPage* page);
  IMAGEINDEX GetImageIndex() const { return index_; }
  void SetImageIndex(IMAGEINDEX index) { index_ = index; }

  // Marks the image as changed and tells its page. A write lock does so by itself.
  void OnImageChanged();
  // Whether the pixels and the palette differ from what the page's file holds.
  bool IsChanged() const { return changed_; }
  bool IsPaletteChanged() const { return palette_changed_; }
  void SetChanged(bool changed) { changed_ = changed; }
  void SetPaletteChanged(bool changed) { palette_changed_ = changed; }
  // An image that is not loaded gets its pixels from its page at the next lock.
  bool IsLoaded() const { return loaded_; }
  void ClearLoaded() { loaded_ = false; }

  bool GetFlag(CImageFlags flag) const { return flag == CImageFlags::kChanged ? changed_flag_ : write_protected_; }
  void SetFlag(CImageFlags flag, bool on) { (flag == CImageFlags::kChanged ? changed_flag_ : write_protected_) = on; }

 private:
  friend class LineWriteRun;

  bool CreateAs(SIZE size, SIZE resolution, int bits_per_pixel, IMG_PADDING padding, bool in_strips);
  void TakeLayout(const CImage& other);
  void TakePixels(CImage& other);
  void CopyPixels(const CImage& source);
  void ShowRect(const CImage& source, const RECT& rect);
  void DropPixels();
  void RefreshLineTable();
  void StorePalette(const uint8_t* palette);
  bool WaitForGrant(CCrS& section, bool write) const;
  bool FillIfNeeded(CCrS& section);
  bool MakePixelsPrivate(CCrS& section);

  uint8_t* pixels_ = nullptr;
  std::unique_ptr<uint8_t*[]> lines_;  // in place of pixels_ for an image kept in strips
  SIZE size_ = {};
  int bytes_per_line_ = 0;
  int bits_per_pixel_ = 1;
  SIZE resolution_ = kDefaultResolution;
  IMG_PADDING padding_ = PAD_128BITBOUNDARY;
  uint32_t padding_value_ = 0;
  bool bottom_up_ = false;
  bool blue_first_ = false;
  bool in_strips_ = false;
  std::unique_ptr<uint8_t[]> palette_;
  std::shared_ptr<CSharedBitmap> buffer_;
  std::unique_ptr<ImageLockRecord> locks_;

  std::atomic<CPage*> page_ = nullptr;
  std::atomic<IMAGEINDEX> index_ = II_UNDEFINED;
  std::atomic<bool> write_protected_ = false;
  std::atomic<bool> changed_flag_ = false;
  std::atomic<bool> changed_ = true;
  std::atomic<bool> palette_changed_ = true;
  std::atomic<bool> loaded_ = true;
};

// Holds one grant on an image for a scope. False when it was refused.
class [[nodiscard]] ImageLock {
 public:
  enum class Kind { kRead, kWrite, kReadLines, kDescription };  // kReadLines: LockImgFor; kDescription: Lock

  ImageLock() = default;
  ImageLock(const CImage& image, Kind kind);
  ImageLock(ImageLock&& other) noexcept;
  ImageLock& operator=(ImageLock&& other) noexcept;
  ~ImageLock() { Release(); }

  explicit operator bool() const { return image_ != nullptr; }
  void Release();

 private:
  const CImage* image_ = nullptr;
  uint64_t thread_ = 0;
};

class [[nodiscard]] ImageReadLock : public ImageLock {
 public:
  explicit ImageReadLock(const CImage& image) : ImageLock(image, Kind::kRead) {}
};

class [[nodiscard]] ImageWriteLock : public ImageLock {
 public:
  explicit ImageWriteLock(CImage& image) : ImageLock(image, Kind::kWrite) {}
};

// The sum of all bytes that hold pixels: a cheap fingerprint. 0 when the image cannot be read.
uint64_t ImgPixelByteSum(const CImage* image);

// a / b, snapped to one of the usual factors between a page's images when it lies close to it.
double SnapScaleFactor(int a, int b);

}  // namespace velmora

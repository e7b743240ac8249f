/*
 * Manages what a PIXELS buffer stands on: a locked image, memory of its own, or memory of the
 * caller. The assign overloads and allocate set up shape_ and pixels_ after detach has let go of
 * the former backing. Operations that need an image go through edit_as_image, which lends the
 * pixels out as a CImage and then wraps the result again. In all of this a lock has to be released
 * before the image that it holds is freed.
 */
#include "image/bitmap/pixels.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "core/log_control.h"
#include "core/tools/debug_window.h"
#include "image/bitmap/rotation.h"
#include "image/kernels/bit_rects.h"

namespace velmora {
namespace {

bool IsPixelsDepth(int bits) { return bits == 1 || bits == 8 || bits == 24; }

void RequirePixelsDepth(int bits) {
  if (!IsPixelsDepth(bits)) FatalEvent("Unsupported bitdepth of %d\n", bits);
}

[[noreturn]] void FailWithLastError(const char* operation) {
  const ErrorRecord error = ThreadError();
  FatalEvent("PIXELS::%s: Quorvo error (0x%x, 0x%x): %s\n", operation, error.last, error.extended, error.info.c_str());
}

}  // namespace

CImage::CImage(const PIXELS* pixels) : CImage() {
  // A negative stride means that row 0 has the highest address. The image is attached at the
  // lowest one, which is the last row: with stride -4 and 3 rows, that is 8 bytes before row 0.
  const bool bottom_up = pixels->bytes_per_line() < 0;
  // A wrapper need not know its resolution, but an image must have one.
  const auto known = [](int dpi) { return dpi > 0 ? dpi : kDefaultResolution.cx; };
  const tagIMAGE description = {.pixels = pixels->image_data(0, bottom_up ? pixels->y_size() - 1 : 0),
                                .size = {pixels->x_size(), pixels->y_size()},
                                .bytes_per_line = static_cast<uint32_t>(std::abs(pixels->bytes_per_line())),
                                .resolution = {known(pixels->x_resolution()), known(pixels->y_resolution())},
                                .bits_per_pixel = static_cast<uint16_t>(pixels->bits_per_pixel())};
  if (!Attach(description)) ThrowError(GetImgErrorCode());
  bottom_up_ = bottom_up;
  if (bits_per_pixel_ == 8) SetPalette(pixels->get_palette());
}

PIXELS::PIXELS(const PIXELS& other, bool copy) : shape_(other.shape_), pixels_(other.pixels_), image_(other.image_) {
  if (copy && other.pixels_) {
    image_ = nullptr;
    // The copy is stored top-down even if the other is bottom-up; paste_in goes through image_data
    // on both sides, so the row order on screen stays the same.
    shape_.stride = std::abs(shape_.stride);
    memory_.resize(static_cast<size_t>(shape_.stride) * y_size());
    pixels_ = memory_.data();
    paste_in(0, 0, &other, 0, 0, x_size(), y_size());
  }
  palette_ = other.palette_;
}

PIXELS& PIXELS::operator=(PIXELS&& other) noexcept {
  if (this == &other) return *this;
  // The old lock goes before the old image, which the next line may free. Moving the vector keeps
  // its buffer in place, so the pointer taken over in pixels_ stays valid.
  lock_ = std::move(other.lock_);
  owned_image_ = std::move(other.owned_image_);
  memory_ = std::move(other.memory_);
  shape_ = other.shape_;
  palette_ = other.palette_;
  pixels_ = std::exchange(other.pixels_, nullptr);
  image_ = std::exchange(other.image_, nullptr);
  return *this;
}

// Assigning a new vector gives the memory back, which clear() would not do. The shape is left as
// it was, so the sizes still describe the former buffer.
void PIXELS::detach() {
  lock_.Release();
  owned_image_.reset();
  memory_ = std::vector<uint8_t>();
  palette_.reset();
  pixels_ = nullptr;
  image_ = nullptr;
}

void PIXELS::assign(CImage* image, bool write) {
  detach();
  if (!image) {
    SetImgErrorCode(IMG_NOIMAGE_ERR);
    FailWithLastError("assign");
  }
  const int depth = image->GetBitsPerPixel();
  if (!IsPixelsDepth(depth)) FatalEvent("PIXELS::assign: Unsupported bits per pixel of %d\n", depth);
  lock_ = ImageLock(*image, write ? ImageLock::Kind::kWrite : ImageLock::Kind::kRead);
  if (!lock_) FailWithLastError("assign");
  // At 1 bit a zero counts as white, at greater depths as black. Callers that know better correct
  // it with set_zero_black.
  shape_ = {image->GetSize(), static_cast<int>(image->Stride()), depth, image->GetResolution(), depth > 1};
  // An image without lines has no row 0 to point to.
  pixels_ = image->Height() > 0 ? image->Row(0) : nullptr;
  image_ = image;
  set_palette(image->GetPaletteAddress());
}

void PIXELS::assign(ImagePtr image, bool write) {
  // The other overload detaches and so resets owned_image_; ownership can be stored only after it.
  // If it throws, the parameter still frees the image.
  assign(image.get(), write);
  owned_image_ = std::move(image);
}

void PIXELS::assign(int width, int height, int bytes_per_line, int bits_per_pixel, uint8_t* pixels, int x_dpi,
                    int y_dpi, bool zero_black) {
  detach();
  RequirePixelsDepth(bits_per_pixel);
  shape_ = {{width, height}, bytes_per_line, bits_per_pixel, {x_dpi, y_dpi}, zero_black};
  pixels_ = pixels;
}

size_t PIXELS::allocate(int width, int height, int bits_per_pixel, int x_dpi, int y_dpi, bool zero_black) {
  RequirePixelsDepth(bits_per_pixel);
  const uint32_t line_bytes =
      CImage::CalcLineSize({width, height}, bits_per_pixel, bits_per_pixel == 1 ? PAD_DWORDBOUNDARY : PAD_BYTEBOUNDARY);
  // A line size of 0 is acceptable just for a width of 0; otherwise it is taken as a size that
  // cannot be had.
  if (line_bytes == 0 && (width != 0 || height < 0)) throw std::bad_alloc();
  const size_t bytes = size_t{line_bytes} * height;
  // After detach the vector is empty, so resize zeroes all of it. When the byte count is
  // unchanged, the old contents and the palette stay, even if width and height differ.
  if (bytes == 0 || bytes != memory_.size()) {
    detach();
    memory_.resize(bytes);
    pixels_ = memory_.data();
  }
  shape_ = {{width, height}, static_cast<int>(line_bytes), bits_per_pixel, {x_dpi, y_dpi}, zero_black};
  return bytes;
}

void PIXELS::set_palette(const uint8_t* palette) {
  // Returns early when given its own palette, which reset would otherwise destroy before the copy.
  if (palette == get_palette()) return;
  palette_.reset();
  if (palette) std::copy_n(palette, IMG_PALETTE_BYTES, palette_.emplace().begin());
}

void PIXELS::display(const char* title) const {
  const auto width = static_cast<float>(x_size());
  const auto height = static_cast<float>(y_size());
  MANWIN* window = MANWIN::create_window(title, 0, 0, x_size(), y_size(), 0, width, 0, height, 0);
  if (!window) return;
  window->image(0, 0, *this);
  window->update();
}

void PIXELS::invert() {
  InvertRectBits(pixels_, shape_.stride, 0, 0, x_size() * bits_per_pixel(), y_size());
  shape_.zero_black = !shape_.zero_black;
}

void PIXELS::rotate(int quarter_turns) {
  if (quarter_turns < 1 || quarter_turns > 3) return;
  const IMG_ROTATE rotation = quarter_turns == 1 ? ROT_LEFT : quarter_turns == 2 ? ROT_DOWN : ROT_RIGHT;
  // A half turn keeps the size, so memory without an image is turned where it lies and needs no
  // new wrapping.
  if (!image_ && rotation == ROT_DOWN) {
    CImage in_place(this);
    if (!RotateInPlace180(&in_place)) FailWithLastError("rotate");
    return;
  }
  edit_as_image("rotate", [&](CImage* image) { return ImageRotateImg(image, rotation); });
}

void PIXELS::edit_as_image(const char* operation, FunctionRef<bool(CImage*)> edit) {
  // The owned image is taken out first, because the detach inside assign would free it while it is
  // still in use.
  ImagePtr owned = image_ ? std::move(owned_image_) : std::make_unique<CImage>(this);
  CImage* image = image_ ? image_ : owned.get();
  // The edit may need a write lock of its own, which this wrapper's lock would stand in the way
  // of.
  lock_.Release();
  if (!edit(image)) {
    detach();
    FailWithLastError(operation);
  }
  // Memory that was edited in place stays ours.
  if (!image_ && PIXELS(image).image_data() == pixels_) return;
  // assign derives the meaning of zero from the depth alone, so the former one is kept here and
  // put back afterwards.
  const bool zero_was_black = zero_black();
  assign(image, true);
  owned_image_ = std::move(owned);
  set_zero_black(zero_was_black);
}

}  // namespace velmora

// PIXELS: a plain buffer of 1, 8 or 24 bits per pixel, over an image that it keeps locked or over memory of its own.
// A failure is a fatal event of the global log, which throws.
#pragma once

#include <optional>
#include <vector>

#include "image/image.h"
#include "image/kernels/gray.h"
#include "support/function_ref.h"

namespace velmora {

class PIXELS {
 public:
  PIXELS() = default;
  // Without `copy`, shows the other's pixels for as long as that one has them.
  PIXELS(const PIXELS& other, bool copy);
  // Wrap an image for reading.
  explicit PIXELS(const CImage* image) { assign(const_cast<CImage*>(image), false); }
  explicit PIXELS(ImagePtr image) { assign(std::move(image), false); }
  PIXELS(PIXELS&& other) noexcept { *this = std::move(other); }
  PIXELS& operator=(PIXELS&& other) noexcept;

  // All of these let go of what the wrapper held.
  void assign(CImage* image, bool write);
  void assign(ImagePtr image, bool write);
  // The pixels stay the caller's.
  void assign(int width, int height, int bytes_per_line, int bits_per_pixel, uint8_t* pixels, int x_dpi, int y_dpi,
              bool zero_black);
  // Zeroed memory of its own, unless it has some of just that size. Returns the size.
  size_t allocate(int width, int height, int bits_per_pixel, int x_dpi, int y_dpi, bool zero_black);
  void detach();

  int x_size() const { return shape_.size.cx; }
  int y_size() const { return shape_.size.cy; }
  int bits_per_pixel() const { return shape_.bits_per_pixel; }
  // Negative over a bottom-up image.
  int bytes_per_line() const { return shape_.stride; }
  int x_resolution() const { return shape_.resolution.cx; }
  int y_resolution() const { return shape_.resolution.cy; }
  uint8_t* image_data(int x = 0, int y = 0) const {
    return pixels_ + ptrdiff_t{y} * shape_.stride + ptrdiff_t{x} * shape_.bits_per_pixel / 8;
  }

  CImage* get_cimage() const { return image_; }
  CPage* get_cpage() const { return image_ ? image_->GetParentPage() : nullptr; }
  const uint8_t* get_palette() const { return palette_ ? palette_->data() : nullptr; }
  static constexpr int get_palette_size() { return IMG_PALETTE_BYTES; }
  void set_palette(const uint8_t* palette);  // null drops it

  bool zero_black() const { return shape_.zero_black; }
  void set_zero_black(bool zero_black) { shape_.zero_black = zero_black; }
  int max_pixel_value() const { return bits_per_pixel() <= 8 ? (1 << bits_per_pixel()) - 1 : 255; }
  int black_pixel_value() const { return zero_black() ? 0 : max_pixel_value(); }

  // Complements the pixels and with them the meaning of zero.
  void invert();
  // Counter-clockwise; anything but 1, 2 or 3 does nothing.
  void rotate(int quarter_turns);
  // Hands the pixels to `edit` as an unlocked image, and wraps the outcome for writing.
  void edit_as_image(const char* operation, FunctionRef<bool(CImage*)> edit);

  // These copy the source's rectangle to (x, y), as far as it lies in both buffers. Depths are converted by the plain
  // values (a set bit is 255, and colour counts as its middle byte), whatever zero means.
  void paste_in(int x, int y, const PIXELS* source, int source_x, int source_y, int width, int height);
  // Enlarged by factor / 8, repeating pixels.
  void enlarging8_paste(int factor, int x, int y, const PIXELS* source, int source_x, int source_y, int width,
                        int height);
  // Reduced by factor / 8, averaging pixels.
  void reducing8_paste(int factor, int x, int y, const PIXELS* source, int source_x, int source_y, int width,
                       int height);

  // Shows the pixels in a debug window, where there is one.
  void display(const char* title) const;

 private:
  struct Shape {
    SIZE size = {};
    int stride = 0;
    int bits_per_pixel = 0;
    SIZE resolution = {};
    bool zero_black = true;
  };

  Shape shape_;
  uint8_t* pixels_ = nullptr;
  CImage* image_ = nullptr;
  std::optional<Palette> palette_;
  std::vector<uint8_t> memory_;
  ImagePtr owned_image_;
  ImageLock lock_;  // after the image that it may hold, so that it goes first
};

inline void Display(const CImage& image, const char* title) { PIXELS(&image).display(title); }

}  // namespace velmora

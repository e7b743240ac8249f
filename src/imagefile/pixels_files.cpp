/*
 * Moves pixel buffers to and from image files through the page loader and the image saver.
 * write_file brings a buffer to the standard polarity and hands it to save, which returns its
 * error code. read_file and write_file turn such codes into fatal events through Fail.
 */
#include "imagefile/pixels_files.h"

#include <cstdlib>

#include "core/log_control.h"
#include "core/settings/keys/image.h"
#include "core/tunables/tunable.h"
#include "imagefile/page_loading.h"
#include "imagefile/saving.h"
#include "page/page.h"
#include "support/settings/collection.h"

namespace velmora {
namespace {

// These defaults serve write_file when its caller passes a negative format or append.
INT_THRESHOLD pixels_format_bw("pixels_format_bw", FF_TIFG4);
INT_THRESHOLD pixels_format_gray("pixels_format_gray", FF_JPG_LOSSLESS);
INT_THRESHOLD pixels_format_color("pixels_format_color", FF_JPG_GOOD);
INT_THRESHOLD pixels_append("pixels_append", 0);

[[noreturn]] void Fail(const char* operation, RECERR code) {
  const ErrorRecord error = ThreadError();
  FatalEvent("PIXELS::%s: Quorvo error (0x%x, 0x%x): %s\n", operation, code, error.extended, error.info.c_str());
}

// A row stride may be negative, hence abs; size_t{1} makes the product run in size_t rather than
// int. 100 rows of stride -52 give 5200.
size_t BufferSize(const PIXELS& pixels) { return size_t{1} * pixels.y_size() * std::abs(pixels.bytes_per_line()); }

int DefaultFormat(int bits_per_pixel, const char* path) {
  switch (bits_per_pixel) {
    case 1: return pixels_format_bw;
    case 8: return pixels_format_gray;
    case 24: return pixels_format_color;
    default: FatalEvent("PIXELS::write_file: %s: Unsupported bits per pixel of %d\n", path, bits_per_pixel);
  }
}

}  // namespace

size_t read_file(PIXELS& pixels, const char* path, IMG_CONVERSION mode) {
  // The conversion mode is set in a collection that lasts only for this call.
  const TemporaryCollection collection;
  sts_ImgBinarizationPrimaryMode = mode;
  PagePtr page;
  if (const RECERR result = ImgLoadFile(path, 0, &page); Failed(result)) Fail("read_file", result);
  ImagePtr image = page->Detach(II_ORIGINAL);
  if (!image) Fail("read_file", GetImgErrorCode());
  pixels.assign(std::move(image), false);
  return BufferSize(pixels);
}

size_t write_file(const PIXELS& pixels, const char* path, int format, int append) {
  // Looked up even when a format is given, so a depth other than 1, 8 or 24 fails in either case.
  const int default_format = DefaultFormat(pixels.bits_per_pixel(), path);
  // Standard means that zero is white at 1 bit and black at greater depths. A 1-bit buffer with
  // zero black is inverted, an 8-bit one is not.
  const bool inverted = pixels.zero_black() == (pixels.bits_per_pixel() == 1);
  PIXELS standard(pixels, inverted);
  if (inverted) standard.invert();
  const RECERR result = save(standard, path, static_cast<IMF_FORMAT>(format < 0 ? default_format : format),
                             (append < 0 ? pixels_append.Get() : append) != 0);
  if (Failed(result)) Fail("write_file", result);
  return BufferSize(pixels);
}

RECERR save(const PIXELS& pixels, const char* path, IMF_FORMAT format, bool append) {
  const CImage image(&pixels);
  return SaveImageFile(path, format, &image, append);
}

}  // namespace velmora

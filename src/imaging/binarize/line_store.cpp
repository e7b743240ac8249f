/*
 * Takes an image line by line, either through a write run that the image hands out or into a white
 * image held under a write lock. One of the two start methods comes first and settles which way
 * Write sends each line; Stop ends both.
 */
#include "imaging/binarize/line_store.h"

#include <algorithm>
#include <utility>

#include "image/kernels/bit_words.h"

namespace velmora {
namespace {

struct InterlacePass {
  int first_row;
  int step;
};
constexpr InterlacePass kPasses[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};

}  // namespace

bool LineStore::Start(SIZE size, SIZE resolution, int bits_per_pixel, const LineWriteOptions& options) {
  run_ = image_.StartWrite(size, resolution, bits_per_pixel, options);
  return run_ != nullptr;
}

bool LineStore::StartInterlaced(SIZE size, SIZE resolution, int bits_per_pixel) {
  if (image_.CreateWhite(size, resolution, bits_per_pixel)) interlaced_lock_ = ImageWriteLock(image_);
  return static_cast<bool>(interlaced_lock_);
}

bool LineStore::Write(const uint8_t* line) {
  // Bits past the width are cleared in a copy, as the caller's line is const.
  if (image_.GetBitsPerPixel() == 1) line = WithoutPadBits(line);
  ++lines_written_;
  return run_ ? run_->WriteLines(line) : WriteInterlaced(line);
}

bool LineStore::Stop() {
  interlaced_lock_.Release();
  return !run_ || std::exchange(run_, nullptr)->StopWriteLines();
}

const uint8_t* LineStore::WithoutPadBits(const uint8_t* line) {
  bits_.assign(line, line + image_.RowBytes());
  bits_.back() &= PixelsBefore(image_.Width());
  return bits_.data();
}

bool LineStore::WriteInterlaced(const uint8_t* line) {
  // A loop, because a low image has no rows in some passes: with 3 rows the order is 0, 2, 1, and
  // the pass from row 4 is skipped. A line after the last pass is an error.
  while (row_ >= image_.Height()) {
    if (pass_ + 1 == std::size(kPasses)) return SetImgErrorCodeB(API_PARAMETER_ERR);
    row_ = kPasses[++pass_].first_row;
  }
  std::copy_n(line, image_.RowBytes(), image_.Row(row_));
  row_ += kPasses[pass_].step;
  return true;
}

}  // namespace velmora

#include "image/bitmap/line_runs.h"

#include <algorithm>
#include <cstring>

#include "image/kernels/line_transfer.h"
#include "image/kernels/reduce.h"

namespace velmora {
namespace {

using Planes = LineWriteOptions::Planes;

constexpr int kPlaneCount = 3;
constexpr size_t kGrowthBytes = 256 * 1024;
constexpr size_t kGrowthUnitBytes = 64 * 1024;
// Pages up to this size are reserved whole at their first line.
constexpr size_t kLargestFirstReserve = size_t{64} << 20;

// The options that mean something at this depth.
LineWriteOptions ApplicableOptions(LineWriteOptions options, int bits_per_pixel) {
  if (bits_per_pixel != 8) options.to_gray.reset();
  return bits_per_pixel == 24 || options.to_gray ? options : LineWriteOptions{};
}

}  // namespace

std::unique_ptr<LineWriteRun> CImage::StartWriteLines(int expected_lines, const LineWriteOptions& options) {
  ImageLock lock(*this, ImageLock::Kind::kDescription);
  if (!lock) return nullptr;
  if (bytes_per_line_ == 0 || static_cast<size_t>(bytes_per_line_) < RowBytes()) {
    SetImgErrorCode(API_PARAMETER_ERR);
    return nullptr;
  }
  FreeBitmap();
  size_.cy = 0;
  loaded_ = true;
  return std::unique_ptr<LineWriteRun>(new LineWriteRun(*this, std::move(lock), expected_lines, options));
}

std::unique_ptr<LineWriteRun> CImage::StartWrite(SIZE size, SIZE resolution, int bits_per_pixel,
                                                 const LineWriteOptions& options) {
  // Lines of another depth would make an image that nothing else reads or saves.
  if (!IsStandardDepth(bits_per_pixel)) {
    SetImgErrorCode(IMG_BITSPERPIXEL_ERR);
    return nullptr;
  }
  // The run allocates the lines, so only a height that is to be refused goes to Create.
  if (!Create({size.cx, std::min(size.cy, 0)}, resolution, bits_per_pixel)) return nullptr;
  return StartWriteLines(size.cy, options);
}

LineWriteRun::LineWriteRun(CImage& image, ImageLock lock, int expected_lines, const LineWriteOptions& options)
    : image_(image),
      lock_(std::move(lock)),
      options_(ApplicableOptions(options, image.GetBitsPerPixel())),
      expected_lines_(std::max(expected_lines, 0)) {}

// How far ahead of the lines written the memory is taken: the whole expected height for a page of usual size, and
// for a larger one a doubling of what the lines so far hold, so that a file that states a huge page but holds few lines
// costs the memory of those lines only.
size_t LineWriteRun::ReserveAhead() const { return std::max(kLargestFirstReserve, 2 * allocated_); }

// The memory of line y, which is at most one beyond those reserved so far; null when memory runs out.
uint8_t* LineWriteRun::ReserveLine(int y) {
  const size_t line_bytes = image_.GetBytesPerLine();
  if (image_.in_strips_) {
    if (y >= image_.Height()) {
      if (!image_.ReAllocStrips(y + 1, line_bytes)) return nullptr;
      image_.size_.cy = y + 1;
    }
    return image_.Row(y);
  }
  const size_t needed = (y + size_t{1}) * line_bytes;
  if (needed > allocated_) {
    size_t bytes = std::max(allocated_ + kGrowthBytes, std::min(expected_lines_ * line_bytes, ReserveAhead()));
    if (bytes < needed) bytes = (needed + kGrowthUnitBytes - 1) / kGrowthUnitBytes * kGrowthUnitBytes;
    if (bytes > UINT32_MAX || !image_.ReAllocBitmap(allocated_, bytes)) return nullptr;
    allocated_ = bytes;
  }
  return image_.pixels_ + y * line_bytes;
}

void LineWriteRun::StorePlane(const uint8_t* line, int plane, uint8_t* row) const {
  if (plane == 0) std::memset(row, 0, image_.RowBytes());
  if (options_.to_gray) {
    const int weights[kPlaneCount] = {options_.to_gray->red, options_.to_gray->green, options_.to_gray->blue};
    AddWeightedLine(row, line, image_.Width(), weights[plane]);
  } else {
    Column8ToRow(line, row + plane, image_.Width(), 1, kPlaneCount);
  }
}

void LineWriteRun::StorePixels(const uint8_t* line, uint8_t* row) const {
  if (options_.to_gray) {
    LineRGBToGray(line, row, image_.Width(), options_.blue_first ? options_.to_gray->Reversed() : *options_.to_gray);
  } else if (options_.blue_first) {
    SwapRedBlueLine(line, row, image_.Width());
  } else {
    std::memcpy(row, line, image_.RowBytes());
    ClearTrailingBits(row, static_cast<size_t>(image_.Width()) * image_.GetBitsPerPixel());
  }
}

bool LineWriteRun::WriteLines(const uint8_t* line) {
  if (error_ != REC_OK) return SetImgErrorCodeB(error_);
  if (!lock_ || !line) return SetImgErrorCodeB(API_PARAMETER_ERR);
  int y = lines_written_;
  int plane = 0;
  if (options_.planes == Planes::kByLine) {
    y = lines_written_ / kPlaneCount;
    plane = lines_written_ % kPlaneCount;
  } else if (options_.planes == Planes::kByImage) {
    if (lines_written_ / kPlaneCount >= expected_lines_) return SetImgErrorCodeB(API_PARAMETER_ERR);
    y = lines_written_ % expected_lines_;
    plane = lines_written_ / expected_lines_;
  }

  uint8_t* row = ReserveLine(y);
  if (!row) {
    image_.DropPixels();
    return SetImgErrorCodeB(error_ = MEM_NOMEMORY_ERR);
  }
  if (options_.planes == Planes::kNone) {
    StorePixels(line, row);
  } else {
    StorePlane(line, plane, row);
  }
  ++lines_written_;
  return true;
}

bool LineWriteRun::StopWriteLines() {
  if (lock_ && image_.HasBitmap()) {
    image_.size_.cy = options_.planes == Planes::kNone ? lines_written_ : lines_written_ / kPlaneCount;
    const size_t used = static_cast<size_t>(image_.Height()) * image_.GetBytesPerLine();
    if (used == 0) {
      image_.DropPixels();
    } else if (used < allocated_) {
      image_.ReAllocBitmap(allocated_, used);
    }
  }
  lock_.Release();
  return error_ == REC_OK || SetImgErrorCodeB(error_);
}

std::unique_ptr<LineReadRun> CImage::StartReadLines(int line) const {
  if (line < -1 || line >= Height()) {
    SetImgErrorCode(API_PARAMETER_ERR);
    return nullptr;
  }
  ImageLock lock(*this, ImageLock::Kind::kRead);
  if (!lock) {
    SetImgErrorCode(IMG_NOPIXELS_ERR);
    return nullptr;
  }
  return std::unique_ptr<LineReadRun>(new LineReadRun(*this, std::move(lock), line));
}

bool LineReadRun::ReadLines(int count, uint8_t* buffer) {
  const int first = line_;
  if (!SkipLines(count)) return false;
  for (int i = 0; i < count; ++i) {
    std::memcpy(buffer + static_cast<size_t>(i) * image_.GetBytesPerLine(), image_.Row(first + i), image_.RowBytes());
  }
  return true;
}

bool LineReadRun::SkipLines(int count) {
  if (count == 0) return true;
  if (count < 0 || line_ < 0 || count > image_.Height() - line_) return SetImgErrorCodeB(API_PARAMETER_ERR);
  line_ += count;
  return true;
}

bool LineReadRun::SeekToLine(int line) {
  if (line != line_ && (line < 0 || line >= image_.Height())) return SetImgErrorCodeB(API_PARAMETER_ERR);
  line_ = line;
  return true;
}

}  // namespace velmora

// Building an image from decoded lines, and handing its lines out again. CImage starts both kinds of run.
#pragma once

#include <optional>
#include <vector>

#include "image/image.h"
#include "image/kernels/gray.h"

namespace velmora {

// How colour arrives: for 24-bit images, and for 8-bit images that are made gray on the way.
struct LineWriteOptions {
  enum class Planes {
    kNone,
    kByLine,   // each image line arrives as three lines, one for each channel
    kByImage,  // all lines of the first channel, then of the second, then of the third
  };
  Planes planes = Planes::kNone;
  bool blue_first = false;             // of input without planes
  std::optional<GrayWeights> to_gray;  // for 8-bit images: the input is colour
};

// Appends lines to an image, which keeps its width, depth, resolution and palette and is locked meanwhile.
class LineWriteRun {
 public:
  ~LineWriteRun() { StopWriteLines(); }

  bool WriteLines(const uint8_t* line);
  // The same, answering with the image's bytes per line, or 0.
  int LineWrite(const uint8_t* line) { return WriteLines(line) ? image_.GetBytesPerLine() : 0; }

  // Gives the image the height of the lines written and unlocks it. False when a line had failed.
  bool StopWriteLines();

 private:
  friend class CImage;
  LineWriteRun(CImage& image, ImageLock lock, int expected_lines, const LineWriteOptions& options);

  uint8_t* ReserveLine(int y);
  size_t ReserveAhead() const;
  void StorePlane(const uint8_t* line, int plane, uint8_t* row) const;
  void StorePixels(const uint8_t* line, uint8_t* row) const;

  CImage& image_;
  ImageLock lock_;
  LineWriteOptions options_;
  int expected_lines_;
  int lines_written_ = 0;  // input lines, so three for each image line of planar input
  size_t allocated_ = 0;
  RECERR error_ = REC_OK;
};

// Hands out consecutive lines under a read lock. A run that was started at line -1 is positioned with SeekToLine.
class LineReadRun {
 public:
  // The lines are placed the image's bytes per line apart.
  bool ReadLines(int count, uint8_t* buffer);
  bool SkipLines(int count);
  bool SeekToLine(int line);

 private:
  friend class CImage;
  LineReadRun(const CImage& image, ImageLock lock, int line) : image_(image), lock_(std::move(lock)), line_(line) {}

  const CImage& image_;
  ImageLock lock_;
  int line_;
};

}  // namespace velmora

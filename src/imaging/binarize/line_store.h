#pragma once

#include <vector>

#include "image/bitmap/line_runs.h"

namespace velmora {

// Builds an image from lines that come in order, in planes or interlaced. What answers false has set the image error.
class LineStore {
 public:
  bool Start(SIZE size, SIZE resolution, int bits_per_pixel, const LineWriteOptions& options);
  // The rows that never arrive stay white.
  bool StartInterlaced(SIZE size, SIZE resolution, int bits_per_pixel);

  bool Write(const uint8_t* line);
  bool Stop();

  int LinesWritten() const { return lines_written_; }
  CImage& Image() { return image_; }

 private:
  const uint8_t* WithoutPadBits(const uint8_t* line);
  bool WriteInterlaced(const uint8_t* line);

  CImage image_;
  std::unique_ptr<LineWriteRun> run_;
  ImageLock interlaced_lock_;
  size_t pass_ = 0;
  int row_ = 0;
  std::vector<uint8_t> bits_;
  int lines_written_ = 0;
};

}  // namespace velmora

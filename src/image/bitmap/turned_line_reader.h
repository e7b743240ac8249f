#pragma once

#include <vector>

#include "image/image.h"

namespace velmora {

// Delivers the lines of a rectangle as they would be after a turn, without building the turned image. It is made by
// CImage::StartRead and holds a read lock until it is destroyed. ROT_LEFT_FLIPPED gives the columns from left to right,
// each from the top down. A rectangle with top and bottom exchanged (left and right for a quarter turn) gives its lines
// in the opposite order.
class TurnedLineReader {
 public:
  // Writes the next line, its last byte filled up with zeros, and returns its length in bytes. After the last line: 0,
  // with IMG_NOMORE_WARN.
  int LineRead(uint8_t* line);

  // The same for a caller that only looks: valid until the next call, and null after the last line.
  const uint8_t* NextTurnedLine();

  int LineBytes() const { return static_cast<int>(PackedBytes(line_width_, image_.GetBitsPerPixel())); }
  int LineWidth() const { return line_width_; }
  int LineCount() const { return line_count_; }

 private:
  friend class CImage;
  TurnedLineReader(const CImage& image, ImageLock lock, const RECT& rect, bool by_columns, bool lines_backwards,
                   bool pixels_backwards, bool exchange_red_blue);

  int TakeSourceIndex();
  void ReadRow(int y, uint8_t* line);
  const uint8_t* Column(int x);
  void TransposeBand(int band);

  const CImage& image_;
  ImageLock lock_;
  RECT rect_;
  bool by_columns_;
  bool lines_backwards_;   // the last row or column comes first
  bool pixels_backwards_;  // each is read from its end
  bool exchange_red_blue_;
  int line_width_;
  int line_count_;
  int lines_read_ = 0;
  int band_ = -1;  // which neighbouring columns buffer_ holds
  std::vector<uint8_t> buffer_;
};

}  // namespace velmora

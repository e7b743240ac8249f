// Cleaning a photographed whiteboard: each pixel is mapped through the white and black levels measured in the window
// around it, against the colour cast of the board there, keeping the hue of the pen.
#pragma once

#include <velmora/types.h>

#include <array>
#include <cstdint>
#include <vector>

namespace velmora {

class CImage;

// A luminance histogram and what it says of a window: the paper's peak and the ink below it.
class GrayHistogram {
 public:
  static constexpr int kBins = 256;

  void Analyze();
  int StdDev(int from, int to) const;

  std::vector<uint32_t> counts = std::vector<uint32_t>(kBins);  // freed once a window is analysed
  int lo = -1, hi = -1;
  int peak = -1, mode = -1;
  int upper_count = -1, upper_level = -1;  // a second peak above the mode: a lighter board
  int lower_count = -1, lower_level = -1;  // one below it: a shaded board, or much ink
  int spread = -1;
  int mean = -1;
  int total = -1;
  bool flat = false;  // narrow or without ink
};

// No colour measured.
inline constexpr uint32_t kNoColor = 0xFFFFFFFF;

class WhiteboardGrid;

class WhiteboardCell : public GrayHistogram {
 public:
  void FindPeaks();
  void MeasureBackground(const CImage& image);
  void SmoothBackground(const WhiteboardGrid& grid);
  void SetLevels(const WhiteboardGrid& grid);
  // The new colour of a pixel, in the order red, green, blue.
  std::array<uint8_t, 3> MapColor(std::array<uint8_t, 3> pixel, int strength) const;

  RECT window = {};
  int white_level = 0, black_level = 0;
  uint32_t measured = kNoColor;    // the board's colour in the window
  uint32_t background = kNoColor;  // the same, averaged with the neighbours'
};

class WhiteboardGrid {
 public:
  static constexpr int kCellSize = 32;

  // Throws API_INTERNAL_ERR for an image under three steps in a dimension.
  WhiteboardGrid(const CImage& image, int cell_size);

  void Analyze();
  void Apply(CImage& image, int strength) const;
  const WhiteboardCell& CellAt(int x, int y) const;

  const CImage& image;
  std::vector<WhiteboardCell> cells;
  GrayHistogram background;  // of the cells' board colours

 private:
  int Origin(int p, int limit) const;

  int cell_size_, step_;
  int rows_, columns_;
  int row_limit_, column_limit_;
};

// The image must be 24 bits deep; the strength runs from 0 (mild) over 50 to 100 (strong).
RECERR EnhanceWhiteboard(CImage& image, int strength);

}  // namespace velmora

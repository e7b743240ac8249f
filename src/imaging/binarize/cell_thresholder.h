// Local thresholds for an image that streams by. Every square cell gets one from its histogram, or from a threshold
// map; cells without contrast take after their neighbours, peaks are levelled, and the thresholds are interpolated
// between the cells' centres. A band of cells is finished when the two after it are known, so three bands of lines are
// held.
#pragma once

#include <vector>

#include "image/kernels/row_arithmetic.h"
#include "imaging/binarize/enlargement.h"
#include "imaging/binarize/threshold.h"
#include "support/function_ref.h"

namespace velmora {

class CellThresholder {
 public:
  static constexpr int kGroupSize = 8;  // pixels, and lines, that share one threshold

  struct Setup {
    int source_width;
    Enlargement enlargement;  // of the lines against the source, in whose pixels the map is laid out
    int brightness;
    int fallback_threshold;
    bool full_resolution;  // count every pixel, not the darkest of each 4 x 4 block
    ThresholdMap map;
  };

  // Gets each gray line, in order, with a threshold for each group of its pixels. False ends the conversion.
  using Sink = FunctionRef<bool(const uint8_t* line, const uint8_t* thresholds)>;

  explicit CellThresholder(const Setup& setup);

  bool PutLine(const uint8_t* line, Sink sink);
  bool Flush(Sink sink);

  bool MapComplete() const { return map_complete_; }

 private:
  struct Cell {
    int filled = 0;    // its own threshold if it has contrast, else one taken from its neighbours
    int smoothed = 0;  // the one that is interpolated
    bool has_contrast = false;
    int apart = 0;  // the KeptApartSide bits of the sides towards which its threshold is not blended
  };
  using Band = std::vector<Cell>;

  uint8_t* Line(int y) { return ring_.data() + static_cast<size_t>(y % (3 * cell_size_)) * width_; }
  void Count(const uint8_t* line);
  void CountDarkest();
  bool CloseBand(bool has_lines, Sink sink);
  void ComputeBandThresholds(bool has_lines);
  void ReadMapRow();
  Cell CellThreshold(const GrayHistogram& histogram) const;
  void FillFlatCells();
  void SmoothBandThresholds();
  bool WriteCurrentBand(Sink sink);
  void InterpolateThresholdLine(int line_in_band);

  Setup setup_;
  int width_;
  int cell_size_;
  size_t cells_;
  // From the top down: `current_` is the next to be written.
  Band upper_, current_, middle_, newest_;
  std::vector<GrayHistogram> histograms_;
  std::vector<uint8_t> darkest_;
  std::vector<uint8_t> ring_;
  std::vector<uint8_t> thresholds_;
  int lines_received_ = 0;
  int lines_written_ = 0;
  int bands_closed_ = 0;
  bool map_complete_ = true;
};

}  // namespace velmora

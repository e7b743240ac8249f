// The measurements of zone images from which the kind of writing in them is guessed.
#pragma once

#include <velmora/types.h>
#include <velmora/zones.h>

#include <array>
#include <cstdint>
#include <vector>

namespace velmora {

class CImage;
class CPage;
class CZone;

inline constexpr int kMostRecords = 512;  // of each list of objects
inline constexpr int kMostLines = 64;     // of a grouping into text lines

// An object of a zone image. `kind` is the way a bar candidate's outline runs, or a mark of the dot-matrix tests.
struct FillRecord {
  RECT box;
  uint8_t kind = 0;
};

// The three highest peaks of a histogram, each with what lies within two bins of it.
struct HistogramPeaks {
  struct Peak {
    int index = 0;
    int value = 0;
    int mass = 0;
  };
  int bins = 0;  // that are not empty
  std::array<Peak, 3> peaks{};
};

// The state of one detection: the current zone's objects, and the statistics that gather over the zones of the call.
struct FillingContext {
  const CImage* image = nullptr;  // the zone image being measured
  RECT zone_rect{};
  int xres = 0, yres = 0;
  int speck_size = 0, giant_size = 0, bar_min_size = 0;
  int hist_len = 0, profile_len = 0, step_cap = 0, chain_cap = 0, run_hist_len = 0;

  // The current zone.
  std::vector<FillRecord> comps, small_comps, bar_cands, line_members;
  std::vector<int> profile;
  int run_mode = 0, bar_group_size = 0;

  // Over the zones of the call.
  int comp_total = 0, rejects = 0, long_strokes = 0, stairs = 0, zigzags = 0, contour_comps = 0, gap_runs = 0;
  int small_objects = 0;
  std::vector<int> height_hist, width_hist, line_height_hist, gap_hist, run_hist;
  std::vector<int> steps;  // the depth steps between the minima of the bottom profiles
  int level_steps = 0;
  HistogramPeaks height_peaks, width_peaks, gap_peaks;

  // The line grouping of the largest line.
  std::array<int, kMostLines> line_heights{};
  int line_count = 0;
  RECT line_box{};

  std::vector<uint8_t> chain;  // the compressed outline of one object
  std::array<int, 8> dir_hist{};

  // Of the dot-matrix detection: the dots of the current zone, and what gathers over the zones.
  std::vector<FillRecord> exact_dots, small_dots;
  int counted_comps = 0;  // of the current zone, without the wide objects of regular rows
  int dot_max_width = 0, dot_max_height = 0;
  int small_stairs = 0, small_zigzags = 0, chained_wide = 0, chained_dots = 0, split_joins = 0;
};

// The zones whose writing is guessed: the OCR zones when the page has any, else the user zones.
class FillingZones {
 public:
  explicit FillingZones(CPage& page);
  int Count() const;
  const CZone& Zone(int i) const;
  // Gives zone `i` the method, and RM_AUTO as its module.
  void Decide(int i, FILLINGMETHOD method);

 private:
  CPage& page_;
  bool ocr_;
};

// The zone's rectangles, each where it lies in the zone's box, on white.
RECERR ZoneImage(const CImage& page_image, const CZone& zone, CImage& image);

// The peaks of a histogram.
HistogramPeaks SummarizeHistogram(const std::vector<int>& histogram);

// Groups the records into text lines by their tops, and returns the member count of the largest line, whose members go
// to `members` when it is given. With the height filter only records of about the zone's main text height count.
int GroupIntoLines(FillingContext& context, const std::vector<FillRecord>& records, std::vector<FillRecord>* members,
                   bool height_filter);

// Measures the zone image into the context: components, histograms, profile steps and outline patterns.
RECERR MeasureZone(FillingContext& context);

// Measures the zone image for the dot-matrix detection: dots by size, the edge patterns of stroke runs, runs that
// split or join, and dots in regular rows and columns.
void MeasureDotZone(FillingContext& context);

// The tests of the classifier: whether the current zone holds a barcode, and the scores that dot-matrix print and
// print of a regular height may give.
bool IsBarcodeZone(FillingContext& context);
void TestDotPrint(FillingContext& context, int& score);
void RescuePrint(FillingContext& context, int& score);

}  // namespace velmora

/*
 * Streams gray lines through a ring of three bands and hands each one on with a threshold for
 * every group of its pixels. PutLine stores a line and counts it into the histograms of its cells;
 * a full band makes CloseBand shift the bands down by one, compute the newest, level the one
 * before it and write the one before that. Flush closes a partial band and then empty ones until
 * the last lines are out. With a threshold map, histograms, filling and levelling are skipped.
 */
#include "imaging/binarize/cell_thresholder.h"

#include <algorithm>
#include <atomic>
#include <functional>

namespace velmora {
namespace {

constexpr int kBlockSize = 4;
constexpr int kMaxRefinements = 10;
constexpr uint64_t kMinContrast = 200;  // the variance between ink and paper
constexpr int kPeakTolerance = 20;      // gray levels, summed over both neighbours
constexpr int kMapRowAlignment = 64;

// Shared by all thresholders and read as each band closes, so a change takes hold in the middle of
// an image.
std::atomic<bool> cells_follow_neighbours = true;

int DivideUp(int value, int divisor) { return (value + divisor - 1) / divisor; }

// A threshold far above both neighbours would blacken the paper there.
int WithoutPeak(int before, int value, int after) {
  // Between 130 and 125, a value of 150 exceeds the tolerance by 300 - 255 = 45 and becomes 125,
  // while 135 gives 15 and stays. Dips are kept.
  return 2 * value - before - after > kPeakTolerance ? std::min(before, after) : value;
}

}  // namespace

// Mode 0 turns the use of neighbours on. The result is the new state, 1 or 0, not the former one.
int ImgSetAutoThresholdMode(int mode) { return cells_follow_neighbours = mode == 0; }

CellThresholder::CellThresholder(const Setup& setup)
    : setup_(setup),
      width_(Enlarged(setup.source_width, setup.enlargement)),
      cell_size_(CoarseCellSize()),
      cells_(DivideUp(width_, cell_size_)),
      upper_(cells_),
      current_(cells_),
      middle_(cells_),
      newest_(cells_, Cell{setup.fallback_threshold, setup.fallback_threshold}),
      histograms_(cells_),
      darkest_(DivideUp(width_, kBlockSize), 255),
      ring_(static_cast<size_t>(3 * cell_size_) * width_),
      thresholds_(cells_ * cell_size_ / kGroupSize) {}

bool CellThresholder::PutLine(const uint8_t* line, Sink sink) {
  // The slot still holds the line three bands back, which was passed on when the last band closed.
  // The counter moves on before Count, which tests it for whole blocks.
  std::copy_n(line, width_, Line(lines_received_++));
  if (setup_.map.empty()) Count(line);
  return lines_received_ % cell_size_ != 0 || CloseBand(true, sink);
}

bool CellThresholder::Flush(Sink sink) {
  // Lines short of a whole block are still only in `darkest_` and must reach the histograms before
  // the band closes.
  if (setup_.map.empty() && !setup_.full_resolution && lines_received_ % kBlockSize != 0) CountDarkest();
  if (lines_received_ % cell_size_ != 0 && !CloseBand(true, sink)) return false;
  // Closing without lines leaves `newest_` to stand for the band below the last one.
  while (lines_written_ < lines_received_) {
    if (!CloseBand(false, sink)) return false;
  }
  return true;
}

void CellThresholder::Count(const uint8_t* line) {
  if (setup_.full_resolution) return AddBlockHistograms(line, width_, cell_size_, histograms_.data());
  ReduceLineMin4(darkest_.data(), line, width_);
  if (lines_received_ % kBlockSize == 0) CountDarkest();
}

void CellThresholder::CountDarkest() {
  AddBlockHistograms(darkest_.data(), static_cast<int>(darkest_.size()), cell_size_ / kBlockSize, histograms_.data());
  // The minimums must start again from white, or dark pixels would carry over into the next four
  // lines.
  std::ranges::fill(darkest_, 255);
}

// Above the first band and below the last, copies of them stand in as neighbours.
bool CellThresholder::CloseBand(bool has_lines, Sink sink) {
  upper_.swap(current_);
  current_.swap(middle_);
  // Copied, not swapped, because `newest_` has to keep its values when the closing brings no
  // lines.
  middle_ = newest_;
  ComputeBandThresholds(has_lines);
  ++bands_closed_;
  if (bands_closed_ == 1) middle_ = newest_;
  if (bands_closed_ == 3) upper_ = current_;
  return bands_closed_ < 3 || WriteCurrentBand(sink);
}

void CellThresholder::ComputeBandThresholds(bool has_lines) {
  if (!setup_.map.empty()) {
    if (has_lines) ReadMapRow();
    return;
  }
  if (has_lines) {
    for (size_t i = 0; i < cells_; ++i) newest_[i] = CellThreshold(histograms_[i]);
    std::ranges::fill(histograms_, GrayHistogram{});
  }
  if (!cells_follow_neighbours) return;
  FillFlatCells();
  // The first band is left out because `middle_` does not hold a band of the image yet; it is
  // levelled at the next closing.
  if (bands_closed_ > 0) SmoothBandThresholds();
}

void CellThresholder::ReadMapRow() {
  // Six when the lines are not enlarged, three when they are doubled. At double size, position 64
  // becomes (64 * 3 + 3) / 6 = 32 in the source.
  const int sixths = 12 / Enlarged(2, setup_.enlargement);  // the length of a pixel of the lines in the source
  const auto map_cell = [&](int64_t position) { return (position * sixths + 3) / 6 / cell_size_; };
  const int64_t columns = DivideUp(setup_.source_width, cell_size_);
  const int64_t row = map_cell((lines_received_ - 1) / kMapRowAlignment * kMapRowAlignment);
  for (size_t i = 0; i < cells_; ++i) {
    const size_t index = row * columns + std::min(map_cell(i * cell_size_), columns - 1);
    // Columns are clipped to the map, but a row below it, like a negative entry, counts as
    // missing: the fallback is used, and MapComplete stays false from then on.
    const int entry = index < setup_.map.size() ? setup_.map[index] : -1;
    newest_[i].apart = entry >= 0 ? entry & kApartSides : 0;
    int threshold = entry >= 0 ? std::min(entry & ~kApartSides, 255) : -1;
    if (threshold < 0) {
      threshold = setup_.fallback_threshold;
      map_complete_ = false;
    }
    // A brightness of 50 leaves the threshold alone; 80 turns 120 into 156. Only `smoothed` is
    // set, as map thresholds are not levelled.
    newest_[i].smoothed = std::min((threshold * (setup_.brightness + 50) + 50) / 100, 255);
  }
}

// Moves the threshold between the means of the two classes that it makes, until it rests.
CellThresholder::Cell CellThresholder::CellThreshold(const GrayHistogram& histogram) const {
  GrayHistogram counts;
  GrayHistogram sums;
  uint32_t total = 0;
  uint32_t total_sum = 0;
  for (uint32_t level = 0; level < histogram.size(); ++level) {
    // Running totals up to and including each level, so that each round below finds both means
    // without another pass.
    counts[level] = total += histogram[level];
    sums[level] = total_sum += level * histogram[level];
  }

  int threshold = kMiddleThreshold;
  int64_t distance = 0;
  for (int round = 0, previous = -1; round < kMaxRefinements && threshold != previous; ++round) {
    const uint32_t dark = counts[threshold];
    const int dark_mean = dark > 0 ? sums[threshold] / dark : threshold;
    const int light_mean = dark < total ? (total_sum - sums[threshold]) / (total - dark) : threshold;
    distance = light_mean - dark_mean;
    previous = threshold;
    // At a brightness of 50, means of 40 and 180 give 110; at 70 they give 138, and more becomes
    // black.
    threshold = ((100 - setup_.brightness) * dark_mean + setup_.brightness * light_mean + 50) / 100;
  }

  const uint64_t dark = counts[threshold];
  // Also catches an empty histogram, before the division by the total.
  if (dark == 0) return {threshold, threshold, false};
  // The squared distance times the shares of both classes: means 60 apart with 50 dark pixels in
  // 1000 give 171, which is flat; with 250 dark ones it is 675.
  uint64_t contrast = distance * distance * dark / total;
  if (dark < total) contrast = contrast * (total - dark) / total;
  return {threshold, threshold, contrast > kMinContrast};
}

// A stretch of flat cells takes the lower threshold of the cells at its ends; a whole flat band that of the band above.
void CellThresholder::FillFlatCells() {
  const auto begin = newest_.begin();
  const auto end = newest_.end();
  for (auto first = begin; (first = std::find_if_not(first, end, std::mem_fn(&Cell::has_contrast))) != end;) {
    const auto last = std::find_if(first, end, std::mem_fn(&Cell::has_contrast));
    int64_t value = INT32_MAX;
    // Still the cell's own threshold here, since levelling comes a band later. At an edge of the
    // band only one end counts, as the starting value is larger than any threshold.
    if (first != begin) value = first[-1].smoothed;
    if (last != end) value = std::min<int64_t>(value, last->smoothed);
    if (first == begin && last == end) {
      value = 0;
      // For the first band these are the fallback thresholds that `newest_` was built with.
      for (const Cell& above : middle_) value += above.filled;
      value /= std::ssize(middle_);
    }
    for (; first != last; ++first) first->filled = static_cast<int>(value);
  }
}

void CellThresholder::SmoothBandThresholds() {
  // Reads only `filled`, so the `smoothed` values written along the way do not affect the cells
  // that follow. The outermost cells are levelled vertically alone.
  const auto levelled_vertically = [&](size_t i) {
    return WithoutPeak(current_[i].filled, middle_[i].filled, newest_[i].filled);
  };
  for (size_t i = 0; i < cells_; ++i) {
    middle_[i].smoothed = levelled_vertically(i);
    if (i == 0 || i + 1 == cells_) continue;
    middle_[i].smoothed = WithoutPeak(levelled_vertically(i - 1), middle_[i].smoothed, levelled_vertically(i + 1));
  }
}

bool CellThresholder::WriteCurrentBand(Sink sink) {
  for (int i = 0; i < cell_size_ && lines_written_ < lines_received_; ++i) {
    if (i % kGroupSize == 0) InterpolateThresholdLine(i);
    if (!sink(Line(lines_written_++), thresholds_.data())) return false;
  }
  return true;
}

void CellThresholder::InterpolateThresholdLine(int line_in_band) {
  const int groups = cell_size_ / kGroupSize;
  const int half = std::max(groups / 2, 1);
  const int full_weight = std::max(groups - 1, 1);
  const auto mix = [=](int own, int other, int other_weight) {
    return (own * (full_weight - other_weight) + other * other_weight) / full_weight;
  };

  // Lines above the centre blend with the band above, the others with the band below. In cells of
  // 64 the partner's weight for each group of lines runs 3, 2, 1, 0, 0, 1, 2, 3 out of 7.
  const int from_centre = line_in_band - cell_size_ / 2;
  const Band& partner = from_centre < 0 ? upper_ : middle_;
  int partner_weight =
      from_centre < 0 ? full_weight - (from_centre + cell_size_) / kGroupSize : from_centre / kGroupSize;
  // With a single group the formula gives the band above full weight, so the cell's own threshold
  // would be lost.
  if (groups == 1) partner_weight = 0;

  uint8_t* threshold = thresholds_.data();
  for (size_t i = 0; i < cells_; ++i) {
    for (int group = 0; group < groups; ++group) {
      // The outermost cells are their own neighbours, which leaves their thresholds unblended
      // towards the edge.
      const size_t beside = group < half ? std::max<size_t>(i, 1) - 1 : std::min(i + 1, cells_ - 1);
      const int weight = group < half ? half - 1 - group : group - half;
      const int side = group < half ? kApartLeft : kApartRight;
      const auto across = [&](const Band& band) {
        const bool apart = (band[i].apart & side) != 0;
        return mix(band[i].smoothed, band[apart ? i : beside].smoothed, weight);
      };
      const int own = across(current_);
      const bool apart = (current_[i].apart & (from_centre < 0 ? kApartAbove : kApartBelow)) != 0;
      *threshold++ = static_cast<uint8_t>(std::clamp(mix(own, apart ? own : across(partner), partner_weight), 1, 255));
    }
  }
}

}  // namespace velmora

#include "image/kernels/area_histogram.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "geometry/rect.h"
#include "image/kernels/reduce.h"
#include "image/kernels/row_arithmetic.h"
#include "image/worker_pool.h"

namespace velmora {
namespace {

constexpr int64_t kSmallestSharedArea = 10000;
constexpr int kRowsPerTask = 16;

// Gives the rows of an area as the bins of their pixels.
class BinReader {
 public:
  BinReader(const HistogramSource& source, const RECT& area) : source_(source), left_(area.left), bins_(Width(area)) {
    if (source.palette) grays_ = CreatePaletteGrayLut(source.palette, IMG_PALETTE_COLORS, source.weights);
  }

  std::span<const uint8_t> Row(int y) {
    const uint8_t* row = source_.rows[y];
    const int width = static_cast<int>(bins_.size());
    uint8_t* bins = bins_.data();
    if (source_.bits_per_pixel == 24) {
      const GrayWeights weights = source_.weights;
      const uint8_t* pixels = row + ptrdiff_t{left_} * 3;
      for (int i = 0; i < width; ++i, pixels += 3) bins[i] = weights.ClampedGray(pixels);
    } else if (source_.bits_per_pixel == 4) {
      for (int i = 0, x = left_; i < width; ++i, ++x) bins[i] = x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4;
    } else if (source_.palette) {
      Line8Lut(row + left_, bins, width, grays_.data());
    } else {
      return {row + left_, bins_.size()};
    }
    return bins_;
  }

 private:
  HistogramSource source_;
  int left_;
  ByteTable grays_{};
  std::vector<uint8_t> bins_;
};

// Whether all bins of a row are the same, as on blank paper; eight are compared at a time.
bool IsUniform(std::span<const uint8_t> bins) {
  constexpr uint64_t kEveryByte = 0x0101010101010101u;
  const uint64_t pattern = bins[0] * kEveryByte;
  size_t i = 0;
  for (; i + sizeof(uint64_t) <= bins.size(); i += sizeof(uint64_t)) {
    uint64_t word;
    std::memcpy(&word, bins.data() + i, sizeof word);
    if (word != pattern) return false;
  }
  return std::all_of(bins.begin() + static_cast<ptrdiff_t>(i), bins.end(), [&](uint8_t bin) { return bin == bins[0]; });
}

// Neighbouring pixels count in different tables: on blank paper each increment would otherwise wait for the one before.
// A row of one bin alone is counted at once.
struct Tally {
  static constexpr size_t kTables = 4;

  void Add(std::span<const uint8_t> bins) {
    if (bins.empty()) return;
    if (IsUniform(bins)) {
      tables[0][bins[0]] += static_cast<uint32_t>(bins.size());
      return;
    }
    size_t i = 0;
    for (; i + kTables <= bins.size(); i += kTables) {
#pragma GCC unroll 4
      for (size_t table = 0; table < kTables; ++table) ++tables[table][bins[i + table]];
    }
    for (; i < bins.size(); ++i) ++tables[0][bins[i]];
  }

  BinReader reader;
  std::array<GrayHistogram, kTables> tables{};
};

}  // namespace

void AreaHistogramMt(uint32_t* histogram, const HistogramSource& source, const RECT& area, int row_step) {
  if (IsEmpty(area)) return;
  const int rows = Height(area) / row_step;
  WorkerTeam team(ThreadsForArea(Width(area), Height(area), kSmallestSharedArea));
  std::vector<Tally> tallies(team.Size(), Tally{BinReader(source, area)});
  team.ForEach((rows + kRowsPerTask - 1) / kRowsPerTask, [&](int task, int member) {
    Tally& tally = tallies[member];
    for (int i = task * kRowsPerTask; i < std::min(rows, (task + 1) * kRowsPerTask); ++i) {
      tally.Add(tally.reader.Row(area.top + i * row_step));
    }
  });

  // The count of bins is read once: a store into the histogram might otherwise have changed the source, and the sums
  // would be taken one bin at a time.
  const int bins = source.Bins();
  std::fill_n(histogram, bins, 0);
  for (const Tally& tally : tallies) {
    for (const GrayHistogram& table : tally.tables) {
      for (int bin = 0; bin < bins; ++bin) histogram[bin] += table[bin];
    }
  }
}

void RunExtremaHistogram(int threshold, uint32_t* histogram, const HistogramSource& source, const RECT& area,
                         int row_step) {
  if (IsEmpty(area)) return;
  std::fill_n(histogram, source.Bins(), 0);
  const int first_light_bin = source.bits_per_pixel == 4 ? (threshold + 15) / 16 : threshold;
  BinReader reader(source, area);
  for (int y = area.top; y < area.bottom; y += row_step) {
    const std::span<const uint8_t> row = reader.Row(y);
    // A row of paper alone is one run.
    if (IsUniform(row)) {
      ++histogram[row[0]];
      continue;
    }
    for (auto pixel = row.begin(); pixel != row.end();) {
      uint8_t extreme = *pixel;
      if (extreme < first_light_bin) {
        for (; pixel != row.end() && *pixel < first_light_bin; ++pixel) extreme = std::min(extreme, *pixel);
      } else {
        for (; pixel != row.end() && *pixel >= first_light_bin; ++pixel) extreme = std::max(extreme, *pixel);
      }
      ++histogram[extreme];
    }
  }
}

}  // namespace velmora

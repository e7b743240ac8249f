/*
 * Cuts a 24-bit image into overlapping windows, learns from each one's luminance histogram where
 * the board ends and the ink begins, and maps the pixels through the levels found. The cells are
 * passed over twice: first for peaks and board colours, which also fill a histogram for the whole
 * grid, then for the levels, which need that histogram and the neighbours' colours. The mapping
 * reads only these results and the pixel itself, so it can write into the very image that was
 * measured.
 */
#include "imaging/enhance/whiteboard.h"

#include <algorithm>
#include <cmath>

#include "image/image.h"
#include "image/kernels/gray.h"

namespace velmora {
namespace {

constexpr int kLastSmoothedBin = 253;                // the top bins keep their counts: white is not spread down
constexpr int kSmoothingReach = 2;                   // bins on either side
constexpr int kDarkCell = GrayHistogram::kBins / 3;  // a cell whose mode lies below has no board in it
constexpr int kFlatMeanOffset = 3;
constexpr int kFlatWidth = 16;
constexpr int kFlatCellMostDark = 86;   // a flat cell this light or lighter turns white
constexpr int kStrengthFlatWhite = 40;  // from this strength on
constexpr int kMiddleStrength = 50;
constexpr int kLightnessRoom = 254;
constexpr int kNearLowerPeak = 50;
constexpr int kShallowInk = 25;  // levels between the cell's darkest pixel and its reference
constexpr int kChromaLeast = 3;  // components closer than this to the smallest one make a gray

int Luminance(int red, int green, int blue) { return (77 * red + 150 * green + 29 * blue + 128) >> 8; }
int Luminance(uint32_t color) { return Luminance(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }
uint32_t Packed(int red, int green, int blue) {
  return static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue) << 16;
}
int Round(double value) { return static_cast<int>(value + 0.5); }

// The pixel's bytes as red, green, blue.
std::array<uint8_t, 3> ReadRgb(const uint8_t* pixel, bool blue_first) {
  return blue_first ? std::array<uint8_t, 3>{pixel[2], pixel[1], pixel[0]}
                    : std::array<uint8_t, 3>{pixel[0], pixel[1], pixel[2]};
}

// After a smoothing of the gray level, the hue of the pen put back at the new lightness.
std::array<uint8_t, 3> RestoreChroma(std::array<int, 3> color, int gray) {
  const int least = std::min({color[0], color[1], color[2]});
  std::array<int, 3> chroma = {color[0] - least, color[1] - least, color[2] - least};
  if (std::ranges::all_of(chroma, [](int d) { return d < kChromaLeast; })) {
    const auto level = ClampToByte(gray);
    return {level, level, level};
  }
  const int weighted = 77 * chroma[0] + 150 * chroma[1] + 29 * chroma[2] + 128;
  const int chroma_lightness = weighted >> 8;
  const int lift = gray - chroma_lightness;
  constexpr int kLeastLift = 2, kLargeLift = 9, kDarkChroma = 768;
  // The lift is the lightness that the bare chroma lacks to reach gray. For (200, 40, 40) and gray
  // 100 the chroma is (160, 0, 0) of lightness 48, the lift 52, and the result 160 * 54 / 48 + 46
  // = 226 with 46 and 46, whose luminance is 100 again. With a lift below 2 the chroma is returned
  // unchanged.
  if (lift >= kLeastLift) {
    for (int& d : chroma) {
      // Below 768 chroma_lightness is under 3 and may be 0, so this case adds without the division
      // of the others.
      if (weighted < kDarkChroma) {
        d += lift;
      } else if (lift > kLargeLift) {
        d = d * (chroma_lightness + 6) / chroma_lightness + lift - 6;
      } else {
        d = d * (chroma_lightness + lift / 2) / chroma_lightness + lift / 2;
      }
    }
  }
  return {ClampToByte(chroma[0]), ClampToByte(chroma[1]), ClampToByte(chroma[2])};
}

// A valley below three quarters of the peak, then a second peak at least 3 above the valley, walking from `from`
// towards `to`.
struct SecondPeak {
  int valley = -1, valley_level = -1;
  int count = -1, level = -1;
};
// The unset fields of `found` tell the stage of the walk. With a peak of 100 and the bins 80, 70,
// 60, 62, 63, 90, 85 the valley starts at 70 and sinks to 60, and the second peak starts at 63 and
// ends at 90. Without a rise of 3 the count stays -1, which the callers test.
SecondPeak SearchPeak(const std::vector<uint32_t>& smoothed, int peak, int from, int to, int direction) {
  SecondPeak found;
  for (int i = from; direction > 0 ? i <= to : i >= to; i += direction) {
    const int s = static_cast<int>(smoothed[static_cast<size_t>(i)]);
    if (found.valley < 0) {
      if (s < 3 * peak / 4) found.valley = s, found.valley_level = i;
    } else if (found.count < 0) {
      if (s >= found.valley + 3) {
        found.count = s, found.level = i;
      } else if (s < found.valley) {
        found.valley = s, found.valley_level = i;
      }
    } else if (s > found.count) {
      found.count = s, found.level = i;
    }
  }
  return found;
}

}  // namespace

// The caller sets total to the number of values counted. The counts are replaced by smoothed ones,
// which FindPeaks then searches. An empty histogram ends with lo, hi, mode and mean at 255.
void GrayHistogram::Analyze() {
  lo = kBins - 1, hi = -1;
  for (int i = 0; i < kBins; ++i) {
    if (counts[static_cast<size_t>(i)]) lo = std::min(lo, i), hi = i;
  }
  if (hi < 0) hi = lo;
  if (lo >= kBins - 3 || lo == hi) {
    mode = mean = hi = lo;
    peak = total;
    spread = 1;
    return;
  }
  std::vector<uint32_t> smoothed(kBins);
  for (int i = lo; i < std::min(hi, kLastSmoothedBin); ++i) {
    // Starting at 2 rounds the mean of five bins: a lone count gives 3 / 5 = 0 and vanishes, three
    // within reach give 1.
    uint32_t sum = 2;
    for (int j = i - kSmoothingReach; j <= i + kSmoothingReach; ++j) {
      if (j >= 0 && j < kBins) sum += counts[static_cast<size_t>(j)];
    }
    smoothed[static_cast<size_t>(i)] = sum / 5;
  }
  for (int i = kLastSmoothedBin; i < hi; ++i) smoothed[static_cast<size_t>(i)] = counts[static_cast<size_t>(i)];
  counts = std::move(smoothed);

  mode = lo;
  int64_t n = 0, m1 = 0;
  for (int i = lo; i <= hi; ++i) {
    if (counts[static_cast<size_t>(i)] > counts[static_cast<size_t>(mode)]) mode = i;
    n += counts[static_cast<size_t>(i)], m1 += int64_t{i} * counts[static_cast<size_t>(i)];
  }
  peak = static_cast<int>(counts[static_cast<size_t>(mode)]);
  // Rounding and the bins left out above change the sum. The mode takes the difference, so the
  // bins add up to total again and peak still equals its own bin.
  if (total != n) {
    counts[static_cast<size_t>(mode)] =
        static_cast<uint32_t>(static_cast<int64_t>(counts[static_cast<size_t>(mode)]) + total - n);
    peak += static_cast<int>(total - n);
  }
  mean = n ? static_cast<int>((m1 + n / 2) / n) : 0;
  // The range reaches as far below the mode as hi lies above it, so ink further down does not
  // widen the board's peak: mode 200 and hi 230 start it at 170.
  spread = StdDev(std::max(lo, 2 * mode - hi), hi);
}

int GrayHistogram::StdDev(int from, int to) const {
  double n = 0, m1 = 0, m2 = 0;
  for (int i = std::max(from, 0); i <= std::min(to, kBins - 1); ++i) {
    const double s = counts[static_cast<size_t>(i)];
    n += s, m1 += i * s, m2 += static_cast<double>(i) * i * s;
  }
  if (n <= 1) return 1;
  const double variance = (m2 - m1 * m1 / n) / (n - 1);
  if (!(variance >= 0)) return 1;
  return std::max(static_cast<int>(std::sqrt(variance) + 0.5), 1);
}

void WhiteboardCell::FindPeaks() {
  if (std::abs(mean - mode) < kFlatMeanOffset && hi - lo < kFlatWidth) {
    flat = true;
    return;
  }
  if (mode < kDarkCell) return;
  const SecondPeak upper = SearchPeak(counts, peak, mode + 2, hi - 1, 1);
  // A second peak is dropped when the valley is shallow towards both peaks. With a peak of 100 and
  // a valley of 60, an upper count of 70 fails (60 > 56) and one of 80 passes (60 <= 64).
  if (upper.count >= 0 && !(upper.valley >= peak / 2 && upper.valley > 4 * upper.count / 5)) {
    upper_count = upper.count, upper_level = upper.level;
    spread = StdDev(std::max(2 * mode - upper.valley_level, lo), upper.valley_level);
  }
  // Ink needs room below the board's peak: at a spread of 4, lo must lie 15 levels under the mode.
  // The upper search comes first because it may narrow the spread used here.
  if (mode - lo >= 3 * spread + 3) {
    lower_count = lower_level = -1;
    const SecondPeak lower = SearchPeak(counts, peak, mode - 2, lo, -1);
    if (lower.count >= 0 && (lower.valley < peak / 2 || lower.valley <= 4 * lower.count / 5)) {
      lower_count = lower.count, lower_level = lower.level;
    }
  } else {
    flat = true;
  }
}

void WhiteboardCell::MeasureBackground(const CImage& image) {
  if (mode < kDarkCell) return;
  const int threshold = upper_level >= 1 ? upper_level : mode;
  int64_t sums[3] = {}, n = 0;
  for (int y = window.top; y < window.bottom; ++y) {
    const uint8_t* row = image.Row(y);
    for (int x = window.left; x < window.right; ++x) {
      const std::array<uint8_t, 3> rgb = ReadRgb(row + 3 * x, image.IsBlueFirst());
      if (Luminance(rgb[0], rgb[1], rgb[2]) < threshold) continue;
      for (int c = 0; c < 3; ++c) sums[c] += rgb[static_cast<size_t>(c)];
      ++n;
    }
  }
  // The smoothing may put the level above every pixel; the window then tells nothing of the board.
  if (n == 0) return;
  const auto mean_of = [&](int c) { return static_cast<int>((sums[c] + n / 2) / n); };
  // A packed colour has a top byte of 0, so even a pure white board differs from kNoColor.
  measured = background = Packed(mean_of(0), mean_of(1), mean_of(2));
}

// Moves by whole window sizes, because adjacent cells share half their pixels. It reads the
// neighbours' `measured` and writes only `background`, so the order in which the cells are
// smoothed does not matter.
void WhiteboardCell::SmoothBackground(const WhiteboardGrid& grid) {
  const int width = window.right - window.left, height = window.bottom - window.top;
  const int cx = window.left + width / 2, cy = window.top + height / 2;
  int64_t sums[3] = {}, n = 0;
  for (int b = -1; b <= 1; ++b) {
    for (int a = -1; a <= 1; ++a) {
      const int x = cx + a * width, y = cy + b * height;
      if (x < 0 || y < 0 || x >= grid.image.Width() || y >= grid.image.Height()) continue;
      const uint32_t color = grid.CellAt(x, y).measured;
      if (color == kNoColor) continue;
      for (int c = 0; c < 3; ++c) sums[c] += (color >> (8 * c)) & 0xFF;
      ++n;
    }
  }
  if (n == 0) {
    const int m = grid.background.mean;
    background = Packed(m, m, m);
    return;
  }
  const auto mean_of = [&](int c) { return static_cast<int>((sums[c] + n / 2) / n); };
  background = Packed(mean_of(0), mean_of(1), mean_of(2));
}

void WhiteboardCell::SetLevels(const WhiteboardGrid& grid) {
  SmoothBackground(grid);
  const int darkest_board = grid.background.lo;
  // The cell is no lighter than the darkest board colour found, so the grid supplies its white
  // level. When no cell has measured a board, lo is 255 and every cell ends here.
  if (mode <= darkest_board) {
    white_level = darkest_board, black_level = 0;
    return;
  }
  const auto steep = [&](int reference) { return reference - lo < kShallowInk; };
  int reference = mode, factor = 10;
  if (upper_level >= 0) {
    reference = mode, factor = 10;
  } else if (lower_level >= darkest_board && lower_count > 0) {
    // A lower peak that is near and of similar size counts as shaded board. With mode 200, lower
    // level 180 and peak 300, a lower count of 150 gives 20 * 2 = 40 and becomes the reference;
    // 100 gives 20 * 3 = 60 and does not.
    if ((mode - lower_level) * ((peak + lower_count / 2) / lower_count) < kNearLowerPeak) {
      reference = lower_level, factor = steep(lower_level) ? 10 : 14;
    } else {
      reference = mode, factor = steep(mode) ? 16 : 21;
    }
  } else {
    reference = Luminance(background), factor = 12;
    if (reference >= mode - 1) reference = mode, factor = steep(mode) ? 16 : 21;
  }
  // Black lies 3.2 times as far below the reference as white: reference 200, factor 16 and spread
  // 5 give 200 - 8 = 192 and 200 - 26 = 174.
  white_level = reference - (factor * spread + 5) / 10;
  black_level = std::max(reference - (32 * factor * spread + 50) / 100, lo);
  if (black_level >= white_level) white_level = black_level;
}

std::array<uint8_t, 3> WhiteboardCell::MapColor(std::array<uint8_t, 3> pixel, int strength) const {
  int white = white_level, black = black_level, shadow = lo / 2;
  if (strength > kMiddleStrength) {
    // The square keeps the change small near 50: strength 75 has a quarter of the full effect. At
    // 100 white falls about halfway to lo and the shadow to a third.
    const double t = std::pow((strength - kMiddleStrength) / double{kMiddleStrength}, 2);
    shadow = Round((lo / 2) / (2 * t + 1));
    white -= static_cast<int>((white - lo) * t / 2 - 0.5);
    black -= static_cast<int>((black - lo) * t - 0.5);
  } else if (strength < kMiddleStrength) {
    const double t = std::pow((kMiddleStrength - strength) / double{kMiddleStrength}, 2);
    shadow = Round((1 + t) * (lo / 2));
    // White may pass 255, and then no lightness reaches it. With lo 60, black 174 and white 192,
    // strength 0 gives 386, and a pixel of lightness 255 gets gray 204.
    white += Round((kLightnessRoom - lo) * t);
  }
  constexpr std::array<uint8_t, 3> kWhite = {255, 255, 255};
  if (strength >= kStrengthFlatWhite && flat && hi >= kFlatCellMostDark) return kWhite;
  const int lightness = Luminance(pixel[0], pixel[1], pixel[2]);
  if (lightness >= white) return kWhite;
  int gray = shadow;
  if (lightness >= black) {
    // Here black <= lightness < white, so the divisor is above 0. Black 174 and white 192 take 183
    // to 9 * 81 / 18 + 174 = 214.
    gray = (lightness - black) * (255 - black) / (white - black) + black;
  } else if (black > lo) {
    gray = (black - shadow) * (lightness - lo) / (black - lo) + shadow;
  }
  std::array<int, 3> color = {pixel[0], pixel[1], pixel[2]};
  if (background != kNoColor) {
    for (int c = 0; c < 3; ++c) {
      const int board = static_cast<int>((background >> (8 * c)) & 0xFF);
      int& v = color[static_cast<size_t>(c)];
      // Scaling by the board's component takes out its cast: 100 on a board of 200 becomes 127. No
      // value is below a component of 0, so 0 never divides.
      v = v < board ? v * 255 / board : 255;
    }
  }
  return RestoreChroma(color, gray);
}

WhiteboardGrid::WhiteboardGrid(const CImage& image, int cell_size)
    : image(image), cell_size_(cell_size / 4 * 4), step_(cell_size_ / 2) {
  if (image.Width() < 3 * step_ || image.Height() < 3 * step_) throw RECERR{API_INTERNAL_ERR};
  rows_ = (image.Height() - cell_size_) / step_ + 1;
  columns_ = (image.Width() - cell_size_) / step_ + 1;
  row_limit_ = image.Height() / step_ - 1;
  column_limit_ = image.Width() / step_ - 1;
}

// Picks the window that has p in its middle half. With a step of 16, 39 goes to the window at 16
// and 40 to the one at 32. Beyond the limit the last window serves.
int WhiteboardGrid::Origin(int p, int limit) const {
  if (p < step_) return 0;
  if (p > limit * step_) return (limit - 1) * step_;
  return (p - step_ / 2) / step_ * step_;
}

const WhiteboardCell& WhiteboardGrid::CellAt(int x, int y) const {
  const int row = std::min(Origin(y, row_limit_) / step_, rows_ - 1);
  const int column = std::min(Origin(x, column_limit_) / step_, columns_ - 1);
  return cells[static_cast<size_t>(row * columns_ + column)];
}

void WhiteboardGrid::Analyze() {
  const int width = image.Width(), height = image.Height();
  cells.assign(static_cast<size_t>(rows_ * columns_), {});
  background.total = 0;
  for (int y = 0; y <= height - cell_size_; y += step_) {
    for (int x = 0; x <= width - cell_size_; x += step_) {
      WhiteboardCell& cell = cells[static_cast<size_t>((y / step_) * columns_ + x / step_)];
      // The last window in each direction is stretched to the edge: a height of 100 gives windows
      // at 0 to 64, the last one 36 high.
      const int cell_height = y + step_ > height - cell_size_ ? height - y : cell_size_;
      const int cell_width = x + step_ > width - cell_size_ ? width - x : cell_size_;
      cell.window = {x, y, x + cell_width, y + cell_height};
      for (int row = y; row < y + cell_height; ++row) {
        const uint8_t* pixel = image.Row(row) + 3 * x;
        for (int column = 0; column < cell_width; ++column, pixel += 3) {
          const std::array<uint8_t, 3> rgb = ReadRgb(pixel, image.IsBlueFirst());
          ++cell.counts[static_cast<size_t>(Luminance(rgb[0], rgb[1], rgb[2]))];
        }
      }
      cell.total = cell_width * cell_height;
      cell.Analyze();
      cell.FindPeaks();
      cell.counts = {};
      cell.MeasureBackground(image);
      if (cell.measured != kNoColor) {
        ++background.counts[static_cast<size_t>(Luminance(cell.measured))];
        ++background.total;
      }
    }
  }
  background.Analyze();
  // This needs a loop of its own, since a cell's background also draws on neighbours measured
  // after it.
  for (WhiteboardCell& cell : cells) cell.SetLevels(*this);
}

void WhiteboardGrid::Apply(CImage& target, int strength) const {
  const bool blue_first = target.IsBlueFirst();
  for (int y = 0; y < target.Height(); ++y) {
    uint8_t* pixel = target.Row(y);
    for (int x = 0; x < target.Width(); ++x, pixel += 3) {
      const std::array<uint8_t, 3> mapped = CellAt(x, y).MapColor(ReadRgb(pixel, blue_first), strength);
      for (int c = 0; c < 3; ++c) pixel[blue_first ? 2 - c : c] = mapped[static_cast<size_t>(c)];
    }
  }
}

RECERR EnhanceWhiteboard(CImage& image, int strength) {
  if (image.GetBitsPerPixel() != 24) return SetImgErrorCode(IMG_BITSPERPIXEL_ERR);
  const ImageWriteLock writing(image);
  if (!writing) return GetImgErrorCode();
  try {
    WhiteboardGrid grid(image, WhiteboardGrid::kCellSize);
    grid.Analyze();
    grid.Apply(image, strength);
  } catch (RECERR code) {
    return SetImgErrorCode(code);
  }
  return REC_OK;
}

}  // namespace velmora

// Choosing a palette.
#include <algorithm>
#include <tuple>

#include "geometry/rect.h"
#include "image/convert/color_cells.h"
#include "image/convert/quantizer.h"
#include "image/image_error.h"
#include "image/worker_pool.h"

namespace velmora {
namespace {

using namespace color_cells;

// A larger image is counted in every second, fourth... row.
constexpr int64_t kMostPixelsCounted = 16843009;

// A box near white or black takes the exact colour of the corner cell when that holds nearly all of its pixels: paper
// and ink then stay pure.
constexpr int kNearWhite = 250;
constexpr int kNearBlack = 5;
constexpr uint64_t kCornerSharePercent = 85;

// Adds up weighted colours at full precision, so that sums from several cells or threads can be
// merged before anything is rounded.
struct ColorSum {
  uint64_t pixels = 0;
  uint64_t sums[3] = {};

  void Add(const uint8_t* color, uint64_t weight) {
    pixels += weight;
    for (int i = 0; i < 3; ++i) sums[i] += color[i] * weight;
  }
  void Add(const ColorSum& other) {
    pixels += other.pixels;
    for (int i = 0; i < 3; ++i) sums[i] += other.sums[i];
  }
  // Rounds to the nearest value: a sum of 10 over 4 pixels gives (10 + 2) / 4 = 3. It divides by
  // the pixel count, so it must not be called on an empty sum.
  std::array<uint8_t, 3> Mean() const {
    std::array<uint8_t, 3> mean;
    for (int i = 0; i < 3; ++i) mean[i] = static_cast<uint8_t>((sums[i] + pixels / 2) / pixels);
    return mean;
  }
};

// A grid of colour cells. Each cell sums the true colours that fell into it, so a palette colour
// is a mean of real pixels and not the centre of a cell.
class ColorHistogram {
 public:
  void Add(const uint8_t* color, uint64_t weight) { cells_[IndexOf(CellOf(color))].Add(color, weight); }
  void AddRow(const uint8_t* row, int left, int right) {
    for (ptrdiff_t x = left; x < right; ++x) Add(row + 3 * x, 1);
  }
  void Add(const ColorHistogram& other) {
    for (int i = 0; i < kCellCount; ++i) cells_[i].Add(other.cells_[i]);
  }
  const ColorSum& operator[](const Cell& cell) const { return cells_[IndexOf(cell)]; }

 private:
  std::vector<ColorSum> cells_ = std::vector<ColorSum>(kCellCount);
};

// Both corners belong to the box. Once shrunk, a box has an occupied cell on each of its six
// faces, which the splitting relies on.
struct Box {
  Cell lower;
  Cell upper;
  int volume = 0;  // the square of the weighted diagonal
  int colors = 0;  // occupied cells
};

class MedianCut {
 public:
  MedianCut(const ColorHistogram& histogram, int wanted)
      : histogram_(histogram), wanted_(std::clamp<int>(wanted, 1, IMG_PALETTE_COLORS)) {}

  // Starts with one box round all occupied cells and splits until the palette is full or each box
  // is a single cell. Without any pixels there is no box, and the result has a count of 0 and an
  // all-zero palette.
  QuantizedPalette SelectColors() {
    if (const Box all = ShrunkBox({0, 0, 0}, kLastCell); all.colors > 0) boxes_.push_back(all);
    while (std::ssize(boxes_) < wanted_ && SplitNextBox()) {
    }
    Palette palette{};
    for (size_t i = 0; i < boxes_.size(); ++i) std::ranges::copy(ColorOf(boxes_[i]), &palette[3 * i]);
    return {palette, static_cast<int>(boxes_.size()), wanted_};
  }

 private:
  template <class Visit>
  void ForEachOccupied(const Cell& lower, const Cell& upper, Visit visit) const {
    ForEachCell(lower, upper, [&](const Cell& cell) {
      if (histogram_[cell].pixels > 0) visit(cell, histogram_[cell]);
    });
  }

  int Extent(const Box& box, int axis) const {
    // Cell steps times the cell's width times the channel's weight. With a shift of 3 and a weight
    // of 2, cells 4 to 9 give 5 * 8 * 2 = 80.
    return (box.upper[axis] - box.lower[axis]) * (1 << kShift[axis]) * ChannelWeights(wanted_)[axis];
  }

  Box ShrunkBox(const Cell& lower, const Cell& upper) const {
    // The corners start swapped, so the first occupied cell sets both. If none is occupied they
    // stay swapped and the volume means nothing; `colors` is then 0 and has to be tested first.
    Box box = {.lower = upper, .upper = lower};
    ForEachOccupied(lower, upper, [&](const Cell& cell, const ColorSum&) {
      ++box.colors;
      for (int axis = 0; axis < 3; ++axis) {
        box.lower[axis] = std::min(box.lower[axis], cell[axis]);
        box.upper[axis] = std::max(box.upper[axis], cell[axis]);
      }
    });
    for (int axis = 0; axis < 3; ++axis) box.volume += Extent(box, axis) * Extent(box, axis);
    return box;
  }

  // The first half of the palette goes where the colours are many, the second where they are far apart.
  bool SplitNextBox() {
    // With 16 wanted, up to 8 boxes the one with the most occupied cells is split, and from 9 on
    // the one with the largest volume. In both phases the first key ranks a single-cell box last,
    // so a chosen volume of 0 means that no box can be split.
    const bool by_colors = 2 * std::ssize(boxes_) <= wanted_;
    const auto chosen = std::ranges::max_element(boxes_, {}, [by_colors](const Box& box) {
      return std::tuple(by_colors ? box.volume > 0 : box.volume, box.colors);
    });
    if (chosen == boxes_.end() || chosen->volume == 0) return false;

    // A copy, because the first half overwrites the chosen place and push_back may then move the
    // vector's contents and invalidate `chosen`.
    const Box box = *chosen;
    int axis = Extent(box, 0) > Extent(box, 1) ? 0 : 1;
    if (Extent(box, 2) > Extent(box, axis)) axis = 2;
    // The last cell of the first half. For cells 4 to 9 the middle is 6, giving 4 to 6 and 7 to 9.
    // It stays below the upper end, so each half keeps an occupied end and no empty box arises.
    const int position = IsSmallPalette(wanted_) ? Intermeans(box, axis) : (box.lower[axis] + box.upper[axis]) / 2;
    Cell first_upper = box.upper;
    Cell second_lower = box.lower;
    first_upper[axis] = position;
    second_lower[axis] = position + 1;
    *chosen = ShrunkBox(box.lower, first_upper);
    boxes_.push_back(ShrunkBox(second_lower, box.upper));
    return true;
  }

  // The position that lies midway between the means of the pixels on its two sides.
  int Intermeans(const Box& box, int axis) const {
    // Pixels per position along the axis. The size is taken from axis 1, so no other axis may have
    // more cells.
    std::array<uint64_t, kLastCell[1] + 1> projection{};
    ForEachOccupied(box.lower, box.upper,
                    [&](const Cell& cell, const ColorSum& sum) { projection[cell[axis]] += sum.pixels; });
    const auto mean_index = [&](int first, int last) {
      uint64_t pixels = 0;
      uint64_t moment = 0;
      for (int i = first; i <= last; ++i) {
        pixels += projection[i];
        moment += projection[i] * i;
      }
      return static_cast<int>(moment / pixels);
    };
    // Both ends of a shrunk box are occupied, so neither side is empty while the position stays below the upper one.
    // The step is monotonic in the position, which therefore comes to rest.
    const int lower = box.lower[axis];
    const int upper = box.upper[axis];
    int position = (lower + upper) / 2;
    while (true) {
      // Ten pixels each at 0, 2 and 10 start at position 5; the means 1 and 10 lead to (1 + 10 +
      // 1) / 2 = 6, where it rests. For cells 3 and 4 the result 4 is capped to 3, else the upper
      // side would be empty and its mean a division by zero.
      const int next = std::min((mean_index(lower, position) + mean_index(position + 1, upper) + 1) / 2, upper - 1);
      if (next == position) return position;
      position = next;
    }
  }

  std::array<uint8_t, 3> ColorOf(const Box& box) const {
    ColorSum total;
    ForEachOccupied(box.lower, box.upper,
                    [&](const Cell&, const ColorSum& sum) { total.Add(sum.Mean().data(), sum.pixels); });
    const auto color = total.Mean();
    const bool white = box.upper == kLastCell && std::ranges::min(color) > kNearWhite;
    const bool black = box.lower == Cell{} && std::ranges::max(color) < kNearBlack;
    // The corner cell can be empty, since the extremes of the axes may come from different cells.
    // Its share is then 0 and its Mean is not taken. Of 200 pixels it needs 171, as 170 only
    // equals the limit.
    const ColorSum& corner = histogram_[white ? box.upper : box.lower];
    return (white || black) && corner.pixels * 100 > total.pixels * kCornerSharePercent ? corner.Mean() : color;
  }

  const ColorHistogram& histogram_;
  int wanted_;
  std::vector<Box> boxes_;
};

}  // namespace

QuantizedPalette QuantizeImage(ConstPixelRows rows, const RECT& area, int wanted) {
  int row_step = 1;
  int row_count = Height(area);
  // An area of 8000 x 6000 is halved to 3000 and then 1500 rows, with a step of 4. Halving rounds
  // down, so the last row read stays inside the area.
  for (; row_count > 1 && int64_t{Width(area)} * row_count > kMostPixelsCounted; row_count /= 2) row_step *= 2;

  WorkerTeam team(ThreadsForArea(Width(area), row_count));
  // One histogram per team member lets the rows be counted without locks; they are merged into the
  // first afterwards.
  std::vector<ColorHistogram> histograms(team.Size());
  team.ForEach(row_count, [&](int i, int member) {
    histograms[member].AddRow(rows[area.top + i * row_step], area.left, area.right);
  });
  for (size_t i = 1; i < histograms.size(); ++i) histograms.front().Add(histograms[i]);
  return MedianCut(histograms.front(), wanted).SelectColors();
}

// Pixels in overlapping rectangles are counted once for each rectangle and so weigh more in the
// choice.
QuantizedPalette QuantizeRects(ConstPixelRows rows, std::span<const RECT> rects, int wanted) {
  ColorHistogram histogram;
  for (const RECT& rect : rects) {
    for (int y = rect.top; y < rect.bottom; ++y) histogram.AddRow(rows[y], rect.left, rect.right);
  }
  return MedianCut(histogram, wanted).SelectColors();
}

QuantizedPalette QuantizePalette(const uint8_t* palette, const uint32_t* histogram, int wanted) {
  ColorHistogram colors;
  for (int i = 0; i < IMG_PALETTE_COLORS; ++i) colors.Add(palette + 3 * i, histogram[i]);
  return MedianCut(colors, wanted).SelectColors();
}

QuantizedPalette QuantizeColorList(std::span<objcolor> colors, int wanted) {
  const auto bytes_of = [](const objcolor& color) {
    std::array<uint8_t, 3> bytes;
    std::ranges::copy(color.channels, bytes.begin());
    return bytes;
  };
  ColorHistogram histogram;
  for (const objcolor& color : colors) {
    if (color.used == 1 && color.weight > 0) histogram.Add(bytes_of(color).data(), color.weight);
  }
  QuantizedPalette palette = MedianCut(histogram, wanted).SelectColors();
  // Colours that were left out of the histogram get an index too.
  for (objcolor& color : colors) color.index = palette.CoarseIndex(bytes_of(color).data());
  return palette;
}

RECERR ConvertPaletteFromColorObject(std::span<objcolor> colors, int wanted, uint8_t* palette) {
  if (wanted != 16 && wanted != IMG_PALETTE_COLORS) return SetImgErrorCode(API_PARAMETER_ERR);
  if (!palette) return SetImgErrorCode(MEM_NOMEMORY_ERR);
  try {
    // Copies the whole palette even when 16 colours are wanted, so the caller's buffer must have
    // room for IMG_PALETTE_COLORS entries.
    std::ranges::copy(QuantizeColorList(colors, wanted).Colors(), palette);
    return REC_OK;
  } catch (const std::bad_alloc&) {
    return SetImgErrorCode(MEM_NOMEMORY_ERR);
  }
}

}  // namespace velmora

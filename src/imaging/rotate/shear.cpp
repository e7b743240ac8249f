/*
 * Rotates an image in place by a small angle in two passes: blocks of columns slide up or down by
 * whole rows, then rows slide sideways by whole pixels. Each pass returns its seams, where the
 * shift changes, and a matrix that approximates it. In a 1-bit image with two slight slopes,
 * SeamRepair follows each pass, traces small objects across its seams and moves their far side
 * back.
 */
#include "imaging/rotate/shear.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include "geometry/rect.h"
#include "image/contour/kontur.h"
#include "image/contour/tracers.h"
#include "image/image.h"
#include "image/image_rows.h"
#include "image/image_settings.h"
#include "image/kernels/runs.h"
#include "image/kernels/shear.h"
#include "imaging/skew/slope.h"

namespace velmora {
namespace {

// Without a palette the padding becomes all ones or all zeros, so one byte can fill several packed
// pixels: 200 gives 0xFF.
uint8_t FillByte(const CImage& image) {
  const uint8_t value = GetDeskewPaddingValue(&image);
  return image.IsPalette() ? value : value >= 128 ? 0xFF : 0;
}

// Gives the bits [from, to) of `target` those of `source`, or of `fill` without one.
void CopyBits(uint8_t* target, const uint8_t* source, int from, int to, uint8_t fill) {
  const int first = from >> 3, last = (to - 1) >> 3;
  // Whole bytes are copied and the bits outside the range put back, so both end bytes, which may
  // be the same one, are saved first. For bits 5 to 18, byte 0 regains its top five bits and byte
  // 2 its low six. The range must not be empty.
  const uint8_t old_first = target[first], old_last = target[last];
  for (int i = first; i <= last; ++i) target[i] = source ? source[i] : fill;
  const auto keep = [](uint8_t& byte, uint8_t old, unsigned mask) {
    byte = static_cast<uint8_t>((byte & ~mask) | (old & mask));
  };
  keep(target[first], old_first, 0xFF00 >> (from & 7));
  keep(target[last], old_last, 0x7F >> ((to - 1) & 7));
}

// Works across vertical seams, or with the axes exchanged across horizontal ones.
class SeamRepair {
 public:
  enum class Seams { kColumns, kRows };

  // Beyond each seam, objects are moved by `step` along it.
  SeamRepair(CImage& image, Seams kind, const std::vector<int>& seams, int step)
      : target_(RowsOf(image)),
        source_(image.Copy()),
        rows_(kind == Seams::kRows),
        seams_(seams),
        step_(step),
        length_(rows_ ? image.Width() : image.Height()),
        chain_(OutlineStepLimit(image.GetResolution())) {}

  void Run() {
    if (!source_) return;
    std::vector<PixelRun> runs = AllocRuns(length_);
    for (int i = 1; i < std::ssize(seams_); ++i) {
      const int seam = seams_[i];
      // The centre of a packed image is rounded to whole bytes, so seams can fall past the right
      // edge.
      if (seam >= (rows_ ? source_->Height() : source_->Width())) continue;
      const int count = rows_ ? GetRuns(source_->Row(seam), runs.data(), static_cast<int>(runs.size()), 0, length_)
                              : GetColumnRuns(source_->Row(0), seam, source_->Stride(), runs.data(), 0, length_);
      for (const PixelRun& run : std::span(runs).first(count)) {
        if (Measure(seam, run.start)) Rejoin(i);
      }
    }
  }

 private:
  // In pixels whatever the resolution: larger objects, such as a logo, keep the step.
  static constexpr int kLargestLetter = 40, kTallestAcrossRows = 43;
  // An outline is followed for at most this many steps per dot per inch, across and down together.
  static constexpr int kOutlineStepsPerDpi = 4;

  // An object that crosses more seams than this keeps its steps.
  static constexpr int kMostSeams = 3;
  struct Extent {
    int low = INT_MAX, high = INT_MIN;
  };

  static size_t OutlineStepLimit(SIZE resolution) {
    if (resolution.cx <= 0 || resolution.cy <= 0) resolution = kDefaultResolution;
    const int dpi = resolution.cx + resolution.cy;
    // And one place for the chain's end mark.
    return static_cast<size_t>(kOutlineStepsPerDpi) * dpi + 1;
  }

  // False for an object that is too large, or that the seam has met before.
  bool Measure(int seam, int start) {
    box_ = kInvertedRect;
    extents_.assign(kTallestAcrossRows, {});
    const auto add = [&](const OutlineStep& step) {
      const POINT pixel = step.Inside();
      const auto [across, along] = rows_ ? POINT{pixel.y, pixel.x} : pixel;
      box_ = BoundingBox(box_, RectOfSize({1, 1}, {across, along}));
      if (Width(box_) > (rows_ ? kTallestAcrossRows : kLargestLetter) || Height(box_) > kLargestLetter) return false;
      if (across < seam || across >= seam + kTallestAcrossRows) return across < seam;
      Extent& extent = extents_[across - seam];
      extent = {std::min(extent.low, along), std::max(extent.high, along + 1)};
      // An outline that reaches the seam line before this run's start belongs to an object met at
      // an earlier run. With runs at 10 and 20 of one outline, the trace from 20 stops on reaching
      // 10, so the object moves once per seam.
      return across > seam || along >= start;
    };
    const ConstPixelRows bits = RowsOf(std::as_const(*source_));
    if (rows_)
      return Kontur1x(bits, start, seam, source_->Bounds(), [&](const OutlineStep& step) { return !add(step); }) == 0;

    const int length = ImageConturKernel(bits, seam, start, source_->Bounds(), chain_);
    POINT corner = {seam, start};
    return length > 0 && std::all_of(chain_.begin(), chain_.begin() + length, [&](ChainCode code) {
             return add({corner = Moved(corner, code), code});
           });
  }

  void Rejoin(int index) {
    const int seam = seams_[index], last = static_cast<int>(seams_.size()) - 1;
    if (box_.left >= seam || (index >= kMostSeams && box_.left <= seams_[index - kMostSeams])) return;
    const int before = static_cast<int>(std::ranges::upper_bound(seams_, box_.left) - seams_.begin()) - 1;
    if (before + 2 > last || seams_[std::min(before + kMostSeams + 1, last)] < box_.right) return;

    // The earlier seams have moved this part already.
    const int moved = step_ * (index - before - 1);
    for (int across = seam; across < box_.right; ++across) {
      // Extents come from the unrepaired copy, hence the offset: an object that starts between
      // seams 2 and 3 has already moved one step when seam 4 is handled.
      const Extent extent = extents_[across - seam];
      if (extent.low < extent.high) MoveSpan(across, extent.low + moved, extent.high + moved);
    }
  }

  void MoveSpan(int across, int low, int high) const {
    const auto at = [&](int along) { return rows_ ? POINT{along, across} : POINT{across, along}; };
    const auto inside = [&](int along) { return along >= 0 && along < length_; };
    // Starts at the end toward which the span moves, so each pixel is read before it is
    // overwritten. One extra place replaces the trailing edge with the pixel behind it: for step
    // 1, low 10 and high 13, places 13, 12, 11, 10 take 12, 11, 10, 9.
    for (int i = 0; i <= high - low; ++i) {
      const int along = step_ > 0 ? high - i : low - 1 + i;
      if (!inside(along)) continue;
      const POINT to = at(along), from = at(along - step_);
      const bool black = inside(along - step_) && IsBitSet(target_[from.y], from.x);
      black ? SetRowBit(target_[to.y], to.x) : ClearRowBit(target_[to.y], to.x);
    }
  }

  const PixelRows target_;
  // Copied after the shear and left unchanged, so that tracing does not see letters already moved
  // in target_.
  const ImagePtr source_;
  const bool rows_;
  const std::vector<int>& seams_;
  const int step_, length_;
  RECT box_{};  // with x across the seams
  std::vector<Extent> extents_;
  std::vector<ChainCode> chain_;
};

}  // namespace

// Packed pixels need a centre on a byte boundary, rounded up so that two halves cover the width:
// 20 pixels at 1 bit fill 3 bytes and give column 16.
int ShearCentre(int width, int bits_per_pixel) {
  if (bits_per_pixel >= 8) return (width + 1) / 2;
  return static_cast<int>(PackedBytes(width, bits_per_pixel) + 1) / 2 * 8 / bits_per_pixel;
}

ShearPass ShearColumns(CImage& image, int a, int b) {
  const int width = image.Width(), height = image.Height(), depth = image.GetBitsPerPixel();
  const int centre = ShearCentre(width, depth), step = a > 0 ? 1 : -1;
  const uint8_t fill = FillByte(image);
  const auto move = [&](int from, int to, int shift) {
    to = std::min(to, width);
    for (int i = 0; i < height && shift != 0 && from < to; ++i) {
      // A block that moves down is copied from the bottom up, so that each source row is read
      // before it is overwritten.
      const int y = shift > 0 ? height - 1 - i : i, source = y - shift;
      CopyBits(image.Row(y), source >= 0 && source < height ? image.Row(source) : nullptr, from * depth, to * depth,
               fill);
    }
  };

  ShearPass pass;
  for (int k = 0, near = 0; near < centre; ++k) {
    // Here a must not be 0. With a 1, b 100 and centre 250, columns 250 to 349 stay, 350 to 449 go
    // down one row and 150 to 249 go up one. The last far equals centre, which adds seam 0.
    const int far = static_cast<int>(std::min<int64_t>(int64_t{b} * (k + 1) / std::abs(a), centre));
    move(centre + near, centre + far, k * step);
    move(centre - far, centre - near, -(k + 1) * step);
    pass.seams.insert(pass.seams.end(), {centre + near, centre - far});
    near = far;
  }
  std::ranges::sort(pass.seams);
  const double factor = static_cast<double>(a) / b;
  pass.matrix = {1, 0, 0, factor, 1, -factor * centre, 0, 0};
  return pass;
}

ShearPass ShearRows(CImage& image, int a, int b) {
  const int height = image.Height(), depth = image.GetBitsPerPixel();
  const double slope = static_cast<double>(a) / b;
  // The divisor allows for the columns having moved first: after a column shear of the same slope,
  // x is the rotated x times the cosine. Slope 0.1 with b 1000 gives 99. The size of k is at most
  // half of b, so neighbouring rows differ by at most one pixel, the step that SeamRepair undoes.
  const auto k = static_cast<int64_t>(slope / (slope * slope + 1) * b);
  const uint8_t fill = FillByte(image);

  ShearPass pass;
  for (int y = 0, previous = 0; y < height; ++y) {
    const int64_t sum = k * (height / 2 - y);
    // Rounds to the nearest with halves going up: for b 100, a sum of 50 gives 1, -50 gives 0 and
    // -51 gives -1.
    const int shift = static_cast<int>((sum >= 0 ? sum + b / 2 : sum + 1 - b / 2) / b);
    if (std::exchange(previous, shift) != shift || y == 0) pass.seams.push_back(y);
    ShiftLineBits(image.Row(0), image.Stride(), y, image.Width() * depth, shift * depth, fill);
  }
  const double factor = static_cast<double>(k) / b;
  pass.matrix = {1, -factor, factor * (height / 2), 0, 1, 0, 0, 0};
  return pass;
}

std::optional<TransformMatrix> ImageShearRotate(CImage& image, int dy1, int dx1, int dy2, int dx2) {
  if (dy1 == 0 && dy2 == 0) return kIdentityMatrix;
  const ImageWriteLock lock(image);
  if (!lock) return {};
  // For a 1-bit image both dx must be nonzero even where dy is 0, because this divides by them.
  const auto is_slight = [](int dy, int dx) { return std::abs(int64_t{dy} * kSlopeUnit / dx) < GetReconstAngle(); };
  const bool repairs = image.GetBitsPerPixel() == 1 && is_slight(dy1, dx1) && is_slight(dy2, dx2);

  ShearPass columns, rows;
  if (dy1 != 0) columns = ShearColumns(image, -dy1, dx1);
  // Each seam adds a step with the sign of -dy1, so the repair uses the opposite sign. It must run
  // before the rows move, while the seams are still straight columns.
  if (dy1 != 0 && repairs) SeamRepair(image, SeamRepair::Seams::kColumns, columns.seams, dy1 > 0 ? 1 : -1).Run();
  if (dy2 != 0) rows = ShearRows(image, -dy2, dx2);
  if (dy2 != 0 && repairs) SeamRepair(image, SeamRepair::Seams::kRows, rows.seams, dy2 > 0 ? -1 : 1).Run();
  return ComposeMatrices(rows.matrix.data(), columns.matrix.data());
}

}  // namespace velmora

/*
 * Judges an image by two counts: places where a pixel differs from its right neighbour, and
 * strokes one pixel wide that stand out sharply. TestScreenImage weighs one against the other,
 * while CanBeScreenImage asks just whether changes are too frequent. Both use one helper, which
 * converts other depths, holds the read lock while it lives and splits the rows among threads. It
 * must be found readable before anything is counted.
 */
#include "imaging/screen/detection.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/tunables/tunable.h"
#include "image/convert/transform.h"
#include "image/image_rows.h"
#include "image/worker_pool.h"

namespace velmora {
namespace {

// The number of colour changes for each sharp stroke at which the verdict tips.
DOUBLE_THRESHOLD screen_detect_thr("screen_detect_thr", 425.0);

constexpr double kMostChangesOfAnyScreen = 0.95;  // shares of all pixels
constexpr double kMostChangesOfUsualScreen = 0.33;
constexpr int kPixelsPerChangeWhenBlank = 10000;
constexpr int kStrokeContrast = 13 * 256;
constexpr float kScorePerDecade = 75;

// The counts of an image of 8 or 24 bits, over all rows but the first and the last.
class ScreenCounts {
 public:
  explicit ScreenCounts(const CImage& source) : image_(&source) {
    const int bits = source.GetBitsPerPixel();
    if (bits != 8 && bits != 24) {
      // A failed conversion leaves the lock unset, which IsReadable then reports.
      if (Failed(ImgTransform(&source, nullptr, nullptr, 24, &converted_))) return;
      image_ = converted_.get();
    }
    lock_ = ImageReadLock(*image_);
    weights_ = WeightsInByteOrder(*image_, GetRGB());
    const uint8_t* palette = image_->GetPaletteAddress();
    // Luma is in 256ths of a grey level, the scale of kStrokeContrast: without a palette, index 10
    // becomes 2560.
    for (int i = 0; i < IMG_PALETTE_COLORS; ++i) luma_[i] = palette ? GetRGB().Sum(palette + 3 * i) : i * 256;
  }

  bool IsReadable() const { return static_cast<bool>(lock_); }
  int64_t Pixels() const { return int64_t{image_->Width()} * image_->Height(); }
  int64_t Transitions() const {
    return SumRows(IsColor() ? &ScreenCounts::RowTransitions<3> : &ScreenCounts::RowTransitions<1>);
  }
  int64_t SharpStrokes() const {
    return SumRows(IsColor() ? &ScreenCounts::RowStrokes<3> : &ScreenCounts::RowStrokes<1>);
  }

 private:
  bool IsColor() const { return image_->GetBitsPerPixel() == 24; }

  int64_t SumRows(int (ScreenCounts::*count)(int) const) const {
    std::atomic<int64_t> total = 0;
    ParallelBands(std::max(image_->Height() - 2, 0), kScreenThreads, [&](int begin, int end) {
      int64_t sum = 0;
      // The shift by one skips the first row and the band limit the last, so that RowStrokes can
      // read above and below. Fewer than three rows give 0.
      for (int y = begin; y < end; ++y) sum += (this->*count)(y + 1);
      total += sum;
    });
    return total;
  }

  template <int kBytes>
  int RowTransitions(int y) const {
    const uint8_t* pixel = image_->Row(y);
    int count = 0;
    // Raw bytes are compared, so two palette indexes differ here even if they stand for the same
    // colour.
    for (int x = 1; x < image_->Width(); ++x, pixel += kBytes) count += std::memcmp(pixel, pixel + kBytes, kBytes) != 0;
    return count;
  }

  // Pixels clearly lighter or darker than both neighbours, where all three go on unchanged above and below.
  template <int kBytes>
  int RowStrokes(int y) const {
    const uint8_t *above = image_->Row(y - 1), *row = image_->Row(y), *below = image_->Row(y + 1);
    const auto luma = [&](int x) { return kBytes == 3 ? weights_.Sum(row + 3 * x) : luma_[row[x]]; };
    // Columns past the last multiple of 8 are left out: of 100, the first 96 count.
    const int width = image_->Width() / 8 * 8;
    int count = 0, constant = 0;
    for (int x = 0; x < width; ++x) {
      const int at = x * kBytes;
      const bool same = !std::memcmp(row + at, above + at, kBytes) && !std::memcmp(row + at, below + at, kBytes);
      constant = same ? constant + 1 : 0;
      // Three unchanged columns end at x, so the candidate is x - 1, and x - 2 cannot be negative.
      if (constant < 3) continue;
      const int left = luma(x - 2), middle = luma(x - 1), right = luma(x);
      count += middle > std::max(left, right) + kStrokeContrast || middle < std::min(left, right) - kStrokeContrast;
    }
    return count;
  }

  ImagePtr converted_;
  const CImage* image_;
  ImageLock lock_;
  GrayWeights weights_;
  std::array<int, IMG_PALETTE_COLORS> luma_ = {};
};

}  // namespace

ScreenVerdict TestScreenImage(const CImage& image) {
  if (image.GetBitsPerPixel() == 1) return {};
  const ScreenCounts counts(image);
  if (!counts.IsReadable()) return {};
  const int64_t transitions = counts.Transitions();
  if (static_cast<double>(transitions) > kMostChangesOfUsualScreen * static_cast<double>(counts.Pixels())) return {};
  // This also stops an image without changes, whose count would be the divisor below. An image of
  // 1000 by 1000 goes on with 101 to 330000 changes.
  if (transitions <= counts.Pixels() / kPixelsPerChangeWhenBlank) return {};

  const auto strokes = static_cast<double>(std::max<int64_t>(counts.SharpStrokes(), 1));
  const auto explained = static_cast<float>(strokes * screen_detect_thr);
  // At a threshold of 425, 1000 strokes explain 425000 changes; if 42500 were found, the ratio is
  // 10 and the score 75. A ratio below 1 turns the score negative, and its size is then the
  // confidence that this is no screen.
  const float score = kScorePerDecade * std::log10(explained / static_cast<float>(transitions));
  return {score > 0, static_cast<int>(std::fmin(std::abs(score), 100.0f) + 0.5f)};
}

bool CanBeScreenImage(const CImage& image) {
  // Unlike in TestScreenImage, one bit passes here; an unreadable image does not.
  if (image.GetBitsPerPixel() == 1) return true;
  const ScreenCounts counts(image);
  return counts.IsReadable() &&
         static_cast<double>(counts.Transitions()) < kMostChangesOfAnyScreen * static_cast<double>(counts.Pixels());
}

}  // namespace velmora

#include "imaging/rotate/smooth_rotation.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include "image/image.h"
#include "image/image_error.h"
#include "image/image_rows.h"
#include "image/image_settings.h"
#include "image/worker_pool.h"

namespace velmora {
namespace {

struct Shear {
  bool vertical;
  double factor;  // columns or rows move by this for each pixel that they lie from the centre
};

std::vector<Shear> ShearsFor(double tangent) {
  if (!NeedsThreeShears(tangent)) return {{true, -tangent}, {false, tangent / (tangent * tangent + 1)}};
  const double cosine = 1 / std::sqrt(tangent * tangent + 1), sine = -tangent * cosine;
  const Shear outer = {false, (cosine - 1) / sine};
  return {outer, {true, sine}, outer};
}

// How one column or row is read when it moves by a fraction of a pixel.
class Shift {
 public:
  Shift(double amount, int length, uint8_t fill)
      : back_(amount < 0 ? 1 : -1), whole_(back_ * static_cast<int>(std::abs(amount))), length_(length), fill_(fill) {
    const double fraction = std::abs(amount - std::trunc(amount));
    weight_ = static_cast<unsigned>(fraction * kOne);
    cubic_ = CubicWeights(fraction);
  }

  template <bool kCubic>
  uint8_t Sample(const uint8_t* first, ptrdiff_t pitch, int position) const {
    const int near = position + whole_, far = near + back_;
    if (!Holds(near)) return fill_;
    if constexpr (kCubic) {
      // The line is written from the end that the content moves toward, and its first output has no sample
      // before its own.
      const int first_output = back_ > 0 ? 0 : length_ - 1;
      double sum = 0;
      for (int tap = 0; tap < 4; ++tap) {
        const int at = tap == 0 && position == first_output ? near : near + (tap - 1) * back_;
        sum += cubic_[tap] * first[std::clamp(at, 0, length_ - 1) * pitch];
      }
      return static_cast<uint8_t>(std::lrint(std::clamp(sum, 0.0, 255.0)));
    }
    return Blend(first[near * pitch], Holds(far) ? first[far * pitch] : fill_, weight_);
  }

  // The positions whose both samples lie within the line: there a linear sample needs no check.
  std::pair<int, int> Inside() const {
    const int first = std::max({0, -whole_, -whole_ - back_}),
              last = std::min({length_, length_ - whole_, length_ - whole_ - back_});
    return {std::min(first, length_), std::max(std::min(first, length_), last)};
  }

  // A linear sample: `far` weighs `weight` of kOne parts, `near` the rest.
  static uint8_t Blend(unsigned near, unsigned far, unsigned weight) {
    return static_cast<uint8_t>((near * (kOne - weight) + far * weight) / kOne);
  }
  // The same blend in lanes of 16 bits, where the compiler forms eight or sixteen at a time what it forms four at a
  // time in 32 bits. The far sample adds the high half of the weighted difference of the two; read as a signed 16-bit
  // number, a weight from half of kOne up is kOne too small, which takes the difference once too often from that half.
  static uint8_t BlendNarrow(uint8_t near, uint8_t far, int16_t signed_weight) {
    const auto difference = static_cast<int16_t>(far - near);
    const auto high = static_cast<int16_t>((difference * signed_weight) >> 16);
    return static_cast<uint8_t>(near + high + (signed_weight < 0 ? difference : 0));
  }
  static int16_t SignedWeight(unsigned weight) { return static_cast<int16_t>(static_cast<uint16_t>(weight)); }
  int Whole() const { return whole_; }
  unsigned Weight() const { return weight_; }
  int Back() const { return back_; }

 private:
  static constexpr unsigned kOne = 65536;
  static_assert(kOne == 1u << 16, "the narrow blend takes the high half of a 16-bit product");
  bool Holds(int position) const { return static_cast<unsigned>(position) < static_cast<unsigned>(length_); }

  int back_, whole_, length_;
  uint8_t fill_;
  unsigned weight_;
  std::array<double, 4> cubic_;
};

// Columns [first, last) of a vertical shear, which all move by `whole` and blend with the pixel `back` from it.
struct ColumnBand {
  int first, last, whole, back;
};

// Both kinds of shear go row by row, as the pixels lie in memory. A linear shear takes the pixels whose samples lie
// within the image in a loop of its own, without the checks for the edges.
template <bool kCubic, int kChannels>
void ApplyShear(const CImage& source, CImage& target, Shear shear) {
  const int width = source.Width(), height = source.Height();
  const uint8_t fill = GetDeskewPaddingValue(&target);
  std::vector<Shift> columns;
  for (int x = 0; shear.vertical && x < width; ++x)
    columns.emplace_back(shear.factor * (x - width / 2.0), height, fill);
  // Neighbouring columns move by the same whole number of pixels: a band of them reads the same two rows, and only the
  // weights of its columns differ.
  std::vector<ColumnBand> bands;
  std::vector<int16_t> weights;
  for (int x = 0; x < static_cast<int>(columns.size()); ++x) {
    weights.push_back(Shift::SignedWeight(columns[x].Weight()));
    if (bands.empty() || bands.back().whole != columns[x].Whole() || bands.back().back != columns[x].Back())
      bands.push_back({x, x, columns[x].Whole(), columns[x].Back()});
    bands.back().last = x + 1;
  }

  ParallelFor(height, ThreadsForArea(width, height), [&](int y) {
    uint8_t* __restrict out = target.Row(y);
    const uint8_t* in = source.Row(shear.vertical ? 0 : y);
    const ptrdiff_t stride = source.Stride();
    if (shear.vertical) {
      for (const ColumnBand& band : bands) {
        const int near = y + band.whole, far = near + band.back;
        const bool inside = static_cast<unsigned>(near) < static_cast<unsigned>(height) &&
                            static_cast<unsigned>(far) < static_cast<unsigned>(height);
        if (!kCubic && inside) {
          // Read once here: the loop's stores of bytes could otherwise alias the weights' place and the band's end.
          const uint8_t *upper = in + near * stride, *lower = in + far * stride;
          const int16_t* column_weights = weights.data();
          for (int x = band.first, last = band.last; x < last; ++x) {
            const int16_t weight = column_weights[x];
            for (int channel = 0; channel < kChannels; ++channel) {
              const int i = x * kChannels + channel;
              out[i] = Shift::BlendNarrow(upper[i], lower[i], weight);
            }
          }
          continue;
        }
        for (int x = band.first; x < band.last; ++x) {
          for (int channel = 0; channel < kChannels; ++channel)
            out[x * kChannels + channel] = columns[x].Sample<kCubic>(in + x * kChannels + channel, stride, y);
        }
      }
      return;
    }
    const Shift row(shear.factor * (y - height / 2.0), width, fill);
    const auto [first_inside, last_inside] = kCubic ? std::pair{width, width} : row.Inside();
    for (int x = 0; x < first_inside; ++x) {
      for (int channel = 0; channel < kChannels; ++channel) *out++ = row.Sample<kCubic>(in + channel, kChannels, x);
    }
    if (first_inside < last_inside) {
      const uint8_t* near = in + (first_inside + row.Whole()) * kChannels;
      const uint8_t* far = near + row.Back() * kChannels;
      const int16_t weight = Shift::SignedWeight(row.Weight());
      for (int i = 0; i < (last_inside - first_inside) * kChannels; ++i)
        *out++ = Shift::BlendNarrow(near[i], far[i], weight);
    }
    for (int x = last_inside; x < width; ++x) {
      for (int channel = 0; channel < kChannels; ++channel) *out++ = row.Sample<kCubic>(in + channel, kChannels, x);
    }
  });
}

}  // namespace

CTransform InterpolatedRotation(SIZE size, double tangent) {
  CTransform rotation, step;
  for (const Shear shear : ShearsFor(tangent)) {
    shear.vertical ? step.Nyiry(shear.factor, size.cx / 2) : step.Nyirx(shear.factor, size.cy / 2);
    rotation = step * rotation;
  }
  return rotation;
}

std::optional<TransformMatrix> RotateImageInterpolated(CImage& image, double tangent, bool cubic) {
  if (!RequireDepth(image, {8, 24})) return {};
  if (tangent == 0) return kIdentityMatrix;
  const ImageWriteLock lock(image);
  const ImagePtr other = lock ? image.Copy() : nullptr;
  if (!other) return {};

  const bool gray = image.GetBitsPerPixel() == 8;
  const auto apply =
      cubic ? (gray ? ApplyShear<true, 1> : ApplyShear<true, 3>) : (gray ? ApplyShear<false, 1> : ApplyShear<false, 3>);
  // The two images take turns, and the last shear writes this one.
  const std::vector<Shear> shears = ShearsFor(tangent);
  CImage *source = &image, *target = other.get();
  if (shears.size() % 2) std::swap(source, target);
  for (const Shear shear : shears) {
    apply(*source, *target, shear);
    std::swap(source, target);
  }
  return InterpolatedRotation(image.GetSize(), tangent).a;
}

SplitAngle::SplitAngle(double degrees) {
  // Degrees become radians with pi to ten places, and the last eighth of a turn is kept as the angle it is.
  constexpr double kPi = 3.1415926535;
  constexpr IMG_ROTATE kTurns[] = {ROT_NO, ROT_LEFT, ROT_DOWN, ROT_RIGHT};
  const double angle = std::isfinite(degrees) ? degrees - 360 * std::floor(degrees / 360) : 0;
  const int quarters = std::clamp(static_cast<int>(std::ceil((angle - 45) / 90)), 0, 4) % 4;
  turn = kTurns[quarters];
  rest = (angle - 90 * quarters) * kPi / 180;
}

POINT PointRotateA(SIZE size, POINT point, double degrees) {
  const SplitAngle angle(degrees);
  if (angle.turn == ROT_LEFT) point = {point.y, size.cx - point.x};
  if (angle.turn == ROT_DOWN) point = {size.cx - point.x, size.cy - point.y};
  if (angle.turn == ROT_RIGHT) point = {size.cy - point.y, point.x};
  if (angle.turn == ROT_LEFT || angle.turn == ROT_RIGHT) std::swap(size.cx, size.cy);
  const double sine = std::sin(angle.rest), cosine = std::cos(angle.rest);
  const int dx = point.x - size.cx / 2, dy = point.y - size.cy / 2;
  return {static_cast<int>(sine * dy + cosine * dx) + size.cx / 2,
          static_cast<int>(cosine * dy - sine * dx) + size.cy / 2};
}

POINT RotatePointByStep(IMG_ROTATE turn, SIZE size, POINT point, bool mirror_after) {
  const bool mirrored = turn >= ROT_FLIPPED;
  const int plain = mirrored ? turn - ROT_FLIPPED + ROT_NO : +turn;
  if (mirrored && !mirror_after) point.x = (plain == ROT_NO || plain == ROT_DOWN ? size.cx : size.cy) - point.x;
  if (plain == ROT_RIGHT) point = {size.cx - 1 - point.y, point.x};
  if (plain == ROT_LEFT) point = {point.y, size.cy - 1 - point.x};
  if (plain == ROT_DOWN) point = {size.cx - 1 - point.x, size.cy - 1 - point.y};
  if (mirrored && mirror_after) point.x = size.cx - point.x;
  return point;
}

}  // namespace velmora

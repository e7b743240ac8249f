#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "image/image.h"
#include "image/image_settings.h"
#include "imaging/rotate/smooth_rotation.h"
#include "tests/support/images.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"

namespace velmora::test {
namespace {

// A plain model of one cubic shift of a line: output p reads the source |s| further along the way the content
// moves; the first output has no sample before its own.
std::vector<uint8_t> CubicShift(const std::vector<uint8_t>& line, double s, uint8_t fill) {
  const int length = static_cast<int>(line.size()), n = static_cast<int>(std::abs(s));
  const double f = std::abs(s) - n;
  const double weights[4] = {-f * (f - 1) * (f - 2) / 6, (f + 1) * (f - 1) * (f - 2) / 2, -(f + 1) * f * (f - 2) / 2,
                             (f + 1) * f * (f - 1) / 6};
  const int ahead = s < 0 ? 1 : -1, first = s < 0 ? 0 : length - 1;
  std::vector<uint8_t> out(line.size(), fill);
  for (int p = 0; p < length; ++p) {
    const int near = p + ahead * n;
    if (near < 0 || near >= length) continue;
    double sum = 0;
    for (int j = -1; j <= 2; ++j) {
      const int at = j == -1 && p == first ? near : std::clamp(near + ahead * j, 0, length - 1);
      sum += weights[j + 1] * line[at];
    }
    out[p] = static_cast<uint8_t>(std::nearbyint(std::clamp(sum, 0.0, 255.0)));
  }
  return out;
}

// The same for a linear shift, in the sixteen bits of fraction that the rotation weighs its two samples with.
std::vector<uint8_t> LinearShift(const std::vector<uint8_t>& line, double s, uint8_t fill) {
  constexpr unsigned kOne = 65536;
  const int length = static_cast<int>(line.size()), n = static_cast<int>(std::abs(s));
  const unsigned weight = static_cast<unsigned>((std::abs(s) - n) * kOne);
  const int ahead = s < 0 ? 1 : -1;
  std::vector<uint8_t> out(line.size(), fill);
  for (int p = 0; p < length; ++p) {
    const int near = p + ahead * n, far = near + ahead;
    if (near < 0 || near >= length) continue;
    const unsigned next = far >= 0 && far < length ? line[far] : fill;
    out[p] = static_cast<uint8_t>((line[near] * (kOne - weight) + next * weight) / kOne);
  }
  return out;
}

void ShearModel(Picture& picture, bool vertical, double factor, uint8_t fill, bool cubic = true) {
  const int items = vertical ? picture.width : picture.height, length = vertical ? picture.height : picture.width;
  for (int k = 0; k < items; ++k) {
    std::vector<uint8_t> line(length);
    for (int i = 0; i < length; ++i) line[i] = vertical ? picture.At(k, i) : picture.At(i, k);
    line = (cubic ? CubicShift : LinearShift)(line, factor * (k - items / 2.0), fill);
    for (int i = 0; i < length; ++i) (vertical ? picture.At(k, i) : picture.At(i, k)) = line[i];
  }
}

TEST(SmoothRotation, CubicShearsEqualAPlainModel) {
  StartedLibrary library;
  for (const double tangent : {0.12, -0.12}) {
    SCOPED_TRACE(tangent);
    Picture picture(61, 47);
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) picture.At(x, y) = static_cast<uint8_t>((x * 37 + y * 91 + x * y) % 256);
    }
    ImagePtr image = ToImage(picture, 8);
    const uint8_t fill = GetDeskewPaddingValue(image.get());
    ASSERT_TRUE(RotateImageInterpolated(*image, tangent, true));

    ShearModel(picture, true, -tangent, fill);
    ShearModel(picture, false, tangent / (tangent * tangent + 1), fill);
    int differing = 0;
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) differing += image->Row(y)[x] != picture.At(x, y);
    }
    EXPECT_EQ(differing, 0);
  }
}

// Linear shears of gray and colour pages, whose inner pixels are taken apart from those near the edges, where one
// sample or both fall outside. Gray turned into colour repeats in each channel, so one model judges both.
TEST(SmoothRotation, LinearShearsEqualAPlainModel) {
  StartedLibrary library;
  for (const int bits : {8, 24}) {
    for (const double tangent : {0.12, -0.12, 0.03}) {
      SCOPED_TRACE(testing::Message() << bits << " bits, tangent " << tangent);
      Picture picture(67, 45);
      for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x)
          picture.At(x, y) = static_cast<uint8_t>((x * 37 + y * 91 + x * y) % 256);
      }
      ImagePtr image = ToImage(picture, bits);
      const uint8_t fill = GetDeskewPaddingValue(image.get());
      ASSERT_TRUE(RotateImageInterpolated(*image, tangent, false));

      ShearModel(picture, true, -tangent, fill, false);
      ShearModel(picture, false, tangent / (tangent * tangent + 1), fill, false);
      const int channels = bits / 8;
      int differing = 0;
      for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width * channels; ++x) differing += image->Row(y)[x] != picture.At(x / channels, y);
      }
      EXPECT_EQ(differing, 0);
    }
  }
}

// An angle is a quarter turn and what is left of it, in radians with pi to ten places; a whole turn, either way, is
// no rotation at all.
TEST(SmoothRotation, AnAngleIsSplitIntoAQuarterTurnAndTheRest) {
  constexpr double kPi = 3.1415926535;
  struct Case {
    double degrees;
    IMG_ROTATE turn;
    double rest;  // degrees
  };
  const Case cases[] = {{10, ROT_NO, 10},    {45, ROT_NO, 45},    {45.5, ROT_LEFT, -44.5}, {100, ROT_LEFT, 10},
                        {135, ROT_LEFT, 45}, {200, ROT_DOWN, 20}, {300, ROT_RIGHT, 30},    {350, ROT_NO, 350},
                        {-10, ROT_NO, 350},  {-360, ROT_NO, 0},   {720, ROT_NO, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    const SplitAngle angle(c.degrees);
    EXPECT_EQ(angle.turn, c.turn);
    EXPECT_DOUBLE_EQ(std::tan(angle.rest), std::tan(c.rest * kPi / 180));
  }
}

}  // namespace
}  // namespace velmora::test

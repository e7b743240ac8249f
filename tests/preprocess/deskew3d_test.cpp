#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "geometry/transform/transform.h"
#include "image/image.h"
#include "imaging/warp/warp.h"
#include "page/page.h"
#include "tests/support/images.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"

namespace velmora::test {
namespace {

constexpr int kWidth = 1700, kHeight = 2200;
constexpr int kStrips = 5;

Picture FlatPage() {
  PagePainter painter(kWidth, kHeight);
  TextStyle style;
  style.points = 12;
  painter.Paragraph({200, 200, kWidth - 200, kHeight - 200}, Prose(900, 3), style);
  return painter.Pixels();
}

// Where the flat page is seen: `squeeze` of the width narrower on each side at the top, turned by `degrees`.
CTransform Photographed(double squeeze, double degrees) {
  const double w = kWidth, h = kHeight, d = squeeze * w;
  const double a = degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
  const auto turned = [&](double x, double y) {
    return CTPoint(w / 2 + c * (x - w / 2) - s * (y - h / 2), h / 2 + s * (x - w / 2) + c * (y - h / 2));
  };
  const std::array<CTPoint, 4> photo = {turned(d, 0), turned(w - d, 0), turned(0, h), turned(w, h)};
  const std::array<CTPoint, 4> flat = {CTPoint(0, 0), CTPoint(w, 0), CTPoint(0, h), CTPoint(w, h)};
  CTransform map;
  map.SetAnchorCoords(photo, flat);
  return map;
}

Picture Warped(const Picture& flat, const CTransform& map) {
  Picture photo(flat.width, flat.height);
  for (int y = 0; y < photo.height; ++y) {
    for (int x = 0; x < photo.width; ++x) {
      double u = 0, v = 0;
      map.XY2UV(x + 0.5, y + 0.5, u, v);
      const int fx = static_cast<int>(std::floor(u)), fy = static_cast<int>(std::floor(v));
      if (flat.Contains(fx, fy)) photo.At(x, y) = flat.At(fx, fy);
    }
  }
  return photo;
}

// The lines of a thick book's page bow down toward its middle by `sag` pixels.
Picture Curled(const Picture& flat, double sag) {
  Picture photo(flat.width, flat.height);
  for (int x = 0; x < photo.width; ++x) {
    const double t = (x - photo.width / 2.0) / (photo.width / 2.0);
    const int shift = static_cast<int>(std::lround(sag * (1 - t * t)));
    for (int y = 0; y < photo.height; ++y) {
      if (flat.Contains(x, y - shift)) photo.At(x, y) = flat.At(x, y - shift);
    }
  }
  return photo;
}

// The baselines of the text lines in vertical strips across the text block, found from the ink profile of each strip:
// the lowest row of a band of text whose ink reaches a quarter of the band's busiest row.
std::vector<std::vector<double>> BaselinesByStrip(const Picture& page) {
  std::vector<std::vector<double>> strips(kStrips);
  const int from = page.width / 5, to = page.width * 4 / 5, width = (to - from) / kStrips;
  for (int s = 0; s < kStrips; ++s) {
    std::vector<int> profile(static_cast<size_t>(page.height), 0);
    for (int y = 0; y < page.height; ++y) {
      for (int x = from + s * width; x < from + (s + 1) * width; ++x)
        profile[static_cast<size_t>(y)] += page.At(x, y) < 128;
    }
    const int busy = width / 50;
    for (int y = 0; y < page.height;) {
      if (profile[static_cast<size_t>(y)] <= busy) {
        ++y;
        continue;
      }
      const int top = y;
      while (y < page.height && profile[static_cast<size_t>(y)] > busy) ++y;
      if (y - top < 10) continue;
      const int most = *std::max_element(profile.begin() + top, profile.begin() + y);
      int base = y - 1;
      while (base > top && profile[static_cast<size_t>(base)] < most / 4) --base;
      strips[static_cast<size_t>(s)].push_back(base);
    }
  }
  return strips;
}

// Medians over the lines, so that a short last line of a paragraph does not decide.
struct LineShape {
  double degrees = 0;  // of the line from the first to the last strip
  double sag = 0;      // of the middle strip from that line
  int lines = 0;
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + static_cast<ptrdiff_t>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

// A line of the middle strip is matched with the nearest baseline of the outer strips, within half a line.
LineShape MeasureLines(const Picture& page) {
  constexpr double kMatch = 30;
  const auto strips = BaselinesByStrip(page);
  const auto nearest = [&](const std::vector<double>& strip, double y) {
    double best = -1e9;
    for (const double b : strip) {
      if (std::abs(b - y) < std::abs(best - y)) best = b;
    }
    return best;
  };
  std::vector<double> degrees, sags;
  const double span = (kStrips - 1) * (page.width * 3 / 5) / kStrips;
  for (const double middle : strips[kStrips / 2]) {
    const double left = nearest(strips.front(), middle), right = nearest(strips.back(), middle);
    if (std::abs(left - middle) > kMatch || std::abs(right - middle) > kMatch) continue;
    degrees.push_back(std::abs(std::atan((right - left) / span)) * 180 / std::numbers::pi);
    sags.push_back(std::abs(middle - (left + right) / 2));
  }
  return {Median(degrees), Median(sags), static_cast<int>(degrees.size())};
}

class Deskew3D : public ::testing::Test {
 protected:
  static std::unique_ptr<CPage> PageOf(const Picture& picture) {
    auto page = std::make_unique<CPage>();
    page->Attach(II_ORIGINAL, ToImage(picture, 8));
    return page;
  }
  StartedLibrary library;
};

struct Distortion {
  const char* name;
  Picture (*photograph)(const Picture& flat);
  bool page_shape;  // the correction needs a model of the curved page
};

void PrintTo(const Distortion& d, std::ostream* out) { *out << d.name; }

class DistortedPages : public Deskew3D, public ::testing::WithParamInterface<Distortion> {};
INSTANTIATE_TEST_SUITE_P(
    Drawn, DistortedPages,
    ::testing::Values(Distortion{"keystone of 10 % turned by 2 degrees",
                                 [](const Picture& flat) { return Warped(flat, Photographed(0.05, 2)); }, false},
                      Distortion{"curl of 40 pixels", [](const Picture& flat) { return Curled(flat, 40); }, true}));

TEST_P(DistortedPages, ComeOutLevelAndStraight) {
  const Picture photo = GetParam().photograph(FlatPage());
  const LineShape before = MeasureLines(photo);
  const auto page = PageOf(photo);
  ASSERT_EQ(kRec3DDeskewImg(0, page.get()), REC_OK);
  const Picture corrected = ToPicture(*page->GetImage(II_CURRENT));
  // The driver gives up silently, so a page left as it was must not pass.
  ASSERT_NE(corrected.pixels, photo.pixels);
  const LineShape after = MeasureLines(corrected);
  RecordProperty("degrees", ::testing::PrintToString(std::pair(before.degrees, after.degrees)));
  RecordProperty("sag", ::testing::PrintToString(std::pair(before.sag, after.sag)));
  EXPECT_GE(after.lines, before.lines * 9 / 10);
  EXPECT_LT(after.degrees, 0.5);
  EXPECT_LE(after.sag, before.sag / 2);
  EXPECT_EQ(page->Has(PageFlag::k3DDeskewApplied), GetParam().page_shape);
}

}  // namespace
}  // namespace velmora::test

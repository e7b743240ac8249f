/*
 * Sends synthetic text pages through the whole preprocessing run and checks the outcome: upright,
 * straight and positive, with marks and zones moved along. Load puts a picture on a fresh page as
 * its original, the run fills the black-and-white slot, and small measuring functions judge skew,
 * ink share and mark position from the pixels. Further tests cover progress reports, given modes,
 * the checking of settings and the stretching of tones.
 */
#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/settings/keys/image.h"
#include "geometry/rect.h"
#include "page/images/page_geometry.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "page/zones/zone_lists.h"
#include "preprocess/enhance/page_colors.h"
#include "support/log.h"
#include "tests/support/images.h"
#include "tests/support/library.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {
namespace {

constexpr RECT kMark = {700, 80, 740, 120};  // at 300 dpi, above the text

Picture TextPage(int dpi = 300) {
  // Layout is given at 300 dpi and scaled in whole numbers: at 150 dpi the mark becomes {350, 40,
  // 370, 60}.
  const auto scaled = [dpi](RECT r) {
    return RECT{r.left * dpi / 300, r.top * dpi / 300, r.right * dpi / 300, r.bottom * dpi / 300};
  };
  PagePainter painter(1500 * dpi / 300, 1700 * dpi / 300, dpi);
  painter.Paragraph(scaled({200, 300, 1300, 1500}), Prose(400));
  painter.Fill(scaled(kMark));
  return painter.Pixels();
}

Picture Negative(Picture picture) {
  for (uint8_t& gray : picture.pixels) gray = 255 - gray;
  return picture;
}

double InkShare(const CImage& image) {
  return static_cast<double>(std::ranges::count(ToPicture(image).pixels, 0)) /
         static_cast<double>(Area(image.Bounds()));
}

// The angle under which the rows of ink are sharpest.
double SkewInDegrees(const Picture& picture) {
  double best_angle = 0, best_sharpness = 0;
  for (double angle = -1; angle <= 1; angle += 0.1) {
    // Ink is summed along slanted rows. The 100 spare rows at either end take up the shift, which
    // at 1 degree is about 1.75 rows per 100 columns.
    std::vector<double> rows(picture.height + 200);
    const double slope = std::tan(angle * std::numbers::pi / 180);
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; x += 4) rows[100 + y - std::lround(slope * x)] += picture.At(x, y) == 0;
    }
    double sharpness = 0;
    // Squares reward ink gathered in few rows: 20 pixels in one row give 400, spread over two rows
    // only 200. A blank picture never gets above 0 and yields angle 0.
    for (const double count : rows) sharpness += count * count;
    if (sharpness > best_sharpness) best_sharpness = sharpness, best_angle = angle;
  }
  return best_angle;
}

// The centre of the ink near a point.
POINT InkCentre(const Picture& picture, POINT near, int reach) {
  int64_t sum_x = 0, sum_y = 0, count = 0;
  for (int y = near.y - reach; y < near.y + reach; ++y) {
    for (int x = near.x - reach; x < near.x + reach; ++x) {
      if (picture.Contains(x, y) && picture.At(x, y) < 128) sum_x += x, sum_y += y, ++count;
    }
  }
  // Without ink there is nothing to divide by; the far-off point makes the distance checks fail.
  return count == 0 ? POINT{-99, -99} : POINT{static_cast<int>(sum_x / count), static_cast<int>(sum_y / count)};
}

class Preprocess : public testing::Test {
 protected:
  CPage& Load(const Picture& picture, int bits, int dpi = 300) {
    // Replaces the former page, so a reference from an earlier Load must no longer be used.
    page_ = std::make_unique<CPage>();
    page_->Attach(II_ORIGINAL, ToImage(picture, bits, dpi));
    return *page_;
  }
  PREPROC_INFO Info() {
    PREPROC_INFO info = {};
    EXPECT_EQ(kRecGetPreprocessInfo(page_.get(), &info), REC_OK);
    return info;
  }

  StartedLibrary library_;
  std::unique_ptr<CPage> page_;
};

TEST_F(Preprocess, SetsPagesUprightAndStraight) {
  constexpr IMG_ROTATE kUndoing[] = {ROT_NO, ROT_LEFT, ROT_DOWN, ROT_RIGHT};
  const Picture text = TextPage();
  int turns = 0;
  for (const int bits : {1, 8}) {
    for (const double degrees : {-7.0, -2.0, -0.5, 0.5, 2.0, 7.0}) {
      SCOPED_TRACE(testing::Message() << bits << " bits, " << degrees << " degrees, turns " << turns);
      CPage& page = Load(TurnedRight(Skewed(text, degrees), turns), bits);
      ASSERT_EQ(kRecPreprocessImg(0, &page), REC_OK);
      // A page turned right once is undone by ROT_LEFT, one turned three times by ROT_RIGHT. The
      // turn moves on with each of the six angles, so both depths meet all four.
      EXPECT_EQ(Info().Rotation, kUndoing[turns]);
      EXPECT_LT(std::abs(SkewInDegrees(ToPicture(*page.GetImage(II_BW)))), 0.35);
      turns = (turns + 1) % 4;
    }
  }
}

TEST_F(Preprocess, MarksAndZonesFollowTurnDeskewAndEnlargement) {
  constexpr int kDpi = 150;
  const Picture scan = TurnedRight(Skewed(TextPage(kDpi), 2));
  // At 150 dpi the mark lies about 50 pixels below the top edge. The right turn puts it about 50
  // from the right edge, and the search window allows for the skew.
  const POINT mark = InkCentre(scan, {scan.width - 50, 372}, 30);
  CPage& page = Load(scan, 8, kDpi);
  const ZONE zone = {.rect = Inflate({mark.x, mark.y, mark.x, mark.y}, 20, 20)};
  ASSERT_EQ(kRecInsertZone(&page, II_CURRENT, &zone, -1), REC_OK);
  ASSERT_EQ(kRecPreprocessImg(0, &page), REC_OK);

  const Picture result = ToPicture(*page.GetImage(II_BW));
  // The width is compared with the height of the scan because undoing the quarter turn swaps the
  // sides. More than 1.4 times means that the page was enlarged.
  EXPECT_GT(result.width, scan.height * 14 / 10);
  ZONE moved = {};
  ASSERT_EQ(kRecGetZoneInfo(&page, II_BW, &moved, 0), REC_OK);
  POINT found = InkCentre(result, Center(moved.rect), 50);
  EXPECT_LE(std::hypot(found.x - Center(moved.rect).x, found.y - Center(moved.rect).y), 6);
  // The target slot comes first, then the one the point is given in: here the mark goes from the
  // black-and-white image back to the scan.
  ASSERT_EQ(ImgTransformPoints(page, II_ORIGINAL, II_BW, &found, 1), REC_OK);
  EXPECT_LE(std::hypot(found.x - mark.x, found.y - mark.y), 3);
}

TEST_F(Preprocess, NegativesComeOutPositiveHoweverOftenItRuns) {
  for (const int bits : {1, 8}) {
    for (const double degrees : {0.0, 3.0}) {
      CPage& page = Load(Negative(Skewed(TextPage(), degrees)), bits);
      // The second run finds the page already processed and must not turn the result negative
      // again.
      for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(testing::Message() << bits << " bits, " << degrees << " degrees, run " << run);
        ASSERT_EQ(kRecPreprocessImg(0, &page), REC_OK);
        EXPECT_LT(InkShare(*page.GetImage(II_BW)), 0.2);
        EXPECT_TRUE(Info().Flags & PREPROC_INFO_INVERSION);
      }
    }
  }
}

TEST_F(Preprocess, PagesWithoutTextStayAsTheyAre) {
  for (const Picture& picture : {Picture(600, 800), Picture(600, 800, 0), Picture(1, 1), Picture(900, 1),
                                 WithNoise(Picture(300, 300, 128), 80)}) {
    for (const int bits : {1, 8, 24}) {
      SCOPED_TRACE(testing::Message() << picture.width << " x " << picture.height << " x " << bits);
      CPage& page = Load(picture, bits);
      ASSERT_EQ(kRecPreprocessImg(0, &page), REC_OK);
      EXPECT_NE(page.GetImage(II_BW), nullptr);
      // The noise picture is the one 300 wide; its slope and rotation are left open.
      if (picture.width != 300) {
        EXPECT_EQ(std::pair(+Info().Slope, +Info().Rotation), std::pair(0, +ROT_NO));
      }
    }
  }
  CPage empty;
  EXPECT_EQ(kRecPreprocessImg(0, &empty), IMG_NOIMAGE_ERR);
  EXPECT_EQ(kRecPreprocessImg(0, nullptr), PAGE_HANDLE_ERR);
}

TEST_F(Preprocess, ProgressRisesAndCanStopAtAnyStep) {
  // Static, because a lambda that becomes a plain function pointer cannot capture anything.
  static std::vector<int> percents;
  static size_t stop_at = SIZE_MAX;
  kRecSetCBProgMon(
      0,
      [](PROGRESSMONITOR* report, void*) -> RECERR {
        percents.push_back(report->Percent);
        return percents.size() >= stop_at ? API_USERABORT_ERR : REC_OK;
      },
      nullptr);
  const Picture scan = Skewed(TextPage(), 2);
  ASSERT_EQ(kRecPreprocessImg(0, &Load(scan, 1)), REC_OK);
  EXPECT_TRUE(std::ranges::is_sorted(percents));
  EXPECT_EQ(percents.back(), 100);

  const size_t steps = percents.size();
  // The first run, with no limit, counts the reports. Each later run is stopped at report 1, 2 and
  // so on up to the last but one, and must leave no black-and-white image.
  for (stop_at = 1; stop_at < steps; ++stop_at) {
    // Without this the count would start from the former run and stop the new one too early.
    percents.clear();
    EXPECT_EQ(kRecPreprocessImg(0, &Load(scan, 1)), API_USERABORT_ERR) << stop_at;
    EXPECT_EQ(page_->GetImage(II_BW), nullptr);
  }
}

// A callback that throws does not stop the run, and the log tells which report it failed.
TEST_F(Preprocess, ProgressCallbackThatThrowsIsLogged) {
  kRecSetCBProgMon(
      0, [](PROGRESSMONITOR*, void*) -> RECERR { throw 1; }, nullptr);
  const TempFolder folder;
  ASSERT_TRUE(SetLogFile(folder.Path("log")));
  EXPECT_EQ(kRecPreprocessImg(0, &Load(TextPage(), 1)), REC_OK);
  SetLogFile("");
  kRecSetCBProgMon(0, nullptr, nullptr);
  const std::string log = folder.Read("log");
  EXPECT_NE(log.find("Preproc progress callback: GPF"), std::string::npos);
}

TEST_F(Preprocess, GivenModesReplaceDetectionAndDownsamplingSparesTheBitmap) {
  kRecSetImgDeskew(0, DSK_NO);
  kRecSetImgRotation(0, ROT_RIGHT);
  kRecSetImgDownsample(0, true);
  CPage& page = Load(TextPage(), 8);
  ASSERT_EQ(kRecPreprocessImg(0, &page), REC_OK);
  // The given right turn swaps 1500 x 1700 to 1700 x 1500. Downsampling halves the current image
  // only.
  EXPECT_EQ(page.GetImage(II_BW)->GetSize(), (SIZE{1700, 1500}));
  EXPECT_EQ(page.GetImage(II_CURRENT)->GetSize(), (SIZE{850, 750}));
  POINT mark = Center(kMark);
  // Takes the mark from the original to the black-and-white image: (720, 100) comes to about
  // (1600, 720).
  ImgTransformPoints(page, II_BW, II_ORIGINAL, &mark, 1);
  EXPECT_EQ(ToPicture(*page.GetImage(II_BW)).At(mark.x, mark.y), 0);

  kRecSetImgDeskew(0, DSK_3D);
  EXPECT_EQ(kRecPreprocessImg(0, &page), REC_OK);
}

TEST_F(Preprocess, SettingsAreCheckedAndWeightsScaled) {
  int threshold = 0;
  EXPECT_EQ(kRecSetImgThreshold(0, 256), REC_OK);
  EXPECT_EQ(kRecSetImgThreshold(0, 257), API_PARAMETER_ERR);
  kRecGetImgThreshold(0, &threshold);
  EXPECT_EQ(threshold, 256);
  EXPECT_EQ(kRecGetImgThreshold(0, nullptr), API_PARAMETER_ERR);
  EXPECT_EQ(kRecSetImgBinarizationMode(0, CNV_GRAY), API_PARAMETER_ERR);
  EXPECT_EQ(kRecSetImgRotation(0, ROT_FLIPPED), API_PARAMETER_ERR);
  EXPECT_EQ(kRecSetImgFormat(0, BOTTOM_UP, PAD_BYTEBOUNDARY, IMG_RGBORDER{4}), API_PARAMETER_ERR);
  // One bad argument refuses the call as a whole; the valid line order is not stored either.
  EXPECT_TRUE(sts_ImgLineOrder.IsDefault());

  // Weights are scaled to a sum of 256: 1 of 3 becomes 85, cut down from 85.3, and -1 of -4
  // becomes 64. All zeros select the luminance weights.
  const std::pair<GrayWeights, GrayWeights> kCases[] = {
      {{0, 0, 0}, {77, 150, 29}}, {{1, 1, 1}, {85, 85, 85}}, {{-1, -1, -2}, {64, 64, 128}}};
  for (const auto& [given, expected] : kCases) {
    GrayWeights stored;
    kRecSetDropoutColorWeights(0, given.red, given.green, given.blue);
    kRecGetDropoutColorWeights(0, &stored.red, &stored.green, &stored.blue);
    EXPECT_EQ(stored, expected);
  }
}

TEST_F(Preprocess, ToneRangeIsStretched) {
  Picture levels(4, 1);
  levels.pixels = {10, 100, 199, 200};
  CPage& page = Load(levels, 8);
  EXPECT_EQ(ImgAutoEnhance(page, {10, 10}, {0, 255}, {0, 255}), API_PARAMETER_ERR);
  ASSERT_EQ(ImgAutoEnhance(page, {10, 200}, {9, 0}, {9, 0}), REC_OK);
  // The range 10 to 200 is spread over 0 to 255 and rounded: 100 gives 90 x 255 / 190 = 120.8, so
  // 121, and 199 gives 253.7, so 254.
  EXPECT_EQ(ToPicture(*page.GetImage(II_CURRENT)).pixels, (std::vector<uint8_t>{0, 121, 254, 255}));
}

}  // namespace
}  // namespace velmora::test

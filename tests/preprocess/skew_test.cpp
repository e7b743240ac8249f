#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <cmath>
#include <numbers>

#include "core/tunables/by_name.h"
#include "geometry/rect.h"
#include "geometry/transform/transform.h"
#include "image/image.h"
#include "image/image_error.h"
#include "imaging/lines/line_repair.h"
#include "imaging/rotate/shear.h"
#include "imaging/warp/warp.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "preprocess/deskew/page_deskew.h"
#include "preprocess/deskew/page_warp.h"
#include "preprocess/driver/ports.h"
#include "preprocess/driver/progress.h"
#include "preprocess/skew/ports.h"
#include "preprocess/skew/skew_detection.h"
#include "preprocess/skew/skew_letters.h"
#include "preprocess/skew/up_down.h"
#include "support/format.h"
#include "support/log.h"
#include "tests/support/bit_grid.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tunable_scope.h"

namespace velmora::test {
namespace {

class Skew : public ::testing::Test {
 protected:
  static Picture Text() {
    PagePainter painter(1700, 1500);
    painter.Paragraph({200, 200, 1500, 1300}, Prose(400));
    return painter.Pixels();
  }
  static std::unique_ptr<CPage> PageOf(const Picture& picture, int depth) {
    auto page = std::make_unique<CPage>();
    page->Attach(II_ORIGINAL, ToImage(picture, depth));
    return page;
  }
  // Blocks wider than tall, in rows closer together than the blocks of a row: they look like lines that run down
  // the page, and along those the blocks lean too far to be a skew. The rows slope by `skew` per 1000.
  static Picture LeaningBlocks(int skew) {
    constexpr int kWidth = 36, kHeight = 20, kPitch = 46, kRowPitch = 24, kLean = 16;
    PagePainter painter(2000, 1500);
    for (int row = 0; row < 50; ++row) {
      for (int x = 60 + row * kLean % kPitch; x + kWidth < 1940; x += kPitch) {
        const int top = 100 + row * kRowPitch + static_cast<int>(std::lround(x * skew / 1000.0));
        painter.Fill({x, top, x + kWidth, top + kHeight});
      }
    }
    return painter.Pixels();
  }
  static POINT InkCentre(const CImage& image) {
    const Picture picture = ToPicture(image);
    int64_t x = 0, y = 0, count = 0;
    for (int i = 0; i < picture.width * picture.height; ++i) {
      if (picture.pixels[i] < 128) x += i % picture.width, y += i / picture.width, ++count;
    }
    return {static_cast<int>(x / count), static_cast<int>(y / count)};
  }

  StartedLibrary library;
};

class SkewedPages : public Skew, public ::testing::WithParamInterface<double> {};
INSTANTIATE_TEST_SUITE_P(Degrees, SkewedPages, ::testing::Values(-7, -2, -0.5, 0.5, 2, 7));

TEST_P(SkewedPages, AreMeasuredAndSetUpright) {
  constexpr IMG_ROTATE kUndoing[] = {ROT_NO, ROT_LEFT, ROT_DOWN, ROT_RIGHT};
  const Picture skewed = Skewed(Text(), GetParam());
  for (int quarters = 0; quarters < 4; ++quarters) {
    for (const int depth : {1, 8}) {
      SCOPED_TRACE(::testing::Message() << quarters << " quarters, " << depth << " bits");
      const auto page = PageOf(TurnedRight(skewed, quarters), depth);
      int slope = 0;
      IMG_ROTATE turn = ROT_AUTO;
      ASSERT_EQ(kRecDetectImgSkew(0, page.get(), &slope, &turn), REC_OK);
      EXPECT_EQ(turn, kUndoing[quarters]);
      EXPECT_NEAR(slope, 1000 * std::tan(GetParam() * std::numbers::pi / 180), 4);

      ASSERT_EQ(kRecPreprocessImg(0, page.get()), REC_OK);
      ASSERT_EQ(kRecDetectImgSkew(0, page.get(), &slope, &turn), REC_OK);
      EXPECT_EQ(turn, ROT_NO);
      EXPECT_LE(std::abs(slope), 6);
    }
  }
}

TEST_F(Skew, ABlankPageIsUprightAndLevel) {
  int slope = 1;
  IMG_ROTATE turn = ROT_AUTO;
  ASSERT_EQ(kRecDetectImgSkew(0, PageOf(Picture(800, 800), 1).get(), &slope, &turn), REC_OK);
  EXPECT_EQ(slope, 0);
  EXPECT_EQ(turn, ROT_NO);
}

// Too few letters to measure, on a page whose resolution cannot be right: one below 50 dpi becomes 100 dpi, which
// also settles a second axis above 19200 dpi; only then does such an axis alone make the page 300 dpi.
TEST_F(Skew, ABlankPageWithAnImpossibleResolutionGetsAPlausibleOne) {
  struct Case {
    SIZE stated;
    int corrected;
  };
  const Case cases[] = {
      {{40, 40}, 100}, {{40, 20000}, 100}, {{20000, 40}, 100}, {{300, 20000}, 300}, {{300, 300}, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Format("%d x %d", c.stated.cx, c.stated.cy));
    const auto page = PageOf(Picture(400, 400), 1);
    page->GetImage(II_CURRENT)->SetResolution(c.stated);
    POINT slope;
    ASSERT_TRUE(ImageSkewDetect(page.get(), page->GetImage(II_CURRENT), ROT_AUTO, &slope, nullptr, 0));
    const SIZE now = page->GetImage(II_CURRENT)->GetResolution();
    EXPECT_EQ(now.cx, c.corrected);
    EXPECT_EQ(now.cy, c.corrected);
  }
}

// A page taken for landscape whose lines then lean too far to be a skew is looked at again as portrait, and its rows
// give the skew.
TEST_F(Skew, APageTooSteepAsLandscapeIsMeasuredAsPortrait) {
  for (const int skew : {-25, 15, 30}) {
    SCOPED_TRACE(skew);
    const auto page = PageOf(LeaningBlocks(skew), 1);
    POINT slope{};
    int confidence = -1;
    ASSERT_TRUE(
        ImageSkewDetect(page.get(), page->GetImage(II_CURRENT), ROT_AUTO, &slope, &confidence, kSkewTrustPortrait));
    EXPECT_NEAR(slope.x, skew, 2);
    EXPECT_EQ(slope.y, 1000);
    EXPECT_EQ(confidence, 100);
  }
}

// A detection reports its progress when it has collected the letters, measured the skew (or failed to), decided
// up from down and ended. A second pass reports only the first and the last, and a silent one nothing.
TEST_F(Skew, ADetectionReportsEachOfItsSteps) {
  static int reports = 0;
  kRecSetCBProgMon(
      0, [](PROGRESSMONITOR*, void*) { return ++reports, REC_OK; }, nullptr);
  struct Case {
    const char* name;
    Picture picture;
    IMG_ROTATE rotation;
    int flags, expected;
  };
  const Case cases[] = {
      {"upright text", Text(), ROT_AUTO, kSkewTrustPortrait, 4},
      {"a given turn", Text(), ROT_NO, 0, 4},
      {"silent", Text(), ROT_AUTO, kSkewSilent | kSkewTrustPortrait, 0},
      {"too few letters", Picture(400, 400), ROT_AUTO, 0, 1},
      {"too steep, then portrait", LeaningBlocks(15), ROT_AUTO, kSkewTrustPortrait, 2 + 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto page = PageOf(c.picture, 1);
    const PreprocProgress progress(100);
    reports = 0;
    POINT slope;
    ASSERT_TRUE(ImageSkewDetect(page.get(), page->GetImage(II_CURRENT), c.rotation, &slope, nullptr, c.flags));
    EXPECT_EQ(reports, c.expected);
  }
  kRecSetCBProgMon(0, nullptr, nullptr);
}

TEST_F(Skew, MarksAndZonesFollowTurnDeskewAndEnlargement) {
  kRecSetIntSettingU8(0, "Kernel.Img.Deskew.KeepPageSize", false);
  for (const auto& [depth, slope] : {std::pair{1, 60}, {8, -100}, {24, 250}}) {
    SCOPED_TRACE(depth);
    PagePainter painter(900, 700);
    painter.Fill({140, 90, 160, 110});
    const auto page = PageOf(painter.Pixels(), depth);
    AddUserZone(*page, {130, 80, 170, 120}, ZT_FLOW);
    ASSERT_EQ(kRecRotateImg(0, page.get(), ROT_RIGHT), REC_OK);
    ASSERT_EQ(kRecDeskewImg(0, page.get(), slope), REC_OK);
    EXPECT_GT(page->GetImage(II_CURRENT)->Width(), 700);

    POINT mark = InkCentre(*page->GetImage(II_CURRENT));
    EXPECT_TRUE(Contains(page->UserZone(0)->rect, mark));
    ASSERT_EQ(kRecTransformCoordinates(page.get(), II_ORIGINAL, II_CURRENT, 1, &mark), REC_OK);
    EXPECT_NEAR(mark.x, 150, 3);
    EXPECT_NEAR(mark.y, 100, 3);
  }
  EXPECT_EQ(kRecDeskewImg(0, PageOf(Picture(99, 99), 1).get(), 579), API_PARAMETER_ERR);
}

// The margins are just wide enough for the corners of the sheared page.
TEST_F(Skew, AnEnlargedPageHoldsItsShearedCorners) {
  kRecSetIntSettingU8(0, "Kernel.Img.Deskew.KeepPageSize", false);
  const auto page = PageOf(Picture(2000, 3000), 1);
  const POINT slope = {50, kSlopeUnit};
  ASSERT_TRUE(ImageRotateAndDeskew(page.get(), &slope, nullptr, kUsualMinSlope, false, false));
  EXPECT_EQ(page->GetImage(II_CURRENT)->GetSize(), (SIZE{2146, 3102}));
}

// A piece of ink of a drawn page: its box, and its centre and mass weighted by darkness, which turn with it.
struct Glyph {
  RECT box;
  CTPoint centre;
  double mass;
};

std::vector<Glyph> GlyphsOf(const Picture& picture) {
  std::vector<Glyph> glyphs;
  const auto inked = [&](int x, int y) { return picture.At(x, y) < 128; };
  for (const Blob& blob : FloodFill(RectOfSize({picture.width, picture.height}), true, inked)) {
    double x = 0, y = 0, mass = 0;
    for (const POINT pixel : blob.pixels) {
      const double ink = 255 - picture.At(pixel.x, pixel.y);
      x += ink * pixel.x, y += ink * pixel.y, mass += ink;
    }
    glyphs.push_back({blob.box, {x / mass, y / mass}, mass});
  }
  return glyphs;
}

CTPoint CentreOf(std::span<const Glyph* const> glyphs) {
  double x = 0, y = 0, mass = 0;
  for (const Glyph* glyph : glyphs)
    x += glyph->mass * glyph->centre.x, y += glyph->mass * glyph->centre.y, mass += glyph->mass;
  return {x / mass, y / mass};
}

// However steeply a gray page is turned, a host's zone round a word and the letters read on it move with their ink.
TEST_F(Skew, ZonesAndLettersOfATurnedGrayPageLandOnTheirInk) {
  constexpr int kSize = 2000;
  PagePainter painter(kSize, kSize);
  // The words stand far from the centre, where a map that scales would miss them by most.
  for (const POINT place : {POINT{230, 520}, {1500, 520}, {230, 1500}, {1500, 1500}})
    painter.Line(place.x, place.y, "Harbour");
  const Picture before = painter.Pixels();
  const std::vector<Glyph> glyphs = GlyphsOf(before);
  ASSERT_EQ(glyphs.size(), 4u * 7);
  const auto around = [](CTPoint centre, SIZE size) {
    return RectOfSize(size, {static_cast<int>(std::lround(centre.x - size.cx / 2.0)),
                             static_cast<int>(std::lround(centre.y - size.cy / 2.0))});
  };
  const auto centre = [](const RECT& rect) {
    return CTPoint((rect.left + rect.right) / 2.0, (rect.top + rect.bottom) / 2.0);
  };
  const auto in = [](const RECT& rect, CTPoint point) {
    return Contains(rect, POINT{static_cast<int>(point.x), static_cast<int>(point.y)});
  };

  for (const int skew : {100, 180, 268, 400}) {
    SCOPED_TRACE(skew);
    const auto page = PageOf(before, 8);
    // Each box stands centred on its ink, so that it is where the ink went that tells where it belongs.
    std::vector<std::vector<int>> words;
    for (const DrawnWord& word : painter.Words()) {
      const RECT zone = Inflate(word.box, 12, 12);
      std::vector<const Glyph*> ink;
      words.emplace_back();
      for (size_t i = 0; i < glyphs.size(); ++i) {
        if (in(zone, glyphs[i].centre)) ink.push_back(&glyphs[i]), words.back().push_back(static_cast<int>(i));
      }
      AddUserZone(*page, around(CentreOf(ink), SizeOf(zone)), ZT_FLOW);
    }
    for (const Glyph& glyph : glyphs) {
      LETTER letter = MakeLetter(u'a');
      SetBox(letter, around(glyph.centre, SizeOf(glyph.box)));
      page->GetLetters().AddLetter(letter);
    }
    const POINT slope = {skew, kSlopeUnit};
    ASSERT_TRUE(ImageRotateAndDeskew(page.get(), &slope, nullptr, kUsualMinSlope, true, true));
    const Picture after = ToPicture(*page->GetImage(II_CURRENT));
    ASSERT_EQ(std::pair(after.width, after.height), std::pair(kSize, kSize));

    // Each glyph is found again as the piece of ink nearest to where a rotation about the centre takes it, which is
    // near enough to tell it from its neighbours whichever way the pixels were turned.
    const std::vector<Glyph> turned = GlyphsOf(after);
    ASSERT_EQ(turned.size(), glyphs.size());
    const double cosine = 1 / std::sqrt(1 + skew * skew / 1e6), sine = skew / 1e3 * cosine, middle = kSize / 2;
    std::vector<const Glyph*> went;
    for (const Glyph& glyph : glyphs) {
      const CTPoint from = {glyph.centre.x - middle, glyph.centre.y - middle};
      const CTPoint to = {middle + cosine * from.x + sine * from.y, middle - sine * from.x + cosine * from.y};
      const auto distance = [&](const Glyph& g) { return std::hypot(g.centre.x - to.x, g.centre.y - to.y); };
      went.push_back(&*std::ranges::min_element(turned, {}, distance));
    }

    ASSERT_EQ(page->UserZoneCount(), static_cast<int>(words.size()));
    for (size_t i = 0; i < words.size(); ++i) {
      std::vector<const Glyph*> ink;
      for (const int glyph : words[i]) ink.push_back(went[glyph]);
      const CTPoint zone = centre(page->UserZone(static_cast<int>(i))->rect), truth = CentreOf(ink);
      EXPECT_NEAR(zone.x, truth.x, 2) << i;
      EXPECT_NEAR(zone.y, truth.y, 2) << i;
    }
    ASSERT_EQ(page->GetLetters().Count(), static_cast<int>(glyphs.size()));
    for (size_t i = 0; i < glyphs.size(); ++i) {
      const CTPoint read = centre(Box(page->GetLetters()[static_cast<int>(i)]));
      EXPECT_NEAR(read.x, went[i]->centre.x, 2) << i;
      EXPECT_NEAR(read.y, went[i]->centre.y, 2) << i;
    }
  }
}

// Threshold files that switch on the detection's debug aids still load, though the aids show nothing here.
TEST_F(Skew, ThresholdFilesMayNameTheDebugAids) {
  for (const char* name : {"img_deskew_draw", "img_deskew_displaylandscape", "img_deskew_displayparenthesis",
                           "img_deskew_displaytestimages", "img_deskew_savetestimage", "img_deskew_linebased"}) {
    EXPECT_EQ(get_value(name), "0") << name;
  }
}

// Log readers follow the deskew under its own name, with the slope that it applied and the error of a refusal.
TEST_F(Skew, TheDeskewIsLoggedUnderItsName) {
  const TempFolder folder;
  const auto page = PageOf(Text(), 1);
  const POINT slope = {50, kSlopeUnit}, nothing = {0, 0};
  ASSERT_TRUE(SetLogFile(folder.Path("log")));
  EXPECT_TRUE(ImageRotateAndDeskew(page.get(), &slope, nullptr, kUsualMinSlope, false, true));
  EXPECT_FALSE(ImageRotateAndDeskew(page.get(), &nothing, nullptr, kUsualMinSlope, false, true));
  SetLogFile("");
  EXPECT_THAT(folder.Read("log"),
              testing::AllOf(testing::HasSubstr(">ImageRotateAndDeskew("),
                             testing::HasSubstr(" - ImageRotateAndDeskew: slope = 50"),
                             testing::HasSubstr("ImageRotateAndDeskew Return 0x0"),
                             testing::HasSubstr(Format("ImageRotateAndDeskew Return 0x%x", API_PARAMETER_ERR))));
}

// A background layer that is hidden for the moment still follows the page, so that it fits when it is shown again.
TEST_F(Skew, AHiddenBackgroundLayerFollowsTheTurnAndTheDeskew) {
  kRecSetIntSettingU8(0, "Kernel.Img.Deskew.KeepPageSize", false);
  for (const bool hidden : {false, true}) {
    SCOPED_TRACE(hidden);
    const auto page = PageOf(Picture(300, 200), 1);
    auto layer = std::make_unique<CImage>();
    ASSERT_TRUE(layer->CreateWhite({300, 200}, {300, 300}, 24));
    const CImage* kept = layer.get();
    ASSERT_TRUE(page->Attach(II_BGLAYER, std::move(layer)));
    page->SetPreprocFlags(Preproc::kBackgroundHidden, hidden ? +Preproc::kBackgroundHidden : 0u);
    const POINT slope = SlopePoint(ROT_RIGHT, 50);
    ASSERT_TRUE(ImageRotateAndDeskew(page.get(), &slope, nullptr, kUsualMinSlope, false, false));
    EXPECT_GT(page->GetImage(II_CURRENT)->Width(), 200);
    EXPECT_EQ(kept->GetSize(), page->GetImage(II_CURRENT)->GetSize());
  }
}

// What the deskew cannot do it refuses with the page's images as they were, and says why in the image error.
TEST_F(Skew, ADeskewThatCannotBeDoneLeavesThePageAndSaysWhy) {
  struct Refusal {
    const char* what;
    int depth;  // 0: no image at all
    POINT slope;
    RECERR code;
  };
  for (const Refusal& refusal : {Refusal{"no current image", 0, {50, 1000}, IMG_NOIMAGE_ERR},
                                 Refusal{"the zero vector", 1, {0, 0}, API_PARAMETER_ERR},
                                 Refusal{"steeper than 578 per 1000", 8, {579, 1000}, API_PARAMETER_ERR},
                                 Refusal{"a depth it cannot shear", 2, {50, 1000}, IMG_BITSPERPIXEL_ERR},
                                 Refusal{"the depth before the steepness", 2, {579, 1000}, IMG_BITSPERPIXEL_ERR},
                                 Refusal{"the zero vector before the depth", 2, {0, 0}, API_PARAMETER_ERR}}) {
    SCOPED_TRACE(refusal.what);
    CPage page;
    if (refusal.depth > 0) {
      auto image = std::make_unique<CImage>();
      ASSERT_TRUE(image->CreateWhite({120, 80}, {300, 300}, refusal.depth));
      page.Attach(II_ORIGINAL, std::move(image));
    }
    const SIZE before = page.GetImage(II_CURRENT) ? page.GetImage(II_CURRENT)->GetSize() : SIZE{};
    EXPECT_FALSE(ImageRotateAndDeskew(&page, &refusal.slope, nullptr, kUsualMinSlope, false, false));
    EXPECT_EQ(GetImgErrorCode(), refusal.code);
    if (refusal.depth > 0) {
      EXPECT_EQ(page.GetImage(II_CURRENT)->GetSize(), before);
      EXPECT_EQ(page.GetSlope(), 0);
    }
  }

  // The turn by an angle takes only gray and colour images, and no page at all gives a failure too.
  EXPECT_FALSE(ImageRotateA(nullptr, II_CURRENT, 10));
  EXPECT_EQ(GetImgErrorCode(), IMG_NOIMAGE_ERR);
  const auto bilevel = PageOf(Picture(40, 40), 1);
  EXPECT_FALSE(ImageRotateA(bilevel.get(), II_CURRENT, 10));
  EXPECT_EQ(GetImgErrorCode(), IMG_BITSPERPIXEL_ERR);
  const auto gray = PageOf(Text(), 8);
  EXPECT_TRUE(ImageRotateA(gray.get(), II_CURRENT, 10));
}

TEST_F(Skew, AMarkMapsBackAfterCropAngleAndShrinking) {
  for (const int depth : {1, 4, 8, 24}) {
    SCOPED_TRACE(depth);
    PagePainter painter(900, 700);
    painter.Fill({380, 280, 420, 320});
    const auto page = PageOf(painter.Pixels(), depth);
    AddUserZone(*page, {130, 80, 170, 120}, ZT_FLOW);
    const RECT inside = {100, 50, 800, 650}, wider = {0, 0, 750, 560}, astray = {5, 0, 2000, 100};
    ASSERT_EQ(kRecCropImg(0, page.get(), &inside, II_CURRENT), REC_OK);
    ASSERT_EQ(kRecCropImg(0, page.get(), &wider, II_CURRENT), REC_OK);
    EXPECT_EQ(page->GetImage(II_CURRENT)->Bounds(), wider);
    EXPECT_EQ(page->UserZoneCount(), 0);
    EXPECT_EQ(kRecCropImg(0, page.get(), &astray, II_CURRENT), IMG_RECT_ERR);
    ASSERT_EQ(kRecDeskewImgByAngle(0, page.get(), -100), REC_OK);
    ASSERT_EQ(kRecModifyResolution(0, page.get(), 0.5), REC_OK);
    EXPECT_EQ(kRecModifyResolution(0, page.get(), 1.5), API_PARAMETER_ERR);
    EXPECT_EQ(page->GetImage(II_CURRENT)->GetBitsPerPixel(), depth);

    POINT mark = InkCentre(*page->GetImage(II_CURRENT));
    ASSERT_EQ(kRecTransformCoordinates(page.get(), II_ORIGINAL, II_CURRENT, 1, &mark), REC_OK);
    EXPECT_NEAR(mark.x, 400, 3);
    EXPECT_NEAR(mark.y, 300, 3);
  }
}

TEST_F(Skew, LettersOnASeamKeepTheirShape) {
  for (const int slope : {20, -20}) {
    PagePainter painter(800, 800);
    for (int i = 0; i < 13 * 13; ++i) painter.Fill(RectOfSize({24, 24}, {110 + i % 13 * 43, 110 + i / 13 * 43}));
    const ImagePtr image = ToImage(painter.Pixels());
    ASSERT_TRUE(ImageShearRotate(*image, slope, 1000, slope, 1000));
    const std::vector<Blob> blobs =
        FloodFill(image->Bounds(), true, [&](int x, int y) { return image->GetPixel(x, y); });
    ASSERT_EQ(blobs.size(), 13u * 13);
    for (const Blob& blob : blobs)
      ASSERT_EQ(std::pair(Area(blob.box), blob.pixels.size()), std::pair(int64_t{576}, size_t{576}));
  }
}

// A letter of many thin strokes has an outline of well over a thousand steps in a box of less than 40 pixels, and is
// put together across the seams like any other.
TEST_F(Skew, ALetterWithALongOutlineKeepsItsShapeOnASeam) {
  constexpr int kTeeth = 20, kHeight = 38, kBase = 4;
  const auto comb = [&](POINT at, PagePainter& painter) {
    for (int tooth = 0; tooth < kTeeth; ++tooth) painter.Fill(RectOfSize({1, kHeight}, {at.x + 2 * tooth, at.y}));
    painter.Fill(RectOfSize({2 * kTeeth - 1, kBase}, {at.x, at.y + kHeight - kBase}));
  };
  PagePainter drawn(800, 800);
  for (const int x : {130, 380, 630}) comb({x, 300}, drawn);
  PagePainter alone(2 * kTeeth, kHeight);
  comb({0, 0}, alone);
  const ImagePtr image = ToImage(drawn.Pixels()), shape = ToImage(alone.Pixels());
  ASSERT_TRUE(ImageShearRotate(*image, 20, 1000, 20, 1000));
  const std::vector<Blob> blobs = FloodFill(image->Bounds(), true, [&](int x, int y) { return image->GetPixel(x, y); });
  ASSERT_EQ(blobs.size(), 3u);
  for (const Blob& blob : blobs) {
    ASSERT_EQ(blob.box, RectOfSize({2 * kTeeth - 1, kHeight}, {blob.box.left, blob.box.top}));
    ASSERT_EQ(blob.pixels.size(), size_t{kTeeth * (kHeight - kBase) + (2 * kTeeth - 1) * kBase});
    for (const POINT pixel : blob.pixels)
      ASSERT_TRUE(shape->GetPixel(pixel.x - blob.box.left, pixel.y - blob.box.top)) << pixel.x << "," << pixel.y;
  }
}

TEST_F(Skew, AWarpEqualsNaiveBilinearSampling) {
  const ImagePtr source = RandomImage({120, 90}, 8), target = RandomImage({120, 90}, 8, 2);
  const double matrix[] = {0.9, 0.1, 2.3, -0.05, 0.8, 7.7, 0.0004, 0.0002};
  const RECT beyond = {0, 0, 500, 500};
  ASSERT_TRUE(Image3DTransform(*source, *target, &beyond, CTransform(matrix)));
  for (int i = 0; i < 120 * 90; ++i) {
    const CTPoint at = MapPoint(matrix, CTPoint(i % 120, i / 120));
    if (at.x >= 119 || at.y >= 89) continue;
    const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
    const auto row = [&](int v) { return std::lerp(source->Row(v)[x], source->Row(v)[x + 1], at.x - x); };
    ASSERT_NEAR(target->Row(i / 120)[i % 120], std::lerp(row(y), row(y + 1), at.y - y), 2);
  }
}

// What a warp by matrix or by points uncovers takes the deskew padding, or the image's own padding value when none is
// set.
TEST_F(Skew, AWarpedPageIsPaddedAsTheDeskewPaddingSays) {
  constexpr uint8_t kPaper = 200;
  const double shift[] = {1, 0, 40, 0, 1, 30, 0, 0, 1};
  const POINT from[] = {{0, 0}, {100, 0}, {0, 100}}, to[] = {{40, 30}, {140, 30}, {40, 130}};
  for (const bool by_points : {false, true}) {
    for (const int padding : {-1, 0, 90}) {
      SCOPED_TRACE(testing::Message() << (by_points ? "points" : "matrix") << ", padding " << padding);
      ASSERT_EQ(kRecSetIntSettingU8(0, "Kernel.Img.Deskew.Padding", padding), REC_OK);
      const auto page = PageOf(Picture(200, 150, kPaper), 8);
      const uint32_t own = page->GetImage(II_CURRENT)->GetPaddingValue();
      ASSERT_EQ(by_points ? kRecTransformImgByPoints(0, page.get(), nullptr, from, to, 3)
                          : kRecTransformImgByMatrix(0, page.get(), nullptr, shift),
                REC_OK);
      // A gray image keeps the low byte of the colour.
      EXPECT_EQ(page->GetImage(II_CURRENT)->GetPixel(5, 5), (padding == -1 ? own : uint32_t(padding)) & 0xFF);
      EXPECT_EQ(page->GetImage(II_CURRENT)->GetPixel(100, 100), kPaper);
    }
  }
}

TEST_F(Skew, APageWarpedByPointsMapsBack) {
  PagePainter painter(300, 300);
  painter.Fill({96, 96, 104, 104});
  const auto page = PageOf(painter.Pixels(), 8);
  const POINT from[] = {{100, 100}, {250, 90}, {90, 250}}, to[] = {{60, 80}, {220, 80}, {60, 240}};
  ASSERT_EQ(kRecTransformImgByPoints(0, page.get(), nullptr, from, to, 3), REC_OK);
  POINT mark = InkCentre(*page->GetImage(II_CURRENT));
  EXPECT_NEAR(mark.x, 60, 1);
  ASSERT_EQ(kRecTransformCoordinates(page.get(), II_ORIGINAL, II_CURRENT, 1, &mark), REC_OK);
  EXPECT_NEAR(mark.y, 100, 2);
}

TEST_F(Skew, AnOriginalAreaIsRestoredEvenWhereItLeavesTheImage) {
  kRecSetPreserveOriginalImg(0, true);
  CPage page;
  page.Attach(II_ORIGINAL, RandomImage({203, 150}, 1));
  ASSERT_EQ(kRecDeskewImg(0, &page, 200), REC_OK);
  const std::string before = AsPnm(*page.GetImage(II_ORIGINAL));
  const RECT area = {3, 0, 190, 150};
  std::vector<uint8_t> data;
  ASSERT_EQ(ImageGetOriginalArea(page, area, data), REC_OK);
  ASSERT_EQ(ImageClearOriginalArea(page, area), REC_OK);
  EXPECT_NE(AsPnm(*page.GetImage(II_ORIGINAL)), before);
  ASSERT_EQ(ImagePutOriginalArea(page, area, data), REC_OK);
  EXPECT_EQ(AsPnm(*page.GetImage(II_ORIGINAL)), before);
}

TEST_F(Skew, ShortGapsOfARuleAreClosed) {
  PagePainter painter(60, 3);
  for (const RECT& piece : {RECT{0, 1, 15, 2}, {20, 1, 35, 2}, {44, 1, 60, 2}}) painter.Fill(piece, 40);
  const ImagePtr image = ToImage(painter.Pixels(), 8);
  ASSERT_TRUE(ImgImproveLine8(*image, {0, 1}, {59, 1}, false));
  EXPECT_EQ(image->Row(1)[17], 40);
  EXPECT_EQ(image->Row(1)[39], 255);
}

TEST_F(Skew, OneLineHasItsSlope) {
  std::vector<RECT> boxes;
  for (int i = 0; i < 5; ++i) boxes.push_back(RectOfSize({4, 4}, {10 * i, i}));
  EXPECT_NEAR(LineSkewdetect(boxes), 0.1, 1e-9);
  EXPECT_EQ(LineSkewdetect(std::span(boxes).first(4)), 0);
}

// Two readings of one line, the second made of the image turned round: a letter is paired only with the nearest letter
// of the other reading that starts at or left of its mirrored right end, and only when that one reaches back over it.
TEST_F(Skew, LettersAreLinkedWhenTheLineMeetsTheirOddWidth) {
  // A letter 5 pixels across, and a second one after it along the line, whose centre lies `offset` across it.
  struct Case {
    IMG_ROTATE turn;
    int offset;
    bool linked;
  };
  const Case cases[] = {
      {ROT_LEFT, 2, true}, {ROT_LEFT, 3, true}, {ROT_LEFT, -2, true}, {ROT_LEFT, -3, false},
      {ROT_NO, 2, true},   {ROT_NO, 3, false},  {ROT_NO, -2, true},   {ROT_NO, -3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Format("%d %d", static_cast<int>(c.turn), c.offset));
    const bool down = c.turn == ROT_LEFT;
    const auto box = [&](int along, int across) {
      const POINT centre = down ? POINT{across, along} : POINT{along, across};
      const SIZE size = down ? SIZE{5, 10} : SIZE{10, 5};
      return RECT{centre.x - size.cx / 2, centre.y - size.cy / 2, centre.x - size.cx / 2 + size.cx,
                  centre.y - size.cy / 2 + size.cy};
    };
    SkewLetters letters = {SkewLetter::Of(box(100, 50 + c.offset)), SkewLetter::Of(box(112, 50))};
    EXPECT_EQ(DetectLandscape(letters, SkewScale({300, 300}), c.turn), down);
    EXPECT_EQ(letters[0].next == 1, c.linked);
  }
}

// Dot-matrix print at 300 dpi joins dots less than 5 pixels apart. A dot that joins a tall cluster reaches as high as
// it, so a small cluster beside the top of the tall one, which ends long before the dot starts, still joins the letter.
TEST_F(Skew, ADotJoinsWhatTheGrowingLetterReaches) {
  BitGrid grid(40, 40);
  const auto draw = [&](const RECT& box) {
    for (int y = box.top; y < box.bottom; ++y) {
      for (int x = box.left; x < box.right; ++x) grid.Set(x, y);
    }
  };
  draw({22, 0, 26, 4});    // beside the stem's top, too far from it to join
  draw({10, 1, 14, 31});   // the stem
  draw({15, 28, 19, 32});  // a dot at the stem's foot, and within reach of the first dot's columns once joined to it
  const std::optional<LetterSets> sets = CollectLetters(*grid.Image(), grid.Bounds(), true, false);
  ASSERT_TRUE(sets);
  ASSERT_EQ(sets->horizontal.size(), 1u);
  const SkewLetter& letter = sets->horizontal[0];
  EXPECT_EQ(std::tuple(letter.x, letter.y, letter.width, letter.height), std::tuple(18, 16, 16, 32));
}

TEST_F(Skew, ASlashIsJudgedInImageColumns) {
  // A stroke 10 wide and 40 high falling to the left, drawn 5 columns into the image. Near its foot the line of a
  // slash lies left of the box, so the foot may reach at most 6 columns into it.
  for (const int foot : {6, 7}) {
    SCOPED_TRACE(foot);
    constexpr int kLeft = 5, kWidth = 10, kHeight = 40;
    BitGrid grid(30, kHeight);
    for (int row = 0; row < kHeight; ++row) {
      const int from = row < 30 ? static_cast<int>(kLeft + (0.75 - row / 40.0) * kWidth) - kLeft : 0;
      const int to = row == 31 ? foot : row < 30 ? from + 3 : 3;
      for (int x = from; x < to; ++x) grid.Set(kLeft + x, row);
    }
    EXPECT_EQ(IsBracketOrSlash(*grid.Image(), RectOfSize({kWidth, kHeight}, {kLeft, 0}), false, 3), foot == 6);
  }
}

TEST_F(Skew, ATestLetterPairsOnlyWithTheNearestMirroredLetter) {
  constexpr int kWidth = 100;
  const auto letter = [](char16_t code, int left, int width) {
    LETTER made{};
    made.code = code, made.left = static_cast<uint16_t>(left), made.width = static_cast<uint16_t>(width);
    made.height = 20;
    return made;
  };
  const std::vector<LETTER> upright = {letter(u'a', 10, 10), letter(u' ', 20, 5), letter(u'b', 40, 10)};
  struct Case {
    const char* what;
    std::vector<LETTER> turned;
    int unmatched;
  };
  const Case cases[] = {
      {"each mirrored letter over its partner", {letter(u'q', 50, 10), letter(u'e', 80, 10)}, 0},
      {"a wide letter over both, but a narrow one nearer", {letter(u'x', 50, 40), letter(u'i', 60, 5)}, 1},
      {"nothing turned", {}, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(CountUnmatched(upright, c.turned, kWidth), c.unmatched) << c.what;
}

// An ideograph is drawn in pieces, one above the other or side by side. Taken one by one, the pieces of a short
// Chinese paragraph chain into false text lines that slope by up to 60 per 1000; the characters, taken whole, lie
// level, and a turn of the page by a degree is measured as such. A brush face draws nearly every character in pieces,
// so that even its larger objects are pieces: measured by them, the characters seemed too small to be joined whole,
// and an upright page sloped by 9 per 1000.
TEST_F(Skew, ChinesePagesAreMeasuredByTheirWholeCharacters) {
  LANG_ENA languages = {};
  languages[LANG_CHT] = 1;
  ASSERT_EQ(kRecSetLanguages(0, languages), REC_OK);
  struct Face {
    const char* font;
    double points;
  };
  for (const Face face : {Face{"/usr/share/fonts/opentype/noto/NotoSerifCJK-Bold.ttc", 12},
                          Face{"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 12},
                          Face{"/usr/share/fonts/truetype/arphic/ukai.ttc", 16}}) {
    PagePainter painter(2480, 1100);
    const TextStyle style = {.font = face.font, .points = face.points, .line_spacing = 1.6};
    painter.Line(225, 370, "我們今天學習中文。後來我們繼續往前走，", style);
    painter.Line(225, 470, "臺北是臺灣的城市。山谷都看得清清楚楚。", style);
    painter.Line(225, 570, "每年有很多遊客來這裡。心裡非常高興。", style);
    painter.Line(225, 670, "老城裡有一個很大的市場，賣各種水果。", style);
    for (const double degrees : {0.0, 1.0}) {
      SCOPED_TRACE(::testing::Message() << face.font << ", " << degrees << " degrees");
      const auto page = PageOf(Skewed(painter.Pixels(), degrees), 1);
      int slope = 0;
      IMG_ROTATE turn = ROT_AUTO;
      ASSERT_EQ(kRecDetectImgSkew(0, page.get(), &slope, &turn), REC_OK);
      EXPECT_EQ(turn, ROT_NO);
      EXPECT_NEAR(slope, 1000 * std::tan(degrees * std::numbers::pi / 180), 3);
    }
  }
  languages[LANG_CHT] = 0;
  languages[LANG_ENG] = 1;
  ASSERT_EQ(kRecSetLanguages(0, languages), REC_OK);
}

// A monospaced face gives each Arabic letter a cell as wide as a Latin one: its words, joined and flat, stand apart
// by gaps wider than a letter looks for the next one of its line, and a page turned by a degree was taken as level.
// (On an Arabic page the deskew is off by default; the measure serves the pages whose language is not set so.)
TEST_F(Skew, MonospacedArabicIsMeasuredAcrossItsWideGaps) {
  constexpr const char* kDrawing = R"(import sys
from PIL import Image, ImageDraw, ImageFont
font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", 50)
lines = open("truth.txt", encoding="utf-8").read().split("\n")
page = Image.new("L", (2480, 400 + 75 * len(lines)), 255)
for number, line in enumerate(lines):
    ImageDraw.Draw(page).text((2280, 275 + 75 * number), line, font=font, fill=0, direction="rtl", language="ar",
                              anchor="rs")
page.rotate(float(sys.argv[1]), resample=Image.BICUBIC, fillcolor=255, expand=True).save("page.png", dpi=(300, 300))
)";
  // The centres of joined Arabic words stand less evenly on the line than those of letters.
  constexpr int kArabicTolerance = 7;
  const TempFolder folder;
  folder.Write("truth.txt",
               "يعيش الجمل في الصحراء منذ آلاف السنين.\n"
               "يستطيع أن يمشي أياما كثيرة دون أن يشرب الماء،\n"
               "لأنه يخزن الدهن في سنامه ويستعمله عند الحاجة.\n"
               "وقد سماه العرب سفينة الصحراء لصبره وقوته.\n"
               "ويستفيد الناس من حليبه ولحمه ووبره وجلده.\n"
               "إنه حقا حيوان عجيب!");
  folder.Write("draw.py", kDrawing);
  for (const double degrees : {1.0, -1.0}) {
    SCOPED_TRACE(::testing::Message() << degrees << " degrees");
    ASSERT_TRUE(RunProgram(Format("/usr/bin/python3 draw.py %g", degrees), folder.Path()).Succeeded());
    HPAGE page = nullptr;
    ASSERT_EQ(kRecLoadImgFU8(0, folder.Path("page.png").c_str(), &page, 0), REC_OK);
    int slope = 0;
    IMG_ROTATE turn = ROT_AUTO;
    EXPECT_EQ(kRecDetectImgSkew(0, page, &slope, &turn), REC_OK);
    EXPECT_EQ(turn, ROT_NO);
    EXPECT_NEAR(slope, -1000 * std::tan(degrees * std::numbers::pi / 180), kArabicTolerance);
    kRecFreeImg(page);
  }
}

// An engine that cannot find the letters of Asian text.
class NoAsianLetters final : public SkewEnginePort {
 public:
  RECERR SegmentLetters(const CImage&, FunctionRef<void(const RECT&, bool)>) const override {
    return API_MODULEMISSING_ERR;
  }
  RECERR RecognizeTestPage(CPage&, std::span<const LANGUAGES>, std::vector<LETTER>&) const override {
    return API_MODULEMISSING_ERR;
  }
};

// A page whose letters cannot be collected keeps the turn it was given, level, with full confidence.
TEST_F(Skew, APageWhoseLettersCannotBeCollectedKeepsItsTurnWithFullConfidence) {
  const auto page = PageOf(Text(), 1);
  page->ChrStrucInit();
  page->GetEnabledLanguages()[LANG_JPN] = 1;
  const NoAsianLetters engine;
  const SkewEnginePort* installed = std::exchange(InstalledSkewEngines(), &engine);
  for (const auto& [rotation, point] : {std::pair{ROT_AUTO, POINT{0, 1000}}, std::pair{ROT_LEFT, POINT{1000, 0}}}) {
    POINT slope{1, 1};
    int confidence = -1;
    EXPECT_TRUE(ImageSkewDetect(page.get(), page->GetImage(II_ORIGINAL), rotation, &slope, &confidence, 0));
    EXPECT_EQ(slope.x, point.x);
    EXPECT_EQ(slope.y, point.y);
    EXPECT_EQ(confidence, 100);
  }
  InstalledSkewEngines() = installed;
}

// A reader that finds the same letters on a test line either way up, with the errors per letter it is told for each.
class ScriptedReadings final : public SkewEnginePort {
 public:
  ScriptedReadings(int upright_rate, int turned_rate) : rates_{upright_rate, turned_rate} {}
  RECERR SegmentLetters(const CImage&, FunctionRef<void(const RECT&, bool)>) const override {
    return API_MODULEMISSING_ERR;
  }
  RECERR RecognizeTestPage(CPage& page, std::span<const LANGUAGES>, std::vector<LETTER>& letters) const override {
    constexpr int kLetters = 12;
    const int width = page.GetImage(II_CURRENT)->Width();
    const int rate = rates_[calls_++ % 2];
    letters.clear();
    for (int i = 0; i < kLetters; ++i) {
      // Each letter spans the line, so it meets itself once the line is turned.
      LETTER& letter = letters.emplace_back(MakeLetter(static_cast<char16_t>(u'\u0628' + i)));
      letter.width = LetterCoordinate(width);
      SetUncertainty(letter, rate);
    }
    return REC_OK;
  }

 private:
  std::array<int, 2> rates_;
  mutable int calls_ = 0;
};

// The test readings turn an upright portrait page only where one way up reads well: two failed readings, as of a
// script the reader cannot read either way, leave the page as it stands.
TEST_F(Skew, TestReadingsTurnAPageOnlyWhenOneWayUpReadsWell) {
  kRecSetIntSettingU8(0, "Kernel.Img.ForceTestRecognition", 1);
  const auto page = PageOf(Text(), 1);
  page->ChrStrucInit();
  page->GetEnabledLanguages()[LANG_ENG] = 1;
  struct Case {
    int upright_rate, turned_rate;
    IMG_ROTATE expected;
  };
  for (const Case& c : {Case{110, 90, ROT_NO}, Case{60, 40, ROT_DOWN}, Case{40, 60, ROT_NO}, Case{10, 90, ROT_NO}}) {
    SCOPED_TRACE(::testing::Message() << c.upright_rate << " and " << c.turned_rate << " errors per letter");
    const ScriptedReadings engine(c.upright_rate, c.turned_rate);
    const SkewEnginePort* installed = std::exchange(InstalledSkewEngines(), &engine);
    IMG_ROTATE rotation = ROT_AUTO;
    EXPECT_TRUE(ImageOrientDetect(page.get(), page->GetImage(II_ORIGINAL), kMeasureSlope, &rotation, 0));
    EXPECT_EQ(rotation, c.expected);
    InstalledSkewEngines() = installed;
  }
  kRecSetIntSettingU8(0, "Kernel.Img.ForceTestRecognition", 0);
}

// Dots on two lattices, one with its dots closer down the page than across and one the other way round: their nearest
// neighbours speak for the two axes nearly alike, a little more for lines that run down the page, as the dots of a
// light screen do. Text turned on its side speaks for that clearly. Where test readings as bad either way up cannot
// tell the sides apart, the dots leave the page upright and the text on its side is turned.
TEST_F(Skew, TheDotsOfAScreenSpeakForNeitherAxisClearly) {
  const auto dots = [] {
    constexpr int kDot = 8;
    PagePainter painter(1700, 2200);
    const auto lattice = [&](const RECT& area, int across, int down) {
      for (int y = area.top; y + kDot <= area.bottom; y += down) {
        for (int x = area.left; x + kDot <= area.right; x += across) painter.Fill({x, y, x + kDot, y + kDot});
      }
    };
    lattice({100, 100, 1600, 1000}, 32, 20);
    lattice({100, 1100, 1600, 1850}, 20, 32);
    return painter.Pixels();
  };
  struct Case {
    const char* page;
    Picture picture;
    bool close;
  };
  const Case cases[] = {{"dots", dots(), true}, {"text on its side", TurnedRight(Text()), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const auto image = ToImage(c.picture, 1);
    std::optional<LetterSets> sets = CollectLetters(*image, image->Bounds(), false, false);
    ASSERT_TRUE(sets);
    bool close = !c.close;
    EXPECT_TRUE(DetectLandscape(sets->horizontal, SkewScale({300, 300}), ROT_AUTO, &close));
    EXPECT_EQ(close, c.close);
  }

  kRecSetIntSettingU8(0, "Kernel.Img.ForceTestRecognition", 1);
  const ScriptedReadings engine(60, 60);
  const SkewEnginePort* installed = std::exchange(InstalledSkewEngines(), &engine);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const auto page = PageOf(c.picture, 1);
    page->ChrStrucInit();
    page->GetEnabledLanguages()[LANG_ENG] = 1;
    const auto sideways = [](IMG_ROTATE turn) { return turn == ROT_LEFT || turn == ROT_RIGHT; };
    IMG_ROTATE rotation = ROT_AUTO;
    EXPECT_TRUE(ImageOrientDetect(page.get(), page->GetImage(II_ORIGINAL), kMeasureSlope, &rotation, 0));
    EXPECT_EQ(sideways(rotation), !c.close) << rotation;
    POINT slope{};
    EXPECT_TRUE(ImageSkewDetect(page.get(), page->GetImage(II_ORIGINAL), ROT_AUTO, &slope, nullptr, 0));
    EXPECT_EQ(sideways(SlopeToRotation(slope).turn), !c.close);
  }
  InstalledSkewEngines() = installed;
  kRecSetIntSettingU8(0, "Kernel.Img.ForceTestRecognition", 0);
}

// The test hook starts a detection at 1 only from 2 or more, and any value but 0 tells of a skew that was not measured.
TEST_F(Skew, TheTestHookTellsWhetherTheSkewWasMeasured) {
  INT_THRESHOLD& hook = *INT_THRESHOLD::find_by_name("img_deskew_test");
  const auto text = PageOf(Text(), 1), blank = PageOf(Picture(800, 800), 1);
  struct Case {
    CPage* page;
    int before, after;
  };
  for (const auto [page, before, after] :
       {Case{text.get(), 0, 0}, Case{text.get(), 1, 1}, Case{text.get(), 5, 1}, Case{text.get(), -3, -3},
        Case{blank.get(), 0, 0}, Case{blank.get(), -3, 1000}, Case{blank.get(), 5, 1000}}) {
    const TunableScope scope(hook, before);
    POINT slope{};
    EXPECT_TRUE(ImageSkewDetect(page, page->GetImage(II_ORIGINAL), ROT_NO, &slope, nullptr, 0));
    EXPECT_EQ(hook.Get(), after) << before << (page == blank.get() ? " on a blank page" : "");
  }
}

// An orientation asked of no image leaves the answer as it was.
TEST_F(Skew, OrientationOfNoImageLeavesTheAnswer) {
  const auto page = PageOf(Text(), 1);
  IMG_ROTATE rotation = ROT_LEFT;
  EXPECT_FALSE(ImageOrientDetect(page.get(), nullptr, kMeasureSlope, &rotation, 0));
  EXPECT_EQ(GetImgErrorCode(), IMG_NOIMAGE_ERR);
  EXPECT_EQ(rotation, ROT_LEFT);

  // Nor is the orientation of a gray image guessed from its bytes.
  const auto gray = PageOf(Text(), 8);
  EXPECT_FALSE(ImageOrientDetect(gray.get(), gray->GetImage(II_CURRENT), kMeasureSlope, &rotation, 0));
  EXPECT_EQ(GetImgErrorCode(), IMG_BITSPERPIXEL_ERR);
  EXPECT_EQ(rotation, ROT_NO);
}

// Engines that answer as told and note what they were asked.
class ScriptedAsianEngines final : public PreprocessEnginePort {
 public:
  bool GeneratedChars(const CImage&) const override { return false; }
  bool IsAsianPageForPreprocess(const CPage&) const override { return fast_path; }
  bool IsNonLatinLanguageSet() const override { return false; }
  bool DetectPageAsianScript(CPage&, IMG_ROTATE* rotation) const override {
    if (rotation) *rotation = script_turn;
    return script_found;
  }
  RECERR AsianDetectSkewAndOrientation(const CImage&, int* skew, IMG_ROTATE* orientation) const override {
    ++asked;
    if (skew) *skew = kSkew;
    if (orientation) *orientation = kTurn;
    return REC_OK;
  }
  std::unique_ptr<CImage> MrcBackground(CPage&) const override { return nullptr; }

  static constexpr int kSkew = 12;
  static constexpr IMG_ROTATE kTurn = ROT_DOWN;
  bool fast_path = false;
  bool script_found = true;
  IMG_ROTATE script_turn = ROT_AUTO;
  mutable int asked = 0;
};

// On an Asian or Arabic page the Asian module tells the turn, and when asked to the skew too, unless the shapes of the
// page show no Asian script; a turn that the shapes show is taken as given. An Arabic page is not deskewed by default.
TEST_F(Skew, AsianPagesAskTheAsianModule) {
  struct Case {
    const char* what;
    LANGUAGES language;
    bool skew_by_module, fast_path, script_found;
    IMG_ROTATE script_turn;
    int slope;
    IMG_ROTATE turn;
    int asked;
  };
  const Case cases[] = {
      {"Japanese", LANG_JPN, false, false, true, ROT_AUTO, 0, ScriptedAsianEngines::kTurn, 1},
      {"Japanese, skew by the module", LANG_JPN, true, false, true, ROT_AUTO, ScriptedAsianEngines::kSkew,
       ScriptedAsianEngines::kTurn, 1},
      {"Arabic", LANG_ARA, false, false, true, ROT_AUTO, 0, ScriptedAsianEngines::kTurn, 1},
      {"turn shown by the script", LANG_JPN, false, true, true, ROT_LEFT, 0, ROT_LEFT, 0},
      {"no Asian script", LANG_JPN, false, true, false, ROT_AUTO, 0, ROT_NO, 0},
  };
  const NoAsianLetters letters;
  const SkewEnginePort* installed_letters = std::exchange(InstalledSkewEngines(), &letters);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedAsianEngines engines;
    engines.fast_path = c.fast_path;
    engines.script_found = c.script_found;
    engines.script_turn = c.script_turn;
    const PreprocessEnginePort* installed = std::exchange(preprocess_engine_port, &engines);
    LANG_ENA languages = {};
    languages[c.language] = 1;
    ASSERT_EQ(kRecSetLanguages(0, languages), REC_OK);
    img_deskew_Asian_Tsinghua = c.skew_by_module;
    const auto page = PageOf(Text(), 1);
    int slope = -1;
    IMG_ROTATE turn = ROT_AUTO;
    EXPECT_EQ(kRecDetectImgSkew(0, page.get(), &slope, &turn), REC_OK);
    img_deskew_Asian_Tsinghua = 0;
    EXPECT_EQ(turn, c.turn);
    EXPECT_NEAR(slope, c.slope, 3);
    EXPECT_EQ(engines.asked, c.asked);
    preprocess_engine_port = installed;
  }
  InstalledSkewEngines() = installed_letters;
  LANG_ENA english = {};
  english[LANG_ENG] = 1;
  ASSERT_EQ(kRecSetLanguages(0, english), REC_OK);
}

}  // namespace
}  // namespace velmora::test

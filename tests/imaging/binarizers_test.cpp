#include <gmock/gmock.h>

#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <tuple>

#include "core/tunables/tunable.h"
#include "geometry/rect.h"
#include "imaging/binarize/automatic_method.h"
#include "imaging/binarize/bradley.h"
#include "imaging/binarize/camera.h"
#include "imaging/binarize/camera_cells.h"
#include "imaging/binarize/gradient/edge_profile.h"
#include "imaging/binarize/gradient/level_histogram.h"
#include "imaging/binarize/gradient/light_strokes.h"
#include "imaging/binarize/gradient/map_decisions.h"
#include "imaging/binarize/gradient/paper_cells.h"
#include "imaging/binarize/gradient/run_histogram.h"
#include "imaging/binarize/gradient/threshold_map.h"
#include "imaging/binarize/shading.h"
#include "imaging/binarize/threshold.h"
#include "imaging/bwres/doubling.h"
#include "imaging/bwres/mask_filters.h"
#include "imaging/bwres/stroke_repair.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"
#include "tests/support/scans.h"

namespace velmora::test {
namespace {

class Tuned {
 public:
  Tuned(const char* name, int value) : tunable_(*INT_THRESHOLD::find_by_name(name)) { tunable_ = value; }
  ~Tuned() { tunable_.set_value(""); }

 private:
  INT_THRESHOLD& tunable_;
};

ImagePtr ByMethod(const CImage& source, int method) {
  auto result = std::make_unique<CImage>();
  EXPECT_EQ(BinarizeByMethod(&source, method, 50, 0, RE_NO, {}, result.get()), REC_OK);
  return result;
}

// The print scanned in gray at half its resolution, each pixel the mean of two by two, and binarized as the trade-off
// asks, at twice the scan's size, with the marks kept white.
Picture BinarizedFromAHalfScan(const Picture& print, int print_dpi) {
  Picture scan(print.width / 2, print.height / 2);
  for (int y = 0; y < scan.height; ++y) {
    for (int x = 0; x < scan.width; ++x) {
      const int sum = print.At(2 * x, 2 * y) + print.At(2 * x + 1, 2 * y) + print.At(2 * x, 2 * y + 1) +
                      print.At(2 * x + 1, 2 * y + 1);
      scan.At(x, y) = static_cast<uint8_t>((sum + 2) / 4);
    }
  }
  CImage result;
  GradientOutcome outcome;
  EXPECT_EQ(BinarizeByMethod(ToImage(scan, 8, print_dpi / 2).get(), kMethodByTradeOff, {.res_enh = RE_YES}, {},
                             {.marks_white = true}, &result, outcome),
            REC_OK);
  return ToPicture(result);
}

class Binarizers : public testing::Test {
  StartedLibrary library_{INIT_IMAGES};
};

TEST_F(Binarizers, FindTheInkUnderEvenAndUnevenLight) {
  const Picture text = Text();
  const auto judge = [&](const CImage& result, const std::string& name) {
    const double strict = FMeasure(result, text), lenient = LenientFMeasure(result, text);
    RecordProperty(name, std::to_string(strict) + " " + std::to_string(lenient));
    EXPECT_GT(strict, 0.75) << name;
    EXPECT_GT(lenient, 0.95) << name;
  };
  for (const auto& [light, name] : {std::pair(1.0, "even"), std::pair(0.35, "uneven")}) {
    const ImagePtr scan = ToImage(Scanned(text, light), 8);
    for (const int method : {kMethodByTradeOff, kSimpleGradientMethod, kBradleyMethod}) {
      judge(*ByMethod(*scan, method), name + std::to_string(method));
    }
    CImage photographed;
    ASSERT_TRUE(Camera2BWImg(scan.get(), 64, 20, RE_NO, {}, &photographed));
    judge(photographed, name + std::string("_camera"));
  }
}

TEST_F(Binarizers, OneThreadGivesWhatManyGive) {
  const ImagePtr scan = ToImage(Scanned(Text(), 0.35), 24);
  const std::string parallel = AsPnm(*ByMethod(*scan, kFullGradientMethod));
  const Tuned serial("img_gbintest", 0);
  EXPECT_TRUE(AsPnm(*ByMethod(*scan, kFullGradientMethod)) == parallel);
}

TEST_F(Binarizers, ConvertNormallyWhenThereIsNoMapToShow) {
  const Tuned show("img_bin_showthresholds", 1), without_map("img_bin_colorbinarization", 0);
  EXPECT_EQ(ByMethod(*ToImage(Text(150), 8), kFullGradientMethod)->GetBitsPerPixel(), 1);
}

TEST_F(Binarizers, TakePlainTinyAndRandomImages) {
  for (const SIZE size : {SIZE{1, 1}, SIZE{300, 1}, SIZE{1, 300}, SIZE{130, 70}, SIZE{257, 193}}) {
    const ImagePtr sources[] = {ToImage(Picture(size.cx, size.cy, 255), 8), ToImage(Picture(size.cx, size.cy, 0), 24),
                                RandomImage(size, 8)};
    for (const ImagePtr& source : sources) {
      for (const int method : {kSimpleGradientMethod, kFullGradientMethod, kBradleyMethod, kGbrAutoMethod}) {
        EXPECT_EQ(ByMethod(*source, method)->GetSize(), size);
      }
      CImage result;
      EXPECT_TRUE(ShadingCorrImgNew(source.get(), &result, 0.7));
      EXPECT_EQ(Camera2BWImg(source.get(), 64, 20, RE_NO, {}, &result), size.cx > 1 && size.cy > 1);
    }
  }
}

// Gray rows as wide as several bytes of bits and a few pixels past them, windows clamped at every edge.
TEST_F(Binarizers, BradleyEqualsANaiveWindowMean) {
  for (const SIZE size : {SIZE{53, 41}, SIZE{203, 17}}) {
    const ImagePtr source = RandomImage(size, 8);
    const Picture grays = ToPicture(*source);
    for (const int window : {3, 15, 16, 63}) {
      const int radius = std::min({window, size.cx - 1, size.cy - 1}) / 2, side = 2 * radius + 1;
      Picture expected(size.cx, size.cy);
      for (int y = 0; y < size.cy; ++y) {
        for (int x = 0; x < size.cx; ++x) {
          const int left = std::clamp(x - radius, 0, size.cx - side), top = std::clamp(y - radius, 0, size.cy - side);
          int sum = 0;
          for (int i = 0; i < side * side; ++i) sum += grays.At(left + i % side, top + i / side);
          if (grays.At(x, y) <= sum * 90 / (side * side * 100)) expected.At(x, y) = 0;
        }
      }
      CImage result;
      ASSERT_EQ(BinBradleyRot(source.get(), nullptr, window, 90, &result), REC_OK);
      EXPECT_TRUE(ToPicture(result).pixels == expected.pixels) << size.cx << " " << window;
    }
  }
}

// A colour pixel is held against the window's mean of gray levels with the fraction of its own gray kept.
TEST_F(Binarizers, BradleyOnColourKeepsTheFractionOfEachPixelsGray) {
  constexpr int kWidth = 53, kHeight = 41, kPercent = 90;
  const ImagePtr source = RandomImage({kWidth, kHeight}, 24, 7);
  const ImagePtr windows = RandomImage({kWidth, kHeight}, 8, 8), percents = RandomImage({kWidth, kHeight}, 8, 9);
  std::vector<int64_t> fine(kWidth * kHeight), gray(kWidth * kHeight);
  for (int i = 0; i < kWidth * kHeight; ++i) {
    const auto [red, green, blue] = RgbAt(*source, i % kWidth, i / kWidth);
    fine[i] = red * 77 + green * 150 + blue * 29;
    gray[i] = fine[i] >> 8;
  }
  const auto sum_of = [&](const RECT& box) {
    int64_t sum = 0;
    for (int y = box.top; y < box.bottom; ++y) {
      for (int x = box.left; x < box.right; ++x) sum += gray[y * kWidth + x];
    }
    return sum;
  };
  for (const int window : {3, 15, 16, 63}) {
    const int radius = std::min(window, kHeight - 1) / 2, side = 2 * radius + 1;
    Picture expected(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const int left = std::clamp(x - radius, 0, kWidth - side), top = std::clamp(y - radius, 0, kHeight - side);
        const int64_t sum = sum_of({left, top, left + side, top + side}), area = side * side,
                      pixel = fine[y * kWidth + x];
        const bool black =
            side > 15 ? pixel <= sum * kPercent / (area * 100 / 256) : pixel * area * 100 <= sum * kPercent * 256;
        if (black) expected.At(x, y) = 0;
      }
    }
    CImage result;
    ASSERT_EQ(BinBradleyRot(source.get(), nullptr, window, kPercent, &result), REC_OK);
    EXPECT_TRUE(ToPicture(result).pixels == expected.pixels) << window;
  }

  Picture expected(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int half = windows->GetPixel(x, y) / 2;
      const RECT box = {std::max(x - half, 0), std::max(y - half, 0), std::min(x + half + 1, kWidth),
                        std::min(y + half + 1, kHeight)};
      const int64_t threshold = sum_of(box) * percents->GetPixel(x, y) / (Area(box) * 100);
      if (fine[y * kWidth + x] <= threshold * 256) expected.At(x, y) = 0;
    }
  }
  CImage result;
  ASSERT_EQ(BinBradleyRotAdaptive(source.get(), nullptr, windows.get(), percents.get(), &result), REC_OK);
  EXPECT_TRUE(ToPicture(result).pixels == expected.pixels);
}

TEST_F(Binarizers, ShadingCorrectionLevelsThePaperAndInvertsDarkBoxes) {
  CImage corrected;
  ASSERT_TRUE(ShadingCorrImg(ToImage(Picture(101, 101, 200), 8).get(), &corrected, nullptr));
  EXPECT_TRUE(ToPicture(corrected).pixels == Picture(104, 104, kPaperLevel).pixels);

  PagePainter painter(1000, 800);
  painter.Fill({100, 100, 800, 400}, 20);
  painter.Paragraph({130, 130, 770, 370}, Prose(60), {.gray = 240});
  const ImagePtr page = ToImage(painter.Pixels(), 8);
  ASSERT_TRUE(InvertInverzArea(page.get()));
  EXPECT_EQ(page->GetPixel(110, 110), 235u);
  EXPECT_EQ(page->GetPixel(900, 700), 255u);
}

TEST(RunHistogram, CountsMinimaUpAndMaximaDown) {
  const uint8_t row[] = {10, 20, 10, 10, 10, 20, 10};
  LevelHistogram turns{};
  RunHist({row, 0}, 1, 7, turns);
  EXPECT_EQ(turns[10], 1);
  EXPECT_EQ(turns[20], -2);
}

// Rows of long flat stretches among turns, against the turns counted pixel by pixel as they are defined.
TEST(RunHistogram, FlatStretchesChangeNothing) {
  std::mt19937 random(150);
  for (int trial = 0; trial < 300; ++trial) {
    const int width = 2 + static_cast<int>(random() % 100);
    std::vector<uint8_t> row(width);
    int level = static_cast<int>(random() % 256);
    for (uint8_t& pixel : row) {
      if (random() % 6 == 0) level = static_cast<int>(random() % 256);
      pixel = static_cast<uint8_t>(level);
    }
    LevelHistogram turns{}, expected{};
    RunHist({row.data(), 0}, 1, width, turns);
    int direction = 0;
    for (int x = 1; x < width; ++x) {
      const int change = (row[x] > row[x - 1]) - (row[x] < row[x - 1]);
      if (change != 0 && change == -direction) expected[row[x - 1]] += change;
      if (change != 0) direction = change;
    }
    EXPECT_EQ(turns, expected) << trial;
  }
}

// A second trough whose walk ends inside it, with no peak before it: the peak's height there is the trough's own,
// negative, so no steep peak stands against the range up to that trough.
TEST(RunHistogram, ARangeReachesASecondTroughWithoutAPeakBeforeIt) {
  LevelHistogram bins{};
  bins[60] = -50;
  bins[80] = 10;
  for (int level = 99; level <= 103; ++level) bins[level] = -4;
  bins[104] = -40;
  const std::optional<LevelRange> range = DRunBin2(bins, DRunBinSum(bins));
  ASSERT_TRUE(range.has_value());
  EXPECT_EQ(range->low, 61);
  EXPECT_EQ(range->high, 103);
}

// A cell too small to be judged still reports its background, which its neighbours compare with their own.
TEST(ThresholdMap, ACellTooSmallToJudgeKeepsItsBackground) {
  Picture picture(20, 20, 40);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) picture.At(x, y) = 220;
  }
  CellMap map;
  ASSERT_EQ(GBina(ToImage(picture, 8).get(), AnalysisMode::kFull, {}, map), REC_OK);
  ASSERT_EQ(map.cells.size(), 1u);
  const cinf3& cell = map.cells[0];
  EXPECT_TRUE(cell.Is(cinf3::kUndecided));
  EXPECT_EQ(cell.mode, 40);
  EXPECT_FALSE(cell.bgLight);
  EXPECT_EQ(cell.meanHigh, 40);
  EXPECT_EQ(cell.meanLow, 220);
}

// The search that splits background groups may part off the first level with its means; within a cell the first
// level is only the mark that a later one must beat.
TEST(OtsuSplit, OnlyTheGroupSearchLetsTheFirstLevelWin) {
  struct Case {
    std::vector<std::pair<int, int>> bins;  // level, count
    OtsuSplit best, cell;
  };
  const Case cases[] = {
      {{{0, 10}, {200, 1}}, {0, 3305, 0, 200}, {0, 3305, 0, 0}},
      {{{50, 5}, {150, 5}}, {50, 2500, 50, 150}, {50, 2500, 50, 150}},
      {{{0, 4}, {10, 4}, {90, 8}}, {10, 1806, 5, 90}, {10, 1806, 5, 90}},
  };
  for (const Case& test : cases) {
    LevelHistogram histogram{}, variances{};
    for (const auto& [level, count] : test.bins) histogram[level] = count;
    const OtsuSplit best = GBinOtsuBest(histogram), cell = GBinOtsu(histogram, variances);
    EXPECT_EQ(std::tie(best.threshold, best.variance, best.low_mean, best.high_mean),
              std::tie(test.best.threshold, test.best.variance, test.best.low_mean, test.best.high_mean));
    EXPECT_EQ(std::tie(cell.threshold, cell.variance, cell.low_mean, cell.high_mean),
              std::tie(test.cell.threshold, test.cell.variance, test.cell.low_mean, test.cell.high_mean));
  }
}

// The range [10, 40] keeps its longer quiet end. From below a bin counts only above 4 as well as above the limit.
TEST(PlateauCheck, KeepsTheLongerQuietEnd) {
  struct Case {
    std::vector<std::pair<int, int>> bins;  // level, count
    int limit;
    LevelRange kept;
  };
  const Case cases[] = {
      {{}, 2, {10, 40}},
      {{{15, 9}}, 2, {16, 40}},
      {{{35, -9}}, 2, {10, 34}},
      {{{12, 9}, {30, 3}}, 2, {31, 40}},
      {{{12, 9}, {30, 3}}, 3, {13, 40}},
      {{{12, 3}, {30, 9}}, 2, {10, 29}},
  };
  for (const Case& test : cases) {
    LevelHistogram histogram{};
    for (const auto& [level, count] : test.bins) histogram[level] = count;
    const LevelRange kept = GBinCheckPlato(histogram, test.limit, {10, 40});
    EXPECT_EQ(std::pair(kept.low, kept.high), std::pair(test.kept.low, test.kept.high)) << test.limit;
  }
}

TEST(MapDecisions, AnUndecidedCellTakesTheQuieterThreshold) {
  CellMap map(3 * kMapCellSize, 1);
  map.cells[0] = {.flags = cinf3::kDecided, .chosenThr = 100};
  map.cells[2] = {.flags = cinf3::kDecided, .chosenThr = 140};
  map.cells[1].runHist[100] = 12;
  map.cells[1].runHist[140] = 10;
  EXPECT_TRUE(GBinSetThrNO(map));
  EXPECT_EQ(map.cells[1].chosenThr, 140);
}

// Two cells of one background with a threshold that both ranges hold: the neighbour agrees and its threshold spreads,
// unless one of the conditions fails.
TEST(MapDecisions, AThresholdSpreadsOnlyToANeighbourOfLikeBackgroundAndRange) {
  cinf3 accepted{.flags = cinf3::kDecided, .gradThr = 120, .run = {90, 150}, .chosenThr = 120, .mode = 200};
  accepted.edge = {80, 170};
  accepted.edgeCenter = 125;
  cinf3 open = accepted;
  open.flags = cinf3::kUndecided, open.chosenThr = kNoLevel, open.gradThr = 118, open.mode = 205;
  struct Case {
    const char* what;
    void (*change)(cinf3& cell, cinf3& neighbour);
    bool agrees, spreads;
  };
  const Case cases[] = {
      {"alike", [](cinf3&, cinf3&) {}, true, true},
      {"backgrounds 15 apart", [](cinf3& cell, cinf3&) { cell.mode = 215; }, true, false},
      {"backgrounds 17 apart", [](cinf3& cell, cinf3&) { cell.mode = 217; }, false, false},
      {"threshold outside the range",
       [](cinf3& cell, cinf3&) {
         cell.run = {125, 150};
       },
       false, false},
      {"too active there",
       [](cinf3& cell, cinf3& neighbour) { cell.activity[120] = neighbour.activity[120] = kTooActive; }, false, false},
      {"neighbour undecided", [](cinf3&, cinf3& neighbour) { neighbour.flags = cinf3::kUndecided; }, false, false},
  };
  for (const Case& c : cases) {
    cinf3 cell = open, neighbour = accepted;
    c.change(cell, neighbour);
    EXPECT_EQ(GBinNeighbourAgrees(cell, neighbour), c.agrees) << c.what;
    GBinTakeFromNeighbour(SpreadPhase::kLikeEdges, cell, neighbour);
    EXPECT_EQ(cell.chosenThr, c.spreads ? 120 : kNoLevel) << c.what;
    EXPECT_EQ(cell.Is(cinf3::kDecided), c.spreads) << c.what;
  }
}

// On light paper a threshold at or above the cell's most frequent level would paint it black. The last phases, where
// no range or background test guards the copy, do not hand it on, whether it was found beside white beyond the page or
// on the page's own paper beside a gutter's shadow; a cell of dark ground still takes it, and a lower threshold is
// taken as before.
TEST(MapDecisions, NoThresholdSpreadsAboveACellsPaper) {
  struct Case {
    bool light;
    int own, offered, ground, kept;
  };
  constexpr int kWhite = 255, kPaper = 200;
  const Case cases[] = {
      {true, kNoLevel, 202, kWhite, kNoLevel}, {true, kNoLevel, 188, kWhite, kNoLevel},
      {true, kNoLevel, 150, kWhite, 150},      {true, 120, 202, kWhite, 120},
      {false, kNoLevel, 202, kWhite, 202},     {true, kNoLevel, 190, kPaper, kNoLevel},
  };
  for (const SpreadPhase phase : {SpreadPhase::kForward, SpreadPhase::kBackward}) {
    for (const Case& c : cases) {
      cinf3 cell{.bgLight = c.light,
                 .flags = c.own == kNoLevel ? cinf3::kUndecided : cinf3::kDecided,
                 .chosenThr = c.own,
                 .mode = 188};
      for (const bool handed_on : {false, true}) {
        // The ground is the neighbour's own, or that of the cell from which its threshold came.
        cinf3 neighbour{.thr = handed_on ? c.ground : kNoLevel,
                        .flags = cinf3::kDecided,
                        .chosenThr = c.offered,
                        .mode = handed_on ? 190 : c.ground};
        cinf3 taking = cell;
        GBinTakeFromNeighbour(phase, taking, neighbour);
        EXPECT_EQ(taking.chosenThr, c.kept) << c.light << " " << c.own << " " << c.offered << " " << c.ground;
      }
    }
  }
}

// In the shadow of a gutter a cell holds no print, only paper that darkens across it, and its darker half may be the
// larger. A threshold handed on must stay below its darkest paper, whichever half is the larger; a cell that holds
// print still takes a threshold below its most frequent level.
TEST(MapDecisions, ACellWithoutPrintTakesNoThresholdWithinItsPaper) {
  struct Case {
    bool light;
    int dark_mean, light_mean, offered, kept;
  };
  constexpr int kDarkestPaper = 160;
  const Case cases[] = {
      {true, 172, 190, 170, kNoLevel}, {false, 172, 190, 170, kNoLevel}, {true, 172, 190, 150, 150},
      {false, 172, 190, 150, 150},     {true, 60, 190, 170, 170},
  };
  for (const Case& c : cases) {
    cinf3 cell{.bgLight = c.light, .flags = cinf3::kUndecided, .mode = 188};
    std::tie(cell.meanLow, cell.meanHigh) =
        c.light ? std::pair(c.dark_mean, c.light_mean) : std::pair(c.light_mean, c.dark_mean);
    for (int level = kDarkestPaper; level < 200; ++level) cell.grayHist[level] = 100;
    const cinf3 neighbour{.flags = cinf3::kDecided, .chosenThr = c.offered, .mode = 200};
    GBinTakeFromNeighbour(SpreadPhase::kBackward, cell, neighbour);
    EXPECT_EQ(cell.chosenThr, c.kept) << c.light << " " << c.dark_mean << " " << c.offered;
  }
}

// A scanned page of bare paper but for a dark cut and its folio, whose side darkens towards the lid, beside the white
// that a rotation filled in along its edge, as on a straightened page: the step between the fill and the shaded paper
// looks like an edge of ink, and its threshold, above the paper, must not spread over the paper beside it.
TEST_F(Binarizers, AShadedSideBesideTheFillOfARotationStaysWhite) {
  constexpr int kDpi = 200, kWidth = 768, kHeight = 512, kFill = 20, kEmptyFrom = 400;
  constexpr double kSlope = 0.026;  // a turn of one and a half degrees
  PagePainter painter(kWidth, kHeight, kDpi);
  const RECT folio = painter.Line(40, kHeight - 40, "46");
  painter.Fill({40, kHeight - 120, 300, kHeight - 60});
  Picture scan = Blurred(painter.Pixels());
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double shade = x < kEmptyFrom ? 1 : 1 - 0.12 * (x - kEmptyFrom) / (kWidth - kEmptyFrom);
      scan.At(x, y) = static_cast<uint8_t>(shade * (40 + scan.At(x, y) * 170 / 255));
    }
  }
  scan = WithNoise(scan, 3);
  const auto fill_from = [&](int y) { return kWidth - kFill - static_cast<int>(y * kSlope); };
  for (int y = 0; y < kHeight; ++y) {
    for (int x = fill_from(y); x < kWidth; ++x) scan.At(x, y) = 255;
  }
  const ImagePtr gray = ToImage(scan, 8, kDpi);
  // Enlarged, as a page of this resolution is, so that the cells of the map are half as wide on the page.
  CImage result;
  ASSERT_EQ(BinarizeByMethod(gray.get(), kMethodByTradeOff, 50, 0, RE_YES, {}, &result), REC_OK);
  const Picture found = ToPicture(result);
  ASSERT_EQ(found.width, 2 * kWidth);
  const auto black_share = [&](int left, int top, int right, int bottom) {
    int black = 0;
    for (int y = 2 * top; y < 2 * bottom; ++y) {
      for (int x = 2 * left; x < 2 * right; ++x) black += found.At(x, y) < 128;
    }
    return static_cast<double>(black) / (4 * (right - left) * (bottom - top));
  };
  EXPECT_LT(black_share(kEmptyFrom + 8, 0, fill_from(kHeight) - 8, kHeight), 0.01);
  EXPECT_GT(black_share(folio.left, folio.top, folio.right, folio.bottom), 0.2);
}

// A book page photographed at 150 dpi whose paper falls into the shadow of the gutter along its right edge. The
// thresholds found among the lines once spread into the shadow, whose paper lies below them, and painted it black,
// in stretches that the engines read as letters. The shadow stays white and the lines keep their ink.
TEST_F(Binarizers, TheShadowOfAGutterStaysWhite) {
  constexpr int kDpi = 150, kWidth = 640, kHeight = 448, kPaper = 215, kInk = 50, kShadowFrom = 500;
  constexpr double kDeepestShade = 0.3;  // of the paper's light, at the fold
  PagePainter painter(kWidth, kHeight, kDpi);
  std::vector<RECT> lines;
  for (int baseline = 60; baseline < kHeight - 40; baseline += 30) {
    lines.push_back(painter.Line(40, baseline, "the gutter of a bound book casts its shadow"));
  }
  Picture scan = Blurred(painter.Pixels());
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double depth = std::max(0, x - kShadowFrom) / static_cast<double>(kWidth - kShadowFrom);
      const double shade = 1 - kDeepestShade * depth * depth;
      scan.At(x, y) = static_cast<uint8_t>(shade * (kInk + scan.At(x, y) * (kPaper - kInk) / 255));
    }
  }
  scan = WithNoise(scan, 3);
  CImage result;
  ASSERT_EQ(BinarizeByMethod(ToImage(scan, 8, kDpi).get(), kMethodByTradeOff, 50, 0, RE_YES, {}, &result), REC_OK);
  const Picture found = ToPicture(result);
  ASSERT_EQ(found.width, 2 * kWidth);
  const auto black_share = [&](const RECT& area) {
    int black = 0;
    for (int y = 2 * area.top; y < 2 * area.bottom; ++y) {
      for (int x = 2 * area.left; x < 2 * area.right; ++x) black += found.At(x, y) < 128;
    }
    return static_cast<double>(black) / (4 * Width(area) * Height(area));
  };
  int text_right = 0;
  for (const RECT& line : lines) text_right = std::max<int>(text_right, line.right);
  ASSERT_LT(text_right + 16, kShadowFrom);
  EXPECT_LT(black_share({text_right + 16, 0, kWidth, kHeight}), 0.01);
  for (const RECT& line : lines) EXPECT_GT(black_share(line), 0.1);
}

// A cell's gray histogram: for each tone, its level and its share of the cell's 4096 pixels, spread evenly over the
// levels within 5 of it, as the noise of a scan spreads a tint.
LevelHistogram TonesOf(std::initializer_list<std::pair<int, int>> tones) {
  LevelHistogram histogram{};
  for (const auto& [level, sixteenths] : tones) {
    for (int spread = -5; spread <= 5; ++spread) histogram[level + spread] += 4096 * sixteenths / 16 / 11;
  }
  return histogram;
}

// Light print on the page's paper beside dark print or a dark plate: its cells are not clearly enough separated to be
// accepted, and the cut handed on to them, of the dark print or of the plate, lies below both their range and their
// print. They are cut between their own classes instead, in either of the last phases and whether or not they already
// hold such a cut. A cut within their range, or one that still lies above their print, is handed on as before, and so
// is any cut offered to a cell whose paper is not most of it (at a plate's edge) or not the page's paper, to a cell
// on a grainy sheet whose bare cells part nearly as far by their grain, and to one that holds the edge of a light
// screen whose inside lies beside it.
TEST(MapDecisions, LightPrintIsNotCutBelowItsInk) {
  constexpr int kInk = 190, kPaper = 245, kDarkCut = 111, kPlate = 215, kGrain = 36;
  struct Case {
    int own, offered, offered_ground;
    std::initializer_list<std::pair<int, int>> tones;
    int page_paper, kept;
    int grain = 0;
    bool beside_a_light_ground = false;
  };
  const std::initializer_list<std::pair<int, int>> light_print = {
      {kInk - 25, 1}, {kInk - 10, 1}, {kInk + 5, 1}, {kInk + 20, 1}, {kPaper, 12}};
  const std::initializer_list<std::pair<int, int>> tint_edge = {{kInk, 4}, {kPaper, 12}};
  const Case cases[] = {{kNoLevel, kDarkCut, kPaper, light_print, kPaper, 217},
                        {kDarkCut, kDarkCut + 1, kPaper, light_print, kPaper, 217},
                        {kNoLevel, 205, kPaper, light_print, kPaper, 205},
                        {kNoLevel, 196, kPaper, light_print, kPaper, 196},
                        {kNoLevel, kDarkCut, kPlate, light_print, kPaper, 217},
                        {kNoLevel, kDarkCut, kPlate, tint_edge, kPaper, kDarkCut},
                        {kNoLevel, kDarkCut, kPaper, tint_edge, kPaper, 217},
                        {kNoLevel, kDarkCut, kPaper, {{kInk, 5}, {kPlate - 10, 4}, {kPaper, 7}}, kPaper, kDarkCut},
                        {kNoLevel, kDarkCut, kPaper, light_print, kPlate, kDarkCut},
                        {kNoLevel, kDarkCut, kPaper, light_print, kPaper, kDarkCut, kGrain},
                        {kNoLevel, kDarkCut, kPaper, light_print, kPaper, kDarkCut, 0, true}};
  for (const SpreadPhase phase : {SpreadPhase::kForward, SpreadPhase::kBackward}) {
    for (const Case& c : cases) {
      cinf3 cell{.bgLight = true,
                 .flags = c.own == kNoLevel ? cinf3::kUndecided : cinf3::kCopied,
                 .grayHist = TonesOf(c.tones),
                 .meanLow = kInk,
                 .meanHigh = kPaper,
                 .run = {198, 223},
                 .chosenThr = c.own,
                 .mode = kPaper};
      const cinf3 neighbour{.flags = cinf3::kDecided, .chosenThr = c.offered, .mode = c.offered_ground};
      GBinTakeFromNeighbour(phase, cell, neighbour, {.paper = c.page_paper, .paper_grain = c.grain},
                            c.beside_a_light_ground);
      EXPECT_EQ(cell.chosenThr, c.kept) << c.own << " " << c.offered << " " << c.offered_ground << " " << c.page_paper
                                        << " " << c.grain << " " << c.beside_a_light_ground;
    }
  }
}

// A cell of the page's paper through which a rule runs, as the lower rule of a plate's frame, with a light caption
// beside the rule: two inks, for which its edges found no range. Of two cuts offered, it keeps the higher, which keeps
// the caption, whichever it holds first. A cell of the rule alone, whose slopes are few beside its ink, a cell of a
// light screen's dots, which holds no dark ink, and a cell that found a range of its own take the cut that the usual
// rules give. Every cell's lighter pixels are taken here for strokes of their own; which are is tested below.
TEST(MapDecisions, ACellOfARuleAndLightPrintKeepsTheCutAboveTheLightPrint) {
  constexpr int kRule = 44, kCaption = 170, kPaper = 246, kLow = 77, kHigh = 196;
  struct Case {
    std::initializer_list<std::pair<int, int>> tones;
    int dark;
    LevelRange run;
    int own, offered, kept;
  };
  const std::initializer_list<std::pair<int, int>> two_inks = {{kRule, 1}, {kCaption, 2}, {kPaper, 13}};
  const std::initializer_list<std::pair<int, int>> rule = {{kRule, 1}, {kPaper, 15}};
  const std::initializer_list<std::pair<int, int>> light_dots = {{kLow - 10, 1}, {kCaption, 3}, {kPaper, 12}};
  const Case cases[] = {{two_inks, kRule, {}, kHigh, kLow, kHigh},
                        {two_inks, kRule, {}, kLow, kHigh, kHigh},
                        {rule, kRule, {}, kHigh, kLow, kLow},
                        {light_dots, kCaption - 10, {}, kHigh, kLow, kLow},
                        {two_inks, kRule, {200, 223}, kHigh, kLow, kLow}};
  for (const SpreadPhase phase : {SpreadPhase::kForward, SpreadPhase::kBackward}) {
    for (const Case& c : cases) {
      cinf3 cell{.thr = kPaper - 1,
                 .bgLight = true,
                 .flags = cinf3::kCopied,
                 .grayHist = TonesOf(c.tones),
                 .meanLow = c.dark,
                 .meanHigh = kPaper - 2,
                 .run = c.run,
                 .chosenThr = c.own,
                 .mode = kPaper};
      for (int level = 0; level < kPaper - kPaperNoise; ++level) {
        cell.strokesAbove[level] =
            GBinHistSumTo(cell.grayHist, kPaper - kPaperNoise) - GBinHistSumTo(cell.grayHist, level);
      }
      const cinf3 neighbour{.flags = cinf3::kDecided, .chosenThr = c.offered, .mode = kPaper};
      GBinTakeFromNeighbour(phase, cell, neighbour, {.paper = kPaper}, false);
      EXPECT_EQ(cell.chosenThr, c.kept) << c.own << " " << c.offered << " " << c.dark << " " << c.run.low;
    }
  }
}

// A map of one cell of light paper, the whole of `scan`, with the gray histogram of its pixels and the means of its
// ink and its paper.
CellMap OnePaperCell(const Picture& scan, int paper, int ink) {
  CellMap map(scan.width, scan.height);
  cinf3& cell = map.cells[0];
  for (const uint8_t level : scan.pixels) ++cell.grayHist[level];
  cell.bgLight = true;
  cell.mode = paper;
  cell.meanLow = ink;
  cell.meanHigh = paper;
  return map;
}

// Cells of the page's paper, drawn and blurred as a scan blurs them, through which a dark rule runs, as the frame of a
// plate, beside lighter pixels: the strokes of a light caption, a light gray rule, or the black dots, gray for the
// blur, of a light rule dithered to black and white. Each holds more pixels between a dark cut and a light one than
// below the dark, so both cuts are offered in turn. The caption's strokes and the gray rule, pieces of their own apart
// from the dark ink, keep the light cut; the dots, each too small for a piece of a stroke, take the dark one, which
// leaves them white.
TEST(MapDecisions, OnlyTheStrokesOfALighterInkKeepTheCutAboveThem) {
  constexpr int kSize = kMapCellSize, kPaper = 245, kInk = 40, kLight = 170, kLow = 77, kHigh = 200;
  constexpr int kRuleRows = 4, kTop = 16, kBottom = 40, kDotPitch = 6;
  enum class Beside { kCaption, kGrayRule, kDots };
  for (const Beside beside : {Beside::kCaption, Beside::kGrayRule, Beside::kDots}) {
    Picture drawn(kSize, kSize, kPaper);
    for (int y = 0; y < kRuleRows; ++y) {
      for (int x = 0; x < kSize; ++x) drawn.At(x, y) = kInk;
    }
    // The dots fill more rows: each holds few pixels.
    const int bottom = beside == Beside::kDots ? kSize - 2 : kBottom;
    for (int y = kTop; y < bottom; ++y) {
      for (int x = 0; x < kSize; ++x) {
        switch (beside) {
          case Beside::kCaption:  // stems three pixels wide, joined in pairs at the top as in an n
            if (x % 12 < 3 || (x % 12 >= 6 && x % 12 < 9) || (y < kTop + 3 && x % 12 < 9)) drawn.At(x, y) = kLight;
            break;
          case Beside::kGrayRule:
            if (y < kTop + kRuleRows) drawn.At(x, y) = kLight;
            break;
          case Beside::kDots:
            if (x % kDotPitch < 2 && y % kDotPitch < 2) drawn.At(x, y) = kInk;
            break;
        }
      }
    }
    const Picture scan = Blurred(drawn);
    CellMap map = OnePaperCell(scan, kPaper, kInk);
    cinf3& cell = map.cells[0];
    const int below = GBinHistSumTo(cell.grayHist, kLow);
    ASSERT_GT(GBinHistSumTo(cell.grayHist, kHigh) - below, below) << static_cast<int>(beside);
    FindLightStrokes(map, *ToImage(scan, 8));
    // The dots give up a light cut they hold; whether they take one offered is for the usual rules.
    const bool strokes = beside != Beside::kDots;
    const int kept = strokes ? kHigh : kLow;
    for (const auto& [own, offered] : {std::pair(kHigh, kLow), std::pair(kLow, kHigh)}) {
      if (!strokes && own == kLow) continue;
      cinf3 taking = cell;
      taking.thr = kPaper - 1;
      taking.flags = cinf3::kCopied;
      taking.chosenThr = own;
      const cinf3 neighbour{.flags = cinf3::kDecided, .chosenThr = offered, .mode = kPaper};
      GBinTakeFromNeighbour(SpreadPhase::kBackward, taking, neighbour, {.paper = kPaper}, false);
      EXPECT_EQ(taking.chosenThr, kept) << static_cast<int>(beside) << " " << own;
    }
  }
}

// The strokes above each level of a cell against a naive count: the pixels within the paper's noise whose darkest
// neighbour (the pixel itself and the eight around it) is at that level or lighter, joined into pieces by their eight
// neighbours, each piece of 24 pixels or more counted whole. Blobs of ink of many grays, on paper, blurred.
TEST(MapDecisions, TheStrokesAboveEachLevelAreThePiecesOfTheLighterPixels) {
  constexpr int kSize = kMapCellSize, kPaper = 245, kInk = 40, kFewestStrokePixels = 24;
  std::mt19937 random(150);
  for (int round = 0; round < 3; ++round) {
    Picture drawn(kSize, kSize, kPaper);
    for (int blob = 0; blob < 14; ++blob) {
      const int left = static_cast<int>(random() % kSize), top = static_cast<int>(random() % kSize);
      const int width = 1 + static_cast<int>(random() % 9), height = 1 + static_cast<int>(random() % 9);
      const auto level = static_cast<uint8_t>(blob == 0 ? kInk : 60 + random() % 150);
      for (int y = top; y < std::min(top + height, kSize); ++y) {
        for (int x = left; x < std::min(left + width, kSize); ++x) drawn.At(x, y) = level;
      }
    }
    const Picture scan = Blurred(drawn);
    CellMap map = OnePaperCell(scan, kPaper, kInk);
    cinf3& cell = map.cells[0];
    FindLightStrokes(map, *ToImage(scan, 8));
    const auto darkest_near = [&](int x, int y) {
      int darkest = kTopLevel;
      for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, kSize - 1); ++ny) {
        for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, kSize - 1); ++nx)
          darkest = std::min<int>(darkest, scan.At(nx, ny));
      }
      return darkest;
    };
    for (int level = 1; level <= kTopLevel; ++level) {
      const auto in = [&](int x, int y) {
        return scan.At(x, y) <= kPaper - kPaperNoise && darkest_near(x, y) >= level;
      };
      std::vector<bool> seen(static_cast<size_t>(kSize) * kSize);
      int strokes = 0;
      for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
          if (seen[y * kSize + x] || !in(x, y)) continue;
          std::vector<POINT> piece{{x, y}};
          seen[y * kSize + x] = true;
          for (size_t next = 0; next < piece.size(); ++next) {
            const POINT at = piece[next];
            for (int ny = std::max<int>(at.y - 1, 0); ny <= std::min<int>(at.y + 1, kSize - 1); ++ny) {
              for (int nx = std::max<int>(at.x - 1, 0); nx <= std::min<int>(at.x + 1, kSize - 1); ++nx) {
                if (seen[ny * kSize + nx] || !in(nx, ny)) continue;
                seen[ny * kSize + nx] = true;
                piece.push_back({nx, ny});
              }
            }
          }
          if (static_cast<int>(piece.size()) >= kFewestStrokePixels) strokes += static_cast<int>(piece.size());
        }
      }
      ASSERT_EQ(cell.strokesAbove[level - 1], strokes) << "round " << round << ", level " << level;
    }
  }
}

// A cell of the page's paper, drawn and blurred as a scan blurs them, that holds the foot of a plate, its dark frame
// and a light caption set close under it: its edges found it a range between the frame and the plate, which ends a
// tone short of its paper, and a cut within it that leaves the caption white. The cell of print under it, decided,
// offers a higher cut. The caption's strokes, pieces of their own apart from the darker inks, take it; the specks of a
// screen's dots, too small for strokes, keep the low cut, and so does a cell whose range reaches up to its paper's
// noise, as print's does, and one offered a cut within its paper's noise.
TEST(MapDecisions, ACellOfAFrameAndALightCaptionTakesTheCutAboveTheCaption) {
  constexpr int kSize = kMapCellSize, kPaper = 245, kPlate = 125, kInk = 40, kLight = 165;
  constexpr int kOwn = 150, kOffered = 196, kFrameTop = 20, kFrameRows = 4, kTop = 30, kBottom = 50, kDotPitch = 6;
  constexpr LevelRange kShortRange{72, 159}, kRangeOfPrint{72, 221};
  struct Case {
    bool caption;
    LevelRange range;
    int offered;
    int kept;
  };
  const Case cases[] = {
      {true, kShortRange, kOffered, kOffered},
      {false, kShortRange, kOffered, kOwn},
      {true, kRangeOfPrint, kOffered, kOwn},
      {true, kShortRange, kPaper - kPaperNoise / 2, kOwn},
  };
  for (const Case& c : cases) {
    Picture drawn(kSize, 2 * kSize, kPaper);
    for (int y = 0; y < kFrameTop + kFrameRows; ++y) {
      for (int x = 0; x < kSize; ++x) drawn.At(x, y) = y < kFrameTop ? kPlate : kInk;
    }
    for (int y = kTop; y < kBottom; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const bool stroke = x % 12 < 3 || (x % 12 >= 6 && x % 12 < 9) || (y < kTop + 3 && x % 12 < 9);
        const bool dot = x % kDotPitch == 0 && y % kDotPitch == 0;
        if (c.caption ? stroke : dot) drawn.At(x, y) = c.caption ? kLight : kInk;
      }
    }
    const Picture scan = Blurred(drawn);
    CellMap map(kSize, 2 * kSize);
    cinf3& cell = map.cells[0];
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) ++cell.grayHist[scan.At(x, y)];
    }
    cell.bgLight = true;
    cell.mode = kPaper;
    cell.meanLow = kPlate;
    cell.meanHigh = kPaper;
    cell.run = c.range;
    cell.flags = cinf3::kFromQuarters;
    cell.chosenThr = kOwn;
    map.cells[1] = {.bgLight = true,
                    .flags = cinf3::kDecided,
                    .meanLow = kInk,
                    .meanHigh = kPaper,
                    .run = kRangeOfPrint,
                    .chosenThr = c.offered,
                    .mode = kPaper};
    FindLightStrokes(map, *ToImage(scan, 8));
    RaiseCutsOverLighterInk(map);
    EXPECT_EQ(map.cells[0].chosenThr, c.kept) << c.caption << " " << c.range.high << " " << c.offered;
  }
}

// A map of cells of bare light paper.
CellMap MapOfPaper(int columns, int rows, int paper) {
  CellMap map;
  map.columns = columns;
  map.cells.resize(static_cast<size_t>(columns) * rows);
  for (cinf3& cell : map.cells) {
    cell.bgLight = true;
    cell.grayHist = TonesOf({{paper, 16}});
    cell.meanLow = cell.meanHigh = cell.mode = paper;
  }
  return map;
}

// The cells of a line of a light caption on gray paper, blurred by the scan, beside the cell of the caption's line
// above, which found its own cut: a few of their pixels lie in the strokes' even tone, more on the slopes from the
// strokes to the paper, and most in the paper, whose noise reaches near that cut. The cut is refused as one that
// would speckle the paper; left without a cut, the caption would take the page's one threshold, below all of its
// ink. It is cut between its own classes instead, in the range that its edges found.
TEST(MapDecisions, ALightCaptionRefusedEveryCutIsCutBetweenItsOwnClasses) {
  constexpr int kStrokes = 199, kPaper = 239, kSlopePixels = 12, kCaptionCut = 218, kInk = 40;
  LevelHistogram caption = TonesOf({{kStrokes, 1}, {kPaper, 14}});
  for (int level = kStrokes + 6; level < kPaper - 5; ++level) caption[level] += kSlopePixels;
  ASSERT_TRUE(SpecklesATone({.grayHist = caption}, kCaptionCut));
  CellMap map = MapOfPaper(3, 2, kPaper);
  for (const int line : {0, 1, 2}) {
    cinf3& cell = map.cells[line];
    cell.grayHist = caption;
    cell.meanLow = kStrokes - 2;
    cell.meanHigh = kPaper - 1;
    cell.run = {204, 220};
    // The profiles of the strokes' edges turn all over the slopes: too often for a cut there to pass as a neighbour's.
    for (int level = cell.run.low; level <= cell.run.high; ++level) cell.activity[level] = kTooActive;
  }
  map.cells[0].flags = cinf3::kDecided;
  map.cells[0].chosenThr = kCaptionCut;
  // The page's black print, whose cells are still to find their cut.
  cinf3& print = map.cells[5];
  print.grayHist = TonesOf({{kInk + 10, 3}, {kPaper, 13}});
  print.meanLow = kInk;
  GBinCheckThrNO(map);
  for (const int line : {1, 2}) EXPECT_EQ(map.cells[line].chosenThr, (kStrokes - 2 + kPaper - 1) / 2) << line;
}

// A cell of the page's paper that holds the top edge of a screen or a plate below black print, in a column of cells
// between bare paper: the black print's cut is handed down to it. Where the screen is light, its inside is cut below
// its dots and stays white, and so does its edge, which a cut between its own classes would turn into a black strip;
// the edge of a dark plate, which the plate's own cut paints black, may hold a light caption, and is cut between its
// own classes.
TEST(MapDecisions, TheEdgeOfALightScreenIsCutAsItsInside) {
  constexpr int kPaper = 245, kInk = 40, kDarkCut = 111, kLightScreen = 208, kDarkPlate = 63;
  for (const int ground : {kLightScreen, kDarkPlate}) {
    CellMap map = MapOfPaper(3, 3, kPaper);
    cinf3 &print = map.cells[1], &edge = map.cells[4], &inside = map.cells[7];
    print = {.bgLight = true, .flags = cinf3::kDecided, .meanLow = kInk, .meanHigh = kPaper, .chosenThr = kDarkCut};
    print.grayHist = TonesOf({{kInk + 10, 3}, {kPaper, 13}});
    print.mode = kPaper;
    const int dark = ground == kLightScreen ? kLightScreen : kDarkPlate + 12;
    edge = {.bgLight = true, .meanLow = dark, .meanHigh = kPaper, .run = {dark + 10, 235}, .mode = kPaper};
    edge.grayHist = TonesOf({{dark, 4}, {kPaper, 12}});
    inside = {.bgLight = ground == kLightScreen, .meanLow = ground, .meanHigh = ground, .mode = ground};
    inside.grayHist = TonesOf({{ground, 16}});
    GBinCheckThrNO(map);
    if (ground == kLightScreen) {
      EXPECT_EQ(edge.chosenThr, kDarkCut);
    } else {
      EXPECT_GT(edge.chosenThr, kDarkPlate + 12);
    }
  }
}

// The cells of a band of mid-gray tint that hold no print, and those of the paper along its edges, take the band's cut
// from a cell that holds white print on it, whose most frequent level is the tint; a threshold from the paper beside
// the band that falls within the tint's noise is refused, as it would speckle it, and a cut of the tint, once taken, is
// kept against one that would leave it white. Without a tint of the cell's own, a threshold above its paper is still
// refused, and so is one that would paint black a tint that holds black print.
TEST(MapDecisions, ABandOfTintIsCutAlikeAllAlong) {
  constexpr int kTint = 130, kPaper = 242, kBandCut = 190, kPrintCut = kTint + 3, kLowCut = 110;
  constexpr int kLightTint = 170, kLightCut = 215;
  struct Case {
    const char* name;
    std::initializer_list<std::pair<int, int>> tones;
    int own, offered, source_mode, kept;
  };
  const Case cases[] = {
      {"inside the band", {{kTint, 16}}, kNoLevel, kBandCut, kTint, kBandCut},
      {"inside the band, from the paper", {{kTint, 16}}, kNoLevel, kBandCut, kPaper, kNoLevel},
      {"its edge", {{kTint, 4}, {kPaper, 12}}, kNoLevel, kBandCut, kTint, kBandCut},
      {"its edge, cut in its noise", {{kTint, 4}, {kPaper, 12}}, kNoLevel, kPrintCut, kPaper, kNoLevel},
      {"its edge, cut white", {{kTint, 4}, {kPaper, 12}}, kLowCut, kBandCut, kTint, kBandCut},
      {"its edge, once cut", {{kTint, 4}, {kPaper, 12}}, kBandCut, kLowCut, kPaper, kBandCut},
      {"paper", {{kPaper, 16}}, kNoLevel, kPaper, kTint, kNoLevel},
      {"inside a light box", {{kLightTint, 16}}, kNoLevel, kLightCut, kLightTint, kNoLevel},
  };
  // The light box holds black print in cells of its own, which found thresholds below it.
  PrintLevels print;
  print.black_print_on[kLightTint] = 4;
  for (const Case& c : cases) {
    for (const SpreadPhase phase : {SpreadPhase::kForward, SpreadPhase::kBackward}) {
      cinf3 cell{.bgLight = true, .flags = c.own == kNoLevel ? cinf3::kUndecided : cinf3::kDecided};
      cell.grayHist = TonesOf(c.tones);
      cell.mode = GBinHistArgMax(cell.grayHist);
      LevelHistogram variances;
      const OtsuSplit split = GBinOtsu(cell.grayHist, variances);
      std::tie(cell.meanLow, cell.meanHigh) = std::pair(split.low_mean, split.high_mean);
      cell.chosenThr = c.own;
      if (c.own != kNoLevel) cell.thr = kTint;
      const cinf3 neighbour{.flags = cinf3::kDecided, .chosenThr = c.offered, .mode = c.source_mode};
      GBinTakeFromNeighbour(phase, cell, neighbour, print);
      EXPECT_EQ(cell.chosenThr, c.kept) << c.name;
    }
  }
}

// A cell wholly within a dark screened band that holds white print elsewhere, and no threshold of its own: its two
// classes are the screen's dark dots and its lighter ground, neither of them paper. The band is cut black there as
// all along it, above both tones; halfway between them would cut the screen into a checker of specks.
TEST(MapDecisions, ACellWithinADarkScreenIsCutAboveBothItsTones) {
  constexpr int kDots = 40, kGround = 75, kInk = 20, kPaper = 245;
  CellMap map;
  map.columns = 2;
  map.cells.resize(2);
  cinf3& print = map.cells[0];
  print = {.bgLight = true, .flags = cinf3::kDecided, .meanLow = kInk, .meanHigh = kPaper, .chosenThr = 180};
  print.mode = kPaper;
  print.grayHist = TonesOf({{kInk, 2}, {kPaper, 14}});
  print.thr = print.chosenThr;
  cinf3& screen = map.cells[1];
  screen.grayHist = TonesOf({{kDots, 6}, {kGround, 10}});
  screen.mode = GBinHistArgMax(screen.grayHist);
  LevelHistogram variances;
  const OtsuSplit split = GBinOtsu(screen.grayHist, variances);
  std::tie(screen.meanLow, screen.meanHigh) = std::pair(split.low_mean, split.high_mean);
  screen.bgLight = true;
  ASSERT_TRUE(HoldsTint(screen));
  KeepPaperCellsWhite(map, *ToImage(Picture(2 * kMapCellSize, kMapCellSize, kPaper), 8), 128);
  EXPECT_GT(screen.thr, kGround + kPaperNoise);
  EXPECT_LT(screen.thr, kPaper - kPaperNoise);
}

// A cell of print on light paper under a plate's cell, whose dark class is its majority and whose cut lies at the
// plate's tones, keeps its own cut up to their border only where nothing of the plate reaches into its half towards
// it: a light caption set close under the plate does; the plate's smooth tone or its screen dots spilling over the
// border, and dark print, which both cuts take alike, keep the blend.
TEST(MapDecisions, PrintUnderAPlateKeepsItsOwnCutWhereThePlateEnds) {
  constexpr int kCell = kMapCellSize, kPaper = 240, kPlateCut = 60;
  struct Case {
    const char* name;
    int first_line, last_line;  // of the print cell, that the mark fills
    uint8_t tone;
    bool dotted;
    bool kept_apart;
  };
  const Case cases[] = {{"light caption", 6, 20, 170, true, true},
                        {"smooth plate spilling over", 0, 5, 140, false, false},
                        {"screen dots spilling over", 0, 5, 45, true, false},
                        {"dark print", 6, 20, 40, true, false}};
  for (const Case& c : cases) {
    CellMap map;
    map.columns = 1;
    map.cells.resize(2);
    cinf3& plate = map.cells[0];
    plate = {.bgLight = false, .flags = cinf3::kDecided, .meanLow = kPaper, .meanHigh = 140, .chosenThr = kPlateCut};
    plate.thr = kPlateCut;
    cinf3& print = map.cells[1];
    print = {.bgLight = true, .flags = cinf3::kDecided, .meanLow = 170, .meanHigh = kPaper, .chosenThr = 214};
    print.mode = kPaper;
    print.grayHist = TonesOf({{170, 2}, {kPaper, 14}});
    print.thr = print.chosenThr;
    Picture page(kCell, 2 * kCell, kPaper);
    for (int y = 0; y < kCell - 8; ++y) std::fill_n(&page.At(0, y), kCell, 140);
    for (int y = kCell + c.first_line; y <= kCell + c.last_line; ++y) {
      for (int x = 0; x < kCell; ++x) {
        if (!c.dotted || x % 4 < 2) page.At(x, y) = c.tone;
      }
    }
    const std::vector<int> sides = SidesKeptApart(map, *ToImage(page, 8));
    EXPECT_EQ(sides[0], 0) << c.name;
    EXPECT_EQ(sides[1], c.kept_apart ? kApartAbove : 0) << c.name;
  }
}

// A page scanned in gray at 200 dpi with a band of mid-gray tint under a heading in white print, an empty band of a
// dark tint, and a box of light tint under black print. The cells of the headed band beyond the heading were once
// left to the page's threshold, which speckled them, and the empty band's edges were cut within its noise or black
// beside its white inside, in strips that were read as letters. Each band is now cut alike all over, the heading keeps
// its white letters, and the light box and its edges stay white.
TEST_F(Binarizers, TintedBandsAreCutAlikeAllOver) {
  constexpr int kDpi = 200, kWidth = 1280, kHeight = 640, kMidTint = 130, kDarkTint = 84, kLightTint = 215;
  PagePainter painter(kWidth, kHeight, kDpi);
  const TextStyle body{.points = 10.5};
  const RECT headed{40, 40, kWidth - 40, 105};
  painter.Fill(headed, kMidTint);
  const RECT heading = painter.Line(60, 82, "Claim spring volunteer minutes", {.points = 12, .gray = 255});
  std::vector<RECT> lines;
  for (int baseline = 150; baseline < 260; baseline += 40) lines.push_back(painter.Line(60, baseline, Prose(12), body));
  const RECT empty{40, 290, kWidth - 40, 329};
  painter.Fill(empty, kDarkTint);
  const RECT box{40, 370, 900, 560};
  painter.Fill(box, kLightTint);
  for (int baseline = 410; baseline < 550; baseline += 40) {
    lines.push_back(painter.Line(60, baseline, Prose(8, baseline), body));
  }
  Picture scan = Blurred(painter.Pixels());
  for (uint8_t& pixel : scan.pixels) pixel = static_cast<uint8_t>(pixel * 9 / 10 + 15);
  scan = WithNoise(scan, 7);
  CImage result;
  ASSERT_EQ(BinarizeByMethod(ToImage(scan, 8, kDpi).get(), kMethodByTradeOff, 50, 0, RE_YES, {}, &result), REC_OK);
  const Picture found = ToPicture(result);
  ASSERT_EQ(found.width, 2 * kWidth);
  const auto black_share = [&](int left, int top, int right, int bottom) {
    int black = 0;
    for (int y = 2 * top; y < 2 * bottom; ++y) {
      for (int x = 2 * left; x < 2 * right; ++x) black += found.At(x, y) < 128;
    }
    return static_cast<double>(black) / (4 * (right - left) * (bottom - top));
  };
  EXPECT_GT(black_share(heading.right + 20, headed.top + 3, headed.right - 3, headed.bottom - 3), 0.97);
  EXPECT_LT(black_share(heading.left, heading.top, heading.right, heading.bottom), 0.8);
  // Row by row, the empty band is black or white, not speckled.
  for (int y = empty.top + 2; y < empty.bottom - 2; y += 2) {
    const double share = black_share(empty.left + 3, y, empty.right - 3, y + 2);
    EXPECT_TRUE(share < 0.03 || share > 0.97) << y << " " << share;
  }
  EXPECT_LT(black_share(box.left - 6, box.top - 6, box.right + 6, box.top + 12), 0.01);
  EXPECT_LT(black_share(box.left - 6, box.bottom - 12, box.right + 6, box.bottom + 6), 0.01);
  for (const RECT& line : lines) EXPECT_GT(black_share(line.left, line.top, line.right, line.bottom), 0.1);
}

// A page scanned in gray at 300 dpi whose table head and one-word label lie on a 30 % ordered dither, which the scan
// smoothed into a lattice of grays that never reaches the paper's white nor the ink's black, under a heading in light
// gray print. The cells of the dither beside the words and under the rule found thresholds among its levels, and the
// converter cut its dots out one by one, a grid that was read as a line of stops. The dither is now white, the words
// on it keep their strokes, and so does the light heading, whose strokes are dark all across their cores.
TEST_F(Binarizers, ALightDitherSmoothedToGrayStaysWhite) {
  constexpr int kDpi = 300, kWidth = 1600, kHeight = 700, kLightPrint = 120;
  constexpr std::array<std::array<int, 4>, 4> kBayer = {{{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}}};
  constexpr int kDitherDarkness = 30;  // per cent
  PagePainter painter(kWidth, kHeight, kDpi);
  const TextStyle body{.points = 10};
  std::vector<RECT> words;
  words.push_back(painter.Line(60, 80, "Lighthouse keepers logbook", {.points = 14, .gray = kLightPrint}));
  for (int baseline = 160; baseline < 300; baseline += 50) words.push_back(painter.Line(60, baseline, Prose(9), body));
  const RECT head{40, 330, kWidth - 40, 392}, label{40, 470, 300, 532};
  for (const auto& [word, left, baseline] :
       {std::tuple("Month", 60, 375), std::tuple("Ships", 700, 375), std::tuple("Summary", 70, 515)}) {
    words.push_back(painter.Line(left, baseline, word, body));
  }
  painter.Line(40, 640, Prose(12), body);
  Picture scan = painter.Pixels();
  for (const RECT& tint : {head, label}) {
    for (int y = tint.top; y < tint.bottom; ++y) {
      for (int x = tint.left; x < tint.right; ++x) {
        const bool dot = kBayer[y % 4][x % 4] * 100 < kDitherDarkness * 16;
        if (dot) scan.At(x, y) = 0;
      }
    }
  }
  for (int x = head.left; x < head.right; ++x) scan.At(x, head.bottom) = scan.At(x, head.bottom + 1) = 0;
  CImage result;
  GradientOutcome outcome;
  ASSERT_EQ(BinarizeByMethod(ToImage(WithNoise(Blurred(scan), 2), 8, kDpi).get(), kMethodByTradeOff, {}, {},
                             {.marks_white = true}, &result, outcome),
            REC_OK);
  const Picture found = ToPicture(result);
  const auto black_share = [&](const RECT& rect) {
    int black = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
      for (int x = rect.left; x < rect.right; ++x) black += found.At(x, y) < 128;
    }
    return static_cast<double>(black) / (Width(rect) * Height(rect));
  };
  const auto bare = [&](const RECT& tint) {
    int black = 0, pixels = 0;
    for (int y = tint.top + 2; y < tint.bottom - 2; ++y) {
      for (int x = tint.left + 2; x < tint.right - 2; ++x) {
        const bool near_word = std::ranges::any_of(words, [&](const RECT& word) {
          return x >= word.left - 4 && x < word.right + 4 && y >= word.top - 4 && y < word.bottom + 4;
        });
        if (near_word) continue;
        ++pixels;
        black += found.At(x, y) < 128;
      }
    }
    return static_cast<double>(black) / pixels;
  };
  EXPECT_LT(bare(head), 0.005);
  // The converter blends the label's cells with its own cut of the paper beside them, which leaves a few dots.
  EXPECT_LT(bare(label), 0.05);
  for (const RECT& word : words) EXPECT_GT(black_share(word), 0.1) << word.left << " " << word.top;
}

// A page printed at 300 dpi with a tint on a clustered-dot screen, scanned in gray at 150 dpi and read at twice its
// size. A sidebar on a 5 % tint of 100 lpi at 15 degrees: its dots are single pixels a few pixels apart, each a light
// gray pixel of its own in the scan. The squares in which a light screen holds some of its dots are measured in the
// scan's pixels: measured in those of the enlarged page, half of them held no dot, the cells found no screen, and
// their threshold cut every dot out, a grid read as lines of "ee". A table's head on a 15 % tint of 133 lpi at 45
// degrees, a band lower than a cell that straddles two rows of cells: its dots touch in the scan and, enlarged, join
// into a lattice whose bars run on as far as strokes do, taken for light print, and it never filled a cell, whose
// squares its band covers only in part; its dots were cut out, read as "=" and "©". Such a head on the sparse tint
// leaves a square of its band bare here and there, and neither filled nearly all of a cell. A sidebar on a 15 % tint of
// 150 lpi whose top and bottom edges leave less than half of their cells dotted: the strips held too few dots amid
// others to cover a screen, their dots joined into a lattice taken for light print, and they stood as lines of junk
// above and below the sidebar. The tints are now white, and their words keep their strokes.
TEST_F(Binarizers, ALightTintScannedSmallStaysWhite) {
  struct Case {
    const char* what;
    int lpi;
    double degrees;
    int percent;
    RECT tint;
    std::vector<int> baselines;  // of the lines within the tint
    int words_apart;             // each line's words set so far apart, as a table's head, or run on as prose
  };
  constexpr int kPrintDpi = 300, kWidth = 1400, kHeight = 500;
  const std::vector<Case> cases = {
      {"a sidebar on a sparse tint", 100, 15, 5, {60, 60, kWidth - 60, 380}, {130, 190, 250, 310}, 0},
      {"a table's head on a band of joined dots", 133, 45, 15, {60, 90, kWidth - 60, 156}, {136}, 330},
      {"a table's head on a sparse tint", 100, 15, 5, {60, 90, kWidth - 60, 156}, {136}, 330},
      {"a sidebar whose edges hold less than half of their cells",
       150,
       15,
       15,
       {60, 100, kWidth - 60, 340},
       {175, 235, 295},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PagePainter painter(kWidth, kHeight, kPrintDpi);
    const TextStyle body{.points = 11};
    std::vector<RECT> words;
    for (const int baseline : c.baselines) {
      if (c.words_apart == 0) {
        words.push_back(painter.Line(100, baseline, Prose(6), body));
        continue;
      }
      for (int x = 100; x < kWidth - 200; x += c.words_apart)
        words.push_back(painter.Line(x, baseline, Prose(1, x), body));
    }
    words.push_back(painter.Line(60, 460, Prose(8), body));
    Picture print = painter.Pixels();
    const double frequency = 2 * std::numbers::pi * c.lpi / kPrintDpi, angle = c.degrees * std::numbers::pi / 180;
    for (int y = c.tint.top; y < c.tint.bottom; ++y) {
      for (int x = c.tint.left; x < c.tint.right; ++x) {
        const double u = x * std::cos(angle) + y * std::sin(angle), v = -x * std::sin(angle) + y * std::cos(angle);
        const double spot = (std::cos(u * frequency) + std::cos(v * frequency)) / 4 + 0.5;
        if (c.percent / 100.0 > 1 - spot) print.At(x, y) = 0;
      }
    }
    const Picture found = BinarizedFromAHalfScan(print, kPrintDpi);
    ASSERT_EQ(found.width, kWidth);
    const auto near_word = [&](int x, int y) {
      return std::ranges::any_of(words, [&](const RECT& word) {
        return x >= word.left - 6 && x < word.right + 6 && y >= word.top - 6 && y < word.bottom + 6;
      });
    };
    int bare = 0, bare_black = 0;
    for (int y = c.tint.top + 4; y < c.tint.bottom - 4; ++y) {
      for (int x = c.tint.left + 4; x < c.tint.right - 4; ++x) {
        if (near_word(x, y)) continue;
        ++bare;
        bare_black += found.At(x, y) < 128;
      }
    }
    EXPECT_LT(static_cast<double>(bare_black) / bare, 0.005);
    for (const RECT& word : words) {
      int black = 0;
      for (int y = word.top; y < word.bottom; ++y) {
        for (int x = word.left; x < word.right; ++x) black += found.At(x, y) < 128;
      }
      EXPECT_GT(static_cast<double>(black) / (Width(word) * Height(word)), 0.1) << word.left << " " << word.top;
    }
  }
}

// Worn print scanned in gray at 150 dpi and read at twice its size: a patch of the ink faded to a mid gray runs
// through the words of a line, so that letters at its ends are half black, half gray. Cut near their paper, its strokes
// hold a few pixels amid others that look like a light screen's dots, and joined to the black halves they were not
// judged as strokes of their own: the cell was taken for a screen and cut below the faded ink, which was lost. A screen
// that the least share of such dots shows in a cell goes on in the cells beside; the faded print keeps its strokes.
TEST_F(Binarizers, FadedPrintAmidBlackPrintKeepsItsStrokes) {
  constexpr int kPrintDpi = 300, kWidth = 1400, kHeight = 420, kFaded = 120;
  const RECT patch = {430, 150, 900, 260};
  PagePainter painter(kWidth, kHeight, kPrintDpi);
  std::vector<RECT> lines;
  for (int baseline = 90; baseline < kHeight - 40; baseline += 55) {
    lines.push_back(painter.Line(60, baseline, Prose(7, baseline), {.font = "LiberationSerif-Regular", .points = 10}));
  }
  Picture print = painter.Pixels();
  for (int y = patch.top; y < patch.bottom; ++y) {
    for (int x = patch.left; x < patch.right; ++x) print.At(x, y) = 255 - (255 - print.At(x, y)) * (255 - kFaded) / 255;
  }
  print = WithNoise(Blurred(print), 6);
  const Picture found = BinarizedFromAHalfScan(print, kPrintDpi);
  ASSERT_EQ(found.width, kWidth);
  const Picture truth = painter.Pixels();
  int ink = 0, kept = 0;
  for (int y = patch.top + 8; y < patch.bottom - 8; ++y) {
    for (int x = patch.left + 8; x < patch.right - 8; ++x) {
      if (truth.At(x, y) >= 128) continue;
      ++ink;
      kept += found.At(x, y) < 128;
    }
  }
  ASSERT_GT(ink, 500);
  EXPECT_GT(static_cast<double>(kept) / ink, 0.8);
}

// A heading in a light gray whose descenders reach alone into the cells below it, which hold nothing else and take
// their threshold from the black print further down. The descenders' strokes are an even tone, as a tint is, but a
// threshold above them that leaves them whole is no cut in a tint's noise: they stay black, and "Gray" keeps its "y".
TEST_F(Binarizers, GrayDescendersInCellsOfTheirOwnKeepTheirStrokes) {
  constexpr int kWidth = 1536, kHeight = 768, kPaper = 235, kTone = 170, kBaseline = 254;
  PagePainter painter(kWidth, kHeight);
  PagePainter descenders(kWidth, kHeight);  // the heading alone, in black: the truth of its strokes
  const TextStyle heading{.font = "LiberationSerif-Bold", .points = 14.4, .gray = kTone};
  const std::string text = "Gray yoga gypsy jumpy";
  painter.Line(200, kBaseline, text, heading);
  descenders.Line(200, kBaseline, text, {.font = heading.font, .points = heading.points});
  for (int baseline = 370; baseline < kHeight - 40; baseline += 70) {
    painter.Line(200, baseline, Prose(9, baseline), {.points = 10});
  }
  Picture scan = painter.Pixels();
  for (uint8_t& pixel : scan.pixels) pixel = static_cast<uint8_t>(std::min<int>(pixel, kPaper));
  CImage result;
  GradientOutcome outcome;
  ASSERT_EQ(BinarizeByMethod(ToImage(WithNoise(scan, 3), 8).get(), kMethodByTradeOff, {}, {}, {.marks_white = true},
                             &result, outcome),
            REC_OK);
  const Picture found = ToPicture(result), &truth = descenders.Pixels();
  int strokes = 0, black = 0;
  for (int y = kBaseline + 6; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (truth.At(x, y) >= 64) continue;
      ++strokes;
      black += found.At(x, y) < 128;
    }
  }
  ASSERT_GT(strokes, 500);
  EXPECT_GT(black, strokes * 8 / 10);
}

// Marks that readers leave over a page of print, each about half as dark as the ink, which any reader sees through: a
// coffee cup's tide line around a faint wash, the ring of a rubber stamp, spots of foxing. The thresholds that the
// letters' edges give lie near the paper, above the marks' grays, and once painted the marks black across the words,
// joined to the letters. The marks stay white and the print keeps its strokes.
TEST_F(Binarizers, MarksLighterThanTheInkStayWhite) {
  constexpr int kWidth = 1024, kHeight = 768, kPaper = 225, kInk = 30;
  PagePainter painter(kWidth, kHeight);
  RECT print{};
  for (int baseline = 70; baseline < kHeight - 30; baseline += 62) {
    print = Union(print, painter.Line(30, baseline, "the marks of readers lie over these words"));
  }
  const Picture ink = Blurred(painter.Pixels());
  const auto clear_of_ink = [&](int x, int y) {
    for (int dy = -3; dy <= 3; ++dy) {
      for (int dx = -3; dx <= 3; ++dx) {
        if (ink.Contains(x + dx, y + dy) && ink.At(x + dx, y + dy) < 250) return false;
      }
    }
    return true;
  };
  const auto ring = [](double radius, double half_width) {
    return [=](int x, int y) {
      const double from_edge = std::hypot(x - 560.0, y - 400.0) - radius;
      return std::exp(-from_edge * from_edge / (2 * half_width * half_width));
    };
  };
  const auto spots = [](int x, int y) {
    double depth = 0;
    for (int i = 0; i < 24; ++i) {
      const double dx = x - (60 + i * 41), dy = y - (55 + i % 6 * 124), radius = 10 + i % 4 * 3;
      depth = std::max(depth, std::exp(-std::pow((dx * dx + dy * dy) / (radius * radius), 1.5)));
    }
    return depth;
  };
  struct Mark {
    const char* name;
    std::function<double(int, int)> depth;  // 1 where the mark is darkest
    int darkest;
    double wash = 1;  // the paper's light within the ring
  };
  const Mark marks[] = {{"tide line", ring(260, 9), 160, 0.92}, {"stamp", ring(180, 2.5), 140}, {"spots", spots, 150}};
  for (const Mark& mark : marks) {
    Picture scan = ink;
    std::vector<std::pair<int, int>> on_mark;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const double depth = mark.depth(x, y);
        const double inside = std::hypot(x - 560.0, y - 400.0) < 260 ? mark.wash : 1;
        const double light = inside * (1 - depth * (kPaper - mark.darkest) / kPaper);
        scan.At(x, y) = static_cast<uint8_t>(light * (kInk + ink.At(x, y) * (kPaper - kInk) / 255));
        // Beyond the print a mark joins no letter.
        if (depth > 0.8 && Contains(print, POINT{x, y}) && clear_of_ink(x, y)) on_mark.emplace_back(x, y);
      }
    }
    scan = WithNoise(scan, 3);
    CImage result;
    GradientOutcome outcome;
    ASSERT_EQ(
        BinarizeByMethod(ToImage(scan, 8).get(), kMethodByTradeOff, {}, {}, {.marks_white = true}, &result, outcome),
        REC_OK);
    const Picture found = ToPicture(result);
    ASSERT_GT(on_mark.size(), 200U) << mark.name;
    int black = 0;
    for (const auto& [x, y] : on_mark) black += found.At(x, y) < 128;
    EXPECT_LT(black, std::ssize(on_mark) / 10) << mark.name;
    EXPECT_GT(FMeasure(result, painter.Pixels()), 0.75) << mark.name;
  }
}

// The pixels of the strokes of a drawing in black, and how many of them are black in a binarized image.
struct StrokeCount {
  int strokes = 0;
  int black = 0;
};
StrokeCount CountStrokes(const Picture& truth, const Picture& found) {
  StrokeCount count;
  for (size_t i = 0; i < truth.pixels.size(); ++i) {
    count.strokes += truth.pixels[i] < 64;
    count.black += truth.pixels[i] < 64 && found.pixels[i] < 128;
  }
  return count;
}

// Headings, captions, links and whole words printed in mid-gray beside black body text. Their strokes hold even tones
// between the ink and the paper, as a mark does, but they stand apart from the black letters, parted from them by
// paper: they are print, and keep the strokes that the edges give, as they do where marks are not looked for.
TEST_F(Binarizers, GrayPrintBesideBlackPrintKeepsItsStrokes) {
  constexpr int kWidth = 1024, kHeight = 640, kPaper = 235, kInk = 20;
  for (const int tone : {96, 110, 130, 150, 170}) {
    // The drawn gray, put between the ink and the paper below, gives the gray words this tone.
    const auto gray = static_cast<uint8_t>((tone - kInk) * 255 / (kPaper - kInk));
    PagePainter painter(kWidth, kHeight);
    PagePainter gray_words(kWidth, kHeight);  // the gray words alone, in black: their truth
    const auto words = [&](int baseline, const std::vector<std::string>& texts, int first_gray, TextStyle style) {
      int left = 30;
      for (size_t i = 0; i < texts.size(); ++i) {
        const bool in_gray = i % 2 == static_cast<size_t>(first_gray) || first_gray > 1;
        TextStyle drawn = style;
        drawn.gray = in_gray ? gray : 0;
        painter.Line(left, baseline, texts[i], drawn);
        if (in_gray) gray_words.Line(left, baseline, texts[i], style);
        left += painter.TextWidth(texts[i] + " ", style);
      }
    };
    const std::vector<std::string> line{"boxes", "of", "jumps", "the", "quick", "brown", "fox", "seven", "wizards"};
    words(70, {"Gray", "heading", "text"}, 2, {.points = 16});
    for (int row = 0, baseline = 130; baseline < kHeight - 30; ++row, baseline += 55) {
      // black lines, gray words among black ones, and whole gray lines
      words(baseline, line, row % 3 == 0 ? -1 : row % 3 == 1 ? row % 2 : 2, {});
    }
    Picture scan = Blurred(painter.Pixels());
    for (uint8_t& pixel : scan.pixels) pixel = static_cast<uint8_t>(kInk + pixel * (kPaper - kInk) / 255);
    const ImagePtr image = ToImage(WithNoise(scan, 3), 8);
    std::string cut[2];
    for (const bool marks_white : {false, true}) {
      CImage result;
      GradientOutcome outcome;
      ASSERT_EQ(
          BinarizeByMethod(image.get(), kMethodByTradeOff, {}, {}, {.marks_white = marks_white}, &result, outcome),
          REC_OK);
      cut[marks_white] = AsPnm(result);
      if (!marks_white) continue;
      const auto [strokes, black] = CountStrokes(gray_words.Pixels(), ToPicture(result));
      ASSERT_GT(strokes, 2000) << tone;
      EXPECT_GT(black, strokes * 9 / 10) << tone;
    }
    EXPECT_TRUE(cut[0] == cut[1]) << tone;
  }
}

// A running head and a folio in light gray, set near the page's top and bottom edges, with black prose between. Their
// cells lie where the white that a rotation fills in along the edges would, but their light class is the page's own
// paper and their dark class the print: they keep their strokes. The step to a rotation's fill on a shaded page is
// still cut as paper (AShadedSideBesideTheFillOfARotationStaysWhite).
TEST_F(Binarizers, LightGrayRunningHeadsNearThePageEdgeKeepTheirStrokes) {
  constexpr int kDpi = 300, kWidth = 1600, kHeight = 900;
  for (const int tone : {120, 150, 170}) {
    PagePainter painter(kWidth, kHeight, kDpi);
    PagePainter light_words(kWidth, kHeight, kDpi);  // the gray words alone, in black: their truth
    const TextStyle small{.points = 8};
    for (const auto& [left, baseline, text] :
         {std::tuple(140, 70, "The Mill Ledger"), std::tuple(1300, 70, "Chapter Four"), std::tuple(760, 860, "47")}) {
      TextStyle drawn = small;
      drawn.gray = tone;
      painter.Line(left, baseline, text, drawn);
      light_words.Line(left, baseline, text, small);
    }
    for (int baseline = 200; baseline < kHeight - 120; baseline += 50) painter.Line(140, baseline, Prose(10), {});
    CImage result;
    GradientOutcome outcome;
    ASSERT_EQ(BinarizeByMethod(ToImage(WithNoise(Blurred(painter.Pixels()), 3), 8, kDpi).get(), kMethodByTradeOff, {},
                               {}, {.marks_white = true}, &result, outcome),
              REC_OK);
    const auto [strokes, black] = CountStrokes(light_words.Pixels(), ToPicture(result));
    ASSERT_GT(strokes, 1000) << tone;
    EXPECT_GT(black, strokes * 8 / 10) << tone;
  }
}

// A running head and a folio in small light gray type over prose and a table whose head lies on a light screen, with a
// caption in that type just under the screen, on a gray page of 300 dpi. The strokes of such small type are as thin as
// the screen's dots, smoothed, and as coreless, but they run on for a letter's height or width: the head, the folio and
// the caption keep their strokes, and the screen stays white.
TEST_F(Binarizers, SmallLightPrintBesideALightScreenKeepsItsStrokes) {
  constexpr int kDpi = 300, kWidth = 1600, kHeight = 800, kPaper = 240, kDotLevel = 0;
  constexpr int kPitch = 3, kDot = 1;  // a screen of 11 %
  for (const int tone : {140, 170}) {
    PagePainter painter(kWidth, kHeight, kDpi);
    PagePainter light_words(kWidth, kHeight, kDpi);  // the light words alone, in black: their truth
    const TextStyle small{.points = 7};
    TextStyle drawn = small;
    drawn.gray = static_cast<uint8_t>(tone);
    for (const auto& [left, baseline, text] :
         {std::tuple(140, 90, "The Harbour Board"), std::tuple(1300, 90, "Page 212"),
          std::tuple(140, 550, "Table 4. Grain sold at the autumn market")}) {
      painter.Line(left, baseline, text, drawn);
      light_words.Line(left, baseline, text, small);
    }
    for (int baseline = 200; baseline < 380; baseline += 50) painter.Line(140, baseline, Prose(10), {});
    const RECT screen{100, 410, kWidth - 100, 490};
    const RECT head = painter.Line(160, 465, "Month Ships Tonnage Harbour", {});
    for (int baseline = 620; baseline < kHeight - 40; baseline += 50) painter.Line(140, baseline, Prose(10), {});
    Picture scan = painter.Pixels();
    for (int y = screen.top; y < screen.bottom; ++y) {
      for (int x = screen.left; x < screen.right; ++x) {
        if ((y - screen.top) % kPitch < kDot && (x - screen.left) % kPitch < kDot) {
          scan.At(x, y) = std::min<uint8_t>(scan.At(x, y), kDotLevel);
        }
      }
    }
    for (uint8_t& pixel : scan.pixels) pixel = static_cast<uint8_t>(pixel * kPaper / kTopLevel);
    CImage result;
    GradientOutcome outcome;
    ASSERT_EQ(BinarizeByMethod(ToImage(WithNoise(Blurred(scan), 3), 8, kDpi).get(), kMethodByTradeOff, {}, {},
                               {.marks_white = true}, &result, outcome),
              REC_OK);
    const Picture found = ToPicture(result);
    const auto [strokes, black] = CountStrokes(light_words.Pixels(), found);
    ASSERT_GT(strokes, 1000) << tone;
    EXPECT_GT(black, strokes * 8 / 10) << tone;
    int dots = 0, bare = 0;
    for (int y = screen.top + 2; y < screen.bottom - 2; ++y) {
      for (int x = screen.left + 2; x < screen.right - 2; ++x) {
        if (x >= head.left - 4 && x < head.right + 4 && y >= head.top - 4 && y < head.bottom + 4) continue;
        ++bare;
        dots += found.At(x, y) < 128;
      }
    }
    EXPECT_LT(dots * 100, bare) << tone;
  }
}

// A light gray caption beside a framed engraving on a gray page of 200 dpi, with black print above and below. Its thin
// strokes part too little from the paper for its cells to find a threshold of their own, and the cells of paper around
// it hold the cut of the engraving, its frame and the black print, which lies below all of the caption's ink; the
// caption is cut between its own strokes and paper instead, and keeps most of them. Set close under a heavier frame,
// the frame's lower rule runs through the caption's cells, which then hold two inks, the rule's and the caption's, and
// find no range of their own: the cut of the frame, below all of the caption's ink, once ran along the rule from cell
// to cell in place of the higher cut of the cells above; the caption keeps most of its strokes there too.
TEST_F(Binarizers, ALightCaptionBesideOrUnderADarkPlateKeepsItsStrokes) {
  constexpr int kDpi = 200, kWidth = 1500, kHeight = 1100, kPaper = 242, kInk = 20;
  struct Layout {
    const char* name;
    RECT plate;
    int frame;
    double points;
    std::initializer_list<std::tuple<int, int, const char*>> caption;  // left, baseline, text
    int body_top;
  };
  const Layout layouts[] = {
      {"beside",
       {60, 260, 760, 760},
       3,
       9,
       {{820, 480, "Plate four. The harbour wall"}, {820, 515, "at low tide."}},
       800},
      {"under", {300, 280, 1200, 815}, 8, 10, {{520, 878, "View of the market square in winter."}}, 920}};
  for (const Layout& layout : layouts) {
    for (const int tone : {150, 160, 170}) {
      const auto gray = static_cast<uint8_t>((tone - kInk) * 255 / (kPaper - kInk));
      PagePainter painter(kWidth, kHeight, kDpi);
      PagePainter caption(kWidth, kHeight, kDpi);  // the caption alone, in black: its truth
      painter.Paragraph({60, 40, kWidth - 60, 220}, Prose(60, 3));
      const RECT& plate = layout.plate;
      painter.LineArt(plate);
      painter.Grid({plate.left - 20, plate.top - 20, plate.right + 20, plate.bottom + 20}, 1, 1, layout.frame);
      const TextStyle italic{.font = "LiberationSerif-Italic", .points = layout.points};
      TextStyle light = italic;
      light.gray = gray;
      for (const auto& [left, baseline, text] : layout.caption) {
        painter.Line(left, baseline, text, light);
        caption.Line(left, baseline, text, italic);
      }
      painter.Paragraph({60, layout.body_top, kWidth - 60, kHeight - 40}, Prose(60, 4));
      Picture scan = Blurred(painter.Pixels());
      for (uint8_t& pixel : scan.pixels) pixel = static_cast<uint8_t>(kInk + pixel * (kPaper - kInk) / 255);
      const ImagePtr image = ToImage(WithNoise(scan, 3), 8, kDpi);
      CImage result;
      GradientOutcome outcome;
      ASSERT_EQ(BinarizeByMethod(image.get(), kMethodByTradeOff, {}, {}, {}, &result, outcome), REC_OK);
      const auto [strokes, black] = CountStrokes(caption.Pixels(), ToPicture(result));
      ASSERT_GT(strokes, 500) << layout.name << " " << tone;
      EXPECT_GT(black, strokes / 2) << layout.name << " " << tone;
    }
  }
}

// Print without marks, sharp or faint, of a good scan or of a fax's resolution, under even or uneven light, whose
// blurred edges leave grays between the ink and the paper only on their slopes, is cut as the edges tell.
TEST_F(Binarizers, PrintWithoutMarksKeepsTheEdgesThresholds) {
  struct Case {
    const char* name;
    int dpi;
    double dimmest_light;
    int ink;
  };
  for (const auto& [name, dpi, light, ink] :
       {Case{"even", 300, 1, 0}, Case{"uneven", 300, 0.4, 0}, Case{"fax", 150, 1, 0}, Case{"faint", 300, 1, 150},
        Case{"faint fax", 150, 0.6, 150}}) {
    Picture text = Text(dpi);
    for (uint8_t& pixel : text.pixels) pixel = static_cast<uint8_t>(ink + pixel * (255 - ink) / 255);
    const ImagePtr scan = ToImage(Scanned(text, light), 8, dpi);
    std::string cut[2];
    for (const bool marks_white : {false, true}) {
      CImage result;
      GradientOutcome outcome;
      ASSERT_EQ(BinarizeByMethod(scan.get(), kMethodByTradeOff, {}, {}, {.marks_white = marks_white}, &result, outcome),
                REC_OK);
      cut[marks_white] = AsPnm(result);
    }
    EXPECT_TRUE(cut[0] == cut[1]) << name;
  }
}

// A page that is blank but for its folio and a dark cut, under light that falls off across it, with the white that a
// rotation filled in along its right edge: the page's one global threshold, which serves the cells that found none,
// lies within the shades of the paper and once painted the darker half of the page black, and the cells at the step to
// the fill, mostly white, cut the paper beside it black. The paper stays white, the cut black, and the folio keeps
// most of the ink that it shows under even light.
TEST_F(Binarizers, ABlankPageUnderUnevenLightStaysWhite) {
  constexpr int kDpi = 200, kWidth = 1024, kHeight = 1024;
  constexpr int kLightPaper = 222, kDarkPaper = 150, kInk = 45, kFill = 12;
  constexpr double kSlope = 0.035;  // a turn of two degrees
  PagePainter painter(kWidth, kHeight, kDpi);
  const RECT folio = painter.Line(kWidth / 2, kHeight - 80, "46");
  const RECT cut{660, 120, 760, 220};  // too small to draw the global threshold to itself
  painter.Fill(cut);
  const Picture print = Blurred(painter.Pixels());
  const auto fill_from = [&](int y) { return kWidth - kFill - static_cast<int>(y * kSlope); };
  const auto scanned = [&](int darkest_paper) {
    Picture scan = print;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const double across = static_cast<double>(x + y) / (kWidth + kHeight);
        const int paper = kLightPaper - static_cast<int>((kLightPaper - darkest_paper) * across);
        scan.At(x, y) = static_cast<uint8_t>(kInk + scan.At(x, y) * (paper - kInk) / 255);
      }
    }
    scan = WithNoise(scan, 3);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = fill_from(y); x < kWidth; ++x) scan.At(x, y) = 255;
    }
    CImage result;
    EXPECT_EQ(BinarizeByMethod(ToImage(scan, 8, kDpi).get(), kMethodByTradeOff, 50, 0, RE_NO, {}, &result), REC_OK);
    return ToPicture(result);
  };
  const auto black_share = [](const Picture& found, const RECT& area) {
    int black = 0;
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) black += found.At(x, y) < 128;
    }
    return static_cast<double>(black) / (Width(area) * Height(area));
  };
  const Picture even = scanned(kLightPaper);
  const Picture uneven = scanned(kDarkPaper);
  constexpr int kClearance = 20;
  EXPECT_LT(black_share(uneven, {0, 0, cut.left - kClearance, folio.top - kClearance}), 0.01);
  EXPECT_LT(black_share(uneven, {cut.left - kClearance, cut.bottom + kClearance, fill_from(kHeight) - 2,
                                 folio.top - kClearance}),
            0.01);
  constexpr int kBesideFill = 64;  // a cell's width of paper along the fill
  EXPECT_LT(black_share(uneven, {fill_from(kHeight) - kBesideFill, 0, fill_from(kHeight) - 2, kHeight}), 0.01);
  EXPECT_GT(black_share(uneven, {cut.left + 8, cut.top + 8, cut.right - 8, cut.bottom - 8}), 0.99);
  EXPECT_GT(black_share(uneven, folio), 0.7 * black_share(even, folio));
}

// Light gray print over a mottled wash, as of a photograph printed faint behind the text, whose shades reach from the
// paper down to not far above the print. The cells mostly of the wash, with a few strokes or the tops of letters in
// them, part the wash's own shades into their classes; left without a cut, or cut as a dark tint, the wash came out as
// black blots over the letters. They are cut between the print and the wash, where their profiles do not turn.
TEST_F(Binarizers, LightPrintOverAMottledWashKeepsItsStrokesAndTheWashStaysWhite) {
  constexpr int kDpi = 300, kWidth = 1600, kHeight = 1200, kInk = 110, kGrid = 48, kDarkestWash = 145;
  PagePainter painter(kWidth, kHeight, kDpi);
  painter.Paragraph({80, 80, kWidth - 80, kHeight - 80}, Prose(260, 6), {.font = "LiberationSans-Regular"});
  const Picture truth = painter.Pixels();
  std::mt19937 random(11);
  std::uniform_int_distribution<int> shade(kDarkestWash, 230);
  const int columns = kWidth / kGrid + 2, rows = kHeight / kGrid + 2;
  std::vector<int> knots(static_cast<size_t>(columns) * rows);
  for (int& knot : knots) knot = shade(random);
  const auto wash = [&](int x, int y) {
    const int column = x / kGrid, row = y / kGrid;
    const double across = static_cast<double>(x % kGrid) / kGrid, down = static_cast<double>(y % kGrid) / kGrid;
    const auto smooth = [](double t) { return t * t * (3 - 2 * t); };
    const auto knot = [&](int dx, int dy) { return knots[static_cast<size_t>(row + dy) * columns + column + dx]; };
    const double top = knot(0, 0) + (knot(1, 0) - knot(0, 0)) * smooth(across);
    const double bottom = knot(0, 1) + (knot(1, 1) - knot(0, 1)) * smooth(across);
    return top + (bottom - top) * smooth(down);
  };
  Picture scan = Blurred(truth);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double ground = wash(x, y);
      scan.At(x, y) = static_cast<uint8_t>(kInk + scan.At(x, y) * (ground - kInk) / 255);
    }
  }
  CImage result;
  GradientOutcome outcome;
  ASSERT_EQ(
      BinarizeByMethod(ToImage(WithNoise(scan, 3), 8, kDpi).get(), kMethodByTradeOff, {}, {}, {}, &result, outcome),
      REC_OK);
  const Picture found = ToPicture(result);
  const auto [strokes, black] = CountStrokes(truth, found);
  EXPECT_GT(black, strokes * 9 / 10);
  constexpr int kClearance = 4;
  int bare = 0, blotted = 0;
  for (int y = kClearance; y < kHeight - kClearance; ++y) {
    for (int x = kClearance; x < kWidth - kClearance; ++x) {
      bool near_print = false;
      for (int dy = -kClearance; dy <= kClearance && !near_print; ++dy) {
        for (int dx = -kClearance; dx <= kClearance && !near_print; ++dx) near_print = truth.At(x + dx, y + dy) < 250;
      }
      if (near_print) continue;
      ++bare;
      blotted += found.At(x, y) < 128;
    }
  }
  EXPECT_LT(blotted, bare / 1000);
}

// Stripes of ink 40 and paper 220: every edge runs between the two grays, so the edge range spans them (within the
// 11 levels of the profile's smoothing) and the threshold lies a quarter into it. Stripes too faint for edges leave
// the cell as it was.
TEST(EdgeProfile, StripesGiveTheRangeOfTheirGraysAndAThresholdAQuarterIntoIt) {
  constexpr int kSide = kMapCellSize, kStripe = 8;
  for (const auto& [ink, paper] : {std::pair{40, 220}, std::pair{120, 124}}) {
    std::vector<uint8_t> pixels(kSide * kSide);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) pixels[y * kSide + x] = static_cast<uint8_t>(x / kStripe % 2 ? paper : ink);
    }
    cinf3 cell;
    std::vector<EdgeRecord> edges;
    GBinEdgeProfile({pixels.data(), kSide}, {kSide, kSide}, AnalysisMode::kSimple, cell, edges);
    if (paper - ink < 10) {
      EXPECT_EQ(cell.edge.low, kNoLevel);
      EXPECT_EQ(cell.gradThr, kNoLevel);
      continue;
    }
    EXPECT_GE(cell.edge.low, ink - 6);
    EXPECT_LE(cell.edge.low, ink + 6);
    EXPECT_GE(cell.edge.high, paper - 6);
    EXPECT_LE(cell.edge.high, paper + 6);
    EXPECT_EQ(cell.gradThr, (3 * cell.edge.low + cell.edge.high) / 4);
  }
}

TEST(CameraCells, AnEmptyLowerClassGivesAnEvenRatio) {
  GrayHistogram histogram{};
  histogram[200] = 9;
  CAMCELL cell;
  EXPECT_EQ(IterativeHistThreshold(histogram, 10, cell, 0, ClassRatio::kHighToLow), 1000);
}

// Noise all over, and noise in scattered bytes of a wide page, with stretches of paper of every length between them.
std::vector<Picture> DenseAndSparseNoise() {
  constexpr int kOneByteIn = 40;
  Picture sparse = ToPicture(*RandomImage({403, 40}, 1));
  std::minstd_rand bytes(7);
  for (int y = 0; y < sparse.height; ++y) {
    for (int byte = 0; byte * 8 < sparse.width; ++byte) {
      if (bytes() % kOneByteIn == 0) continue;
      for (int x = 8 * byte; x < std::min(8 * byte + 8, sparse.width); ++x) sparse.At(x, y) = 255;
    }
  }
  return {ToPicture(*RandomImage({45, 30}, 1)), sparse};
}

TEST_F(Binarizers, MaskFilterEqualsANaiveMatchInEveryOrientation) {
  using Black = std::function<bool(int, int)>;
  // Patterns whose middle 3 x 3 may be white, must hold ink beside a white pixel, and must be ink.
  const std::vector<std::pair<mask_5x5, std::function<bool(const Black&, int, int)>>> cases = {
      {Pattern5x5("????? ????? X?o?? ????? ?????", "1111", 4, 1),
       [](const Black& black, int x, int y) {
         return !black(x, y) && (black(x - 2, y) || black(x + 2, y) || black(x, y - 2) || black(x, y + 2));
       }},
      {Pattern5x5("????? ????? ?Xo?? ????? ?????", "1111", 4, 1),
       [](const Black& black, int x, int y) {
         return !black(x, y) && (black(x - 1, y) || black(x + 1, y) || black(x, y - 1) || black(x, y + 1));
       }},
      {Pattern5x5("????? ?ooo? ?oXo? ?ooo? ?????", "1111", 1, 1),
       [](const Black& black, int x, int y) {
         for (int dy = -1; dy <= 1; ++dy) {
           for (int dx = -1; dx <= 1; ++dx) {
             if ((dx || dy) && black(x + dx, y + dy)) return false;
           }
         }
         return black(x, y);
       }},
  };
  for (const Picture& before : DenseAndSparseNoise()) {
    const Black black = [&](int x, int y) { return before.Contains(x, y) && before.At(x, y) == 0; };
    for (const auto& [pattern, matches_at] : cases) {
      Picture expected(before.width, before.height);
      unsigned matches = 0, counted = 0;
      for (int y = 0; y < before.height; ++y) {
        for (int x = 0; x < before.width; ++x) {
          if (!matches_at(black, x, y)) continue;
          expected.At(x, y) = 0;
          ++matches;
        }
      }
      const ImagePtr image = ToImage(before);
      const mask_5x5 patterns[] = {pattern};
      ASSERT_EQ(Hist5x5(image.get(), patterns, &counted), REC_OK);
      ASSERT_EQ(CustomFilt25(image.get(), patterns, 1), REC_OK);
      EXPECT_EQ(counted, matches) << before.width;
      EXPECT_TRUE(ToPicture(*image).pixels == expected.pixels) << before.width;
    }
  }
}

TEST_F(Binarizers, TheDoublersDifferInWhichPatternDecides) {
  Picture dot(16, 9), last_match(32, 18);
  dot.At(4, 4) = last_match.At(8, 9) = 0;
  ImagePtr doubled;
  ASSERT_EQ(CreateLargePic(ToImage(dot).get(), &doubled), REC_OK);
  EXPECT_TRUE(ToPicture(*doubled).pixels == last_match.pixels);
  ASSERT_EQ(CreateDoubledPic(ToImage(dot).get(), &doubled), REC_OK);
  EXPECT_TRUE(ToPicture(*doubled).pixels == Picture(32, 18).pixels);
}

TEST_F(Binarizers, StrokeRepairEnlarges) {
  ImagePtr repaired;
  ASSERT_EQ(CreateBWEnhance_MGray(ToImage(Text(200), 1, 200).get(), &repaired), REC_OK);
  EXPECT_EQ(repaired->GetSize(), (SIZE{900, 600}));
  EXPECT_EQ(repaired->GetResolution().cx, 300);
  for (const int dpi : {200, 300}) {
    ASSERT_EQ(RepairZoneStrokes(*ToImage(Text(dpi), 1, dpi), 250, &repaired), REC_OK);
    EXPECT_EQ(repaired->GetSize(), (SIZE{6 * dpi, 4 * dpi}));
  }
}

// A light gray rule that a bilevel print dithered is a row or a column of lone dots a pixel apart, or of two lines
// whose dots stand further apart, staggered from line to line: the blur of the stroke repair takes it below the
// threshold with the specks, and it comes back at the enlarged scale as the line it was printed as, with nothing beside
// it. A printed dotted rule sets its dots further apart, one over the other where it has two lines, and stays dotted.
TEST_F(Binarizers, StrokeRepairDrawsDitheredRulesWhole) {
  constexpr int kDpi = 200, kScale = 3, kOf = 2;  // the repair enlarges by one and a half
  constexpr int kRuleRow = 8, kRuleColumn = 6, kLeft = 10, kRight = 3 * kDpi - 11, kTop = 12, kBottom = 2 * kDpi - 13;
  const auto enlarged = [](int at) { return at * kScale / kOf; };
  struct Case {
    int pitch;
    int lines;    // across the rule
    int stagger;  // pixels along from the dots of one line to those of the next
    bool drawn_whole;
  };
  for (const Case& rule : {Case{2, 1, 0, true}, Case{3, 1, 0, true}, Case{4, 1, 0, false}, Case{5, 1, 0, false},
                           Case{3, 2, 1, true}, Case{3, 2, 0, false}}) {
    SCOPED_TRACE(testing::Message() << rule.pitch << " " << rule.lines << " " << rule.stagger);
    Picture page = Text(kDpi);
    for (int line = 0; line < rule.lines; ++line) {
      for (int x = kLeft + line * rule.stagger; x <= kRight; x += rule.pitch) page.At(x, kRuleRow + line) = 0;
      for (int y = kTop + line * rule.stagger; y <= kBottom; y += rule.pitch) page.At(kRuleColumn + line, y) = 0;
    }
    ImagePtr repaired;
    ASSERT_EQ(CreateBWEnhance_MGray(ToImage(page, 1, kDpi).get(), &repaired), REC_OK);
    const Picture result = ToPicture(*repaired);
    const auto black_in = [&](const RECT& box) {
      int black = 0;
      for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) black += result.At(x, y) < 128;
      }
      return black;
    };
    const int last_dot = kLeft + (kRight - kLeft) / rule.pitch * rule.pitch;
    const int rule_y = enlarged(kRuleRow), rule_x = enlarged(kRuleColumn);
    const int row_length = enlarged(last_dot + 1) - enlarged(kLeft);
    const int row_black = black_in({enlarged(kLeft), rule_y, enlarged(last_dot + 1), rule_y + 1});
    const int bottom_dot = kTop + (kBottom - kTop) / rule.pitch * rule.pitch;
    const int column_length = enlarged(bottom_dot + 1) - enlarged(kTop);
    const int column_black = black_in({rule_x, enlarged(kTop), rule_x + 1, enlarged(bottom_dot + 1)});
    if (rule.drawn_whole) {
      EXPECT_EQ(row_black, row_length);
      EXPECT_EQ(column_black, column_length);
    } else {
      EXPECT_LT(row_black, row_length);
      EXPECT_LT(column_black, column_length);
    }
    // The white between the rules and the print.
    const int below_rule = enlarged(kRuleRow + rule.lines) + 1, beside_rule = enlarged(kRuleColumn + rule.lines) + 1;
    EXPECT_EQ(black_in({beside_rule, below_rule, result.width, 3 * kDpi / 16}), 0);
    EXPECT_EQ(black_in({beside_rule, below_rule, 3 * kDpi / 16, result.height}), 0);
  }
}

// The density of 5 x 5 pixels of a bilevel page, as the despeckle by density blurs it: a window with no black pixel is
// white, a full one black.
Picture DensityOf(const Picture& bilevel) {
  constexpr int kWindow = 5, kReach = kWindow / 2;
  Picture density(bilevel.width, bilevel.height);
  for (int y = 0; y < bilevel.height; ++y) {
    for (int x = 0; x < bilevel.width; ++x) {
      int count = 0;
      for (int v = y - kReach; v <= y + kReach; ++v) {
        for (int u = x - kReach; u <= x + kReach; ++u) count += bilevel.Contains(u, v) && bilevel.At(u, v) < 128;
      }
      density.At(x, y) = static_cast<uint8_t>(255 - 255 * count / (kWindow * kWindow));
    }
  }
  return density;
}

// A tint of 40 % in a screen of 150 lines at 200 dpi beats with the pixels, every fourth row of its dots dark, and its
// density cut between the beat's light and dark stripes is a lattice; the words of a page of prose cut at the same
// threshold, and a black block, are none.
TEST(PaperCells, TheBeatOfAFineScreenIsNoPrint) {
  const StartedLibrary library;
  constexpr int kDpi = 200, kCell = 64, kThreshold = 170;
  constexpr double kPeriod = kDpi / 150.0, kTone = 0.4;
  Picture screen(4 * kCell, 2 * kCell);
  for (int y = 0; y < screen.height; ++y) {
    for (int x = 0; x < screen.width; ++x) {
      const double spot =
          (std::cos(2 * std::numbers::pi * x / kPeriod) + std::cos(2 * std::numbers::pi * y / kPeriod)) / 4 + 0.5;
      if (spot > 1 - kTone) screen.At(x, y) = 0;
    }
  }
  PagePainter prose(4 * kCell, 4 * kCell, kDpi);
  prose.Paragraph({4, 4, 4 * kCell - 4, 4 * kCell - 4}, Prose(40, 1), {.points = 10});
  Picture block(kCell, kCell, 255);
  for (int y = kCell / 4; y < 3 * kCell / 4; ++y) {
    for (int x = kCell / 4; x < 3 * kCell / 4; ++x) block.At(x, y) = 0;
  }
  const auto beats = [&](const Picture& density, int left, int top) {
    return CutsABeat(ConstPixelRows{density.pixels.data(), density.width}, RECT{left, top, left + kCell, top + kCell},
                     kThreshold);
  };
  const Picture on_screen = DensityOf(screen), on_prose = DensityOf(prose.Pixels()), on_block = DensityOf(block);
  for (int top = 0; top + kCell <= screen.height; top += kCell / 2) {
    for (int left = 0; left + kCell <= screen.width; left += kCell / 2) EXPECT_TRUE(beats(on_screen, left, top));
  }
  int cells = 0, lattices = 0;
  for (int top = 0; top + kCell <= on_prose.height; top += kCell / 2) {
    for (int left = 0; left + kCell <= on_prose.width; left += kCell / 2)
      ++cells, lattices += beats(on_prose, left, top);
  }
  EXPECT_EQ(lattices, 0) << "of " << cells << " cells of prose";
  EXPECT_FALSE(beats(on_block, 0, 0));
  // A cell on the tint's corner holds the lattice in part of it, beside the paper.
  Picture on_corner(kCell, kCell, 255);
  for (int y = kCell / 4; y < kCell; ++y) {
    for (int x = 0; x < 2 * kCell / 3; ++x) on_corner.At(x, y) = on_screen.At(x, y);
  }
  EXPECT_TRUE(beats(on_corner, 0, 0));
}

// Light print dithered in an 8 x 8 ordered pattern repeats as its dots do, but only on its strokes: cells that hold a
// line of it anywhere, as their stems run into the cell's edge, or only a few of its specks, are no lattice, at a
// threshold in the strokes' dots or one at the paper's edge, nor is a lone stem.
TEST(PaperCells, LightPrintDitheredIsNoBeat) {
  const StartedLibrary library;
  constexpr int kDpi = 200, kCell = 64, kStep = kCell / 8;
  constexpr int kOrder[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
  PagePainter prose(4 * kCell, 4 * kCell, kDpi);
  prose.Paragraph({4, 4, 4 * kCell - 4, 4 * kCell - 4}, Prose(40, 2), {.points = 9});
  Picture dithered(prose.Pixels().width, prose.Pixels().height, 255);
  constexpr int kInk = 150;  // the gray of the print, of 255
  for (int y = 0; y < dithered.height; ++y) {
    for (int x = 0; x < dithered.width; ++x) {
      if (prose.Pixels().At(x, y) < 128 && 4 * kOrder[y % 8][x % 8] >= kInk) dithered.At(x, y) = 0;
    }
  }
  // Three dark specks of a density, as a dither's lone dots leave it, and a stem whose rows of dots alternate between
  // two and four pixels wide, repeating down at the dither's period.
  Picture on_specks(kCell, kCell, 255), on_stem(kCell, kCell, 255);
  on_specks.At(45, 42) = on_specks.At(54, 42) = on_specks.At(57, 42) = 0;
  for (int y = kCell / 4; y < kCell; ++y) {
    for (int x = 32; x < (y % 2 == 0 ? 34 : 36); ++x) on_stem.At(x, y) = 0;
  }
  const Picture on_print = DensityOf(dithered);
  for (const int threshold : {170, 225}) {
    int cells = 0, lattices = 0;
    for (int top = 0; top + kCell <= on_print.height; top += kStep) {
      for (int left = 0; left + kCell <= on_print.width; left += 2 * kStep) {
        ++cells;
        lattices += CutsABeat(ConstPixelRows{on_print.pixels.data(), on_print.width},
                              RECT{left, top, left + kCell, top + kCell}, threshold);
      }
    }
    EXPECT_EQ(lattices, 0) << "of " << cells << " cells of print, cut at " << threshold;
    for (const Picture* density : {&on_specks, &on_stem})
      EXPECT_FALSE(
          CutsABeat(ConstPixelRows{density->pixels.data(), density->width}, RECT{0, 0, kCell, kCell}, threshold));
  }
}

}  // namespace
}  // namespace velmora::test

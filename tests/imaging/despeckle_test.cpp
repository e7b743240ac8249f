#include "imaging/despeckle/despeckle.h"

#include <gtest/gtest.h>
#include <velmora/engines.h>
#include <velmora/settings.h>
#include <velmora/velmora.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/settings/keys/image.h"
#include "core/tunables/by_name.h"
#include "core/tunables/tunable.h"
#include "imaging/despeckle/broken_strokes.h"
#include "imaging/despeckle/checker_discs.h"
#include "imaging/despeckle/cloud_area.h"
#include "imaging/despeckle/detectors.h"
#include "imaging/despeckle/dotted_rules.h"
#include "imaging/despeckle/halftone.h"
#include "imaging/despeckle/large_noise.h"
#include "imaging/despeckle/level_filters.h"
#include "imaging/despeckle/noise_grid.h"
#include "imaging/despeckle/patterns4x4.h"
#include "imaging/despeckle/pipeline.h"
#include "imaging/despeckle/row_doubling.h"
#include "imaging/despeckle/small_noise.h"
#include "imaging/despeckle/state.h"
#include "imaging/despeckle/three_way_map.h"
#include "imaging/despeckle/work_images.h"
#include "imaging/filters/padded_bits.h"
#include "imaging/filters/separable_filter.h"
#include "page/page.h"
#include "support/file.h"
#include "tests/support/bit_grid.h"
#include "tests/support/images.h"
#include "tests/support/library.h"
#include "tests/support/program.h"
#include "tests/support/scans.h"
#include "tests/support/specks.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tunable_scope.h"

namespace velmora::test {
namespace {

Picture TextPage(const TextStyle& style = {}) {
  PagePainter page(1403, 1001);
  page.Paragraph({100, 100, 1300, 900}, Prose(500), style);
  return page.Pixels();
}

// The share of the pixels that are black in `among` but not in `except` which are black in the image.
double BlackShare(const CImage& image, const Picture& among, const Picture* except = nullptr) {
  int all = 0, black = 0;
  ForEachCell(image.Bounds(), [&](int x, int y) {
    if (among.At(x, y) >= 128 || (except && except->At(x, y) < 128)) return;
    ++all;
    black += IsBlackPixel(image, x, y);
  });
  return static_cast<double>(black) / all;
}

// In blocks of the second noise level the smallest-speck step takes out specks of at most 2 by 2 pixels and keeps
// anything longer, however thin.
TEST(Despeckle, TheSmallestSpeckStepTakesOnlySpecksOfTwoByTwo) {
  StartedLibrary library;
  Picture picture(64, 64);
  const RECT speck{10, 10, 12, 12}, upright{30, 10, 31, 13}, flat{40, 30, 43, 31};
  for (const RECT& box : {speck, upright, flat}) {
    ForEachCell(box, [&](int x, int y) { picture.At(x, y) = 0; });
  }
  const ImagePtr image = ToImage(picture);
  DESPECKLESTATE state(0);
  state.image = image.get();
  state.threeWay = 0, state.inverseWay = 1, state.erosion1x1 = 0;
  state.noiseMap = NewClearedImage(BlocksOf(image->GetSize()), 8);
  ForEachCell(state.noiseMap->Bounds(), [&](int x, int y) { Cell(*state.noiseMap, x, y) = kPepper2; });
  // Without the automatic choice the second level has no filter of its own, so only the speck step acts there.
  const ScopedSetting manual(sts_ImgDespeckleFlags, 1);
  const ScopedSetting smallest(*INT_THRESHOLD::find_by_name("img_despeckle_2x2"), 1);
  ASSERT_EQ(DespeckleFilterBank(state), REC_OK);
  EXPECT_FALSE(IsBlackPixel(*image, speck.left, speck.top));
  for (const RECT& kept : {upright, flat}) {
    ForEachCell(kept, [&](int x, int y) { EXPECT_TRUE(IsBlackPixel(*image, x, y)) << x << "," << y; });
  }
}

// The filter bank by the rules, pixel by pixel, where the levels take the filters that the bank makes itself or none:
// the dilation of the tenth level first, then the closing of the ninth and the erosion of the heaviest black level from
// the image as the dilation left it, the other levels untouched, and last the lone-pixel step over the whole image,
// by table or by the 5 x 5 patterns.
TEST(Despeckle, TheFilterBankFollowsItsRulesPixelByPixel) {
  StartedLibrary library;
  std::mt19937 random(23);
  const auto below = [&](int limit) { return static_cast<int>(random() % limit); };
  constexpr uint8_t kLevels[] = {kClean, 5, 6, 7, kSalt1, kSalt2, kSalt3, kSalt4, kPepper4};
  for (const int erosion : {0, 1, 2}) {
    for (const int percent : {8, 45, 80}) {
      const BitGrid bits = BitGrid::Random(77, 53, percent, below(1000));
      const ImagePtr image = bits.Image();
      DESPECKLESTATE state(TO_ACCURATE);
      state.image = image.get();
      state.erosion1x1 = erosion;
      state.noiseMap = NewClearedImage(BlocksOf(image->GetSize()), 8);
      ForEachCell(state.noiseMap->Bounds(), [&](int x, int y) { Cell(*state.noiseMap, x, y) = kLevels[below(9)]; });
      const auto level = [&](int x, int y) { return Cell(*state.noiseMap, x / 8, y / 8); };
      const auto window = [](auto at, int x, int y) {
        std::array<bool, 9> pixels;  // row by row from the top left
        for (int i = 0; i < 9; ++i) pixels[i] = at(x + i % 3 - 1, y + i / 3 - 1);
        return pixels;
      };
      BitGrid dilated = bits, filtered = bits, expected = bits;
      bits.ForEachPixel([&](int x, int y) {
        if (level(x, y) == kSalt3) {
          dilated.Set(x, y, bits.At(x, y) || bits.At(x + 1, y) || bits.At(x, y + 1) || bits.At(x + 1, y + 1));
        }
      });
      dilated.ForEachPixel([&](int x, int y) {
        const auto p = window([&](int i, int j) { return dilated.At(i, j); }, x, y);
        const auto square_has_ink = [&](int left, int top) {
          return p[top * 3 + left] || p[top * 3 + left + 1] || p[top * 3 + left + 3] || p[top * 3 + left + 4];
        };
        if (level(x, y) == kSalt2) {
          filtered.Set(x, y,
                       square_has_ink(0, 0) && square_has_ink(1, 0) && square_has_ink(0, 1) && square_has_ink(1, 1));
        } else if (level(x, y) == kPepper4) {
          filtered.Set(x, y, std::ranges::all_of(p, std::identity()));
        } else {
          filtered.Set(x, y, dilated.At(x, y));
        }
      });
      filtered.ForEachPixel([&](int x, int y) {
        const auto at = [&](int i, int j) { return filtered.At(i, j); };
        int near = 0, others = 0;
        for (int j = -2; j <= 2; ++j) {
          for (int i = -2; i <= 2; ++i) {
            if (i == 0 && j == 0) continue;
            others += at(x + i, y + j);
            near += std::abs(i) <= 1 && std::abs(j) <= 1 && at(x + i, y + j);
          }
        }
        const auto band = [&](bool across) {
          bool walled = true;
          for (int k = -2; k <= 2; ++k) {
            for (const int side : {-1, 1}) walled &= across ? at(x + k, y + side) : at(x + side, y + k);
            if (k != 0) walled &= across ? at(x + k, y) : at(x, y + k);
          }
          return walled;
        };
        bool black = at(x, y);
        if (erosion == 1) black = black ? near > 0 : near == 8;
        if (erosion == 2) black = black ? others > 0 : band(true) || band(false);
        expected.Set(x, y, black);
      });
      ASSERT_EQ(DespeckleFilterBank(state), REC_OK);
      bits.ForEachPixel([&](int x, int y) {
        ASSERT_EQ(IsBlackPixel(*image, x, y), expected.At(x, y)) << erosion << " " << percent << "% " << x << "," << y;
      });
    }
  }
}

// A failed lone-pixel filter does not end the filter bank: its code is the result unless the opening runs after it,
// whose result then stands. The mask filter fails here because it cannot make its result image for an image without
// a resolution, which the block filters do not need.
TEST(Despeckle, TheOpeningRunsAfterAFailedLonePixelFilter) {
  StartedLibrary library;
  constexpr RECT kSquare{17, 17, 23, 23};  // inside the block at column 2, row 2
  for (const bool opening : {false, true}) {
    SCOPED_TRACE(opening ? "with the opening" : "without the opening");
    Picture picture(64, 64);
    ForEachCell(kSquare, [&](int x, int y) { picture.At(x, y) = 0; });
    const ImagePtr image = ToImage(picture);
    image->SetResolution({0, 0});
    DESPECKLESTATE state(0);
    state.image = image.get();
    state.threeWay = 0, state.inverseWay = 1, state.erosion1x1 = 2;
    state.noiseMap = NewClearedImage(BlocksOf(image->GetSize()), 8);
    Cell(*state.noiseMap, 2, 2) = kPepper4;
    ASSERT_EQ(kRecSetIntSettingU8(0, "Kernel.Img.Despeckle.Opening", opening), REC_OK);
    EXPECT_EQ(DespeckleFilterBank(state), opening ? REC_OK : API_PARAMETER_ERR);
    // The erosion of the strongest level takes a pixel off each side of the square; the opening gives it back.
    EXPECT_TRUE(IsBlackPixel(*image, kSquare.left + 1, kSquare.top + 1));
    EXPECT_EQ(IsBlackPixel(*image, kSquare.left, kSquare.top), opening);
    EXPECT_EQ(IsBlackPixel(*image, kSquare.right - 1, kSquare.bottom - 1), opening);
  }
}

// A light gray rule that a bilevel print dithered: lone dots `pitch` pixels apart along a row or a column.
struct DottedRule {
  POINT start;
  bool level;
  int dots, pitch;
  POINT Dot(int i) const { return level ? POINT{start.x + i * pitch, start.y} : POINT{start.x, start.y + i * pitch}; }
};

void Draw(Picture& picture, const DottedRule& rule) {
  for (int i = 0; i < rule.dots; ++i) picture.At(rule.Dot(i).x, rule.Dot(i).y) = 0;
}

int KeptDots(const CImage& image, const DottedRule& rule) {
  int kept = 0;
  for (int i = 0; i < rule.dots; ++i) kept += IsBlackPixel(image, rule.Dot(i).x, rule.Dot(i).y);
  return kept;
}

// The speck filters take every lone pixel, and the dots of a dithered rule are all lone; the rule is given back,
// while a light screen of such dots, scattered specks and a short row of dots stay cleared.
TEST(Despeckle, DottedRulesAreGivenBackToTheFilteredImage) {
  const StartedLibrary library;
  constexpr int kDpi = 200;
  Picture picture(800, 600);
  const DottedRule level{{20, 40}, true, 180, 4}, upright{{30, 60}, false, 120, 4}, coarse{{40, 560}, true, 80, 8};
  const DottedRule short_row{{600, 100}, true, 8, 4};
  std::vector<DottedRule> screen;
  for (int y = 300; y < 400; y += 4) screen.push_back({{500, y}, true, 40, 4});
  std::vector<DottedRule> specks;
  for (int i = 0; i < 40; ++i) specks.push_back({{100 + i * 37 % 300, 200 + i * 53 % 300}, true, 1, 1});
  for (const auto& rules : {std::vector{level, upright, coarse, short_row}, screen, specks}) {
    for (const DottedRule& rule : rules) Draw(picture, rule);
  }
  // Letters beside the rule, touching some of its dots.
  ForEachCell(RECT{200, 30, 230, 38}, [&](int x, int y) { picture.At(x, y) = 0; });
  const ImagePtr original = ToImage(picture, 1, kDpi), filtered = ToImage(picture, 1, kDpi);
  ASSERT_EQ(RemoveLonePixelsAndHoles(*filtered), REC_OK);
  ASSERT_EQ(KeptDots(*filtered, level), 0);
  KeepDottedRules(*original, *filtered);
  for (const DottedRule& rule : {level, upright, coarse}) EXPECT_EQ(KeptDots(*filtered, rule), rule.dots);
  EXPECT_EQ(KeptDots(*filtered, short_row), 0);
  for (const auto& rules : {screen, specks}) {
    for (const DottedRule& rule : rules) EXPECT_EQ(KeptDots(*filtered, rule), 0) << rule.start.x << "," << rule.start.y;
  }
}

// The filters work block by block, and may take a rule's dots only over a stretch shorter than a rule while leaving
// them on both sides: the stretch is given back, as part of the rule that goes on beyond it. A short row of specks
// with print, not lone dots at its pitch, beside it stays cleared.
TEST(Despeckle, DottedRulesTakenForAStretchAreGivenBack) {
  constexpr int kDpi = 250;
  Picture picture(800, 300);
  const DottedRule level{{20, 40}, true, 300, 2}, upright{{700, 20}, false, 130, 2};
  const DottedRule taken_level{{300, 40}, true, 16, 2}, taken_upright{{700, 120}, false, 12, 2};
  const DottedRule specks{{300, 200}, true, 10, 3};
  for (const DottedRule& rule : {level, upright, specks}) Draw(picture, rule);
  ForEachCell(RECT{250, 196, 298, 204}, [&](int x, int y) { picture.At(x, y) = 0; });
  ForEachCell(RECT{332, 196, 380, 204}, [&](int x, int y) { picture.At(x, y) = 0; });
  const ImagePtr original = ToImage(picture, 1, kDpi);
  for (const DottedRule& rule : {taken_level, taken_upright, specks}) {
    for (int i = 0; i < rule.dots; ++i) picture.At(rule.Dot(i).x, rule.Dot(i).y) = 255;
  }
  const ImagePtr filtered = ToImage(picture, 1, kDpi);
  KeepDottedRules(*original, *filtered);
  for (const DottedRule& rule : {level, upright}) EXPECT_EQ(KeptDots(*filtered, rule), rule.dots);
  EXPECT_EQ(KeptDots(*filtered, specks), 0);
}

// A character of light print as a bilevel scan breaks it: upright strokes two pixels wide, and flat strokes of lone
// dots a pixel apart, which the speck filters take as they take pepper.
void DrawBrokenCharacter(Picture& picture, POINT corner) {
  constexpr int kSide = 24;
  for (const int x : {0, 1, kSide - 2, kSide - 1}) {
    for (int y = 0; y < kSide; ++y) picture.At(corner.x + x, corner.y + y) = 0;
  }
  for (const int y : {0, 6, 12, 18, kSide - 1}) {
    for (int x = 3; x < kSide - 2; x += 2) picture.At(corner.x + x, corner.y + y) = 0;
  }
}

int BlackIn(const CImage& image, const RECT& box) {
  int black = 0;
  ForEachCell(box, [&](int x, int y) { black += IsBlackPixel(image, x, y); });
  return black;
}

// Filters all of an image as the second black level, which opens its blocks by two by two pixels.
RECERR FilterAsPepper(CImage& image) {
  DESPECKLESTATE state(0);
  state.image = &image;
  state.threeWay = 1, state.inverseWay = 1, state.erosion1x1 = 0;
  state.noiseMap = NewClearedImage(BlocksOf(image.GetSize()), 8);
  ForEachCell(state.noiseMap->Bounds(), [&](int x, int y) { Cell(*state.noiseMap, x, y) = kPepper2; });
  return DespeckleFilterBank(state);
}

// The dots of broken characters that the filters took are given back to them; pepper, a cloud of it, a rule broken
// into dots and the specks beside a whole letter stay cleared.
TEST(Despeckle, BrokenStrokesAreGivenBackToTheirCharacters) {
  const StartedLibrary library;
  constexpr int kDpi = 200;
  Picture picture(600, 400);
  std::vector<RECT> characters;
  for (int i = 0; i < 6; ++i) {
    DrawBrokenCharacter(picture, {40 + 28 * i, 60});
    characters.push_back({40 + 28 * i, 60, 64 + 28 * i, 84});
  }
  const RECT rule{40, 30, 400, 31}, cloud{300, 200, 360, 260}, letter{100, 200, 110, 230};
  for (int x = rule.left; x < rule.right; x += 2) picture.At(x, rule.top) = 0;
  for (int y = cloud.top; y < cloud.bottom; y += 2) {
    for (int x = cloud.left + y % 4; x < cloud.right; x += 4) picture.At(x, y) = 0;
  }
  ForEachCell(letter, [&](int x, int y) { picture.At(x, y) = 0; });
  const std::vector<POINT> beside_letter = {{112, 205}, {112, 215}, {97, 225}};
  std::vector<POINT> pepper = beside_letter;
  for (int i = 0; i < 30; ++i) pepper.push_back({20 + i * 41 % 560, 120 + i * 67 % 260});
  for (const POINT speck : pepper) picture.At(speck.x, speck.y) = 0;

  const ImagePtr original = ToImage(picture, 1, kDpi), filtered = ToImage(picture, 1, kDpi);
  ASSERT_EQ(FilterAsPepper(*filtered), REC_OK);
  for (const RECT& box : characters) ASSERT_LT(BlackIn(*filtered, box), BlackIn(*original, box));
  KeepBrokenStrokes(*original, *filtered);
  for (const RECT& box : characters) EXPECT_EQ(BlackIn(*filtered, box), BlackIn(*original, box));
  EXPECT_EQ(BlackIn(*filtered, rule), 0);
  EXPECT_EQ(BlackIn(*filtered, cloud), 0);
  EXPECT_EQ(BlackIn(*filtered, letter), Width(letter) * Height(letter));
  for (const POINT speck : pepper) EXPECT_FALSE(IsBlackPixel(*filtered, speck.x, speck.y)) << speck.x << "," << speck.y;
}

// A round plate under a light screen, whose dots a closing joins into one shape lower than an inch, loses
// some of its dots to the filters as broken strokes do; inside the screened areas nothing is given back, and the
// characters outside them still are.
TEST(Despeckle, TheDotsOfAScreenAreNotGivenBackAsBrokenStrokes) {
  const StartedLibrary library;
  constexpr int kDpi = 300, kPitch = 3;
  Picture picture(700, 400);
  std::vector<RECT> characters;
  for (int i = 0; i < 4; ++i) {
    DrawBrokenCharacter(picture, {40 + 28 * i, 40});
    characters.push_back({40 + 28 * i, 40, 64 + 28 * i, 64});
  }
  const RECT plate{300, 100, 580, 300};
  ForEachCell(plate, [&](int x, int y) {
    const double across = 2.0 * (x - plate.left) / Width(plate) - 1, down = 2.0 * (y - plate.top) / Height(plate) - 1;
    const int diameter = 5 * (x - plate.left) < 3 * Width(plate) ? 1 : 2;
    if (across * across + down * down <= 1 && x % kPitch < diameter && y % kPitch < diameter) picture.At(x, y) = 0;
  });
  const ImagePtr original = ToImage(picture, 1, kDpi), unguarded = ToImage(picture, 1, kDpi),
                 guarded = ToImage(picture, 1, kDpi);
  ASSERT_EQ(FilterAsPepper(*unguarded), REC_OK);
  ASSERT_EQ(FilterAsPepper(*guarded), REC_OK);
  const int64_t left_by_filters = BlackIn(*guarded, plate);
  ASSERT_LT(left_by_filters, BlackIn(*original, plate));
  KeepBrokenStrokes(*original, *unguarded);
  ASSERT_GT(BlackIn(*unguarded, plate), left_by_filters) << "the screen's dots pass for broken strokes";
  const std::vector<RECT> screens = {plate};
  KeepBrokenStrokes(*original, *guarded, screens);
  EXPECT_EQ(BlackIn(*guarded, plate), left_by_filters);
  for (const RECT& box : characters) EXPECT_EQ(BlackIn(*guarded, box), BlackIn(*original, box));
}

// A flat tint of `darkness` (0 to 1) over `area`, dithered by error diffusion as a bilevel print sets it.
void ErrorDiffuseTint(Picture& picture, const RECT& area, double darkness) {
  const int width = Width(area);
  std::vector<double> row(width + 2, darkness), next(width + 2, darkness);
  for (int y = area.top; y < area.bottom; ++y) {
    for (int i = 1; i <= width; ++i) {
      const double ink = row[i] >= 0.5 ? 1.0 : 0.0, error = row[i] - ink;
      if (ink > 0) picture.At(area.left + i - 1, y) = 0;
      row[i + 1] += error * 7 / 16;
      next[i - 1] += error * 3 / 16, next[i] += error * 5 / 16, next[i + 1] += error / 16;
    }
    row.swap(next);
    std::ranges::fill(next, darkness);
  }
}

// A framed box of text on a light tint two inches wide: within the frame's outline the filters take the tint's dots
// and leave its letters, as they take and leave the pixels of a broken character; but no character is that wide, and
// the dots are not given back, while the broken characters beside the box still are.
TEST(Despeckle, TheDotsOfATintedBoxAreNotGivenBackWithItsLetters) {
  const StartedLibrary library;
  constexpr int kDpi = 300;
  constexpr double kTint = 0.1;
  Picture picture(900, 400);
  std::vector<RECT> characters;
  for (int i = 0; i < 4; ++i) {
    DrawBrokenCharacter(picture, {100 + 28 * i, 40});
    characters.push_back({100 + 28 * i, 40, 124 + 28 * i, 64});
  }
  const RECT box{100, 120, 700, 320};
  ErrorDiffuseTint(picture, box, kTint);
  constexpr int kFrame = 3;
  ForEachCell(box, [&](int x, int y) {
    if (std::min({x - box.left, y - box.top, box.right - 1 - x, box.bottom - 1 - y}) < kFrame) picture.At(x, y) = 0;
  });
  int letter_ink = 0;
  for (int i = 0; i < 20; ++i) {
    const RECT stroke{130 + 27 * i, 190, 140 + 27 * i, 220};
    ForEachCell(stroke, [&](int x, int y) { picture.At(x, y) = 0; });
    letter_ink += Width(stroke) * Height(stroke);
  }
  const ImagePtr original = ToImage(picture, 1, kDpi), filtered = ToImage(picture, 1, kDpi);
  ASSERT_EQ(FilterAsPepper(*filtered), REC_OK);
  // The filters take the tint's dots and leave its letters and its frame.
  const int left_by_filters = BlackIn(*filtered, box), dots = BlackIn(*original, box) - left_by_filters;
  ASSERT_GE(left_by_filters, letter_ink);
  ASSERT_GT(dots, letter_ink);
  KeepBrokenStrokes(*original, *filtered);
  // A few dots that touch a letter go back with it.
  EXPECT_LT(BlackIn(*filtered, box) - left_by_filters, dots / 20);
  for (const RECT& box : characters) EXPECT_EQ(BlackIn(*filtered, box), BlackIn(*original, box));
}

// The dots of a gray table's rules, dithered two pixels thick, that a closing joins into pieces between crossings:
// a stretch of a column, and the corners and crossings where a row meets a column. Taken in part by the filters,
// they are not given back as strokes, where a character of the same dots is.
TEST(Despeckle, PiecesOfDottedTableRulesAreNotGivenBack) {
  constexpr int kDpi = 200, kLength = 24;
  Picture picture(300, 100);
  const auto dither_row = [&](int x, int y, int length) {
    for (int i = 0; i < length; ++i) picture.At(x + i, y + i % 2) = 0;
  };
  const auto dither_column = [&](int x, int y, int length) {
    for (int i = 0; i < length; ++i) picture.At(x + i % 2, y + i) = 0;
  };
  dither_column(20, 20, kLength);                                         // a stretch of a column between crossings
  dither_row(60, 20, kLength), dither_column(60 + kLength, 20, kLength);  // a corner
  dither_row(120, 20, kLength), dither_column(120 + kLength / 2, 22, kLength);  // a crossing from above
  DrawBrokenCharacter(picture, {200, 20});
  const std::vector<RECT> pieces = {{18, 18, 24, 46}, {58, 18, 88, 46}, {118, 18, 148, 48}};
  const RECT character{200, 20, 224, 44};
  const ImagePtr original = ToImage(picture, 1, kDpi);
  // The filters take every other dot of the rules and the flat strokes of the character.
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < 190; ++x) {
      if ((x + y) % 4 == 0) picture.At(x, y) = 255;
    }
  }
  ForEachCell(RECT{203, 20, 222, 44}, [&](int x, int y) { picture.At(x, y) = 255; });
  const ImagePtr filtered = ToImage(picture, 1, kDpi);
  std::vector<int> left;
  for (const RECT& box : pieces) left.push_back(BlackIn(*filtered, box));
  KeepBrokenStrokes(*original, *filtered);
  for (size_t i = 0; i < pieces.size(); ++i) EXPECT_EQ(BlackIn(*filtered, pieces[i]), left[i]) << i;
  EXPECT_EQ(BlackIn(*filtered, character), BlackIn(*original, character));
}

// Through the whole despeckle of a peppered page, the dithered rules of a frame stay while the pepper goes.
TEST(Despeckle, KeepsTheDottedRulesOfATableAmongPepper) {
  const StartedLibrary library;
  Picture clean = TextPage();
  std::vector<DottedRule> rules;
  // A frame of double rules around the text, as the borders of a one-cell table.
  for (const int y : {40, 70, 940, 970}) rules.push_back({{30, y}, true, 340, 4});
  for (const int x : {40, 70, 1340, 1370}) rules.push_back({{x, 30}, false, 240, 4});
  for (const DottedRule& rule : rules) Draw(clean, rule);
  const Picture noisy = WithPepper(clean, 0.005);
  const ImagePtr image = ToImage(noisy);
  ASSERT_EQ(DespeckleImg(image.get()), REC_OK);
  EXPECT_LT(BlackShare(*image, noisy, &clean), 0.25);
  for (const DottedRule& rule : rules) EXPECT_GE(KeptDots(*image, rule), rule.dots * 9 / 10);
}

TEST(Despeckle, RemovesPepperAndKeepsTheInk) {
  const StartedLibrary library;
  const Picture clean = TextPage();
  // In blocks without a level, a speck within two pixels of other ink is taken for a part of it and stays.
  for (const double share : {0.005, 0.02}) {
    const Picture noisy = WithPepper(clean, share);
    const ImagePtr image = ToImage(noisy);
    ASSERT_EQ(DespeckleImg(image.get()), REC_OK);
    EXPECT_LT(BlackShare(*image, noisy, &clean), 0.25) << share;
    EXPECT_GT(BlackShare(*image, clean), 0.97) << share;
  }
}

// The text with each dotted letter in its dotless form, which has the same advance: drawn both ways, the pixels that
// differ are the dots.
std::string WithoutDots(std::string text) {
  for (const auto& [dotted, plain] : {std::pair{"ё", "е"}, {"ü", "u"}, {"Ü", "U"}, {"ö", "o"}, {"i", "ı"}}) {
    for (size_t at = text.find(dotted); at != std::string::npos; at = text.find(dotted, at))
      text.replace(at, std::string_view(dotted).size(), plain);
  }
  return text;
}

// On a peppered page the dots over letters stand as free as the pepper around them, but a lost dot changes the letter:
// секретарём becomes секретарем, tüm becomes tum.
TEST(Despeckle, KeepsTheDotsOfLettersAmongPepper) {
  const StartedLibrary library;
  constexpr int kDpi = 200;
  const std::string words[] = {"секретарём ещё её ёлки объём приём ", "tüm üyenin iş birliği için küçük ",
                               "über Größe öffnen Übung "};
  std::string text;
  while (text.size() < 4000) {
    for (const std::string& line : words) text += line;
  }
  for (const TextStyle& style : {TextStyle{"/usr/share/fonts/truetype/paratype/PTF75F.ttf", 8},
                                 TextStyle{"/usr/share/fonts/truetype/freefont/FreeSerifItalic.ttf", 11}}) {
    const auto draw = [&](const std::string& drawn) {
      PagePainter page(1400, 1000, kDpi);
      page.Paragraph({80, 80, 1320, 920}, drawn, style);
      return page.Pixels();
    };
    const Picture clean = draw(text), dotless = draw(WithoutDots(text)), noisy = WithPepper(clean, 0.004);
    const ImagePtr image = ToImage(noisy, 1, kDpi);
    ASSERT_EQ(DespeckleImg(image.get()), REC_OK);
    EXPECT_GT(BlackShare(*image, clean, &dotless), 0.95) << style.font;
    EXPECT_LT(BlackShare(*image, noisy, &clean), 0.35) << style.font;
  }
}

// Small print ends its sentences and splits its figures with stops no larger than a speck, which stand as free of
// other ink as the pepper around them; a lost stop runs sentences together and turns 3.14 into 314. Each case draws,
// amid pepper, a letter's stem on its foot and a solid dot of 3 x 3 pixels four pixels from the stem's right.
TEST(Despeckle, KeepsTheStopsOfSmallPrintAmongPepper) {
  const StartedLibrary library;
  struct Case {
    const char* what;
    int dot_top;    // rows below the stem's top
    bool dot_left;  // to the left of the stem instead
    bool roof;      // a bar just over the dot, as in the gap of a letter
    bool kept;
  };
  constexpr int kStem = 16, kSide = 3;
  const Case cases[] = {
      {"a stop at the foot of a letter", kStem - kSide, false, false, true},
      {"the upper dot of a colon", kStem - 4 * kSide, false, false, true},
      {"a speck below the foot", kStem + 2, false, false, false},
      {"a speck before the letter", kStem - kSide, true, false, false},
      {"a speck under the arm of a letter", kStem - kSide, false, true, false},
      {"a speck by nothing", -1, false, false, false},
  };
  constexpr int kPitch = 64;  // pixels between the cases
  Picture page = WithPepper(Picture(640, 8 * kPitch), 0.0033);
  const auto fill = [&](const RECT& area, uint8_t gray) {
    ForEachCell(area, [&](int x, int y) { page.At(x, y) = gray; });
  };
  std::vector<RECT> dots;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const int left = 2 * kPitch + static_cast<int>(i % 2) * 3 * kPitch,
              top = kPitch + static_cast<int>(i / 2) * 2 * kPitch;
    const RECT stem = {left, top, left + 2, top + kStem};
    const int dot_left = c.dot_left ? stem.left - 4 - kSide : stem.right + 4;
    const RECT dot = RectOfSize({kSide, kSide}, {dot_left, top + std::max(c.dot_top, 0)});
    fill(Inflate(BoundingBox(stem, dot), 6, 6), 255);
    if (c.dot_top >= 0) {
      fill(stem, 0);
      fill({stem.left - 2, stem.bottom - 1, stem.right + 2, stem.bottom}, 0);
      if (c.roof) fill({stem.right, dot.top - 4, dot.right + 1, dot.top - 2}, 0);
    }
    fill(dot, 0);
    dots.push_back(dot);
  }
  const ImagePtr image = ToImage(page);
  ASSERT_EQ(DespeckleImg(image.get()), REC_OK);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(CountBlack(*image, dots[i]) > 0, cases[i].kept) << cases[i].what;
}

// The dots of a coarse screen's light tones are as small and as free as pepper, but they stand on a lattice, one pitch
// apart both ways: a plate's light tones are no pepper, and specks strewn anywhere over the same page are. Each case
// draws, at 300 dpi, a screen of one- and two-pixel dots at 45 or 0 degrees, at 65 and 50 lines per inch.
TEST(Despeckle, TheLightDotsOfACoarseScreenAreNoPepper) {
  const StartedLibrary library;
  const DefaultTunablesScope defaults;
  for (const auto& [pitch, angle] : {std::pair{4.6, 45.0}, {6.0, 0.0}, {6.0, 45.0}}) {
    Picture screen(600, 500);
    const double c = std::cos(angle * M_PI / 180), s = std::sin(angle * M_PI / 180);
    for (int i = -200; i < 200; ++i) {
      for (int j = -200; j < 200; ++j) {
        const int x = int(std::lround(300 + pitch * (i * c - j * s))),
                  y = int(std::lround(250 + pitch * (i * s + j * c)));
        if (x < 50 || x >= 550 || y < 50 || y >= 450) continue;
        screen.At(x, y) = 0;
        if ((i + j) % 3 == 0) screen.At(x + 1, y) = 0;
      }
    }
    const ImagePtr drawn = ToImage(screen), peppered = ToImage(WithPepper(Picture(600, 500), 0.01));
    EXPECT_EQ(MakePepperMap(*drawn).level, 0) << pitch << " " << angle;
    EXPECT_GT(MakePepperMap(*peppered).level, 0) << pitch << " " << angle;
  }
}

// A strip narrower than a block of the noise map has no block statistics to grade its specks by. It still counts as
// noisy, with a map of clean blocks, so that the filters over the whole image take its lone specks.
TEST(Despeckle, APepperedStripNarrowerThanABlockLosesItsLoneSpecks) {
  const StartedLibrary library;
  const DefaultTunablesScope defaults;
  ASSERT_TRUE(set_value("img_despeckle_detectpepper", "0"));
  const Picture strip = WithPepper(Picture(48, 400), 0.03);
  for (const int width : {48, 200}) {
    const ImagePtr image = ToImage(WithPepper(Picture(width, 400), 0.03));
    CImage map;
    bool found = false;
    ASSERT_EQ(MakeNoiseMap3Way(DESPECKLESTATE(TO_ACCURATE), *image, map, &found), REC_OK);
    EXPECT_TRUE(found) << width;
    int levels = 0;
    ForEachCell(map.Bounds(), [&](int x, int y) { levels += Cell(map, x, y) != kClean; });
    EXPECT_EQ(levels == 0, width < 64) << width;
  }
  const ImagePtr image = ToImage(strip);
  ASSERT_EQ(DespeckleImg(image.get()), REC_OK);
  EXPECT_LT(BlackShare(*image, strip), 0.6);
}

TEST(Despeckle, CleansAPixelBufferLikeAnImage) {
  const StartedLibrary library;
  const ImagePtr image = ToImage(WithPepper(TextPage(), 0.02));
  PIXELS own_memory(PIXELS(image.get()), true);
  EXPECT_TRUE(despeckle(own_memory));
  ASSERT_EQ(DespeckleImg(image.get()), REC_OK);
  EXPECT_TRUE(AsPnm(CImage(&own_memory)) == AsPnm(*image));
}

TEST(Despeckle, LeavesCleanPagesAlone) {
  for (const TextStyle& style :
       {TextStyle{}, {"LiberationSans-Regular", 8}, {"LiberationSerif-Italic", 9}, {"LiberationMono-Bold", 14}}) {
    const ImagePtr clean = ToImage(TextPage(style)), image = clean->Copy();
    EXPECT_FALSE(CheckHalftonePage(*image).screens) << style.font;
    ASSERT_EQ(DespeckleImg(image.get()), REC_OK);
    EXPECT_TRUE(AsPnm(*image) == AsPnm(*clean)) << style.font;
  }
}

// A heading printed white on a dark screen, whose paper shows through in holes of 2 x 2 pixels, above plain text;
// and the heading's letters alone, in black.
struct DarkScreenPage {
  Picture page, screen, letters;
};
DarkScreenPage DarkScreenWithWhitePrint(int dpi) {
  constexpr int kPeriod = 4, kHole = 2;
  const int width = 4 * dpi, height = 2 * dpi;
  const RECT band{dpi / 4, dpi / 4, width - dpi / 4, dpi / 4 + dpi * 2 / 5};
  PagePainter page(width, height, dpi), screen(width, height, dpi), letters(width, height, dpi);
  page.Fill(band);
  screen.Fill(band);
  ForEachCell(band, [&](int x, int y) {
    if (x % kPeriod < kHole && y % kPeriod < kHole) page.Pixels().At(x, y) = 255;
  });
  TextStyle heading{.font = "LiberationSans-Bold", .points = 16, .gray = 255};
  const int baseline = band.bottom - dpi / 8;
  page.Line(band.left + dpi / 10, baseline, "Harbour lanterns glow at dusk", heading);
  heading.gray = 0;
  letters.Line(band.left + dpi / 10, baseline, "Harbour lanterns glow at dusk", heading);
  page.Paragraph({dpi / 4, band.bottom + dpi / 4, width - dpi / 4, height - dpi / 8}, Prose(60));
  return {page.Pixels(), screen.Pixels(), letters.Pixels()};
}

// Despeckling fills the holes of the screen and keeps the heading white, where it used to erode the screen away.
TEST(Despeckle, ADarkScreenUnderWhitePrintKeepsThePrint) {
  const StartedLibrary library;
  const DarkScreenPage drawn = DarkScreenWithWhitePrint(300);
  const ImagePtr image = ToImage(drawn.page);
  ASSERT_EQ(DespeckleImg(image.get()), REC_OK);
  EXPECT_GT(BlackShare(*image, drawn.screen, &drawn.letters), 0.9);
  EXPECT_LT(BlackShare(*image, drawn.letters), 0.1);
}

// Below the resolution of despeckling the bilevel black-and-white image asks only for the halftone check. A page
// with screens is despeckled all the same, so that they are not read as letters, and so is one with a light screen
// whose dots the scan left as lone pixels, as a fine screen beats with a 200 dpi grid; a page of plain print, one
// whose print is only frayed as a fax's is, or one strewn with dust, is left as it was.
TEST(Despeckle, BelowItsResolutionOnlyPagesWithScreensAreDespeckled) {
  const StartedLibrary library;
  constexpr int kDpi = 200;
  const DarkScreenPage dark = DarkScreenWithWhitePrint(kDpi);
  Picture dotted = TextPage({.points = 8, .line_spacing = 2.5});
  ForEachCell({60, 60, 700, 500}, [&](int x, int y) {
    if ((x + y / 5 % 2 * 2) % 5 < 2 && y % 6 < 2) dotted.At(x, y) = 0;
  });
  Picture lone_dots = TextPage({.points = 8, .line_spacing = 2.5});
  ForEachCell({60, 60, 700, 300}, [&](int x, int y) {
    if ((x + y / 3 % 2) % 3 == 0 && y % 3 == 0 && (x * 7 + y * 3) % 5 != 0) lone_dots.At(x, y) = 0;
  });
  const Picture plain = TextPage({.points = 8}), frayed = Halved(Blurred(Text(2 * kDpi)));
  const Picture dusty = WithPepper(plain, 0.002);
  const struct {
    const char* name;
    const Picture& page;
    bool despeckled;
  } kCases[] = {{"dark screen", dark.page, true}, {"dot screen", dotted, true}, {"lone dots", lone_dots, true},
                {"plain", plain, false},          {"frayed", frayed, false},    {"dusty", dusty, false}};
  for (const auto& [name, page, despeckled] : kCases) {
    const ImagePtr image = ToImage(page, 1, kDpi);
    const std::string before = AsPnm(*image);
    ImagePtr map;
    ASSERT_EQ(DespeckleEx(image.get(), &map, false, true, true), REC_OK) << name;
    EXPECT_EQ(map != nullptr, despeckled) << name;
    EXPECT_EQ(AsPnm(*image) == before, !despeckled) << name;
  }
  const ImagePtr image = ToImage(dark.page, 1, kDpi);
  ImagePtr map;
  ASSERT_EQ(DespeckleEx(image.get(), &map, false, true, true), REC_OK);
  EXPECT_GT(BlackShare(*image, dark.screen, &dark.letters), 0.9);
  EXPECT_LT(BlackShare(*image, dark.letters), 0.1);
}

// A bilevel plate at 200 dpi: a dark screened moon and a light one over screened hills. The texture check sees no
// light screen among the dark parts, but the dark screens tell that the picture is screened: the light moon keeps
// its dots, which the heavier filters take for pepper and which reading then takes for letters.
TEST(Despeckle, TheLightDotsOfALowResolutionScreenedPictureStay) {
  const StartedLibrary library;
  constexpr RECT kLightMoon{360, 110, 530, 270};
  const std::string path = SourceFolder() + "tests/data/imaging/screened-moons-over-hills-200dpi.tif";
  HPAGE page = nullptr;
  ASSERT_EQ(kRecLoadImgFU8(0, path.c_str(), &page, 0), REC_OK);
  const ImagePtr image = static_cast<CPage*>(page)->GetImage(II_CURRENT)->Copy();
  ASSERT_EQ(kRecFreeImg(page), REC_OK);
  const Picture drawn = ToPicture(*image);
  Picture moon(drawn.width, drawn.height);
  ForEachCell(kLightMoon, [&](int x, int y) { moon.At(x, y) = drawn.At(x, y); });
  ImagePtr map;
  ASSERT_EQ(DespeckleEx(image.get(), &map, true, true, false), REC_OK);
  EXPECT_GT(BlackShare(*image, moon), 0.8);
}

// A page printed all over through a dark clustered-dot screen at 45 degrees, with its text left white: the tone lies
// near the threshold of the density binarization, whose cells would leave a mesh of white specks between the
// letters, which keep their white.
TEST(Despeckle, AHalftonePageLosesTheMeshOfItsScreen) {
  const StartedLibrary library;
  constexpr int kDpi = 300;
  constexpr double kTone = 0.7, kPeriod = 300.0 / 65 * 1.4142;
  PagePainter text(4 * kDpi, 3 * kDpi, kDpi);
  const RECT area{kDpi / 4, kDpi / 4, 4 * kDpi - kDpi / 4, 3 * kDpi - kDpi / 4};
  text.Paragraph(area, Prose(80, 5), {.font = "/usr/share/fonts/truetype/adf/TribunADFStd-Bold.otf", .points = 12});
  const Picture& letters = text.Pixels();
  Picture page = letters;
  ForEachCell({0, 0, page.width, page.height}, [&](int x, int y) {
    const double spot = (std::cos(2 * M_PI * (x + y) / kPeriod) + std::cos(2 * M_PI * (x - y) / kPeriod)) / 4 + 0.5;
    page.At(x, y) = spot > 1 - kTone && letters.At(x, y) >= 128 ? 0 : 255;
  });
  const ImagePtr image = ToImage(page, 1, kDpi);
  ASSERT_TRUE(CheckHalftonePage(*image).whole_page);
  ImagePtr map;
  ASSERT_EQ(DespeckleEx(image.get(), &map, true, true, false), REC_OK);
  // Away from the letters, by a stroke's width.
  constexpr int kMargin = 4;
  Picture near_letters = letters;
  ForEachCell({0, 0, page.width, page.height}, [&](int x, int y) {
    for (int dy = -kMargin; dy <= kMargin; ++dy) {
      for (int dx = -kMargin; dx <= kMargin; ++dx) {
        if (letters.Contains(x + dx, y + dy) && letters.At(x + dx, y + dy) < 128) near_letters.At(x, y) = 0;
      }
    }
  });
  const Picture all(page.width, page.height, 0);
  EXPECT_GT(BlackShare(*image, all, &near_letters), 0.998);
  EXPECT_LT(BlackShare(*image, letters), 0.1);
}

TEST(Despeckle, LargeNoiseErasesCloudsOfSpecks) {
  const Picture clean = TextPage(), noisy = WithPepper(clean, 0.06, 2);
  const ImagePtr image = ToImage(noisy), map = NewClearedImage(BlocksOf(image->GetSize()), 8);
  bool found = false;
  ASSERT_EQ(MakeLargeNoiseMap(image.get(), map.get(), &found), REC_OK);
  EXPECT_TRUE(found);
  EXPECT_LT(BlackShare(*image, noisy, &clean), 0.8);
  EXPECT_GT(BlackShare(*image, clean), 0.99);
}

// A speck is weighed by its ink: a hollow square of 4 by 4 pixels holds 12, a medium speck, and a cloud of them is
// noise; counted with its hole it would be a large one, which the cloud test leaves out.
TEST(Despeckle, LargeNoiseWeighsRingsByTheirInk) {
  constexpr int kPitch = 7, kSide = 4;
  Picture rings(640, 640);
  for (int top = 60; top + kSide < 580; top += kPitch) {
    for (int left = 60; left + kSide < 580; left += kPitch) {
      for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
          if (x == 0 || y == 0 || x == kSide - 1 || y == kSide - 1) rings.At(left + x, top + y) = 0;
        }
      }
    }
  }
  const ImagePtr image = ToImage(rings), map = NewClearedImage(BlocksOf(image->GetSize()), 8);
  bool found = false;
  ASSERT_EQ(MakeLargeNoiseMap(image.get(), map.get(), &found), REC_OK);
  EXPECT_TRUE(found);
  EXPECT_LT(BlackShare(*image, rings), 0.5);
}

// The cloud rules on cell maps, as they read: each row traced forward, backward and for gaps, then each column by the
// same procedure on the maps turned a quarter right (where a failed bridge clears nothing), the cells without speck
// support dropped, the cloud grown into the cells of nothing but specks; and the strength of 4 x 4 cells.
struct CellMap {
  CellMap(int width, int height) : width(width), height(height), values(width * height) {}
  int& operator()(int x, int y) { return values[y * width + x]; }
  CellMap TurnedRight() {
    CellMap turned(height, width);
    for (int y = 0; y < width; ++y) {
      for (int x = 0; x < height; ++x) turned(x, y) = (*this)(y, height - 1 - x);
    }
    return turned;
  }
  CellMap TurnedLeft() {
    CellMap turned(height, width);
    for (int y = 0; y < width; ++y) {
      for (int x = 0; x < height; ++x) turned(x, y) = (*this)(width - 1 - y, x);
    }
    return turned;
  }
  int width, height;
  std::vector<int> values;
};

void TraceCloudRow(CellMap& t, CellMap& d, CellMap& a, CellMap& f, int y, bool first_pass) {
  const int n = t.width;
  const auto T = [&](int x) { return t(x, y); };
  const auto D = [&](int x) { return d(x, y); };
  const auto A = [&](int x) -> int& { return a(x, y); };
  for (int x = 1; x < n; ++x) {
    if (T(x) >= 6) {
      A(x) = T(x);
      if (A(x - 1) <= 4 && T(x - 1) >= 5) A(x - 1) = T(x);
    } else if (T(x) == 5 && T(x - 1) >= 6) {
      A(x) = T(x - 1);
    } else if (A(x - 1) <= 5 && T(x) + T(x - 1) >= 6 && T(x) == D(x) && T(x - 1) == D(x - 1)) {
      A(x - 1) = A(x) = 5;
    } else {
      const int k = std::min(x - 1, 16);
      bool bridged = false;
      if (D(x) >= 5 && f(x, y) && k >= 2) {
        for (int q = x - 1; q >= x - k + 1 && A(q) > 4; --q) {
          if (D(q) <= D(x) && T(q) >= 6 && D(q - 1) <= D(x) && T(q - 1) >= 6) {
            for (int i = q + 1; i <= x; ++i) A(i) = T(q);
            bridged = true;
            break;
          }
        }
      }
      if (!bridged && first_pass) A(x) = 0;
    }
  }
  for (int x = n - 2; x >= 0; --x) {
    if (A(x) > 5) continue;
    if (T(x) >= 5 && T(x + 1) >= 6) {
      A(x) = T(x + 1);
      continue;
    }
    const int m = std::min(n - x, 18);
    if (D(x) < 5 || m < 4) continue;
    for (int r = x + 1; r <= x + m - 3 && A(r) > 4; ++r) {
      if (D(r) <= D(x) && T(r) >= 6 && D(r + 1) <= D(x) && T(r + 1) >= 6) {
        for (int i = x; i < r; ++i) A(i) = T(r);
        break;
      }
    }
  }
  for (int x = 1; x + 1 < n; ++x) {
    if (A(x) <= 5 && A(x - 1) >= 6 && A(x + 1) >= 6) A(x) = A(x - 1);
  }
}

TEST(Despeckle, CloudCellsAndStrengthFollowTheCellRules) {
  std::mt19937 random(17);
  const auto below = [&](int limit) { return static_cast<int>(random() % limit); };
  // Drawn rows: a bridge back over covered cloud cells that finds open ones at its longest reach, and one that finds
  // them a cell beyond; the same forward; and a lone pair of strong blocks, which has too little support.
  const auto drawn = [](int x, int y, int& t, int& d, int& f, int& noise) {
    const int open = y == 1 ? 2 : y == 4 ? 1 : y == 7 || y == 10 ? 20 : -1;
    const int ink = y == 1 || y == 4 ? 18 : y == 7 ? 5 : y == 10 ? 4 : -1;
    const bool covered = ink >= 0 && (ink == 18 ? x > open + 1 && x < ink : x > ink && x < open);
    t = x == open || x == open + 1 || covered ? 7 : 0;
    d = x == ink ? 10 : covered ? 20 : t;
    f = x == ink && ink == 18;
    noise = x >= 12 && x < 20 && y >= 8 && y < 16;
  };
  for (const SIZE size : {SIZE{40, 24}, SIZE{23, 17}, SIZE{40, 9}, SIZE{6, 30}, SIZE{5, 5}, SIZE{3, 8}, SIZE{61, 44}}) {
    for (int round = 0; round < 20; ++round) {
      const int w = size.cx, h = size.cy;
      SpeckMasses masses = {NewClearedImage(size, 8), NewClearedImage(size, 8), NewClearedImage(size, 8)};
      const ImagePtr density = NewClearedImage(size, 8), full = NewClearedImage(size, 1),
                     noisy = NewClearedImage(size, 1);
      CellMap t(w, h), d(w, h), a(w, h), f(w, h), counts(w, h), small(w, h), noise(w, h);
      ForEachCell(RectOfSize(size), [&](int x, int y) {
        t(x, y) = below(4) ? below(10) : 0;
        d(x, y) = t(x, y) + (below(3) ? 0 : below(8));
        f(x, y) = below(2);
        counts(x, y) = below(3) ? 0 : below(3);
        small(x, y) = t(x, y) ? below(t(x, y) + 1) : 0;
        noise(x, y) = below(3) != 0;
        if (w == 40 && h == 24 && round == 0) {
          drawn(x, y, t(x, y), d(x, y), f(x, y), noise(x, y));
          counts(x, y) = 3;
          small(x, y) = 0;
        }
        Cell(*masses.total, x, y) = t(x, y);
        Cell(*masses.small, x, y) = small(x, y);
        Cell(*masses.number, x, y) = counts(x, y);
        Cell(*density, x, y) = d(x, y);
        if (f(x, y)) SetRowBit(full->Row(y), x);
        if (noise(x, y)) SetRowBit(noisy->Row(y), x);
      });

      for (int y = 0; y < h; ++y) TraceCloudRow(t, d, a, f, y, true);
      CellMap tt = t.TurnedRight(), dt = d.TurnedRight(), at = a.TurnedRight(), ft = f.TurnedRight();
      for (int y = 0; y < tt.height; ++y) TraceCloudRow(tt, dt, at, ft, y, false);
      a = at.TurnedLeft();
      for (int& value : a.values) value = value != 0;
      if (w > 4 && h > 4) {
        for (int y = 2; y <= h - 3; ++y) {
          for (int x = 2; x <= w - 3; ++x) {
            int support = 0;
            for (int j = -2; j <= 2; ++j) {
              for (int i = -2; i <= 2; ++i) support += std::abs(i) + std::abs(j) <= 2 ? counts(x + i, y + j) : 0;
            }
            if (a(x, y) && support < 3) a(x, y) = 0;
          }
        }
      }
      if (w > 2 && h > 2) {
        for (int y = 1; y <= h - 2; ++y) {
          for (int x = 1; x <= w - 2; ++x) {
            if (a(x, y) || d(x, y) == 0 || std::abs(t(x, y) - d(x, y)) >= 2) continue;
            a(x, y) = a(x - 1, y) || a(x + 1, y) || a(x, y - 1) || a(x, y + 1);
          }
        }
      }
      const ImagePtr cells = FindCloudCells(masses, *density, *full);
      ForEachCell(RectOfSize(size), [&](int x, int y) {
        ASSERT_EQ(IsBlackPixel(*cells, x, y), a(x, y) != 0)
            << w << "x" << h << " round " << round << " " << x << "," << y;
      });

      CellMap strength((w + 3) / 4, (h + 3) / 4);
      for (int y = 0; y < h / 4; ++y) {
        for (int x = 0; x < strength.width; ++x) {
          int sum = 0, count = 0;
          for (int j = 4 * y; j < 4 * y + 4; ++j) {
            for (int i = 4 * x; i < std::min(4 * x + 4, w); ++i) {
              const int value = noise(i, j) ? std::min(std::max(t(i, j) - small(i, j), 0) * 20, 255) : 0;
              sum += value;
              count += value != 0;
            }
          }
          strength(x, y) = count ? (sum + count / 2) / count : 0;
        }
      }
      const auto strong = [&](int x, int y) { return strength(x, y) > 20; };
      for (int y = 1; y <= strength.height - 2 && strength.width > 2; ++y) {
        for (int x = 1; x <= strength.width - 2; ++x) {
          int near = 0;
          for (int j = -1; j <= 1; ++j) {
            for (int i = -1; i <= 1; ++i) near += (i || j) && strong(x + i, y + j);
          }
          if (strong(x, y) && near == 0) strength(x, y) = 0;
        }
      }
      for (int y = 2; y <= strength.height - 3 && strength.width > 4; ++y) {
        for (int x = 2; x <= strength.width - 3; ++x) {
          int near = 0;
          for (int j = -2; j <= 2; ++j) {
            for (int i = -2; i <= 2; ++i) near += (i || j) && std::abs(i) + std::abs(j) <= 2 && strong(x + i, y + j);
          }
          if (strong(x, y) && near < 2) strength(x, y) = 0;
        }
      }
      const ImagePtr measured = MeasureCloudStrength(masses, *noisy);
      ForEachCell(RectOfSize({strength.width, strength.height}), [&](int x, int y) {
        ASSERT_EQ(Cell(*measured, x, y), strength(x, y)) << w << "x" << h << " round " << round << " " << x << "," << y;
      });
    }
  }
}

TEST(Despeckle, SpeckCellsAreThoseOfAFloodFill) {
  const BitGrid bits = BitGrid::Random(203, 70, 22, 7);
  const ImagePtr map = NewClearedImage({26, 9}, 8), expected = NewClearedImage({26, 9}, 8);
  NoiseGrid grid(DESPECKLESTATE(0), *map, {8, 8});
  DetectSpeckCells(PaddedBits(*bits.Image()), grid);
  const auto blobs = FloodFill(bits.Bounds(), false, [&](int x, int y) { return bits.At(x, y); });
  for (const Blob& blob : blobs) {
    if (Width(blob.box) > 2 || Height(blob.box) > 2) continue;
    for (const POINT pixel : blob.pixels) ++Cell(*expected, pixel.x / 8, (pixel.y + 1) / 8);
  }
  // A speck goes unseen only where each square around it takes in a corner of something larger.
  int seen = 0, all = 0;
  ForEachCell({0, 1, 26, 8}, [&](int x, int y) {
    EXPECT_LE(Cell(*map, x, y) & kCellCount, Cell(*expected, x, y));
    seen += Cell(*map, x, y) & kCellCount;
    all += Cell(*expected, x, y);
  });
  EXPECT_GT(seen, 0.9 * all);
}

// The speck pass, pixel by pixel as the rules read: a square of 2 x 2 anchors a speck of a colour when it holds that
// colour and each such pixel of it has the other colour on both of its outer sides; the pixels of anchored squares in
// the row above the centre row are counted into the centre row's cells; each cell row gets the count flags of its ink
// and thin pixels; and with white specks, each 32 pixels of a centre row count the small black blobs at them for the
// block of their first byte.
struct SpeckModel {
  SpeckModel(const BitGrid& bits, SIZE cells, SIZE block_size, bool graded, bool inverse)
      : black(cells.cx * cells.cy), white(black.size()), blobs(64 * 64) {
    const RECT bounds = bits.Bounds();
    const auto p = [&](int x, int y) { return bits.At(x, y); };
    const auto anchored = [&](int x, int y, bool colour) {
      const POINT square[] = {{x - 1, y - 1}, {x, y - 1}, {x - 1, y}, {x, y}};
      const POINT outer[][2] = {{{x - 1, y - 2}, {x - 2, y - 1}},
                                {{x, y - 2}, {x + 1, y - 1}},
                                {{x - 2, y}, {x - 1, y + 1}},
                                {{x + 1, y}, {x, y + 1}}};
      bool any = false;
      for (int i = 0; i < 4; ++i) {
        if (p(square[i].x, square[i].y) != colour) continue;
        any = true;
        for (const POINT side : outer[i]) {
          if (p(side.x, side.y) == colour) return false;
        }
      }
      return any;
    };
    const auto is_centre = [&](int y) { return y >= 2 && y <= bounds.bottom - 3; };
    const auto in_mask = [&](int x, int r, bool colour) {
      if (p(x, r) != colour) return false;
      for (const int row : {r, r + 1}) {
        if (is_centre(row) && (anchored(x, row, colour) || anchored(x + 1, row, colour))) return true;
      }
      return false;
    };
    const auto cell = [&](std::vector<int>& map, int x, int y) -> int& { return map[y * cells.cx + x]; };
    std::vector<int> ink(cells.cx), thin(cells.cx);
    for (int y = 2; is_centre(y); ++y) {
      for (int x = 0; x < 8 * cells.cx; ++x) {
        if (in_mask(x, y - 1, true)) {
          cell(black, x / 8, y / 8) = (cell(black, x / 8, y / 8) + graded) | 0x80;
        }
        if (inverse && in_mask(x, y - 1, false)) cell(white, x / 8, y / 8) = (cell(white, x / 8, y / 8) + 1) | 0x80;
        ink[x / 8] += p(x, y);
        thin[x / 8] +=
            (p(x, y) != p(x - 1, y) && p(x, y) != p(x + 1, y)) + (p(x, y) != p(x, y - 1) && p(x, y) != p(x, y + 1));
        const auto pair_across = [&](int dx, int dy) { return p(x + dx - 1, y + dy) && p(x + dx, y + dy); };
        const auto pair_down = [&](int dx) { return p(x + dx, y) && p(x + dx, y + 1); };
        const bool square = pair_across(0, 0) && pair_across(0, 1);
        const bool above = pair_across(0, -1), below = pair_across(0, 2), right = pair_down(1);
        const bool lone = square && !p(x - 2, y + 1) && !above && !below && !right;
        const bool wide = square && right && !pair_down(-2) && !pair_down(2) &&
                          !(p(x - 1, y + 2) && p(x, y + 2) && p(x + 1, y + 2)) && (!p(x + 1, y - 1) || !above);
        const bool tall = square && above && !below && !pair_across(0, -2) &&
                          !(p(x - 2, y - 1) && p(x - 2, y) && p(x - 2, y + 1)) && (!p(x + 1, y - 1) || !right);
        if (inverse && y >= 3 && x < bounds.right) {
          blobs[(y / 8 / block_size.cy) * 64 + 4 * (x / 32) / block_size.cx] += lone + (wide || tall);
        }
      }
      if (y % 8 != 7) continue;
      for (int x = 0; x < cells.cx; ++x) {
        if (ink[x] <= 61 && thin[x] > (65 - ink[x]) / 2 + 1) cell(black, x, y / 8) |= 0x80;
        if (3 * thin[x] > 5 * ink[x] + 1) cell(black, x, y / 8) |= 0x40;
        if (inverse && 3 * thin[x] > 5 * (64 - ink[x]) + 1) cell(white, x, y / 8) |= 0x40;
        ink[x] = thin[x] = 0;
      }
    }
  }

  std::vector<int> black, white, blobs;  // the bytes of the two maps, and the blobs of each block, 64 to a block row
};

TEST(Despeckle, SpeckCellsFollowThePixelRules) {
  const struct {
    int width, height, percent;
    SIZE block_size;
  } images[] = {{203, 70, 4, {8, 8}}, {203, 70, 22, {8, 8}}, {131, 67, 50, {3, 5}}, {77, 45, 85, {8, 8}},
                {64, 5, 30, {8, 8}},  {9, 13, 15, {1, 1}},   {250, 40, 12, {2, 1}}, {33, 34, 70, {4, 2}}};
  unsigned seed = 1;
  for (const auto& image : images) {
    const BitGrid bits = BitGrid::Random(image.width, image.height, image.percent, ++seed);
    const SIZE cells = {(image.width + 7) / 8, (image.height + 7) / 8 + 2 * image.block_size.cy};
    for (const int trade_off : {TO_ACCURATE, TO_FAST}) {
      const ImagePtr map = NewClearedImage(cells, 8);
      NoiseGrid grid(DESPECKLESTATE(trade_off), *map, image.block_size);
      DetectSpeckCells(PaddedBits(*bits.Image()), grid);
      const SpeckModel model(bits, cells, image.block_size, grid.graded, grid.inverse);
      ForEachCell(map->Bounds(), [&](int x, int y) {
        const int i = y * cells.cx + x;
        ASSERT_EQ(Cell(*map, x, y), model.black[i] & 0xFF)
            << image.width << "x" << image.height << " " << x << "," << y;
        if (grid.inverse) {
          ASSERT_EQ(Cell(*grid.white_map, x, y), model.white[i] & 0xFF) << x << "," << y;
        }
      });
      if (!grid.inverse) continue;
      ForEachCell(RectOfSize(grid.size), [&](int x, int y) {
        ASSERT_EQ(grid.blocks[y * grid.size.cx + x].small_blobs, model.blobs[y * 64 + x]) << x << "," << y;
      });
    }
  }
}

// The block classes without white specks, by the rules: from the counts of each block a class, an undecided block
// settled by its four neighbours, every block then voted by itself and those four, and the cells written by how many
// of the five are noisy.
TEST(Despeckle, BlockClassesWithoutWhiteSpecksFollowTheRules) {
  std::mt19937 random(31);
  const auto below = [&](int limit) { return static_cast<int>(random() % limit); };
  constexpr int kColumns = 6, kRows = 5;
  for (const bool graded : {true, false}) {
    for (int round = 0; round < 60; ++round) {
      const ImagePtr map = NewClearedImage({8 * kColumns, 8 * kRows}, 8);
      DESPECKLESTATE state(TO_ACCURATE);
      state.inverseWay = 0;
      state.threeWay = graded;
      NoiseGrid grid(state, *map, {8, 8});
      ASSERT_EQ(grid.size, (SIZE{kColumns, kRows}));
      std::vector<int> sparseness(kColumns * kRows);
      for (int& share : sparseness) share = std::array{2, 20, 60, 95}[below(4)];
      ForEachCell(map->Bounds(), [&](int x, int y) {
        if (below(100) >= sparseness[y / 8 * kColumns + x / 8]) return;
        Cell(*map, x, y) = (below(2) ? kSpeckFlag : 0) | (below(3) ? 0 : kThinFlag) | below(40);
      });
      for (NoiseBlock& block : grid.blocks) {
        block = {};
        block.holes = below(300), block.isolated = below(60), block.black = below(2000);
        block.speck_pixels = below(600);
      }
      const ImagePtr before = PrivateCopy(*map);

      std::vector<int> classes(kColumns * kRows);
      for (int i = 0; i < kColumns * kRows; ++i) {
        int s2 = 0, s6 = 0, s7 = 0;
        ForEachCell(grid.CellsOfBlock(i % kColumns, i / kColumns), [&](int x, int y) {
          const int v = Cell(*map, x, y);
          s7 += v >= 192;
          s2 += v & 63;
          s6 += (v & 63) != 0;
        });
        const NoiseBlock& b = grid.blocks[i];
        const int s0 = b.holes, s1 = b.isolated, s3 = b.black, s4 = b.speck_pixels;
        const int avg = s6 > 0 ? (s2 + s6 / 2) / s6 : 0, d = s3 - s2;
        int& c = classes[i];
        if (s2 == 0 || s6 == 0) {
          c = 0;
        } else if (13 >= s2 || 13 >= s6) {
          c = 4;
        } else if (!graded) {
          c = 3 * s7 > s6 || avg <= 12 ? 2 : 3;
        } else if (1536 > s3 && !(d == 0 && s2 > s1 && s2 - s1 < s1) &&
                   ((d < 2 * s0 && 1024 > s3 && 384 > s4 && s0 > 3 * s6) ||
                    (d < s0 && 1152 > s3 && 512 > s4 && s1 + s6 < s4 && s4 < s1 + 2 * s0) ||
                    (64 * s6 / 3 > s3 && s4 / s6 <= 7 && s4 < 2 * s1 && 512 > s4))) {
          c = 1;
        } else {
          c = 3 * s7 > s6 || avg < 13 ? 2 : 3;
        }
      }
      const auto cross = [&](const std::vector<int>& from, int i, bool with_self) {
        std::array<int, 12> counts{};
        const int x = i % kColumns, y = i / kColumns;
        for (const auto& [dx, dy] : {std::pair{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
          if ((dx || dy || with_self) && x + dx >= 0 && x + dx < kColumns && y + dy >= 0 && y + dy < kRows)
            ++counts[from[(y + dy) * kColumns + x + dx]];
        }
        return counts;
      };
      std::vector<int> settled = classes;
      for (int i = 0; i < kColumns * kRows; ++i) {
        if (classes[i] != 4) continue;
        const auto h = cross(classes, i, false);
        settled[i] = h[1] + h[2] + h[3] == 0 ? 0 : h[1] > h[2] ? (h[1] > h[3] ? 1 : 3) : (h[2] >= h[3] ? 2 : 3);
      }
      const bool any = std::ranges::any_of(settled, [](int c) { return c != 0; });
      ASSERT_EQ(ClassifyNoiseBlocks(grid), any) << round;
      if (!any) continue;
      std::vector<int> voted = settled;
      for (int i = 0; i < kColumns * kRows; ++i) {
        const auto h = cross(settled, i, true);
        const int v = settled[i];
        if (v == 0 && h[1] + h[2] + h[3] < 3) continue;
        const int leader = h[1] <= h[2] ? 2 : 1;
        voted[i] = h[leader] > h[3] ? leader : v != 0 && h[leader] == h[3] ? v : 3;
      }
      ForEachCell(map->Bounds(), [&](int x, int y) {
        const int i = y / 8 * kColumns + x / 8, v = voted[i];
        const auto h = cross(voted, i, true);
        const int noisy = h[1] + h[2] + h[3] + h[4] + h[8] + h[9] + h[10] + h[11];
        const int cell = Cell(*before, x, y);
        const int wanted = v == 0 || noisy == 1 ? 0 : noisy == 5 || cell != 0 ? v : 0;
        ASSERT_EQ(Cell(*map, x, y), wanted) << graded << " round " << round << " " << x << "," << y;
      });
    }
  }
}

// The windows of one colour throughout are counted in flagged cells from the second row on, over all eight pixels of
// each byte; the row below the last is the last again, and all else outside the image is white. The holes, lone pixels
// and ink of the flagged cells are counted from the first row on, and the speck pixels that a cell holds go to its
// block, leaving only its flags.
TEST(Despeckle, PlainWindowsOfFlaggedCellsAsCountedOneByOne) {
  for (const int percent : {20, 85}) {
    const BitGrid bits = BitGrid::Random(203, 70, percent, 11);
    const ImagePtr map = NewClearedImage({26, 9}, 8);
    const auto flagged = [](int x, int y) { return (x + y) % 3 != 0; };
    const auto speck_pixels = [](int x, int y) { return (7 * x + y) % 64; };
    ForEachCell(map->Bounds(), [&](int x, int y) {
      Cell(*map, x, y) = (flagged(x, y) ? kSpeckFlag : 0) | (x % 2 ? kThinFlag : 0) | speck_pixels(x, y);
    });
    NoiseGrid grid(DESPECKLESTATE(0), *map, {8, 8});
    ASSERT_TRUE(grid.inverse);
    PaddedBits padded(*bits.Image());
    GatherCellCounts(padded, grid);
    std::vector<NoiseBlock> expected(grid.blocks.size());
    ForEachCell(map->Bounds(), [&](int x, int y) {
      expected[y / 8 * grid.size.cx + x / 8].speck_pixels += speck_pixels(x, y);
      EXPECT_EQ(Cell(*map, x, y), (flagged(x, y) ? kSpeckFlag : 0) | (x % 2 ? kThinFlag : 0));
    });
    ForEachCell({0, 0, 26 * 8, 70}, [&](int x, int y) {
      if (!flagged(x / 8, y / 8)) return;
      int ink = 0;
      ForEachCell({x - 1, y - 1, x + 2, y + 2}, [&](int i, int j) { ink += bits.At(i, std::min(j, 69)); });
      NoiseBlock& block = expected[y / 64 * grid.size.cx + x / 64];
      const bool own = bits.At(x, y);
      block.holes += !own && ink >= 6;
      block.isolated += own && ink == 1;
      block.black += own;
      if (y == 0) return;
      block.white_windows += ink == 0;
      block.black_windows += ink == 9;
    });
    for (size_t i = 0; i < grid.blocks.size(); ++i) {
      const NoiseBlock &counted = grid.blocks[i], &wanted = expected[i];
      EXPECT_EQ(counted.speck_pixels, wanted.speck_pixels) << percent << "% block " << i;
      EXPECT_EQ(counted.holes, wanted.holes) << percent << "% block " << i;
      EXPECT_EQ(counted.isolated, wanted.isolated) << percent << "% block " << i;
      EXPECT_EQ(counted.black, wanted.black) << percent << "% block " << i;
      EXPECT_EQ(counted.white_windows, wanted.white_windows) << percent << "% block " << i;
      EXPECT_EQ(counted.black_windows, wanted.black_windows) << percent << "% block " << i;
    }
  }
}

// The white-speck verdict of a cell counts the open white of its whole bytes, and the pixels after the end of the rows
// are white: in solid ink the last cells of a row are open, and their block is only partly closed, so it keeps its
// white-speck level while the closed blocks beside it, with no support, turn to the heaviest black level.
TEST(Despeckle, WhiteSpeckCellsAtTheRowEndAreOpen) {
  BitGrid bits(203, 64);
  ForEachCell(bits.Bounds(), [&](int x, int y) { bits.Set(x, y, true); });
  const ImagePtr map = NewClearedImage({26, 8}, 8);
  ForEachCell(map->Bounds(), [&](int x, int y) { Cell(*map, x, y) = kSalt2; });
  NoiseGrid grid(DESPECKLESTATE(0), *map, {8, 8});
  ASSERT_TRUE(grid.inverse);
  RefineWhiteNoiseBlocks(PaddedBits(*bits.Image()), grid);
  ForEachCell(map->Bounds(),
              [&](int x, int y) { EXPECT_EQ(Cell(*map, x, y), x < 24 ? kPepper4 : kSalt2) << x << ", " << y; });
}

TEST(Despeckle, MapsThinLinesAndSaltedLetters) {
  PagePainter page(400, 300);
  page.Fill({40, 50, 360, 52});
  page.Fill({100, 100, 160, 160});
  ForEachCell({0, 0, 15, 15}, [&](int x, int y) { page.Pixels().At(102 + 4 * x, 102 + 4 * y) = 255; });
  page.Fill({250, 100, 310, 160});
  const ImagePtr image = ToImage(page.Pixels()), lines = MakeLineMap(*image), map = NewClearedImage({50, 38}, 8);
  ASSERT_TRUE(lines);
  EXPECT_EQ(CountBlack(*lines, {0, 6, 50, 7}), 40);
  EXPECT_EQ(CountBlack(*lines, {31, 12, 40, 21}), 0);
  EXPECT_EQ(MakeSaltMap(*image, *map), 1);
  EXPECT_EQ(Cell(*map, 15, 15), kSalt2);
}

TEST(Despeckle, FindsDoubledRowsAndTrimsTheirSpikes) {
  Picture doubled = TextPage();
  EXPECT_FALSE(HasRepeatedRows(ToImage(WithPepper(doubled, 0.001)).get()));
  ForEachCell({0, 0, doubled.width, doubled.height}, [&](int x, int y) { doubled.At(x, y) = doubled.At(x, y & ~1); });
  EXPECT_TRUE(HasRepeatedRows(ToImage(doubled).get()));

  PagePainter shape(60, 60);
  shape.Fill({10, 10, 50, 50});
  shape.Fill({20, 7, 21, 10});
  const ImagePtr image = ToImage(shape.Pixels());
  EXPECT_TRUE(SmoothContourSteps(image.get()));
  EXPECT_EQ(CountBlack(*image, image->Bounds()), 40 * 40 + 2);
}

TEST(Despeckle, ForcedMethodsRemoveWhatFitsTheirSize) {
  PagePainter page(120, 60);
  page.Fill({60, 0, 120, 60});
  for (int side = 1; side <= 5; ++side) {
    page.Fill(RectOfSize({side, side}, {10 * side, 20}));
    page.Fill(RectOfSize({side, side}, {60 + 10 * side, 20}), 255);
  }
  for (const auto method : {DespecklePepperSalt, DespeckleM}) {
    for (int size = 1, left = 55; size <= 5; ++size) {
      left -= size * size;
      const ImagePtr image = ToImage(page.Pixels());
      ASSERT_EQ(method(image.get(), nullptr, kPepper | kSalt, size), REC_OK);
      EXPECT_EQ(CountBlack(*image, {0, 0, 60, 60}), left);
      EXPECT_EQ(CountBlack(*image, {60, 0, 120, 60}), 3600 - left);
      EXPECT_EQ(method(image.get(), nullptr, kPepper, 0), API_PARAMETER_ERR);
    }
  }
}

// The window codes of every pixel against the pixels themselves: the square that starts one up and one left of the
// pixel, row by row into the bits from the highest down, white outside the image.
template <int kSide>
void ExpectWindowCodesOfThePixels(const BitGrid& bits) {
  const ImagePtr image = bits.Image();
  const PaddedBits padded(*image);
  for (int y = 0; y < padded.Height(); ++y) {
    for (int byte = 0; byte < padded.Bytes(); ++byte) {
      padded.ForEachCode<kSide>(byte, y, [&](int i, unsigned code) {
        const int x = 8 * byte + i;
        unsigned expected = 0;
        for (int row = y - 1; row < y - 1 + kSide; ++row) {
          for (int column = x - 1; column < x - 1 + kSide; ++column) expected = expected << 1 | bits.At(column, row);
        }
        ASSERT_EQ(code, expected) << kSide << " x " << kSide << " window at " << x << ", " << y;
      });
    }
  }
}

TEST(PaddedBits, WindowCodesReadThePixelsAroundEachPixel) {
  for (const int width : {1, 5, 8, 9, 16, 63, 70}) {
    const BitGrid bits = BitGrid::Random(width, 11, 45, width);
    ExpectWindowCodesOfThePixels<3>(bits);
    ExpectWindowCodesOfThePixels<4>(bits);
  }
}

// A block's sum against the weights of its pixels' windows one by one, on paper with a few specks, whose ink falls in
// the windows of the blocks beside its own, and on denser ink; the last blocks of the rows and columns are cut short.
template <int kSide>
void ExpectBlockSumsOfTheWindows(const BitGrid& bits) {
  const PaddedBits padded(*bits.Image());
  const auto weigh = [](unsigned code) { return uint64_t{code} + 1; };
  for (int row = 0; row < BytesForBits(padded.Height()); ++row) {
    for (int column = 0; column < padded.Bytes(); ++column) {
      uint64_t expected = 0;
      ForEachCell(
          {8 * column, 8 * row, std::min(8 * column + 8, padded.Width()), std::min(8 * row + 8, padded.Height())},
          [&](int x, int y) {
            unsigned code = 0;
            for (int j = y - 1; j < y - 1 + kSide; ++j) {
              for (int i = x - 1; i < x - 1 + kSide; ++i) code = code << 1 | bits.At(i, j);
            }
            expected += weigh(code);
          });
      ASSERT_EQ(padded.SumOverBlock<kSide>(column, row, weigh), expected)
          << kSide << " block " << column << ", " << row;
    }
  }
}

TEST(PaddedBits, BlockSumsAreThoseOfTheWindowsOfTheirPixels) {
  for (const int percent : {0, 1, 40}) {
    const BitGrid bits = BitGrid::Random(203, 70, percent, 3);
    ExpectBlockSumsOfTheWindows<3>(bits);
    ExpectBlockSumsOfTheWindows<4>(bits);
  }
}

// What the lone-pixel filter should leave, pixel by pixel: a black pixel with no other black within two pixels either
// way turns white, and a white one with black on the rows of five above and below it and two pixels either side of it,
// or on the columns of five beside it and two pixels above and below it, turns black.
BitGrid LonePixelsAndHolesRemovedNaively(const BitGrid& bits) {
  BitGrid result = bits;
  const auto all_black = [&](int left, int top, int right, int bottom, int x, int y) {
    for (int row = top; row <= bottom; ++row) {
      for (int column = left; column <= right; ++column) {
        if ((row != y || column != x) && !bits.At(column, row)) return false;
      }
    }
    return true;
  };
  bits.ForEachPixel([&](int x, int y) {
    if (bits.At(x, y)) {
      bool alone = true;
      for (int row = y - 2; row <= y + 2; ++row) {
        for (int column = x - 2; column <= x + 2; ++column) alone &= (row == y && column == x) || !bits.At(column, row);
      }
      if (alone) result.Set(x, y, false);
    } else if (all_black(x - 2, y - 1, x + 2, y + 1, x, y) || all_black(x - 1, y - 2, x + 1, y + 2, x, y)) {
      result.Set(x, y);
    }
  });
  return result;
}

// The filter that works on 64 pixels at a time against the pattern walker and a naive reading of the patterns, on
// sparse pages (lone pixels), dense ones (walled-in holes) and widths about the word and byte edges.
TEST(Despeckle, LonePixelsAndHolesGoAsThePatternsSay) {
  for (const int width : {1, 3, 7, 8, 63, 64, 65, 130}) {
    for (const int black_percent : {3, 50, 85, 97}) {
      const BitGrid bits = BitGrid::Random(width, 37, black_percent, width * 100 + black_percent);
      const ImagePtr fast = bits.Image(), patterns = bits.Image();
      ASSERT_EQ(RemoveLonePixelsAndHoles(*fast), REC_OK);
      ASSERT_EQ(RemoveLonePixelsAndHolesByPatterns(*patterns), REC_OK);
      const Picture expected = ToPicture(*LonePixelsAndHolesRemovedNaively(bits).Image());
      EXPECT_TRUE(ToPicture(*fast).pixels == expected.pixels) << width << " wide, " << black_percent << " % black";
      EXPECT_TRUE(ToPicture(*patterns).pixels == expected.pixels) << width << " wide, " << black_percent << " % black";
    }
  }
}

TEST(Despeckle, SurvivesImagesOfAnySmallSize) {
  for (const int width : {1, 2, 3, 5, 9, 64, 121}) {
    for (const int height : {1, 2, 4, 7, 65, 120}) {
      const auto bits = [&] { return BitGrid::Random(width, height, 5 + height % 3 * 30, width).Image(); };
      const ImagePtr gray = RandomImage({width, height}, 8), map = NewClearedImage(BlocksOf({width, height}), 8);
      bool found = true;
      RECERR results = DespeckleImg(bits().get()) | RemoveSpurs(bits().get(), nullptr) |
                       DespecklePepperSalt(bits().get(), nullptr, kPepper | kSalt, 4) |
                       MakeLargeNoiseMap(bits().get(), map.get(), &found) | Median(bits().get(), 3) |
                       Median(bits().get(), 15) | Median(gray.get(), 7) | Median5GrayBW(gray.get()) |
                       SeparableFilter(gray.get(), nullptr, {kSoftBlurWeights}, {kSoftBlurWeights});
      for (int level = 1; level < kNoiseLevels; ++level)
        results |= FilterAtLevel(*bits(), static_cast<NoiseLevel>(level));
      for (int level = 1; level <= 4; ++level) results |= DespeckleByDensity(bits().get(), level, false, nullptr);
      EXPECT_EQ(results, REC_OK) << width << " x " << height;
    }
  }
}

TEST(Halftone, TextOverADotScreenGivesScreenBlocks) {
  for (const auto& [period, dot] : {std::pair{5, 2}, {6, 2}, {9, 3}}) {
    Picture page = TextPage({.line_spacing = 2.5});
    ForEachCell({80, 80, 700, 500}, [&](int x, int y) {
      if ((x + y / period % 2 * period / 2) % period < dot && y % (period + 1) < dot) page.At(x, y) = 0;
    });
    const HalftoneFindings findings = CheckHalftonePage(*ToImage(page));
    ASSERT_TRUE(findings.screens) << period;
    ForEachCell(findings.screens->Bounds(), [&](int x, int y) {
      if (x > 100 || y > 75) {
        ASSERT_EQ(Cell(*findings.screens, x, y), kNoScreen);
      }
    });
  }
}

// Thin figures of a table cut by one threshold show a screen's texture over a word or two; only a screen that spans
// the neighbourhood by which its blocks are judged makes a page one with printed screens.
TEST(Halftone, OnlyScreensLargerThanAWordArePrintedScreens) {
  struct Case {
    RECT patch;
    bool printed;
  };
  for (const auto& [patch, printed] : {Case{{80, 80, 700, 500}, true}, Case{{80, 80, 180, 140}, false},
                                       Case{{80, 80, 700, 140}, false}, Case{{80, 80, 116, 500}, false}}) {
    Picture page = TextPage({.line_spacing = 2.5});
    ForEachCell(patch, [&](int x, int y) {
      if ((x + y / 6 % 2 * 3) % 6 < 2 && y % 7 < 2) page.At(x, y) = 0;
    });
    const std::vector<RECT> screens = PrintedScreens(*ToImage(page));
    EXPECT_EQ(!screens.empty(), printed) << Width(patch) << " x " << Height(patch);
  }
}

enum class PlateScreen { kDots, kLines };

constexpr RECT kPlate{300, 400, 1700, 1300};

// A book page: print above and below a plate (`kPlate`) screened at 45 degrees, of `lpi` lines per inch, whose tone
// runs from `lightest` to `darkest`, with `lines` lines of print under it.
Picture PageWithPlate(double lpi, double lightest, double darkest, int lines, PlateScreen kind = PlateScreen::kDots,
                      int dpi = 300) {
  constexpr int kWidth = 2000, kLineHeight = 60;
  const TextStyle style{.font = "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyrepagella-regular.otf"};
  PagePainter painter(kWidth, kPlate.bottom + 100 + lines * kLineHeight + 200, dpi);
  if (lines > 1) painter.Paragraph({150, 100, kWidth - 150, kPlate.top - 50}, Prose(60, 3), style);
  painter.Paragraph({150, kPlate.bottom + 100, kWidth - 150, kPlate.bottom + 100 + lines * kLineHeight}, Prose(400, 4),
                    style);
  Picture page = painter.Pixels();
  const double period = dpi / lpi * std::sqrt(2.0);
  ForEachCell(kPlate, [&](int x, int y) {
    const double wave = (std::sin(x / 97.0) * std::cos(y / 61.0) + 1) / 2;
    const double tone = lightest + (darkest - lightest) * wave;
    const double across = std::cos(2 * M_PI * (x + y) / period), along = std::cos(2 * M_PI * (x - y) / period);
    const double spot = kind == PlateScreen::kDots ? (across + along) / 4 + 0.5 : across / 2 + 0.5;
    page.At(x, y) = spot > 1 - tone ? 0 : 255;
  });
  return page;
}

// A plate under a screen is ragged all over and may make up most of the inked blocks of a page. The page is dithered
// when its print is too, or when there is hardly any print, or, where the page is read at the resolution of its scan,
// when the screen is dark enough to blur to gray; a fine light screen beside print is left to the block map, since
// the blur would leave its dots as specks. At 200 dpi, where the blur would also leave a darker screen's rim as blobs
// and thicken the print, only the print decides.
TEST(Halftone, APageOfPrintWithAScreenedPlateIsNoDitheredPage) {
  struct Case {
    double lpi, lightest, darkest;
    int lines;
    int dpi;
    bool dithered;
  };
  for (const Case& c :
       {Case{100, 0.05, 0.3, 8, 300, false}, Case{85, 0.05, 0.3, 8, 300, false}, Case{100, 0.15, 0.45, 8, 300, true},
        Case{100, 0.05, 0.3, 1, 300, true}, Case{65, 0.15, 0.45, 8, 200, false}, Case{85, 0.2, 0.6, 8, 200, false},
        Case{65, 0.15, 0.45, 1, 200, true}}) {
    const Picture page = PageWithPlate(c.lpi, c.lightest, c.darkest, c.lines, PlateScreen::kDots, c.dpi);
    const HalftoneFindings findings = CheckHalftonePage(*ToImage(page, 1, c.dpi));
    EXPECT_EQ(findings.whole_page, c.dithered) << c.lpi << " lpi, tones " << c.lightest << " to " << c.darkest << ", "
                                               << c.lines << " lines, " << c.dpi << " dpi";
  }
}

int64_t BlackPixelsOf(const CImage& image) {
  const Picture picture = ToPicture(image);
  return std::ranges::count_if(picture.pixels, [](uint8_t pixel) { return pixel < 128; });
}

// A tinted box, a sidebar's foot and a table head on a 30 % screen of 65 lpi, scanned bilevel at 200 dpi: the words on
// the tint leave nearly all of its blocks light screen next to print, which alone marked no screen, so the page was
// not despeckled and the dots were read as rows of letters around the words. Light smoothing takes most of them.
TEST(Despeckle, ALowResolutionTintUnderWordsIsDespeckled) {
  const StartedLibrary library;
  const std::string path = SourceFolder() + "tests/data/imaging/tinted-box-and-table-head-65lpi-200dpi.tif";
  HPAGE page = nullptr;
  ASSERT_EQ(kRecLoadImgFU8(0, path.c_str(), &page, 0), REC_OK);
  const ImagePtr image = static_cast<CPage*>(page)->GetImage(II_CURRENT)->Copy();
  ASSERT_EQ(kRecFreeImg(page), REC_OK);
  const int64_t before = BlackPixelsOf(*image);
  ImagePtr map;
  ASSERT_EQ(DespeckleEx(image.get(), &map, false, true, true), REC_OK);
  EXPECT_TRUE(map);
  EXPECT_LT(BlackPixelsOf(*image), before / 2);
}

// Small print scanned bilevel at 200 dpi has strokes of one or two pixels, ragged in nearly every block as a dither
// is; blurred to gray and cut again as a dithered page is, its strokes would come out twice as bold.
TEST(Halftone, SmallPrintAtALowResolutionIsNoDitheredPage) {
  const StartedLibrary library;
  constexpr int kDpi = 200;
  for (const double points : {6.5, 7.0, 8.0}) {
    PagePainter painter(6 * kDpi, 4 * kDpi, kDpi);
    painter.Paragraph({kDpi / 4, kDpi / 4, 6 * kDpi - kDpi / 4, 4 * kDpi - kDpi / 4}, Prose(900, 7),
                      {.font = "/usr/share/fonts/truetype/crosextra/Caladea-Regular.ttf", .points = points});
    const ImagePtr image = ToImage(WithNoise(Blurred(painter.Pixels()), 12), 1, kDpi);
    const HalftoneFindings findings = CheckHalftonePage(*image);
    EXPECT_TRUE(!findings.whole_page || findings.small_print) << points;
    const int64_t before = BlackPixelsOf(*image);
    ImagePtr map;
    ASSERT_EQ(DespeckleEx(image.get(), &map, true, true, true), REC_OK) << points;
    ASSERT_EQ(image->GetSize(), (SIZE{6 * kDpi, 4 * kDpi})) << points;
    EXPECT_LT(BlackPixelsOf(*image), 1.2 * before) << points;
  }
}

// A blank page holds no dithered letters, nor anything else that would have it blurred and enlarged.
TEST(Halftone, ABlankPageIsNoDitheredPage) {
  const StartedLibrary library;
  for (const int dpi : {200, 300}) {
    const PagePainter painter(4 * dpi, 3 * dpi, dpi);
    const HalftoneFindings findings = CheckHalftonePage(*ToImage(painter.Pixels(), 1, dpi));
    EXPECT_FALSE(findings.whole_page) << dpi;
  }
}

// A table of ordinary print at 200 dpi whose gray rules a bilevel print dithered into rows of dots looks dithered
// for its rules, not for its print: it is descreened, which joins the dots into lines, while small print, with or
// without the odd dotted rule, is kept from the blur.
TEST(Halftone, PrintBesideDitheredRulesAtALowResolutionIsDescreened) {
  const StartedLibrary library;
  constexpr int kDpi = 200;
  struct Case {
    const char* font;
    double points;
    int rules;  // lines of print with a dotted rule under them
    bool small_print;
  };
  constexpr const char* kCaladea = "/usr/share/fonts/truetype/crosextra/Caladea-Regular.ttf";
  constexpr const char* kPagella = "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyrepagella-regular.otf";
  for (const Case& c : {Case{kCaladea, 10, 99, false}, Case{kPagella, 10, 99, false}, Case{kCaladea, 7, 0, true},
                        Case{kCaladea, 7, 2, true}, Case{kPagella, 7, 2, true}}) {
    PagePainter painter(6 * kDpi, 4 * kDpi, kDpi);
    const TextStyle style{.font = c.font, .points = c.points};
    painter.Paragraph({kDpi / 4, kDpi / 4, 6 * kDpi - kDpi / 4, 4 * kDpi - kDpi / 4}, Prose(900, 7), style);
    Picture page = WithNoise(Blurred(painter.Pixels()), 12);
    const int pitch = static_cast<int>(c.points * style.line_spacing * kDpi / 72);
    for (int line = 1; line <= c.rules && kDpi / 4 + line * pitch < page.height; ++line) {
      const int y = kDpi / 4 + line * pitch - pitch / 5;
      for (int x = kDpi / 4; x < 6 * kDpi - kDpi / 4; x += 2) page.At(x, y + x / 2 % 2) = 0;
    }
    const HalftoneFindings findings = CheckHalftonePage(*ToImage(page, 1, kDpi));
    if (!c.small_print) {
      EXPECT_TRUE(findings.whole_page) << c.font << " " << c.points << " pt";
    }
    EXPECT_EQ(findings.whole_page && !findings.small_print, findings.whole_page && !c.small_print)
        << c.font << " " << c.points << " pt, " << c.rules << " rules";
  }
}

// What a bilevel print makes of a gray page: an ordered dither of 4 x 4 or of 8 x 8, or an error diffusion.
enum class Dither { kOrdered, kOrderedEight, kDiffused };

// The rank of each pixel of an ordered dither's square of `side` pixels, a power of two, from 0 to side² - 1: the
// finest 2 x 2 pattern ranks first and each coarser one within it, so that every level spreads its dots evenly.
int OrderedRank(int x, int y, int side) {
  constexpr int kPattern[2][2] = {{0, 2}, {3, 1}};
  int rank = 0;
  for (int pitch = 1, weight = side * side / 4; pitch < side; pitch *= 2, weight /= 4) {
    rank += kPattern[y / pitch % 2][x / pitch % 2] * weight;
  }
  return rank;
}

void DitherToBlackAndWhite(Picture& page, Dither dither) {
  constexpr std::array<std::array<int, 4>, 4> kBayer = {{{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}}};
  std::vector<double> error(static_cast<size_t>(page.width) * page.height);
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      uint8_t& pixel = page.At(x, y);
      if (dither == Dither::kOrdered) {
        pixel = pixel < 16 * kBayer[y % 4][x % 4] + 8 ? 0 : 255;
        continue;
      }
      if (dither == Dither::kOrderedEight) {
        constexpr int kSide = 8, kStep = 256 / (kSide * kSide);
        pixel = pixel < kStep * OrderedRank(x % kSide, y % kSide, kSide) + kStep / 2 ? 0 : 255;
        continue;
      }
      const size_t at = static_cast<size_t>(y) * page.width + x;
      const double wanted = pixel + error[at];
      pixel = wanted < 128 ? 0 : 255;
      const double left = wanted - pixel;
      if (x + 1 < page.width) error[at + 1] += left * 7 / 16;
      if (y + 1 == page.height) continue;
      if (x > 0) error[at + page.width - 1] += left * 3 / 16;
      error[at + page.width] += left * 5 / 16;
      if (x + 1 < page.width) error[at + page.width + 1] += left / 16;
    }
  }
}

// Print of an ordinary size beside a paragraph that a bilevel print made gray by a dither: the dithered letters are
// bare texture, with no window of print, over much of their blocks, and the page is descreened, which turns them back
// to gray strokes. At 200 dpi such print looks like small print for its own windows, or, in a sans face, like print all
// over, and the cut of the enlargement for reading would split the dither's own tones into dots; at 300 dpi the pepper
// filters would take the lone dots of a light gray for specks.
TEST(Halftone, PrintBesideDitheredGrayLettersIsDescreened) {
  const StartedLibrary library;
  struct Case {
    const char* font;
    int dpi;
    uint8_t gray;
    Dither dither;
    int dark_quarters;  // of an inch, the dark print's share of the four inches of the page
  };
  constexpr const char* kCaladea = "/usr/share/fonts/truetype/crosextra/Caladea-Regular.ttf";
  constexpr const char* kPagella = "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyrepagella-regular.otf";
  constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  for (const Case& c :
       {Case{kCaladea, 200, 110, Dither::kOrdered, 12}, Case{kPagella, 200, 110, Dither::kOrdered, 12},
        Case{kDejaVuSans, 200, 110, Dither::kOrdered, 12},
        Case{"LiberationSans-Regular", 200, 110, Dither::kOrdered, 12}, Case{kCaladea, 300, 150, Dither::kDiffused, 10},
        Case{kDejaVuSans, 300, 150, Dither::kDiffused, 10}}) {
    PagePainter painter(6 * c.dpi, 4 * c.dpi, c.dpi);
    const int middle = c.dark_quarters * c.dpi / 4, margin = c.dpi / 4;
    painter.Paragraph({margin, margin, 6 * c.dpi - margin, middle}, Prose(900, 3), {.font = c.font});
    painter.Paragraph({margin, middle, 6 * c.dpi - margin, 4 * c.dpi - margin}, Prose(400, 5),
                      {.font = c.font, .gray = c.gray});
    Picture page = painter.Pixels();
    DitherToBlackAndWhite(page, c.dither);
    const HalftoneFindings findings = CheckHalftonePage(*ToImage(page, 1, c.dpi));
    EXPECT_TRUE(findings.whole_page && !findings.small_print) << c.font << " at " << c.dpi << " dpi";
  }
}

// Light gray print that a bilevel print dithered to a sparse pattern, a quarter to a third of its strokes' pixels
// black, is turned back into whole strokes by the density despeckle: a pixel with a black dot anywhere in its window
// lies on a stroke, and only a window without one is paper. The dither's white holes inside the strokes are as light
// as the paper in the wider window as well, and such a page has too little contrast for its cells to find thresholds
// of their own; cut by the page's threshold between the dither's sparse and dense windows, or by one counted on rows
// that see only some phases of the dither's pattern, the holes stayed white and the letters came out striped. A page of
// error diffusion has no cell that parts print from paper at all, and its cells were cut halfway to black, which left
// the page blank.
TEST(Despeckle, LightDitheredPrintComesBackWholeFromTheDensityDespeckle) {
  const StartedLibrary library;
  struct Case {
    int dpi;
    Dither dither;
    uint8_t gray;
  };
  for (const auto& [kDpi, dither, gray] :
       {Case{200, Dither::kOrdered, 172}, Case{200, Dither::kOrdered, 184}, Case{200, Dither::kDiffused, 172},
        Case{200, Dither::kDiffused, 184}, Case{300, Dither::kOrderedEight, 184}}) {
    {
      const auto paint = [&](uint8_t ink) {
        PagePainter painter(5 * kDpi, 3 * kDpi, kDpi);
        painter.Paragraph({kDpi / 2, kDpi / 2, 9 * kDpi / 2, 5 * kDpi / 2}, Prose(250, 4), {.points = 12, .gray = ink});
        return painter.Pixels();
      };
      const Picture letters = paint(0);
      Picture page = paint(gray);
      DitherToBlackAndWhite(page, dither);
      const ImagePtr image = ToImage(page, 1, kDpi);
      ASSERT_EQ(DespeckleByDensity(image.get(), 1, false, nullptr), REC_OK);
      const std::string what = std::string(dither == Dither::kDiffused ? "diffused" : "ordered") + " gray " +
                               std::to_string(gray) + " at " + std::to_string(kDpi) + " dpi";
      EXPECT_GT(BlackShare(*image, letters), 0.9) << what;
      EXPECT_LT(BlackPixelsOf(*image), 3 * BlackPixelsOf(*ToImage(letters, 1, kDpi))) << what;
    }
  }
}

// A band of a light screen behind a table's head and words beside it, descreened by its density: the cells that hold
// the band's edge beside the paper found a threshold halfway between the paper and the band's density, which cut the
// finer density that the page is binarized from into the screen's dots, a row of them along each edge read as
// letters. Light print dithered as finely stays whole beside it.
TEST(Despeckle, TheEdgesOfALightScreenGoWithItsDots) {
  const StartedLibrary library;
  constexpr int kDpi = 300;
  constexpr double kTone = 0.3, kPeriod = 300.0 / 100, kAngle = 15 * M_PI / 180;
  PagePainter text(4 * kDpi, 3 * kDpi, kDpi);
  text.Paragraph({kDpi / 4, kDpi / 4, 4 * kDpi - kDpi / 4, kDpi}, Prose(60, 2), {.points = 11});
  const RECT band{kDpi / 4, 3 * kDpi / 2, 4 * kDpi - kDpi / 4, 3 * kDpi / 2 + kDpi / 3};
  text.Paragraph({band.left + kDpi / 8, band.top + kDpi / 12, band.right, band.bottom}, "Owner Reach Depth Mills",
                 {.points = 11});
  const Picture& letters = text.Pixels();
  Picture page = letters, tint(page.width, page.height, 255);
  ForEachCell(band, [&](int x, int y) {
    const double along = x * std::cos(kAngle) + y * std::sin(kAngle),
                 across = y * std::cos(kAngle) - x * std::sin(kAngle);
    const double spot = (std::cos(2 * M_PI * along / kPeriod) + std::cos(2 * M_PI * across / kPeriod)) / 4 + 0.5;
    if (spot > 1 - kTone) page.At(x, y) = 0;
    tint.At(x, y) = 0;
  });
  constexpr int kMargin = 6;
  Picture near_letters = letters;
  ForEachCell({0, 0, page.width, page.height}, [&](int x, int y) {
    for (int dy = -kMargin; dy <= kMargin; ++dy) {
      for (int dx = -kMargin; dx <= kMargin; ++dx) {
        if (letters.Contains(x + dx, y + dy) && letters.At(x + dx, y + dy) < 128) near_letters.At(x, y) = 0;
      }
    }
  });
  const ImagePtr image = ToImage(page, 1, kDpi);
  ASSERT_EQ(DespeckleByDensity(image.get(), 1, false, nullptr), REC_OK);
  // A few lone dots stay, for the pepper filter that follows.
  EXPECT_LT(BlackShare(*image, tint, &near_letters), 0.03);
  EXPECT_GT(BlackShare(*image, letters), 0.9);
}

// A box of a screen at 200 dpi around a line of words, beside a rule and words on the paper, descreened at 300 dpi.
// The densities of 3 x 3 pixels hold a period of a screen of 85 lines or part of one and spread far wider than those
// of 5 x 5, so the threshold that parts the words from the tint in the coarser density cut the finer one into rings
// and rows of specks all over the box, a twentieth of it black. A screen of 100 lines, whose period of two pixels the
// coarser window does not hold whole, leaves the tint striped, and the print of the page, blurred as light, made a
// tint of 25 % look dark: the box went black. The tint goes white, and the words in it and the thin rule and the
// letters on the paper stay.
TEST(Despeckle, AScreenAtALowResolutionLeavesNoDotsInItsTint) {
  const StartedLibrary library;
  constexpr int kDpi = 200;
  struct Case {
    double lpi, tone, degrees;
  };
  for (const auto& [lpi, tone, degrees] :
       {Case{85, 0.3, 0}, Case{100, 0.25, 0}, Case{150, 0.3, 45}, Case{133, 0.4, 45}}) {
    const double period = kDpi / lpi, angle = degrees * M_PI / 180;
    PagePainter text(4 * kDpi, 3 * kDpi, kDpi);
    text.Paragraph({kDpi / 4, kDpi / 4, 4 * kDpi - kDpi / 4, kDpi}, Prose(60, 2), {.points = 10});
    const RECT box{kDpi / 4, 3 * kDpi / 2, 4 * kDpi - kDpi / 4, 3 * kDpi / 2 + kDpi / 2};
    text.Paragraph({box.left + kDpi / 8, box.top + kDpi / 6, box.right, box.bottom}, Prose(12, 3), {.points = 10});
    const Picture& letters = text.Pixels();
    Picture page = letters;
    ForEachCell(box, [&](int x, int y) {
      const double along = x * std::cos(angle) + y * std::sin(angle),
                   across = y * std::cos(angle) - x * std::sin(angle);
      const double spot = (std::cos(2 * M_PI * along / period) + std::cos(2 * M_PI * across / period)) / 4 + 0.5;
      if (spot > 1 - tone) page.At(x, y) = 0;
    });
    const int rule = box.bottom + kDpi / 8;
    for (int x = box.left; x < box.right; ++x) page.At(x, rule) = 0;
    constexpr int kMargin = 5;
    const auto near_letters = [&](int x, int y) {
      for (int dy = -kMargin; dy <= kMargin; ++dy) {
        for (int dx = -kMargin; dx <= kMargin; ++dx) {
          if (letters.Contains(x + dx, y + dy) && letters.At(x + dx, y + dy) < 128) return true;
        }
      }
      return false;
    };
    const ImagePtr image = ToImage(page, 1, kDpi);
    ASSERT_EQ(DespeckleByDensity(image.get(), 1, true, nullptr), REC_OK);
    const Picture descreened = ToPicture(*image);
    ASSERT_EQ(descreened.width, 3 * page.width / 2);
    // Each pixel of the drawn page by the pixels of the descreened one that lie on it.
    int tint = 0, tint_black = 0, ink = 0, ink_black = 0, ruled = 0, ruled_black = 0;
    ForEachCell({0, 0, descreened.width, descreened.height}, [&](int x, int y) {
      const int u = 2 * x / 3, v = 2 * y / 3;
      const bool black = descreened.At(x, y) < 128;
      if (letters.At(u, v) < 128) {
        ++ink, ink_black += black;
      } else if (v == rule && u >= box.left && u < box.right) {
        ++ruled, ruled_black += black;
      } else if (Contains(box, POINT{u, v}) && !near_letters(u, v)) {
        ++tint, tint_black += black;
      }
    });
    const std::string what =
        std::to_string(static_cast<int>(lpi)) + " lines at " + std::to_string(static_cast<int>(degrees)) + " degrees";
    // The edges of the box keep a few dots, for the pepper filter that follows.
    EXPECT_LT(tint_black, tint / 40) << what;
    EXPECT_GT(ink_black, 9 * ink / 10) << what;
    EXPECT_GT(ruled_black, 9 * ruled / 10) << what;
  }
}

// A screen of 150 lines at 45 degrees scanned at 200 dpi shows its tint as discs of checkerboard in a lattice of 16
// pixels, read as rows of letters whatever the threshold. The discs go; the words on the tint and a hairline that runs
// at a slant through it stay, and light print that an ordered dither draws as a checkerboard beside it keeps every
// pixel.
TEST(Despeckle, TheDiscsOfAFineScreensBeatGoAndThePrintOnThemStays) {
  const StartedLibrary library;
  constexpr int kDpi = 200;
  constexpr double kPeriod = kDpi / 150.0, kTone = 0.3, kAngle = M_PI / 4;
  PagePainter text(4 * kDpi, 3 * kDpi, kDpi);
  const RECT box{kDpi / 4, kDpi / 4, 4 * kDpi - kDpi / 4, 3 * kDpi / 2};
  text.Paragraph({box.left + kDpi / 8, box.top + kDpi / 6, box.right, box.bottom}, Prose(12, 3), {.points = 11});
  Picture page = text.Pixels();
  for (int x = box.left + kDpi / 2; x < box.left + kDpi; ++x) page.At(x, box.bottom - 10 - (x - box.left) / 4) = 0;
  const Picture print = page;
  ForEachCell(box, [&](int x, int y) {
    const double along = x * std::cos(kAngle) + y * std::sin(kAngle),
                 across = y * std::cos(kAngle) - x * std::sin(kAngle);
    const double spot = (std::cos(2 * M_PI * along / kPeriod) + std::cos(2 * M_PI * across / kPeriod)) / 4 + 0.5;
    if (spot > 1 - kTone) page.At(x, y) = 0;
  });
  PagePainter light(4 * kDpi, 3 * kDpi, kDpi);
  light.Paragraph({kDpi / 4, 7 * kDpi / 4, 4 * kDpi - kDpi / 4, 3 * kDpi}, Prose(40, 5), {.points = 16, .gray = 128});
  Picture dithered = light.Pixels();
  DitherToBlackAndWhite(dithered, Dither::kOrdered);
  ForEachCell({0, 0, page.width, page.height}, [&](int x, int y) {
    if (dithered.At(x, y) == 0) page.At(x, y) = 0;
  });
  const ImagePtr image = ToImage(page, 1, kDpi);
  ASSERT_EQ(EraseCheckerDiscs(*image), REC_OK);
  const Picture erased = ToPicture(*image);
  int tint = 0, tint_black = 0, print_pixels = 0, print_lost = 0, dither_lost = 0;
  ForEachCell({0, 0, page.width, page.height}, [&](int x, int y) {
    const bool black = erased.At(x, y) < 128;
    if (print.At(x, y) < 128) {
      ++print_pixels, print_lost += !black;
    } else if (dithered.At(x, y) == 0) {
      dither_lost += !black;
    } else if (page.At(x, y) < 128 && Contains(box, POINT{x, y})) {
      ++tint, tint_black += black;
    }
  });
  // The tips of serifs, a pixel or two that touch their stems at a corner alone within a disc, go with it.
  EXPECT_LT(print_lost, print_pixels / 500);
  EXPECT_EQ(dither_lost, 0);
  EXPECT_GT(tint, 0);
  // A few pixels that touch the letters stay with them.
  EXPECT_LT(tint_black, tint / 10);
}

// Lays a screen of `period` pixels at `angle` over the box of the page, black where its tone covers the cell, as
// print lays a tint.
void LayScreen(Picture& page, const RECT& box, double period, double angle, double tone) {
  ForEachCell(box, [&](int x, int y) {
    const double along = x * std::cos(angle) + y * std::sin(angle), across = y * std::cos(angle) - x * std::sin(angle);
    const double spot = (std::cos(2 * M_PI * along / period) + std::cos(2 * M_PI * across / period)) / 4 + 0.5;
    if (spot > 1 - tone) page.At(x, y) = 0;
  });
}

// The pixels of a page's tint and of its letters, and how many of each a despeckled page keeps black.
struct BlackKept {
  int tint = 0, tint_black = 0, ink = 0, ink_black = 0;
};

BlackKept BlackKeptOf(const Picture& despeckled, const Picture& letters, const Picture& page) {
  BlackKept kept;
  ForEachCell({0, 0, page.width, page.height}, [&](int x, int y) {
    const bool black = despeckled.At(x, y) < 128;
    if (letters.At(x, y) < 128) {
      ++kept.ink, kept.ink_black += black;
    } else if (page.At(x, y) < 128) {
      ++kept.tint, kept.tint_black += black;
    }
  });
  return kept;
}

// The same discs on a page of prose, which is no dithered page: the despeckle's filters take specks and leave dense
// textures, and the discs, as large as letters, stayed to be read as rows of them.
TEST(Despeckle, TheDiscsOfAFineScreensBeatGoFromAPageOfProse) {
  const StartedLibrary library;
  constexpr int kDpi = 200;
  constexpr double kPeriod = kDpi / 150.0, kTone = 0.4, kAngle = M_PI / 4;
  PagePainter text(6 * kDpi, 5 * kDpi, kDpi);
  text.Paragraph({kDpi / 4, kDpi / 4, 6 * kDpi - kDpi / 4, 3 * kDpi}, Prose(400, 2), {.points = 11});
  const RECT box{kDpi / 4, 13 * kDpi / 4, 6 * kDpi - kDpi / 4, 19 * kDpi / 4};
  text.Paragraph({box.left + kDpi / 8, box.top + kDpi / 6, box.right, box.bottom}, Prose(30, 3), {.points = 11});
  const Picture& letters = text.Pixels();
  Picture page = letters;
  LayScreen(page, box, kPeriod, kAngle, kTone);
  const ImagePtr image = ToImage(page, 1, kDpi);
  ASSERT_FALSE(CheckHalftonePage(*image).whole_page);
  ImagePtr map;
  ASSERT_EQ(DespeckleEx(image.get(), &map, true, true, true), REC_OK);
  const Picture despeckled = ToPicture(*image);
  ASSERT_EQ(despeckled.width, page.width);
  const BlackKept kept = BlackKeptOf(despeckled, letters, page);
  EXPECT_LT(kept.tint_black, kept.tint / 20);
  EXPECT_GT(kept.ink_black, 19 * kept.ink / 20);
}

// Screens of 150 lines at 0 and 15 degrees and of 175 lines at 45 degrees, computed at 200 dpi, show their tints as
// lattices of small dots that the halftone check marks only in patches; the filters left the rest, read as rows of
// letters. A screen of 65 lines, whose dots the filters take, leaves its tint as white too.
TEST(Despeckle, TheTintOfAFineScreenOnAPageOfProseTurnsWhiteAroundItsWords) {
  const StartedLibrary library;
  constexpr int kDpi = 200;
  struct Screen {
    double lines, degrees, tone;
  };
  for (const Screen screen : {Screen{150, 0, 0.4}, Screen{150, 15, 0.4}, Screen{175, 45, 0.35}, Screen{65, 0, 0.3}}) {
    SCOPED_TRACE(screen.lines);
    SCOPED_TRACE(screen.degrees);
    const double period = kDpi / screen.lines, angle = screen.degrees * M_PI / 180;
    PagePainter text(6 * kDpi, 5 * kDpi, kDpi);
    text.Paragraph({kDpi / 4, kDpi / 4, 6 * kDpi - kDpi / 4, 2 * kDpi}, Prose(300, 2), {.points = 11});
    const RECT box{kDpi / 2, 5 * kDpi / 2, 5 * kDpi, 7 * kDpi / 2};
    text.Paragraph({box.left + kDpi / 8, box.top + kDpi / 8, box.right, box.bottom}, Prose(20, 3), {.points = 11});
    const Picture& letters = text.Pixels();
    Picture page = letters;
    LayScreen(page, box, period, angle, screen.tone);
    const ImagePtr image = ToImage(page, 1, kDpi);
    ImagePtr map;
    ASSERT_EQ(DespeckleEx(image.get(), &map, true, true, true), REC_OK);
    const Picture despeckled = ToPicture(*image);
    ASSERT_EQ(despeckled.width, page.width);
    const BlackKept kept = BlackKeptOf(despeckled, letters, page);
    EXPECT_LT(kept.tint_black, kept.tint / 20);
    EXPECT_GT(kept.ink_black, 9 * kept.ink / 10);
  }
}

// A light gray grid dithered into lone dots, its rules two lines thin: the blocks that an upright rule runs through
// hold no paper, as a tint's, but only in a strip one block wide; taken for a tint and descreened, the rule went white
// and the grid lost its frame.
TEST(Despeckle, TheDottedRulesOfADitheredGridAreNoTint) {
  const StartedLibrary library;
  constexpr int kDpi = 300, kLeft = 250, kRight = 2150, kTop = 400, kRowPitch = 110, kRows = 8, kColumns = 4;
  constexpr int kBottom = kTop + kRows * kRowPitch;
  PagePainter painter = PagePainter::A4(kDpi);
  Picture rules(painter.Pixels().width, painter.Pixels().height);
  const auto dither_row = [&](int y) {
    for (int x = kLeft; x < kRight; ++x) {
      if (x % 2 == 1) rules.At(x, y) = 0;
      if (x % 4 == 0) rules.At(x, y + 1) = 0;
    }
  };
  const auto dither_column = [&](int x) {
    for (int y = kTop; y < kBottom; ++y) {
      if (y % 2 == 1) rules.At(x, y) = 0;
      if (y % 4 == 0) rules.At(x + 1, y) = 0;
    }
  };
  for (int row = 0; row <= kRows; ++row) dither_row(kTop + row * kRowPitch);
  for (int column = 0; column <= kColumns; ++column) {
    dither_column(std::min(kLeft + column * (kRight - kLeft) / kColumns, kRight - 2));
  }
  const char* words[] = {"Harbour", "Meadow", "Thistle", "Granite", "Willow", "Falcon", "Quill", "Nettle"};
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      painter.Line(kLeft + 20 + column * (kRight - kLeft) / kColumns, kTop + row * kRowPitch + 75,
                   words[(row + column) % 8], {.points = 11});
    }
  }
  Picture page = painter.Pixels();
  ForEachCell({0, 0, page.width, page.height}, [&](int x, int y) {
    if (rules.At(x, y) < 128) page.At(x, y) = 0;
  });
  const ImagePtr image = ToImage(page, 1, kDpi);
  ImagePtr map;
  ASSERT_EQ(DespeckleEx(image.get(), &map, true, true, true), REC_OK);
  const Picture despeckled = ToPicture(*image);
  for (int column = 0; column <= kColumns; ++column) {
    const int x = std::min(kLeft + column * (kRight - kLeft) / kColumns, kRight - 2);
    int dots = 0, kept = 0;
    for (int y = kTop; y < kBottom; ++y) {
      for (const int u : {x, x + 1}) {
        if (rules.At(u, y) >= 128 || painter.Pixels().At(u, y) < 128) continue;
        ++dots, kept += despeckled.At(u, y) < 128;
      }
    }
    EXPECT_GT(kept, 9 * dots / 10) << "upright rule at " << x;
  }
}

// A table of black print at 300 dpi ruled with dots of 2 x 2 pixels, 4 pixels apart: a block on a rule holds as much
// bare texture as one of a light gray letter, but the rules run on for inches one or two blocks thin, and the page is
// no dithered one; blurred, its print came out bold and the dots joined into bars where the threshold rose. Letters
// printed in gray as a dither in the same table still make it one.
TEST(Halftone, TheDotsOfARuledTableAreNoDitheredLetters) {
  const StartedLibrary library;
  constexpr int kDpi = 300, kRows = 8, kColumns = 4, kDotSide = 2, kDotPitch = 4;
  constexpr RECT kTable{kDpi / 2, kDpi / 2, 7 * kDpi + kDpi / 2, 5 * kDpi};
  for (const uint8_t gray : {uint8_t{0}, uint8_t{150}}) {
    PagePainter painter(8 * kDpi, 11 * kDpi / 2, kDpi);
    const int row_height = Height(kTable) / kRows, column_width = Width(kTable) / kColumns;
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        const int left = kTable.left + column * column_width, top = kTable.top + row * row_height;
        painter.Paragraph({left + kDpi / 20, top + kDpi / 20, left + column_width - kDpi / 20, top + row_height},
                          Prose(6, row * kColumns + column), {.font = "LiberationSerif-Regular", .gray = gray});
      }
    }
    Picture page = painter.Pixels();
    const auto dot = [&](int x, int y) {
      for (int dy = 0; dy < kDotSide; ++dy) {
        for (int dx = 0; dx < kDotSide; ++dx) page.At(x + dx, y + dy) = 0;
      }
    };
    for (int row = 0; row <= kRows; ++row) {
      for (int x = kTable.left; x < kTable.right; x += kDotPitch) dot(x, kTable.top + row * row_height);
    }
    for (int column = 0; column <= kColumns; ++column) {
      for (int y = kTable.top; y < kTable.bottom; y += kDotPitch) dot(kTable.left + column * column_width, y);
    }
    DitherToBlackAndWhite(page, Dither::kDiffused);
    const HalftoneFindings findings = CheckHalftonePage(*ToImage(page, 1, kDpi));
    EXPECT_EQ(findings.whole_page, gray != 0) << "print of gray " << int{gray};
  }
}

// A 300 dpi page is read at the resolution of its scan, where nothing but the blurring of a dithered page fills the
// thin strokes of small print that the scan broke into ragged pieces: the same print that is kept as it stands at
// 200 dpi comes out with fuller strokes.
TEST(Halftone, SmallPrintAt300DpiJudgedDitheredIsDescreened) {
  const StartedLibrary library;
  constexpr int kDpi = 300;
  for (const double points : {6.0, 7.0}) {
    PagePainter painter(4 * kDpi, 3 * kDpi, kDpi);
    painter.Paragraph({kDpi / 4, kDpi / 4, 4 * kDpi - kDpi / 4, 3 * kDpi - kDpi / 4}, Prose(900, 9),
                      {.font = "/usr/share/fonts/truetype/crosextra/Caladea-Regular.ttf", .points = points});
    const ImagePtr image = ToImage(WithNoise(Blurred(painter.Pixels()), 25), 1, kDpi);
    const HalftoneFindings findings = CheckHalftonePage(*image);
    ASSERT_TRUE(findings.whole_page) << points;
    EXPECT_FALSE(findings.small_print) << points;
    const int64_t before = BlackPixelsOf(*image);
    ImagePtr map;
    ASSERT_EQ(DespeckleEx(image.get(), &map, true, true, true), REC_OK) << points;
    EXPECT_GT(BlackPixelsOf(*image), 1.5 * before) << points;
  }
}

// On a page dithered as a whole, a light gray rule two pixels thick comes out of the dither as dots on both of its
// lines, staggered so that each line alone is broken at no steady pitch and its dots now and then touch: the blur of
// the descreening takes them below the threshold, and they are drawn back as the rule.
TEST(Halftone, TwoLineRulesOfADitheredPageAreDrawnWhole) {
  const StartedLibrary library;
  constexpr int kDpi = 300, kWidth = 4 * kDpi, kHeight = 3 * kDpi;
  constexpr int kTextLeft = kDpi / 2, kRuleLine = kDpi / 8, kRuleStart = kDpi / 4;
  constexpr int kRowEnd = kWidth - kDpi / 4, kColumnEnd = kHeight - kDpi / 8;
  struct Case {
    const char* first;  // the dots of each line over one period along the rule
    const char* second;
  };
  for (const Case& c : {Case{"#..#.#..", ".#..#.##"}, Case{"..#.#.#", "#.#..#."}}) {
    SCOPED_TRACE(testing::Message() << c.first << " " << c.second);
    PagePainter painter(kWidth, kHeight, kDpi);
    painter.Paragraph({kTextLeft, kDpi / 3, kWidth - kDpi / 4, kHeight - kDpi / 4}, Prose(900, 9),
                      {.font = "/usr/share/fonts/truetype/crosextra/Caladea-Regular.ttf", .points = 7});
    Picture page = WithNoise(Blurred(painter.Pixels()), 25);
    const std::string_view lines[] = {c.first, c.second};
    for (int line = 0; line < 2; ++line) {
      const std::string_view period = lines[line];
      for (int along = kRuleStart; along < kRowEnd; ++along) {
        if (period[along % period.size()] != '#') continue;
        page.At(along, kRuleLine + line) = 0;                          // a row along the top
        if (along < kColumnEnd) page.At(kRuleLine + line, along) = 0;  // a column down the left
      }
    }
    const ImagePtr image = ToImage(page, 1, kDpi);
    ASSERT_TRUE(CheckHalftonePage(*image).whole_page);
    ImagePtr map;
    ASSERT_EQ(DespeckleEx(image.get(), &map, true, true, true), REC_OK);
    // Away from the ends of the rules, where a dither's period may end in white.
    const int row_length = kRowEnd - 3 * kRuleStart, column_length = kColumnEnd - 3 * kRuleStart;
    for (int line = 0; line < 2; ++line) {
      const int row = BlackIn(*image, {2 * kRuleStart, kRuleLine + line, kRowEnd - kRuleStart, kRuleLine + line + 1});
      const int column =
          BlackIn(*image, {kRuleLine + line, 2 * kRuleStart, kRuleLine + line + 1, kColumnEnd - kRuleStart});
      EXPECT_EQ(row, row_length) << line;
      EXPECT_EQ(column, column_length) << line;
    }
    // Nothing is drawn beside the rules.
    EXPECT_EQ(BlackIn(*image, {kRuleLine + 3, kRuleLine + 3, kTextLeft - 4, kHeight}), 0);
  }
}

// The ragged edge of a printed dashed rule, which a threshold broke into a line of lone dots along each dash, is no
// dithered rule: the gaps between the dashes stay white on a descreened page.
TEST(Halftone, TheDottedEdgeOfADashedRuleIsNotDrawnAcrossItsGaps) {
  const StartedLibrary library;
  constexpr int kDpi = 300, kWidth = 4 * kDpi, kHeight = 3 * kDpi;
  constexpr int kRuleRow = kDpi / 8, kRuleStart = kDpi / 4, kRuleEnd = kWidth - kDpi / 4, kDash = 13, kGap = 9;
  PagePainter painter(kWidth, kHeight, kDpi);
  painter.Paragraph({kDpi / 4, kDpi / 3, kWidth - kDpi / 4, kHeight - kDpi / 4}, Prose(900, 9),
                    {.font = "/usr/share/fonts/truetype/crosextra/Caladea-Regular.ttf", .points = 7});
  Picture page = WithNoise(Blurred(painter.Pixels()), 25);
  std::vector<int> gaps;
  for (int dash = kRuleStart; dash + kDash <= kRuleEnd; dash += kDash + kGap) {
    for (int x = dash; x < dash + kDash; ++x) {
      page.At(x, kRuleRow) = page.At(x, kRuleRow + 1) = 0;
      if ((x - dash) % 2 == 0) page.At(x, kRuleRow + 2) = 0;  // the edge, broken into dots
    }
    gaps.push_back(dash + kDash + kGap / 2);
  }
  gaps.pop_back();
  const ImagePtr image = ToImage(page, 1, kDpi);
  ASSERT_TRUE(CheckHalftonePage(*image).whole_page);
  ImagePtr map;
  ASSERT_EQ(DespeckleEx(image.get(), &map, true, true, true), REC_OK);
  int filled = 0;
  for (const int x : gaps) filled += BlackIn(*image, {x, kRuleRow, x + 1, kRuleRow + 3});
  EXPECT_EQ(filled, 0);
}

// A light rule that the dither broke into lone dots is drawn into the smoothed page where the smoothing took it, at
// the page's size or enlarged. Lone dots over a stretch of a darker rule, which the smoothing kept on the line beside
// them, along the stretch and on both sides of it, are left as the rule came through, no second line drawn beside it;
// on the very line that the kept rule came through as, with breaks, they are drawn and fill the breaks.
TEST(Halftone, DitheredRulesAreDrawnOnlyWhereTheSmoothingTookThem) {
  const StartedLibrary library;
  constexpr int kDpi = 300, kWidth = 4 * kDpi, kHeight = kDpi, kRuleLine = kDpi / 2;
  constexpr int kDotsStart = kWidth / 3, kDotsEnd = 2 * kWidth / 3;
  Picture page(kWidth, kHeight);
  for (int along = kDotsStart; along <= kDotsEnd; along += 2) page.At(along, kRuleLine) = 0;
  const ImagePtr original = ToImage(page, 1, kDpi);
  enum class Smoothed { kTook, kKeptBeside, kKeptOnWithBreaks };
  struct Case {
    int numerator, denominator;  // the smoothed page's size by the original's
    Smoothed smoothed;           // what the smoothing made of the rule across the page
  };
  for (const Case c : {Case{1, 1, Smoothed::kTook}, Case{3, 2, Smoothed::kTook}, Case{1, 1, Smoothed::kKeptBeside},
                       Case{3, 2, Smoothed::kKeptBeside}, Case{1, 1, Smoothed::kKeptOnWithBreaks},
                       Case{3, 2, Smoothed::kKeptOnWithBreaks}}) {
    SCOPED_TRACE(testing::Message() << c.numerator << "/" << c.denominator << " " << static_cast<int>(c.smoothed));
    const auto scaled = [&](int at) { return at * c.numerator / c.denominator; };
    const int line = scaled(kRuleLine), first = scaled(kDotsStart), last = scaled(kDotsEnd);
    Picture smoothed(scaled(kWidth), scaled(kHeight));
    constexpr int kBreakEvery = 4;
    for (int along = 0; along < smoothed.width; ++along) {
      if (c.smoothed == Smoothed::kKeptBeside) smoothed.At(along, scaled(kRuleLine + 1)) = 0;
      if (c.smoothed == Smoothed::kKeptOnWithBreaks && along % kBreakEvery != 0) smoothed.At(along, line) = 0;
    }
    const ImagePtr enlarged = ToImage(smoothed, 1, scaled(kDpi));
    DrawDitheredRules(*original, *enlarged);
    const int on_dots = BlackIn(*enlarged, {first + 4, line, last - 4, line + 1});
    if (c.smoothed == Smoothed::kKeptBeside) {
      EXPECT_EQ(on_dots, 0);
      EXPECT_EQ(BlackIn(*enlarged, {0, 0, enlarged->Width(), enlarged->Height()}), smoothed.width);
    } else {
      EXPECT_EQ(on_dots, last - first - 8);
    }
  }
}

TEST(Halftone, PatternTableKeepsItsFixedRows) {
  const std::vector<unsigned> kByClass[] = {{0x0FF0},
                                            {0x0007, 0x000F, 0x00F0, 0x00FF, 0x0FFF, 0x8888},
                                            {0x0002, 0x0F0F, 0x5A5A, 0xFBFF},
                                            {0x0001, 0x0033, 0x0660, 0x1248, 0x8421}};
  for (int value = 0; value < 4; ++value) {
    for (const unsigned code : kByClass[value]) EXPECT_EQ(static_cast<int>(PatternClasses()[code]), value) << code;
  }
}

TEST(Halftone, StatisticsOfABlankPageAreFinite) {
  const TempFolder folder;
  const std::string path = folder.Path("patterns.csv");
  ASSERT_EQ(ProcessHalftone(ToImage(Picture(130, 120)).get(), nullptr, path.c_str(), "blank", 7, true), REC_OK);
  std::string line, expected = "blank, 7, 0,0,130,120,15600,15600,0,0,0";
  for (int i = 0; i < 8548; ++i) expected += ",0.000000";
  ASSERT_EQ(ReadWholeFile(path, &line), REC_OK);
  EXPECT_TRUE(line == expected + "\n");
}

// A plate in a line screen is wider than the neighbourhood by which the texture check judges a block light, so only
// its rim, beside the white page, comes out as light screen; its body takes the pepper filters. The rim must go the
// same way, or it stays as a frame of strokes that reading takes for letters.
TEST(Despeckle, TheRimOfAPlateInALineScreenGoesWithItsBody) {
  constexpr int kRim = 3 * kBlockSide;
  for (const double lpi : {65.0, 85.0}) {
    const Picture page = PageWithPlate(lpi, 0, 0.3, 8, PlateScreen::kLines);
    const ImagePtr image = ToImage(page);
    ASSERT_FALSE(CheckHalftonePage(*image).whole_page) << lpi;
    ImagePtr map;
    ASSERT_EQ(DespeckleEx(image.get(), &map, true, true, false), REC_OK);
    int rim = 0, rim_black = 0, body = 0, body_black = 0;
    ForEachCell(kPlate, [&](int x, int y) {
      if (page.At(x, y) >= 128) return;
      const bool on_rim =
          std::min({x - kPlate.left, kPlate.right - 1 - x, y - kPlate.top, kPlate.bottom - 1 - y}) < kRim;
      (on_rim ? rim : body) += 1;
      (on_rim ? rim_black : body_black) += IsBlackPixel(*image, x, y);
    });
    const double rim_share = static_cast<double>(rim_black) / rim, body_share = static_cast<double>(body_black) / body;
    EXPECT_NEAR(rim_share, body_share, 0.15) << lpi << " lpi";
  }
}

// The light screen blocks of the texture check, merged into a noise map whose pepper grades are in: a picture too wide
// to look light all over gives its rim to its body; a table's screened rules, with the pepper grade that their dots
// give the paper along them, are lines however long, and their screen blocks are only smoothed lightly.
TEST(Despeckle, ScreenBlocksOfRulesAreSmoothedWhereThoseOfAPlateRimGoWithTheBody) {
  constexpr SIZE kBlocks{80, 80};
  struct Case {
    const char* name;
    RECT pepper;                // the map's pepper-graded blocks
    std::vector<RECT> screens;  // light screen blocks
    NoiseLevel screen_level;    // what they get
  };
  const RECT plate{19, 19, 51, 51}, column{30, 5, 34, 75};
  const std::vector<RECT> rim{{19, 19, 51, 20}, {19, 50, 51, 51}, {19, 20, 20, 50}, {50, 20, 51, 50}};
  std::vector<RECT> crossings;
  for (int row = 10; row < 75; row += 12) crossings.push_back({24, row, 40, row + 1});
  const Case cases[] = {
      {"plate", plate, rim, kPepper2},
      {"ruled column", column, crossings, kPepper1},
      {"screen alone", {}, {{10, 10, 40, 12}}, kSalt3},
  };
  for (const Case& test : cases) {
    const ImagePtr screens = NewClearedImage(kBlocks, 8), map = NewClearedImage(kBlocks, 8);
    ForEachCell(Intersection(test.pepper, map->Bounds()), [&](int x, int y) { Cell(*map, x, y) = kPepper2; });
    for (const RECT& blocks : test.screens) ForEachCell(blocks, [&](int x, int y) { Cell(*screens, x, y) = kScreen; });
    MergeScreenBlocks(*screens, false, *map);
    ForEachCell(map->Bounds(), [&](int x, int y) {
      const bool screen = Cell(*screens, x, y) == kScreen, pepper = Contains(test.pepper, POINT{x, y});
      const int expected = screen ? test.screen_level : pepper ? kPepper2 : kClean;
      ASSERT_EQ(Cell(*map, x, y), expected) << test.name << " at " << x << ", " << y;
    });
  }
}

}  // namespace
}  // namespace velmora::test

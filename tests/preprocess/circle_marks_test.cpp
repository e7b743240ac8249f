#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/tunables/tunable.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "page/page.h"
#include "tests/support/images.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"

namespace velmora::test {
namespace {

constexpr uint8_t kPaper = 235;

void Disc(Picture& picture, double cx, double cy, double r) {
  for (int y = static_cast<int>(cy - r) - 1; y <= cy + r + 1; ++y) {
    for (int x = static_cast<int>(cx - r) - 1; x <= cx + r + 1; ++x) {
      if (picture.Contains(x, y) && std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) picture.At(x, y) = 0;
    }
  }
}

void Ring(Picture& picture, double cx, double cy, double r) {
  for (int y = static_cast<int>(cy - r) - 2; y <= cy + r + 2; ++y) {
    for (int x = static_cast<int>(cx - r) - 2; x <= cx + r + 2; ++x) {
      if (picture.Contains(x, y) && std::abs(std::hypot(x + 0.5 - cx, y + 0.5 - cy) - r) <= 0.6) picture.At(x, y) = 0;
    }
  }
}

std::unique_ptr<CPage> PageOf(const Picture& picture, int depth) {
  auto page = std::make_unique<CPage>();
  page->Attach(II_ORIGINAL, ToImage(picture, depth));
  return page;
}

POINT Centre(const RECT& rect) { return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

class CircleMarks : public ::testing::Test {
 protected:
  StartedLibrary library;
};

// Two 6 mm holes 80 mm apart down the left edge of a 300 dpi page of text, as a filing punch leaves them.
TEST_F(CircleMarks, FindsAndErasesTheHolesOfAPunch) {
  constexpr double kRadius = 6 / 25.4 * 300 / 2;
  constexpr POINT kHoles[] = {{70, 300}, {70, 300 + 945}};
  PagePainter painter(1100, 1500);
  painter.Paragraph({200, 120, 1000, 1400}, Prose(300));
  for (uint8_t& pixel : painter.Pixels().pixels) pixel = pixel < 128 ? 0 : kPaper;
  for (const POINT hole : kHoles) Disc(painter.Pixels(), hole.x, hole.y, kRadius);
  const auto page = PageOf(painter.Pixels(), 8);

  RECT* holes = nullptr;
  int count = 0;
  ASSERT_EQ(kRecRemovePunchHoles(0, page.get(), nullptr, 0, &holes, &count, REC_MARKS_DETECT | REC_MARKS_REMOVE, 0, 0),
            REC_OK);
  ASSERT_EQ(count, 2);
  for (int i = 0; i < count; ++i) {
    EXPECT_NEAR(Centre(holes[i]).x, kHoles[i].x, 3);
    EXPECT_NEAR(Centre(holes[i]).y, kHoles[i].y, 3);
    EXPECT_NEAR(holes[i].right - holes[i].left, 2 * kRadius + 4, 3);
  }
  kRecFree(holes);

  const Picture erased = ToPicture(*page->GetImage(II_CURRENT));
  for (const POINT hole : kHoles) {
    for (const int dx : {-30, 0, 30}) EXPECT_NEAR(erased.At(hole.x + dx, hole.y), kPaper, 3);
  }
  const Picture black_and_white = ToPicture(*page->GetImage(II_BW));
  EXPECT_EQ(black_and_white.At(kHoles[0].x, kHoles[0].y), 255);
}

// A black-and-white image coarser than the current one: the search in an area of the current image still runs, and
// the holes come back in current-image coordinates.
TEST_F(CircleMarks, SearchesAnAreaOfACoarserBlackAndWhiteImage) {
  constexpr double kRadius = 6 / 25.4 * 150 / 2;
  Picture fine(1100, 1500, 255), coarse(550, 750, 255);
  for (const int y : {150, 150 + 472}) Disc(coarse, 35, y, kRadius);
  for (int y = 0; y < fine.height; ++y) {
    for (int x = 0; x < fine.width; ++x) fine.At(x, y) = coarse.At(x / 2, y / 2);
  }
  const auto page = PageOf(fine, 8);
  ASSERT_TRUE(page->Attach(II_BW, ToImage(coarse, 1, 150)));
  const RECT strip = {0, 0, 200, 1500};
  RECT* holes = nullptr;
  int count = 0;
  ASSERT_EQ(kRecRemovePunchHoles(0, page.get(), &strip, 1, &holes, &count, REC_MARKS_DETECT, 0, 0), REC_OK);
  ASSERT_EQ(count, 2);
  EXPECT_NEAR(Centre(holes[0]).x, 70, 4);
  EXPECT_NEAR(Centre(holes[1]).y, 2 * (150 + 472), 4);
  kRecFree(holes);
}

// Rows of holes along the top edge: a full row of four beats a pair, and the paper between two holes must be clear.
TEST_F(CircleMarks, MatchesTheLongestRowWithClearGaps) {
  constexpr double kRadius = 6 / 25.4 * 300 / 2;
  constexpr int kStep = 945;  // 80 mm
  const auto detect = [](const Picture& picture) {
    const auto page = PageOf(picture, 1);
    RECT* holes = nullptr;
    int count = 0;
    EXPECT_EQ(kRecRemovePunchHoles(0, page.get(), nullptr, 0, &holes, &count, REC_MARKS_DETECT, 0, 0), REC_OK);
    kRecFree(holes);
    return count;
  };
  Picture four(3300, 400, 255);
  for (int i = 0; i < 4; ++i) Disc(four, 200 + i * kStep, 80, kRadius);
  EXPECT_EQ(detect(four), 4);

  Picture pair(1300, 400, 255);
  for (int i = 0; i < 2; ++i) Disc(pair, 150 + i * kStep, 80, kRadius);
  Picture barred = pair, ruled = pair;
  for (int y = 60; y < 100; ++y) {
    for (int x = 300; x < 900; ++x) barred.At(x, y) = 0;
  }
  for (int x = 300; x < 900; ++x) ruled.At(x, 80) = 0;
  EXPECT_EQ(detect(pair), 2);
  EXPECT_EQ(detect(barred), 0);
  EXPECT_EQ(detect(ruled), 2);
}

// Reporting every disc has no limit of its own on their number.
TEST_F(CircleMarks, ReportsEveryDiscWhenAskedTo) {
  INT_THRESHOLD* find_all = INT_THRESHOLD::find_by_name("img_punchhole_findall");
  ASSERT_NE(find_all, nullptr);
  *find_all = 1;
  Picture sheet(1400, 950, 255);
  for (int row = 0; row < 10; ++row) {
    for (int column = 0; column < 15; ++column) Disc(sheet, 60 + column * 90, 60 + row * 90, 35);
  }
  const auto page = PageOf(sheet, 1);
  RECT* holes = nullptr;
  int count = 0;
  const RECERR result = kRecRemovePunchHoles(0, page.get(), nullptr, 0, &holes, &count, REC_MARKS_DETECT, 0, 0);
  *find_all = 0;
  ASSERT_EQ(result, REC_OK);
  EXPECT_EQ(count, 150);
  kRecFree(holes);
}

TEST_F(CircleMarks, RefusesMissingArgumentsAndFindsNoHoleAlone) {
  Picture picture(600, 600, 255);
  Disc(picture, 100, 100, 35);
  const auto page = PageOf(picture, 1);
  RECT* list = nullptr;
  int count = 7;
  EXPECT_EQ(kRecRemovePunchHoles(0, page.get(), nullptr, 0, &list, &count, 0, 0, 0), API_PARAMETER_ERR);
  EXPECT_EQ(count, 7);
  EXPECT_EQ(kRecRemovePunchHoles(0, page.get(), nullptr, 0, nullptr, &count, REC_MARKS_REMOVE, 0, 0),
            API_PARAMETER_ERR);
  EXPECT_EQ(kRecRemovePunchHoles(0, page.get(), nullptr, 0, &list, nullptr, REC_MARKS_REMOVE, 0, 0), API_PARAMETER_ERR);
  EXPECT_EQ(kRecDetectAndRemoveRadioButtons(0, page.get(), nullptr, 0, nullptr, &count, REC_MARKS_REMOVE, 0, 0),
            API_PARAMETER_ERR);
  EXPECT_EQ(kRecDetectAndRemoveRadioButtons(0, page.get(), nullptr, 0, &list, nullptr, REC_MARKS_REMOVE, 0, 0),
            API_PARAMETER_ERR);
  EXPECT_EQ(kRecRemovePunchHoles(0, page.get(), nullptr, -1, &list, &count, REC_MARKS_DETECT, 0, 0), API_PARAMETER_ERR);
  // A scan too coarse to show a hole is answered before its areas are looked at.
  const auto coarse = std::make_unique<CPage>();
  coarse->Attach(II_ORIGINAL, ToImage(picture, 1, 72));
  count = 7;
  EXPECT_EQ(kRecRemovePunchHoles(0, coarse.get(), nullptr, -1, &list, &count, REC_MARKS_DETECT, 0, 0), REC_OK);
  EXPECT_EQ(count, 0);

  // One disc fits no standard of more than one hole.
  ASSERT_EQ(kRecRemovePunchHoles(0, page.get(), nullptr, 0, &list, &count, REC_MARKS_DETECT, 0, 0), REC_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(list, nullptr);

  // Remove-only paints the listed disc over.
  RECT given[] = {{62, 62, 139, 139}};
  list = given;
  count = 1;
  ASSERT_EQ(kRecRemovePunchHoles(0, page.get(), nullptr, 0, &list, &count, REC_MARKS_REMOVE, 0, 0), REC_OK);
  EXPECT_EQ(ToPicture(*page->GetImage(II_CURRENT)).At(100, 100), 255);

  const RECT outside = {500, 500, 700, 700};
  EXPECT_EQ(kRecDetectAndRemoveRadioButtons(0, page.get(), &outside, 1, &list, &count, REC_MARKS_DETECT, 0, 0),
            IMG_RECT_ERR);
}

// A form with ten rings of radio buttons, each with its text, and three bullets that are no buttons.
TEST_F(CircleMarks, FindsTheRingsOfRadioButtonsAndNoBullets) {
  PagePainter painter(1400, 1300);
  std::vector<POINT> rings, bullets;
  for (int i = 0; i < 10; ++i) {
    const POINT ring = {120 + (i % 2) * 600, 150 + (i / 2) * 200};
    rings.push_back(ring);
    Ring(painter.Pixels(), ring.x, ring.y, 20);
    painter.Line(ring.x + 40, ring.y + 12, "Option number " + std::to_string(i + 1));
  }
  for (int i = 0; i < 3; ++i) {
    const POINT bullet = {120 + i * 400, 1180};
    bullets.push_back(bullet);
    Disc(painter.Pixels(), bullet.x, bullet.y, 20);
    painter.Line(bullet.x + 40, bullet.y + 12, "Bullet");
  }
  const auto page = PageOf(painter.Pixels(), 8);

  RECT* buttons = nullptr;
  int count = 0;
  ASSERT_EQ(kRecDetectAndRemoveRadioButtons(0, page.get(), nullptr, 0, &buttons, &count,
                                            REC_MARKS_DETECT | REC_MARKS_REMOVE, 0, 0),
            REC_OK);
  ASSERT_EQ(count, 10);
  for (int i = 0; i < count; ++i) {
    const POINT centre = Centre(buttons[i]);
    const bool at_ring = std::ranges::any_of(
        rings, [&](POINT r) { return std::abs(r.x - centre.x) <= 3 && std::abs(r.y - centre.y) <= 3; });
    EXPECT_TRUE(at_ring) << centre.x << "," << centre.y;
    EXPECT_NEAR(buttons[i].right - buttons[i].left, 46, 2);  // the ring's outer edge, and 2 pixels
  }
  kRecFree(buttons);
  const Picture erased = ToPicture(*page->GetImage(II_CURRENT));
  for (const POINT ring : rings) EXPECT_EQ(erased.At(ring.x + 20, ring.y), 255);
  for (const POINT bullet : bullets) EXPECT_EQ(erased.At(bullet.x, bullet.y), 0);
}

// The white holes of a filing punch down the side of a form, each inside its ring of shadow, are rings of a button's
// size; they are no buttons, while the form's own rings still are.
TEST_F(CircleMarks, TakesNoPunchedHoleForARadioButton) {
  constexpr double kHoleRadius = 6 / 25.4 * 300 / 2;
  constexpr POINT kHoles[] = {{70, 300}, {70, 300 + 945}};
  PagePainter painter(1400, 1500);
  std::vector<POINT> rings;
  for (int i = 0; i < 6; ++i) {
    const POINT ring = {300 + (i % 2) * 500, 200 + (i / 2) * 400};
    rings.push_back(ring);
    Ring(painter.Pixels(), ring.x, ring.y, 20);
    painter.Line(ring.x + 40, ring.y + 12, "Choice " + std::to_string(i + 1));
  }
  for (const POINT hole : kHoles) {
    for (const double width : {0.0, 1.0, 2.0}) Ring(painter.Pixels(), hole.x, hole.y, kHoleRadius + width);
  }
  const auto page = PageOf(painter.Pixels(), 8);

  RECT* buttons = nullptr;
  int count = 0;
  ASSERT_EQ(kRecDetectAndRemoveRadioButtons(0, page.get(), nullptr, 0, &buttons, &count, REC_MARKS_DETECT, 0, 0),
            REC_OK);
  std::vector<POINT> found;
  for (int i = 0; i < count; ++i) found.push_back(Centre(buttons[i]));
  kRecFree(buttons);
  ASSERT_EQ(found.size(), rings.size());
  for (const POINT centre : found) EXPECT_GE(centre.x, 250) << centre.x << "," << centre.y;

  RECT* holes = nullptr;
  ASSERT_EQ(kRecRemovePunchHoles(0, page.get(), nullptr, 0, &holes, &count, REC_MARKS_DETECT, 0, 0), REC_OK);
  kRecFree(holes);
  EXPECT_EQ(count, 2);
}

// A ring set between other strokes at a letter's spacing is an "o" of a word, and the word keeps it; a button with
// its label a little farther off is still found.
TEST_F(CircleMarks, LeavesTheRingOfALetterAmongItsNeighbours) {
  PagePainter painter(900, 500);
  const POINT button = {150, 150}, letter = {600, 150};
  Ring(painter.Pixels(), button.x, button.y, 20);
  painter.Line(button.x + 32, button.y + 12, "Yes");
  // The bowl of an "o" with a thick stroke, and the hairlines of the letters on either side of it.
  for (int y = letter.y - 20; y <= letter.y + 20; ++y) {
    for (int x = letter.x - 20; x <= letter.x + 20; ++x) {
      if (std::abs(std::hypot(x + 0.5 - letter.x, y + 0.5 - letter.y) - 16) <= 1.5) painter.Pixels().At(x, y) = 0;
    }
  }
  for (const int side : {-1, 1}) {
    for (int y = letter.y - 8; y <= letter.y + 8; ++y) painter.Pixels().At(letter.x + side * 20, y) = 0;
  }
  const auto page = PageOf(painter.Pixels(), 8);

  RECT* buttons = nullptr;
  int count = 0;
  ASSERT_EQ(kRecDetectAndRemoveRadioButtons(0, page.get(), nullptr, 0, &buttons, &count,
                                            REC_MARKS_DETECT | REC_MARKS_REMOVE, 0, 0),
            REC_OK);
  ASSERT_EQ(count, 1);
  EXPECT_NEAR(Centre(buttons[0]).x, button.x, 3);
  kRecFree(buttons);
  const Picture erased = ToPicture(*page->GetImage(II_CURRENT));
  EXPECT_EQ(erased.At(button.x + 20, button.y), 255);
  EXPECT_EQ(erased.At(letter.x + 16, letter.y), 0);
}

// The round letters of a title set in a large face stand farther from their neighbours than a small "o" does, but they
// have neighbours on both sides; the button beside its label is still found.
TEST_F(CircleMarks, LeavesTheRoundLettersOfATitle) {
  const TextStyle title = {.font = "/usr/share/fonts/opentype/linux-libertine/LinBiolinum_R.otf", .points = 24};
  for (const int dpi : {200, 300}) {
    SCOPED_TRACE(dpi);
    PagePainter painter(5 * dpi, 2 * dpi, dpi);
    const RECT words = painter.Line(dpi / 2, dpi / 2, "Northfield Supply Company", title);
    const POINT button = {dpi / 2, 3 * dpi / 2};
    for (const double inset : {0.0, 0.8}) Ring(painter.Pixels(), button.x, button.y, dpi / 14.0 - inset);
    painter.Line(button.x + dpi / 14 + dpi / 16, button.y + dpi / 25, "Yes", {.font = title.font, .points = 11});
    const auto page = std::make_unique<CPage>();
    page->Attach(II_ORIGINAL, ToImage(Blurred(painter.Pixels()), 8, dpi));
    ASSERT_EQ(kRecPreprocessImg(0, page.get()), REC_OK);

    RECT* buttons = nullptr;
    int count = 0;
    ASSERT_EQ(kRecDetectAndRemoveRadioButtons(0, page.get(), nullptr, 0, &buttons, &count, REC_MARKS_DETECT, 0, 0),
              REC_OK);
    ASSERT_EQ(count, 1);
    EXPECT_NEAR(Centre(buttons[0]).x, button.x, 3);
    EXPECT_TRUE(IsEmpty(Intersection(buttons[0], words)));
    kRecFree(buttons);
  }
}

}  // namespace
}  // namespace velmora::test

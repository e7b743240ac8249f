/*
 * Tests how LinesOfArea keeps found lines with a page: keeping needs a SharedPageLines record on
 * the page, goes by area and zone together, and ends for an area once a kLast question takes its
 * lines. The fixture paints two lines of text and reduces answers to comparable shapes, which are
 * checked against a direct search of the image.
 */
#include "engines/reader/shared_lines.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/entries.h"
#include "engines/reader/blobs.h"
#include "image/image.h"
#include "page/page.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/page_painter.h"

namespace velmora::reader {
namespace {

struct LineShape {
  RECT box;
  size_t blobs;
  int ink;
  bool operator==(const LineShape&) const = default;
};

// Two answers match only if their lines come in the same order with equal boxes, blob counts and
// summed ink.
std::vector<LineShape> ShapesOf(const std::vector<TextLine>& lines) {
  std::vector<LineShape> shapes;
  for (const TextLine& line : lines) {
    int ink = 0;
    for (const Blob& blob : line.blobs) ink += blob.ink;
    shapes.push_back({line.box, line.blobs.size(), ink});
  }
  return shapes;
}

class SharedLines : public ::testing::Test {
 protected:
  SharedLines() {
    test::PagePainter painter(1200, 400);
    painter.Line(80, 120, "the first line of the page");
    painter.Line(80, 220, "and a second one below it");
    page = test::PageOf(painter);
    image = test::ToImage(painter.Pixels());
  }

  std::vector<LineShape> Ask(const RECT& area, int zone, LineUse use) {
    const ImageReadLock reading(*image);
    return ShapesOf(LinesOfArea(*page, *image, zone, {&area, 1}, use));
  }

  // What the image itself shows now.
  std::vector<LineShape> Fresh(const RECT& area) {
    // Searches without going through the page, so this neither uses nor fills the shared lines.
    const ImageReadLock reading(*image);
    return ShapesOf(FindLines(FindBlobs(*image, {&area, 1})));
  }

  void Blank() { ASSERT_TRUE(image->ClearRect(&kAll)); }

  static constexpr RECT kAll = {0, 0, 1200, 400};
  // Ends at 170, between the lines painted at 120 and 220, so it holds just the first.
  static constexpr RECT kTop = {0, 0, 1200, 170};
  std::unique_ptr<CPage> page;
  ImagePtr image;
};

// Blanking the image between two questions shows which answer came from the page and which from the image.
TEST_F(SharedLines, APageReadOnceFindsItsLinesOnTheImageEveryTime) {
  const std::vector<LineShape> drawn = Fresh(kAll);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(Ask(kAll, 0, LineUse::kShared), drawn);
  EXPECT_FALSE(page->FindRecord<SharedPageLines>());
  Blank();
  EXPECT_TRUE(Ask(kAll, 0, LineUse::kShared).empty());
}

TEST_F(SharedLines, TheEnginesOfAPageShareTheLinesOfEachAreaUntilTheLastTakesThem) {
  // Creates the record before the first question; without it nothing would outlast Blank().
  page->GetRecord<SharedPageLines>();
  const std::vector<LineShape> drawn = Fresh(kAll), top = Fresh(kTop);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(Ask(kAll, 0, LineUse::kShared), drawn);
  EXPECT_EQ(Ask(kTop, 1, LineUse::kShared), top);
  Blank();
  EXPECT_EQ(Ask(kAll, 0, LineUse::kShared), drawn);
  EXPECT_TRUE(Ask(kAll, 1, LineUse::kShared).empty()) << "another zone's area is not the same area";
  EXPECT_EQ(Ask(kAll, 0, LineUse::kLast), drawn);
  EXPECT_TRUE(Ask(kAll, 0, LineUse::kLast).empty()) << "the last engine took them";
  // Taking zone 0's lines has left those of zone 1 in place.
  EXPECT_EQ(Ask(kTop, 1, LineUse::kLast), top);
}

}  // namespace
}  // namespace velmora::reader

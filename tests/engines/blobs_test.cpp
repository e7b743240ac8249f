#include "engines/reader/blobs.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "image/image.h"
#include "tests/support/images.h"
#include "tests/support/page_painter.h"

namespace velmora::reader {
namespace {

// The blobs as a flood fill of each black pixel's eight neighbours finds them, inside the area's rectangles: for every
// blob in the order of its first pixel, row by row, its pixels in the same order.
std::vector<std::vector<POINT>> FloodFilled(const test::Picture& picture, const std::vector<RECT>& area) {
  const auto inside = [&](int x, int y) {
    for (const RECT& rect : area) {
      if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom) return picture.At(x, y) < 128;
    }
    return false;
  };
  std::vector<int> label(picture.pixels.size(), -1);
  std::vector<std::vector<POINT>> blobs;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (!inside(x, y) || label[y * picture.width + x] >= 0) continue;
      const int number = static_cast<int>(blobs.size());
      std::vector<POINT> pixels, open = {{x, y}};
      label[y * picture.width + x] = number;
      while (!open.empty()) {
        const POINT at = open.back();
        open.pop_back();
        pixels.push_back(at);
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = at.x + dx, ny = at.y + dy;
            if (!picture.Contains(nx, ny) || !inside(nx, ny) || label[ny * picture.width + nx] >= 0) continue;
            label[ny * picture.width + nx] = number;
            open.push_back({nx, ny});
          }
        }
      }
      std::ranges::sort(pixels, {}, [](const POINT& point) { return std::pair(point.y, point.x); });
      blobs.push_back(std::move(pixels));
    }
  }
  return blobs;
}

std::vector<POINT> PixelsOf(const Blob& blob) {
  std::vector<POINT> pixels;
  for (const InkRun& run : blob.runs) {
    for (int x = run.left; x < run.right; ++x) pixels.push_back({x, run.y});
  }
  return pixels;
}

// Speckle at several densities, from scattered dots to nearly solid ink, in one rectangle, in rectangles that touch
// (whose runs meet at the seam), and in rectangles apart; the blobs must be the flood fill's, in its order, with their
// boxes and ink counts.
TEST(Blobs, AreTheEightConnectedPatchesOfTheAreaInTheOrderOfTheirFirstPixels) {
  const std::vector<std::vector<RECT>> areas = {
      {{0, 0, 97, 61}},
      {{5, 3, 40, 50}, {40, 10, 90, 61}},
      {{0, 0, 30, 20}, {50, 25, 97, 61}, {31, 0, 49, 61}},
  };
  std::mt19937 random(7);
  for (const double density : {0.05, 0.3, 0.5, 0.7}) {
    test::Picture picture(97, 61);
    std::bernoulli_distribution black(density);
    for (uint8_t& pixel : picture.pixels) pixel = black(random) ? 0 : 255;
    const ImagePtr image = test::ToImage(picture);
    const ImageReadLock reading(*image);
    for (const std::vector<RECT>& area : areas) {
      const std::vector<std::vector<POINT>> expected = FloodFilled(picture, area);
      const std::vector<Blob> blobs = FindBlobs(*image, area);
      ASSERT_EQ(blobs.size(), expected.size()) << density << " " << area.size();
      for (size_t i = 0; i < blobs.size(); ++i) {
        const std::vector<POINT> pixels = PixelsOf(blobs[i]);
        ASSERT_EQ(pixels.size(), expected[i].size()) << density << " " << area.size() << " blob " << i;
        RECT box = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (size_t k = 0; k < pixels.size(); ++k) {
          EXPECT_EQ(pixels[k].x, expected[i][k].x);
          EXPECT_EQ(pixels[k].y, expected[i][k].y);
          box = {std::min<int>(box.left, pixels[k].x), std::min<int>(box.top, pixels[k].y),
                 std::max<int>(box.right, pixels[k].x + 1), std::max<int>(box.bottom, pixels[k].y + 1)};
        }
        EXPECT_EQ(blobs[i].ink, std::ssize(pixels));
        EXPECT_EQ(blobs[i].box.left, box.left);
        EXPECT_EQ(blobs[i].box.top, box.top);
        EXPECT_EQ(blobs[i].box.right, box.right);
        EXPECT_EQ(blobs[i].box.bottom, box.bottom);
      }
    }
  }
}

// An area outside the image, or of no size, has no blobs.
TEST(Blobs, AnAreaOutsideTheImageHasNone) {
  test::Picture picture(40, 30, 0);
  const ImagePtr image = test::ToImage(picture);
  const ImageReadLock reading(*image);
  const std::vector<RECT> outside = {{50, 0, 80, 30}, {10, 10, 10, 20}};
  EXPECT_TRUE(FindBlobs(*image, outside).empty());
  EXPECT_EQ(FindBlobs(*image, std::vector<RECT>{{0, 0, 40, 30}}).size(), 1u);
}

// An asterisk drawn in faces of several kinds, from 9 to 14 points at 300 dpi, is star-shaped; the letters and signs
// that a small asterisk is read as, or stands beside, are not: a dot, "o", "k", "x", "e", "+" and "#", nor signs of
// three pieces, "ö" and "÷".
TEST(StarShape, TellsAnAsteriskFromLettersAndDots) {
  const char* const faces[] = {"LiberationSerif-Regular", "LiberationSans-Regular",
                               "/usr/share/fonts/truetype/cardo/Cardo104s.ttf",
                               "/usr/share/fonts/truetype/vollkorn/Vollkorn-Regular.ttf"};
  const struct {
    const char* text;
    bool star;
  } signs[] = {{"*", true},  {"\u2022", false}, {"o", false}, {"k", false},      {"x", false},
               {"e", false}, {"+", false},      {"#", false}, {"\u00f6", false}, {"\u00f7", false}};
  for (const char* face : faces) {
    for (const double points : {9.0, 11.0, 14.0}) {
      for (const auto& sign : signs) {
        test::PagePainter painter(200, 200);
        const RECT drawn = painter.Line(50, 150, sign.text, {.font = face, .points = points});
        const ImagePtr image = test::ToImage(painter.Pixels(), 1, painter.Dpi());
        const ImageReadLock reading(*image);
        const std::vector<Blob> blobs = FindBlobs(*image, std::vector<RECT>{{0, 0, 200, 200}});
        std::vector<const Blob*> pieces;
        for (const Blob& blob : blobs) pieces.push_back(&blob);
        EXPECT_EQ(IsStarShaped(pieces, drawn), sign.star) << face << " " << points << " " << sign.text;
      }
    }
  }
}

// A small asterisk that binarizing cut at its thin middle into its five arms is star-shaped; three of the arms alone
// are not.
TEST(StarShape, AnAsteriskCutAtItsMiddleIsOne) {
  test::Picture picture(40, 30);
  for (const RECT& arm :
       {RECT{17, 5, 19, 11}, RECT{10, 10, 16, 13}, RECT{20, 10, 26, 13}, RECT{13, 15, 17, 20}, RECT{19, 15, 23, 20}}) {
    for (int y = arm.top; y < arm.bottom; ++y)
      for (int x = arm.left; x < arm.right; ++x) picture.At(x, y) = 0;
  }
  const ImagePtr image = test::ToImage(picture);
  const ImageReadLock reading(*image);
  const std::vector<Blob> blobs = FindBlobs(*image, std::vector<RECT>{{0, 0, 40, 30}});
  ASSERT_EQ(blobs.size(), 5u);
  std::vector<const Blob*> pieces;
  for (const Blob& blob : blobs) pieces.push_back(&blob);
  EXPECT_TRUE(IsStarShaped(pieces, {10, 5, 26, 20}));
  EXPECT_FALSE(IsStarShaped(std::span(pieces).first(3), {10, 5, 26, 20}));
}

// The pieces of a mark that a cut join left a pixel or two apart are one mark; marks set farther apart than a
// small part of their size stay apart.
TEST(GroupIntoMarks, JoinsThePiecesOfAMarkAndNotTheMarks) {
  // Three asterisks of 18 pixels, each of an arm above, a middle and an arm below, 40 pixels apart.
  std::vector<RECT> boxes;
  for (const int left : {100, 140, 180}) {
    boxes.push_back({left + 7, 0, left + 11, 5});
    boxes.push_back({left, 6, left + 18, 12});
    boxes.push_back({left + 7, 14, left + 11, 18});
  }
  const std::vector<Mark> marks = GroupIntoMarks(boxes);
  ASSERT_EQ(marks.size(), 3u);
  for (size_t at = 0; at < marks.size(); ++at) {
    EXPECT_EQ(marks[at].blobs, (std::vector<size_t>{3 * at, 3 * at + 1, 3 * at + 2}));
    EXPECT_EQ(Height(marks[at].box), 18);
    EXPECT_EQ(Width(marks[at].box), 18);
  }
}

}  // namespace
}  // namespace velmora::reader

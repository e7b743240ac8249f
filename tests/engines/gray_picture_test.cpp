#include "engines/reader/gray_picture.h"

#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace velmora::reader {
namespace {

// Pictures of every width up to two words of eight pixels and a few more, each pixel paper, light or dark gray, or
// black at random: each row's end comes at every place within a word.
std::vector<LineImage> RandomPictures() {
  constexpr uint8_t kShades[] = {255, 255, 255, 200, 128, 127, 60, 0};
  std::mt19937 random(7);
  std::vector<LineImage> pictures;
  for (int width = 1; width <= 19; ++width) {
    LineImage picture(width, 5);
    for (uint8_t& pixel : picture.pixels) pixel = kShades[random() % std::size(kShades)];
    pictures.push_back(picture);
  }
  return pictures;
}

// Each pixel as the image library reads it back, one at a time.
TEST(GrayPicture, HoldsEachPixelAsTheImageLibraryReadsIt) {
  for (LineImage picture : RandomPictures()) {
    for (const bool bilevel : {false, true}) {
      picture.bilevel = bilevel;
      Pix* pix = GrayPictureOf(picture);
      ASSERT_NE(pix, nullptr);
      ASSERT_EQ(pixGetWidth(pix), picture.width);
      for (int y = 0; y < picture.height; ++y) {
        const l_uint32* row = pixGetData(pix) + static_cast<size_t>(y) * pixGetWpl(pix);
        for (int x = 0; x < picture.width; ++x) {
          const int gray = picture.Row(y)[x], expected = bilevel ? (gray >= 128 ? 255 : 0) : gray;
          EXPECT_EQ(static_cast<int>(GET_DATA_BYTE(row, x)), expected)
              << "width " << picture.width << ", bilevel " << bilevel << ", at " << x << "," << y;
        }
      }
      pixDestroy(&pix);
    }
  }
}

// The spans of the patches that a flood fill over the eight neighbours of each dark pixel finds, in any order.
std::vector<std::pair<int, int>> SpansByFloodFill(const LineImage& picture) {
  std::vector<int> patch(picture.pixels.size(), -1);
  std::vector<std::pair<int, int>> spans;
  const auto dark = [&](int x, int y) { return picture.Row(y)[x] < 128; };
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (!dark(x, y) || patch[y * picture.width + x] >= 0) continue;
      std::pair<int, int> span{x, x};
      std::vector<std::pair<int, int>> pending{{x, y}};
      patch[y * picture.width + x] = static_cast<int>(spans.size());
      while (!pending.empty()) {
        const auto [px, py] = pending.back();
        pending.pop_back();
        span = {std::min(span.first, px), std::max(span.second, px)};
        for (int ny = std::max(py - 1, 0); ny <= std::min(py + 1, picture.height - 1); ++ny) {
          for (int nx = std::max(px - 1, 0); nx <= std::min(px + 1, picture.width - 1); ++nx) {
            if (!dark(nx, ny) || patch[ny * picture.width + nx] >= 0) continue;
            patch[ny * picture.width + nx] = static_cast<int>(spans.size());
            pending.push_back({nx, ny});
          }
        }
      }
      spans.push_back(span);
    }
  }
  std::ranges::sort(spans);
  return spans;
}

TEST(GrayPicture, FindsThePatchesThatAFloodFillFinds) {
  for (const LineImage& picture : RandomPictures()) {
    std::vector<std::pair<int, int>> found = ColumnsOfInkPatches(picture);
    std::ranges::sort(found);
    EXPECT_EQ(found, SpansByFloodFill(picture)) << "width " << picture.width;
  }
  LineImage paper(40, 3);
  EXPECT_TRUE(ColumnsOfInkPatches(paper).empty());
}

}  // namespace
}  // namespace velmora::reader

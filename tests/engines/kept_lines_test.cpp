#include "engines/reader/kept_lines.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "engines/reader/blobs.h"
#include "image/image.h"
#include "tests/support/images.h"
#include "tests/support/page_painter.h"

namespace velmora::reader {
namespace {

constexpr RECT kUpper = {0, 0, 800, 150}, kLower = {0, 150, 800, 300};

// Two lines of letters drawn as frames, one in each half of the page.
test::Picture TwoLines() {
  test::PagePainter painter(800, 300);
  for (const int top : {60, 200}) {
    for (int letter = 0; letter < 10; ++letter) {
      const RECT box = {100 + 45 * letter, top, 130 + 45 * letter, top + 40};
      painter.Fill(box);
      painter.Fill(Inflate(box, -3, -3), 255);
    }
  }
  return painter.Pixels();
}

std::vector<TextLine> Found(const CImage& image, const RECT& area) { return FindLines(FindBlobs(image, {&area, 1})); }

void ExpectSameLines(const std::vector<TextLine>& kept, const std::vector<TextLine>& found) {
  ASSERT_EQ(kept.size(), found.size());
  for (size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(kept[i].box, found[i].box);
    EXPECT_EQ(kept[i].size, found[i].size);
    EXPECT_EQ(kept[i].spine, found[i].spine);
    ASSERT_EQ(kept[i].blobs.size(), found[i].blobs.size());
    for (size_t k = 0; k < kept[i].blobs.size(); ++k) {
      EXPECT_EQ(kept[i].blobs[k].box, found[i].blobs[k].box);
      EXPECT_EQ(kept[i].blobs[k].runs.size(), found[i].blobs[k].runs.size());
    }
  }
}

// The lines kept for an area are those found in it again; an area that was not kept has none, and a copy handed out
// leaves the kept lines whole.
TEST(KeptLines, GiveTheLinesOfTheAreasTheyWereFoundIn) {
  const ImagePtr image = test::ToImage(TwoLines());
  const ImageReadLock reading(*image);
  KeptLines kept(*image);
  kept.Add({&kUpper, 1}, Found(*image, kUpper));
  ASSERT_EQ(Found(*image, kUpper).size(), 1u);

  std::optional<std::vector<TextLine>> copy = kept.Find({&kUpper, 1});
  ASSERT_TRUE(copy);
  ExpectSameLines(*copy, Found(*image, kUpper));
  copy->front().ReleaseInk();
  ExpectSameLines(*kept.Find({&kUpper, 1}), Found(*image, kUpper));
  EXPECT_FALSE(kept.Find({&kLower, 1}));
  const std::vector<RECT> both = {kUpper, kLower};
  EXPECT_FALSE(kept.Find(both));
}

// Lines are only handed to a reading of the same page whose image holds the very pixels they were found in, at the
// same resolution: the same pixels drawn again are taken, but one pixel changed anywhere, in the first or the last
// byte of a row or in the bits of a last byte that end a row, another size or another resolution finds nothing kept,
// and neither does another page, or the page once it is forgotten.
TEST(KeptLines, AreOnlyTakenForTheSamePixelsOfTheSamePage) {
  constexpr int kWidth = 803;  // rows of 101 bytes: twelve words and a tail of five bytes
  const test::Picture picture = [] {
    test::Picture lines = TwoLines();
    test::Picture wide(kWidth, lines.height);
    for (int y = 0; y < lines.height; ++y) {
      for (int x = 0; x < lines.width; ++x) wide.At(x, y) = lines.At(x, y);
    }
    return wide;
  }();
  const auto changed = [&](int x, int y) {
    test::Picture speck = picture;
    speck.At(x, y) = speck.At(x, y) < 128 ? 255 : 0;
    return test::ToImage(speck);
  };
  struct Case {
    const char* name;
    ImagePtr image;
    bool taken;
  };
  Case cases[] = {
      {"the same pixels drawn again", test::ToImage(picture), true},
      {"a speck in the first byte", changed(0, 0), false},
      {"a speck in the middle", changed(400, 150), false},
      {"a letter's pixel cleared", changed(100, 60), false},
      {"a speck in the last word", changed(95 * 8, 299), false},
      {"a speck in the last pixel of a row", changed(kWidth - 1, 10), false},
      {"one column more", test::ToImage(test::Picture(kWidth + 1, picture.height)), false},
      {"one row less", test::ToImage(test::Picture(kWidth, picture.height - 1)), false},
      {"another resolution", test::ToImage(picture, 1, 200), false},
  };
  const ImagePtr image = test::ToImage(picture);
  const ImageReadLock reading(*image);
  const int page = 0, other_page = 0;
  auto kept = std::make_shared<KeptLines>(*image);
  kept->Add({&kUpper, 1}, Found(*image, kUpper));
  KeepLines(&page, kept);
  EXPECT_EQ(KeptLinesOf(&page, *image), kept);
  for (const Case& test : cases) {
    const ImageReadLock reading_case(*test.image);
    EXPECT_EQ(KeptLinesOf(&page, *test.image) == kept, test.taken) << test.name;
  }
  EXPECT_EQ(KeptLinesOf(&other_page, *image), nullptr);
  ForgetLines(&page);
  EXPECT_EQ(KeptLinesOf(&page, *image), nullptr);
}

}  // namespace
}  // namespace velmora::reader

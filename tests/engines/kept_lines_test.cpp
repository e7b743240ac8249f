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

// The lines of a kept area, with the ink of each put back, are those found in it again; an area that was not kept has
// none, and a copy handed out leaves the kept lines whole.
std::vector<TextLine> WithInk(const KeptLines& kept, size_t area) {
  std::vector<TextLine> lines = kept.OutlinesOf(area);
  for (size_t line = 0; line < lines.size(); ++line) {
    EXPECT_TRUE(lines[line].blobs.empty());
    lines[line].blobs = kept.InkOf(area, line);
  }
  return lines;
}

TEST(KeptLines, GiveTheLinesOfTheAreasTheyWereFoundIn) {
  const ImagePtr image = test::ToImage(TwoLines());
  const ImageReadLock reading(*image);
  KeptLines kept(*image);
  kept.Add({&kUpper, 1}, Found(*image, kUpper));
  ASSERT_EQ(Found(*image, kUpper).size(), 1u);

  const std::optional<size_t> area = kept.Find({&kUpper, 1});
  ASSERT_TRUE(area);
  std::vector<TextLine> copy = WithInk(kept, *area);
  ExpectSameLines(copy, Found(*image, kUpper));
  copy.front().ReleaseInk();
  ExpectSameLines(WithInk(kept, *area), Found(*image, kUpper));
  EXPECT_FALSE(kept.Find({&kLower, 1}));
  const std::vector<RECT> both = {kUpper, kLower};
  EXPECT_FALSE(kept.Find(both));
}

// A line comes back as it was kept, blob for blob and run for run once its ink is taken, with everything the line
// finder gave it, also after the store has given back its spare room; lines of several areas, some without blobs, do
// not mix. An area with a blob wider or taller than a kept run reaches is not kept, and its lines are found again.
TEST(KeptLines, GiveBackEveryPartOfALine) {
  const auto blob_of = [](std::vector<InkRun> runs) {
    Blob blob;
    for (const InkRun& run : runs) blob.Add(run);
    return blob;
  };
  TextLine line;
  line.blobs = {blob_of({{10, 1, 4}, {11, 2, 5}}), blob_of({{10, 8, 9}}), blob_of({{12, 20, 31}, {13, 20, 22}})};
  line.spine = {{1, 10, 5, 12}, {20, 12, 31, 14}};
  line.drop_capital = blob_of({{2, 0, 3}, {3, 0, 3}});
  line.box = {1, 10, 31, 14};
  line.size = 4;
  line.x_height = 3;
  line.frames = {{0, 8, 40, 16}};
  line.round = 2;
  line.lone_dash = true;
  line.stops = true;
  TextLine bare;
  bare.spine = {{50, 50, 60, 60}};
  bare.box = {50, 50, 60, 60};
  const RECT first = {0, 0, 100, 30}, second = {0, 30, 100, 60}, third = {0, 60, 100, 90};
  TextLine wide = line, tall = line;
  wide.blobs.push_back(blob_of({{14, 40, 40 + 70'000}}));
  tall.blobs.push_back(blob_of({{0, 40, 41}, {70'000, 40, 41}}));
  const RECT wide_area = {0, 90, 100, 120}, tall_area = {0, 120, 100, 150};

  const ImagePtr image = test::ToImage(TwoLines());
  KeptLines kept(*image);
  kept.Add({&first, 1}, {line, bare});
  kept.Add({&second, 1}, {});
  kept.Add({&wide_area, 1}, {wide});
  kept.Add({&third, 1}, {bare, line});
  kept.Add({&tall_area, 1}, {bare, tall});
  kept.Settle();
  EXPECT_FALSE(kept.Find({&wide_area, 1}));
  EXPECT_FALSE(kept.Find({&tall_area, 1}));
  const auto expect_same = [](const TextLine& got, const TextLine& want) {
    ASSERT_EQ(got.blobs.size(), want.blobs.size());
    for (size_t k = 0; k < want.blobs.size(); ++k) {
      EXPECT_EQ(got.blobs[k].box, want.blobs[k].box);
      EXPECT_EQ(got.blobs[k].ink, want.blobs[k].ink);
      ASSERT_EQ(got.blobs[k].runs.size(), want.blobs[k].runs.size());
      for (size_t r = 0; r < want.blobs[k].runs.size(); ++r) {
        EXPECT_EQ(got.blobs[k].runs[r].y, want.blobs[k].runs[r].y);
        EXPECT_EQ(got.blobs[k].runs[r].left, want.blobs[k].runs[r].left);
        EXPECT_EQ(got.blobs[k].runs[r].right, want.blobs[k].runs[r].right);
      }
    }
    EXPECT_EQ(got.spine, want.spine);
    ASSERT_EQ(got.drop_capital.has_value(), want.drop_capital.has_value());
    if (want.drop_capital) {
      EXPECT_EQ(got.drop_capital->box, want.drop_capital->box);
      EXPECT_EQ(got.drop_capital->runs.size(), want.drop_capital->runs.size());
    }
    EXPECT_EQ(got.box, want.box);
    EXPECT_EQ(got.size, want.size);
    EXPECT_EQ(got.x_height, want.x_height);
    EXPECT_EQ(got.frames, want.frames);
    EXPECT_EQ(got.round, want.round);
    EXPECT_EQ(got.lone_dash, want.lone_dash);
    EXPECT_EQ(got.stops, want.stops);
  };
  const auto lines_at = [&](const RECT& area) {
    const std::optional<size_t> index = kept.Find({&area, 1});
    EXPECT_TRUE(index);
    return index ? WithInk(kept, *index) : std::vector<TextLine>{};
  };
  const std::vector<TextLine> in_first = lines_at(first);
  ASSERT_EQ(in_first.size(), 2u);
  expect_same(in_first[0], line);
  expect_same(in_first[1], bare);
  EXPECT_TRUE(lines_at(second).empty());
  const std::vector<TextLine> in_third = lines_at(third);
  ASSERT_EQ(in_third.size(), 2u);
  expect_same(in_third[0], bare);
  expect_same(in_third[1], line);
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

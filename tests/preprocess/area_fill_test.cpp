/*
 * Fills parts of page images through the library's C functions and checks the error codes, pixels,
 * palettes and derived images that result. kRecFillRect takes a list of rectangles and separate
 * colour channels, while kRecFillImgArea takes one area, a packed colour with alpha, and flags. A
 * fill may replace the page's current image, so the tests fetch it again from the page afterwards.
 * The last test follows the black-and-white image, from which the text is read, through fills and
 * border removal. Tests that change a library setting set it back themselves.
 */
#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "image/image.h"
#include "page/page.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

class AreaFill : public ::testing::Test {
 protected:
  // GoogleTest builds a fixture object for each test, so the library is started before the body
  // runs and outlives the pages that the body creates.
  StartedLibrary library;
};

TEST_F(AreaFill, RefusesWhatTheImageCannotShowAndRectanglesThatDoNotFit) {
  struct Case {
    const char* what;
    int depth;
    IMAGEINDEX location;
    int count;
    // True passes a null pointer in place of rect, while count is still handed over as given.
    bool null_rects;
    RECT rect;
    uint8_t red, green, blue;
    RECERR expected;
  };
  // The colour must exist at the image's depth: gray 10 fails on 1 bit where 255 passes, and 0xAB,
  // 0xAB, 0xAC fails on 4 bits because one channel differs. A null list means the whole image for
  // a count of 0 or 1, but not for 2. Colour is checked before rectangles: two null rectangles
  // give IMG_RECT_ERR with a gray, yet API_PARAMETER_ERR with a colour on a gray image.
  const Case cases[] = {
      {"16 bits", 16, II_CURRENT, 1, false, {0, 0, 5, 5}, 10, 10, 10, IMG_BITSPERPIXEL_ERR},
      {"32 bits", 32, II_CURRENT, 1, false, {0, 0, 5, 5}, 10, 10, 10, IMG_BITSPERPIXEL_ERR},
      {"gray on 1 bit", 1, II_CURRENT, 1, false, {0, 0, 5, 5}, 10, 10, 10, API_PARAMETER_ERR},
      {"white on 1 bit", 1, II_CURRENT, 1, false, {0, 0, 5, 5}, 255, 255, 255, REC_OK},
      {"colour on gray", 8, II_CURRENT, 1, false, {0, 0, 5, 5}, 200, 0, 0, API_PARAMETER_ERR},
      {"colour on 4 bits", 4, II_CURRENT, 1, false, {0, 0, 5, 5}, 0xAB, 0xAB, 0xAC, API_PARAMETER_ERR},
      {"colour on 24 bits", 24, II_CURRENT, 1, false, {0, 0, 5, 5}, 200, 0, 0, REC_OK},
      {"empty", 24, II_CURRENT, 1, false, {5, 5, 5, 9}, 200, 0, 0, IMG_RECT_ERR},
      {"outside", 24, II_CURRENT, 1, false, {30, 30, 41, 50}, 200, 0, 0, IMG_RECT_ERR},
      {"left of the image", 8, II_CURRENT, 1, false, {-1, 0, 5, 5}, 9, 9, 9, IMG_RECT_ERR},
      {"no rectangles, two of them", 8, II_CURRENT, 2, true, {}, 9, 9, 9, IMG_RECT_ERR},
      {"no rectangles, the whole image", 8, II_CURRENT, 1, true, {}, 9, 9, 9, REC_OK},
      {"no rectangles and no count, the whole image", 8, II_CURRENT, 0, true, {}, 9, 9, 9, REC_OK},
      {"no rectangles, two of them, a colour on gray", 8, II_CURRENT, 2, true, {}, 200, 0, 0, API_PARAMETER_ERR},
      {"no count", 8, II_CURRENT, 0, false, {0, 0, 5, 5}, 9, 9, 9, API_PARAMETER_ERR},
      {"the original", 8, II_ORIGINAL, 1, false, {0, 0, 5, 5}, 9, 9, 9, API_PARAMETER_ERR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto page = PageWith(RandomImage({40, 30}, c.depth));
    // The sum of the pixel bytes is taken before the call, to show that a refused fill has not
    // painted part of the area first.
    const uint64_t before = ImgPixelByteSum(page->GetImage(II_CURRENT));
    EXPECT_EQ(
        kRecFillRect(0, page.get(), c.location, c.null_rects ? nullptr : &c.rect, c.red, c.green, c.blue, c.count),
        c.expected);
    if (c.expected != REC_OK) {
      EXPECT_EQ(ImgPixelByteSum(page->GetImage(II_CURRENT)), before);
    }
  }

  const auto no_image = std::make_unique<CPage>();
  EXPECT_EQ(kRecFillImgArea(0, no_image.get(), nullptr, 0xFFFFFFFF, 0), API_PARAMETER_ERR);
  const auto page = PageWith(RandomImage({40, 30}, 8));
  // The first rectangle is too wide by one column (41 against 40) and fits in height; the second
  // has no width. kRecFillImgArea answers API_PARAMETER_ERR for these, where kRecFillRect answers
  // IMG_RECT_ERR.
  const RECT outside = {30, 20, 41, 30}, empty = {3, 3, 3, 9};
  EXPECT_EQ(kRecFillImgArea(0, page.get(), &outside, 0xFFFFFFFF, 0), API_PARAMETER_ERR);
  EXPECT_EQ(kRecFillImgArea(0, page.get(), &empty, 0xFFFFFFFF, 0), API_PARAMETER_ERR);
  const auto nibbles = PageWith(RandomImage({40, 30}, 4));
  // Alpha 0x80 asks for blending, which is refused on 4 bits per pixel.
  EXPECT_EQ(kRecFillImgArea(0, nibbles.get(), nullptr, 0x80404040, 0), IMG_BITSPERPIXEL_ERR);
}

TEST_F(AreaFill, PaintsNibblesBlendsColoursAndStripsAroundAnArea) {
  const auto nibbles = PageWith(RandomImage({9, 2}, 4));
  // Two pixels share a byte, the left one in the high half. Columns 3 to 7 therefore start in the
  // low half of byte 1 and fill bytes 2 and 3. Gray 0xAB is reduced to its upper four bits, 0xA.
  const RECT odd = {3, 0, 8, 2};
  ASSERT_EQ(kRecFillRect(0, nibbles.get(), II_CURRENT, &odd, 0xAB, 0xAB, 0xAB, 1), REC_OK);
  const CImage& image = *nibbles->GetImage(II_CURRENT);
  EXPECT_EQ(image.Row(0)[1] & 0x0F, 0x0A);
  EXPECT_EQ(image.Row(0)[2], 0xAA);
  EXPECT_EQ(image.Row(0)[3], 0xAA);

  Picture gray(20, 10, 100);
  const auto colour = PageWith(ToImage(gray, 24));
  const RECT area = {2, 2, 6, 6};
  // The packed colour is alpha, blue, green, red from the high byte down, so this is red 200 at
  // alpha 128, about one half. Over gray 100, red becomes (100 + 200) / 2 = 150, and the other
  // channels become 50.
  ASSERT_EQ(kRecFillImgArea(0, colour.get(), &area, 0x800000C8, 0), REC_OK);
  // Pixel (3, 3), at three bytes a pixel. The channel order depends on the image, hence the
  // question to IsBlueFirst.
  const uint8_t* pixel = colour->GetImage(II_CURRENT)->Row(3) + 3 * 3;
  const bool blue_first = colour->GetImage(II_CURRENT)->IsBlueFirst();
  EXPECT_EQ(pixel[blue_first ? 2 : 0], 150);
  EXPECT_EQ(pixel[1], 50);
  EXPECT_EQ(pixel[blue_first ? 0 : 2], 50);

  // Outside an area at the left edge: the top, right and bottom strips.
  const auto framed = PageWith(ToImage(Picture(20, 10, 0), 8));
  const RECT left = {0, 3, 8, 7};
  // The strip left of the area has no width here, and that must not make the call fail.
  ASSERT_EQ(kRecFillImgArea(0, framed.get(), &left, 0xFFFFFFFF, REC_FILL_OUTSIDE), REC_OK);
  const Picture result = ToPicture(*framed->GetImage(II_CURRENT));
  EXPECT_EQ(result.At(3, 5), 0);
  EXPECT_EQ(result.At(10, 5), 255);
  EXPECT_EQ(result.At(3, 1), 255);
  EXPECT_EQ(result.At(3, 8), 255);

  // Alpha 0 paints nothing.
  const uint64_t before = ImgPixelByteSum(framed->GetImage(II_CURRENT));
  ASSERT_EQ(kRecFillImgArea(0, framed.get(), nullptr, 0x00FFFFFF, 0), REC_OK);
  EXPECT_EQ(ImgPixelByteSum(framed->GetImage(II_CURRENT)), before);
}

TEST_F(AreaFill, ChoosesADepthAndKeepsPalettesThatHoldTheColour) {
  const auto black_and_white = PageWith(ToImage(Picture(16, 8, 255), 1));
  const RECT area = {0, 0, 4, 4};
  // Red cannot be shown on 1 bit. With the flag set, the image becomes an 8-bit palette image
  // instead of the fill being refused.
  ASSERT_EQ(kRecFillImgArea(0, black_and_white.get(), &area, 0xFF0000FF, REC_FILL_ADAPTDEPTH), REC_OK);
  const CImage& red = *black_and_white->GetImage(II_CURRENT);
  ASSERT_EQ(red.GetBitsPerPixel(), 8);
  ASSERT_TRUE(red.IsPalette());
  // A pixel holds a palette index, and entries are three bytes with red first. The second lookup,
  // at (10, 6), lies outside the area and must still be white.
  const uint8_t* entry = red.GetPaletteAddress() + 3 * red.Row(1)[1];
  EXPECT_EQ(entry[0], 255);
  EXPECT_EQ(entry[1], 0);
  const uint8_t* paper = red.GetPaletteAddress() + 3 * red.Row(6)[10];
  EXPECT_EQ(paper[1], 255);

  // White is already there, so the palette image keeps its depth and its palette.
  uint8_t palette[IMG_PALETTE_BYTES];
  // The palette is copied out because the next fill may replace the image that red refers to.
  red.GetPalette(palette);
  ASSERT_EQ(kRecFillImgArea(0, black_and_white.get(), &area, 0xFFFFFFFF, REC_FILL_ADAPTDEPTH), REC_OK);
  const CImage& white = *black_and_white->GetImage(II_CURRENT);
  EXPECT_EQ(white.GetBitsPerPixel(), 8);
  ASSERT_TRUE(white.IsPalette());
  EXPECT_EQ(std::memcmp(palette, white.GetPaletteAddress(), IMG_PALETTE_BYTES), 0);

  // A colour that is no gray asks for true colour, even where the palette holds it.
  ASSERT_EQ(kRecFillImgArea(0, black_and_white.get(), &area, 0xFF0000FF, REC_FILL_ADAPTDEPTH), REC_OK);
  const CImage& true_color = *black_and_white->GetImage(II_CURRENT);
  // The same red took a 1-bit image to 8 bits above; starting from the 8-bit palette image, it
  // leads to 24.
  ASSERT_EQ(true_color.GetBitsPerPixel(), 24);
  const uint8_t* pixel = true_color.Row(1) + 3;
  EXPECT_EQ(pixel[true_color.IsBlueFirst() ? 2 : 0], 255);
  EXPECT_EQ(pixel[1], 0);
}

TEST_F(AreaFill, LeavesTheEntriesOfAFullPaletteThatPixelsUse) {
  // Every entry is in use; entries 10 and 11 are equal, and the fill colour is missing.
  auto image = std::make_unique<CImage>();
  ASSERT_TRUE(image->Create({256, 2}, kDefaultResolution, 8));
  uint8_t palette[IMG_PALETTE_BYTES];
  for (int i = 0; i < IMG_PALETTE_COLORS; ++i)
    palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = static_cast<uint8_t>(i);
  // Bytes 33 to 35 are entry 11, now a duplicate of entry 10. Reusing it for the new colour would
  // look harmless, but pixels with index 11 would change colour.
  palette[33] = palette[34] = palette[35] = 10;
  ASSERT_TRUE(image->SetPalette(palette));
  // Both rows use the 256 indexes. The fill covers indexes 0 to 3 in row 0 only, so row 1 still
  // needs them and no entry becomes free.
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 256; ++x) image->Row(y)[x] = static_cast<uint8_t>(x);
  }
  const auto page = PageWith(std::move(image));
  const RECT rect = {0, 0, 4, 1};
  ASSERT_EQ(kRecFillRect(0, page.get(), II_CURRENT, &rect, 200, 30, 30, 1), REC_OK);
  const CImage& filled = *page->GetImage(II_CURRENT);
  EXPECT_EQ(std::memcmp(palette, filled.GetPaletteAddress(), IMG_PALETTE_BYTES), 0);
  EXPECT_EQ(filled.Row(1)[200], 200);
}

TEST_F(AreaFill, NeverChangesAPreservedOriginal) {
  ASSERT_EQ(kRecSetPreserveOriginalImg(0, 1), REC_OK);
  const auto page = PageWith(RandomImage({40, 30}, 24));
  const CImage* original = page->GetImage(II_ORIGINAL);
  // At this point both names lead to one and the same image object, so a fill painting in place
  // would change the original as well. The current image has to become a separate copy first.
  ASSERT_EQ(page->GetImage(II_CURRENT), original);
  const uint64_t before = ImgPixelByteSum(original);
  const RECT rect = {1, 1, 20, 20};
  ASSERT_EQ(kRecFillRect(0, page.get(), II_CURRENT, &rect, 1, 2, 3, 1), REC_OK);
  ASSERT_EQ(kRecFillImgArea(0, page.get(), &rect, 0x80FF0000, REC_FILL_OUTSIDE | REC_FILL_ADAPTDEPTH), REC_OK);
  ASSERT_NE(page->GetImage(II_CURRENT), page->GetImage(II_ORIGINAL));
  EXPECT_EQ(ImgPixelByteSum(page->GetImage(II_ORIGINAL)), before);
  EXPECT_NE(ImgPixelByteSum(page->GetImage(II_CURRENT)), before);
  ASSERT_EQ(kRecSetPreserveOriginalImg(0, 0), REC_OK);
}

// Black pixels of the black-and-white image inside a rectangle of the current one.
int64_t BlackWithin(const CPage& page, const RECT& area) {
  RECT mapped;
  EXPECT_EQ(page.TransPre2Ocr(area, mapped), REC_OK);
  const Picture pixels = ToPicture(*page.GetImage(II_BW));
  int64_t black = 0;
  for (int y = std::max<int>(mapped.top, 0); y < std::min<int>(mapped.bottom, pixels.height); ++y) {
    for (int x = std::max<int>(mapped.left, 0); x < std::min<int>(mapped.right, pixels.width); ++x)
      black += pixels.At(x, y) < 128;
  }
  return black;
}

// A gray page scanned aslant is enlarged before it is turned upright, and its black-and-white image is made from that
// enlargement; one made again from the current image is not the same, and the page reads otherwise. A fill that
// changes no pixel keeps that image, and one in black or white paints it too, as border removal does; the page reads
// as it did.
TEST_F(AreaFill, BlackOrWhiteFillsKeepTheBlackAndWhiteImageThatPreprocessingMade) {
  // The dark border is painted half this wide, which leaves room for the skew to shift it. The
  // text starts at column 120, so clearing the band takes no words.
  constexpr int kBand = 40;
  const TextStyle face = {.font = "/usr/share/fonts/truetype/vollkorn/Vollkorn-Medium.ttf", .points = 10};
  PagePainter painter(1500, 600, 200);
  painter.Paragraph({120, 80, 1380, 520}, Prose(50, 7), face);
  // Builds a new page on each call, because fills change the page they are given.
  const auto preprocessed = [&](bool with_border) {
    Picture picture = painter.Pixels();
    if (with_border) {
      for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < kBand / 2; ++x) picture.At(x, y) = 20;
      }
    }
    auto page = PageWith(ToImage(Blurred(Skewed(picture, 0.8)), 8, 200));
    EXPECT_EQ(kRecPreprocessImg(0, page.get()), REC_OK);
    return page;
  };
  const auto read = [](CPage& page) {
    EXPECT_EQ(kRecLocateZones(0, &page), REC_OK);
    return RecognizedWords(page);
  };
  const auto unfilled = preprocessed(false);
  const std::string words = read(*unfilled);
  // Without this check, two pages that both read as nothing would compare as equal.
  ASSERT_FALSE(words.empty());

  const RECT whole = {0, 0, 1500, 600}, corner = {0, 0, 8, 8}, left = {0, 0, kBand, 600};
  const struct {
    const char* what;
    const RECT* area;
    unsigned color, flags;
    // Tells whether the black-and-white image survives the fill. Opaque white keeps it, but white
    // at alpha 0x80 does not, since blending leaves grays.
    bool keeps;
  } cases[] = {
      {"strips around the whole page", nullptr, 0xFFFFFFFF, REC_FILL_OUTSIDE, true},
      {"black around the whole page", &whole, 0xFF000000, REC_FILL_OUTSIDE | REC_FILL_ADAPTDEPTH, true},
      {"a white corner", &corner, 0xFFFFFFFF, 0, true},
      {"a white margin", &left, 0xFFFFFFFF, REC_FILL_ADAPTDEPTH, true},
      {"a gray margin", &left, 0xFF808080, 0, false},
      {"a translucent white margin", &left, 0x80FFFFFF, 0, false},
  };
  for (const auto& fill : cases) {
    SCOPED_TRACE(fill.what);
    const auto page = preprocessed(false);
    // The pointer is kept for comparison: the same address afterwards means the image was
    // retained, not made again.
    const CImage* made = page->GetImage(II_BW);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(kRecFillImgArea(0, page.get(), fill.area, fill.color, fill.flags), REC_OK);
    if (!fill.keeps) {
      EXPECT_EQ(page->GetImage(II_BW), nullptr);
      continue;
    }
    ASSERT_EQ(page->GetImage(II_BW), made);
    // The address tells which case this is. The gray and translucent margins have already left the
    // loop, so only the white one gets here.
    if (fill.area == &left) {
      EXPECT_EQ(BlackWithin(*page, left), 0);
    }
    EXPECT_EQ(read(*page), words);
  }

  // Without deskew, preprocessing makes the image before it measures the text, whose size may then ask for another
  // enlargement; the image made again after a gray fill keeps the size of the one it replaces.
  ASSERT_EQ(kRecSetImgDeskew(0, DSK_NO), REC_OK);
  const auto upright = preprocessed(false);
  ASSERT_EQ(kRecSetImgDeskew(0, DSK_AUTO), REC_OK);
  // Copied by value now, because the gray fill drops the image it is read from.
  const SIZE size = upright->GetImage(II_BW)->GetSize();
  ASSERT_EQ(kRecFillImgArea(0, upright.get(), &left, 0xFF808080, 0), REC_OK);
  ASSERT_EQ(upright->GetImage(II_BW), nullptr);
  const CImage* again = upright->CreateImage(II_BW);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Width(), size.cx);
  EXPECT_EQ(again->Height(), size.cy);

  // The band of a scanner's lid along the left edge goes; what it leaves reads as the page without it.
  const auto bordered = preprocessed(true);
  const CImage* made = bordered->GetImage(II_BW);
  // The band must show as black first; otherwise the count of 0 after the removal would prove
  // nothing.
  ASSERT_GT(BlackWithin(*bordered, {0, 100, 5, 500}), 0);
  ASSERT_EQ(kRecRemoveBorders(0, bordered.get(), kBand), REC_OK);
  ASSERT_EQ(bordered->GetImage(II_BW), made);
  EXPECT_EQ(BlackWithin(*bordered, {0, 100, 5, 500}), 0);
  EXPECT_EQ(read(*bordered), words);
}

}  // namespace
}  // namespace velmora::test

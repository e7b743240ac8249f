/*
 * Paints small synthetic screenshots, then checks how they are recognised as screens and turned
 * into black and white. A painter keeps two pictures in step: the coloured image given to the code
 * under test, and a sheet with the text alone, which serves as the expected answer. The tests
 * compare result and sheet as shares of agreeing pixels, since anti-aliased edges need not match
 * exactly. Noise, tiny images and random rectangles must still give REC_OK.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "geometry/rect.h"
#include "imaging/screen/detection.h"
#include "imaging/screen/screen_binarize.h"
#include "tests/support/images.h"

namespace velmora::test {
namespace {

using Rgb = std::array<uint8_t, 3>;
constexpr Rgb kWhite = {255, 255, 255}, kBlack = {0, 0, 0}, kBlue = {20, 60, 170}, kRed = {230, 20, 20};

// Flat colours and anti-aliased text of known fonts, as a screen shows them.
class ScreenPainter {
 public:
  // The ink sheet has the size and the 96 dpi of the image, so a box or pixel of one is valid on
  // the other without conversion.
  ScreenPainter(SIZE size, Rgb background) : ink{size.cx, size.cy, 96} {
    image.CreateWhite(size, {96, 96}, 24);
    Fill({0, 0, size.cx, size.cy}, background);
  }

  CImage image;
  std::vector<RECT> texts;
  PagePainter ink;

 protected:
  // Right and bottom are exclusive and nothing is clipped, so the rectangle must lie inside the
  // image.
  void Fill(const RECT& rect, Rgb color) {
    for (int y = rect.top; y < rect.bottom; ++y) {
      for (int x = rect.left; x < rect.right; ++x) std::ranges::copy(color, image.Row(y) + 3 * x);
    }
  }
  void Write(POINT at, std::string_view text, double points, Rgb color) {
    const RECT box = ink.Line(at.x, at.y, text, {.font = "LiberationSans-Bold", .points = points});
    texts.push_back(box);
    for (int y = box.top; y < box.bottom; ++y) {
      for (int i = 3 * box.left; i < 3 * box.right; ++i) {
        const int paper = ink.Pixels().At(i / 3, y);
        // Paper 255 keeps the background and 0 gives the full text colour. White text on a channel
        // of 20 at paper 128 becomes (20 * 128 + 255 * 127) / 255 = 137. As i counts bytes from
        // the row start, i % 3 is the channel.
        image.Row(y)[i] = static_cast<uint8_t>((image.Row(y)[i] * paper + color[i % 3] * (255 - paper)) / 255);
      }
    }
  }
};

// A window with a title bar, a heading, a misspelt word, a separator, a field and a shaded button.
class Dialog : public ScreenPainter {
 public:
  static constexpr RECT kSeparator = {20, 170, 380, 171}, kField = {20, 190, 220, 214}, kZigzag = {20, 144, 100, 147};

  Dialog() : ScreenPainter({400, 280}, kWhite) {
    Fill({0, 0, 400, 30}, kBlue);
    for (int y = 0; y < 25; ++y) {
      const auto gray = static_cast<uint8_t>(225 - y);
      Fill({280, 230 + y, 370, 231 + y}, {gray, gray, gray});
    }
    Fill(kSeparator, {120, 120, 120});
    Fill(kField, kBlack);
    Fill(Inflate(kField, -1, -1), kWhite);
    Write({12, 21}, "Save the changes", 12, kWhite);
    Write({20, 105}, "Hot", 56, kBlack);
    Write({20, 140}, "documnet was not saved before", 11, kBlack);
    Write({300, 247}, "Cancel", 10, kBlack);
    for (int x = kZigzag.left; x < kZigzag.right; ++x) {
      // For x = 20 to 23 the offsets are 2, 1, 0, 1, so the line stays within the three rows of
      // kZigzag.
      const int y = kZigzag.top + std::abs(x % 4 - 2);
      Fill({x, y, x + 1, y + 1}, kRed);
    }
  }
};

// A heading in white on black, so large that the inside of its strokes is flat.
class Banner : public ScreenPainter {
 public:
  Banner() : ScreenPainter({260, 120}, kBlack) { Write({20, 95}, "HI", 60, kWhite); }
};

template <class Test>
double Share(const RECT& rect, Test test) {
  int count = 0;
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) count += test(x, y);
  }
  // The rectangle must not be empty: 0 / 0.0 is not a number, and every threshold check on it
  // would fail.
  return count / static_cast<double>(Area(rect));
}

TEST(Screen, IsToldFromScansAndNoise) {
  const Dialog dialog;
  EXPECT_TRUE(TestScreenImage(dialog.image).is_screen);
  const ImagePtr scan = ToImage(WithNoise(Blurred(ToPicture(dialog.image)), 3), 8);
  EXPECT_FALSE(TestScreenImage(*scan).is_screen);
  // The scan passes this check but fails the full test above, so CanBeScreenImage is the looser of
  // the two.
  EXPECT_TRUE(CanBeScreenImage(*scan));
  EXPECT_FALSE(CanBeScreenImage(*RandomImage({200, 200}, 24)));
  EXPECT_FALSE(TestScreenImage(*ToImage(Picture(200, 200), 8)).is_screen);
}

TEST(Screen, AllTextComesOutBlackAtTripleSizeAndNothingElse) {
  const Dialog dialog;
  CImage result;
  ASSERT_EQ(BinarizeScreenImage(&dialog.image, &result), REC_OK);
  ASSERT_EQ(result.GetSize(), (SIZE{1200, 840}));
  EXPECT_EQ(result.GetResolution(), (SIZE{288, 288}));
  const Picture out = ToPicture(result);
  // One of the nine result pixels made from each source pixel is sampled: left column, middle row.
  const auto is_black = [&](int x, int y) { return out.At(3 * x, 3 * y + 1) == 0; };
  for (const RECT& text : dialog.texts) {
    // The sheet holds dark ink whatever colour the text has on screen, so the white title must
    // come out black too.
    EXPECT_GT(Share(text, [&](int x, int y) { return is_black(x, y) == (dialog.ink.Pixels().At(x, y) < 128); }), 0.88)
        << text.top;
  }
  // The field's one-pixel frame covers 444 of its 4800 pixels, about 9%, so a surviving frame
  // breaks the 2% limit.
  for (const RECT& clutter : {Dialog::kSeparator, Dialog::kField, Dialog::kZigzag, RECT{200, 0, 400, 40}}) {
    EXPECT_LT(Share(clutter, is_black), 0.02) << clutter.top;
  }
}

TEST(Screen, LargeLightLettersOnBlackComeOutWhole) {
  const Banner banner;
  CImage result;
  ASSERT_EQ(BinarizeScreenImage(&banner.image, &result), REC_OK);
  const Picture out = ToPicture(result);
  const auto is_black = [&](int x, int y) { return out.At(3 * x, 3 * y + 1) == 0; };
  EXPECT_GT(
      Share(banner.texts[0], [&](int x, int y) { return is_black(x, y) == (banner.ink.Pixels().At(x, y) < 128); }),
      0.9);
}

TEST(Screen, OtherImagesGiveNoResult) {
  for (const ImagePtr& image : {RandomImage({90, 70}, 24), RandomImage({90, 70}, 1), ToImage(Picture(1, 1), 8),
                                ToImage(Picture(300, 1, 0), 24)}) {
    CImage result;
    // An unsuitable image is no error: callers have to look at HasPixels, not at the status.
    EXPECT_EQ(BinarizeScreenImage(image.get(), &result), REC_OK);
    EXPECT_FALSE(result.HasPixels());
  }
}

TEST(Screen, SurvivesRandomRectangles) {
  for (unsigned seed = 1; seed <= 30; ++seed) {
    PagePainter painter(160, 120);
    unsigned state = seed;
    // The shift leaves at most 16 bits, so the cast is never negative and the remainder stays in
    // 0..limit-1.
    const auto next = [&](int limit) { return static_cast<int>((state = state * 1103515245 + 12345) >> 16) % limit; };
    for (int i = 0; i < 40; ++i) {
      // Odd i gives widths up to 3 and multiples of three give heights up to 3, which mixes bars,
      // thin lines, specks and blocks.
      const RECT rect = RectOfSize({1 + next(i % 2 ? 3 : 90), 1 + next(i % 3 ? 40 : 3)}, {next(160), next(120)});
      painter.Fill(Intersection(rect, {0, 0, 160, 120}), static_cast<uint8_t>(next(256)));
    }
    CImage result;
    EXPECT_EQ(BinarizeScreenImage(ToImage(painter.Pixels(), 8).get(), &result), REC_OK);
  }
}

}  // namespace
}  // namespace velmora::test

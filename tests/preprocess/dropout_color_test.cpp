/*
 * Paints colour pages in memory, runs the colour drop-out on them and checks the black-and-white
 * image or the measured weights that come back. Form keeps print and writing on separate masks,
 * joins them into one colour page and then serves as the key by which the output pixels are
 * counted. The other tests use two-colour images, whose weights can be worked out by hand, and
 * calls that must be refused with a given code.
 */
#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <array>
#include <memory>

#include "image/image.h"
#include "page/page.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"

namespace velmora::test {
namespace {

using Color = std::array<uint8_t, 3>;
constexpr Color kPaper = {250, 250, 240}, kRedInk = {200, 30, 30}, kWriting = {20, 20, 30};

// A form printed in red and filled in with black writing; the two masks say where each lies.
struct Form {
  // Both canvases have the size of the image, so one pair of coordinates means the same spot in
  // either mask and in the result.
  PagePainter form{1200, 800};
  PagePainter writing{1200, 800};

  Form() {
    form.Grid({60, 60, 1140, 740}, 4, 2, 4);
    for (int row = 0; row < 4; ++row) form.Line(80, 110 + row * 170, "Field " + std::to_string(row + 1));
    for (int row = 0; row < 4; ++row) writing.Line(340, 180 + row * 170, Prose(6, row), {.points = 16});
  }

  ImagePtr Image() const {
    auto image = std::make_unique<CImage>();
    EXPECT_TRUE(image->Create({1200, 800}, {300, 300}, 24));
    for (int y = 0; y < 800; ++y) {
      for (int x = 0; x < 1200; ++x) {
        // Writing wins where the two masks overlap. The count in the test below asks in the same
        // order, so such a pixel is counted as writing there too.
        const Color& c = writing.Pixels().At(x, y) < 128 ? kWriting : form.Pixels().At(x, y) < 128 ? kRedInk : kPaper;
        PutRgb(*image, x, y, c);
      }
    }
    return image;
  }
};

class DropOut : public ::testing::Test {
 protected:
  StartedLibrary library;
};

TEST_F(DropOut, RemovesARedFormAndKeepsTheWriting) {
  const Form form;
  for (const DROPOUTCOLOR color : {DROPOUT_RED, DROPOUT_MEASURED}) {
    SCOPED_TRACE(color);
    const auto page = PageWith(form.Image());
    const RECT sample = {60, 55, 400, 130};  // a rule, a label and paper
    ASSERT_EQ(kRecDropOutColor(0, page.get(), color, &sample, II_CURRENT), REC_OK);
    const Picture bw = ToPicture(*page->GetImage(II_BW));
    int64_t form_pixels = 0, form_kept = 0, writing_pixels = 0, writing_kept = 0;
    for (int y = 0; y < 800; ++y) {
      for (int x = 0; x < 1200; ++x) {
        const bool black = bw.At(x, y) < 128;
        if (form.writing.Pixels().At(x, y) < 128) {
          ++writing_pixels, writing_kept += black;
        } else if (form.form.Pixels().At(x, y) < 128) {
          ++form_pixels, form_kept += black;
        }
      }
    }
    // Both bounds are needed: an all-white result would meet the first and an all-black one the
    // second.
    EXPECT_LE(form_kept, form_pixels / 20) << form_kept << " of " << form_pixels;
    EXPECT_GE(writing_kept, writing_pixels * 95 / 100) << writing_kept << " of " << writing_pixels;
  }
}

TEST_F(DropOut, MeasuresWeightsAndRefusesWhatHasNoColour) {
  Picture half(100, 20, 255);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 50; ++x) half.At(x, y) = 0;
  }
  auto image = std::make_unique<CImage>();
  ASSERT_TRUE(image->Create({100, 20}, {300, 300}, 24));
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 100; ++x) {
      const Color& c = x < 50 ? kRedInk : Color{250, 250, 240};
      PutRgb(*image, x, y, c);
    }
  }
  const auto page = PageWith(std::move(image));
  const RECT all = {0, 0, 100, 20};
  int red = 0, green = 0, blue = 0;
  ASSERT_EQ(kRecDetectDropoutColorWeights(0, page.get(), II_CURRENT, &all, &red, &green, &blue), REC_OK);
  // The weights add up to 256. The ink gives 200 x 333 - 30 x 40 - 30 x 37 = 64290 and the paper
  // 250 x 333 - 250 x 40 - 240 x 37 = 64370; divided by 256, both are about 251, so the ink
  // vanishes into the paper.
  EXPECT_EQ(red, 333);
  EXPECT_EQ(green, -40);
  EXPECT_EQ(blue, -37);

  ASSERT_EQ(kRecDropOutColor(0, page.get(), DROPOUT_GREEN, &all, II_CURRENT), REC_OK);
  // Keeps the address of the image made by the call above, to show that a refused call leaves the
  // same object in the slot.
  const CImage* black_and_white = page->GetImage(II_BW);
  EXPECT_EQ(kRecDropOutColor(0, page.get(), static_cast<DROPOUTCOLOR>(4), &all, II_CURRENT), API_PARAMETER_ERR);
  EXPECT_EQ(page->GetImage(II_BW), black_and_white);
  EXPECT_EQ(kRecDropOutColor(0, page.get(), DROPOUT_RED, nullptr, II_CURRENT), API_PARAMETER_ERR);
  EXPECT_EQ(kRecDropOutColor(0, page.get(), DROPOUT_RED, &all, II_ORIGINAL), API_PARAMETER_ERR);
  const RECT outside = {0, 0, 101, 20};
  EXPECT_EQ(kRecDropOutColor(0, page.get(), DROPOUT_MEASURED, &outside, II_CURRENT), IMG_RECT_ERR);

  for (const auto& [depth, code] : {std::pair{8, IMG_MISMATCH_ERR},
                                    {1, IMG_BITSPERPIXEL_ERR},
                                    {16, IMG_BITSPERPIXEL_ERR},
                                    {32, IMG_BITSPERPIXEL_ERR}}) {
    SCOPED_TRACE(depth);
    const auto other = PageWith(RandomImage({40, 30}, depth));
    EXPECT_EQ(kRecDropOutColor(0, other.get(), DROPOUT_BLUE, &all, II_CURRENT), code);
    const RECT small = {0, 0, 10, 10};
    EXPECT_EQ(kRecDetectDropoutColorWeights(0, other.get(), II_CURRENT, &small, &red, &green, &blue), code);
  }
}

// Weights under which the ink and the paper of an area get the same gray; colours on one line through black, and an
// area that is nearly all of one colour, keep the plain luminance weights.
TEST_F(DropOut, MeasuredWeightsMergeInkAndPaper) {
  struct Case {
    Color ink, paper;
    int ink_pixels;  // of 1000
    std::array<int, 3> weights;
  };
  // Blue ink comes to 200 x 334 - 2 x 40 x 39 = 63680 and its paper to 250 x 256 = 64000, or 249
  // and 250 in gray. Gray ink on gray paper cannot be merged by any weights that add up to 256.
  // One ink pixel in 1000 is too few to be measured, two are enough.
  const Case cases[] = {
      {{40, 40, 200}, {250, 250, 250}, 500, {-39, -39, 334}},
      {{100, 100, 100}, {250, 250, 250}, 500, {77, 150, 29}},
      {{200, 30, 30}, {250, 250, 240}, 1, {77, 150, 29}},
      {{200, 30, 30}, {250, 250, 240}, 2, {333, -40, -37}},
  };
  for (const Case& c : cases) {
    auto image = std::make_unique<CImage>();
    ASSERT_TRUE(image->Create({1000, 1}, {300, 300}, 24));
    for (int x = 0; x < 1000; ++x) PutRgb(*image, x, 0, x < c.ink_pixels ? c.ink : c.paper);
    const auto page = PageWith(std::move(image));
    const RECT all = {0, 0, 1000, 1};
    std::array<int, 3> weights = {};
    ASSERT_EQ(kRecDetectDropoutColorWeights(0, page.get(), II_CURRENT, &all, &weights[0], &weights[1], &weights[2]),
              REC_OK);
    // The int{} makes the channels print as numbers; a uint8_t would be streamed as a character.
    EXPECT_EQ(weights, c.weights) << int{c.ink[0]} << "," << int{c.ink[1]} << "," << int{c.ink[2]} << " ink "
                                  << c.ink_pixels;
  }
}

}  // namespace
}  // namespace velmora::test

/*
 * Compares rotation and mirroring with the external pamflip program and with pixel tables. A
 * source area is written as a PNM file, pamflip turns it, and the library's own turn, once into a
 * fresh image and once in place, must give the same PNM bytes. The remaining tests turn a
 * rectangle along with its page, read lines through exchanged edges up to the end, and ask for
 * turns that are refused.
 */
#include "image/bitmap/rotation.h"

#include "image/bitmap/turned_line_reader.h"
#include "tests/image/pixel_model.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {
namespace {

// The flipped quarter turns mirror left to right first and rotate second; the other order would
// give a different picture.
constexpr struct {
  IMG_ROTATE rotation;
  const char* pamflip;
} kTurns[] = {{ROT_NO, "pamflip -null"},         {ROT_RIGHT, "pamflip -cw"},
              {ROT_DOWN, "pamflip -r180"},       {ROT_LEFT, "pamflip -ccw"},
              {ROT_FLIPPED, "pamflip -lr"},      {ROT_RIGHT_FLIPPED, "pamflip -lr | pamflip -cw"},
              {ROT_DOWN_FLIPPED, "pamflip -tb"}, {ROT_LEFT_FLIPPED, "pamflip -lr | pamflip -ccw"}};

TEST(Rotation, AllTurnsEqualPamflip) {
  const TempFolder folder;
  const ImagePtr sources[] = {RandomImage({83, 75}, 1), RandomImage({83, 75}, 4), RandomImage({83, 75}, 8),
                              RandomImage({83, 75}, 24), WithRandomPalette(RandomImage({83, 75}, 4))};
  for (const ImagePtr& source : sources) {
    // The second rectangle starts inside a byte at 1 bit per pixel, and the third is a single
    // pixel.
    for (const RECT rect : {source->Bounds(), RECT{5, 3, 72, 70}, RECT{8, 9, 9, 10}}) {
      CImage area;
      ASSERT_TRUE(area.GetImageArea(source.get(), &rect));
      WritePnm(area, folder.Path("area.pnm"));
      for (const auto& [rotation, pamflip] : kTurns) {
        SCOPED_TRACE(testing::Message() << pamflip << ", depth " << area.GetBitsPerPixel() << ", left " << rect.left);
        const std::string expected = RunProgram(std::string("cat area.pnm | ") + pamflip, folder.Path()).output;
        CImage turned;
        turned.SetFormat(BOTTOM_UP, COLOR_BGR);
        ASSERT_TRUE(turned.RotateImageArea(source.get(), &rect, rotation));
        EXPECT_TRUE(AsPnm(turned) == expected);

        const ImagePtr in_place = area.Copy();
        ASSERT_TRUE(rotation == ROT_FLIPPED        ? in_place->FlipHorizontal()
                    : rotation == ROT_DOWN_FLIPPED ? in_place->FlipVertical()
                                                   : ImageRotateImg(in_place.get(), rotation));
        EXPECT_TRUE(AsPnm(*in_place) == expected);
      }
    }
  }
}

TEST(Rotation, ARectangleFollowsItsPixels) {
  const ImagePtr page = RandomImage({31, 17}, 8);
  const RECT rect = {2, 3, 11, 8};
  for (const auto& turn : kTurns) {
    CImage whole, part;
    ASSERT_TRUE(whole.RotateImageArea(page.get(), nullptr, turn.rotation));
    ASSERT_TRUE(part.RotateImageArea(page.get(), &rect, turn.rotation));
    RECT turned = rect;
    // Takes the size of the page before the turn and changes the rectangle in place: on this 31 x
    // 17 page, ROT_RIGHT makes {2, 3, 11, 8} into {9, 2, 14, 11}.
    ImgRotateRect(page->GetSize(), &turned, turn.rotation);
    EXPECT_EQ(Cropped(TableOf(whole), turned), TableOf(part)) << turn.pamflip;
  }
}

TEST(Rotation, TheReaderMirrorsExchangedEdgesAndEndsWithAWarning) {
  const ImagePtr image = ImageOf({{1}, {2}}, 8);
  // Top 2 and bottom 0 ask for the rows in reverse, so the value 2 comes before 1.
  const RECT upside_down = {0, 2, 1, 0};
  auto reader = image->StartRead(&upside_down, nullptr, ROT_NO);
  EXPECT_EQ(*reader->NextTurnedLine(), 2);
  EXPECT_EQ(*reader->NextTurnedLine(), 1);
  EXPECT_EQ(reader->LineRead(nullptr), 0);
  EXPECT_EQ(GetImgErrorCode(), IMG_NOMORE_WARN);
  reader.reset();
  EXPECT_EQ(ImgResult(ImageRotateImg(image.get(), ROT_AUTO)), API_PARAMETER_ERR);
  EXPECT_EQ(ImgResult(ImageRotateImg(RandomImage({2, 2}, 32).get(), ROT_LEFT)), IMG_BITSPERPIXEL_ERR);
}

}  // namespace
}  // namespace velmora::test

/*
 * Follows ruled lines through their stages: finding them in the black-and-white image, voting
 * between two sources, checking against a gray image, merging from another page, and reading them
 * back in the coordinates of the current image. The small helpers build lines and reduce them to
 * their end points, so that results compare as plain rectangles. The last test is about zones
 * instead and masks image rows by them.
 */
#include "preprocess/lines/page_lines.h"

#include <gtest/gtest.h>
#include <velmora/lines.h>

#include "geometry/rect.h"
#include "page/page.h"
#include "preprocess/lines/line_vote.h"
#include "preprocess/lines/merge_lines.h"
#include "preprocess/lines/rule_line.h"
#include "preprocess/lines/vote_check.h"
#include "preprocess/lines/zone_masking.h"
#include "tests/support/images.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

RLINE Level(int left, int right, int y, uint16_t width = 3, RLSTYLE style = LS_SOLID) {
  return ToPageLine({.x1 = left, .y1 = y, .x2 = right, .y2 = y, .width = width, .style = style}, false);
}
// Builds a horizontal line with the axes swapped and transposes it, so that Upright(0, 300, 50)
// runs from (50, 0) to (50, 300).
RLINE Upright(int top, int bottom, int x) { return ToPageLine(Transposed(ToRecLine(Level(top, bottom, x))), true); }

// Uses RECT merely to hold two end points. A horizontal line gives equal top and bottom, so these
// are not areas.
std::vector<RECT> EndsOf(std::span<const RLINE> lines) {
  std::vector<RECT> ends;
  for (const RLINE& line : lines) ends.push_back({line.x1, line.y1, line.x2, line.y2});
  return ends;
}

NewVote Voted(const std::vector<RLINE>& a, const std::vector<RLINE>& b) {
  NewVote vote;
  vote.AddAnyLines(a, VoteSource::kA);
  vote.AddAnyLines(b, VoteSource::kB);
  // Comes after the lines of both sources have been added, since the clusters are formed from the
  // two together.
  vote.Vote();
  return vote;
}

class PageLines : public testing::Test {
 protected:
  StartedLibrary library_;
  CPage page_;
};

TEST_F(PageLines, AreAppendedOrReplacedWithinAMask) {
  PagePainter sheet(900, 700), mask(900, 700);
  sheet.Grid({100, 100, 800, 600}, 2, 1);
  ASSERT_TRUE(page_.Attach(II_CURRENT, ToImage(sheet.Pixels())));
  ASSERT_EQ(DecompSearchLines(page_, false, nullptr), REC_OK);
  ASSERT_EQ(DecompSearchLines(page_, false, nullptr), REC_OK);
  // Two rows and one column make three horizontal and two upright lines. The second search appends
  // the same five again, hence 10 in all and 6 horizontal.
  EXPECT_EQ(page_.LineCount(), 10);
  EXPECT_EQ(std::ranges::count_if(page_.Lines(), IsHorizontal), 6);

  mask.Fill({200, 0, 700, 200});
  ASSERT_EQ(DecompSearchLinesEx(page_, ToImage(mask.Pixels()).get(), true), REC_OK);
  // The mask spans x 200 to 700 and y 0 to 200, so it cuts the top rule short and leaves out the
  // others. The ten earlier lines are replaced, and the image itself is not altered.
  EXPECT_EQ(EndsOf(page_.Lines()), (std::vector<RECT>{{200, 102, 700, 102}}));
  EXPECT_EQ(AsPnm(*page_.GetImage(II_CURRENT)), AsPnm(*ToImage(sheet.Pixels())));
}

TEST_F(PageLines, TakeTheirColourAndCoordinatesFromTheCurrentImage) {
  PagePainter enlarged(1000, 600);
  enlarged.Fill({100, 300, 900, 306});
  const ImagePtr colour = ToImage(Picture(500, 300), 24, 150);
  for (int x = 50; x < 450; ++x) colour->SetPixel(x, 151, 0x2040C0);
  ASSERT_TRUE(page_.Attach(II_CURRENT, colour->Copy()) && page_.Attach(II_BW, ToImage(enlarged.Pixels())));
  ASSERT_EQ(DecompSearchLines(page_, false, nullptr), REC_OK);

  RLINE line = {};
  EXPECT_EQ(kRecGetLineInfo(&page_, II_CURRENT, &line, 1), API_PARAMETER_ERR);
  EXPECT_EQ(kRecGetLineInfo(&page_, II_CURRENT, nullptr, 0), API_PARAMETER_ERR);
  ASSERT_EQ(kRecGetLineInfo(&page_, II_CURRENT, &line, 0), REC_OK);
  // The black-and-white image is twice the size of the current one. The bar from (100, 300) to
  // (900, 306) is thus reported from 50 to 450 with width 3, and its colour comes from the small
  // image.
  EXPECT_EQ(EndsOf({&line, 1}), (std::vector<RECT>{{50, 152, 450, 152}}));
  EXPECT_EQ(int{line.width}, 3);
  EXPECT_EQ(COLORREF{line.colour}, 0x2040C0u);

  CELL_INFO frame = {};
  frame.rect = {100, 100, 500, 300};
  frame.borderWidth[0] = 8;
  frame.borderWidth[1] = 1;
  ASSERT_TRUE(page_.InsertFrame(-1, frame));
  ASSERT_EQ(kRecGetFrameInfo(&page_, II_CURRENT, &frame, 0), REC_OK);
  EXPECT_EQ(frame.rect, (RECT{50, 50, 250, 150}));
  // Borders are halved like the rectangle, 8 to 4, but a border of 1 stays 1 and does not vanish.
  EXPECT_EQ(std::vector<int>(frame.borderWidth, frame.borderWidth + 4), (std::vector{4, 1, 0, 0}));
  EXPECT_EQ(kRecRemoveLines(0, &page_, II_ORIGINAL, nullptr), API_PARAMETER_ERR);
  EXPECT_EQ(kRecRemoveLines(0, &page_, II_CURRENT, nullptr), IMG_BITSPERPIXEL_ERR);
}

// The colour is the mean over every column that has solid neighbours on both sides, also a short piece between two
// gaps that makes no section of its own.
TEST_F(PageLines, TakeTheirColourFromEveryColumnWithinTheirPieces) {
  constexpr COLORREF kLine = 0x204064, kPiece = 0x2040FF;
  PagePainter sheet(1000, 600);
  const ImagePtr colour = ToImage(Picture(1000, 600), 24);
  // One-pixel gaps at x 250 and 254 set off a piece three columns wide. Only its middle column,
  // 252, has solid neighbours on both sides, and only that one has the other colour. If it were
  // passed over, the low byte would stay 0x64.
  for (const RECT piece : {RECT{100, 300, 250, 303}, RECT{251, 300, 254, 303}, RECT{255, 300, 400, 303}}) {
    sheet.Fill(piece);
    for (int y = piece.top; y < piece.bottom; ++y) {
      for (int x = piece.left; x < piece.right; ++x) colour->SetPixel(x, y, x == 252 ? kPiece : kLine);
    }
  }
  ASSERT_TRUE(page_.Attach(II_CURRENT, colour->Copy()) && page_.Attach(II_BW, ToImage(sheet.Pixels())));
  ASSERT_EQ(DecompSearchLines(page_, false, nullptr), REC_OK);
  ASSERT_EQ(page_.LineCount(), 1);
  // 290 columns of the line's own colour and one more of the piece's: (290 x 100 + 255 + 145) / 291 = 101.
  EXPECT_EQ(COLORREF{page_.Line(0)->colour}, 0x204065u);
}

TEST(LineVote, MakesOneLineOfWhatLiesOnEachOther) {
  const struct {
    std::vector<RLINE> a, b;
    std::vector<RECT> voted;
  } cases[] = {
      {{Level(0, 500, 100)}, {Level(0, 500, 103)}, {{0, 102, 500, 102}}},
      {{Level(0, 200, 100), Level(300, 500, 100)}, {Level(100, 400, 100)}, {{0, 100, 500, 100}}},
      {{Level(0, 500, 100)}, {Level(0, 500, 110)}, {{0, 100, 500, 100}, {0, 110, 500, 110}}},
      {{Level(0, 500, 100, 6, LS_DOUBLE)}, {}, {{0, 97, 500, 97}, {0, 103, 500, 103}}},
      {{Upright(0, 300, 50)}, {Upright(100, 400, 50), Level(0, 90, 7)}, {{0, 7, 90, 7}, {50, 0, 50, 400}}},
  };
  for (const auto& [a, b, voted] : cases) {
    const NewVote vote = Voted(a, b);
    std::vector<RLINE> lines;
    for (const VotedLine& cluster : vote.Clusters()) lines.push_back(LineOfCluster(cluster));
    EXPECT_EQ(EndsOf(lines), voted);
  }
}

TEST_F(PageLines, OfTheSecondSourceMustShowInTheGrayImage) {
  PagePainter gray(300, 300);
  gray.Fill({0, 100, 300, 101}, 220);
  // At a scale of 2 the line at y 200 falls on gray row 100, where a faint 220 supports it. The
  // line at 50 has no such trace but is in both sources. The one at 400 has neither, and its ends
  // lie outside the gray image.
  const NewVote vote = Voted({Level(0, 600, 50)}, {Level(0, 600, 50), Level(0, 600, 200), Level(-50, 700, 400)});
  ASSERT_EQ(CheckMergedLines(vote, *ToImage(gray.Pixels(), 8), page_, 2, 2, false), REC_OK);
  EXPECT_EQ(EndsOf(page_.Lines()), (std::vector<RECT>{{0, 50, 600, 50}, {0, 200, 600, 200}}));
  ASSERT_EQ(CheckMergedLines(vote, *ToImage(gray.Pixels(), 8), page_, 2, 2, true), REC_OK);
  EXPECT_EQ(page_.LineCount(), 1);
}

TEST_F(PageLines, AreMergedOnlyWithGridsAndEvenSets) {
  ASSERT_TRUE(page_.Attach(II_CURRENT, ToImage(Picture(2000, 2000))) && page_.CreateImage(II_BW));
  page_.InsertLine(-1, Level(100, 900, 1900));
  const struct {
    std::vector<RLINE> source;
    size_t merged;
  } cases[] = {
      {{Level(100, 900, 100), Level(100, 900, 140), Level(100, 900, 180), Level(300, 700, 183)}, 4},
      {{Level(100, 900, 100), Level(100, 900, 140)}, 0},
      {{Level(100, 900, 100), Level(100, 900, 140), Level(100, 900, 180, 3, LS_DOTTED)}, 0},
      {{Upright(100, 500, 400), Level(100, 900, 150), Level(100, 900, 450), Upright(150, 450, 900),
        Level(1200, 1500, 900)},
       5},
  };
  for (const auto& [lines, merged] : cases) {
    CPage source;
    for (const RLINE& line : lines) source.InsertLine(-1, line);
    EXPECT_EQ(MergeLines(page_, source).size(), merged);
  }
}

TEST_F(PageLines, RowsAreMaskedByTheZonesOfOneFillingMethod) {
  const ImagePtr image = ToImage(Picture(100, 60, 0));
  ASSERT_TRUE(page_.Attach(II_CURRENT, image->Copy()));
  RowMasker* masker = nullptr;
  EXPECT_EQ(ImgClearInit(&page_, II_CURRENT, FM_DEFAULT, &masker), API_PARAMETER_ERR);
  PagePainter expected(100, 60);
  // The first two zones overlap and must act as one area. The fourth has another filling method,
  // so it is left out of the expected picture and its pixels must be cleared.
  for (const RECT& rect : {RECT{3, 0, 21, 20}, RECT{13, 10, 50, 30}, RECT{77, 25, 100, 50}, RECT{5, 52, 90, 58}}) {
    ZONE zone = {};
    zone.rect = rect;
    zone.fm = rect.top < 50 ? FM_DEFAULT : FM_AUTO_BAR;
    ASSERT_TRUE(page_.InsertOCRZone(page_.OCRZoneCount(), zone));
    if (zone.fm == FM_DEFAULT) expected.Fill(rect);
  }
  page_.CopyOCRZones2TZone();
  ASSERT_EQ(ImgClearInit(&page_, II_CURRENT, FM_DEFAULT, &masker), REC_OK);
  const ImageWriteLock writing(*image);
  // The masker gets each row once, from the top down, and is given up only after the last one.
  for (int y = 0; y < image->Height(); ++y) ImgClearLine(masker, image->Row(y));
  ImgClearQuit(masker);
  EXPECT_EQ(ToPicture(*image).pixels, expected.Pixels().pixels);
}

}  // namespace
}  // namespace velmora::test

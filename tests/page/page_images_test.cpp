/*
 * Fills a page's image slots, edits them and compares the outcome with a letter picture of who
 * shares what, with pixels turned directly, or with a plain matrix model. The slot tests read the
 * picture after an edit; where change marks matter, TakeChanges is called once beforehand to throw
 * away the marks of the setup. The coordinate tests need both a matrix and an image in the page,
 * since whole points are mapped by the matrix and then clamped to the image.
 */
#include <random>
#include <utility>

#include "core/settings/keys/image.h"
#include "image/bitmap/rotation.h"
#include "page/images/image_slots.h"
#include "page/images/machine_page.h"
#include "page/images/page_geometry.h"
#include "page/images/page_image_edit.h"
#include "page/letters/letter_store.h"
#include "page/ports.h"
#include "tests/page/page_fixture.h"
#include "tests/support/images.h"

namespace velmora::test {
namespace {

using PageImages = PageFixture;
using PageCoordinates = PageFixture;

constexpr IMG_ROTATE kTurns[] = {ROT_NO,      ROT_RIGHT,         ROT_DOWN,         ROT_LEFT,
                                 ROT_FLIPPED, ROT_RIGHT_FLIPPED, ROT_DOWN_FLIPPED, ROT_LEFT_FLIPPED};

// A letter for each slot, the same for slots that share an image; a dot for an empty one.
std::string Sharing(const CPage& page) {
  // Letters are dealt out in slot order by first appearance, so they tell which slots share and
  // not which image it is: b may turn to c once an earlier slot gets an image of its own.
  std::vector<const CImage*> seen;
  std::string picture;
  for (const IMAGEINDEX ii : kImageSlots) {
    const CImage* image = page.GetImage(ii);
    if (image && std::ranges::count(seen, image) == 0) seen.push_back(image);
    picture += image ? static_cast<char>('a' + (std::ranges::find(seen, image) - seen.begin())) : '.';
  }
  return picture;
}

TEST_F(PageImages, SlotsShareSeparateAndDrop) {
  Put(II_CURRENT, Blank({8, 8}));
  // Four slots are given this image by hand, yet the picture shows five a's: an original put into
  // the page takes over the current slot as well.
  CImage* original = Put(II_ORIGINAL, Blank({16, 16}));
  for (const IMAGEINDEX ii : {II_BW, II_OCR, II_OUTPUT}) ASSERT_TRUE(page.Attach(ii, original));
  Put(II_EXTRA, Blank({16, 16}));
  EXPECT_EQ(Sharing(page), ".aaaa.ab");
  EXPECT_TRUE(page.SeparateImage(II_OCR));
  EXPECT_EQ(Sharing(page), ".aaab.bc");
  // Besides emptying a slot, this gives the black and white slot an image apart from the two
  // before it. That moves the letters of the last two slots from b and c to c and d.
  EXPECT_TRUE(page.DropImageAfter(II_BW));
  EXPECT_EQ(Sharing(page), ".aab..cd");
  // The image outlives this slot because the current slot still holds it, so the pointer stays
  // good for the lines below.
  EXPECT_TRUE(page.DropImage(II_ORIGINAL));
  EXPECT_EQ(original->GetImageIndex(), II_CURRENT);
  EXPECT_TRUE(page.DropImageAfter(II_CURRENT));
  EXPECT_EQ(Sharing(page), "..a.....");

  TakeChanges();
  EXPECT_TRUE(page.Attach(II_OUTPUT, original) && page.DropImage(II_OUTPUT));
  EXPECT_EQ(TakeChanges(), 0u);
  EXPECT_FALSE(CPage().Attach(II_CURRENT, original));
  EXPECT_FALSE(page.GetImage(II_SIZE) || page.GetImage(II_UNDEFINED));
  EXPECT_EQ(page.Detach(II_CURRENT)->GetParentPage(), nullptr);
}

// The output image is never stored, so making it on demand is no change of the page; the thumbnail is one.
TEST_F(PageImages, AnOutputImageMadeOnDemandLeavesThePageUnchanged) {
  struct SharesTheCurrentImage final : DerivedImagePort {
    RECERR MakeImage(CPage& page, IMAGEINDEX ii) const override {
      return page.Attach(ii, page.GetImage(II_CURRENT)) ? REC_OK : GetImgErrorCode();
    }
  };
  static constexpr SharesTheCurrentImage kPort;
  // The port table outlives this test, so the former port is put back at the end. The checks in
  // between use EXPECT, which goes on after a failure; an ASSERT would return before that line.
  const DerivedImagePort* installed = std::exchange(InstalledPagePorts().derived_images, &kPort);
  Put(II_ORIGINAL, Blank({16, 16}, 8));
  TakeChanges();
  EXPECT_NE(page.CreateImage(II_OUTPUT), nullptr);
  EXPECT_EQ(TakeChanges(), 0u);
  EXPECT_NE(page.CreateImage(II_THUMBNAIL), nullptr);
  EXPECT_EQ(TakeChanges(), Changed::kPage);
  InstalledPagePorts().derived_images = installed;
}

// Leaks and double deletions are the sanitizers' to find.
TEST_F(PageImages, AnyOrderOfOperationsLeavesTheSlotsSoundAndUnlocked) {
  std::mt19937 random(7);
  const auto any_slot = [&] { return kImageSlots[random() % kImageSlots.size()]; };
  for (int step = 0; step < 3000; ++step) {
    const IMAGEINDEX ii = any_slot();
    // Null when the slot drawn is empty; the operations that need it then do nothing and count as
    // done. It is looked up anew in each step, since an operation may delete the image.
    CImage* other = page.GetImage(any_slot());
    const std::function<bool()> operations[] = {
        [&] {
          return page.Attach(ii, Blank({8, 8}));
        },
        [&] { return !other || page.Attach(ii, other); },
        [&] { return !other || page.Attach(ii, other); },
        [&] {
          return page.Create(ii, {8, 8}, {300, 300}, 1);
        },
        [&] { return page.DropImage(ii); },
        [&] { return page.DropImageAfter(ii); },
        [&] { return page.SeparateImage(ii); },
        [&] { return !other || page.Detach(other); },
    };
    ASSERT_TRUE(operations[random() % std::size(operations)]()) << step;
    ASSERT_EQ(page.GetTid(), 0u);
    for (const IMAGEINDEX slot : kImageSlots) {
      const CImage* image = page.GetImage(slot);
      if (!image) continue;
      ASSERT_EQ(image->GetParentPage(), &page);
      // A shared image knows one index only, which need not be this slot, but the slot it names
      // must hold it.
      ASSERT_EQ(page.GetImage(image->GetImageIndex()), image) << step;
      ASSERT_EQ(image->GetLockCounter(), 0) << step;
    }
  }
}

// A page kept only to be written gives back all its pixels, shared or its own, and still describes every image.
TEST_F(PageImages, ReleasingPixelsKeepsEveryImagesDescription) {
  CImage* original = Put(II_ORIGINAL, Blank({2479, 3508}, 1, {400, 400}));
  ASSERT_TRUE(page.Attach(II_OCR, original));
  Put(II_BW, Blank({1240, 1754}, 8, {200, 200}));
  ASSERT_EQ(page.SetNoiseMap(Blank({1000, 1000}, 8).release()), REC_OK);
  const auto described = [&] {
    std::vector<std::tuple<long, long, long, int>> infos;
    for (const IMAGEINDEX ii : kImageSlots) {
      IMG_INFO info{};
      if (page.GetImage(ii)) {
        EXPECT_EQ(ImgGetInfo(page, ii, &info), REC_OK);
      }
      infos.emplace_back(info.Size.cx, info.Size.cy, info.DPI.cx, info.BitsPerPixel);
    }
    return infos;
  };
  const auto before = described();
  const std::string sharing = Sharing(page);

  ASSERT_TRUE(page.ReleasePixels());
  EXPECT_EQ(described(), before);
  EXPECT_EQ(Sharing(page), sharing);
  for (const IMAGEINDEX ii : kImageSlots) {
    if (const CImage* image = page.GetImage(ii)) {
      EXPECT_FALSE(image->HasPixels()) << ii;
    }
  }
  EXPECT_FALSE(page.GetNoiseMap()->HasPixels());
}

TEST_F(PageImages, TheNoiseMapIsCutToThePage) {
  Put(II_ORIGINAL, Blank({2479, 3508}));
  ASSERT_EQ(page.SetNoiseMap(Blank({1000, 1000}, 8).release()), REC_OK);
  // The map is cut to an eighth of the page, and a part of a pixel makes one more: 2479 / 8 =
  // 309.9 gives 310, 3508 / 8 = 438.5 gives 439.
  EXPECT_EQ(page.GetNoiseMap()->GetSize(), (SIZE{310, 439}));
  EXPECT_TRUE(page.GetPreprocFlags(Preproc::kHasNoiseMap));
  ASSERT_EQ(page.SetNoiseMap(nullptr), REC_OK);
  EXPECT_FALSE(page.GetPreprocFlags(Preproc::kHasNoiseMap));
}

TEST_F(PageImages, AnEditDropsTheOriginalOrLeavesItUntouched) {
  // Without a change the three slots go on sharing. With one, either the original slot is emptied
  // and the other two share the edited image, or the original keeps its own and the other two
  // share b.
  const struct {
    bool keep_original, change;
    const char* sharing;
  } cases[] = {{false, false, ".aaa...."}, {false, true, "..aa...."}, {true, true, ".abb...."}};
  for (const auto& c : cases) {
    sts_imgKeepOriginalImage = c.keep_original;
    page.Attach(II_BW, Put(II_ORIGINAL, Blank({16, 16})));
    page.SetDataStreamFlag(StreamFlag::kCurrentImageEdited, false);
    {
      // The edit ends when this object is destroyed with the block, so the slots and the flag are
      // checked only after it.
      CPageImageEdit edit;
      ASSERT_EQ(edit.Begin(page, true), REC_OK);
      if (c.change) page.GetImage(II_CURRENT)->InvertRect(nullptr);
    }
    EXPECT_EQ(Sharing(page), c.sharing);
    EXPECT_EQ(page.GetDataStreamFlag(StreamFlag::kCurrentImageEdited), c.change);
  }
  EXPECT_EQ(page.GetImage(II_ORIGINAL)->GetPixel(0, 0), 0u);
}

TEST_F(PageImages, TheMachinePageLendsABlackAndWhiteImageAndTakesItBack) {
  Put(II_ORIGINAL, Blank({16, 16}));
  Put(II_BGLAYER, Blank({16, 16}));
  const CImage* former = Put(II_BW, Blank({16, 16}));
  Put(II_EXTRA, Blank({16, 16}))->SetPixel(3, 3, 1);
  {
    // While the lender lives, its machine page shows the extra image, known by its marked pixel,
    // as the black and white one. Its destructor must bring back the former image itself, not a
    // copy.
    CMachinePage lender(page);
    EXPECT_FALSE(lender.machine().GetImage(II_BGLAYER));
    EXPECT_EQ(lender.machine().GetImage(II_BW)->GetPixel(3, 3), 1u);
  }
  EXPECT_EQ(page.GetImage(II_BW), former);
  EXPECT_TRUE(page.GetImage(II_BGLAYER));
  EXPECT_EQ(page.GetImage(II_CURRENT)->GetPixel(3, 3), 0u);
}

TEST_F(PageImages, EnlargingKeepsThePixelsAndFillsTheRest) {
  // The fill colour is black, which is 1 in an image of one bit and 0 at the other depths.
  for (const auto& [depth, filled] : {std::pair{1, 1u}, {4, 0u}, {8, 0u}, {24, 0u}}) {
    const ImagePtr before = RandomImage({13, 9}, depth);
    page.DropImage(II_BW);
    const CImage* current = Put(II_ORIGINAL, before->Copy());
    const CImage* black_and_white = Put(II_BW, Blank({26, 18}, 1, {600, 600}));
    // Refused because 12 is less than the width of 13, although the height would grow from 9 to
    // 20.
    EXPECT_EQ(page.Enlarge({12, 20}, 0, 0, 0), API_PARAMETER_ERR);
    ASSERT_EQ(page.Enlarge({21, 12}, 0, 0, 0), REC_OK);
    EXPECT_EQ(black_and_white->GetSize(), (SIZE{42, 24}));
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 21; ++x) {
        ASSERT_EQ(current->GetPixel(x, y), x < 13 && y < 9 ? before->GetPixel(x, y) : filled) << depth;
      }
    }
  }
}

TEST_F(PageImages, SettingsAndResolutions) {
  EXPECT_EQ(page.GetResEnh(), RE_STANDARD);
  EXPECT_TRUE(page.GetDithering());
  EXPECT_FALSE(page.SetPreprocSettings());
  sts_ImgBinarizationThreshold = 99;
  EXPECT_TRUE(page.SetPreprocSettings());
  EXPECT_EQ(CPage(false).GetThreshold(), 128);

  using Weights = std::array<int, 3>;
  // Signs are dropped and the weights scaled to a sum of about 256: 1, 1, 1 gives 256 / 3 = 85
  // each, and -1, -2, -1 gives 64, 128, 64. Three zeros cannot be scaled and give default weights.
  for (const auto& [given, kept] : {std::pair<Weights, Weights>{{1, 1, 1}, {85, 85, 85}},
                                    {{-1, -2, -1}, {64, 128, 64}},
                                    {{0, 0, 0}, {77, 150, 29}}}) {
    Weights read;
    page.SetDropOutColorWeights(given[0], given[1], given[2]);
    page.GetDropOutColorWeights(&read[0], &read[1], &read[2]);
    EXPECT_EQ(read, kept);
  }

  const CImage* original = Put(II_ORIGINAL, Blank({8, 8}, 1, {300, 600}));
  Put(II_CURRENT, Blank({8, 8}));
  const CImage* thumbnail = Put(II_THUMBNAIL, Blank({8, 8}, 1, {100, 100}));
  // After a quarter turn the current image's width runs along the original's height. Going from
  // 300 to 200 across therefore scales the original's vertical 600 by 2/3 to 400 and leaves its
  // horizontal 300. The thumbnail lies like the current image, so its horizontal 100 becomes 67.
  page.AdjustRotation(1);
  page.SetImgResolution({200, 300}, true);
  EXPECT_EQ(original->GetResolution(), (SIZE{300, 400}));
  EXPECT_EQ(thumbnail->GetResolution(), (SIZE{67, 100}));

  page.AdjustSlope(5);
  // Mirroring reverses the sense of rotation: the right turn recorded above becomes a flipped left
  // one, and the slope changes its sign.
  page.AdjustRotation(kRotationMirrorBit);
  EXPECT_EQ(page.GetRotation(), ROT_LEFT_FLIPPED);
  EXPECT_EQ(page.GetSlope(), -5);
  EXPECT_EQ(page.GetActSlope(), kSlopeNotMeasured);
}

// The judge is the image that is really turned.
TEST_F(PageCoordinates, TwoTurnsMapPointsAsTheyMovePixels) {
  for (const IMG_ROTATE first : kTurns) {
    for (const IMG_ROTATE second : kTurns) {
      CPage turned;
      // The sides differ, so a width taken for a height shows, and the dark pixel lies off both
      // middle lines, so the eight turns take it to eight different places.
      ImagePtr image = Blank({7, 5}, 8);
      image->SetPixel(2, 1, 0);
      turned.Attach(II_ORIGINAL, image->Copy());
      CImage at_once;
      ASSERT_TRUE(at_once.RotateImageArea(image.get(), nullptr, CombineRotations(first, second)));
      for (const IMG_ROTATE turn : {first, second}) {
        // The matrix needs the size before this turn, so it is made before the pixels are moved.
        turned.AdjustTransformMatrix(MakeRotateMatrix(image->GetSize(), turn).data());
        turned.AdjustRotation(static_cast<uint8_t>(turn - ROT_NO));
        ASSERT_TRUE(ImageRotateImg(image.get(), turn));
      }
      EXPECT_EQ(AsPnm(*image), AsPnm(at_once));
      turned.Attach(II_CURRENT, std::move(image));

      POINT point{2, 1};
      turned.TransOr2Pre(&point, 1, nullptr, nullptr, true, false);
      EXPECT_EQ(at_once.GetPixel(point.x, point.y), 0u);
      turned.TransPre2Or(&point, 1, nullptr, nullptr, true, false);
      EXPECT_EQ(point, (POINT{2, 1}));
      EXPECT_EQ(turned.GetTransfromInfo(), turned.GetRotation() == ROT_NO ? TrInfo::kSame : TrInfo::kQuarterTurns);
    }
  }
}

// A plain model of the page's transform: 3 x 3 matrices multiplied and inverted by their adjugate, the point rounded
// half up and clamped to the target image.
struct Projective {
  std::array<std::array<double, 3>, 3> m{};

  static Projective Of(const TransformMatrix& c) {
    return {{{{c[0], c[1], c[2]}, {c[3], c[4], c[5]}, {c[6], c[7], 1}}}};
  }
  // The result applies b first and then this matrix, so a later step has to stand on the left.
  Projective Times(const Projective& b) const {
    Projective product;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        for (int k = 0; k < 3; ++k) product.m[i][j] += m[i][k] * b.m[k][j];
      }
    }
    return product;
  }
  // The division by the determinant is left out: it would scale all three sums in Map alike, and
  // Map divides by w. Taking the indices modulo 3 gives the cofactors their signs without a
  // separate minus.
  Projective Inverse() const {
    Projective adjugate;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
        adjugate.m[i][j] = m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0];
      }
    }
    return adjugate;
  }
  // The pixel whose centre the centre of pixel (x, y) lands in, and the distance of the mapped coordinates from the
  // nearest rounding boundary.
  std::pair<POINT, double> Map(POINT point, SIZE bounds) const {
    // With the identity, x = 3 goes in as 2.5, comes out as u = 3, and round cuts 3.5 to 3.
    const double x = point.x - 0.5, y = point.y - 0.5;
    const double w = m[2][0] * x + m[2][1] * y + m[2][2];
    const double u = (m[0][0] * x + m[0][1] * y + m[0][2]) / w + 0.5,
                 v = (m[1][0] * x + m[1][1] * y + m[1][2]) / w + 0.5;
    const auto round = [](double value, int bound) {
      return std::clamp(static_cast<int>(std::trunc(value + 0.5)), 0, bound - 1);
    };
    const auto margin = [](double value) { return std::abs(value + 0.5 - std::round(value + 0.5)); };
    return {{round(u, bounds.cx), round(v, bounds.cy)}, std::min(margin(u), margin(v))};
  }
};

TEST_F(PageCoordinates, PointsAndBoxesMoveAsAPlainModelOfTheTransformSays) {
  std::mt19937 random(36);
  std::uniform_real_distribution<double> unit(-1, 1);
  for (int trial = 0; trial < 40; ++trial) {
    SCOPED_TRACE(trial);
    CPage moved;
    const SIZE original{200 + static_cast<int>(random() % 900), 200 + static_cast<int>(random() % 900)};
    moved.Attach(II_ORIGINAL, Blank(original));
    // Turns, a small rotation with a shift, and sometimes a perspective, each from the image before it.
    Projective model = Projective::Of(kIdentityMatrix);
    SIZE size = original;
    for (int step = 0; step < 3; ++step) {
      TransformMatrix further;
      if (step == 0) {
        const IMG_ROTATE turn = kTurns[random() % std::size(kTurns)];
        further = MakeRotateMatrix(size, turn);
        if (IsQuarterTurn(turn)) std::swap(size.cx, size.cy);
      } else {
        const double angle = 0.05 * unit(random), scale = 1 + 0.1 * unit(random);
        // Used in the last step of odd trials only, and so small that w stays far from zero across
        // the image.
        const double perspective = step == 2 && trial % 2 ? 1e-5 : 0;
        further = {scale * std::cos(angle), -std::sin(angle),  20 * unit(random),          std::sin(angle),
                   scale * std::cos(angle), 20 * unit(random), perspective * unit(random), perspective * unit(random)};
      }
      moved.AdjustTransformMatrix(further.data());
      model = Projective::Of(further).Times(model);
    }
    moved.Attach(II_CURRENT, Blank(size));
    const Projective inverse = model.Inverse();

    for (int i = 0; i < 50; ++i) {
      const POINT start{static_cast<int>(random() % original.cx), static_cast<int>(random() % original.cy)};
      const auto [forward, forward_margin] = model.Map(start, size);
      POINT point = start;
      ASSERT_EQ(moved.TransOr2Pre(&point, 1), REC_OK);
      // Nearer to a boundary than this, an error in the last digits may decide for either pixel,
      // so nothing is compared.
      if (forward_margin > 1e-6) {
        EXPECT_EQ(point, forward) << start.x << ", " << start.y;
      }
      // Starts from the rounded point, since the fraction lost on the way out cannot come back,
      // and before the next call overwrites it.
      const auto [back, back_margin] = inverse.Map(point, original);
      ASSERT_EQ(moved.TransPre2Or(&point, 1), REC_OK);
      if (back_margin > 1e-6) {
        EXPECT_EQ(point, back);
      }
    }

    // A box goes to the box around its mapped corners.
    const RECT box{static_cast<int>(random() % 100), static_cast<int>(random() % 100), 150, 180};
    RECT expected = kInvertedRect;
    double margin = 1;
    for (const POINT corner : {POINT{box.left, box.top}, POINT{box.right, box.top}, POINT{box.right, box.bottom},
                               POINT{box.left, box.bottom}}) {
      const auto [mapped, corner_margin] = model.Map(corner, size);
      margin = std::min(margin, corner_margin);
      expected = BoundingBox(expected, {mapped.x, mapped.y, mapped.x, mapped.y});
    }
    RECT rect = box;
    ASSERT_EQ(moved.TransOr2Pre(rect, rect), REC_OK);
    if (margin > 1e-6) {
      EXPECT_EQ(rect, expected);
    }
  }
}

TEST_F(PageCoordinates, AProjectionIsUndoneAndClipped) {
  POINT point{-5, 4000};
  // Without an image there is nothing to clamp to. The failed call leaves the point as it was, and
  // the next one takes 4000 to 3507, the last row.
  EXPECT_EQ(page.TransOr2Pre(&point, 1), API_INTERNAL_ERR);
  Put(II_ORIGINAL, Blank({2480, 3508}));
  page.TransOr2Pre(&point, 1);
  EXPECT_EQ(point, (POINT{0, 3507}));

  page.AdjustTransformMatrix(TransformMatrix{0.99, 0.05, 12, -0.04, 1.01, 7, 1e-5, -2e-5}.data());
  EXPECT_EQ(page.GetTransfromInfo(), TrInfo::kProjective);
  double x = 700, y = 1900;
  page.TransOr2Pre(nullptr, true, x, y);
  page.TransPre2Or(nullptr, true, x, y);
  EXPECT_NEAR(x, 700, 1e-6);
  EXPECT_NEAR(y, 1900, 1e-6);

  // A matrix of zeros cannot be inverted; the call must report it and empty the rectangle, not
  // keep the old values.
  page.AdjustTransformMatrix(TransformMatrix{}.data());
  RECT rect{1, 2, 3, 4};
  EXPECT_EQ(page.TransPre2Or(rect, rect), API_PARAMETER_ERR);
  EXPECT_EQ(rect, RECT{});
}

TEST_F(PageCoordinates, WhatIsMeasuredInTheOcrImageFollowsItsScale) {
  Put(II_ORIGINAL, Blank({999, 600}, 1, {200, 200}));
  page.InsertUserZone(0, Zone({10, 11, 999, 60}));
  page.InsertLine(-1, RLINE{10, 20, 30, 20, 1, LS_SOLID, REC_NO_COLOR, 0, RL_HORIZONTAL, 0});
  LETTER letter{};
  letter.left = letter.width = 3;
  page.GetLetters().AddLetter(letter);
  TakeChanges();

  // From 200 to 300 dots per inch is a factor of 1.5: the zone's top 11 becomes 16.5 and rounds to
  // 17, while its right edge 999 becomes 1498.5 but is held to the image's width. The letter's
  // left edge 3 becomes 4.5, then 5.
  Put(II_BW, Blank({1498, 900}, 1, {300, 300}));
  EXPECT_EQ(page.GetEnhRatePre2Ocr(), 1.5f);
  EXPECT_EQ(page.UserZone(0)->rect, (RECT{15, 17, 1498, 90}));
  EXPECT_EQ(page.Line(0)->x2, 45);
  EXPECT_EQ(page.GetText(nullptr)->left, 5);
  EXPECT_EQ(TakeChanges(), Changed::kPage | Changed::kUserZones | Changed::kLines);

  // 151 * 1440 / 300 = 724.8 gives 725 twips. On the way back 725 / 4.8 = 151.04 gives 151, and
  // 151 / 1.5 = 100.7 gives 101, so the roundings cancel out.
  POINT point{101, 200};
  page.TransPre2Ocr(&point, 1);
  EXPECT_EQ(point, (POINT{151, 300}));
  page.TransOcr2Twips(&point, 1);
  EXPECT_EQ(point, (POINT{725, 1440}));
  page.TransTwips2Ocr(&point, 1);
  page.TransOcr2Pre(&point, 1);
  EXPECT_EQ(point, (POINT{101, 200}));
  EXPECT_FALSE(page.NeedTransfrom(II_BW, II_OCR));
  EXPECT_TRUE(page.NeedTransfrom(II_CURRENT, II_OCR));

  // An index that names no image has no space to convert from or into, even to itself.
  for (const IMAGEINDEX none : {II_UNDEFINED, II_SIZE, II_NOISEMAP, IMAGEINDEX{-7}}) {
    SCOPED_TRACE(none);
    POINT kept{101, 200};
    EXPECT_EQ(ImgTransformPoints(page, II_OCR, none, &kept, 1), IMG_NOIMAGE_ERR);
    EXPECT_EQ(ImgTransformPoints(page, none, II_CURRENT, &kept, 1), IMG_NOIMAGE_ERR);
    EXPECT_EQ(ImgTransformPoints(page, none, none, &kept, 1), IMG_NOIMAGE_ERR);
    RECT rect{1, 2, 3, 4};
    EXPECT_EQ(ImgTransformRect(page, none, II_BW, rect), IMG_NOIMAGE_ERR);
    EXPECT_EQ(kept, (POINT{101, 200}));
    EXPECT_EQ(rect, (RECT{1, 2, 3, 4}));
  }
}

}  // namespace
}  // namespace velmora::test

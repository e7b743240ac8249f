/*
 * Pins down the edge cases of the rectangle helpers: touching, empty and partly covered operands.
 * Results are checked together with the rectangle written, since a false return still writes one.
 */
#include <gtest/gtest.h>

#include "geometry/drox_rect.h"

namespace velmora {
namespace {

TEST(Rect, TouchingRectanglesNeitherOverlapNorLieOutside) {
  const RECT a{0, 0, 10, 10};
  const RECT b{10, 0, 20, 10};
  RECT common;
  // The two functions report "no overlap" differently: one writes a zero rectangle, the other the
  // inverted one.
  EXPECT_FALSE(RIntersectRect(&common, &a, &b));
  EXPECT_EQ(common, RECT{});
  EXPECT_FALSE(GetOverlapRect(a, b, common));
  EXPECT_EQ(common, kInvertedRect);
  EXPECT_EQ(GetArea(common), 0);
  EXPECT_FALSE(Outside(a, b));
}

TEST(Rect, EmptyRectanglesCountForNothingInAUnion) {
  RECT box{};
  const RECT first{3, 3, 5, 5};
  const RECT second{10, 10, 12, 12};
  // False means that an operand was empty, yet the box still takes the other operand. The
  // destination is also an operand here.
  EXPECT_FALSE(RUnionRect(&box, &box, &first));
  EXPECT_TRUE(RUnionRect(&box, &box, &second));
  EXPECT_EQ(box, (RECT{3, 3, 12, 12}));

  for (DROX_Rect start : {DROX_Rect(), DROX_Rect(RECT{})}) {
    start.Add(first);
    EXPECT_EQ(start, first);
  }
}

// A cut counts only if it spans the full cross side and leaves one piece.
TEST(Rect, SubtractionCutsOnlyAnEnd) {
  constexpr RECT kWhole{0, 0, 10, 10};
  const struct {
    RECT cut, rest;
  } cases[] = {
      {{-5, 0, 4, 10}, {4, 0, 10, 10}}, {{6, -1, 10, 11}, {0, 0, 6, 10}}, {{3, 0, 7, 10}, kWhole},
      {{0, 1, 4, 10}, kWhole},          {{0, 0, 10, 10}, kWhole},
  };
  for (const auto& [cut, rest] : cases) {
    RECT r = kWhole;
    EXPECT_EQ(nsW32_SubtractRect(r, cut), rest != kWhole);
    EXPECT_EQ(r, rest);
  }
}

}  // namespace
}  // namespace velmora

/*
 * Holds a text anchor's drift, its text with its expression, and its conversion from letters to
 * fixed results. One anchor goes through several calls in turn, so each check depends on the state
 * left by those before it.
 */
#include "page/anchors/anchor.h"

#include <gtest/gtest.h>
#include <velmora/errors.h>

#include "geometry/rect.h"
#include "page/letters/letter.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

TEST(Anchor, DriftFollowsTheResolution) {
  CTextAnchor anchor;
  anchor.SetFlag(AnchorFlag::kChecked, true);
  anchor.SetDrift({-5, 100}, {300, 300});
  // Pixels become 1440ths of an inch: 100 * 1440 / 300 is 480. A negative drift of -5 becomes -1
  // and is not scaled.
  EXPECT_EQ(anchor.drift, (SIZE{-1, 480}));
  EXPECT_FALSE(anchor.GetFlag(AnchorFlag::kChecked));
  EXPECT_EQ(anchor.GetDrift({0, 300}), (SIZE{0, 0}));
  anchor.SetDefaultDrift();
  anchor.SetResolution({300, 100});
  EXPECT_EQ(anchor.drift, (SIZE{300, 100}));
  anchor.type = AT_CHECK;
  anchor.SetDefaultDrift();
  EXPECT_EQ(anchor.drift, (SIZE{10, 4}));
}

TEST(Anchor, TextIsHeldAgainstItsExpression) {
  const test::StartedLibrary library;
  CTextAnchor anchor;
  EXPECT_EQ(anchor.SetText(u""), API_PARAMETER_ERR);
  EXPECT_EQ(anchor.SetText(u"Date"), IMG_SHORTANCHOR_WARN);
  // The middle, (10 + 21) / 2; once the expression has failed to match, the left edge 10 is given.
  EXPECT_EQ(anchor.GetRefPoint({10, 10, 21, 30}).x, 15.5f);
  EXPECT_EQ(anchor.SetRegExp(u"[0-9]+"), RE_NOMATCH_WARN);
  EXPECT_TRUE(anchor.GetFlag(AnchorFlag::kMismatch));
  EXPECT_EQ(anchor.GetRefPoint({10, 10, 21, 30}).x, 10.0f);
  EXPECT_EQ(anchor.SetText(u"12345"), REC_OK);
  EXPECT_FALSE(anchor.GetFlag(AnchorFlag::kMismatch));
  EXPECT_EQ(anchor.SetRegExp(u"[0-9"), RE_SYNTAX_FIRST_ERR + 5);
  EXPECT_EQ(anchor.SetRegExp(u""), REC_OK);
  EXPECT_EQ(anchor.flags, 0u);
}

TEST(Anchor, LettersBecomeText) {
  const CTextAnchor anchor(CLetterAnchor({MakeLetter('N'), MakeLetter('o')}));
  EXPECT_EQ(AsReadable(anchor.Clone().get())->GetText(), u"No");
  EXPECT_EQ(anchor.drift, (SIZE{2880, 2880}));
}

}  // namespace
}  // namespace velmora

#include "recognition/pdfmerge/ligature_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings/keys/recognition.h"
#include "support/settings/setting.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

class LigatureOrder : public testing::Test {
 protected:
  // One letter per code, all in one box unless `boxes` gives each its own left edge.
  static std::vector<LETTER> Letters(const std::u16string& codes, bool ownBoxes = false) {
    std::vector<LETTER> letters(codes.size());
    for (size_t i = 0; i < codes.size(); ++i) {
      letters[i] = LETTER{};
      letters[i].left = ownBoxes ? static_cast<uint16_t>(10 * i) : 10;
      letters[i].top = 20;
      letters[i].width = 8;
      letters[i].height = 12;
      letters[i].code = codes[i];
    }
    return letters;
  }
  static std::u16string Codes(const std::vector<LETTER>& letters) {
    std::u16string codes;
    for (const LETTER& letter : letters) codes += letter.code;
    return codes;
  }
  static std::u16string Reordered(const std::u16string& codes, bool displayOrder) {
    const ScopedSetting order(sts_UseDisplayOrder, displayOrder);
    std::vector<LETTER> letters = Letters(codes);
    order_ligature_letters(static_cast<int>(letters.size()), letters.data());
    return Codes(letters);
  }

  test::StartedLibrary library;
};

TEST_F(LigatureOrder, TurnsGroupsThatSpellALigatureTheOtherWay) {
  const std::u16string lamAlef = u"\u0644\u0627";
  const std::u16string alefLam = u"\u0627\u0644";
  EXPECT_EQ(Reordered(lamAlef, true), alefLam);
  EXPECT_EQ(Reordered(lamAlef, false), lamAlef);
  EXPECT_EQ(Reordered(alefLam, false), lamAlef);
  EXPECT_EQ(Reordered(alefLam, true), alefLam);
  // U+FDFA, the longest sequence, in logical order.
  const std::u16string salla =
      u"\u0635\u0644\u0649 \u0627\u0644\u0644\u0647 \u0639\u0644\u064A\u0647 \u0648\u0633\u0644\u0645";
  ASSERT_EQ(salla.size(), 18u);
  EXPECT_EQ(Reordered(salla, true), std::u16string(salla.rbegin(), salla.rend()));
  // Five letters in one box are never a ligature group; a pair of Latin letters is no ligature.
  EXPECT_EQ(Reordered(u"\u0644\u0627\u0644\u0627\u0644", true), u"\u0644\u0627\u0644\u0627\u0644");
  EXPECT_EQ(Reordered(u"fi", true), u"fi");
}

TEST_F(LigatureOrder, GroupsStopAtWordEndsAndOtherBoxes) {
  const ScopedSetting order(sts_UseDisplayOrder, true);
  std::vector<LETTER> ended = Letters(u"\u0644\u0627");
  ended[0].layout = POS_WORD_END;
  order_ligature_letters(2, ended.data());
  EXPECT_EQ(Codes(ended), u"\u0644\u0627");
  std::vector<LETTER> apart = Letters(u"\u0644\u0627", true);
  order_ligature_letters(2, apart.data());
  EXPECT_EQ(Codes(apart), u"\u0644\u0627");
  // Two groups side by side are each turned.
  std::vector<LETTER> two = Letters(u"\u0644\u0627\u0644\u0645");
  two[2].left = two[3].left = 40;
  order_ligature_letters(4, two.data());
  EXPECT_EQ(Codes(two), u"\u0627\u0644\u0645\u0644");
  order_ligature_letters(0, nullptr);
}

TEST_F(LigatureOrder, CommonPairsAndTriplesFollowTheOrderKept) {
  {
    const ScopedSetting order(sts_UseDisplayOrder, true);
    EXPECT_TRUE(is_ara_liga2(u"\u0644\u0627"));
    EXPECT_FALSE(is_ara_liga2(u"\u0627\u0644"));
    EXPECT_TRUE(is_ara_liga3(u"\u0644\u0645\u062D"));
    EXPECT_FALSE(is_ara_liga3(u"\u062D\u0645\u0644"));
  }
  const ScopedSetting order(sts_UseDisplayOrder, false);
  EXPECT_FALSE(is_ara_liga2(u"\u0644\u0627"));
  EXPECT_TRUE(is_ara_liga2(u"\u0627\u0644"));
  EXPECT_TRUE(is_ara_liga3(u"\u062D\u0645\u0644"));
}

}  // namespace
}  // namespace velmora

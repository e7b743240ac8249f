#include "recognition/pdfmerge/ligature_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/settings/keys/recognition.h"
#include "support/settings/setting.h"
#include "support/text.h"
#include "tests/support/library.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

// Python's character database: the letter sequences of the Arabic presentation-form ligatures, one per line in
// hexadecimal and in logical order. "L" lines are sequences of two or three units (marks included) that a ligature
// decomposes to; "C" lines are sequences of Arabic letters that at least two positional forms of a ligature share.
constexpr const char* kLigatureJudge = R"(
import unicodedata
shared = {}
for code in range(0xFB50, 0xFEFD):
    fields = unicodedata.decomposition(chr(code)).split()
    if not fields or not fields[0].startswith("<"):
        continue
    units = tuple(int(f, 16) for f in fields[1:])
    if len(units) in (2, 3):
        print("L", " ".join("%04X" % u for u in units))
    if fields[0] in ("<isolated>", "<initial>", "<medial>", "<final>") and all(0x600 <= u <= 0x6FF for u in units):
        shared.setdefault(units, set()).add(fields[0])
for units, forms in shared.items():
    if len(units) in (2, 3) and len(forms) >= 2:
        print("C", " ".join("%04X" % u for u in units))
)";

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

TEST_F(LigatureOrder, TablesEqualPythonsCharacterDatabase) {
  const test::TempFolder folder;
  folder.Write("judge.py", kLigatureJudge);
  const test::ProgramResult judged = test::RunProgram("python3 judge.py", folder.Path());
  ASSERT_TRUE(judged.Succeeded());
  std::set<std::u16string> spelled;
  std::set<std::u16string> common;
  std::istringstream lines(judged.output);
  std::string kind;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    fields >> kind;
    std::u16string units;
    for (unsigned unit = 0; fields >> std::hex >> unit;) units += static_cast<char16_t>(unit);
    (kind == "C" ? common : spelled).insert(units);
  }
  ASSERT_EQ(common.size(), 133u + 24u);
  // The mark pairs that follow a space in their ligatures are kept without it, too.
  for (const char16_t mark : {u'\u064C', u'\u064D', u'\u064E', u'\u064F', u'\u0650'}) spelled.insert({mark, u'\u0651'});
  spelled.insert(u"\u0651\u0670");

  // Display order keeps the logical rows: a group spelling one in logical order is turned round.
  for (const std::u16string& units : spelled) {
    const std::u16string reversed(units.rbegin(), units.rend());
    EXPECT_EQ(Reordered(units, true), reversed) << ToUtf8(units);
    if (!spelled.contains(reversed)) {
      EXPECT_EQ(Reordered(units, false), units) << ToUtf8(units);
    }
  }
  // The common pairs and triples, tried over every pair of the Arabic block and every triple of its basic letters.
  const auto judged_as = [&](std::u16string units, bool displayOrder) {
    if (!displayOrder) std::ranges::reverse(units);
    return common.contains(units);
  };
  for (const bool displayOrder : {true, false}) {
    const ScopedSetting order(sts_UseDisplayOrder, displayOrder);
    for (char16_t a = 0x0600; a <= 0x06FF; ++a) {
      for (char16_t b = 0x0600; b <= 0x06FF; ++b) {
        const std::u16string pair{a, b};
        ASSERT_EQ(is_ara_liga2(pair.data()), judged_as(pair, displayOrder)) << ToUtf8(pair);
      }
    }
    for (char16_t a = 0x0621; a <= 0x064A; ++a) {
      for (char16_t b = 0x0621; b <= 0x064A; ++b) {
        for (char16_t c = 0x0621; c <= 0x064A; ++c) {
          const std::u16string triple{a, b, c};
          ASSERT_EQ(is_ara_liga3(triple.data()), judged_as(triple, displayOrder)) << ToUtf8(triple);
        }
      }
    }
  }
}

}  // namespace
}  // namespace velmora

// Whether the Arabic improvements run, and what they need of the page's preparation, by the settings.
#include <gmock/gmock.h>

#include "core/settings/keys/recognition.h"
#include "engine/wrappers/arabic.h"
#include "page/page.h"
#include "support/settings/collection.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

TEST(ArabicImprovements, TellWhatTheyNeedBySettings) {
  const StartedLibrary library;
  struct Case {
    RMTRADEOFF trade_off;
    bool prefer_fast;
    int improve_latin;
    bool improve_arabic, find_double_dot;
    int master_switch;
    bool clumps, parse;
  };
  const Case cases[] = {
      {TO_ACCURATE, false, LATIN_AUTO, true, true, 1, true, true},
      // Balanced: no Latin run, but the parse serves the other improvements.
      {TO_BALANCED, false, LATIN_AUTO, true, true, 1, false, true},
      // The double-dot search alone still needs the parse.
      {TO_ACCURATE, false, LATIN_NO, false, true, 1, false, true},
      {TO_ACCURATE, false, LATIN_NO, false, false, 1, false, false},
      {TO_FAST, false, LATIN_AUTO, true, true, 1, false, false},
      {TO_ACCURATE, true, LATIN_AUTO, true, true, 1, true, false},
      // Switched off, the improvements need nothing.
      {TO_ACCURATE, false, LATIN_AUTO, true, true, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.trade_off << " " << c.improve_latin << " " << c.master_switch);
    const TemporaryCollection scope;
    sts_ocrTradeoff.Set(c.trade_off);
    sts_PreferFastEngine = c.prefer_fast;
    sts_ImproveLatinforArabic.Set(c.improve_latin);
    sts_ImproveArabic = c.improve_arabic;
    sts_ArabicFindDoubleDot = c.find_double_dot;
    arabic_Zelto = c.master_switch;
    EXPECT_EQ(ArabicImprovementsNeedClumps(nullptr), c.clumps);
    EXPECT_EQ(ArabicImprovementsNeedPParse(nullptr), c.parse);
    EXPECT_EQ(WillArabicImproveLatinRun(nullptr, RM_ARABIC), c.clumps);
    EXPECT_EQ(ArabicImprovementsPossible(nullptr, RM_ARABIC), c.master_switch != 0);
    // Only the Arabic module is improved, and only a page that reads Arabic.
    EXPECT_FALSE(ArabicImprovementsPossible(nullptr, RM_ASIAN));
    const CPage page;
    EXPECT_FALSE(ArabicImprovementsPossible(&page, RM_ARABIC));
    EXPECT_FALSE(ArabicImprovementsNeedPParse(&page));
    arabic_Zelto = 1;
  }
}

}  // namespace
}  // namespace velmora::test

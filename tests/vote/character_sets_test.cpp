// The mark of a voted letter that its zone's character sets do not hold.
#include <gtest/gtest.h>
#include <velmora/languages.h>

#include "page/characters/page_characters.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "tests/support/library.h"
#include "vote/results/vote_object.h"
#include "vote/results/vote_result.h"
#include "vote/vote_steps.h"

namespace velmora::test {
namespace {

// The page's first set holds what its languages enable; a zone of no set holds nothing, so every letter of it is
// marked, while a letter that a zone's own set holds is not.
TEST(VoteCharacterSets, ALetterOutsideItsZonesSetsIsMarked) {
  StartedLibrary library;
  CPage page;
  LANG_ENA english = {};
  english[LANG_ENG] = 1;
  ASSERT_EQ(ChrPageSetLanguages(page, english, LanguageLevel::kRecognition, REC_OK), REC_OK);
  ASSERT_EQ(ChrPageSetZoneCharset(page, 1), REC_OK);
  for (const unsigned mask : {0u, 1u}) {
    for (int i = page.OCRZoneCount() - 1; i >= 0; --i) page.DeleteOCRZone(i);
    CZone zone;
    zone.rect = {0, 0, 100, 100};
    zone.charSetMask = mask;
    ASSERT_TRUE(page.InsertOCRZone(0, zone));
    CVoteRes res;
    res.SetPage(&page);
    CVoteObj obj;
    obj.letter.zone = 0;
    res.Append(obj, u"a", 1);
    markCharacterSets(&res);
    EXPECT_EQ((res.GetObj(0).letter.charInfo & kVoteFontCopied) != 0, mask == 0) << "zone sets " << mask;
  }
}

}  // namespace
}  // namespace velmora::test

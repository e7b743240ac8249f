/*
 * Checks how anchor texts are searched for among the letters of a page, exactly, with errors or by
 * pattern. The tests lay out letters, turn them into runs and hand these to SearchAnchor, which
 * stores its hits as the anchor's candidates and returns their number. LocateAnchors goes one step
 * further and uses a found anchor to predict where the next one lies. The anchors point into the
 * fixture's letters and runs, so letters have to be laid out before an anchor is made. The last
 * tests cover the splitting into words and runs that the search builds on.
 */
#include "forms/match/anchor_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/forms/matching_tunables.h"
#include "page/anchors/anchor_data.h"
#include "tests/forms/template_fixture.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

using testing_forms::TemplateBuilder;
using testing_forms::TextAnchorZone;

// An A4 page at 300 dpi.
constexpr SearchImage kImage = {{2480, 3508}, {300, 300}};

// Each character is 10 pixels wide and the line gets a closing blank, so character i starts at x +
// 10 * i. The expected edges in the tests follow from this.
void AddLine(std::vector<LETTER>& letters, std::u16string_view text, int x, int y) {
  testing_forms::AddLetterLine(letters, text, x, y);
}

class AnchorSearchTest : public ::testing::Test {
 protected:
  // Earlier templates are dropped first, so index 0, which Search passes, is the template made
  // last.
  void UseTemplate(std::u16string_view text, RefPointRule rule, RECT rect = {300, 100, 370, 120}) {
    collection.templates.clear();
    const CFormTemplate tmpl = TemplateBuilder().Add(TextAnchorZone(rect, text, AT_POSITIONAL, rule)).Build();
    collection.AddTemplate(&tmpl, true);
  }

  // Rebuilds the runs and gives the anchor pointers to them and to the letters. Adding letters
  // afterwards could move the vector's storage and leave the anchor pointing at freed memory.
  CMatchAnchor Anchor(std::u16string text, RECT rect,
                      SIZE drift = {CMatchAnchor::kUnlimitedDrift, CMatchAnchor::kUnlimitedDrift}) {
    runs = BuildLetterRuns(letters, false);
    return CMatchAnchor(std::move(text), rect, 0, CRecWord::kNoIndex, 0, 0.0, 1.0, &runs, letters.data(), drift,
                        nullptr);
  }

  int Search(CMatchAnchor& anchor, bool strict) {
    return SearchAnchor(kImage, anchor, runs, {0, 0, kImage.size.cx, kImage.size.cy}, true, strict, collection, 0);
  }

  test::StartedLibrary library{1};
  CFormTemplateCollection collection;
  std::vector<LETTER> letters;
  std::vector<LetterRun> runs;
};

TEST_F(AnchorSearchTest, BlankLettersBetweenTheCharactersCostNothing) {
  UseTemplate(u"Invoice", RefPointRule::kCentre);
  AddLine(letters, u"Our I n v o i c e here", 200, 100);
  CMatchAnchor anchor = Anchor(u"Invoice", {300, 100, 370, 120});
  ASSERT_EQ(Search(anchor, true), 1);
  // The hit keeps its blanks in the text, but they are not counted as errors. "I" is character 4
  // of the line, so the left edge is 200 + 40, and 13 characters reach to 370.
  EXPECT_EQ(anchor.candidates[0].text, u"I n v o i c e");
  EXPECT_DOUBLE_EQ(anchor.candidates[0].textQuality, 1.0);
  EXPECT_EQ(anchor.candidates[0].rect.left, 240);
  EXPECT_EQ(anchor.candidates[0].rect.right, 370);
}

// "In" is missing on the left. The hit is kept for the centre and the top right corner, but not
// when the top left corner is the reference point, as that corner lies in the missing part.
TEST_F(AnchorSearchTest, ARunThatStartsInsideTheTextIsWidenedAndJudgedByTheAnchorsPlace) {
  const struct {
    RefPointRule rule;
    bool kept;
  } cases[] = {{RefPointRule::kCentre, true}, {RefPointRule::kTopRight, true}, {RefPointRule::kTopLeft, false}};
  for (const auto& test : cases) {
    SCOPED_TRACE(static_cast<int>(test.rule));
    UseTemplate(u"Invoice", test.rule);
    letters.clear();
    AddLine(letters, u"voice", 500, 100);
    CMatchAnchor anchor = Anchor(u"Invoice", {300, 100, 370, 120});
    ASSERT_EQ(Search(anchor, true), test.kept ? 1 : 0);
    if (!test.kept) continue;
    const CRecWord& word = anchor.candidates[0];
    EXPECT_EQ(word.text, u"voice");
    // Two of the seven letters are missing, which leaves 5 / 7.
    EXPECT_DOUBLE_EQ(word.textQuality, 5.0 / 7.0);
    EXPECT_EQ(word.rect.left, 500 - 2 * 10);  // two missing letters of the template's average width
    EXPECT_EQ(word.rect.right, 550);
  }
}

TEST_F(AnchorSearchTest, AHitThatStartsBeforeTheAreaBeginsAtTheAreasFirstLetterEvenABlank) {
  // "In" lies left of the area, so the area's letters start with the blank after it; the hit, with two errors,
  // starts at "In". It misses two letters on the left, which a centred anchor allows.
  UseTemplate(u"Invoice", RefPointRule::kCentre);
  AddLine(letters, u"In vo1c3", 500, 100);
  CMatchAnchor anchor = Anchor(u"Invoice", {300, 100, 370, 120});
  // The area starts at 520, where the blank after "In" stands. The word's left edge is moved back
  // by the two letters cut off, and the last letter ends at 580.
  ASSERT_EQ(SearchAnchor(kImage, anchor, runs, {520, 0, kImage.size.cx, kImage.size.cy}, false, true, collection, 0),
            1);
  const CRecWord& word = anchor.candidates[0];
  EXPECT_EQ(word.text, u" vo1c3");
  EXPECT_DOUBLE_EQ(word.textQuality, 5.0 / 7.0);
  EXPECT_EQ(word.rect.left, 520 - 2 * 10);
  EXPECT_EQ(word.rect.right, 580);
}

// The budget is the number of errors a hit may have. A text of one character gets none and must
// match exactly, and long texts stop at 5.
TEST_F(AnchorSearchTest, TheErrorBudgetFollowsTheLengthUpToItsCap) {
  EXPECT_EQ(AnchorErrorBudget(8), 2);
  EXPECT_EQ(AnchorErrorBudget(40), 5);
  EXPECT_EQ(AnchorErrorBudget(2), 1);
  EXPECT_EQ(AnchorErrorBudget(1), 0);
}

TEST_F(AnchorSearchTest, NearMissesAreFoundAndFarOnesAreNot) {
  UseTemplate(u"Customer", RefPointRule::kCentre);
  AddLine(letters, u"Cuztomer", 100, 100);   // one change
  AddLine(letters, u"Cstomer", 100, 200);    // one missing
  AddLine(letters, u"Custommer", 100, 300);  // one extra
  AddLine(letters, u"Cusxoxex", 100, 400);   // three changes
  CMatchAnchor anchor = Anchor(u"Customer", {100, 100, 180, 120});
  // Eight letters allow two errors, so the line with three is dropped. A changed, a missing and an
  // extra letter each cost one error of the anchor's eight, hence 7 / 8 for all three hits.
  ASSERT_EQ(Search(anchor, false), 3);
  for (const CRecWord& word : anchor.candidates) EXPECT_DOUBLE_EQ(word.textQuality, 7.0 / 8.0);
  // Candidates keep the order of the lines on the page.
  EXPECT_EQ(anchor.candidates[2].rect.top, 300);
}

TEST_F(AnchorSearchTest, KeepsTwentyCandidates) {
  UseTemplate(u"Total", RefPointRule::kCentre);
  // One line more than the limit. The returned number is that of the candidates kept, not of the
  // matches on the page.
  for (int line = 0; line < 21; ++line) AddLine(letters, u"Total", 100, 100 + 30 * line);
  CMatchAnchor anchor = Anchor(u"Total", {100, 100, 150, 120});
  EXPECT_EQ(Search(anchor, false), 20);
}

TEST_F(AnchorSearchTest, ABarcodeAfterAnotherBarcodeIsFound) {
  UseTemplate(u"4711", RefPointRule::kCentre);
  AddLine(letters, u"1234", 100, 100);
  // The flag goes on the closing blank, the last letter of the line, and ends the first barcode
  // there.
  letters.back().layout |= POS_PARA_END;
  AddLine(letters, u"4711", 100, 200);
  letters.back().layout |= POS_PARA_END;
  CMatchAnchor anchor = Anchor(u"4711", {100, 200, 140, 220});
  PatternPtr pattern;
  // The second group is the hit and the first takes up what stands before it, so the candidate's
  // text is "4711" alone.
  ASSERT_EQ(CompileAnchorPattern(u"(.*)(47[0-9]+).*", &pattern), REC_OK);
  // regExp is a plain pointer, so the PatternPtr has to stay alive until the search is done.
  anchor.regExp = pattern.get();
  anchor.isBarcode = true;
  ASSERT_EQ(Search(anchor, false), 1);
  EXPECT_EQ(anchor.candidates[0].text, u"4711");
  EXPECT_EQ(anchor.candidates[0].rect.top, 200);
}

TEST_F(AnchorSearchTest, APatternFindsEveryHitOfARun) {
  UseTemplate(u"No.", RefPointRule::kCentre);
  AddLine(letters, u"A12 B34 C56", 100, 100);
  CMatchAnchor anchor = Anchor(u"No.", {100, 100, 130, 120});
  PatternPtr pattern;
  // The lazy first group makes the search stop at the nearest pair of digits. A greedy one would
  // run on to "56" first and pass over the others.
  ASSERT_EQ(CompileAnchorPattern(u"(.*?)([0-9][0-9]).*", &pattern), REC_OK);
  anchor.regExp = pattern.get();
  ASSERT_EQ(Search(anchor, false), 3);
  EXPECT_EQ(anchor.candidates[0].text, u"12");
  EXPECT_EQ(anchor.candidates[1].text, u"34");
  EXPECT_EQ(anchor.candidates[2].text, u"56");
}

TEST_F(AnchorSearchTest, LocatingPredictsTheNextAnchorFromTheFirst) {
  const CFormTemplate tmpl =
      TemplateBuilder()
          .Add(TextAnchorZone({100, 100, 170, 120}, u"Invoice", AT_POSITIONAL, RefPointRule::kTopLeft))
          .Add(TextAnchorZone({100, 1000, 150, 1020}, u"Total", AT_POSITIONAL, RefPointRule::kTopLeft))
          .Build();
  collection.AddTemplate(&tmpl, true);
  // The page is moved 300 pixels down: the second anchor's drift alone would miss it, the first anchor's shift not.
  AddLine(letters, u"Invoice", 100, 400);
  AddLine(letters, u"Total", 100, 1300);
  AddLine(letters, u"Total", 100, 1000);  // a decoy at the template's place, outside the predicted window
  runs = BuildLetterRuns(letters, false);
  std::vector<CMatchAnchor> anchors;
  // The anchors are listed in the reverse of their template order, so the search can't depend on
  // the order of the vector. With a drift of 100, "Total" may lie between 900 and 1100, which
  // takes in the decoy but not the true place at 1300.
  anchors.emplace_back(u"Total", RECT{100, 1000, 150, 1020}, 0, CRecWord::kNoIndex, 1, 0.0, 1.0, &runs, letters.data(),
                       SIZE{100, 100}, nullptr);
  anchors.emplace_back(u"Invoice", RECT{100, 100, 170, 120}, 0, CRecWord::kNoIndex, 0, 0.0, 1.0, &runs, letters.data(),
                       SIZE{100, 400}, nullptr);
  // "Invoice" is found at 400 instead of 100, within its drift of 400. That shift of 300 moves the
  // expected place of "Total" from 1000 to 1300.
  LocateAnchors(kImage, anchors, collection, 0);
  ASSERT_EQ(anchors.size(), 2u);
  for (const CMatchAnchor& anchor : anchors) {
    SCOPED_TRACE(std::string(anchor.text.begin(), anchor.text.end()));
    ASSERT_EQ(anchor.candidateCount, 1);
  }
  // The vector may come back in another order, so the anchor is picked by its index in the
  // template.
  const CMatchAnchor& total = anchors[0].anchorIndex == 1 ? anchors[0] : anchors[1];
  EXPECT_EQ(total.candidates[0].rect.top, 1300);
}

TEST(LetterWords, AWordEndsAtAWordEndFlagOrBeforeABlank) {
  std::vector<LETTER> letters;
  AddLine(letters, u"ab cd", 0, 0);
  // The flag ends a word after "a" although no blank follows, so "ab" falls into two words.
  letters[0].layout |= POS_WORD_END;
  const std::vector<CRecWord> words = BuildLetterWords(letters);
  ASSERT_EQ(words.size(), 3u) << "the closing blank makes no word";
  EXPECT_EQ(words[0].text, u"a");
  EXPECT_EQ(words[1].text, u"b");
  EXPECT_EQ(words[2].text, u"cd");
  EXPECT_EQ(words[2].rect.left, 30);
  EXPECT_EQ(words[2].rect.right, 50);
}

TEST(LetterRuns, ClippingKeepsTheStretchesInsideTheArea) {
  std::vector<LETTER> letters;
  AddLine(letters, u"abcdef", 0, 0);
  const std::vector<LetterRun> runs = BuildLetterRuns(letters, false);
  ASSERT_EQ(runs.size(), 1u);
  // Six letters and the closing blank.
  EXPECT_EQ(runs[0].count, 7);
  // The area from 10 to 40 holds the letters b, c and d. Both ends of a run are inclusive, so it
  // goes from 1 to 3.
  const std::vector<LetterRun> clipped = ClipRuns(letters.data(), runs, {10, 0, 40, 20}, false);
  ASSERT_EQ(clipped.size(), 1u);
  EXPECT_EQ(clipped[0].first, 1);
  EXPECT_EQ(clipped[0].last, 3);
  // With the last argument true, a run that touches the area is kept whole instead of being cut.
  EXPECT_EQ(ClipRuns(letters.data(), runs, {10, 0, 40, 20}, true)[0].count, 7);
}

}  // namespace
}  // namespace velmora

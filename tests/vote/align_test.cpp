/*
 * Tests the linking of two readings object by object and what is built on those links. Syncronize
 * pairs objects whose boxes overlap, Differ then marks where the pairs disagree, and the views cut
 * the result into runs of same and different objects. One test compares the links of long random
 * lines with a plain search over every pair. Others cover the word readings gathered from aligned
 * results, the table that caches synchronisations, and the rebuilding of links after objections
 * were applied. Positions and widths in the short readings are chosen so that the expected links
 * can be worked out by hand.
 */
#include <gmock/gmock.h>
#include <velmora/languages.h>

#include <algorithm>
#include <memory>
#include <random>
#include <span>
#include <string_view>
#include <vector>

#include "geometry/rect.h"
#include "support/memory.h"
#include "tests/support/library.h"
#include "tests/vote/vote_fixture.h"
#include "vote/agents/vote_agent.h"
#include "vote/align/merge_views.h"
#include "vote/align/synch_manager.h"
#include "vote/align/vote_sync.h"
#include "vote/decider/resync.h"
#include "vote/vote_steps.h"

namespace velmora::test {
namespace {

using ::testing::ElementsAre;

std::vector<int> Partners(const CVSyncArray& links, int i) {
  const auto partners = links.Partners(i);
  return {partners.begin(), partners.end()};
}

// Differ works on the links that Syncronize makes, so the order is fixed. The synchronisation
// refers to a and b by address, and both must outlive what is returned.
std::unique_ptr<CVoteSync> Marked(const CVoteRes& a, const CVoteRes& b) {
  auto sync = std::make_unique<CVoteSync>();
  sync->Syncronize(&a, &b);
  sync->Differ();
  return sync;
}

TEST(VoteSync, IdenticalResultsLinkOneToOneWithoutDifferences) {
  LetterLines lines;
  lines.Line(u"the quick fox").Line(u"jumps", 100, 200);
  CVoteRes a;
  a.readLetters(lines.Letters());
  CVoteRes b(a);
  const auto sync = Marked(a, b);
  for (int i = 0; i < a.GetCount(); ++i) {
    if (a.GetObj(i).Width() == 0) {
      EXPECT_EQ(sync->GetLinksA()->PartnerCount(i), 0);  // line-end spaces link to nothing
      continue;
    }
    EXPECT_THAT(Partners(*sync->GetLinksA(), i), ElementsAre(i));
    EXPECT_EQ(sync->GetLinksA()->Flags(i) & ~(DIFF_UNLINKED | DIFF_REGION | DIFF_WORDREGION), 0u) << i;
  }
  // The two line-end spaces face each other and lose their unlinked mark.
  EXPECT_FALSE(sync->GetLinksA()->Has(13, DIFF_UNLINKED));
  CGetVSync& view = *sync;
  EXPECT_FALSE(view.HasDifferences());
  EXPECT_EQ(view.GetBoundsCount(), 4);
  int k = 0;
  EXPECT_FALSE(view.GetDiffOr(~0u, k));
  EXPECT_EQ(k, 1);
  int count = 0;
  EXPECT_EQ(view.GetSame(0, a, count), 0);
  EXPECT_EQ(count, a.GetCount());
}

TEST(VoteSync, MarksTheKindsOfDifference) {
  // "rn" as one object against "r" and "n": one object with two partners, no text difference, a region.
  {
    const CVoteRes a = Make({{u"rn", 100, 20, true}});
    const CVoteRes b = Make({{u"r", 100, 9}, {u"n", 111, 9, true}});
    const auto sync = Marked(a, b);
    // A's object spans 100 to 120 and covers both r, 100 to 109, and n, 111 to 120. Joined, their
    // texts equal its own, which is why no text difference appears.
    EXPECT_THAT(Partners(*sync->GetLinksA(), 0), ElementsAre(0, 1));
    EXPECT_FALSE(sync->GetLinksA()->Has(0, DIFF_TEXT));
    EXPECT_TRUE(sync->GetLinksA()->Has(0, DIFF_REGION));
    EXPECT_TRUE(sync->GetLinksB()->Has(0, DIFF_REGION));
    EXPECT_TRUE(sync->GetLinksB()->Has(1, DIFF_REGION));
  }
  // "cl" against "d": a text difference on both sides.
  {
    const CVoteRes a = Make({{u"cl", 100, 20, true}});
    const CVoteRes b = Make({{u"d", 100, 20, true}});
    const auto sync = Marked(a, b);
    EXPECT_TRUE(sync->GetLinksA()->Has(0, DIFF_TEXT));
    EXPECT_TRUE(sync->GetLinksB()->Has(0, DIFF_TEXT));
  }
  // A word end that the partner lacks.
  {
    const CVoteRes a = Make({{u"a", 100, 20, true}, {u"b", 130, 20, true}});
    const CVoteRes b = Make({{u"a", 100, 20}, {u"b", 130, 20, true}});
    const auto sync = Marked(a, b);
    EXPECT_FALSE(sync->GetLinksA()->Has(0, DIFF_TEXT));
    EXPECT_TRUE(sync->GetLinksA()->Has(0, DIFF_WORDEND));
    EXPECT_TRUE(sync->GetLinksB()->Has(0, DIFF_WORDEND));
    EXPECT_TRUE(sync->GetLinksB()->Has(0, DIFF_REGION));
  }
  // An object without partner.
  {
    const CVoteRes a = Make({{u"a", 100, 20}, {u".", 300, 5, true}});
    const CVoteRes b = Make({{u"a", 100, 20, true}});
    const auto sync = Marked(a, b);
    // Both bits are masked but one is expected: an object without partner has no text to differ
    // from.
    EXPECT_EQ(sync->GetLinksA()->Flags(1) & (DIFF_UNLINKED | DIFF_TEXT), DIFF_UNLINKED);
  }
}

TEST(VoteSync, LinksAWideObjectToTheNarrowOnesUnderIt) {
  const CVoteRes a = Make({{u"mm", 100, 60, true}});
  const CVoteRes b = Make({{u"n", 140, 18}, {u"n", 100, 18}, {u"n", 120, 18, true}});
  CVoteSync sync;
  sync.Syncronize(&a, &b);
  // B's objects are listed at 140, 100 and 120; sorted by left edge their indexes are 1, 2, 0.
  EXPECT_THAT(Partners(*sync.GetLinksA(), 0), ElementsAre(1, 2, 0));  // by left edge
  for (int j = 0; j < 3; ++j) EXPECT_THAT(Partners(*sync.GetLinksB(), j), ElementsAre(0));
  int count = -1;
  EXPECT_EQ(sync.GetSyncPairs(0, 3, &a, count), 0);
  EXPECT_EQ(count, 0);
}

TEST(VoteSync, OverlapTests) {
  // The boxes share an area of 6, all of the second box but under a third of the first, and that
  // is enough for this test.
  EXPECT_TRUE(CVoteSync::is_overlapped({0, 0, 2, 10}, {0, 2, 2, 5}));
  // Moved by 6 the boxes share 40 of 100, moved by 5 exactly 50, so half counts as overlapped. The
  // box without area fails.
  EXPECT_FALSE(CVoteSync::is_half_area_overlapped({0, 0, 10, 10}, {6, 0, 16, 10}));
  EXPECT_TRUE(CVoteSync::is_half_area_overlapped({0, 0, 10, 10}, {5, 0, 15, 10}));
  EXPECT_FALSE(CVoteSync::is_half_area_overlapped({0, 0, 0, 10}, {0, 0, 10, 10}));
}

// Long lines of jittered, sometimes wide or empty objects in two zones, as two engines give them; with an even seed the
// objects are partly out of order.
CVoteRes LongLines(unsigned seed) {
  // The standard fixes the output of mt19937, and the remainders are taken without a distribution,
  // so a seed stands for the same lines on every platform.
  std::mt19937 random(seed);
  CVoteRes res;
  for (int line = 0; line < 3; ++line) {
    int x = 50;
    for (int k = 0; k < 70; ++k) {
      const bool space = random() % 5 == 0;
      // About one object in 13 is 150 to 349 wide and reaches across many neighbours; the others
      // are 0 to 23 wide, 0 being the empty ones.
      const int width = random() % 13 == 0 ? 150 + static_cast<int>(random() % 200) : static_cast<int>(random() % 24);
      const int left = seed % 2 ? x : std::max(1, x - static_cast<int>(random() % 30));  // odd seeds keep the order
      const int top = 100 + 45 * line + static_cast<int>(random() % 9);
      const uint16_t flags = k == 69 ? POS_LINE_END | POS_WORD_END : POS_WORD_END;
      res.Append(left, top, width, 30, top + 30, space ? u" " : u"x", 1, static_cast<int>(random() % 7 == 0), 0, 0, 30,
                 0, flags, 0);
      x += 4 + static_cast<int>(random() % 12);
    }
  }
  return res;
}

// The line of each object, and the box of each line.
struct Lines {
  explicit Lines(const CVoteRes& res) {
    for (int i = 0; i < res.GetCount(); ++i) {
      // A box is opened by the first object after a line end, not by the line end itself, so no
      // empty box is left over when the reading stops. Its extreme start values give way to the
      // first rectangle in min and max.
      if (boxes.size() == static_cast<size_t>(lines)) boxes.emplace_back(UINT32_MAX, UINT32_MAX, 0, 0);
      const CVRect r = res.GetObj(i).Rect();
      CVRect& box = boxes.back();
      box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
             std::max(box.bottom, r.bottom)};
      of.push_back(lines);
      // Counted after the object is stored: the object that ends a line still belongs to it.
      lines += res.GetObj(i).EndsLine();
    }
  }
  int lines = 0;
  std::vector<int> of;
  std::vector<CVRect> boxes;
};

// The partners of own's object k found by testing it against every object of the lines that meet its own line.
std::vector<int> PartnersByEveryPair(const CVoteRes& own, const CVoteRes& other, int k, OverlapTest test) {
  const Lines ownLines(own);
  const Lines otherLines(other);
  const CVRect r = own.GetObj(k).Rect();
  std::vector<int> partners;
  for (int j = 0; j < other.GetCount(); ++j) {
    CVRect cut;
    const CVRect c = other.GetObj(j).Rect();
    if (!cut.Intersect(ownLines.boxes[ownLines.of[k]], otherLines.boxes[otherLines.of[j]])) continue;
    // The boxes must share some width besides passing the test, which also rules out objects of
    // width 0.
    if (std::max(r.left, c.left) >= std::min(r.right, c.right) || !test(r, c)) continue;
    if (own.GetObj(k).Zone() == other.GetObj(j).Zone()) {
      partners.push_back(j);
    } else if (own.IsSingleSpace(k) == other.IsSingleSpace(j)) {
      // Across zones a space pairs only with a space and other text only with other text; for
      // spaces the shared area must exceed 80 % of the larger box.
      const bool covered = cut.Intersect(r, c) && cut.Area() * 100 > 80 * std::max(r.Area(), c.Area());
      if (!own.IsSingleSpace(k) || covered) partners.push_back(j);
    }
  }
  // The sort is stable, so partners with the same left edge stay in index order, as the links
  // under test must have them.
  std::stable_sort(partners.begin(), partners.end(),
                   [&](int x, int y) { return other.GetObj(x).Left() < other.GetObj(y).Left(); });
  return partners;
}

TEST(VoteSync, LongLinesLinkAsEveryPairTestedInTurnWould) {
  for (const OverlapTest test : {&CVoteSync::is_half_area_overlapped, &CVoteSync::is_overlapped}) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
      const CVoteRes a = LongLines(seed);
      // Adding 100 keeps the seed odd or even, so both readings are in order or both are partly
      // shuffled.
      const CVoteRes b = LongLines(seed + 100);
      CVoteSync sync;
      sync.SetOverlapTest(test);
      // The second round fails if links from the first are left behind.
      for (int round = 0; round < 2; ++round) {  // a second alignment by the same synchronisation
        sync.Syncronize(&a, &b);
        for (int k = 0; k < a.GetCount(); ++k)
          ASSERT_EQ(Partners(*sync.GetLinksA(), k), PartnersByEveryPair(a, b, k, test)) << seed << " A " << k;
        for (int k = 0; k < b.GetCount(); ++k)
          ASSERT_EQ(Partners(*sync.GetLinksB(), k), PartnersByEveryPair(b, a, k, test)) << seed << " B " << k;
      }
    }
  }
}

TEST(VoteSync, SpacesOfDifferentZonesLinkOnlyWhenTheyCoverEachOther) {
  CVoteRes a = Make({{u"a", 100, 20, true}, {u" ", 120, 20}, {u"b", 140, 20, true}});
  CVoteRes b = Make({{u"a", 100, 20, true}, {u" ", 125, 20}, {u"b", 140, 20, true}});
  b.GetObj(1).letter.zone = 1;
  {
    CVoteSync sync;
    sync.Syncronize(&a, &b);
    EXPECT_EQ(sync.GetLinksA()->PartnerCount(1), 0);  // 75 % is not enough
  }
  // With the space at 121 to 141 the two share 19 of 20, or 95 %, up from 15 of 20.
  b.GetObj(1).letter.left = 121;
  CVoteSync sync;
  sync.Syncronize(&a, &b);
  EXPECT_EQ(sync.GetLinksA()->PartnerCount(1), 1);
}

TEST(VoteSync, ViewsCutDifferencesAtObjectsAndWords) {
  LetterLines one;
  one.Line(u"one two six");
  LetterLines other;
  other.Line(u"one twa six");
  CVoteRes a;
  a.readLetters(one.Letters());
  CVoteRes b;
  b.readLetters(other.Letters());
  const auto sync = Marked(a, b);
  CGetVSync& objects = *sync;
  ASSERT_EQ(objects.GetRunCount(), 2);
  int count = 0;
  // The readings differ at object 6, the o of two. Run 0 is what agrees up to there plus this
  // difference; run 1 starts with the agreeing rest at 7.
  EXPECT_EQ(objects.GetDiff(0, a, count), 6);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(objects.GetSame(1, b, count), 7);
  EXPECT_EQ(count, b.GetCount() - 7);
  CGetVWSync& words = *sync;
  // The word view widens the same difference to the whole word, objects 4 to 6.
  EXPECT_EQ(words.GetDiff(0, a, count), 4);
  EXPECT_EQ(count, 3);
  int k = 0;
  EXPECT_TRUE(words.GetDiffOr(DIFF_TEXT, k));
  EXPECT_EQ(k, 0);
  k = 0;
  EXPECT_FALSE(words.GetDiffAnd(DIFF_ORDER | DIFF_MULTI, k));

  // A copy holds the same records in storage of its own, no larger than they need.
  const CGetVWSync copy = words;
  EXPECT_EQ(copy.GetSync(), sync.get());
  ASSERT_EQ(copy.GetBoundsCount(), words.GetBoundsCount());
  EXPECT_EQ(copy.Bounds().GetCapacity(), copy.Bounds().GetSize());
  EXPECT_EQ(copy.Kinds().GetGrowStep(), words.Kinds().GetGrowStep());
  EXPECT_NE(copy.Bounds().GetData(), words.Bounds().GetData());
  for (int i = 0; i < copy.GetBoundsCount(); ++i) EXPECT_EQ(copy.Bounds()[i], words.Bounds()[i]) << i;
  EXPECT_EQ(copy.GetDiff(0, a, count), 4);
  EXPECT_EQ(CGetVWSync(CGetVWSync()).Bounds().GetData(), nullptr);  // an empty view copies to no storage

  CVoteRes same(a);
  const auto sameSync = Marked(a, same);
  // This view has runs for the words even where nothing differs: three words, at least three runs,
  // each with an empty difference.
  CGetWSync& wordRuns = *sameSync;
  for (int run = 0; run < wordRuns.GetRunCount(); ++run) {
    wordRuns.GetDiff(run, a, count);
    EXPECT_EQ(count, 0) << run << " of " << wordRuns.GetRunCount() << " at " << wordRuns.GetDiff(run, a, count);
  }
  EXPECT_GE(wordRuns.GetRunCount(), 3);
}

TEST(VoteSync, MarksObjectsOutOfOrder) {
  // The same letters, but A reads the last two in the opposite order.
  const CVoteRes a = Make({{u"a", 100, 20}, {u"c", 160, 20}, {u"b", 130, 20, true}});
  const CVoteRes b = Make({{u"a", 100, 20}, {u"b", 130, 20}, {u"c", 160, 20, true}});
  const auto sync = Marked(a, b);
  EXPECT_TRUE(sync->GetLinksA()->Has(1, DIFF_ORDER | DIFF_REGION));
  EXPECT_TRUE(sync->GetLinksB()->Has(2, DIFF_ORDER | DIFF_REGION));
  EXPECT_TRUE(static_cast<CGetVSync&>(*sync).HasDifferences());
}

TEST(VoteSync, AnUnlinkedObjectAfterTheLastCrossingIsNotOutOfOrder) {
  // B reads x and y the other way round; A's z, past everything B holds, faces nothing.
  const CVoteRes a = Make({{u"x", 100, 20}, {u"y", 200, 20}, {u"z", 400, 20, true}});
  const CVoteRes b = Make({{u"y", 200, 20}, {u"x", 100, 20, true}});
  const auto sync = Marked(a, b);
  const CVSyncArray& links = *sync->GetLinksA();
  EXPECT_TRUE(links.Has(1, DIFF_ORDER));
  EXPECT_TRUE(links.Has(2, DIFF_UNLINKED));
  EXPECT_FALSE(links.Has(2, DIFF_ORDER));
}

// The readings of each record of the word pre-pass, as "first/second".
std::vector<std::u16string> Readings(const WordAlternRecords& records) {
  std::vector<std::u16string> out;
  for (int r = 0; r < records.count; ++r) {
    std::u16string joined;
    for (int k = 0; k < records.records[r].count; ++k) {
      if (k > 0) joined += u'/';
      joined.append(records.records[r].readings[k].text, records.records[r].readings[k].length);
    }
    out.push_back(joined);
  }
  return out;
}

TEST(WordPrePass, GrowsAWordOnlyAsFarAsTheOtherSidesWholeWordsBringInNewLinks) {
  // B reads the end of the first word and the start of the second as one object: the first word of A ends where the
  // whole word of B that it reaches ends, so it makes a record of its own; the second word then takes in both.
  CVoteRes a = Make({{u"a", 100, 20}, {u"b", 125, 20, true}, {u" ", 150, 10}, {u"c", 165, 20}, {u"d", 190, 20, true}});
  CVoteRes b = Make({{u"a", 100, 20}, {u"bc", 125, 55, true}, {u" ", 181, 8}, {u"d", 190, 20, true}});
  CVSynchManager synchs;
  WordAlternRecords records;
  collectWordAlternatives(&records, nullptr, &synchs, &a, &b, nullptr);
  EXPECT_THAT(Readings(records), ElementsAre(u"ab/abc", u"ab cd/abc d"));
  // The records own their texts and must be released; a failed expectation above does not leave
  // the test, so this line is still reached.
  freeAlternRecords(records);
}

TEST(WordPrePass, KeepsTheFirstReadingAloneWhereTwoOfThreeAgreeOnAHungarianWord) {
  const struct {
    int language;
    std::vector<std::u16string> readings;
  } cases[] = {{0, {u"ab/xy"}}, {LANG_HUN, {u"ab"}}};
  for (const auto& c : cases) {
    ReadLine first(u"ab", kEngineSumbrak, c.language);
    ReadLine second(u"ab", kEngineLumeq, c.language);
    ReadLine third(u"xy", kEngineLumeq, c.language);
    CVSynchManager synchs;
    WordAlternRecords records;
    // Two results say ab and one xy. The agreeing pair shares one entry, so the case without the
    // Hungarian rule has two readings, not three.
    collectWordAlternatives(&records, nullptr, &synchs, &first.res, &second.res, &third.res);
    EXPECT_EQ(Readings(records), c.readings) << c.language;
    freeAlternRecords(records);
  }
}

TEST(WordPrePass, ARangeWithoutTextStillHasItsAreaAndWordEnds) {
  CVoteRes res = Make({{u"a", 100, 20}, {u"", 125, 20, true}, {u"", 150, 10}, {u"d", 190, 20, true}});
  const struct {
    int from, to;
    int length;
    RECT area;
    int wordEnds;
  } cases[] = {{1, 3, 0, {125, 100, 160, 130}, 1}, {0, 4, 2, {100, 100, 210, 130}, 1}, {2, 2, 0, {}, 0}};
  for (const auto& c : cases) {
    char16_t* text = nullptr;
    RECT area{};
    int wordEnds = -1;
    EXPECT_EQ(getRangeText(&text, &area, &wordEnds, &res, c.from, c.to), c.length) << c.from;
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text[c.length], u'\0');
    if (c.to > c.from) {
      EXPECT_TRUE(area == c.area) << c.from << ": " << area.left << "," << area.right;
    } else {
      EXPECT_GT(area.left, area.right);  // empty
    }
    EXPECT_EQ(wordEnds, c.wordEnds) << c.from;
    // The text is allocated even when it is empty, and the caller frees it.
    D_RmFree(text);
  }
}

// A reading in the library's allocator, as the records take their texts over.
char16_t* RmText(std::u16string_view text) {
  auto* copy = static_cast<char16_t*>(D_RmAlloc((text.size() + 1) * sizeof(char16_t)));
  std::copy(text.begin(), text.end(), copy);
  copy[text.size()] = 0;
  return copy;
}

TEST(WordAlternatives, TheFirstWordOfTheVotedLettersGetsTheOtherReadingsAlsoAfterLeadingSpaces) {
  const struct {
    std::u16string_view line;
    int firstLetter;
  } cases[] = {{u"ab", 0}, {u" ab", 1}, {u"  ab", 2}};
  for (const auto& c : cases) {
    LetterLines lines;
    lines.Line(c.line);
    CLetterCont& cont = lines.Letters();
    WordAlternRecords records;
    char16_t* first = RmText(u"ab");
    char16_t* second = RmText(u"xy");
    const RECT area = {100, 100, 160, 130};
    // The records take over first and second here, which is why freeAlternRecords releases them
    // and not the test. The third reading is absent: length 0 and null pointers.
    addAlternatives(&records, 2, &first, area, 2, &second, area, 0, nullptr, nullptr);
    insertWordAlternatives(&cont, records);
    EXPECT_THAT(cont.Suggestions(cont[c.firstLetter]), ElementsAre(u"xy")) << c.firstLetter;
    freeAlternRecords(records);
  }
}

TEST(SynchManager, KeepsTheMostRecentSynchronisations) {
  std::vector<CVoteRes> results(10);
  for (auto& res : results) res = Make({{u"a", 100, 20, true}});
  CVSynchManager synchs;
  CVoteSync* ab = synchs.getSynch(&results[0], &results[1], 0);
  // The same pair in the opposite order finds the same entry, while a different last argument
  // below makes one of its own.
  EXPECT_EQ(synchs.getSynch(&results[1], &results[0], 0), ab);
  CVoteSync* overlapped = synchs.getSynch(&results[0], &results[1], 1);
  EXPECT_NE(overlapped, ab);
  EXPECT_TRUE(synchs.isSynch(&results[0], &results[1], 1));
  // Seven more pairs join the two already held, nine for eight slots, so the oldest, ab, is
  // dropped.
  for (int k = 2; k < 9; ++k) synchs.getSynch(&results[0], &results[k], 0);
  EXPECT_EQ(synchs.GetUsedSlots(), 8);
  EXPECT_FALSE(synchs.isSynch(&results[0], &results[1], 0));  // evicted
  // results[0] is part of all eight, so its removal empties the table.
  synchs.deleteSynch(&results[0]);
  EXPECT_EQ(synchs.GetUsedSlots(), 0);

  CVoteSync* kept = synchs.getSynch(&results[2], &results[3], 0);
  CVoteSync stranger;
  EXPECT_EQ(synchs.unlinkSynch(&stranger), nullptr);
  // unlinkSynch hands the object back without destroying it, and from then on the caller owns it.
  // For a synchronisation the table does not hold it gives null.
  EXPECT_EQ(synchs.unlinkSynch(kept), kept);
  EXPECT_EQ(synchs.GetUsedSlots(), 0);
  delete kept;

  // Registering again what the table already holds, even in its last slot, moves it to the front and keeps it.
  for (int k = 1; k < 9; ++k) synchs.getSynch(&results[0], &results[k], 0);
  CVoteSync* oldest = const_cast<CVoteSync*>(synchs.GetSlot(CVSynchManager::kSlots - 1));
  synchs.linkSynch(oldest);
  EXPECT_EQ(synchs.GetSlot(0), oldest);
  EXPECT_EQ(synchs.GetUsedSlots(), 8);
  EXPECT_EQ(synchs.GetSlot(0)->GetA(), &results[0]);
}

TEST(SynchManager, WritesTheOtherReadingWhereTheTextsDiffer) {
  CVoteRes a = Make({{u"c", 100, 20}, {u"l", 121, 9, true}, {u"x", 200, 20, true}});
  CVoteRes b = Make({{u"d", 100, 30, true}, {u"x", 200, 20, true}});
  CVSynchManager synchs;
  synchs.getSynch(&a, &b, 0);
  synchs.associate(&a, &b);
  EXPECT_FALSE(a.GetObj(0).HasReading(0));  // its partner is shared with "l"
  EXPECT_FALSE(a.GetObj(2).HasReading(0));  // the same text
  // c and l both link to d, which spans 100 to 130. d gets their joined text, while c, which
  // shares d, gets no reading.
  ASSERT_TRUE(b.GetObj(0).HasReading(0));
  EXPECT_EQ(b.GetObj(0).Reading(0), u"cl");
}

// The synchronisation rebuilt after objections links the new results as aligning them afresh would.
TEST(Resync, LinksTheCorrectedResultsAsAFreshAlignment) {
  struct Objection {
    int first, count, sourceFirst, sourceCount;
  };
  struct Case {
    const char* name;
    std::vector<Objection> objections;
    bool applied;
  };
  const std::initializer_list<Piece> b = {{u"a", 100, 20}, {u"b", 121, 20},      {u"d", 142, 8},
                                          {u"c", 151, 5},  {u"l", 157, 5, true}, {u" ", 163, 37, true},
                                          {u"x", 200, 20}, {u"y", 221, 20},      {u"z", 242, 20, true}};
  const std::initializer_list<Piece> before = {{u"a", 100, 20},      {u"b", 121, 20},       {u"c", 142, 10},
                                               {u"l", 153, 9, true}, {u" ", 163, 37, true}, {u"x", 200, 20},
                                               {u"y", 221, 20},      {u"z", 242, 20, true}};
  // Both applied cases turn the 8 objects of before into the 9 of b: 8 - 2 + 3 in the first, 8 - 3
  // + 4 in the second, which replaces c by d and c, then l and the space by l and the space.
  const std::vector<Case> cases = {
      {"not applied", {{2, 2, 2, 3}}, false},
      {"two objects by three", {{2, 2, 2, 3}}, true},
      // The second objection takes the space after the word with it: the space's old link must not be copied.
      {"past the run's end", {{2, 1, 2, 2}, {3, 2, 4, 2}}, true},
  };
  for (const Case& c : cases) {
    const CVoteRes oldA = Make(before);
    const CVoteRes newA = Make(c.applied ? b : before);
    const CVoteRes resB = Make(b);
    CVSynchManager synchs;
    CVoteSync* old = synchs.getSynch(&oldA, &resB, 0);
    CVoteAgent agent("agent");
    agent.SetResults(const_cast<CVoteRes*>(&oldA), const_cast<CVoteRes*>(&resB), nullptr);
    for (const Objection& o : c.objections) {
      agent.AddObjection(o.first, o.count, o.sourceFirst, o.sourceCount);
      // The flag tells whether the new reading already contains the replacement. With 0 newA
      // equals the old reading, and the old links still have to fit.
      agent.Objections().Last().applied = c.applied ? 1 : 0;
    }
    CVoteSync target;
    // Both new synchronisations take the old one's overlap test; with another, objects near the
    // limit could link differently and the comparison would mean nothing.
    target.SetOverlapTest(old->GetOverlapTest());
    ASSERT_TRUE(resyncAfterObjections(&target, &newA, &resB, old, &agent, nullptr)) << c.name;
    CVoteSync fresh;
    fresh.SetOverlapTest(old->GetOverlapTest());
    fresh.Syncronize(&newA, &resB);
    fresh.Differ();
    for (int i = 0; i < newA.GetCount(); ++i)
      EXPECT_TRUE(std::ranges::equal(target.GetLinksA()->Partners(i), fresh.GetLinksA()->Partners(i)))
          << c.name << " A " << i;
    for (int i = 0; i < resB.GetCount(); ++i)
      EXPECT_TRUE(std::ranges::equal(target.GetLinksB()->Partners(i), fresh.GetLinksB()->Partners(i)))
          << c.name << " B " << i;
  }
}

}  // namespace
}  // namespace velmora::test

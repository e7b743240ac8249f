/*
 * Tests the sorting, searching and ordering rules that the merge's records rely on. Small arrays
 * derived from the sortable base class run through the quick sort and the binary search, one of
 * them counting its comparisons and one answering at random. Further tests call the comparison
 * functions for code strings and lines directly, where the sign of the result tells which side
 * comes first. The remaining ones cover prefix matching of names and the bits of the merge mode.
 */
#include "recognition/pdfmerge/merge_records.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <random>

#include "page/letters/letter.h"
#include "recognition/pdfmerge/merge_model.h"

namespace velmora::test {
namespace {

// Integers with a counter of the comparisons that the sort asked for.
class CountedInts : public iSSarray_r<int, int> {
 public:
  int compare(const int& a, const int& b) const override {
    ++comparisons;
    // The subtraction cannot overflow here, as the values in these tests lie between 0 and 999.
    return a - b;
  }
  int key_of(const int& element) const override { return element; }
  mutable int comparisons = 0;
};

TEST(MergeQuickSort, AgreesWithTheStandardSortOnManyRanges) {
  std::mt19937 random(7);
  // The sizes 16, 17 and 18 lie around the length up to which the sort uses plain selection. A
  // spread of 3 fills the larger arrays with duplicates, and the fixed seed makes each run the
  // same.
  for (int size : {0, 1, 2, 3, 16, 17, 18, 33, 100, 1000}) {
    for (int spread : {3, 1000}) {
      CountedInts ints;
      for (int i = 0; i < size; ++i) ints.items.push_back(static_cast<int>(random() % spread));
      std::vector<int> expected = ints.items;
      std::sort(expected.begin(), expected.end());
      QuickSortAll(ints);
      EXPECT_EQ(ints.items, expected) << size << " values below " << spread;
    }
  }
}

TEST(MergeQuickSort, SortsARangeOnlyAndHonoursTheCutoff) {
  CountedInts ints;
  ints.items = {9, 5, 4, 3, 2, 1, 0};
  // Both bounds are inclusive: indexes 1 to 5 are sorted, while the 9 before and the 0 after them
  // stay where they are. The last argument lowers the cutoff to 1, so that even five elements are
  // partitioned.
  QuickSortRange(ints, 1, 5, false, 1);
  EXPECT_THAT(ints.items, testing::ElementsAre(9, 1, 2, 3, 4, 5, 0));

  // Seventeen elements go to the selection at once: 16 + 15 + ... + 1 comparisons.
  CountedInts seventeen;
  for (int i = 17; i > 0; --i) seventeen.items.push_back(i);
  QuickSortAll(seventeen);
  EXPECT_TRUE(std::is_sorted(seventeen.items.begin(), seventeen.items.end()));
  EXPECT_EQ(seventeen.comparisons, 17 * 16 / 2);

  CountedInts random_pivot;
  // 37 and 101 share no factor, so the values repeat only after 101 steps: 200 elements hold 99
  // values twice and 2 values once.
  for (int i = 0; i < 200; ++i) random_pivot.items.push_back((i * 37) % 101);
  QuickSortRange(random_pivot, 0, random_pivot.size() - 1, true);
  EXPECT_TRUE(std::is_sorted(random_pivot.items.begin(), random_pivot.items.end()));
}

TEST(MergeQuickSort, StaysInsideTheRangeUnderAnOrderThatIsNoOrder) {
  // An order that answers at random: the sort must end, touch only the range, and keep every element.
  class Chaos : public iSSarray_r<int, int> {
   public:
    // Gives -1, 0 or 1 without looking at its arguments, so even the same pair may compare
    // differently the next time.
    int compare(const int&, const int&) const override { return static_cast<int>(random() % 3) - 1; }
    int key_of(const int& element) const override { return element; }
    // The checked access throws on an index outside the array, which turns a scan past the range
    // into a test failure.
    int& element(int i) override { return items.at(static_cast<size_t>(i)); }
    mutable std::mt19937 random{3};
  } chaos;
  for (int i = 0; i < 500; ++i) chaos.items.push_back(i);
  QuickSortAll(chaos);
  // The order that the sort leaves is arbitrary. Sorting a copy and finding exactly 0 to 499 shows
  // that no element was lost or doubled.
  std::vector<int> sorted = chaos.items;
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 500; ++i) EXPECT_EQ(sorted[static_cast<size_t>(i)], i);
}

TEST(MergeBinarySearch, FindsOrTellsWhereToInsert) {
  CountedInts ints;
  ints.items = {3, 5, 7};
  int insert_at = -1;
  EXPECT_EQ(BinarySearchKey(ints, 5), 1);
  EXPECT_EQ(BinarySearchKey(ints, 6, &insert_at), -1);
  // 6 belongs between the 5 at index 1 and the 7 at index 2, so it would go in at index 2.
  EXPECT_EQ(insert_at, 2);
  EXPECT_EQ(BinarySearchKey(ints, 1, &insert_at), -1);
  EXPECT_EQ(insert_at, 0);
  ints.items.clear();
  EXPECT_EQ(BinarySearchKey(ints, 1, &insert_at), -1);
  EXPECT_EQ(insert_at, 0);
}

// The code gets just a pointer and a length, so callers pass string literals, which live as long
// as the program.
ccod Code(std::u16string_view text) { return {text.data(), 0, static_cast<uint8_t>(text.size())}; }

std::unique_ptr<ccodp> Pair(std::u16string_view code, std::u16string_view rec, int occurrences) {
  auto pair = std::make_unique<ccodp>();
  pair->code = Code(code);
  pair->pdf = Code(code);
  pair->rec = Code(rec);
  // The tests read this count back through n(); the zeros themselves carry no meaning.
  pair->occ.assign(static_cast<size_t>(occurrences), 0);
  return pair;
}

TEST(CodeStrings, APrefixSortsFirstAndTiesGoByFrequency) {
  EXPECT_LT(CompareCodeStrings(u"ab", u"abc"), 0);
  EXPECT_GT(CompareCodeStrings(u"abc", u"ab"), 0);
  EXPECT_EQ(CompareCodeStrings(u"ab", u"ab"), 0);
  EXPECT_GT(CompareCodeStrings(u"\xFFFF", u"a"), 0);  // unsigned units
  // The explicit length keeps the trailing null unit in the view. It does not make the string
  // longer than "a" in this order.
  EXPECT_EQ(CompareCodeStrings(std::u16string_view(u"a\0", 2), u"a"), 0);

  ccodp_matrix_row row;
  row.codes.items.push_back(Pair(u"b", u"x", 1));
  row.codes.items.push_back(Pair(u"a", u"x", 2));
  row.codes.items.push_back(Pair(u"a", u"y", 5));
  // The row sorts by code first and puts the more frequent pair ahead among equal codes: "a" with
  // 5, "a" with 2, then "b" with 1.
  QuickSortAll(row);
  EXPECT_EQ(row.codes.items[0]->n(), 5);
  EXPECT_EQ(row.codes.items[1]->n(), 2);
  EXPECT_EQ(row.codes.items[2]->code.view(), u"b");

  QuickSortAll(row.codes);  // by code, then recognised text
  EXPECT_EQ(row.codes.items[0]->rec.view(), u"x");
  EXPECT_EQ(row.codes.items[1]->rec.view(), u"y");
  auto shorter = Pair(u"a", u"x", 1);
  auto longer = Pair(u"a", u"xy", 1);
  EXPECT_LT(CompareByCodeThenRec(*shorter, *longer), 0);
}

LETTER At(int left, int width) {
  LETTER letter = MakeLetter(u'a');
  letter.left = static_cast<uint16_t>(left);
  letter.width = static_cast<uint16_t>(width);
  return letter;
}

TEST(ZoneLines, ShareOfHeightDecidesBetweenRowAndColumnOrder) {
  const LETTER left_word[] = {At(0, 10), At(12, 10)};  // 0..22
  const LETTER right_word[] = {At(200, 10)};
  // The letters come in by reference to keep the array type. By value they would decay to a
  // pointer, for which std::end does not compile.
  const auto line = [](uint32_t top, uint32_t bottom, const auto& letters) {
    return lineparms{top, bottom, std::begin(letters), std::end(letters)};
  };
  // Touching lines are ordered by bottom, even though one ends far left of the other.
  EXPECT_LT(CompareZoneLines(line(0, 10, left_word), line(10, 20, right_word)), 0);
  EXPECT_GT(CompareZoneLines(line(10, 20, right_word), line(0, 10, left_word)), 0);
  // Sharing most of the height: left to right, whatever the bottoms.
  EXPECT_LT(CompareZoneLines(line(2, 22, left_word), line(0, 20, right_word)), 0);
  // Sharing a fifth or less: by bottom.
  EXPECT_GT(CompareZoneLines(line(16, 36, left_word), line(0, 20, right_word)), 0);
  // In between (height 22, overlap 5): the left line ends before the other starts, so by bottom; with a neighbour
  // close by, by left edge.
  const LETTER near_word[] = {At(30, 10)};
  // The overlap is 18 - 13 = 5, about 23 % of 22 and so just over a fifth. The left word ends at
  // 22, which leaves 178 pixels to the far word and 8 to the near one.
  EXPECT_GT(CompareZoneLines(line(13, 35, left_word), line(0, 18, right_word)), 0);
  EXPECT_LT(CompareZoneLines(line(13, 35, left_word), line(0, 18, near_word)), 0);
}

TEST(PdfLines, LongLinesGoByHeightShortOnesLeftToRight) {
  std::vector<LETTER> five(5, At(0, 10));
  std::vector<LETTER> two(2, At(0, 10));
  const NEONlineparms high_long{0, 100, five.data(), five.data() + 5, 10, 20};
  const NEONlineparms low_long{200, 300, five.data(), five.data() + 5, 12, 22};
  EXPECT_GT(ComparePdfLines(high_long, low_long), 0);  // the larger lower bound first
  EXPECT_LT(ComparePdfLines(low_long, high_long), 0);

  // The numbers equal those of the long pair above. Only the letter count drops from five to two,
  // and that alone turns the order round.
  const NEONlineparms left_short{0, 100, two.data(), two.data() + 2, 10, 20};
  const NEONlineparms right_short{200, 300, two.data(), two.data() + 2, 12, 22};
  EXPECT_LT(ComparePdfLines(left_short, right_short), 0);
  EXPECT_GT(ComparePdfLines(right_short, left_short), 0);

  // A vertical line is never a long line.
  std::vector<LETTER> column(5, At(0, 10));
  // Marking the first letter is enough to make the whole line count as vertical, despite its five
  // letters.
  SetLayout(column[0], POS_DIR_COLUMN);
  const NEONlineparms left_column{0, 100, column.data(), column.data() + 5, 10, 20};
  EXPECT_LT(ComparePdfLines(left_column, right_short), 0);
}

TEST(MatchAnyPrefix, AdvancesPastTheFirstPrefixThatFits) {
  std::string_view text = "Bold Italic";
  EXPECT_TRUE(match_any_prefix(text, {"black", "bold"}));
  EXPECT_EQ(text, " Italic");
  std::string_view short_text = "Bo";
  // Text shorter than a prefix does not match, and a failed call leaves the view untouched.
  EXPECT_FALSE(match_any_prefix(short_text, {"black", "bold"}));
  EXPECT_EQ(short_text, "Bo");
}

TEST(MergeModel, ModeFollowsConverterAndRecognitionMode) {
  // Always recognising adds the bits 16 and 2 to the given mode, 301 + 18 = 319. A true first
  // argument clears bit 0, which gives 318 and 300.
  EXPECT_EQ(MergeModeOf(false, 301, kPdfAlwaysRecognize).bits, 319u);
  EXPECT_EQ(MergeModeOf(false, 301, kPdfAlwaysGetText).bits, 301u);
  EXPECT_EQ(MergeModeOf(true, 301, kPdfAlwaysRecognize).bits, 318u);
  EXPECT_EQ(MergeModeOf(true, 301, kPdfAlwaysGetText).bits, 300u);
  EXPECT_EQ(CurrentMergeMode().bits, 319u);
}

}  // namespace
}  // namespace velmora::test

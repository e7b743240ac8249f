/*
 * Checks how character codes are normalised, compared and recorded when fonts are merged. The
 * first tests run in a fixture that starts the library. They feed literal strings to the
 * normaliser and the comparison predicates, covering pairs that must match and near misses that
 * must not. The later tests need no fixture: they fill a local table with code pairs, then look at
 * the order in which searching or grouping returns the records.
 */
#include "recognition/pdfmerge/code_strings.h"

#include <gtest/gtest.h>

#include "core/settings/keys/recognition.h"
#include "support/settings/setting.h"
#include "tests/support/library.h"
#include "text/normalize/hkscs_pua.h"

namespace velmora {
namespace {

class CodeStringTests : public testing::Test {
 protected:
  // The normaliser returns a length, and 0 stands for "no change", so the result pointer is read
  // only when n is positive. The text is copied out because the pointer may refer to the local
  // buffer, which dies on return.
  static std::u16string Normalised(std::u16string_view text, bool mapControls) {
    std::u16string buffer;
    const char16_t* result = nullptr;
    const int n = normalize_code_string(&result, buffer, text, mapControls, false);
    return n > 0 ? std::u16string(result, n) : u"(unchanged)";
  }

  // Declared before font, so it is constructed first and destroyed last.
  test::StartedLibrary library;
  ff font{1};
};

TEST_F(CodeStringTests, NormalisesOnlyWhatChanges) {
  EXPECT_EQ(Normalised(u"abc", false), u"(unchanged)");
  EXPECT_EQ(Normalised(u"\uFB01", false), u"fi");
  EXPECT_EQ(Normalised(u"a\uFB01b", false), u"afib");
  EXPECT_EQ(Normalised(u"\u30FB\u30FB\u30FB", false), u"...");
  EXPECT_EQ(Normalised(u"", false), u"(unchanged)");
  // The tab, 0x09, moves up by 0x2800 to U+2809, while the letters around it stay as they are.
  EXPECT_EQ(Normalised(u"a\tb", true), u"a\u2809b");
  {
    // A negative offset is not added: both 0x01 and 0x7F become the one character whose code is
    // its magnitude, 63, which is '?'.
    const ScopedSetting offset(sts_OcrMgrCodesCtrlOffset, -63);
    EXPECT_EQ(Normalised(u"\x01\x7F", true), u"??");
  }
  {
    // With an offset of zero control characters are left alone, even though mapping is requested.
    const ScopedSetting offset(sts_OcrMgrCodesCtrlOffset, 0);
    EXPECT_EQ(Normalised(u"\t", true), u"(unchanged)");
  }
}

TEST_F(CodeStringTests, HongKongPrivateUseCodesBecomeTheirCharacters) {
  // Two units are needed because a code can map beyond U+FFFF: 0xE000 gives U+20547, a surrogate
  // pair. The return value is the number of units written, 0 for a code with no mapping.
  char16_t units[2];
  // The area begins with the Big5 user-defined row FA: FA40, FA41, ...
  ASSERT_EQ(hkscs_PUAconvert_uni(0xE001, units), 1);
  EXPECT_EQ(units[0], u'\u92DB');
  ASSERT_EQ(hkscs_PUAconvert_uni(0xE000, units), 2);
  EXPECT_EQ(std::u16string(units, 2), u"\U00020547");
  EXPECT_EQ(hkscs_PUAconvert_uni(u'A', units), 0);
  std::u16string buffer;
  const char16_t* result = nullptr;
  // The last argument switches the private-use mapping on; without it the same text counts as
  // unchanged.
  EXPECT_EQ(normalize_code_string(&result, buffer, u"\uE001", false, true), 1);
  EXPECT_EQ(normalize_code_string(&result, buffer, u"\uE001", false, false), 0);
}

TEST_F(CodeStringTests, LookAlikesAndEquivalents) {
  struct Case {
    std::u16string_view x, y;
    bool lookAlike, equivalent;
  };
  // Identical texts give false for both predicates, so neither can stand in for an equality test.
  // The accent pair is equivalent without being a look-alike.
  const Case cases[] = {
      {u"0", u"O", true, true},         {u"rn", u"m", true, true},      {u"m", u"m", false, false},
      {u"\u201E", u",,", false, true},  {u"\u00E9", u"e", false, true}, {u"\u00E9", u"\u00E8", false, false},
      {u"\uFB01", u"fi", false, false}, {u"x", u"k", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(codes_lookalike(c.x, c.y), c.lookAlike) << int{c.x[0]};
    EXPECT_EQ(codes_equivalent(font, c.x, c.y), c.equivalent) << int{c.x[0]};
  }
  // The ligature pair that both predicates reject above is equal once normalised.
  EXPECT_TRUE(codes_equal_normalised(font, u"\uFB01", u"fi"));
  EXPECT_TRUE(codes_differ_by_diacritic(font, u"e", u"\u00E9", false));
  // Two different accents on one base letter do not count; the accepted pair has a bare letter on
  // one side.
  EXPECT_FALSE(codes_differ_by_diacritic(font, u"\u00E9", u"\u00E8", false));
}

TEST_F(CodeStringTests, OneInsertedUnitMatchesByAlignment) {
  const auto counted = [](std::u16string_view text, uint16_t counter) {
    // The length is narrowed to eight bits, so texts passed here must stay within 255 units.
    return ccod{text.data(), counter, static_cast<uint8_t>(text.size())};
  };
  EXPECT_TRUE(codes_match_aligned(font, counted(u"word", 1), counted(u"wo1rd", 1)));
  EXPECT_FALSE(codes_match_aligned(font, counted(u"word", 1), counted(u"wo12rd", 1)));
  // Same texts as the first, matching pair; only the differing counters make this one fail.
  EXPECT_FALSE(codes_match_aligned(font, counted(u"word", 2), counted(u"wo1rd", 1)));
  EXPECT_FALSE(codes_match_aligned(font, counted(u"word", 1), counted(u"wore", 1)));
  EXPECT_TRUE(codes_match_aligned(font, counted(u"\uFB01", 3), counted(u"fi", 3)));
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Records found by what recognition read, most frequent first; a search before the table has records builds no
// index that would hide the records added after it.
TEST(CodePairRecords, FoundByRecognisedTextAlsoWhenFirstAskedEmpty) {
  FontCodeTable table;
  const char16_t a = u'a', b = u'b', o = u'o', e = u'e';
  EXPECT_TRUE(find_codes_by_rec_text(table, {&e, 0, 1}).empty());
  add_code_pair(table, {&a, 0, 1}, {&a, 0, 1}, 0, false, {&e, 0, 1}, false);
  // Both additions land in one record, so b is counted twice and comes before a, which was added
  // earlier but seen once.
  for (const int position : {1, 2}) add_code_pair(table, {&b, 0, 1}, {&b, 0, 1}, position, false, {&e, 0, 1}, false);
  add_code_pair(table, {&o, 0, 1}, {&o, 0, 1}, 3, false, {&o, 0, 1}, false);
  const auto found = find_codes_by_rec_text(table, {&e, 0, 1});
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]->code.view(), u"b");
  EXPECT_EQ(found[1]->code.view(), u"a");
  // The search goes by recognised text: a is present as a code, but nothing was read as a.
  EXPECT_TRUE(find_codes_by_rec_text(table, {&a, 0, 1}).empty());
}

// Records seen equally often come in the order that the merge's own quicksort gives them (a selection sort on
// short rows, which is not stable): that order decides which record leads its group and its recognised text.
TEST(CodePairRecords, EquallyFrequentRecordsComeInTheMergeSortsOrder) {
  const char16_t a = u'a', b = u'b', x = u'x', y = u'y';
  // There is no terminator here, so the length of 2 has to be passed explicitly.
  const char16_t ab[] = {u'a', u'b'};
  const ccod one{&a, 0, 1}, two{ab, 0, 2}, later{&b, 0, 1}, readX{&x, 0, 1}, readY{&y, 0, 1};

  FontCodeTable table;
  add_code_pair(table, two, two, 0, false, readX, false);
  add_code_pair(table, one, one, 1, false, readX, false);
  add_code_pair(table, one, one, 2, false, readY, false);
  ccodp_matrix_row& row = table.RowOf(one);
  group_row_codes(row);
  ASSERT_EQ(row.GroupCount(), 2);
  // The reading x was added before y for the same code and is just as frequent, yet y leads: ties
  // do not keep insertion order.
  EXPECT_EQ(GroupRecords(row, 0)[0]->rec.view(), u"y");

  FontCodeTable read;
  add_code_pair(read, later, later, 0, false, readY, false);
  add_code_pair(read, one, one, 1, false, readX, false);
  add_code_pair(read, two, two, 2, false, readX, false);
  const auto found = find_codes_by_rec_text(read, readX);
  ASSERT_EQ(found.size(), 2u);
  // Again a tie: ab was added after a, but comes first.
  EXPECT_EQ(found[0]->code.view(), u"ab");
}

}  // namespace
}  // namespace velmora

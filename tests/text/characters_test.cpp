/*
 * Compares the character table and the functions around it with values written out by hand and
 * with properties that must hold for whole ranges. Single rows, codes and classes are pinned as
 * literals; lookups, partners, case mapping and the lists of cased letters are checked by walking
 * the table or the 16-bit plane. The later tests cover comparison, line bounds, Arabic shaping and
 * reversal, symbol fonts and bounded searches. No test here sets up a library object or leaves
 * anything for the next one, so each can be read and changed alone.
 */
#include <gmock/gmock.h>
#include <velmora/errors.h>

#include <map>

#include "support/unicode.h"
#include "text/characters/arabic.h"
#include "text/characters/character_table.h"
#include "text/characters/classify.h"
#include "text/search.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::Pair;

// The number in front of each row is its position in the table, and the last field is the position
// of its partner. Moving a row therefore breaks this test even when its contents stay the same.
TEST(CharacterTable, HoldsTheRowsThatEnginesAndFilesRelyOn) {
  const std::pair<int, CHR_CHAR_INFO> known[] = {
      {134,
       {0x3A41,
        {0x8E, 0xD8, 0xC4, 0, 0, 0, 0xC4, 0xC4, 0xC4, 0, 0xC4, 0, 0, 0x41, 0x80, 0x80, 0x80, 0x80},
        u'Ä',
        0x011E,
        142,
        0x0110,
        0x3A61,
        2,
        0,
        0x1C,
        300}},
      {66,
       {0x5B27,
        {0x60, 0x60, 0x91, 0, 0, 0x91, 0x91, 0x91, 0x91, 0x91, 0xA1, 0x81, 0x91, 0x27, 0xD4, 0xD4, 0xD4, 0xD4},
        u'‘',
        0x041B,
        -1,
        0,
        0x5B27,
        8,
        1,
        0x08,
        66}},
      {51,
       {0x4524,
        {0, 0, 0x80, 0, 0, 0x80, 0x80, 0x80, 0x80, 0x88, 0, 0, 0, 0x45, 0xDB},
        u'€',
        0x0448,
        226,
        0x01CB,
        0x4524,
        16,
        1,
        0x0C,
        51}},
      {498,
       {0x2090,
        {0x41, 0x41, 0, 0x90, 0x80, 0xC1, 0, 0, 0, 0, 0, 0x99, 0, 0x41},
        u'Α',
        0x0800,
        384,
        0x00A5,
        0x20A8,
        2,
        4,
        0x0C,
        531}},
      // The Romanian letters with a comma below came after the pages were numbered, and take numbers after all others.
      {416, {0x3B73, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x73}, u'ș', 0, 558, 0x022D, 0x3B53, 4, 0, 0x07, 244}},
      {293, {0x2361, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x61}, u'ẵ', 0, 0, 0x1EB5, 0x2341, 4, 0, 0x2100001C, 127}},
  };
  // Flattens a row into a tuple, which can be compared and printed in one go. A built-in array
  // cannot be compared by value, so std::to_array copies cp_bytes into a std::array first.
  const auto fields = [](const CHR_CHAR_INFO& row) {
    return std::tuple(row.code, std::to_array(row.cp_bytes), int{row.unicode}, row.wp_code, row.hyper_code, row.mv_code,
                      row.partner_code, row.type, row.script, row.size, row.partner_index);
  };
  for (const auto& [index, row] : known) EXPECT_EQ(fields(CharacterAt(index)), fields(row));
  for (const auto& [character, size] : {std::pair(u'A', 0x0Cu), {u'a', 4}, {u'g', 7}, {u',', 2}}) {
    EXPECT_EQ(ChrUGetChrInfo(character)->size, size);
  }

  // Counts the rows by type and by script. Both sets of counts add up to 661, so a new row must
  // raise one number in each list. The map keeps its keys sorted, which gives ElementsAre a fixed
  // order.
  std::map<uint32_t, int> types, scripts;
  for (const CHR_CHAR_INFO& row : CharacterRows()) {
    ++types[row.type];
    ++scripts[row.script];
  }
  EXPECT_THAT(types, ElementsAre(Pair(0, 1), Pair(1, 10), Pair(2, 248), Pair(4, 260), Pair(8, 29), Pair(16, 113)));
  EXPECT_THAT(scripts, ElementsAre(Pair(0, 342), Pair(1, 137), Pair(2, 62), Pair(4, 69), Pair(8, 51)));
}

// Partnership must lead back to the start: row 134 names 300, so row 300 must name 134. A
// character without a counterpart names itself, as row 66 does.
TEST(CharacterTable, FindsRowsByCodeAliasAndUnicode) {
  for (int index = 0; index < kCharacterCount; ++index) {
    const CHR_CHAR_INFO& row = CharacterAt(index);
    EXPECT_EQ(ChrCodeToIndex(row.code), index);
    // Compares characters and not positions, so two rows with the same unicode value would still
    // pass.
    EXPECT_EQ(ChrUGetChrInfo(row.unicode)->unicode, row.unicode);
    EXPECT_EQ(CharacterAt(row.partner_index).partner_index, index);
  }
  // The two lookups differ on purpose: I2U gives '!' for this code where qI2U gives 0, and qI2U
  // does know the two-part code for '%'.
  EXPECT_EQ(I2U(MakeCode('!')), u'!');
  EXPECT_EQ(qI2U(MakeCode('!')), 0);
  EXPECT_EQ(qI2U(MakeCode('/', 'o')), u'%');
  EXPECT_EQ(I2U(MakeCode('y', 'v')), u'ў');
  EXPECT_EQ(I2U(CHR_REJECTED_CODE), CHR_REJECTED_UNICODE);
  EXPECT_EQ(I2U(0xFFFF), CHR_MISSING_UNICODE);
  // Two different bullets share one code, so going to a code and back can change the character.
  EXPECT_EQ(U2I(u'●'), U2I(u'•'));
  EXPECT_EQ(ChrConvUnicode2Internal(u'中', nullptr), CHR_CHARACTER_ERR);
  EXPECT_EQ(ChrConvUnicode2Internal(CHR_MISSING_UNICODE, nullptr), REC_OK);
}

// Each case names a test, characters it must accept and near misses it must refuse. Some are easy
// to get wrong: '²' and '一' count as digits, the no-break space is no space, and 'Æ' is not
// accented while 'ĳ' is.
TEST(CharacterClasses, CoverTheTableAndTheOtherScripts) {
  const struct {
    bool (*test)(WCHAR);
    std::u16string_view yes, no;
  } cases[] = {
      {ChrUIsUpper, u"AÄΩЯＡ", u"aß1ẵ\uFFFD"}, {ChrUIsLower, u"aßẵａ", u"A.µ"},
      {ChrUIsPunct, u",-«。", u"a$+"},         {ChrUIsAlpha, u"aا丁א", u"٠一\u0640×"},
      {ChrUIsDigit, u"7²٣一", u"\u3260a"},     {ChrUIsSpace, u" \t\u3000", u"a\u00A0"},
      {ChrUIsAccented, u"Äĳ´^", u"AÆß中"},     {ChrUIsRotatable, u"Aー，–", u"あＡ中…"},
  };
  for (const auto& [test, yes, no] : cases) {
    for (const char16_t c : yes) EXPECT_TRUE(test(c)) << int{c};
    for (const char16_t c : no) EXPECT_FALSE(test(c)) << int{c};
  }
}

// The lists of cased letters, which the user dictionaries' expressions take, against a walk through the whole plane.
TEST(CharacterClasses, ListEveryCasedCharacterOfThePlane) {
  std::u16string upper, lower;
  for (char32_t unit = 1; unit < 0xFFFF; ++unit) {
    // Surrogate halves are not characters. The walk goes upwards, so the lists compared below must
    // be in code order as well as complete.
    if (unit >= 0xD800 && unit < 0xE000) continue;
    const auto character = static_cast<char16_t>(unit);
    if (ChrUIsUpper(character)) upper.push_back(character);
    if (ChrUIsLower(character)) lower.push_back(character);
  }
  // Without this floor, a test that refused everything and an empty list would agree.
  EXPECT_GT(upper.size(), 100u);
  EXPECT_EQ(ChrUUpperCaseLetters(), upper);
  EXPECT_EQ(ChrULowerCaseLetters(), lower);
}

TEST(CharacterClasses, CaseFollowsUnicodeButForTheTurkishI) {
  for (const CHR_CHAR_INFO& row : CharacterRows()) {
    // 'İ' follows the Turkish rule checked below, and 0xF6BF lies in the private use area, for
    // which Unicode defines no lower case.
    if (row.type != FILTER_UPPERCASE || row.unicode == u'İ' || row.unicode == 0xF6BF) continue;
    EXPECT_EQ(ChrUToLower(row.unicode), tolower_uni(row.unicode));
    EXPECT_EQ(ChrUToUpper(ChrUToLower(row.unicode)), row.unicode);
  }
  EXPECT_EQ(ChrUToLower(u'İ'), u'ı');
  EXPECT_EQ(ChrUToUpper(u'ß'), u'ß');
  EXPECT_EQ(ChrUToLower(u'Ａ'), u'ａ');
}

TEST(CharacterOrder, IsByBaseLetterThenMark) {
  // Neighbours show the rule: "abc" before "ABD" ignores case, 'e' before 'É' lets the mark decide
  // between equal letters, and 'É' before 'f' shows that a mark does not outweigh the letter.
  const std::u16string ascending[] = {u"", u"abc", u"ABD", u"e", u"É", u"f", u"ω", u"я"};
  for (size_t i = 1; i < std::size(ascending); ++i) {
    int order;
    ChrUCompIString(ascending[i - 1].c_str(), ascending[i].c_str(), &order);
    EXPECT_LT(order, 0) << i;
  }
  int order;
  ChrUCompString(u"•", u"●", &order);
  // The case-sensitive comparison yields the difference of the two units, here 0x2022 - 0x25CF =
  // -1453, although both bullets have the same code.
  EXPECT_EQ(order, u'•' - u'●');
  // The length stops the comparison before the third unit, where the strings differ.
  EXPECT_EQ(ChrUCompIMem(u"äΩx", u"Äωy", 2), 0);
}

TEST(CharacterExtent, WidensTheBoundsOfALine) {
  // Each minimum starts high and each maximum low, so the first character replaces all four.
  std::array bounds = {1000, -1000, 1000, -1000};
  const auto widen = [&](char16_t c) {
    return ChrUFindValidSublines(c, 10, 20, 40, 50, 2, &bounds[0], &bounds[1], &bounds[2], &bounds[3]);
  };
  // With a margin of 2, 'A' gives 10 - 2, 10 + 2, 40 - 2 and 40 + 2. The 'g' then moves just the
  // maxima, to 20 + 2 and 50 + 2.
  widen(u'A');
  EXPECT_THAT(bounds, ElementsAre(8, 12, 38, 42));
  widen(u'g');
  EXPECT_THAT(bounds, ElementsAre(8, 22, 38, 52));
  EXPECT_EQ(widen(u' '), API_PARAMETER_ERR);
  EXPECT_EQ(widen(u'中'), CHR_CHARACTER_ERR);
}

TEST(Arabic, TakesContextualForms) {
  // The later cases cover joining: a vowel mark does not part its neighbours, a zero-width joiner
  // forces a joined form and disappears, a non-joiner forces separate forms and disappears, and
  // between Latin letters the joiner stays.
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"\u0644\u0627", u"\uFEFB"},
      {u"\u0628\u0644\u0622", u"\uFE91\uFEF6"},
      {u"\u0628\u0628\u0628", u"\uFE91\uFE92\uFE90"},
      {u"\u0628\u0627\u0628 a", u"\uFE91\uFE8E\uFE8F a"},
      {u"\u0628\u064E\u0628\u064E", u"\uFE91\u064E\uFE90\u064E"},
      {u"\u0627\u200D\u0628", u"\uFE8D\uFE90"},
      {u"\u0628\u200C\u0628", u"\uFE8F\uFE8F"},
      {u"a\u200Db", u"a\u200Db"},
  };
  // The pair is copied because the conversion writes over its own input. Lam and alef merge into
  // one unit, so the result can be shorter, and c_str() stops at the new end.
  for (auto [text, shaped] : cases) {
    ChrConvBuffer2ArabicPresentation(text.c_str(), text.data(), CHR_TERMINATED);
    EXPECT_EQ(text.c_str(), shaped);
  }
  char16_t output[] = u"xxx";
  ChrConvBuffer2ArabicPresentation(u"\u0644\u0627", output, 2);
  // The ligature takes one unit and a terminator follows it; the 'x' after that shows that nothing
  // further was written.
  EXPECT_THAT(output, ElementsAre(0xFEFB, 0, u'x', 0));
}

TEST(Arabic, ReversalKeepsLatinWordsReadable) {
  // The order of the line is reversed, yet "abc 12" keeps its inner order, the double space moves
  // with its neighbours and the line feed stays last.
  std::u16string line = u"\u0627\u0628 abc 12  \u062A\n";
  TEST_ChrReverseArabic(line.data(), CHR_TERMINATED);
  EXPECT_EQ(line, u"\u062A  abc 12 \u0628\u0627\n");
}

TEST(Classify, GivesScriptAndClass) {
  const std::pair<uint32_t, uint32_t> cases[] = {
      {'A', 0x0411}, {'5', 0x0420},   {0xDF, 0x0411},   {0xD7, 0},        {0x17E, 0x0412},  {0x4C1, 0x0511},
      {0x1F16, 0},   {0x640, 0x2040}, {0x3002, 0x0840}, {0x30FC, 0x0910}, {0xAC00, 0x0A10}, {0x10041, 0x0411}};
  // 0x10041 gets the same word as 'A', so the bit above the low sixteen makes no difference there.
  for (const auto& [character, word] : cases) EXPECT_EQ(classifyUni(character), word) << character;
}

TEST(SymbolFonts, TellBulletsFromSymbols) {
  const char* font;
  EXPECT_EQ(ChrRecommendBulletFont(u'•', &font), 0xB7);
  EXPECT_STREQ(font, "Symbol");
  // The pointer still holds "Symbol" from the call before, so the null checked next must come from
  // this call.
  EXPECT_EQ(ChrRecommendSymbolFont(u'•', &font), 0);
  EXPECT_EQ(font, nullptr);
  EXPECT_EQ(ChrRecommendSymbolFont(u'►', &font), 0x34);
  EXPECT_STREQ(font, "Webdings");
  EXPECT_EQ(ChrConvertToFont(u'α', u"Symbol"), 0x61u);
  EXPECT_EQ(ChrConvertToFont(u'α', nullptr), 0u);
}

TEST(Search, StaysInsideTheText) {
  const char* text = "a needle";
  EXPECT_EQ(MemFindStr(text, 8, "needle"), text + 2);
  // The text has eight characters; with seven the final 'e' lies outside, and a partial match does
  // not count.
  EXPECT_EQ(MemFindStr(text, 7, "needle"), nullptr);
  const char16_t* wide = u"\ta\x7Fz\n";
  // The length of 4 leaves out the line feed at position 4, so the delete character at position 2
  // is the last one found.
  EXPECT_EQ(FindLastControlChar(wide, 4), wide + 2);
  EXPECT_EQ(FindLastControlChar(wide, 0), nullptr);
}

}  // namespace
}  // namespace velmora

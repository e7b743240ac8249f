// The small value classes of the font model, their stream form, and the style guesses they are made from.
#include <gmock/gmock.h>

#include <sstream>

#include "font/sfnt/asian_style_flags.h"
#include "font/sfnt/code_page_ranges.h"
#include "font/sfnt/panose.h"
#include "font/sfnt/style_properties.h"
#include "font/sfnt/unicode_ranges.h"
#include "font/sfnt/western_style_flags.h"

namespace velmora {
namespace {

using namespace font;

// Taking the interface lets one helper serve each value class. The bytes come back in a
// std::string, which keeps its length, so zero bytes inside a value survive the comparison.
std::string Serialized(const ISerializable& value) {
  std::ostringstream out;
  value.serialize(out);
  return out.str();
}

// T needs a default constructor, since the value is made first and filled from the stream after.
// An exception from deserialize passes straight through, which the tests of short streams rely on.
// Bytes left over after the value go unnoticed.
template <class T>
T ReadBack(const std::string& bytes) {
  std::istringstream in(bytes);
  T value;
  value.deserialize(in);
  return value;
}

// The third digit is the weight and the fourth the proportion. Weight 6 is still not bold, while 7
// is.
TEST(Panose, PropertyTestsFollowTheFamilyKind) {
  const Panose sans(2, 0x0B, 6, 4, 2, 2, 2, 2, 2, 4);
  EXPECT_TRUE(sans.isSansSerif());
  EXPECT_FALSE(sans.isSerif());
  EXPECT_TRUE(sans.isNotBold());
  EXPECT_FALSE(sans.isBold());
  EXPECT_TRUE(sans.isNotItalic());
  EXPECT_TRUE(sans.isProportional());
  EXPECT_TRUE(sans.isNotCondensed());
  EXPECT_FALSE(sans.isMonospaced());

  // A bold weight counts even when the family kind is 0.
  EXPECT_TRUE(Panose(0, 0, 7, 0, 0, 0, 0, 0, 0, 0).isBold());
  // Weights 0 and 1 answer no to both questions, so isNotBold is not the negation of isBold and a
  // caller must ask for the one it means.
  for (const uint8_t weight : {0, 1}) {
    const Panose unknown(2, 2, weight, 2, 2, 2, 2, 2, 2, 2);
    EXPECT_FALSE(unknown.isBold() || unknown.isNotBold());
  }
  // Proportion 9 is monospaced, and then the three other proportion tests are false,
  // isNotCondensed included.
  const Panose mono(2, 2, 5, 9, 2, 2, 2, 2, 2, 2);
  EXPECT_TRUE(mono.isMonospaced());
  EXPECT_FALSE(mono.isProportional() || mono.isCondensed() || mono.isNotCondensed());
  // Serif digit 14 counts neither as serif nor as sans serif.
  EXPECT_FALSE(Panose(2, 14, 5, 3, 2, 2, 2, 2, 2, 2).isSerif() || Panose(2, 14, 5, 3, 2, 2, 2, 2, 2, 2).isSansSerif());

  // With family kind 3 the second digit, 7, comes back as tool kind and old serif style, but the
  // Latin text accessor yields 0 because that reading belongs to family kind 2.
  const Panose hand(3, 7, 5, 2, 2, 2, 2, 6, 2, 2);
  EXPECT_EQ(hand.getLatinTextSerifStyle(), 0u);
  EXPECT_EQ(hand.getOldSerifStyle(), 7u);
  EXPECT_EQ(hand.getLatinSymbolAspectRatioAndContrast(), 1u);
  EXPECT_EQ(hand.getLatinHandWrittenToolKind(), 7u);
  EXPECT_TRUE(hand.isItalic());
}

TEST(Panose, InitTakesExactlyTenBytesAndSerializesThem) {
  Panose panose(2, 0x0B, 6, 4, 2, 2, 2, 2, 2, 4);
  // Nine bytes are refused before the object changes: digit 1 still reads 0x0B. Index 10 is one
  // past the last digit and yields 0 instead of failing.
  EXPECT_FALSE(panose.init(std::vector<uint8_t>(9, 7)));
  EXPECT_EQ(panose.get(1), 0x0Bu);
  EXPECT_EQ(panose.get(10), 0u);
  EXPECT_EQ(Serialized(panose), std::string("\x02\x0B\x06\x04\x02\x02\x02\x02\x02\x04", 10));
  EXPECT_EQ(ReadBack<Panose>(Serialized(panose)), panose);
}

TEST(CodePageRanges, AnswersFromTheFirstWordAndComparesBoth) {
  // Builds a word from bit numbers: {17, 18} gives 0x20000 | 0x40000 = 0x60000.
  const auto bits = [](std::initializer_list<int> numbers) {
    uint32_t word = 0;
    for (const int number : numbers) word |= 1u << number;
    return word;
  };
  // Bits 19 and 21 can stand in for each other as the Korean part, so both sets are complete.
  // Dropping bit 20, as in the next set, leaves some CJK pages but no longer all.
  EXPECT_TRUE(CodePageRanges(bits({17, 18, 19, 20}), 0).hasAllCJKCodePages());
  EXPECT_TRUE(CodePageRanges(bits({17, 18, 20, 21}), 0).hasAllCJKCodePages());
  const CodePageRanges three(bits({17, 18, 19}), 0);
  EXPECT_FALSE(three.hasAllCJKCodePages());
  EXPECT_TRUE(three.hasCJKCodePages());
  const CodePageRanges johab(bits({21}), 0);
  EXPECT_TRUE(johab.hasKoreanCodePage() && johab.hasCJKCodePages());
  EXPECT_FALSE(johab.hasJapaneseCodePage() || johab.hasSimplifiedChineseCodePage());
  // The second word has no part in the CJK answers, yet it makes two values unequal. Index 2 lies
  // past the two words and reads as 0.
  EXPECT_NE(CodePageRanges(1, 0), CodePageRanges(1, 2));
  EXPECT_EQ(CodePageRanges(1, 2).getRange(2), 0u);
  // Words are written low byte first, so 0x00020001 becomes 01 00 02 00. The explicit length 8
  // keeps the literal from ending at its first zero byte.
  EXPECT_EQ(Serialized(CodePageRanges(0x00020001, 0)), std::string("\x01\x00\x02\x00\x00\x00\x00\x00", 8));
}

TEST(ValueClasses, AStreamThatEndsInsideAValueFails) {
  const std::string three_bytes = "abc";
  EXPECT_THROW(ReadBack<CodePageRanges>(three_bytes), DeserializationException);
  EXPECT_THROW(ReadBack<AsianStyleFlags>(three_bytes), DeserializationException);
  EXPECT_THROW(ReadBack<Panose>(three_bytes), DeserializationException);
  // Four words need 16 bytes, so 15 end inside the last word. The Western flags need three bytes
  // and get two.
  EXPECT_THROW(ReadBack<UnicodeRanges>(std::string(15, '\0')), DeserializationException);
  EXPECT_THROW(ReadBack<WesternStyleFlags>(std::string(2, '\0')), DeserializationException);

  // Setting badbit beforehand makes the write fail, which must surface as an exception and not as
  // silently lost bytes.
  std::ostringstream failed;
  failed.setstate(std::ios::badbit);
  EXPECT_THROW(CodePageRanges().serialize(failed), SerializationException);
}

// The length is four bytes, low byte first: an empty text takes 4 bytes and "Arial" 4 + 5, which
// makes 13 in all. The texts follow each other without a separator, so they must be read in the
// order they were written.
TEST(ValueClasses, TextsCarryTheirLength) {
  std::ostringstream out;
  WriteText(out, "");
  WriteText(out, "Arial");
  EXPECT_EQ(out.str(), std::string("\0\0\0\0\5\0\0\0Arial", 13));
  std::istringstream in(out.str());
  EXPECT_EQ(ReadText(in), "");
  EXPECT_EQ(ReadText(in), "Arial");
  // A length longer than the stream is refused before anything is allocated.
  std::istringstream claimed(
      std::string("\xFF\xFF\xFF\x7F"
                  "ab",
                  6));
  // The length word reads 0x7FFFFFFF while two bytes follow it.
  EXPECT_THROW(ReadText(claimed), DeserializationException);
}

// getProperties returns the word as it was read, low byte first, while getStyle packs the same
// facts differently: 0x0919 comes out as 0x2F.
TEST(AsianStyleFlags, PacksTheStyleWord) {
  std::istringstream in(std::string("\x19\x09\x00\x00", 4));
  AsianStyleFlags flags;
  flags.deserialize(in);
  EXPECT_EQ(flags.getProperties(), 0x0919u);
  EXPECT_EQ(flags.getStyle(), 0x2Fu);
}

// Equality stops after the second word, so values that differ in words three and four count as
// equal.
TEST(UnicodeRanges, ComparesTheFirstTwoWords) {
  UnicodeRanges a, b;
  a.init(1, 2, 3, 4);
  b.init(1, 2, 7, 8);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.getRange(4), 0u);
  UnicodeRanges kana;
  // These bits belong to the second word, so 17, 18 and 27 are bits 49, 50 and 59 of the whole
  // set.
  kana.init(0, (1u << 17) | (1u << 18) | (1u << 27), 0, 0);
  EXPECT_TRUE(kana.hasHiragana() && kana.hasKatakana() && kana.hasKanji());
  // The fourth word is read directly because comparing the objects would not notice its loss.
  EXPECT_EQ(ReadBack<UnicodeRanges>(Serialized(a)).getRange(3), 4u);
}

TEST(WesternStyleFlags, ComeFromNamePanoseAndSelection) {
  WesternStyleFlags hand;
  hand.init(kSelectionRegular, Panose(3, 2, 5, 2, 2, 2, 2, 2, 2, 2), "");
  EXPECT_TRUE(hand.isNotItalic());
  EXPECT_TRUE(hand.isScript());
  EXPECT_EQ(hand.getPitchAndFamily() & kPitchMask, kPitchVariable);

  WesternStyleFlags unknown;
  // Without a name, PANOSE digits or selection bits the weight stays undecided, so both questions
  // are answered no.
  unknown.init(0, Panose(), "");
  EXPECT_FALSE(unknown.isBold() || unknown.isNotBold());
  EXPECT_EQ(unknown.getPitchAndFamilyForTovra(), 0x02);
}

TEST(WesternStyleFlags, PackSixFlagsAfterTheByte) {
  // serif 1, condensed 0, italic 2, bold 1, symbol 0, printed 1.
  const std::string bytes("\x22\x61\x04", 3);
  // Each flag takes two bits from the low end up. 0x61 is 01 10 00 01, which read from the right
  // gives serif 1, condensed 0, italic 2 and bold 1; 0x04 gives symbol 0 and printed 1. Value 2
  // means undecided, hence neither italic nor not italic.
  const WesternStyleFlags flags = ReadBack<WesternStyleFlags>(bytes);
  EXPECT_TRUE(flags.isSerif() && flags.isNotCondensed() && flags.isBold() && flags.isNotSymbol() && flags.isPrinted());
  EXPECT_FALSE(flags.isItalic() || flags.isNotItalic());
  EXPECT_EQ(Serialized(flags), bytes);
  // The serif flag overrides the family in the stored byte, turning 0x22 into 0x12. With a serif
  // flag of 0 the byte 0x42 stays as it is.
  EXPECT_EQ(flags.getPitchAndFamilyForTovra(), 0x12);
  EXPECT_EQ(ReadBack<WesternStyleFlags>(std::string("\x42\x00\x00", 3)).getPitchAndFamilyForTovra(), 0x42);
  EXPECT_EQ(ReadBack<WesternStyleFlags>(std::string("\x05\x00\x00", 3)).getPitchAndFamilyForTovra(), 0x00);
}

// One call and its three results. A property found in neither mask is undecided, which differs
// from being absent.
struct WesternCase {
  const char* name;
  Panose panose;
  uint16_t selection;
  unsigned properties;
  unsigned absent;
  unsigned pitchAndFamily;
};

TEST(StyleProperties, WesternPropertiesFromNamePanoseAndSelection) {
  // The rows show which source wins. Regular selection bits overrule both bold and italic in the
  // name. Regular and italic together contradict each other, so italic lands in neither mask. The
  // word in the name is matched with its case: "Foo Condensed" sets the property, "Foo condensed"
  // does not.
  const WesternCase cases[] = {
      {"", Panose(), 0, 0, kWesternFixedPitch, 0x02},
      {"", Panose(2, 2, 5, 3, 2, 2, 2, 2, 2, 2), 0, kWesternSerif,
       kWesternFixedPitch | kWesternCondensed | kWesternItalic | kWesternBold | kWesternSymbol, 0x30 | 0x02},
      {"Arial-BoldItalicMT", Panose(2, 11, 5, 3, 2, 4, 2, 2, 2, 2), kSelectionItalic | kSelectionBold,
       kWesternItalic | kWesternBold, kWesternSerif | kWesternFixedPitch | kWesternCondensed | kWesternSymbol, 0x22},
      {"Arial-BoldItalicMT", Panose(2, 11, 5, 3, 2, 4, 2, 2, 2, 2), kSelectionRegular, 0,
       kWesternSerif | kWesternFixedPitch | kWesternCondensed | kWesternItalic | kWesternBold | kWesternSymbol, 0x22},
      {"", Panose(2, 2, 5, 3, 2, 4, 2, 2, 2, 2), kSelectionRegular | kSelectionItalic, kWesternSerif,
       kWesternFixedPitch | kWesternCondensed | kWesternBold | kWesternSymbol, 0x12},
      {"Foo condensed", Panose(5, 0, 0, 0, 0, 0, 0, 0, 0, 0), 0, kWesternSymbol, kWesternFixedPitch, 0x52},
      {"Foo Condensed", Panose(4, 0, 0, 0, 0, 0, 0, 0, 0, 0), 0, kWesternCondensed, kWesternFixedPitch | kWesternSymbol,
       0x52},
  };
  for (const WesternCase& test : cases) {
    // Both outputs start with all bits set, so a call that forgot to write one of them would fail
    // the comparison.
    unsigned char pitch_and_family = 0xFF;
    unsigned short absent = 0xFFFF;
    EXPECT_EQ(calculateWesternProperties(test.name, test.panose, test.selection, pitch_and_family, absent),
              test.properties)
        << test.name;
    EXPECT_EQ(absent, test.absent) << test.name;
    EXPECT_EQ(pitch_and_family, test.pitchAndFamily) << test.name;
  }
}

TEST(StyleProperties, AsianStyleTakesTheFirstNameWithEvidence) {
  const Panose none;
  // The mask 3 keeps the serif and sans serif bits. "Gothic" in the first name already ends the
  // search, so "Serif" in the second adds nothing; inside one name "Serif" prevails over "Gothic".
  EXPECT_EQ(calculateAsianStyle("Mincho", "Gothic", "", "", none, 0, false) & 3, kAsianSerif);
  EXPECT_EQ(calculateAsianStyle("Gothic", "Serif", "", "", none, 0, false) & 3, 0);
  EXPECT_EQ(calculateAsianStyle("Serif Gothic", "", "", "", none, 0, false) & 3, kAsianSerif);
  EXPECT_EQ(calculateAsianStyle("GulimChe", "", "", "", none, 0, false), kAsianMonospaced | kAsianSansSerif);
  // The mask 0x300 keeps the pitch bits. The P before "Gothic" is all that separates the
  // proportional face from the monospaced one.
  EXPECT_EQ(calculateAsianStyle("MS PGothic", "", "", "", none, 0, false) & 0x300, kAsianProportional);
  EXPECT_EQ(calculateAsianStyle("MS Gothic", "", "", "", none, 0, false) & 0x300, kAsianMonospaced);
  // Full-width letters and an en space in the name must not hide the word for the style.
  EXPECT_EQ(calculateAsianStyle("ＭＳ\u2002明朝", "", "", "", none, 0, false), kAsianMonospaced | kAsianSerif);
  EXPECT_EQ(calculateAsianStyle("Plain", "", "", "", none, 0, false), 0);

  // Weight digit 4 makes the font light, but a bold selection bit cancels that without setting
  // another value in the two weight bits.
  const Panose light(2, 2, 4, 3, 2, 2, 2, 2, 2, 2);
  EXPECT_EQ(calculateAsianStyle("", "", "", "", light, kSelectionBold, true) & 0x0C, 0);
  EXPECT_EQ(calculateAsianStyle("", "", "", "", light, kSelectionRegular, true) & 0x0C, kAsianLight);
  EXPECT_EQ(calculateAsianStyle("", "", "", "", Panose(5, 0, 0, 0, 0, 0, 0, 0, 0, 0), 0, true) & 0x3C00, kAsianSymbol);
  EXPECT_EQ(calculateAsianStyle("", "", "", "", Panose(2, 0, 0, 0, 0, 0, 0, 0, 0, 0), 0, true) & 0x3C00,
            kAsianNotSymbol | kAsianPrinted);
}

// The word may sit inside a longer one, as in "IPAMincho", so no blank is needed before it.
TEST(StyleProperties, AsianFontWordsIgnoreAsciiCase) {
  EXPECT_TRUE(containsAsianFontNameWord("IPAMincho"));
  EXPECT_TRUE(containsAsianFontNameWord("AR PL UMing"));
  EXPECT_FALSE(containsAsianFontNameWord("DejaVu Sans"));
}

}  // namespace
}  // namespace velmora

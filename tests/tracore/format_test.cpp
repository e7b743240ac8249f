/*
 * Holds Format against snprintf for ordinary conversions, then pins its own answers for wide text
 * and wrong arguments, and checks text conversion and bounded copying.
 */
#include "support/format.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/text.h"

namespace velmora {
namespace {

template <class Value>
void ExpectAsPrintf(std::initializer_list<const char*> formats, std::initializer_list<Value> values) {
  for (const char* format : formats) {
    for (const Value value : values) {
      // The longest case, 3e200 with "%f", has 201 digits before the point and fits.
      char expected[512];
      std::snprintf(expected, sizeof expected, format, value);
      EXPECT_EQ(Format(format, value), expected) << format;
    }
  }
}

TEST(Format, AgreesWithTheCLibrary) {
  ExpectAsPrintf({"%d", "%5i|", "%-5d|", "%+05d", "%u", "%#x", "%08X", "%.3d", "100%% %o"}, {0, 7, -42, INT32_MIN});
  ExpectAsPrintf({"%f", "%.2f", "%10.3e", "%g", "%-8.1f|"}, {0.0, -1.5, 1e-9, 3e200});
  ExpectAsPrintf<const char*>({"%s", "%.2s", "%6s|", "%-6s|"}, {"", "text"});
}

TEST(Format, TakesWideTextAndSurvivesWrongArguments) {
  EXPECT_EQ(Format("%S %ls %hs %C %Iu", u"é", std::u16string(u"𝄞"), "x", u'ß', SIZE_MAX),
            "é 𝄞 x ß 18446744073709551615");
  // "%n" and a conversion without an argument come out as written.
  EXPECT_EQ(Format("%s %s %n %d", static_cast<const char*>(nullptr), 5), "(null) 5 %n %d");
  EXPECT_EQ(Format("%*d%", -3, 1), "1  %");
}

TEST(Text, ReplacesWhatIsNotUnicodeAndCopiesWithinBounds) {
  // The cut-off sequence E2 82 gives one replacement character, not two.
  EXPECT_EQ(ToUtf16("a\xC0\xE2\x82"), u"a\uFFFD\uFFFD");
  EXPECT_EQ(ToUtf8(std::u16string{0xD800, 'b'}), "\uFFFDb");
  char buffer[] = "....";
  // Size 3 leaves two characters and the terminator; the fourth byte must survive.
  EXPECT_FALSE(CopyText(buffer, 3, "abc"));
  EXPECT_EQ(std::string(buffer, 4), std::string("ab\0.", 4));
}

}  // namespace
}  // namespace velmora

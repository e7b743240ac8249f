#include <gtest/gtest.h>
#include <velmora/code_pages.h>
#include <velmora/errors.h>

#include "support/memory.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

// The answer of a text conversion to a code page: the first trouble met is the one reported, and asking for the
// lengths alone always answers that the output had no room.
TEST(Conversion, TheFirstTroubleOfATextIsItsAnswer) {
  const StartedLibrary library(INIT_CHARACTERS);
  struct Case {
    const char16_t* text;
    unsigned flags;
    bool with_output;
    RECERR expected;
  };
  const Case cases[] = {
      {u"a\xD800"
       u"b",
       CONVERT_UTF8 | CONVERT_BUFFER, true, CHR_CHARACTER_ERR},
      {u"a\xD800"
       u"b",
       CONVERT_UTF8 | CONVERT_BUFFER, false, CHR_BUFFER_ERR},
      {u"\xD800", CONVERT_UTF8 | CONVERT_CHARACTER, false, CHR_BUFFER_ERR},
      {u"\x0416"
       u"b",
       CONVERT_ANSI | CONVERT_BUFFER, true, CHR_NOTINCODEPAGE_WARN},
      {u"\x0416"
       u"b",
       CONVERT_ANSI | CONVERT_BUFFER, false, CHR_BUFFER_ERR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << static_cast<int>(c.text[0]) << " " << c.flags << " "
                                    << c.with_output);
    unsigned char* bytes = nullptr;
    size_t length = 0;
    EXPECT_EQ(kRecConvertUnicode2CodePageEx(0, reinterpret_cast<const WCHAR*>(c.text), nullptr,
                                            c.with_output ? &bytes : nullptr, &length, c.flags),
              c.expected);
    D_RmFree(bytes);
  }
}

}  // namespace
}  // namespace velmora::test

/*
 * Compares the text that the matrix dump functions write with literal strings. The functions write
 * to a C stream, so each call goes through a temporary file whose content comes back as a string.
 */
#include "recognition/pdfmerge/matrix_dump.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/text.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

// What a dump function writes, read back from a temporary file.
template <class Write>
std::string Written(Write write) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  if (!file) return {};
  write(file);
  // The stream started empty, so the position after writing is the length of the text. The rewind
  // is needed before reading, both to return to the start and because C requires a repositioning
  // between output and input.
  std::string text(static_cast<size_t>(std::ftell(file)), '\0');
  std::rewind(file);
  text.resize(std::fread(text.data(), 1, text.size(), file));
  std::fclose(file);
  return text;
}

std::string CodeString(std::u16string_view units, uint16_t counter = 0, bool withCount = false) {
  // The length is cast to eight bits, so a string given here must not exceed 255 units.
  const ccod text{units.data(), counter, static_cast<uint8_t>(units.size())};
  return Written([&](std::FILE* file) { dump_code_string(text, file, withCount, false); });
}

TEST(MatrixDump, CodeStringsShowTheirPlainFormsControlsAndDirection) {
  const test::StartedLibrary library;
  struct Case {
    std::u16string_view units;
    std::u16string expected;
  };
  const Case cases[] = {
      {u"ab", u"\"ab\""},
      {u"\uFB01", u"\"fi\""},
      {u"\t\u0085", u"\"\\x09\\x85\""},
      // Every right-to-left character has its own mark after it, also among left-to-right ones.
      {u"\u05D0", u"\"\u05D0\u200E\""},
      {u"\u05D0\u05D1", u"\"\u05D0\u200E\u05D1\u200E\""},
      {u"a\u0627", u"\"a\u0627\u200E\""},
      // A presentation form is marked once, after the letters that it stands for.
      {u"\uFEFB", u"\"\u0627\u0644\u200E\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodeString(c.units), ToUtf8(c.expected)) << ToUtf8(c.units);
  }
  EXPECT_EQ(CodeString(u"x", 7, true), "\"x\"[7]");
}

TEST(MatrixDump, HeightDistributionNamesTheClassesSeen) {
  const test::StartedLibrary library;
  ff font{1};
  // Each bit stands for one height class: bit 0 prints as "<=4", bit 3 as "9-10" and bit 31 as
  // "64<".
  font.heights = 1u << 0 | 1u << 3 | 1u << 31;
  const std::string text = Written([&](std::FILE* file) { dump_font_matrix(font, file, false); });
  // Only the first line is compared, so the rest of the dump may change freely.
  EXPECT_EQ(text.substr(0, text.find('\n')), "CHdistribution=<=4,9-10,64<");
  font.status = kFontBadRec;
  font.heights = 0;
  const std::string bad = Written([&](std::FILE* file) { dump_font_matrix(font, file, false); });
  EXPECT_EQ(bad.substr(0, bad.find('\n')), "-bad rec- CHdistribution=");
}

}  // namespace
}  // namespace velmora

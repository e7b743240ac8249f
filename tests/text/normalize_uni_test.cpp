/*
 * Checks a function that maps a 16-bit code to a sequence of replacement units. One test prints
 * the whole mapping as text and compares it line by line with the listing of a Python script, so
 * both sides must agree in format as well as in content. The other two compare logical with
 * display order and pin single results. The comparison needs a python3 that can be run by that
 * name, and follows the Unicode tables of that interpreter.
 */
#include "text/normalize/normalize_uni.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/format.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

// One line per code: the code, then the units of the replacement in logical order, all in hexadecimal.
std::string OwnMapping() {
  std::string lines;
  // The counter is wider than 16 bits, since a 16-bit one would wrap after 0xFFFF and never end
  // the loop.
  for (uint32_t code = 0; code <= 0xFFFF; ++code) {
    const char16_t* units = nullptr;
    lines += Format("%04X", code);
    // A code without a replacement returns 0, so the null pointer is never read and the line holds
    // the code alone, as "0041". 0x00BD gives "00BD 0031 002F 0032".
    for (unsigned i = 0, n = normalizeUni(&units, code, false); i < n; ++i) lines += Format(" %04X", units[i]);
    lines += '\n';
  }
  return lines;
}

// Python's own character database, with the ranges that the mapping covers and the results that it changes.
constexpr const char* kJudge = R"(
import unicodedata
ranges = [(0xA0, 0xA0), (0xB2, 0xB3), (0xB9, 0xB9), (0xBC, 0xBE), (0x132, 0x133), (0x1C4, 0x1CC), (0x1F1, 0x1F3),
          (0x2000, 0x200D), (0x2026, 0x2026), (0x205F, 0x2060), (0x2070, 0x2071), (0x2074, 0x208E),
          (0x2090, 0x209C), (0x2120, 0x2122), (0x2153, 0x217F), (0x3000, 0x3000), (0xFB00, 0xFB06),
          (0xFB50, 0xFBB1), (0xFBD3, 0xFD3D), (0xFD50, 0xFD8F), (0xFD92, 0xFDC7), (0xFDF0, 0xFDFC),
          (0xFE70, 0xFE72), (0xFE74, 0xFE74), (0xFE76, 0xFEFC), (0xFF01, 0xFFBE), (0xFFC2, 0xFFC7),
          (0xFFCA, 0xFFCF), (0xFFD2, 0xFFD7), (0xFFE0, 0xFFE6), (0xFFE8, 0xFFEE)]
mapped = {}
for first, last in ranges:
    for code in range(first, last + 1):
        fields = unicodedata.decomposition(chr(code)).split()
        units = [int(f, 16) for f in fields if not f.startswith("<")]
        if units:
            mapped[code] = units
for code in list(range(0xBC, 0xBF)) + list(range(0x2153, 0x2160)):
    mapped[code] = [0x2F if u == 0x2044 else u for u in mapped[code]]
for code in (0x2000, 0x2001, 0x200B, 0x200C, 0x200D, 0x2060, 0xFEFF):
    mapped[code] = [0x20]
mapped.update({0x207B: [0x2D], 0x208B: [0x2D], 0x2A3: [0x64, 0x7A], 0x2985: [0x28, 0x28], 0x2E28: [0x28, 0x28],
               0xFF5F: [0x28, 0x28], 0x2986: [0x29, 0x29], 0x2E29: [0x29, 0x29], 0xFF60: [0x29, 0x29],
               0x30FB: [0xB7], 0xFF65: [0xB7], 0xFB05: [0x66, 0x74]})
for code in list(range(0xFC5E, 0xFC64)) + list(range(0xFE70, 0xFE7F, 2)):
    assert mapped[code][0] == 0x20
    mapped[code] = mapped[code][1:]
for code in range(0x10000):
    print(" ".join(["%04X" % code] + ["%04X" % u for u in mapped.get(code, [])]))
)";

TEST(NormalizeUni, EqualsPythonsCharacterDatabaseOverTheWholePlane) {
  const test::TempFolder folder;
  folder.Write("judge.py", kJudge);
  const test::ProgramResult judged = test::RunProgram("python3 judge.py", folder.Path());
  ASSERT_TRUE(judged.Succeeded());
  std::istringstream expected(judged.output);
  std::istringstream own(OwnMapping());
  std::string want;
  std::string got;
  int lines = 0;
  // The judge's lines drive the loop, so a judge that printed too few would end it without a
  // failure; the count after the loop catches that.
  while (std::getline(expected, want)) {
    ASSERT_TRUE(std::getline(own, got));
    ASSERT_EQ(want, got);
    ++lines;
  }
  EXPECT_EQ(lines, 0x10000);
}

// Display order reverses exactly the Arabic presentation forms' sequences of two units or more.
TEST(NormalizeUni, DisplayOrderReversesOnlyArabicSequences) {
  int reversed = 0;
  for (uint32_t code = 0; code <= 0xFFFF; ++code) {
    const char16_t* logical = nullptr;
    const char16_t* display = nullptr;
    const unsigned n = normalizeUni(&logical, code, false);
    // The counts must agree first, because the loop below indexes both sequences by n.
    ASSERT_EQ(n, normalizeUni(&display, code, true)) << code;
    // For 0xFEFB, n is 2 and display[0] must equal logical[1], 0x0627. 0xFB01 lies below the
    // range, so its "fi" keeps its order.
    const bool reverses = n >= 2 && code >= 0xFB50 && code <= 0xFEFC;
    for (unsigned i = 0; i < n; ++i) ASSERT_EQ(display[i], logical[reverses ? n - 1 - i : i]) << code;
    reversed += reverses;
  }
  // Without this, a mapping that returned nothing at all would pass the loop.
  EXPECT_GT(reversed, 400);
}

TEST(NormalizeUni, KnownCases) {
  struct Case {
    char16_t code;
    bool displayOrder;
    std::u16string result;
  };
  // An empty result stands for a code without a replacement.
  const Case cases[] = {
      {u'A', false, u""},
      {0xFB01, false, u"fi"},
      {0xFB01, true, u"fi"},
      {0xFEFB, false, u"\u0644\u0627"},
      {0xFEFB, true, u"\u0627\u0644"},
      {0xFC48, true, u"\u0645\u0645"},
      {0xFE71, false, u"\u0640\u064B"},
      {0xFE70, true, u"\u064B"},
      {0x2161, true, u"II"},
      {0x2167, true, u"VIII"},
      {0x00BD, false, u"1/2"},
      {0xFF21, false, u"A"},
      {0xFFDA, false, u""},
  };
  for (const Case& c : cases) {
    const char16_t* units = nullptr;
    const unsigned n = normalizeUni(&units, c.code, c.displayOrder);
    // The pointer stays null when nothing is found, and a string must not be built from null.
    EXPECT_EQ(std::u16string(units ? units : u"", n), c.result) << std::hex << int{c.code};
  }
  // The pointers are compared, not the text: a code without a replacement must leave the caller's
  // pointer as it was.
  const char16_t* const kept = u"x";
  const char16_t* untouched = kept;
  EXPECT_EQ(normalizeUni(&untouched, u'A', false), 0u);
  EXPECT_EQ(untouched, kept);
  const char16_t* units = nullptr;
  EXPECT_EQ(normalizeUni(&units, 0x1FB01, false), 2u);  // only the low 16 bits count
  EXPECT_EQ(normalizeUni(&units, 0xFDFA, false), 18u);
  EXPECT_EQ(normalizeUni(&units, 0xFDFB, false), 8u);
}

}  // namespace
}  // namespace velmora

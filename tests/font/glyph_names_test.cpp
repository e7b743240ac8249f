// The exported glyph-name dictionary and single-byte encodings.
#include <gmock/gmock.h>

#include <cstring>
#include <map>
#include <sstream>

#include "font/tables/glyph_names.h"
#include "tests/support/program.h"

namespace velmora {
namespace {

// The getter writes the element count through its argument, so it must run before the count is
// used. The copy can be indexed straight from the call, as in Table(get_symtou)[0x6D], but without
// a bounds check.
template <class T>
std::vector<T> Table(const T* (*get)(uint32_t*)) {
  uint32_t count = 0;
  const T* table = get(&count);
  return {table, table + count};
}

// The pointers are copied, not the strings. An entry may be null where a code has no glyph name,
// so test it before using it as a string.
std::vector<const char*> Names(const char* const* (*get)(uint32_t*)) {
  uint32_t count = 0;
  const char* const* table = get(&count);
  return {table, table + count};
}

// Python's own codecs decode each code from 0x20 up; codes they leave undefined print nothing.
std::map<int, unsigned> PythonCodec(const std::string& codec) {
  // The shell takes the script in double quotes and Python takes the codec name in single quotes,
  // so the name must contain neither.
  const test::ProgramResult result = test::RunProgram(
      "/usr/bin/python3 -c \"import sys\nfor c in range(0x20, 0x100):\n try: print(c, ord(bytes([c]).decode('" + codec +
      "')))\n except UnicodeDecodeError: pass\"");
  EXPECT_TRUE(result.Succeeded());
  std::map<int, unsigned> codes;
  std::istringstream lines(result.output);
  for (int code; lines >> code;) lines >> codes[code];
  return codes;
}

TEST(GlyphNames, SingleByteEncodingsAgreeWithPythonsCodecs) {
  const std::vector<uint16_t> win = Table(get_wintou);
  const std::map<int, unsigned> cp1252 = PythonCodec("cp1252");
  // Without this stop, an empty map would make the loop below expect a bullet at each code.
  ASSERT_FALSE(cp1252.empty());
  // The PDF encoding names 0xA0 and 0xAD "space" and "hyphen", and the table gives those names' characters.
  const std::map<int, unsigned> pdf_names = {{0xA0, ' '}, {0xAD, '-'}};
  for (int code = 0x20; code < 0x100; ++code) {
    // Python decodes 0x7F as a control character, so it would pass for a defined code and needs
    // its own test. 0x81 has no character in cp1252, so it takes this branch and must read 0x2022.
    if (code == 0x7F || !cp1252.contains(code)) {
      EXPECT_EQ(win[code], 0x2022) << "an unused code shows a bullet: " << code;
    } else {
      EXPECT_EQ(win[code], pdf_names.contains(code) ? pdf_names.at(code) : cp1252.at(code)) << code;
    }
  }
  // Mac OS Roman's 0xC6 is INCREMENT; the table gives the letter that the glyph name "Delta" stands for.
  const std::vector<uint16_t> macos = Table(get_macostou);
  for (const auto& [code, unicode] : PythonCodec("mac_roman")) {
    if (code != 0x7F) {
      EXPECT_EQ(macos[code], code == 0xC6 ? 0x0394 : unicode) << code;
    }
  }
  // The two Mac tables differ here: Python's mac_roman, which get_macostou has to match, has the
  // euro sign at 0xDB, while get_mactou gives the currency sign. At 0xF0 get_mactou has no
  // character and reads 0.
  EXPECT_EQ(Table(get_mactou)[0xDB], 0x00A4);
  EXPECT_EQ(Table(get_mactou)[0xF0], 0);
}

TEST(GlyphNames, EncodingTablesHaveTheirDefinedCodes) {
  // Each row leads from code to character, from code to name, and through two parallel lists from
  // a character back to its code. "defined" counts the codes with a name and "listed" the entries
  // of the parallel lists; they differ in the get_wintou row alone, 255 against 249.
  const struct {
    const uint16_t* (*tou)(uint32_t*);
    const char* const* (*toglyph)(uint32_t*);
    const uint16_t* (*fu)(uint32_t*);
    const uint8_t* (*fuc)(uint32_t*);
    size_t defined, listed;
  } encodings[] = {
      {get_stdtou, get_stdtoglyph, get_stdfu, get_stdfuc, 151, 151},
      {get_mactou, get_mactoglyph, get_macfu, get_macfuc, 210, 210},
      {get_macostou, get_macostoglyph, get_macosfu, get_macosfuc, 225, 225},
      {get_wintou, get_wintoglyph, get_winfu, get_winfuc, 255, 249},
      {get_pdtou, get_pdtoglyph, get_pdfu, get_pdfuc, 252, 252},
      {get_exttou, get_exttoglyph, get_extfu, get_extfuc, 165, 165},
      {get_symtou, get_symtoglyph, get_symfu, get_symfuc, 189, 189},
      {get_zapftou, get_zapftoglyph, get_zapffu, get_zapffuc, 202, 202},
      {get_wingstou, get_wingstoglyph, get_wingsfu, get_wingsfuc, 142, 142},
  };
  for (const auto& encoding : encodings) {
    const std::vector<const char*> glyphs = Names(encoding.toglyph);
    const std::vector<uint16_t> to_unicode = Table(encoding.tou);
    EXPECT_EQ(std::ranges::count_if(glyphs, [](const char* name) { return name != nullptr; }), encoding.defined);
    const std::vector<uint16_t> listed = Table(encoding.fu);
    const std::vector<uint8_t> codes = Table(encoding.fuc);
    // These two checks stop the test because the loop below uses one index for both lists.
    ASSERT_EQ(listed.size(), encoding.listed);
    ASSERT_EQ(codes.size(), listed.size());
    EXPECT_TRUE(std::ranges::is_sorted(listed));
    for (size_t i = 0; i < listed.size(); ++i) EXPECT_EQ(to_unicode[codes[i]], listed[i]);
    // Every name of the code tables is in the dictionary with the same character, but Symbol's mu.
    for (size_t code = 0; code < glyphs.size(); ++code) {
      if (!glyphs[code]) continue;
      Glyph2Uni_r found;
      EXPECT_TRUE(found.g2u(glyphs[code])) << glyphs[code];
      // The exemption goes by name, and the lookup of mu must still succeed. Symbol's table has
      // 0x03BC for it, as checked at 0x6D below.
      if (std::strcmp(glyphs[code], "mu") != 0) {
        EXPECT_EQ(found.unicode, to_unicode[code]) << glyphs[code];
      }
    }
  }
  // Where two codes show one character, the from-Unicode lists give them in this order.
  const struct {
    const uint16_t* (*fu)(uint32_t*);
    const uint8_t* (*fuc)(uint32_t*);
    uint16_t unicode;
    std::vector<uint8_t> codes;
  } shared[] = {
      {get_symfu, get_symfuc, 0x00A9, {0xE3, 0xD3}},     {get_symfu, get_symfuc, 0x00AE, {0xE2, 0xD2}},
      {get_symfu, get_symfuc, 0x2122, {0xE4, 0xD4}},     {get_wingsfu, get_wingsfuc, 0x0026, {0x6A, 0x6B}},
      {get_wingsfu, get_wingsfuc, 0x25AA, {0xA7, 0xA0}},
  };
  for (const auto& test : shared) {
    const std::vector<uint16_t> listed = Table(test.fu);
    const std::vector<uint8_t> codes = Table(test.fuc);
    std::vector<uint8_t> found;
    // The list is sorted by character, so equal entries lie side by side and are collected in list
    // order. For 0x00A9 that gives 0xE3 before 0xD3, which is not the order of the codes.
    for (size_t i = 0; i < listed.size(); ++i)
      if (listed[i] == test.unicode) found.push_back(codes[i]);
    EXPECT_EQ(found, test.codes) << std::hex << test.unicode;
  }
  EXPECT_EQ(Names(get_stdtoglyph)[0x80], nullptr);
  EXPECT_STREQ(Names(get_stdtoglyph)[0x0D], "controlCR");
  // MacExpert's small capitals and superior letters take the letters that Unicode has for them.
  for (const auto& [code, unicode] : std::map<uint8_t, uint16_t>{
           {0x61, 0x1D00}, {0x44, 0x1D06}, {0xBE, 0x1D01}, {0xC2, 0x1D0C}, {0x81, 0x1D43}, {0x62, 0xF762}})
    EXPECT_EQ(Table(get_exttou)[code], unicode) << std::hex << int{code};
  EXPECT_EQ(Table(get_symtou)[0x6D], 0x03BC);
  EXPECT_EQ(Table(get_symtou)[0xE6], 0x239B);
  EXPECT_EQ(Table(get_wintou)[0x81], 0x2022);
}

TEST(GlyphNames, DictionaryIsSortedAndLookedUpByName) {
  const std::vector<const char*> names = Names(get_Glyphs);
  EXPECT_TRUE(std::ranges::is_sorted(names, [](const char* a, const char* b) { return std::strcmp(a, b) < 0; }));
  EXPECT_STREQ(names[0], ".null");
  const std::vector<uint32_t> to_unicode = Table(get_GlyphtoUni);
  const std::vector<uint32_t> from_unicode = Table(get_GlyphfromUni);
  EXPECT_TRUE(std::ranges::is_sorted(to_unicode));
  // An element packs the character into its low 16 bits and the index of its name into the high
  // 16. 0x00050041 would make names[5] the name for 0x41. The check that follows keeps that index
  // inside names.
  EXPECT_TRUE(std::ranges::is_sorted(from_unicode, {}, [](uint32_t element) { return element & 0xFFFF; }));
  for (const uint32_t element : from_unicode) EXPECT_LT(element >> 16, names.size());

  // "found" is the result of g2u, and "indexed" tells whether the name itself stands in the
  // dictionary. "uni20AC.alt" is found without an index, its character coming from the hex digits,
  // while "uni20AC20AD" spells two characters and must fail.
  const struct {
    const char* name;
    bool found;
    uint32_t unicode;
    bool indexed;
  } cases[] = {
      {"Euro", true, 0x20AC, true},   {"controlCR", true, 0x0D, true},      {"nonbreakingspace", true, 0xA0, true},
      {"Asmall", true, 0x1D00, true}, {"asuperior", true, 0x1D43, true},    {"afii10017", true, 0x0410, true},
      {"UNI0041", true, 0x41, false}, {"uni20AC.alt", true, 0x20AC, false}, {"uni20AC20AD", false, 0, false},
      {"glyph12", false, 0, false},   {"dalethatafpatah", false, 0, false},
  };
  for (const auto& test : cases) {
    Glyph2Uni_r found;
    EXPECT_EQ(found.g2u(test.name), test.found) << test.name;
    EXPECT_EQ(found.index >= 0, test.indexed) << test.name;
    if (test.found) {
      EXPECT_EQ(found.unicode, test.unicode) << test.name;
    }
    if (test.indexed) {
      EXPECT_STREQ(names[found.index], test.name);
    }
  }
}

TEST(GlyphNames, UnicodeValuesHaveTheirPreferredNames) {
  const std::vector<const char*> names = Names(get_Glyphs);
  std::map<uint32_t, std::string> preferred;
  for (const uint32_t element : Table(get_GlyphfromUni)) preferred[element & 0xFFFF] = names[element >> 16];
  const std::map<uint32_t, std::string> wanted = {
      {0x00A0, "nbspace"},      {0x00AD, "sfthyphen"}, {0x00B7, "periodcentered"},
      {0x010A, "Cdotaccent"},   {0x0110, "Dcroat"},    {0x0122, "Gcommaaccent"},
      {0x0163, "tcommaaccent"}, {0xF761, "Asmall"},    {0xF6D9, "copyrightserif"},
  };
  // A character without an entry reads as an empty name here and fails the comparison. 0xF761 is
  // named Asmall although the dictionary gives that name 0x1D00, so the two directions are not
  // exact inverses.
  for (const auto& [unicode, name] : wanted) EXPECT_EQ(preferred[unicode], name) << std::hex << unicode;
}

TEST(GlyphNames, CffStandardStrings) {
  const std::vector<uint16_t> sids = Table(get_sidunitou);
  // CFF numbers its standard strings from 0 to 390, and a shorter table must not reach the
  // indexing below. A string that stands for no character, such as .notdef at 0, reads 0.
  ASSERT_EQ(sids.size(), 391u);
  EXPECT_EQ(sids[0], 0);
  EXPECT_EQ(sids[1], 0x20);
  EXPECT_EQ(sids[8], 0x2019);
  EXPECT_EQ(sids[229], 0xF721);
  EXPECT_EQ(sids[274], 0x1D00);
  EXPECT_EQ(sids[390], 0);
}

}  // namespace
}  // namespace velmora

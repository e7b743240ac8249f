/*
 * Judges the conversions between Unicode and the code pages, largely by comparing them with iconv
 * over whole ranges of characters. The Encode and Decode helpers carry most tests: they ask for
 * the size, convert into a block of that size and return the status with the text. Tests on the
 * CodePages fixture run inside a started character layer, and those on set files start that layer
 * again over a temporary folder. The last test uses a CJK page object directly, with files it
 * writes itself. Many expected values are page numbers, so the numbering of the pages is part of
 * what is checked.
 */
#include <gmock/gmock.h>
#include <iconv.h>
#include <velmora/code_pages.h>
#include <velmora/errors.h>

#include <random>
#include <thread>

#include "support/memory.h"
#include "support/paths.h"
#include "support/settings/collection.h"
#include "support/text.h"
#include "tests/support/library.h"
#include "tests/support/temp_folder.h"
#include "text/code_pages/cjk_code_page.h"
#include "text/code_pages/code_page_table.h"

namespace velmora {
namespace {

using namespace std::literals;
using testing::Pair;

// The C library's converter is the judge.
class Iconv {
 public:
  // iconv_open takes the target first, while this constructor takes the source first.
  Iconv(const char* from, const char* to) : handle_(iconv_open(to, from)) {}
  ~Iconv() { iconv_close(handle_); }

  // Empty when the character has no exact code.
  std::string operator()(std::string input) const {
    // Callers convert one character at a time, so sixteen bytes are enough. The input is taken by
    // value because iconv wants a pointer it may write through.
    char output[16];
    char* source = input.data();
    char* target = output;
    size_t left = input.size(), room = sizeof output;
    // iconv returns the number of inexact conversions, or -1 on an error. Just 0 counts as
    // success, so a character that was replaced by a similar one gives an empty string too.
    return iconv(handle_, &source, &left, &target, &room) == 0 ? std::string(output, target) : "";
  }

 private:
  iconv_t handle_;
};

int PageId(const char* name) {
  int id;
  EXPECT_EQ(ChrFindCodePage(name, &id), REC_OK) << name;
  return id;
}

// Both measure first, and convert into a heap block of exactly that size.
std::pair<RECERR, std::string> Encode(int id, const std::u16string& text,
                                      decltype(ChrConvUnicode2CPString)* convert = ChrConvUnicode2CPString) {
  // Measuring with no output reports CHR_BUFFER_ERR and still fills in the size, in bytes and with
  // the terminator included.
  size_t size = 0;
  EXPECT_EQ(convert(text.c_str(), id, nullptr, 0, &size), CHR_BUFFER_ERR);
  std::vector<char> bytes(size);
  const RECERR result = convert(text.c_str(), id, bytes.data(), size, nullptr);
  // Cuts the terminator, whose length depends on the page: "é" in UTF-8 measures 3 bytes and comes
  // back as 2. The string is built from pointer and length, so zero bytes inside 16-bit codes
  // survive.
  return {result, {bytes.data(), size - ChrGetEOSLength(id)}};
}

std::pair<RECERR, std::u16string> Decode(int id, std::string bytes) {
  // A page with two-byte units needs a terminator of two zero bytes, and the string itself
  // supplies one.
  bytes.append(3, '\0');
  size_t size = 0;
  EXPECT_EQ(ChrConvCP2UnicodeString(id, bytes.data(), nullptr, 0, &size), CHR_BUFFER_ERR);
  // The size is in bytes, hence the division. The text returned below ends at the first zero unit.
  std::vector<char16_t> units(size / 2);
  const RECERR result = ChrConvCP2UnicodeString(id, bytes.data(), units.data(), size, nullptr);
  return {result, units.data()};
}

// The one-byte pages that the C library's converter knows too, by its names for them.
constexpr std::pair<int, const char*> kIconvOneBytePages[] = {{0, "IBM437"},
                                                              {1, "HP-ROMAN8"},
                                                              {2, "CP1252"},
                                                              {4, "CP737"},
                                                              {5, "CP1253"},
                                                              {6, "CP1250"},
                                                              {7, "CP1254"},
                                                              {8, "CP1257"},
                                                              {9, "CP1251"},
                                                              {14, "MACINTOSH"},
                                                              {15, "MAC-CENTRALEUROPE"},
                                                              {16, "MAC-CENTRALEUROPE"},
                                                              {17, "MAC-CENTRALEUROPE"}};

// GoogleTest builds a new fixture object for each test, so the library is started before the body
// runs and is released after it.
class CodePages : public testing::Test {
  test::StartedLibrary library_{INIT_CHARACTERS};
};

TEST_F(CodePages, StandardPagesAgreeWithIconvOnEveryTableCharacter) {
  std::vector<std::pair<int, const char*>> pages(std::begin(kIconvOneBytePages), std::end(kIconvOneBytePages));
  pages.insert(pages.end(), {{CODEPAGE_UNICODE, "UTF-16LE"}, {CODEPAGE_UTF8, "UTF-8"}});
  int compared = 0;
  for (const auto& [id, name] : pages) {
    const Iconv encode("UTF-8", name), decode(name, "UTF-8");
    // Row 0 is left out here, as it is in the other walks over the table in these tests.
    for (const CHR_CHAR_INFO& row : CharacterRows().subspan(1)) {
      const std::u16string text(1, row.unicode);
      const std::string bytes = encode(ToUtf8(text));
      // Just characters that iconv carries there and back count as belonging to the page. One it
      // cannot encode gives empty bytes, which decode to an empty string and so differ from the
      // text.
      if (decode(bytes) == ToUtf8(text)) {
        EXPECT_THAT(Encode(id, text), Pair(REC_OK, bytes)) << name;
        EXPECT_THAT(Decode(id, bytes), Pair(REC_OK, text)) << name;
        ++compared;
      } else if (id > CODEPAGE_ROMAN8) {
        // A character outside the page must come out as '^' with a warning. Pages up to
        // CODEPAGE_ROMAN8 are not held to this: where iconv has no exact code, their answer goes
        // unchecked.
        EXPECT_THAT(Encode(id, text), Pair(CHR_NOTINCODEPAGE_WARN, "^")) << name << ' ' << ToUtf8(text);
      }
    }
  }
  RecordProperty("compared", compared);
  // Keeps the test from passing with next to nothing compared, for example if iconv refused most
  // characters.
  EXPECT_GT(compared, 3000);
}

TEST_F(CodePages, OneBytePagesReadEveryByteAsIconvDoes) {
  for (const auto& [id, name] : kIconvOneBytePages) {
    const Iconv decode(name, "UTF-8");
    // Byte 0 is left out because it ends the string.
    for (int byte = 1; byte < 256; ++byte) {
      const std::string bytes(1, static_cast<char>(byte));
      const std::u16string theirs = ToUtf16(decode(bytes));
      // A page can only give characters the table holds. A failed decoding is therefore accepted
      // when iconv's answer is not a single unit found in the table; otherwise it is an error.
      const bool in_table = theirs.size() == 1 && ChrUnicodeToIndex(theirs[0]) != kNoCharacter;
      const auto [result, ours] = Decode(id, bytes);
      if (result == REC_OK) {
        EXPECT_EQ(ToUtf8(ours), ToUtf8(theirs)) << name << " byte " << byte;
      } else {
        EXPECT_FALSE(in_table) << name << " byte " << byte << " " << ToUtf8(theirs);
      }
    }
  }
}

TEST_F(CodePages, CjkPagesAgreeWithIconv) {
  const std::pair<const char*, const char*> pages[] = {{"Shift-JIS", "CP932"}, {"EUC-JP", "EUC-JP"}, {"GBK", "GBK"},
                                                       {"GB18030", "GB18030"}, {"Korean", "CP949"},  {"Big5", "BIG5"}};
  int compared = 0;
  for (const auto& [ours, theirs] : pages) {
    const Iconv encode("UTF-8", theirs), decode(theirs, "UTF-8");
    const int id = PageId(ours);
    for (char32_t character = 1; character < 0x2A000; ++character) {
      // Passes over the surrogates and the private use area, and the next line over the range from
      // 0xFFF0 to 0x1FFFF. The value is changed before the conversion, so 0xF900 and 0x20000 are
      // tested themselves.
      if (character >= 0xD800 && character < 0xF900) character = 0xF900;
      if (character >= 0xFFF0 && character < 0x20000) character = 0x20000;
      std::string text;
      AppendUtf8(text, character);
      const std::string bytes = encode(text);
      if (decode(bytes) != text) continue;
      // ASSERT ends the test at the first difference. With EXPECT, one wrong run in a page could
      // report thousands of lines.
      ASSERT_THAT(Decode(id, bytes), Pair(REC_OK, ToUtf16(text))) << ours;
      ASSERT_THAT(Encode(id, ToUtf16(text)), Pair(REC_OK, bytes)) << ours << ' ' << std::hex << uint32_t{character};
      ++compared;
    }
  }
  RecordProperty("compared", compared);
  // The floor is for all six pages together.
  EXPECT_GT(compared, 150000);
  EXPECT_THAT(Decode(PageId("cp932"), "\xED\x40"), Pair(REC_OK, u"纊"));  // a second code, which is never written
  EXPECT_THAT(Encode(PageId("cp932"), u"纊"), Pair(REC_OK, "\xFA\x5C"));
}

TEST_F(CodePages, SixteenBitPagesGiveTheirCharactersBack) {
  for (int id = CODEPAGE_WORDPERFECT; id < CODEPAGE_UTF8; ++id) {
    std::u16string text;
    for (int index = 1; index < kCharacterCount; ++index) {
      // Collects the characters this page can write. They are then converted as one long string,
      // which also shows that neighbouring codes are told apart when read back.
      if (Encode(id, {CharacterAt(index).unicode}).first == REC_OK) text += CharacterAt(index).unicode;
    }
    EXPECT_GT(text.size(), 500u);
    EXPECT_THAT(Decode(id, Encode(id, text).second), Pair(REC_OK, text)) << id;
  }
  // The WordPerfect code of 'Α' is 0x0800: it is written low byte first, 00 08, between two F0
  // bytes, while 'a' stays one byte. The s suffix keeps the zero byte in the literal. In the older
  // format 'Ä', 0x011E, becomes 1E 01 between two C0 bytes.
  EXPECT_EQ(Encode(CODEPAGE_WORDPERFECT, u"aΑ").second, "a\xF0\0\x08\xF0"s);
  EXPECT_EQ(Encode(CODEPAGE_WORDPERFECT_OLD, u"Ä").second, "\xC0\x1E\x01\xC0");
  uint16_t code;
  // One character goes into exactly two bytes, with no room needed for a terminator. Without
  // CODEPAGE_RAW the page refuses this letter; with it, the same call succeeds.
  EXPECT_EQ(ChrConvUnicode2CPBuffer(u'ẵ', CODEPAGE_MIRDO_VOSSEL, &code, 2, nullptr), CHR_NOTINCODEPAGE_WARN);
  EXPECT_EQ(ChrConvUnicode2CPBuffer(u'ẵ', CODEPAGE_MIRDO_VOSSEL | CODEPAGE_RAW, &code, 2, nullptr), REC_OK);
  // The stand-in for a rejected character keeps to the same range.
  kRecSetRejectionSymbol(0, u'ẵ');
  // U+FFFD is replaced by the rejection symbol just set. That symbol is itself refused without
  // CODEPAGE_RAW, so '^' takes its place; with the flag its own code, 0x1EB5, is written.
  EXPECT_EQ(ChrConvUnicode2CPBuffer(u'\uFFFD', CODEPAGE_MIRDO_VOSSEL, &code, 2, nullptr), CHR_NOTINCODEPAGE_WARN);
  EXPECT_EQ(code, u'^');
  EXPECT_EQ(ChrConvUnicode2CPBuffer(u'\uFFFD', CODEPAGE_MIRDO_VOSSEL | CODEPAGE_RAW, &code, 2, nullptr), REC_OK);
  EXPECT_EQ(code, 0x1EB5);
}

TEST_F(CodePages, SubstituteWhatTheyLack) {
  EXPECT_THAT(Encode(CODEPAGE_WINDOWS_GREEK, u"é"), Pair(CHR_NOTINCODEPAGE_WARN, "^"));
  // The export variant looks for a related character before it gives up, and such a replacement
  // counts as success.
  EXPECT_THAT(Encode(CODEPAGE_WINDOWS_GREEK, u"é", ChrConvUnicode2CPExportString), Pair(REC_OK, "e"));
  // The replacement stays as close as the page allows: 'ấ' becomes 'â' (E2) and 'ő' becomes 'ó'
  // (F3), not the bare letters.
  EXPECT_THAT(Encode(CODEPAGE_WINDOWS_ANSI, u"ấő", ChrConvUnicode2CPExportString), Pair(REC_OK, "\xE2\xF3"));
  EXPECT_THAT(Encode(PageId("Big5"), u"é\uFFFD😀", ChrConvUnicode2CPExportString), Pair(REC_OK, "e~^"));
  // A fraction or a raised digit is a number: the plain letter under it would write another one.
  EXPECT_THAT(Encode(CODEPAGE_437, u"1½ 2¾", ChrConvUnicode2CPExportString), Pair(CHR_NOTINCODEPAGE_WARN, "1\xAB 2^"));
  EXPECT_THAT(Encode(CODEPAGE_WINDOWS_EASTERN, u"m² ¼", ChrConvUnicode2CPExportString),
              Pair(CHR_NOTINCODEPAGE_WARN, "m^ ^"));
  EXPECT_THAT(Encode(CODEPAGE_WINDOWS_ANSI, u"½ ¼ ¾ ²", ChrConvUnicode2CPExportString),
              Pair(REC_OK, "\xBD \xBC \xBE \xB2"));
  // Half a surrogate pair is an error and not just a gap in the page: UTF-8 writes '~' for it.
  EXPECT_THAT(Encode(CODEPAGE_UTF8, u"a\xD800"), Pair(CHR_CHARACTER_ERR, "a~"));
  EXPECT_EQ(Encode(CODEPAGE_UNICODE, u"\xD800z").first, CHR_CHARACTER_ERR);

  kRecSetMissingSymbol(0, u'Ω');
  kRecSetRejectionSymbol(0, 0xD800);
  // U+FFFC takes the missing symbol, now 'Ω'. Half a pair cannot serve as rejection symbol, so
  // U+FFFD falls back to '~'. On a page without 'Ω', as in the next check, the missing symbol ends
  // up as '^'.
  EXPECT_THAT(Encode(CODEPAGE_UTF8, u"\uFFFC\uFFFD"), Pair(REC_OK, "Ω~"));
  EXPECT_THAT(Encode(CODEPAGE_WINDOWS_ANSI, u"\uFFFC"), Pair(CHR_NOTINCODEPAGE_WARN, "^"));
}

TEST_F(CodePages, RefuseBadUtf8) {
  // The status tells bad input from input that is cut short. Stray continuation bytes, overlong
  // forms, surrogates, values above U+10FFFF and a sequence broken by 'z' are errors in the text;
  // a correct beginning without its end, or no bytes at all, gives CHR_BUFFER_ERR.
  const std::pair<std::string_view, RECERR> cases[] = {{"\x80", CHR_CHARACTER_ERR},
                                                       {"\xC0\x80", CHR_CHARACTER_ERR},
                                                       {"\xE0\x9F\xBF", CHR_CHARACTER_ERR},
                                                       {"\xF0\x8F\xBF\xBF", CHR_CHARACTER_ERR},
                                                       {"\xF4\x90\x80\x80", CHR_CHARACTER_ERR},
                                                       {"\xED\xA0\x80", CHR_CHARACTER_ERR},
                                                       {"\xF8\x88\x80\x80", CHR_CHARACTER_ERR},
                                                       {"\xE2\x82z", CHR_CHARACTER_ERR},
                                                       {"\xE2\x82", CHR_BUFFER_ERR},
                                                       {"\xF0\x9F\x98", CHR_BUFFER_ERR},
                                                       {"", CHR_BUFFER_ERR},
                                                       {"\xF4\x8F\xBF\xBF", REC_OK}};
  for (const auto& [bytes, result] : cases) {
    // The copy has no terminator, so a decoder that reads past the given length leaves the heap
    // block, where a memory checker can notice it.
    const std::vector<char> exact(bytes.begin(), bytes.end());
    // Two units, because the last case, U+10FFFF, takes a surrogate pair.
    char16_t units[2];
    EXPECT_EQ(ChrConvCP2UnicodeBuffer(CODEPAGE_UTF8, exact.data(), exact.size(), nullptr, units), result);
  }
  // Decoding a string goes on after an error: the byte FF and the cut sequence E2 82 each become
  // one U+FFFC, and the 'z' between them is kept.
  EXPECT_THAT(Decode(CODEPAGE_UTF8, "a\xFFz\xE2\x82"), Pair(CHR_CHARACTER_ERR, u"a\uFFFCz\uFFFC"));
}

TEST_F(CodePages, WriteNothingBeyondASmallBuffer) {
  const std::u16string text = u"aÄ€中😀";
  std::mt19937 random(1);
  for (int id = 0; id < CodePageCount(); ++id) {
    // The zero bytes end the text for the decoder even where the units are two bytes wide.
    const std::string bytes = Encode(id, text).second + "\0\0"s;
    const auto check = [&](auto convert) {
      size_t needed = 0;
      convert(nullptr, 0, &needed);
      // Tries each size from nothing to one byte less than needed, so a stop in the middle of a
      // code or of the terminator is covered.
      for (size_t capacity = 0; capacity < needed; ++capacity) {
        // The buffer is filled with the byte 0x55 beforehand. With a capacity of 3, bytes 0 to 2
        // may change, but bytes 3 to 63 must still hold the pattern.
        std::u16string buffer(32, 0x5555);
        EXPECT_EQ(convert(buffer.data(), capacity, nullptr), CHR_BUFFER_ERR) << id;
        const std::string_view raw(reinterpret_cast<const char*>(buffer.data()), 64);
        EXPECT_EQ(raw.find_first_not_of('\x55', capacity), std::string_view::npos) << id;
      }
    };
    check([&](WCHAR* out, size_t room, size_t* size) {
      return ChrConvUnicode2CPString(text.c_str(), id, out, room, size);
    });
    check([&](WCHAR* out, size_t room, size_t* size) { return ChrConvUnicode2CPBuffer(u'Ä', id, out, room, size); });
    check([&](WCHAR* out, size_t room, size_t* size) {
      return ChrConvCP2UnicodeString(id, bytes.data(), out, room, size);
    });

    std::string noise(500, '\0');
    // Zero is kept out because it would end the text early. The generator has a fixed seed, so a
    // failure can be repeated.
    for (char& byte : noise) byte = static_cast<char>(1 + random() % 255);
    EXPECT_FALSE(Decode(id, noise).second.empty());
  }
  char digits[11];
  // Ten digits and a terminator need eleven bytes.
  EXPECT_EQ(ChrGetFilteredGroup(FILTER_DIGIT, CODEPAGE_WINDOWS_ANSI, digits, 10), CHR_BUFFER_ERR);
  EXPECT_EQ(ChrGetFilteredGroup(FILTER_DIGIT, CODEPAGE_WINDOWS_ANSI, digits, 11), REC_OK);
  EXPECT_STREQ(digits, "0123456789");
}

TEST_F(CodePages, AreChosenByNameForEachCollection) {
  // Case, spaces, underscores and the words before the number may vary, and all four spellings
  // lead to the same page.
  for (const char* name : {"cp1252", "CP 1252", "windows_ansi", "Code Page 1252"}) EXPECT_EQ(PageId(name), 2);
  EXPECT_EQ(PageId("DOS Greek"), 3);
  WCHAR name[32];
  {
    const TemporaryCollection other;
    EXPECT_EQ(kRecSetCodePageW(other.Sid(), u"cp1250"), REC_OK);
    EXPECT_EQ(kRecSetCodePageU8(other.Sid(), "Klingon"), CHR_RANGE_ERR);
    // Eight units hold "Windows" and the terminator, so a longer name is cut and not refused. This
    // also shows that the failed "Klingon" call left the earlier choice in place.
    kRecGetCodePageW(other.Sid(), name, 8);
    EXPECT_EQ(name, u"Windows"s);
    // The other collection's page has not changed the one of collection 0.
    kRecGetCodePageW(0, name, 32);
    EXPECT_EQ(name, u"UTF-8"s);
    EXPECT_EQ(kRecSetCodePageU8(other.Sid(), "Auto"), REC_OK);
    EXPECT_TRUE(ChrActCPIsAuto());
  }
  CODEPAGE_TYPE type;
  EXPECT_EQ(kRecGetCodePageInfoW(u"Auto", name, 32, &type), REC_OK);
  EXPECT_EQ(type, CODEPAGE_TYPE_UNICODE);
  EXPECT_EQ(ChrSetActCP(-2), API_PARAMETER_ERR);

  std::vector<int> order;
  char found[32];
  for (RECERR result = kRecGetFirstCodePageU8(found, 32); result == REC_OK; result = kRecGetNextCodePageU8(found, 32)) {
    order.push_back(PageId(found));
    // Another thread starts a listing of its own between any two steps. The order below comes out
    // right only if each thread keeps its own position.
    std::thread([] { kRecGetFirstCodePageU8(nullptr, 0); }).join();
  }
  // The listing does not follow the page numbers and leaves some pages out, such as 10 to 13, 20
  // and 21. A caller must not take the position in the list for a page number.
  EXPECT_EQ(order,
            std::vector({2, 5, 6, 7, 8, 9, 0, 3, 4, 14, 15, 16, 17, 18, 19, 22, 23, 24, 25, 26, 27, 28, 29, 30, 1}));
  EXPECT_EQ(kRecGetNextCodePageU8(found, 32), CHR_NOMORE_WARN);
}

TEST_F(CodePages, ExConversionsAllocateAndReport) {
  const auto* utf8 = reinterpret_cast<const unsigned char*>("é😀");
  WCHAR* units;
  // The text has six bytes: two for 'é' and four for the emoji.
  size_t length = 6, count;
  for (const unsigned flags : {0x31, 0x40, 0x14, 0x01}) {
    EXPECT_EQ(kRecConvertCodePage2UnicodeEx(0, utf8, nullptr, &units, &count, flags), API_PARAMETER_ERR);
    // A refused call sets the output pointer to null, so the caller has no stale block to free.
    EXPECT_EQ(units, nullptr);
  }
  EXPECT_EQ(kRecConvertCodePage2UnicodeEx(0, utf8, &length, nullptr, &count, CONVERT_UTF8 | CONVERT_CHARACTER),
            API_USERABORT_ERR);
  // Even without an output the call reports how far it got: one character, made of two bytes,
  // gives one unit.
  EXPECT_EQ(std::pair(length, count), std::pair(size_t{2}, size_t{1}));
  // With no length given, the input runs to its terminator, which is converted and counted as
  // well: one unit for 'é', two for the emoji and one zero.
  ASSERT_EQ(kRecConvertCodePage2UnicodeEx(0, utf8, nullptr, &units, &count, CONVERT_ACTIVE_CODEPAGE | CONVERT_BUFFER),
            REC_OK);
  EXPECT_EQ(std::u16string(units, count), u"é😀\0"s);

  unsigned char* bytes;
  EXPECT_EQ(kRecConvertUnicode2CodePageEx(0, units, nullptr, &bytes, &length, CONVERT_ANSI | CONVERT_BUFFER),
            CHR_NOTINCODEPAGE_WARN);
  // Each half of the pair becomes its own '^', so four units give four bytes.
  EXPECT_EQ(std::string(bytes, bytes + length), "\xE9^^\0"s);
  EXPECT_EQ(kRecConvertUnicode2CodePageEx(0, units, nullptr, nullptr, &length, CONVERT_UTF8 | CONVERT_BUFFER),
            CHR_BUFFER_ERR);
  // Two bytes for 'é', four for the emoji and one for the terminator.
  EXPECT_EQ(length, 7u);
  D_RmFree(bytes);

  // One character that cannot be converted counts as none handled and none written.
  struct OneCharacter {
    const WCHAR* input;
    bool with_output;
    RECERR expected;
    size_t handled, written;
  };
  for (const OneCharacter& c :
       {OneCharacter{u"é", true, REC_OK, 1, 1}, OneCharacter{u"ő", true, CHR_NOTINCODEPAGE_WARN, 0, 0},
        OneCharacter{u"é", false, CHR_BUFFER_ERR, 0, 0}}) {
    SCOPED_TRACE(std::string(c.with_output ? "output " : "") + std::to_string(c.input[0]));
    // Cleared on each round because the case without output leaves it untouched; otherwise the
    // D_RmFree below would release the previous round's block again.
    bytes = nullptr;
    // No case expects 5 for either number, so a value that passes must have been written by the
    // call.
    count = 5;
    length = 5;
    EXPECT_EQ(kRecConvertUnicode2CodePageEx(0, c.input, &count, c.with_output ? &bytes : nullptr, &length,
                                            CONVERT_ANSI | CONVERT_CHARACTER),
              c.expected);
    EXPECT_EQ(std::pair(count, length), std::pair(c.handled, c.written));
    D_RmFree(bytes);
  }
  D_RmFree(units);

  WCHAR single;  // no room for a pair
  length = 4;
  EXPECT_EQ(kRecConvertCodePage2Unicode(0, utf8 + 2, &length, &single), CHR_BUFFER_ERR);
}

TEST_F(CodePages, AreRecommendedForCharactersAndLanguages) {
  int id;
  uint32_t charset;
  uint8_t byte;
  EXPECT_EQ(ChrRecommendANSI(u'ő', &charset, &byte), REC_OK);
  EXPECT_EQ(std::pair(charset, int{byte}), std::pair(238u, 0xF5));
  // No page has 'ấ', so the closest match is given together with a warning: 'â', which is E2 in
  // page 2.
  EXPECT_EQ(ChrConvUnicode_2_8O(u'ấ', &id, &charset, &byte), CHR_NOTINCODEPAGE_WARN);
  EXPECT_EQ(std::pair(id, int{byte}), std::pair(2, 0xE2));
  WCHAR text[200];
  EXPECT_EQ(ChrConv8O_2_Unicode(0xC0, 204, text), REC_OK);
  EXPECT_EQ(text[0], u'А');
  EXPECT_EQ(ChrConv8O_2_Unicode(0xC0, 77, text), CHR_NOTINCODEPAGE_WARN);

  // With a single language enabled, the recommendation has to follow that language. Polish comes
  // last and stays enabled for the checks after the loop.
  for (const auto& [language, page] : {std::pair(LANG_ENG, 2), {LANG_RUS, 9}, {LANG_JPN, 24}, {LANG_POL, 6}}) {
    LANG_ENA languages{};
    languages[language] = 1;
    ChrSetLanguages(languages);
    EXPECT_EQ(ChrRecommend8bitCP(CODEPAGE_TYPE_WINDOWS, &id), REC_OK);
    EXPECT_EQ(id, page);
  }
  ChrSetActCP(CODEPAGE_WINDOWS_ANSI);
  EXPECT_EQ(kRecCheckCodePage(0, text, 200), REC_OK);
  // The call lists letters of the enabled languages that the page lacks. For Polish on the Windows
  // ANSI page that includes 'ł' but not 'ó', which the page has at F3.
  EXPECT_THAT(ToUtf8(text), testing::AllOf(testing::HasSubstr("ł"), testing::Not(testing::HasSubstr("ó"))));
  // One unit of room cannot hold the list, and this is reported as a cut list.
  EXPECT_EQ(kRecCheckCodePage(0, text, 1), CHR_LISTCUT_ERR);
}

// Starts the character layer again over the data files of `folder`.
RECERR RestartWithDataIn(const test::TempFolder& folder) {
  const std::string data_path = RmGetDataPath();
  // The layer is already running over the usual data, so it has to stop before it can start over
  // the folder. The result is kept until the old path is back, which restores the path after a
  // failed start as well.
  ChrQuit();
  RmSetDataPath(folder.Path());
  const RECERR result = ChrInit();
  RmSetDataPath(data_path);
  return result;
}

TEST(SetFiles, AddPagesAndSkipBrokenSets) {
  const test::TempFolder folder;
  // Two of these four sets are usable. "No base" names no page to start from, and "Broken"
  // contains code 300, which does not fit in a byte; each is dropped without harming the sets
  // after it. The last set has no line end and must still be read.
  folder.Write("own.set",
               "set 3: Mine\tCode Page 1252 variant\r\n; a comment\n\n164: U20AC\n65: -\n129: [A-]\n141: S7 245\n"
               "set 19: No base\nset 3: Broken\n300: U0041\n66: -\nSET 7:ISO 8859-2");
  const test::StartedLibrary library(INIT_CHARACTERS);
  ASSERT_EQ(RestartWithDataIn(folder), REC_OK);

  // The sets that were read become pages 25 and 26.
  EXPECT_EQ(CodePageCount(), 27);
  // Code 164 is now '€' and code 65 is empty, so 'A' and '¤' become '^'; 'Ā' is at 129 (0x81) and
  // 'ő' at 141 (0x8D). The literal is split because "\x8DB" would be read as one hexadecimal
  // number.
  EXPECT_THAT(Encode(PageId("mine"), u"€AĀőB¤"), Pair(CHR_NOTINCODEPAGE_WARN,
                                                      "\xA4^\x81\x8D"
                                                      "B^"));
  // An added page takes over the Windows number of the page it is based on, so 1252 now leads to
  // page 25, while 1250 still leads to page 6.
  for (const auto& [windows_id, page] : {std::pair(1252, 25), {28592, 26}, {1250, 6}}) {
    int id;
    EXPECT_EQ(ChrFindCodePageByMSID(windows_id, &id, nullptr), REC_OK);
    EXPECT_EQ(id, page);
  }
}

TEST(SetFiles, StandInForAnActivePageOfTheWrongKindWhenRecommending) {
  const test::TempFolder folder;
  folder.Write("plain.set", "set 15: Plain copy\tof Macintosh\n");
  const test::StartedLibrary library(INIT_CHARACTERS);
  ASSERT_EQ(RestartWithDataIn(folder), REC_OK);
  // The expectations below rest on UTF-8 being active, so the test stops here if it is not.
  ASSERT_EQ(ChrGetActCP(), CODEPAGE_UTF8);
  LANG_ENA languages{};
  languages[LANG_ENG] = 1;
  ChrSetLanguages(languages);

  // UTF-8 is active and of no one-byte kind: a search over all kinds starts at the page after it, which then wins
  // every tie; a search over one kind starts from the first page.
  for (const auto& [kind, page] :
       {std::pair(CODEPAGE_TYPE_OTHER, 25), {CODEPAGE_TYPE_WINDOWS, CODEPAGE_WINDOWS_ANSI}, {CODEPAGE_TYPE_DOS, 0}}) {
    // No page has the number -1, so a call that leaves the output alone cannot pass, not even
    // where page 0 is expected.
    int id = -1;
    EXPECT_EQ(ChrRecommend8bitCP(kind, &id), REC_OK);
    EXPECT_EQ(id, page) << kind;
  }
}

TEST(CjkFiles, HoldMappingsRunsAndAlgorithmicRanges) {
  const test::TempFolder folder;
  const CJKCodepage page(folder.Path("GB.txt"));
  // The file does not exist yet. The same object is used again after it is written, so a failed
  // load must not be remembered.
  EXPECT_FALSE(page.Load());
  // Mixes good lines with damaged ones, such as a range whose ends differ in length, an unclosed
  // bracket and empty brackets. A bad line must be passed over without spoiling the rest.
  folder.Write("GB.txt",
               "Description = \"Test\" ; comment\r\nMSID = 9x6\nRanges\n<00> <7F>\n<81 40> <9FFC>\n<A0> <A0A0>\n"
               "<81308130> <FE39FE39>\nCodes\n<8140> <817E> <3000>\n<8240> <4E01>\n<8240> <4E00>\n<41> <3001>\n"
               "<8241> <30000301>\n<8242> <8243> <D840DFFF>\n<A041> <5000>\n<8244> <50>\n<82\n<> <> <0041>\n"
               "<81308130> <8130FE39> in <81308130> <FE39FE39> <0080>\n");
  CJKCodepage::Header header;
  ASSERT_TRUE(page.ReadHeader(header));
  // The name comes from the file name, and "9x6" is no number, so the Windows number stays 0.
  EXPECT_EQ(std::tuple(header.name, header.description, header.ms_id), std::tuple("GB", "Test", 0u));

  // A header longer than the part of the file that is read first is still read whole.
  const std::string comments(5000, ';');
  folder.Write("Long.txt", comments + "\nDescription = \"Far\"\nMSID = 932\nRanges\n<00> <7F>\nCodes\n<41> <3001>\n");
  ASSERT_TRUE(CJKCodepage(folder.Path("Long.txt")).ReadHeader(header));
  EXPECT_EQ(std::tuple(header.name, header.description, header.ms_id), std::tuple("Long", "Far", 932u));

  const auto convert_all = [&] {
    // 817E lies 0x3E after 8140, giving 3000 + 3E = 303E. For 8240 the later line wins. 8243 is
    // one step after the pair D840 DFFF, so the count has to carry into the first half: U+203FF +
    // 1 = U+20400. In the four-byte range the last byte has ten values, so 81308230 is ten steps
    // in: 80 + A = 8A.
    const std::pair<std::string_view, std::u16string_view> decoded[] = {{"\x81\x7E", u"\u303E"},
                                                                        {"\x82\x40", u"\u4E00"},
                                                                        {"\x82\x43", u"\U00020400"},
                                                                        {"\x81\x30\x82\x30", u"\u008A"},
                                                                        {"\0"sv, u"\0"sv},
                                                                        {"\xA0\x41", u""},
                                                                        {"\x82\x44", u""}};
    // The longest match wins: U+3000 followed by U+0301 has a code of its own, 8241, while U+3000
    // before 'z' is converted alone.
    const std::pair<std::u16string_view, std::string_view> encoded[] = {
        {u"\u3001", "A"}, {u"\u3000z", "\x81\x40"}, {u"\u3000\u0301", "\x82\x41"}, {u"\U00020400", "\x82\x43"},
        {u"\u008A", ""},  {u"\xD840", ""}};
    size_t consumed, produced;
    for (const auto& [bytes, units] : decoded) {
      char16_t output[2];
      EXPECT_EQ(page.ToUnicode(bytes, consumed, output, produced), !units.empty());
      // On failure nothing may be counted as produced, so the text built from the count must be
      // empty.
      EXPECT_EQ(std::u16string(output, produced), std::u16string(units));
    }
    for (const auto& [units, bytes] : encoded) {
      char output[4];
      EXPECT_EQ(page.FromUnicode(units, consumed, output, produced), !bytes.empty());
      EXPECT_EQ(std::string_view(output, produced), bytes);
    }
  };
  // No Load call has succeeded on this page so far, so its first conversions are asked for by four
  // threads at once. The vector is declared after the lambda and the page and is destroyed first,
  // which joins the threads while both still exist.
  std::vector<std::jthread> first_users;
  for (int i = 0; i < 4; ++i) first_users.emplace_back(convert_all);
}

}  // namespace
}  // namespace velmora

// Barcode data into letters, and letters into text.
#include <gtest/gtest.h>
#include <velmora/code_pages.h>

#include "core/tunables/tunable.h"
#include "support/scope_exit.h"
#include "tests/page/letter_samples.h"
#include "tests/support/library.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

using namespace std::string_literals;

class LetterText : public testing::Test {
 protected:
  // The prefixes go in front of the path and choose encoding and form. With append the result also
  // holds what earlier calls wrote to the same file.
  std::string Written(const CLetterCont& store, const std::string& prefixes, bool append = false) {
    store.WriteText(prefixes + folder_.Path("out"), false, append);
    return folder_.Read("out");
  }

  test::StartedLibrary library_;
  test::TempFolder folder_;
};

TEST_F(LetterText, BarcodeDataBecomeAParagraph) {
  const int bytes = UserSpecifiedCodePage("byte", false);
  // Bytes without a character of their own appear as U+2800 plus the byte, so a line feed becomes
  // U+280A. Unless raw is set, runs of spaces and a CR LF shrink to one space, except under the
  // byte code page, which shows each space as U+2820. In the last case the bytes C3 A9 after FF 02
  // come out singly, while the same pair further on is read as é.
  const struct {
    std::string data;
    int code_page;
    bool raw;
    std::u16string text;
  } cases[] = {
      {"AB  C", CODEPAGE_AUTO, false, u"AB C "},
      {"A  \n", bytes, false, u"A\u2820\u2820\u280A "},
      {"A\t \n", CODEPAGE_AUTO, true, u"A\t \n "},
      {"", CODEPAGE_AUTO, false, u"\uFFFC "},
      {"A\r\n B\r", CODEPAGE_AUTO, false, u"A \u2820B\u280D "},
      {"é😀", CODEPAGE_AUTO, false, u"é😀 "},
      {"\xE9\x85", CODEPAGE_AUTO, false, u"é\u2885 "},
      {"\xE9", CODEPAGE_WINDOWS_CYRILLIC, false, u"й "},
      {"\xFF\x02\xC3\xA9é\xFF", CODEPAGE_UTF8, false, u"Ã©é\u28FF "},
  };
  for (const auto& test : cases) {
    CLetterCont store;
    store.AddBarChars(BytesOf(test.data), {}, test.code_page, test.raw);
    EXPECT_EQ(test::TextOf(store), test.text) << &test - cases;
    EXPECT_EQ(store.Last().layout, POS_LINE_END | POS_PARA_END);
  }

  CLetterCont store;
  store.AddBarChars(BytesOf("A  B\r\nC"s), {}, CODEPAGE_AUTO, false);
  // The two spaces are one letter that remembers their number, so B is letter 2 and the space made
  // from CR LF is letter 3.
  EXPECT_EQ(store[1].spaceCount, 2);
  EXPECT_EQ(store[3].layout, POS_LINE_END | POS_BREAK_CRLF);
}

TEST_F(LetterText, BarcodesFollowTheActiveCodePageOnlyWhenItIsUnicode) {
  ChrSetActCP(CODEPAGE_UTF8);
  // An empty name falls back on the active code page if that is UTF-8; a given name, even an
  // unknown one, does not.
  EXPECT_EQ(UserSpecifiedCodePage("", true), CODEPAGE_UTF8);
  EXPECT_EQ(UserSpecifiedCodePage("auto", true), CODEPAGE_AUTO);
  EXPECT_EQ(UserSpecifiedCodePage("no such page", true), CODEPAGE_AUTO);
  ChrSetActCP(CODEPAGE_WINDOWS_GREEK);
  EXPECT_EQ(UserSpecifiedCodePage("", true), CODEPAGE_AUTO);
}

TEST_F(LetterText, WritesPlainTextInEachEncoding) {
  CLetterCont store = test::StoreOf(u"é \u00AD");
  // The space is written as three leader dots, one for each counted space. The soft hyphen becomes
  // a plain one and keeps the line end from adding a space, so CR LF follows it directly.
  store[1].spaceCount = 3;
  store[1].leaderKind = LEADER_DOTS;
  store.AddChoice(store[0], u"e");
  store.AddChoice(store[0], u"c");
  store.AddLineEnd();
  ChrSetActCP(CODEPAGE_WINDOWS_ANSI);
  EXPECT_EQ(Written(store, ""), "\xE9...-\r\n");
  EXPECT_EQ(Written(store, "UTF8:cho:", true), "\xE9...-\r\né[e|c]...-\r\n");
  // The s suffix keeps the zero byte that ends the UTF-16 text; a plain literal would be cut off
  // there.
  EXPECT_EQ(Written(test::StoreOf(u"a"), "uni:"), "\xFF\xFE\x61\0"s);
  EXPECT_EQ(Written(CLetterCont(), "uni:quv:"), "");

  INT_THRESHOLD& flags = *INT_THRESHOLD::find_by_name("save_text_flag");
  // The tunable is found by name and outlives the test, so it is set back even when an expectation
  // fails.
  const ScopeExit restore([&] { flags = 0; });
  flags = 0x14;
  // The box is written as left, top, width and height: 108 - 100 = 8 and 50 - 35 = 15.
  EXPECT_EQ(Written(test::StoreOf(u"a", 1), ""), "\r\na{100,35,8,15}");
}

TEST_F(LetterText, WritesTheRichForm) {
  CLetterCont store = test::StoreOf(u"a<cd", 1);
  store[0].style = store[1].style = STY_BOLD | STY_ITALIC | STY_SMALLCAPS;
  store[1].layout = POS_LINE_END | POS_PARA_END;
  store[2].style = store[3].style = STY_PROPORTIONAL | STY_SERIF;
  store[2].layout = POS_IN_TABLE | POS_CELL_END;
  store[3].layout = POS_IN_TABLE | POS_CELL_END | POS_ROW_END | POS_LINE_END;
  // Tags close before the paragraph mark, in reverse order for bold and italic. Small capitals end
  // before the escaped "<", although that letter has the style too. The face tag is written once,
  // since d has the same face as c.
  EXPECT_EQ(Written(store, "quv:utf8:"),
            "#QUVRichResult\r\n<z><S 20><s><i><b>a</s>\\<</b></i><p>\r\n\r\n"
            "<table>\r\n<tr><td><T>c</td><td>d</td></tr>\r\n</table>\r\n");
}

TEST_F(LetterText, StyleTagsStayPairedAcrossAChangeOfFace) {
  CLetterCont store = test::StoreOf(u"ab", 1);
  store[0].style = STY_BOLD;
  store[1].style = STY_BOLD | STY_PROPORTIONAL | STY_SERIF;
  store[1].layout = POS_LINE_END;
  // Both letters are bold, yet bold is closed before the face tag and opened again after it, so no
  // pair spans the change.
  EXPECT_EQ(Written(store, "quv:utf8:"), "#QUVRichResult\r\n<z><S 20><b>a</b><T><b>b</b>\r\n");
}

}  // namespace
}  // namespace velmora

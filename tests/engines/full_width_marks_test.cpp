// The marks of Chinese and Japanese lines, which the recogniser writes with the codes of Latin text.
#include "engines/reader/full_width_marks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "page/letters/letter.h"
#include "support/text.h"

namespace velmora::reader {
namespace {

// The letters of a line as read, a space letter for each space.
std::vector<LETTER> LineOf(std::u16string_view read) {
  std::vector<LETTER> line;
  for (const char16_t code : read) line.push_back(MakeLetter(code == u' ' ? char16_t{CODE_SPACE} : code));
  return line;
}

// The line's text after the marks are written, in a quotation where `quoting`.
std::u16string Written(std::u16string_view read, bool quoting = false) {
  std::vector<LETTER> line = LineOf(read);
  WriteFullWidthMarks(line, quoting);
  std::u16string text;
  for (const LETTER& letter : line) text += IsSpace(letter) ? u' ' : letter.code;
  return text;
}

TEST(FullWidthMarks, AreWrittenNextToChineseAndJapaneseText) {
  const struct {
    std::u16string_view read, written;
  } cases[] = {
      {u"为了方便居民,社区图书馆", u"为了方便居民，社区图书馆"},
      {u"馆长表示 :“只要大家有需要", u"馆长表示 ：“只要大家有需要"},  // past the quote and the space
      {u":“只要", u"：“只要"},                                        // at the start of a line
      {u"你好吗?好!", u"你好吗？好！"},
      {u"时间;地点", u"时间；地点"},
      {u"通知 (2026年第3期)", u"通知 （2026年第3期）"},
      {u"电话 (010-8765-4321) 或者", u"电话 （010-8765-4321） 或者"},  // a pair with digits inside
      {u"版本(64)位", u"版本（64）位"},
      {u"来月6日（日)の午前", u"来月6日（日）の午前"},  // one bracket read full-width already
      // An angle bracket closed by a round one is a round bracket read otherwise.
      {u"通知 〈2026年第3期)", u"通知 （2026年第3期）"},
      {u"日 《星期三) 起", u"日 （星期三） 起"},
      {u"〈a) b", u"(a) b"},
      {u"〈书〉注)", u"〈书〉注）"},  // closed by its own bracket
      {u"《书名》", u"《书名》"},
  };
  for (const auto& [read, written] : cases) EXPECT_EQ(Written(read), written) << ToUtf8(read);
}

TEST(FullWidthMarks, QuoteAsTheQuotationsBeforeThemOpenAndClose) {
  EXPECT_EQ(Written(u"表示：“只要有需要。\"今后"), u"表示：“只要有需要。”今后");
  EXPECT_EQ(Written(u"\"只要\"和\"需要\""), u"“只要”和“需要”");
  EXPECT_EQ(Written(u"满足。\"今后", true), u"满足。”今后");  // the quotation opened on a line before
  EXPECT_EQ(Written(u"说\"OK\"。"), u"说“OK”。");             // closed after a Latin word
}

TEST(FullWidthMarks, StayAsReadAmongDigitsLatinAndHangul) {
  for (const std::u16string_view read :
       {u"1,000 and 2:30", u"(a) b, c", u"한국, 서울 (수도)", u"Windows 10 (64)", u"(b〉", u"\"OK\" and \"no\""}) {
    EXPECT_EQ(Written(read), read) << ToUtf8(read);
  }
}

// The spaces of a line read, each marked '^' where it stands within Chinese or Japanese text.
std::u16string SpacesWithin(std::u16string_view read) {
  const std::vector<LETTER> line = LineOf(read);
  std::u16string marked(read);
  for (size_t i = 0; i < line.size(); ++i) {
    if (IsSpaceWithinAsianText(line, i)) marked[i] = u'^';
  }
  return marked;
}

TEST(FullWidthMarks, LeaveNoSpaceWithinChineseAndJapaneseText) {
  const struct {
    std::u16string_view read, marked;
  } cases[] = {
      {u"图书， 社区", u"图书，^社区"},
      {u"通知 （2026年第3期）", u"通知^（2026年第3期）"},
      {u"6日 （星期三） 起", u"6日^（星期三）^起"},
      {u"いつも 町内会の", u"いつも^町内会の"},
      {u"邮件至 library 进行", u"邮件至 library 进行"},  // beside a Latin word
      {u"共 2026 年", u"共 2026 年"},                    // and digits
      {u"한국 서울", u"한국 서울"},
      {u" 图书 ", u" 图书 "},  // at the ends of the line
  };
  for (const auto& [read, marked] : cases) EXPECT_EQ(SpacesWithin(read), marked) << ToUtf8(read);
}

// Characters 40 pixels square, set across or down the page, with the white before each space given in characters.
// Two characters of white and more part the cells of a table row, and their space stays; less is the white of a
// mark's cell or of a loose setting.
TEST(FullWidthMarks, KeepTheSpacesOfAGapBetweenColumns) {
  constexpr int kCell = 40;
  const struct {
    std::u16string_view read;
    double gap;
    std::u16string_view marked;
  } cases[] = {
      {u"展厅 楼层 开放", 6, u"展厅 楼层 开放"},
      {u"展厅 楼层", 2, u"展厅 楼层"},
      {u"图书， 社区", 1.5, u"图书，^社区"},
      {u"通知 （2026年", 0.5, u"通知^（2026年"},
  };
  for (const bool down : {false, true}) {
    for (const auto& [read, gap, marked] : cases) {
      std::vector<LETTER> line = LineOf(read);
      int at = 0;
      for (LETTER& letter : line) {
        if (IsSpace(letter)) {
          at += static_cast<int>(gap * kCell);
          continue;
        }
        SetBox(letter, down ? RECT{0, at, kCell, at + kCell} : RECT{at, 0, at + kCell, kCell});
        at += kCell;
      }
      std::u16string found(read);
      for (size_t i = 0; i < line.size(); ++i) {
        if (IsSpaceWithinAsianText(line, i)) found[i] = u'^';
      }
      EXPECT_EQ(found, marked) << ToUtf8(read) << (down ? " down" : " across");
    }
  }
}

// Characters 40 pixels square set solid, `solid` pixels apart, with `gap` pixels of white before each space. A space
// between two characters a third of a character apart and twice as far as those set solid parts the words of a list;
// beside a mark, in a line spaced out evenly, or narrower, it is none of the text's.
TEST(FullWidthMarks, KeepTheSpacesBetweenTheWordsOfAList) {
  constexpr int kCell = 40;
  const struct {
    std::u16string_view read;
    int solid, gap;
    std::u16string_view marked;
  } cases[] = {
      {u"王教授 来自 Tsinghua 大学", 4, 20, u"王教授 来自 Tsinghua 大学"},
      {u"王教授 来自", 0, 13, u"王教授 来自"},
      {u"王教授 来自", 4, 10, u"王教授^来自"},  // a quarter of a character
      {u"王教授 来自", 8, 14, u"王教授^来自"},  // less than twice the solid setting
      {u"会 议 通 知", 4, 20, u"会^议^通^知"},  // spaced out evenly
      {u"图书， 社区", 4, 20, u"图书，^社区"},  // beside a mark
  };
  for (const auto& [read, solid, gap, marked] : cases) {
    std::vector<LETTER> line = LineOf(read);
    int at = 0;
    for (size_t i = 0; i < line.size(); ++i) {
      if (IsSpace(line[i])) {
        at += gap - solid;
        continue;
      }
      SetBox(line[i], RECT{at, 0, at + kCell, kCell});
      at += kCell + solid;
    }
    std::u16string found(read);
    for (size_t i = 0; i < line.size(); ++i) {
      if (IsSpaceWithinAsianText(line, i)) found[i] = u'^';
    }
    EXPECT_EQ(found, marked) << ToUtf8(read);
  }
}

}  // namespace
}  // namespace velmora::reader

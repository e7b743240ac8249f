#include "engines/reader/marks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace velmora::reader {
namespace {

// A line of 40-pixel letters from row 100 to its baseline at 140, a syllable every 50 pixels.
constexpr int kTop = 100, kBaseline = 140, kBottom = 150;

BlockSymbol SymbolOf(const std::string& text, int left, int width = 40) {
  return {text, {left, kTop, left + width, kBaseline}, 95};
}

BlockLine LineOf(std::vector<BlockWord> words) {
  return {.box = {0, kTop, 1000, kBottom}, .baseline = kBaseline, .words = std::move(words)};
}

// A word of one symbol a character, from `left`.
BlockWord WordOf(const std::vector<std::string>& characters, int left) {
  BlockWord word{.follows_space = true};
  for (const std::string& character : characters) {
    word.symbols.push_back(SymbolOf(character, left));
    left += 50;
  }
  return word;
}

std::string TextOf(const BlockText& text) {
  std::string joined;
  for (const BlockLine& line : text) {
    for (const BlockWord& word : line.words) joined += (joined.empty() ? "" : " ") + word.Text();
  }
  return joined;
}

TEST(Marks, HalfWidthFormsOfFullWidthCharacters) {
  EXPECT_EQ(HalfWidthOf(U'，'), U',');
  EXPECT_EQ(HalfWidthOf(U'．'), U'.');
  EXPECT_EQ(HalfWidthOf(U'：'), U':');
  EXPECT_EQ(HalfWidthOf(U'Ａ'), U'A');
  EXPECT_EQ(HalfWidthOf(U'１'), U'1');
  EXPECT_EQ(HalfWidthOf(U'、'), U',');
  EXPECT_EQ(HalfWidthOf(U'。'), U'.');
  EXPECT_EQ(HalfWidthOf(U'가'), U'가');
  EXPECT_EQ(HalfWidthOf(U'中'), U'中');
  EXPECT_EQ(HalfWidthOf(U'!'), U'!');
}

// One comma read in both forms is kept once, in the form of the line's script, whether the two stand in one word or
// the second starts a word of its own; marks that a text may really double stay.
TEST(Marks, AMarkReadInBothFormsIsKeptOnceInTheWrittenForm) {
  struct Case {
    const char* why;
    std::vector<BlockWord> words;
    MarkForm written;
    std::string kept;
  };
  const Case cases[] = {
      {"Korean keeps the comma",
       {WordOf({"채", "소", "，", ","}, 0), WordOf({"온"}, 300)},
       MarkForm::kHalfWidth,
       "채소, 온"},
      {"Chinese keeps the full-width comma", {WordOf({"边", ",", "，"}, 0)}, MarkForm::kFullWidth, "边，"},
      {"the second form in a word of its own",
       {WordOf({"소", "，"}, 0), WordOf({","}, 200)},
       MarkForm::kHalfWidth,
       "소,"},
      {"the first form in a word of its own",
       {WordOf({"소", "，"}, 0), WordOf({","}, 200)},
       MarkForm::kFullWidth,
       "소，"},
      {"an ellipsis stays", {WordOf({"다", ".", ".", "."}, 0)}, MarkForm::kHalfWidth, "다..."},
      {"two full-width marks stay", {WordOf({"吗", "？", "！"}, 0)}, MarkForm::kFullWidth, "吗？！"},
      {"a letter and its full-width form are no mark", {WordOf({"A", "Ａ"}, 0)}, MarkForm::kHalfWidth, "AＡ"},
  };
  for (const Case& c : cases) {
    BlockText text = {LineOf(c.words)};
    MergeMarksReadTwice(text, c.written);
    EXPECT_EQ(TextOf(text), c.kept) << c.why;
  }
}

// The ink of a page as a few boxes: the pieces of a column are the parts of the boxes within it, joined where their
// rows meet or overlap.
std::vector<RECT> PiecesOf(const std::vector<RECT>& ink, const RECT& column) {
  std::vector<RECT> parts;
  for (const RECT& box : ink) {
    const RECT part = {std::max(box.left, column.left), std::max(box.top, column.top),
                       std::min(box.right, column.right), std::min(box.bottom, column.bottom)};
    if (part.left < part.right && part.top < part.bottom) parts.push_back(part);
  }
  std::ranges::sort(parts, {}, &RECT::top);
  std::vector<RECT> pieces;
  for (const RECT& part : parts) {
    if (!pieces.empty() && part.top <= pieces.back().bottom) {
      RECT& last = pieces.back();
      last = {std::min(last.left, part.left), last.top, std::max(last.right, part.right),
              std::max(last.bottom, part.bottom)};
    } else {
      pieces.push_back(part);
    }
  }
  return pieces;
}

// A mark read after a syllable, at x 50: what it becomes with the ink below it.
TEST(Marks, ALoneDotOnTheBaselineIsAFullStopOrComma) {
  const RECT syllable = {0, kTop, 40, kBaseline};
  const RECT dot = {60, 134, 66, 140}, comma = {60, 134, 65, 146}, tiny = {60, 136, 63, 140};
  const RECT upper_dot = {60, 118, 66, 124}, mid_dot = {60, 117, 66, 123};
  struct Case {
    const char* why;
    std::string read;
    std::vector<RECT> ink;
    bool korean;
    std::string becomes;
  };
  const Case cases[] = {
      {"a colon over a full stop", ":", {dot}, false, "."},
      {"a semicolon over a full stop", ";", {dot}, false, "."},
      {"a semicolon over a comma", ";", {comma}, false, ","},
      {"a colon over a comma", ":", {comma}, false, ","},
      {"a colon of two dots stays", ":", {upper_dot, dot}, false, ":"},
      {"a semicolon of a dot and a comma stays", ";", {upper_dot, comma}, false, ";"},
      {"a dot too small to show its shape under a colon", ":", {tiny}, false, "."},
      {"and under a semicolon", ";", {tiny}, false, ","},
      {"a dot in the middle of the line is no full stop", ":", {mid_dot}, false, ":"},
      {"nor is the edge of a syllable", ":", {{45, kTop, 62, kBaseline}}, false, ":"},
      {"with no ink the reading stands", ":", {}, false, ":"},
      {"Korean has no ideographic comma", "、", {dot}, true, "."},
      {"and tells its comma by the tail", "、", {comma}, true, ","},
      {"nor its full-width colon", "：", {dot}, true, "."},
      {"Chinese keeps its ideographic comma", "、", {dot}, false, "、"},
      {"and its full-width colon", "：", {dot}, false, "："},
  };
  for (const Case& c : cases) {
    BlockText text = {LineOf({WordOf({"다"}, 0)})};
    text.front().words.front().symbols.push_back(SymbolOf(c.read, 55, 16));
    std::vector<RECT> ink = c.ink;
    ink.push_back(syllable);
    ReadLoneMarksByTheirInk(
        text, [&](const RECT& column) { return PiecesOf(ink, column); }, c.korean);
    EXPECT_EQ(TextOf(text), "다" + c.becomes) << c.why;
  }
}

// A comma read after the number that opens a line, at x 55: the full stop of a list's "4." where its ink is a dot.
TEST(Marks, ACommaAfterTheNumberOpeningALineIsAFullStopWhereItsInkIsADot) {
  const RECT figure = {0, kTop, 40, kBaseline}, character = {300, kTop, 340, kBaseline};
  const RECT dot = {60, 134, 66, 140}, comma = {60, 134, 65, 146}, tiny = {60, 136, 63, 140};
  struct Case {
    const char* why;
    std::vector<std::string> opening;
    std::vector<RECT> ink;
    std::string becomes;
  };
  const Case cases[] = {
      {"a dot after the figure", {"4", ","}, {dot}, "4. 高"},
      {"and after a full-width comma", {"4", "，"}, {dot}, "4. 高"},
      {"and after two figures", {"1", "2", ","}, {dot}, "12. 高"},
      {"a comma's tail keeps it", {"4", ","}, {comma}, "4, 高"},
      {"a dot too small to show its shape leaves it", {"4", ","}, {tiny}, "4, 高"},
      {"the ideographic comma of a Chinese list stays", {"4", "、"}, {dot}, "4、 高"},
      {"a comma inside a number stays", {"4", ",", "5"}, {dot}, "4,5 高"},
      {"a comma after a word stays", {"다", ","}, {dot}, "다, 高"},
  };
  for (const Case& c : cases) {
    BlockWord opening = WordOf({}, 0);
    for (size_t i = 0; i < c.opening.size(); ++i) {
      const bool mark = c.opening[i] == "," || c.opening[i] == "，" || c.opening[i] == "、";
      opening.symbols.push_back(mark ? SymbolOf(c.opening[i], 55, 16)
                                     : SymbolOf(c.opening[i], static_cast<int>(i) * 50));
    }
    BlockText text = {LineOf({opening, WordOf({"高"}, 300)})};
    std::vector<RECT> ink = c.ink;
    ink.push_back(figure);
    ink.push_back(character);
    ReadLoneMarksByTheirInk(
        text, [&](const RECT& column) { return PiecesOf(ink, column); }, false);
    EXPECT_EQ(TextOf(text), c.becomes) << c.why;
  }
}

// A table row read as a name's cell and a cell of two characters from x 300, where the recogniser read a quotation
// mark over the white before the cell, on the place of the rule, and the left edge of its first character: the mark
// goes, and the cell keeps its space. A quote of its own strokes, one that reaches no character's box, and one beside a
// Latin letter stay.
TEST(Marks, AQuoteReadOnTheWhiteBeforeACharacterGoes) {
  const RECT name = {0, kTop, 90, kBaseline}, first = {300, kTop, 340, kBaseline}, second = {350, kTop, 390, kBaseline};
  const BlockSymbol opening = {"\u201C", {265, kTop, 306, kBaseline}, 93};
  const BlockSymbol closing = {"\u201D", {384, kTop, 420, kBaseline}, 93};
  const BlockSymbol apart = {"\u201C", {262, kTop, 290, kBaseline}, 93};
  const auto cell = [](std::vector<BlockSymbol> symbols) {
    return BlockWord{.follows_space = true, .symbols = std::move(symbols)};
  };
  struct Case {
    const char* why;
    std::vector<BlockWord> cells;
    std::vector<RECT> ink;
    std::string becomes;
  };
  const Case cases[] = {
      {"at the start of the cell", {cell({opening, SymbolOf("财", 300), SymbolOf("务", 350)})}, {}, "王芳 财务"},
      {"a word of its own", {cell({opening}), cell({SymbolOf("财", 300), SymbolOf("务", 350)})}, {}, "王芳 财务"},
      {"closing the cell", {cell({SymbolOf("财", 300), SymbolOf("务", 350), closing})}, {}, "王芳 财务"},
      {"a printed quote",
       {cell({opening, SymbolOf("财", 300), SymbolOf("务", 350)})},
       {{272, kTop, 286, 112}},
       "王芳 \u201C财务"},
      {"reaching no character", {cell({apart, SymbolOf("财", 300), SymbolOf("务", 350)})}, {}, "王芳 \u201C财务"},
      {"before a Latin word", {cell({opening, SymbolOf("A", 300), SymbolOf("B", 350)})}, {}, "王芳 \u201CAB"},
  };
  for (const Case& c : cases) {
    std::vector<BlockWord> words = {WordOf({"王", "芳"}, 0)};
    words.insert(words.end(), c.cells.begin(), c.cells.end());
    BlockText text = {LineOf(words)};
    std::vector<RECT> ink = c.ink;
    ink.insert(ink.end(), {name, first, second});
    DropQuotesReadOnTheWhite(text, [&](const RECT& column) { return PiecesOf(ink, column); });
    EXPECT_EQ(TextOf(text), c.becomes) << c.why;
  }
}

// A table row of three cells of two characters, at x 0, 200 and 400, where the recogniser read a stop or comma as a
// word of its own between two cells: one on the white goes, and the cell after it keeps its space; a printed one, one
// that ends a cell, and one after the row's last cell stay.
TEST(Marks, AStopReadAloneOnTheWhiteBetweenCellsGoes) {
  const auto mark = [](const char* text, int left) {
    return BlockWord{.follows_space = true, .symbols = {{text, {left, 130, left + 12, 140}, 60}}};
  };
  const BlockWord first = WordOf({"刘", "强"}, 0), second = WordOf({"销", "售"}, 200),
                  third = WordOf({"周", "二"}, 400);
  BlockWord ending = WordOf({"销", "售"}, 200);
  ending.symbols.push_back({"\u3002", {300, 130, 312, 140}, 90});
  struct Case {
    const char* why;
    std::vector<BlockWord> words;
    std::vector<RECT> ink;  // besides the characters'
    std::string becomes;
  };
  const Case cases[] = {
      {"ideographic full stops",
       {first, mark("\u3002", 140), second, mark("\u3002", 340), third},
       {},
       "刘强 销售 周二"},
      {"a comma and a stop", {first, mark(",", 140), second, mark(".", 340), third}, {}, "刘强 销售 周二"},
      {"a printed stop", {first, mark("\u3002", 140), second, third}, {{142, 131, 150, 139}}, "刘强 \u3002 销售 周二"},
      {"ending a cell", {first, ending, third}, {}, "刘强 销售\u3002 周二"},
      {"after the last cell", {first, second, third, mark("\u3002", 500)}, {}, "刘强 销售 周二 \u3002"},
      {"a quote", {first, mark("\u201C", 140), second, third}, {}, "刘强 \u201C 销售 周二"},
  };
  for (const Case& c : cases) {
    BlockText text = {LineOf(c.words)};
    std::vector<RECT> ink = c.ink;
    for (const int left : {0, 50, 200, 250, 400, 450}) ink.push_back({left, kTop, left + 40, kBaseline});
    DropStopsReadOnTheWhite(text, [&](const RECT& column) { return PiecesOf(ink, column); });
    EXPECT_EQ(TextOf(text), c.becomes) << c.why;
    EXPECT_TRUE(text.front().words.back().follows_space) << c.why;
  }
}

// A Hebrew list read from the right, whose numbers stand at x 880 and whose stops lie at their left, from x 840: the
// third line's stop went into its figure's box, 40 pixels wide. It reads after the figure where its ink is a small dot
// on the baseline apart from the figure and two lines show their stops; not where that piece stands high or above the
// baseline, as the end of a 4's bar does, or runs on into the figure, as a 2's foot does, where the box holds the
// figure's ink alone, nor in a list with one stop seen.
TEST(Marks, AListsStopReadInItsNumbersBoxComesBack) {
  const auto numbered = [](const std::string& figure, bool with_stop, int figure_left) {
    BlockWord number{.symbols = {{figure, {figure_left, kTop, 880, kBaseline}, 90}}};
    if (with_stop) number.symbols.push_back({".", {840, 133, 847, 140}, 90});
    BlockLine line = LineOf({number, WordOf({"כ", "ץ"}, 700)});
    line.right_to_left = true;
    return line;
  };
  struct Case {
    const char* why;
    std::vector<RECT> ink;  // in the third figure's box, besides the figure's own
    bool second_stop = true;
    std::string becomes;
  };
  const Case cases[] = {
      {"a dot on the baseline", {{841, 133, 848, 140}}, true, "1. כץ 2. כץ 3. כץ"},
      {"a piece high on the line", {{841, 102, 848, 109}}, true, "1. כץ 2. כץ 3 כץ"},
      {"a piece above the baseline", {{841, 124, 848, 131}}, true, "1. כץ 2. כץ 3 כץ"},
      {"a piece that runs on into the figure", {{841, 133, 870, 140}}, true, "1. כץ 2. כץ 3 כץ"},
      {"no ink beside the figure", {}, true, "1. כץ 2. כץ 3 כץ"},
      {"one stop seen", {{841, 133, 848, 140}}, false, "1. כץ 2 כץ 3 כץ"},
  };
  for (const Case& c : cases) {
    BlockText text = {numbered("1", true, 857), numbered("2", c.second_stop, 852), numbered("3", false, 840)};
    std::vector<RECT> ink = c.ink;
    ink.insert(ink.end(), {{857, kTop, 872, kBaseline}, {852, kTop, 880, kBaseline}, {852, kTop, 880, kBaseline}});
    ReadListStopsInTheirNumbersBox(text, [&](const RECT& column) { return PiecesOf(ink, column); });
    std::string read;
    for (const BlockLine& line : text) read += (read.empty() ? "" : " ") + TextOf({line});
    EXPECT_EQ(read, c.becomes) << c.why;
  }
}

}  // namespace
}  // namespace velmora::reader

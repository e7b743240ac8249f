// Steps of the search for tables without ruling: words chained along their lines, and blocks merged down a column.
#include <gtest/gtest.h>

#include <vector>

#include "layout/tables/ng_table.h"
#include "layout/tables/ng_words.h"

namespace velmora {
namespace {

constexpr int kAllTakePart = 2;

LETTER Letter(char16_t code, int left, int top, int width, int height, uint16_t layout = 0) {
  LETTER letter{};
  letter.left = static_cast<uint16_t>(left), letter.top = static_cast<uint16_t>(top);
  letter.width = static_cast<uint16_t>(width), letter.height = static_cast<uint16_t>(height);
  letter.baseLine = static_cast<uint16_t>(top + height);
  letter.code = code;
  letter.layout = layout;
  return letter;
}

RECLINE Vertical(int x, int top, int bottom) {
  RECLINE line{};
  line.x1 = line.x2 = x;
  line.y1 = top, line.y2 = bottom;
  return line;
}

// Two words of one line, a tall one and a short one, with a vertical rule in the gap. The rule parts them only where
// it reaches into the band of the second word.
TEST(TableSteps, ARuleBetweenWordsBreaksTheirChainWhereItMeetsTheSecondWord) {
  struct Case {
    int rule_top, rule_bottom;
    bool chained;
  };
  for (const Case& test : {Case{140, 200, true}, Case{105, 200, false}, Case{0, 99, true}, Case{131, 139, true}}) {
    std::vector<LETTER> letters = {Letter(u'a', 100, 100, 20, 60), Letter(u'b', 120, 100, 20, 60, POS_WORD_END),
                                   Letter(u' ', 140, 100, 20, 30), Letter(u'c', 160, 100, 20, 30),
                                   Letter(u'd', 180, 100, 20, 30, POS_LINE_END)};
    NGTABLE table;
    table.mode = kAllTakePart;
    table.resolutionX = table.resolutionY = 300;
    table.letters = letters.data();
    table.letterCount = static_cast<int>(letters.size());
    table.vLines.push_back(Vertical(150, test.rule_top, test.rule_bottom));
    ASSERT_TRUE(NgBuildWords(table));
    ASSERT_EQ(table.words.size(), 2u);
    EXPECT_EQ(table.words[1].previous, test.chained ? 0 : kNoIndex) << test.rule_top << "-" << test.rule_bottom;
    EXPECT_EQ(table.words[0].next, test.chained ? 1 : kNoIndex) << test.rule_top << "-" << test.rule_bottom;
  }
}

// Two one-line blocks stacked in a column merge into one block of two lines. Its words need sorting into lines again
// only where one of the blocks had to be sorted.
TEST(TableSteps, AMergedColumnIsSortedAgainOnlyWhereABlockWas) {
  for (const bool member_unsorted : {false, true}) {
    NGTABLE table;
    table.resolutionX = table.resolutionY = 300;
    std::vector<int> blocks;
    for (const int top : {100, 140}) {
      const int word = table.NewWord();
      table.words[word].rect = {100, top, 200, top + 30};
      table.words[word].block = static_cast<int>(blocks.size());
      const int block = table.NewItem();
      NGITEM& item = table.Item(block);
      item.rect = table.words[word].rect;
      item.avgLeft = 100, item.avgRight = 200;
      item.lineCount = item.wordCount = 1;
      item.letterCount = item.alphaCount = 4;
      item.textual = 1;
      item.charSize = 30;
      item.align = kAlignLeft | kAlignRight;
      item.resort = 0;
      table.AppendB(table.Item(block).words, word);
      blocks.push_back(block);
    }
    table.Item(blocks[1]).resort = member_unsorted ? 1 : 0;
    table.Item(blocks[0]).firstBelow = blocks[1];
    table.Item(blocks[1]).columnAbove = blocks[0];
    table.SetYList(blocks);
    ASSERT_TRUE(NgMergeColumnChains(table, false));
    const std::vector<int> merged = table.YList();
    ASSERT_EQ(merged.size(), 1u);
    const NGITEM& block = table.Item(merged.front());
    EXPECT_EQ(block.lineCount, 2);
    EXPECT_EQ(table.WordsOf(merged.front()).size(), 2u);
    EXPECT_EQ(block.resort != 0, member_unsorted);
  }
}

}  // namespace
}  // namespace velmora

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

// A column of one-line blocks, one word each, 30 pixels apart, chained from the first down; type 30 pixels high.
std::vector<int> ChainedColumn(NGTABLE& table, const std::vector<int>& lefts, const std::vector<int>& indents) {
  table.resolutionX = table.resolutionY = 300;
  std::vector<int> blocks;
  for (size_t k = 0; k < lefts.size(); ++k) {
    const int word = table.NewWord();
    const int top = 100 + 40 * static_cast<int>(k);
    table.words[word].rect = {lefts[k], top, lefts[k] + 100, top + 30};
    table.words[word].block = static_cast<int>(blocks.size());
    const int block = table.NewItem();
    NGITEM& item = table.Item(block);
    item.rect = table.words[word].rect;
    item.avgLeft = item.rect.left, item.avgRight = item.rect.right;
    item.lineCount = item.wordCount = 1;
    item.letterCount = item.alphaCount = 4;
    item.textual = 1;
    item.charSize = 30;
    item.indent = indents[k];
    item.align = kAlignLeft;
    table.AppendB(table.Item(block).words, word);
    if (!blocks.empty()) {
      table.Item(blocks.back()).firstBelow = block;
      table.Item(block).columnAbove = blocks.back();
    }
    blocks.push_back(block);
  }
  table.SetYList(blocks);
  return blocks;
}

// The indent unit of a merged column: each member's offset is measured from the column's left edge before the member
// widens it, any offset of half a unit or more is brought down to one step and averaged in, and the head's own
// indent starts the unit.
TEST(TableSteps, AMergedColumnAveragesItsIndentsInStepsOfTheUnitFoundSoFar) {
  struct Case {
    std::vector<int> lefts, indents;
    int unit;
  };
  const Case cases[] = {
      {{100, 50, 190}, {0, 0, 0}, (50 + 140 / 3) / 2},  // a member out to the left starts the unit
      {{100, 140, 125}, {0, 0, 0}, (40 + 25) / 2},      // an offset under one type size still counts
      {{100, 140, 110}, {0, 0, 0}, 40},                 // one under half a unit does not
      {{100, 100, 100}, {20, 0, 0}, 20},                // the head's indent
      {{100, 100, 100}, {0, 0, 45}, 45},                // a member's own indent
  };
  for (const Case& c : cases) {
    NGTABLE table;
    ChainedColumn(table, c.lefts, c.indents);
    ASSERT_TRUE(NgMergeColumnChains(table, false));
    const std::vector<int> merged = table.YList();
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(table.Item(merged.front()).indent, c.unit) << c.lefts[1] << " " << c.lefts[2];
    EXPECT_EQ(table.Item(merged.front()).lineCount, static_cast<int>(c.lefts.size()));
  }
}

}  // namespace
}  // namespace velmora

// The text lines of blocks and the corrections that they suggest, from given word boxes at 300 dpi.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "image/image.h"
#include "layout/decomp/grids/ruled_cells.h"
#include "layout/decomp/primitives.h"
#include "layout/decomp/refine/refine.h"
#include "layout/decomp/refine/text_lines.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

constexpr int kLinePitch = 50, kWordHeight = 36, kWordPitch = 150, kWordWidth = 130;

class BlockLines : public testing::Test {
 protected:
  BlockLines() {
    DecompSetGeometry(state, {2480, 3508}, {300, 300});
    DecompInitWordArrays(state, *page->GetImage(II_CURRENT), nullptr);
  }

  // Returns the box of the words.
  RECT Write(POINT corner, int lines, int words_per_line, int height = kWordHeight) {
    const size_t first = words.size();
    for (int i = 0; i < lines * words_per_line; ++i) {
      words.push_back(RectOfSize({kWordWidth, height}, {corner.x + i % words_per_line * kWordPitch,
                                                        corner.y + i / words_per_line * kLinePitch}));
    }
    return BoundingBox(words[first], words.back());
  }

  DECOMPBLOCK& AddBlock(const RECT& rect, BlockKind kind = BlockKind::kPlain) {
    DECOMPBLOCK& block = state.blocks[state.blockCount++];
    block.rect = rect;
    block.type = kind;
    block.level = kLevelLive;
    block.group = state.blockCount;
    return block;
  }

  void FindLines() { ASSERT_EQ(DecompSegmentBlocksFromRects(state, words), REC_OK); }

  // The blocks, whose lines and words must all know their owner.
  std::vector<RECT> Blocks() const {
    std::vector<RECT> rects;
    for (const DECOMPBLOCK& block : state.UsedBlocks()) {
      for (const DECOMPTEXTLINE& line : LinesOf(state, block)) {
        EXPECT_EQ(line.block, std::ssize(rects));
        for (const DECOMPWORD& word : WordsOf(state, line)) EXPECT_EQ(word.block, line.block);
      }
      rects.push_back(block.rect);
    }
    return rects;
  }

  test::StartedLibrary library;
  std::unique_ptr<CPage> page = test::PageOf(test::PagePainter::A4());
  DECOMPSTATE state;
  std::vector<RECT> words;
};

TEST_F(BlockLines, TellAlignmentAndTables) {
  AddBlock(Write({200, 200}, 8, 6));
  const RECT title = Write({200, 1000}, 1, 7);
  AddBlock(BoundingBox(title, BoundingBox(Write({350, 1050}, 1, 5), Write({500, 1100}, 2, 3))));
  AddBlock(BoundingBox(Write({200, 2000}, 4, 1), BoundingBox(Write({700, 2000}, 4, 1), Write({1200, 2000}, 4, 1))));
  AddBlock({200, 3000, 900, 3100});
  std::ranges::reverse(words);
  FindLines();
  ASSERT_EQ(Blocks().size(), 3u) << "a block without words leaves";
  EXPECT_EQ(state.blocks[0].lineCount, 8);
  EXPECT_EQ(state.blocks[0].charHeight, kWordHeight);
  EXPECT_EQ(state.blocks[0].markFlags, kTextJustified);
  EXPECT_EQ(state.blocks[1].markFlags, kTextCentred);
  EXPECT_TRUE(state.blocks[2].markFlags & kTextTabular);
  EXPECT_EQ(state.words[0].aux, kWordHeight);

  DecompDeleteBlock(state, 0);
  EXPECT_EQ(Blocks().size(), 2u);
  EXPECT_EQ(WordsOf(state, LinesOf(state, state.blocks[0])[0]).size(), 7u);
}

TEST_F(BlockLines, ADroppedCapitalDoesNotTieLinesTogether) {
  words.push_back({200, 200, 300, 336});
  AddBlock(BoundingBox(words[0], Write({320, 200}, 3, 6)));
  FindLines();
  ASSERT_EQ(state.blocks[0].lineCount, 3);
  EXPECT_TRUE(state.textLines[0].flags & kTextReachesDown);
}

TEST_F(BlockLines, AWideGapSplitsAndABrokenHeadingIsJoined) {
  const RECT upper = Write({200, 1000}, 6, 6), lower = Write({200, 1400}, 6, 6);
  const RECT left = Write({200, 200}, 1, 2, 80), right = Write({540, 200}, 1, 2, 80);
  for (const RECT& rect : {BoundingBox(upper, lower), left, right}) AddBlock(rect);
  FindLines();
  DecompRefineBlocks(state);
  EXPECT_EQ(Blocks(), (std::vector{upper, BoundingBox(left, right), lower}));
}

TEST_F(BlockLines, AnAlleyPartsColumns) {
  const RECT left = Write({200, 200}, 10, 5), right = Write({1030, 200}, 10, 5);
  AddBlock(BoundingBox(left, right));
  test::PagePainter painter = test::PagePainter::A4();
  for (const RECT& word : words) painter.Line(word.left, word.bottom - 8, "column");
  page = test::PageOf(painter);
  DecompInitWordArrays(state, *page->GetImage(II_CURRENT), nullptr);
  FindLines();
  DecompFindColumnGaps(state);
  ASSERT_EQ(Blocks().size(), 2u);
  EXPECT_LT(state.blocks[0].rect.right, right.left);
  EXPECT_GT(state.blocks[1].rect.left, left.right);
}

// A block of a few lines across three short columns, as a letter's head joins them, is parted at its alleys too. A
// single line is not parted, nor a block of so few lines into two columns, or into a piece narrower than an inch,
// which spaces lined up by chance could leave.
TEST_F(BlockLines, AFewLinesArePartedIntoColumnsAnInchWide) {
  constexpr int kGutter = 60, kWide = 200, kSpace = 20;
  struct Case {
    int lines;
    std::vector<int> words;  // of each column's lines
    size_t parts;
  };
  for (const Case& test : {Case{2, {2, 2, 2}, 3}, Case{4, {2, 3, 2}, 3}, Case{1, {3, 3, 3}, 1}, Case{2, {3, 3}, 1},
                           Case{2, {3, 3, 1}, 1}, Case{6, {3, 3}, 2}}) {
    SCOPED_TRACE(testing::Message() << test.lines << " lines, " << test.words.size() << " columns");
    words.clear();
    state.blockCount = 0;
    for (int line = 0; line < test.lines; ++line) {
      int x = 200;
      for (const int count : test.words) {
        for (int word = 0; word < count; ++word, x += kWide + kSpace) {
          words.push_back(RectOfSize({kWide, kWordHeight}, {x, 200 + line * kLinePitch}));
        }
        x += kGutter - kSpace;
      }
    }
    AddBlock(BoundingBox(words.front(), words.back()));
    FindLines();
    ASSERT_EQ(state.blocks[0].lineCount, test.lines);
    DecompFindColumnGaps(state);
    EXPECT_EQ(Blocks().size(), test.parts);
  }
}

// The alley's floor must be a twentieth of an inch wide, counted in columns, after each word's margin is added.
TEST_F(BlockLines, TheNarrowestAlleyThatPartsColumns) {
  constexpr int kMargin = 300 / 50, kNarrowest = 300 / 20;
  for (const auto& [floor, parts] : {std::pair(kNarrowest, 2u), std::pair(kNarrowest - 1, 1u)}) {
    words.clear();
    state.blockCount = 0;
    const RECT left = Write({200, 200}, 10, 5);
    const RECT right = Write({left.right + 2 * kMargin + floor, 200}, 10, 5);
    AddBlock(BoundingBox(left, right));
    FindLines();
    DecompFindColumnGaps(state);
    EXPECT_EQ(Blocks().size(), parts) << floor;
  }
}

// In a monospaced paragraph the word spaces of many lines may stand one under another. Such an alley is no wider than
// the spaces of the text beside it and parts no columns, and a cut where one line crosses an alley would run through
// its letters; a gutter wider than the word spaces parts the columns.
TEST_F(BlockLines, AnAlleyOfWordSpacesOrOneThatALineCrossesPartsNoColumns) {
  constexpr int kCell = 35, kBearing = 5;
  // The left parts are 18 letters long, so that the space after them stands in one column on every line.
  const std::vector<std::string> left = {"In the early hours", "The road was long,", "and the sun did go",
                                         "At noon we stopped", "beside a cold well", "and we ate a bread"};
  const std::vector<std::string> right = {"of the morning we left", "winding and steep now", "slowly over the ridge",
                                          "to rest for an hour",    "in the shade of trees", "with cheese and apples"};
  struct Case {
    const char* name;
    int gutter;         // spaces between the parts
    int crossing_line;  // a line whose parts are joined into one word across the alley, or -1
    size_t parts;
  };
  for (const Case& c : {Case{"a river of single spaces", 1, -1, 1u}, Case{"a river that one line crosses", 1, 3, 1u},
                        Case{"a gutter of four spaces", 4, -1, 2u}, Case{"a gutter that one line crosses", 4, 3, 1u}}) {
    words.clear();
    state.blockCount = 0;
    for (int line = 0; line < std::ssize(left); ++line) {
      std::string text = left[line] + std::string(c.gutter, ' ') + right[line];
      if (line == c.crossing_line) std::ranges::replace(text, ' ', 'x');
      const int top = 200 + line * kLinePitch;
      for (size_t start = text.find_first_not_of(' '); start != std::string::npos;) {
        const size_t end = std::min(text.find(' ', start), text.size());
        words.push_back({200 + static_cast<int>(start) * kCell + kBearing, top,
                         200 + static_cast<int>(end) * kCell - kBearing, top + kWordHeight});
        start = text.find_first_not_of(' ', end);
      }
    }
    AddBlock(BoundingBox(words.front(), words.back()));
    for (const RECT& word : words) state.blocks[0].rect = BoundingBox(state.blocks[0].rect, word);
    FindLines();
    ASSERT_EQ(Blocks().size(), 1u) << c.name;
    DecompFindColumnGaps(state);
    EXPECT_EQ(Blocks().size(), c.parts) << c.name;
  }
}

// Spaced out letters leave gaps between them as wide as a narrow gutter, wider than any word space of running text, and
// the spaces between their words, wider still, may stand one under another down a paragraph and leave an alley with
// the ragged sides of the words around it. A gutter as wide, with the lines of the column right of it starting on one
// edge, parts two columns.
TEST_F(BlockLines, AnAlleyBetweenRaggedWordsOfSpacedLettersPartsNoColumns) {
  constexpr int kLetter = 60, kLetterGap = 40, kWordGap = 120, kLeft = 200;
  // The letters of each word, left of the alley and right of it, line by line: the lines left of it end within a
  // word space of each other, and the words of no two lines stand over each other.
  const std::vector<std::vector<int>> before{{3, 3}, {2, 1, 2}, {7}, {1, 5}, {2, 2, 1}, {4, 2}};
  const std::vector<std::vector<int>> after{{5, 5}, {6, 4}, {4, 6}, {3, 7}, {7, 3}, {5, 4}};
  // How far past the alley each line goes on when the words right of it are ragged.
  constexpr std::array kPastAlley{45, 0, 40, 15, 35, 10};
  // Returns where the line ends.
  const auto write_words = [&](int top, int x, const std::vector<int>& letters) {
    for (const int count : letters) {
      for (int letter = 0; letter < count; ++letter, x += kLetter + kLetterGap) {
        words.push_back(RectOfSize({kLetter, kWordHeight}, {x, top}));
      }
      x += kWordGap - kLetterGap;
    }
    return x - kWordGap;
  };
  for (const auto& [ragged, parts] : {std::pair(true, 1u), std::pair(false, 2u)}) {
    words.clear();
    state.blockCount = 0;
    std::vector<int> ends;
    for (int line = 0; line < std::ssize(before); ++line) {
      ends.push_back(write_words(200 + line * 2 * kLinePitch, kLeft, before[line]));
    }
    const int alley = std::ranges::max(ends) + kWordGap;
    for (int line = 0; line < std::ssize(after); ++line) {
      const int start = ragged ? ends[line] + kWordGap + kPastAlley[line] : alley;
      write_words(200 + line * 2 * kLinePitch, start, after[line]);
    }
    RECT box = words.front();
    for (const RECT& word : words) box = BoundingBox(box, word);
    AddBlock(box);
    FindLines();
    ASSERT_EQ(Blocks().size(), 1u);
    DecompFindColumnGaps(state);
    EXPECT_EQ(Blocks().size(), parts) << (ragged ? "ragged" : "straight");
  }
}

// A graphic in a row with a piece of large print beside it joins the piece: a letter of a heading taken for a picture
// makes text with it, and so does a picture beside a title; a picture far higher than a piece of one mass of ink, a
// part of it that the black-and-white image left apart, stays a picture that takes the piece in.
TEST_F(BlockLines, AGraphicJoinsAPieceBesideItAsALetterOrAsThePictureThatItIsAPartOf) {
  struct Case {
    RECT graphic;
    POINT piece;
    int words;
    BlockKind joined;
  };
  for (const auto& [graphic, corner, count, joined] :
       {Case{{200, 200, 300, 290}, {340, 200}, 1, BlockKind::kPlain},
        Case{{200, 200, 1000, 700}, {1300, 600}, 2, BlockKind::kPlain},
        Case{{200, 200, 1000, 700}, {1300, 600}, 1, BlockKind::kGraphic}}) {
    words.clear();
    state.blockCount = 0;
    AddBlock(graphic, BlockKind::kGraphic);
    const RECT piece = Write(corner, 1, count, 80);
    AddBlock(piece);
    FindLines();
    DecompRefineBlocks(state);
    ASSERT_EQ(Blocks(), std::vector{BoundingBox(graphic, piece)}) << graphic.bottom << " " << count;
    EXPECT_EQ(state.blocks[0].type, joined) << graphic.bottom << " " << count;
  }
}

// Wide word spaces that stand one under the other down a justified paragraph part it in the coarse scan. A white band
// narrower than the narrowest alley that parts columns joins the halves again, and the column search leaves them.
TEST_F(BlockLines, ARiverNarrowerThanAGutterJoinsTheHalvesOfAParagraph) {
  const int gutter = NarrowestGutter(300);
  for (const auto& [band, parts] : {std::pair(gutter - 1, 1u), std::pair(gutter, 2u)}) {
    words.clear();
    state.blockCount = 0;
    const RECT left = Write({200, 200}, 6, 5);
    AddBlock(left);
    AddBlock(Write({left.right + band, 200}, 6, 3));
    FindLines();
    DecompRefineBlocks(state);
    EXPECT_EQ(Blocks().size(), parts) << band;
    DecompFindColumnGaps(state);
    EXPECT_EQ(Blocks().size(), parts) << band;
  }
}

// The word spaces of a monospaced paragraph are wider than the narrowest gutter; a river of them parts the paragraph
// in the coarse scan all the same, and a band no wider than these spaces joins the halves again.
TEST_F(BlockLines, ARiverOfMonospacedWordSpacesJoinsTheHalvesOfAParagraph) {
  constexpr int kSpace = 45, kWord = 100;
  ASSERT_GT(kSpace, NarrowestGutter(300));
  const auto write = [&](int left, int count) {
    const size_t first = words.size();
    for (int line = 0; line < 6; ++line) {
      for (int k = 0; k < count; ++k) {
        words.push_back(RectOfSize({kWord, kWordHeight}, {left + k * (kWord + kSpace), 200 + line * kLinePitch}));
      }
    }
    return BoundingBox(words[first], words.back());
  };
  for (const auto& [band, parts] : {std::pair(kSpace, 1u), std::pair(kSpace + 15, 2u)}) {
    words.clear();
    state.blockCount = 0;
    const RECT left = write(200, 4);
    AddBlock(left);
    AddBlock(write(left.right + band, 3));
    FindLines();
    DecompRefineBlocks(state);
    EXPECT_EQ(Blocks().size(), parts) << band;
  }
}

// A wide gap is confirmed by a neighbour line with a wide gap over it, even when a long word of that line reaches
// over a shorter one before it.
TEST_F(BlockLines, AGapOverAGapIsTabularPastOverlappingWords) {
  words = {
      {200, 200, 400, 236}, {600, 200, 700, 236}, {200, 250, 900, 286}, {250, 250, 400, 286}, {1000, 250, 1100, 286}};
  AddBlock({200, 200, 1100, 286});
  FindLines();
  ASSERT_EQ(state.blocks[0].lineCount, 2);
  EXPECT_TRUE(state.textLines[0].flags & kTextTabular);
}

// The walk along a side takes at most ten rules. Of rules that begin at one point ahead of it, it takes the first;
// here each short one costs a step, so the walk covers five of the six long rules, which is not half the side.
TEST_F(BlockLines, ASideIsMeasuredWithTheFirstOfRulesThatBeginTogether) {
  constexpr RECT kBlock{200, 200, 1200, 400};
  for (int start = kBlock.left; start < kBlock.left + 6 * 150; start += 150) {
    for (const int length : {10, 90}) {
      DECOMPRULE& rule = state.hLines.emplace_back();
      static_cast<RECT&>(rule) = {start, kBlock.top - 1, start + length, kBlock.top + 1};
      rule.x = start;
      rule.y = kBlock.top;
      rule.length = length;
    }
  }
  Write({250, 250}, 2, 5);
  AddBlock(kBlock);
  FindLines();
  EXPECT_FALSE(state.blocks[0].markFlags & kTextRuledTop);
}

// A caption widened to its picture keeps its own rectangle beside: split at a wide gap, each part keeps the share
// of it that its lines stand in, so that the rows of the other part are not read with it again.
TEST_F(BlockLines, ASplitCaptionKeepsOnlyItsShareOfItsOwnRectangle) {
  const RECT upper = Write({300, 1000}, 6, 6), lower = Write({300, 1400}, 6, 6), own = BoundingBox(upper, lower);
  AddBlock(Inflate(own, 100, 0), BlockKind::kCaption).rect2 = own;
  FindLines();
  SplitBlocksByLines(state);
  ASSERT_EQ(Blocks().size(), 2u);
  const DECOMPBLOCK& rest = state.blocks[1];
  EXPECT_EQ(rest.type, BlockKind::kCaption);
  EXPECT_EQ(rest.rect2, lower);
  EXPECT_TRUE(Inside(rest.rect, rest.rect2));
}

// A plain left-aligned head over tabular lines is split off; a justified line under it belongs to the head only
// when nothing else marks it.
TEST_F(BlockLines, AHeadTakesInOnlyPlainJustifiedLines) {
  for (const auto& [second, blocks] :
       {std::pair(+kTextJustified, 2u), std::pair(kTextJustified | kTextUnderlined, 1u)}) {
    words.clear();
    state.blockCount = 0;
    AddBlock(Write({200, 200}, 8, 1));
    FindLines();
    state.blocks[0].markFlags = 0;
    std::vector<uint32_t> flags(8, kTextTabular);
    flags[0] = kTextLeft;
    flags[1] = second;
    for (size_t i = 0; i < flags.size(); ++i) state.textLines[i].flags = flags[i];
    SplitBlocksByLines(state);
    EXPECT_EQ(Blocks().size(), blocks) << second;
  }
}

TEST_F(BlockLines, TextOnBothSidesOfAFixedPictureKeepsItsBlocks) {
  const RECT above = Write({200, 200}, 4, 12), left = Write({200, 400}, 6, 3), right = Write({1550, 400}, 6, 3);
  AddBlock(BoundingBox(above, right));
  FindLines();
  AddBlock({700, 400, 1500, 900}, BlockKind::kPhoto).done = 1;
  DecompFinishBlocks(state);
  const std::vector<RECT> blocks = Blocks();
  for (const RECT& text : {above, left, right})
    EXPECT_TRUE(std::ranges::any_of(blocks, [&](const RECT& block) { return Contains(block, text); }));
  EXPECT_EQ(std::ranges::count_if(blocks,
                                  [](const RECT& block) {
                                    return IsOverlapRects(block, {800, 500, 900, 600});
                                  }),
            1);
}

TEST_F(BlockLines, ATableTakesInTheRowsCloseBelowIt) {
  for (const auto& [gap, joined] : {std::pair(180, false), std::pair(120, true)}) {
    words.clear();
    state.blockCount = 0;
    const auto rows = [&](int top) {
      return BoundingBox(Write({200, top}, 4, 1), BoundingBox(Write({700, top}, 4, 1), Write({1200, top}, 4, 1)));
    };
    AddBlock(rows(AddBlock(rows(200), BlockKind::kTable).rect.bottom + gap));
    FindLines();
    EXPECT_EQ(DecompExtendTables(state), joined);
    EXPECT_EQ(Blocks().size(), joined ? 1u : 2u);
  }
}

// The particulars of a ruled account page, a table under the rule beneath its heads, and the amounts beside them
// in their rows, cut off by the rules down the amount columns: the table takes the amounts in again, unless a rule
// runs down its own side, the grid pass has not found it a table, or it has just cut the amounts off it as a column.
TEST_F(BlockLines, ATableTakesInTheBlocksBesideItsRowsUnlessARuleOrAColumnCutPartsThem) {
  const struct {
    const char* name;
    uint32_t table_rules, amounts_flags;
    bool has_grid, joined;
  } cases[] = {
      {"ruled above and below", kTextRuledTop | kTextRuledBottom, 0, true, true},
      {"ruled above, no grid", kTextRuledTop, 0, false, false},
      {"ruled on its right", kTextRuledRight, 0, true, false},
      {"amounts cut off as a column", 0, kTextColumnPiece, true, false},
  };
  for (const auto& test : cases) {
    words.clear();
    state.blockCount = 0;
    const RECT particulars = BoundingBox(Write({200, 200}, 8, 1), Write({500, 200}, 8, 3));
    AddBlock(particulars, BlockKind::kTable);
    AddBlock(Write({1600, 260}, 4, 1));
    FindLines();
    state.blocks[0].markFlags |= test.table_rules;
    if (test.has_grid) state.blocks[0].table = DecompNewGrid(state, state.blocks[0]);
    state.blocks[1].markFlags |= test.amounts_flags;
    EXPECT_EQ(DecompExtendTables(state), test.joined) << test.name;
    EXPECT_EQ(Blocks().size(), test.joined ? 1u : 2u) << test.name;
  }
}

TEST_F(BlockLines, SearchesSkipDeadBlocksAndPreferTheFirst) {
  AddBlock({0, 0, 100, 50}).level = kLevelDead;
  AddBlock({0, 0, 90, 50});
  AddBlock({10, 50, 90, 100});
  constexpr RECT kFrom{80, 0, 200, 100};
  EXPECT_EQ(DecompRectNearestLeft(state, kFrom), 1);
  EXPECT_EQ(DecompRectNearestRight(state, kFrom), -1);
  EXPECT_EQ(DecompCountRectHits(state, kFrom), 3);
  EXPECT_EQ(DecompCountLiveRectHits(state, kFrom), 2);

  std::array<RECT, 4> pieces{};
  uint8_t sides = 0;
  ASSERT_TRUE(DecompSubtractRectSides(kFrom, state.blocks[1].rect, pieces, sides));
  EXPECT_EQ(sides, 0b1100);
  EXPECT_EQ(pieces[2], (RECT{90, 0, 200, 50}));
}

// The end of an article: a paragraph across the page, two columns under it, and a paragraph across under them, all at
// one line spacing. Where the coarse scan has melted the last rows of both columns into the paragraph under them, the
// block would be read row by row across the gutter after both columns; its rows that leave the gutter white go back
// onto their columns, and the paragraph keeps its own block. A paragraph whose first row runs across the gutter gives
// nothing away.
TEST(ColumnTails, TheLastRowsOfColumnsInTheBlockUnderThemGoBackOntoTheirColumns) {
  constexpr int kLeft = 240, kMeasure = 2000, kGutter = 240, kColumn = (kMeasure - kGutter) / 2, kPitch = 53;
  const test::TextStyle style{.font = "LiberationSerif-Regular", .points = 11};
  test::StartedLibrary library;
  for (const bool melted : {true, false}) {
    SCOPED_TRACE(melted ? "last rows in the paragraph's block" : "the paragraph alone");
    test::PagePainter painter = test::PagePainter::A4();
    std::istringstream prose(test::Prose(400, 7));
    int baseline = 300;
    // Fills `count` lines of `width` from `left` with the next words, and returns the box of their ink.
    const auto draw_lines = [&](int left, int width, int count) {
      const size_t first = painter.Words().size();
      std::string word;
      for (int line = 0; line < count; ++line, baseline += kPitch) {
        std::string text = word;
        while (prose >> word && painter.TextWidth(text + " " + word, style) <= width) text += " " + word;
        painter.Line(left, baseline, text, style);
      }
      RECT box = painter.Words()[first].box;
      for (size_t i = first; i < painter.Words().size(); ++i) box = BoundingBox(box, painter.Words()[i].box);
      return box;
    };
    const RECT above = draw_lines(kLeft, kMeasure, 2);
    const int columns_top = baseline;
    const RECT left = draw_lines(kLeft, kColumn, 6), left_tail = draw_lines(kLeft, kColumn, 2);
    const int below_top = baseline;
    baseline = columns_top;
    const RECT right = draw_lines(kLeft + kColumn + kGutter, kColumn, 6);
    const RECT right_tail = draw_lines(kLeft + kColumn + kGutter, kColumn, 1);
    baseline = below_top;
    const RECT below = draw_lines(kLeft, kMeasure, 3);
    const RECT tails = BoundingBox(left_tail, right_tail);

    const auto page = test::PageOf(painter);
    DECOMPSTATE state;
    DecompSetGeometry(state, {painter.Pixels().width, painter.Pixels().height}, {300, 300});
    DecompInitWordArrays(state, *page->GetImage(II_CURRENT), nullptr);
    const std::array<RECT, 4> blocks =
        melted ? std::array{above, left, right, BoundingBox(tails, below)}
               : std::array{above, BoundingBox(left, left_tail), BoundingBox(right, right_tail), below};
    for (const RECT& rect : blocks) {
      DECOMPBLOCK& block = state.blocks[state.blockCount++];
      block.rect = rect;
      block.type = BlockKind::kPlain;
      block.level = kLevelLive;
    }
    std::vector<RECT> words;
    for (const test::DrawnWord& drawn : painter.Words()) words.push_back(drawn.box);
    ASSERT_EQ(DecompSegmentBlocksFromRects(state, words), REC_OK);
    ASSERT_EQ(DecompReturnColumnTails(state), REC_OK);

    const auto holding = [&](const RECT& text) {
      const auto found = std::ranges::find_if(state.UsedBlocks(),
                                              [&](const DECOMPBLOCK& block) { return Contains(block.rect, text); });
      return found == state.UsedBlocks().end() ? -1 : static_cast<int>(found - state.UsedBlocks().begin());
    };
    EXPECT_EQ(state.blockCount, 4);
    EXPECT_GE(holding(BoundingBox(left, left_tail)), 0) << "the left column's last rows are apart from it";
    EXPECT_GE(holding(BoundingBox(right, right_tail)), 0) << "the right column's last row is apart from it";
    ASSERT_GE(holding(below), 0);
    EXPECT_FALSE(IsOverlapRects(state.blocks[holding(below)].rect, tails))
        << "the paragraph under the columns holds their last rows";
  }
}

// The first line of three columns, split off them as a head over a dusty page, goes back onto its columns in pieces.
// Specks in the gutters that the columns took in bring their edges within a few pixels of each other, and a speck
// that the first word of a column took in reaches into the gutter too: between the edges of the columns the head
// leaves less white than a gutter, though its words leave the gutter white. A head that runs on across a gutter stays
// whole.
TEST(SplitHeads, TheFirstLineOfColumnsWithDustyGuttersGoesBackOntoThem) {
  constexpr int kLeft = 240, kColumn = 660, kGutter = 45, kWord = 100, kSpace = 12, kLineTop = 240;
  constexpr int kLineHeight = 33, kPitch = 41, kLines = 10, kSpeckReach = 12;
  test::StartedLibrary library;
  for (const bool across : {false, true}) {
    SCOPED_TRACE(across ? "a head across the gutters" : "the first line of the columns");
    const auto page = test::PageOf(test::PagePainter(2550, 3300));
    DECOMPSTATE state;
    DecompSetGeometry(state, {2550, 3300}, {300, 300});
    DecompInitWordArrays(state, *page->GetImage(II_CURRENT), nullptr);
    std::vector<RECT> words;
    const auto column_left = [&](int column) { return kLeft + column * (kColumn + kGutter); };
    RECT head{};
    for (int column = 0; column < 3; ++column) {
      for (int line = 0; line <= kLines; ++line) {
        const int top = kLineTop + line * kPitch;
        for (int x = column_left(column); x + kWord <= column_left(column) + kColumn; x += kWord + kSpace) {
          RECT word{x, top, x + kWord, top + kLineHeight};
          if (line == 0 && column > 0 && x == column_left(column)) word.left -= across ? kGutter + 1 : kSpeckReach;
          words.push_back(word);
          if (line == 0) head = IsEmpty(head) ? word : BoundingBox(head, word);
        }
      }
    }
    DECOMPBLOCK& first = state.blocks[state.blockCount++];
    first.rect = head;
    first.type = BlockKind::kPlain;
    first.level = kLevelLive;
    for (int column = 0; column < 3; ++column) {
      DECOMPBLOCK& block = state.blocks[state.blockCount++];
      block.rect = {column_left(column) - (column > 0 ? kSpeckReach : 0), kLineTop + kPitch,
                    column_left(column) + kColumn + (column < 2 ? kSpeckReach : 0),
                    kLineTop + kLines * kPitch + kLineHeight};
      block.type = BlockKind::kPlain;
      block.level = kLevelLive;
    }
    ASSERT_EQ(DecompSegmentBlocksFromRects(state, words), REC_OK);
    state.blocks[0].markFlags |= kTextSplitOff;
    ASSERT_EQ(DecompRejoinSplitBlocks(state), REC_OK);

    if (across) {
      EXPECT_EQ(state.blockCount, 4);
      continue;
    }
    ASSERT_EQ(state.blockCount, 3);
    for (int column = 0; column < 3; ++column) {
      const RECT first_word{column_left(column), kLineTop + kSpeckReach, column_left(column) + kWord,
                            kLineTop + kLineHeight};
      EXPECT_TRUE(std::ranges::any_of(state.UsedBlocks(),
                                      [&](const DECOMPBLOCK& block) {
                                        return Contains(block.rect, first_word) &&
                                               block.rect.bottom > kLineTop + kPitch;
                                      }))
          << "column " << column;
    }
  }
}

// A block that the coarse scan ran out to an edge of the page, over the margin, is trimmed back to its text, on the
// left and on the right. The blocks are built on cells of four pixels, and a page as wide as a letter sheet at 300 dpi
// ends two pixels past its last whole cell, where a block reaching the edge ends too.
TEST(PageEdges, ABlockRunToAnEdgeOfThePageIsTrimmedToItsText) {
  constexpr int kCell = 4;
  test::StartedLibrary library;
  for (const int width : {2480, 2550}) {
    SCOPED_TRACE(width);
    const auto page = test::PageOf(test::PagePainter(width, 3300));
    DECOMPSTATE state;
    DecompSetGeometry(state, {width, 3300}, {300, 300});
    DecompInitWordArrays(state, *page->GetImage(II_CURRENT), nullptr);
    std::vector<RECT> words;
    for (int i = 0; i < 6 * 8; ++i) {
      words.push_back(RectOfSize({kWordWidth, kWordHeight}, {300 + i % 8 * kWordPitch, 300 + i / 8 * kLinePitch}));
    }
    const RECT text = BoundingBox(words.front(), words.back());
    DECOMPBLOCK& block = state.blocks[state.blockCount++];
    block.rect = {0, text.top, width / kCell * kCell, text.bottom};
    block.type = BlockKind::kPlain;
    block.level = kLevelLive;
    ASSERT_EQ(DecompSegmentBlocksFromRects(state, words), REC_OK);
    DecompRefineBlocks(state);
    ASSERT_EQ(state.blockCount, 1);
    EXPECT_EQ(state.blocks[0].rect.left, text.left);
    EXPECT_EQ(state.blocks[0].rect.right, text.right);
  }
}

}  // namespace
}  // namespace velmora

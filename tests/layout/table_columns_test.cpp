// The text splitters between the columns of a table without ruling, placed from hand-made column events.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "layout/tables/ng_analysis.h"
#include "layout/tables/ng_table.h"
#include "page/table/table.h"

namespace velmora {
namespace {

// Column events of a table, as the column profile of the search would have made them, and the grid they split.
struct HandColumns {
  struct Start {
    int left, right;
    int depth, lines, otherLines = 0;
    int gap = 0, reach = 0;
  };

  NGTABLE table;
  std::vector<NGCOLSTAT> events;
  RECT rect;

  explicit HandColumns(int width = 3000) : rect{0, 0, width, 600} {
    table.resolutionX = table.resolutionY = 300;
    table.headerBottom = rect.top;
  }

  void Add(const Start& start) {
    const int index = table.NewItem();
    NGITEM& item = table.Item(index);
    item.rect = {start.left, 100, start.right, 500};
    item.letterCount = item.alphaCount = 8;
    item.textual = 1;
    NGCOLSTAT event;
    event.item = index;
    event.depth = start.depth, event.lines = start.lines, event.otherLines = start.otherLines;
    event.height = 400;
    event.gap = start.gap, event.reach = start.reach;
    events.push_back(event);
  }

  // The text splitters that the events get in a grid already split at `existing`; each event's mark.
  std::vector<int> Place(const std::vector<int>& existing = {}) {
    auto grid = ImgNewTable({rect.right - rect.left, rect.bottom - rect.top}, {300, 300}, 32);
    for (const int x : existing) grid->SplitCells(true, x, {});
    for (NGCOLSTAT& event : events) event.splitX = event.splitExtent = 0;
    std::vector<int> splitters{-1};
    SetVSplitter(table, *grid, events, {}, splitters, rect, 0);
    std::vector<int> marks;
    for (const NGCOLSTAT& event : events) marks.push_back(event.splitX);
    return marks;
  }
};

// A rule line that places a splitter marks its column event with the whole height of its group, also where the lines
// reach beyond the table.
TEST(TableColumns, ARuleSplitterKeepsItsGroupsWholeHeight) {
  struct Case {
    std::vector<RECLINE> lines;
    int extent;
  };
  const std::vector<Case> cases = {
      {{{.x1 = 450, .y1 = 100, .x2 = 450, .y2 = 400}}, 300},
      {{{.x1 = 450, .y1 = -200, .x2 = 450, .y2 = 900}}, 1100},
      // A double rule: the second line lies within a sixteenth of an inch and widens the group.
      {{{.x1 = 450, .y1 = 100, .x2 = 450, .y2 = 500}, {.x1 = 460, .y1 = -50, .x2 = 460, .y2 = 450}}, 550},
  };
  for (const Case& c : cases) {
    HandColumns columns;
    columns.Add({.left = 100, .right = 300, .depth = 0, .lines = 5});
    columns.Add({.left = 500, .right = 700, .depth = 1, .lines = 5, .gap = 200, .reach = 300});
    // Each array lies in decreasing order of its middle.
    columns.table.vLines.assign(c.lines.rbegin(), c.lines.rend());
    auto grid = ImgNewTable({columns.rect.right, columns.rect.bottom}, {300, 300}, 32);
    int min_gap = 0;
    std::vector<int> splitters;
    SetLineSplitters(columns.table, *grid, columns.events, columns.rect, min_gap, splitters);
    ASSERT_EQ(splitters.size(), 1u);
    EXPECT_GT(splitters[0], 0);
    EXPECT_EQ(columns.events[1].splitX, splitters[0]);
    EXPECT_EQ(columns.events[1].splitExtent, c.extent) << c.lines.size() << " lines from " << c.lines[0].y1;
    EXPECT_EQ(min_gap, 200);
  }
}

// A text block of one line and one word, with `alpha` of its `letters` letters; its item's index.
int AddLineBlock(NGTABLE& table, const RECT& rect, int letters, int alpha) {
  const int index = table.NewItem();
  NGITEM& item = table.Item(index);
  item.rect = rect;
  item.kind = kTextBlock;
  item.letterCount = letters;
  item.alphaCount = alpha;
  item.textual = alpha > 0;
  item.lineCount = 1;
  const int word = table.NewWord();
  table.Word(word).rect = rect;
  table.Word(word).flags = NGWORD::kLineEnd;
  table.AppendB(table.Item(index).words, word);
  return index;
}

// Columns of signs, such as currency signs, are decoration unless more text columns stand beside them than there are
// columns of signs, not counting a text column that leads the table.
TEST(TableColumns, ColumnsOfSignsNeedMoreTextColumnsBesideThemThanALeadingOne) {
  struct Case {
    const char* columns;  // 's' for signs, 't' for text, left to right
    bool table;
  };
  for (const Case c : {Case{"stt", true}, Case{"tst", false}, Case{"tstt", true}, Case{"tts", false}}) {
    NGTABLE table;
    table.resolutionX = table.resolutionY = 300;
    std::vector<NGCOLSTAT> events;
    const int count = static_cast<int>(std::strlen(c.columns));
    for (int column = 0; column < count; ++column) {
      for (const int top : {100, 200, 300}) {
        const int left = 100 + 400 * column;
        NGCOLSTAT event;
        event.item = AddLineBlock(table, {left, top, left + 200, top + 30}, 4, c.columns[column] == 't' ? 4 : 0);
        event.splitX = column > 0 && top == 100 ? left - 100 : 0;
        events.push_back(event);
      }
    }
    EXPECT_EQ(CheckTable(table, events, {50, 50, 100 + 400 * count, 400}), c.table) << c.columns;
  }
}

// Columns of one word to a row, each word given: a list whose marks stand apart from its items, two such lists side by
// side, and tables of two short columns.
TEST(TableColumns, AColumnOfListMarksBesideItsItemsIsNoTable) {
  const struct {
    const char* name;
    std::vector<std::vector<std::u16string>> columns;
    bool table;
  } cases[] = {
      {"lettered list",
       {{u"(a)", u"(b)", u"(c)", u"(d)", u"(e)"}, {u"Iron", u"Tar", u"Flax", u"Hemp", u"Salt"}},
       false},
      {"roman numerals",
       {{u"(i)", u"(ii)", u"(iii)", u"(iv)", u"(v)"}, {u"Iron", u"Tar", u"Flax", u"Hemp", u"Salt"}},
       false},
      {"numbered, a mark misread",
       {{u"1.", u"2.", u"3.", u"4)", u"S"}, {u"Iron", u"Tar", u"Flax", u"Hemp", u"Salt"}},
       false},
      {"three numbered in old-style figures, a point read as a comma",
       {{u"1,", u"2.", u"3."}, {u"Iron", u"Tar", u"Flax"}},
       false},
      {"figures with commas", {{u"12,", u"40,", u"77,", u"15,"}, {u"Iron", u"Tar", u"Flax", u"Hemp"}}, true},
      {"two lists abreast",
       {{u"(a)", u"(b)", u"(c)", u"(d)"},
        {u"Iron", u"Tar", u"Flax", u"Hemp"},
        {u"(i)", u"(ii)", u"(iii)", u"(iv)"},
        {u"Salt", u"Coal", u"Wool", u"Lead"}},
       false},
      {"names and goods", {{u"Kelso", u"Upwey", u"Whitby", u"Oakham"}, {u"Iron", u"Tar", u"Flax", u"Hemp"}}, true},
      {"marks and figures", {{u"(a)", u"(b)", u"(c)", u"(d)"}, {u"2304", u"17", u"951", u"4410"}}, true},
      {"words with points that are no numerals",
       {{u"did.", u"mild.", u"Coal.", u"iiii."}, {u"Iron", u"Tar", u"Flax", u"Hemp"}},
       true},
  };
  for (const auto& c : cases) {
    NGTABLE table;
    table.resolutionX = table.resolutionY = 300;
    std::vector<LETTER> letters;
    for (const auto& column : c.columns) {
      for (const std::u16string& word : column) {
        for (const char16_t code : word) letters.push_back(MakeLetter(code));
      }
    }
    table.letters = letters.data();
    std::vector<NGCOLSTAT> events;
    int first = 0;
    for (size_t column = 0; column < c.columns.size(); ++column) {
      const int left = 100 + 500 * static_cast<int>(column);
      for (size_t row = 0; row < c.columns[column].size(); ++row) {
        const std::u16string& text = c.columns[column][row];
        const int top = 100 + 60 * static_cast<int>(row);
        const int alpha = static_cast<int>(std::ranges::count_if(text, [](char16_t code) { return code >= u'A'; }));
        NGCOLSTAT event;
        event.item = AddLineBlock(table, {left, top, left + 30 * static_cast<int>(text.size()), top + 40},
                                  static_cast<int>(text.size()), alpha);
        table.Item(event.item).digitCount =
            static_cast<int>(std::ranges::count_if(text, [](char16_t code) { return code >= u'0' && code <= u'9'; }));
        NGWORD& word = table.Word(static_cast<int>(table.words.size()) - 1);
        word.firstLetter = first, word.letterCount = static_cast<int>(text.size());
        first += word.letterCount;
        event.splitX = column > 0 && row == 0 ? left - 80 : 0;
        events.push_back(event);
      }
    }
    EXPECT_EQ(CheckTable(table, events, {50, 50, 100 + 500 * static_cast<int>(c.columns.size()), 500}), c.table)
        << c.name;
  }
}

// Two columns of twelve short entries: the lines of a table's columns stand level, those of an index's run at their
// own pitch, so that after a heading in the right column its lines stand off those of the left. A form that sets
// its values off their labels rules them, and stays a table.
TEST(TableColumns, ColumnsWhoseLinesFallBetweenEachOtherAreNoTable) {
  constexpr int kRows = 12, kPitch = 60, kHeight = 40;
  const struct {
    const char* name;
    int shift;
    bool ruled, table;
  } cases[] = {
      {"lines level", 0, false, true},
      {"lines a little off", 6, false, true},
      {"lines a quarter of a pitch apart", kPitch / 4, false, false},
      {"ruled, a quarter of a pitch apart", kPitch / 4, true, true},
  };
  for (const auto& c : cases) {
    NGTABLE table;
    table.resolutionX = table.resolutionY = 300;
    std::vector<NGCOLSTAT> events;
    for (int column = 0; column < 2; ++column) {
      for (int row = 0; row < kRows; ++row) {
        const int left = 100 + 600 * column, top = 100 + row * kPitch + (column == 1 && row > 0 ? c.shift : 0);
        NGCOLSTAT event;
        event.item = AddLineBlock(table, {left, top, left + 250, top + kHeight}, 10, 10);
        event.splitX = column > 0 && row == 0 ? 500 : 0;
        events.push_back(event);
      }
    }
    if (c.ruled) table.hLines.push_back({.x1 = 700, .y1 = 200, .x2 = 950, .y2 = 200, .width = 3});
    EXPECT_EQ(CheckTable(table, events, {50, 50, 1000, 100 + (kRows + 1) * kPitch}), c.table) << c.name;
  }
}

// Whether the cells are built from the letters after a split into `split_count` cells, for one column of text whose
// block holds `lines` lines: half and a quarter of the line counts are taken exactly, not rounded down.
TEST(TableColumns, TheCellBuildWeighsTheLinesOfTheTextColumnsExactly) {
  struct Case {
    bool zone;
    int lines, split_count;
    bool build;
  };
  for (const Case c : {Case{false, 5, 2, true}, Case{false, 4, 2, false}, Case{true, 6, 1, true},
                       Case{true, 7, 2, false}, Case{true, 3, 1, false}}) {
    HandColumns columns;
    columns.table.zoneGiven = c.zone;
    columns.Add({.left = 100, .right = 300, .depth = 0, .lines = c.lines});
    EXPECT_EQ(NeedsCellBuild(columns.table, columns.events, c.split_count), c.build)
        << (c.zone ? "zone, " : "page, ") << c.lines << " lines, " << c.split_count << " cells";
  }
}

// Two clean column starts where the blocks only touch the column before them give no text splitters: without rule
// lines, more than one text start needs a gap on average.
TEST(TableColumns, TouchingColumnsWithoutRulesTakeNoSplitters) {
  HandColumns columns;
  columns.Add({.left = 100, .right = 500, .depth = 0, .lines = 5});
  columns.Add({.left = 500, .right = 900, .depth = 1, .lines = 5, .gap = 0, .reach = 500});
  columns.Add({.left = 900, .right = 1300, .depth = 1, .lines = 5, .gap = 0, .reach = 900});
  EXPECT_EQ(columns.Place(), (std::vector<int>{-1, 0, 0}));
}

// A start under one block, between two clean column starts of six lines each: it is no column where its block lies
// under fewer lines than a third of the starts' lines, rounded down from an even count.
TEST(TableColumns, AStartUnderOneBlockNeedsAThirdOfTheColumnLines) {
  struct Case {
    int starts_lines, candidate_lines;
    bool split;
  };
  // Starts of 5 lines ask for (10 & ~1) / 3 = 3 lines; starts of 6 lines for 4.
  for (const Case c : {Case{5, 2, false}, Case{5, 3, true}, Case{6, 3, false}, Case{6, 4, true}}) {
    HandColumns columns;
    columns.Add({.left = 100, .right = 300, .depth = 0, .lines = c.starts_lines});
    columns.Add({.left = 500, .right = 700, .depth = 2, .lines = c.candidate_lines, .gap = 100, .reach = 400});
    columns.Add({.left = 900, .right = 1100, .depth = 1, .lines = c.starts_lines, .gap = 100, .reach = 800});
    columns.Add({.left = 1300, .right = 1500, .depth = 1, .lines = c.starts_lines, .gap = 100, .reach = 1200});
    const std::vector<int> marks = columns.Place();
    EXPECT_EQ(marks[1], c.split ? -450 : 0) << c.starts_lines << " lines at the starts, " << c.candidate_lines;
    EXPECT_EQ(marks[2], -850);
    EXPECT_EQ(marks[3], -1250);
  }
}

// A start under one block whose gap the clean start left of it covers belongs to that start's column.
TEST(TableColumns, ACleanStartThatCoversTheGapClaimsAStartUnderOneBlock) {
  for (const int clean_right : {1000, 650}) {
    HandColumns columns;
    columns.Add({.left = 100, .right = 300, .depth = 0, .lines = 6});
    columns.Add({.left = 500, .right = clean_right, .depth = 1, .lines = 6, .gap = 150, .reach = 350});
    columns.Add({.left = 800, .right = 1000, .depth = 2, .lines = 4, .otherLines = 2, .gap = 100, .reach = 700});
    columns.Add({.left = 1300, .right = 1500, .depth = 1, .lines = 6, .gap = 100, .reach = 1100});
    const std::vector<int> marks = columns.Place();
    EXPECT_EQ(marks[1], -425);
    EXPECT_EQ(marks[2], clean_right > 700 ? 0 : -750) << "the clean start ends at " << clean_right;
  }
}

TEST(TableColumns, ASplitThatTheGridRefusesIsMarkedWithItsPosition) {
  HandColumns columns;
  columns.Add({.left = 100, .right = 400, .depth = 0, .lines = 5});
  columns.Add({.left = 600, .right = 900, .depth = 1, .lines = 5, .gap = 200, .reach = 400});
  EXPECT_EQ(columns.Place()[1], -500);
  EXPECT_EQ(columns.Place({500})[1], -500) << "a refused split keeps its place, negated";
}

TEST(TableColumns, ADashedRuleEndingInTheGapPlacesTheSplitter) {
  HandColumns columns;
  columns.Add({.left = 100, .right = 500, .depth = 0, .lines = 5});
  columns.Add({.left = 900, .right = 1200, .depth = 1, .lines = 5, .gap = 400, .reach = 500});
  EXPECT_EQ(columns.Place()[1], -700) << "midway without a rule";
  columns.table.thirdLines.push_back({.x1 = 100, .y1 = 300, .x2 = 620, .y2 = 300, .width = 2, .style = LS_DASHED});
  EXPECT_EQ(columns.Place()[1], -620);
}

// The gap threshold follows the narrowest gap, however many columns the table has.
TEST(TableColumns, TheNarrowestOfManyGapsStillTakesASplitter) {
  for (const int count : {10, 70}) {
    constexpr int kPitch = 150, kNarrow = 60;
    HandColumns columns(100 + kPitch * (count + 1));
    columns.Add({.left = 50, .right = 80, .depth = 0, .lines = 1});
    const int narrow = count / 2;
    for (int k = 1; k < count; ++k) {
      const int left = 100 + kPitch * k, gap = k == narrow ? kNarrow : 100;
      columns.Add({.left = left, .right = left + 20, .depth = 1, .lines = 1, .gap = gap, .reach = left - gap});
    }
    const std::vector<int> marks = columns.Place();
    const int left = 100 + kPitch * narrow;
    EXPECT_EQ(marks[narrow], -(left - kNarrow / 2)) << count << " columns";
  }
}

// Without a gap at any clean start the threshold is 0, which a start where the blocks only touch still reaches; beside
// starts with gaps it does not.
TEST(TableColumns, AStartWithoutAGapTakesASplitterOnlyWhereNoStartHasOne) {
  for (const bool gaps_elsewhere : {false, true}) {
    HandColumns columns;
    columns.Add({.left = 100, .right = 500, .depth = 0, .lines = 5});
    columns.Add({.left = 500, .right = 900, .depth = 1, .lines = 5, .gap = 0, .reach = 500});
    if (gaps_elsewhere) columns.Add({.left = 1100, .right = 1400, .depth = 1, .lines = 5, .gap = 200, .reach = 900});
    EXPECT_EQ(columns.Place()[1], gaps_elsewhere ? 0 : -500) << (gaps_elsewhere ? "beside a gap" : "no gap at all");
  }
}

// The rules lie lowest first, and the search for a rule's end in a gap goes up the table from its bottom.
TEST(TableColumns, TheLowestRuleEndingInTheGapIsTaken) {
  NGTABLE table;
  table.hLines.push_back({.x1 = 100, .y1 = 500, .x2 = 450, .y2 = 500, .width = 2});
  table.hLines.push_back({.x1 = 100, .y1 = 200, .x2 = 480, .y2 = 200, .width = 2});
  table.hLines.push_back({.x1 = 100, .y1 = 100, .x2 = 900, .y2 = 100, .width = 2});
  const RECT rect{0, 150, 1000, 600};
  EXPECT_EQ(FindLineEndBetween(table, 400, 500, rect), 450);
  EXPECT_EQ(FindLineEndBetween(table, 460, 500, rect), 480);
  EXPECT_EQ(FindLineEndBetween(table, 600, 700, rect), -1) << "the rule above the band does not count";
  EXPECT_EQ(FindLineEndBetween(table, 600, 700, rect, 50, 150), -1);
  EXPECT_EQ(FindLineEndBetween(table, 600, 700, {0, 50, 1000, 600}, 50, 150), 100)
      << "a rule across the gap that starts inside the title's span";
}

// On a fax page of 200 by 100 dots per inch a rule reaching a twelfth of an inch into the table is 9 pixels long and
// splits its cells there, though 9 pixels are less than a twelfth of an inch across.
TEST(TableColumns, ARuleReachingATwelfthOfAnInchDownSplitsOnAFaxPage) {
  for (const auto& [length, splits] : {std::pair{9, true}, std::pair{7, false}}) {
    NGTABLE table;
    table.resolutionX = 200, table.resolutionY = 100;
    const RECT rect{0, 0, 1000, 300};
    RECLINE rule{};
    rule.x1 = rule.x2 = 500;
    rule.y1 = 0, rule.y2 = length;
    rule.width = 1;
    table.vLines.push_back(rule);
    auto grid = ImgNewTable({rect.right, rect.bottom}, {200, 100}, 32);
    const std::vector<int> splitters{-500};
    ReplaceLineSplitters(table, *grid, rect, splitters);
    EXPECT_EQ(grid->GetCellNumber() > 1, splits) << length;
  }
}

}  // namespace
}  // namespace velmora

#include "classifier/methods/image/layout_words.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <sstream>

#include "page/letters/letter_store.h"
#include "support/text.h"
#include "tests/classifier/drawn_documents.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora::DC {
namespace {

LETTER Letter(int left, int top, int width, int height, char16_t code, uint16_t layout = 0) {
  LETTER letter = {};
  letter.left = static_cast<uint16_t>(left);
  letter.top = static_cast<uint16_t>(top);
  letter.width = static_cast<uint16_t>(width);
  letter.height = static_cast<uint16_t>(height);
  letter.code = code;
  letter.layout = layout;
  return letter;
}

// The letters of the words that a painter drew, as an engine gives them: a space after every word but the last of
// a line, whose trailing space carries the line end.
std::vector<LETTER> LettersOf(const std::vector<test::DrawnWord>& words) {
  std::vector<LETTER> letters;
  for (size_t w = 0; w < words.size(); ++w) {
    const test::DrawnWord& word = words[w];
    for (const RECT& box : word.letters)
      letters.push_back(Letter(box.left, box.top, box.right - box.left, box.bottom - box.top, u'x'));
    letters.back().layout |= POS_WORD_END;
    const bool lineEnds = w + 1 == words.size() || words[w + 1].line != word.line;
    letters.push_back(
        Letter(word.box.right, word.box.top, 4, word.box.bottom - word.box.top, u' ', lineEnds ? POS_LINE_END : 0));
  }
  return letters;
}

TEST(LayoutWords, LettersSplitAtLineEndsAndAtWideGaps) {
  // At 300 dpi a gap of more than 100 pixels after a word end splits the line.
  const std::vector<LETTER> letters = {
      Letter(0, 0, 10, 20, u'a'),
      Letter(10, 0, 10, 20, u'b', POS_WORD_END),
      Letter(20, 0, 5, 20, u' '),
      Letter(40, 0, 10, 20, u'c', POS_WORD_END),  // narrow gap: the line goes on
      Letter(50, 0, 5, 20, u' '),
      Letter(200, 0, 10, 20, u'd', POS_WORD_END),  // after a wide gap
      Letter(210, 0, 5, 20, u' '),
      Letter(400, 0, 10, 20, u'e'),
      Letter(410, 0, 5, 20, u' ', POS_LINE_END),
      Letter(0, 40, 10, 20, u'f'),  // no end follows: in no line
  };
  const std::vector<LetterLine> expected = {{0, 3, 4}, {5, 5, 1}, {7, 8, 2}};
  EXPECT_EQ(GroupLettersIntoLines(letters, 300), expected);
  // At 600 dpi the same gap is narrow.
  EXPECT_EQ(GroupLettersIntoLines(letters, 600), (std::vector<LetterLine>{{0, 8, 9}}));
}

TEST(LayoutWords, StatisticsTakeTheirModesFromBothEnds) {
  // Heights 20, 20, 30, 30 and 25: the larger of the equal modes wins; gaps 10, 5, 5, 10: the smaller.
  const std::vector<RECT> lines = {
      {100, 0, 900, 20}, {130, 30, 880, 50}, {130, 55, 900, 85}, {100, 90, 600, 120}, {130, 130, 900, 155}};
  TextBlock block;
  const LineStatistics statistics = ComputeLineStatistics(lines, block);
  EXPECT_EQ(block.left, 100);
  EXPECT_EQ(block.right, 900);
  EXPECT_EQ(statistics.modeHeight, 30);
  EXPECT_EQ(statistics.modeGap, 5);
  EXPECT_EQ(statistics.firstIndent, 30);
  EXPECT_EQ(statistics.rightMargin, 900);

  TextBlock empty;
  const LineStatistics none = ComputeLineStatistics({}, empty);
  EXPECT_EQ(empty.left, INT_MAX);
  EXPECT_EQ(none.modeHeight, 1999);
  EXPECT_EQ(none.modeGap, -1);
  EXPECT_EQ(none.firstIndent, -1);
}

std::vector<TextLine> RecordsOf(const std::vector<RECT>& lines) {
  std::vector<TextLine> records;
  for (size_t i = 0; i < lines.size(); ++i) records.emplace_back(lines[i], std::vector<int>{static_cast<int>(i)});
  return records;
}

std::vector<int> ItemOrder(const std::vector<TextLine>& records) {
  std::vector<int> order;
  for (const TextLine& record : records) order.push_back(record.items.front());
  return order;
}

std::vector<std::u16string> WordsOfLines(const std::vector<RECT>& lines, int dpi = 300, int imageHeight = 3508) {
  std::vector<TextLine> records = RecordsOf(lines);
  OrderedLines ordered;
  EXPECT_EQ(OrderTextLines(lines, records, ordered), REC_OK);
  return EncodeLayoutWords(records, lines, ordered, LineSource::Letters, {dpi, imageHeight});
}

TEST(LayoutWords, ASingleLineStandsAlone) {
  EXPECT_EQ(WordsOfLines({{300, 400, 2000, 440}}), std::vector<std::u16string>{u"1EALNSS"});
  std::vector<TextLine> none;
  OrderedLines ordered;
  EXPECT_EQ(OrderTextLines({}, none, ordered), NO_TXT_WARN);
}

TEST(LayoutWords, TwoColumnsAreReadDownTheLeftOneFirst) {
  // The lines come side by side; the left column is chained first, then the right one starts a chain of its own.
  std::vector<RECT> lines;
  for (int i = 0; i < 5; ++i) {
    lines.push_back({300, 500 + 60 * i, 1200, 540 + 60 * i});
    lines.push_back({1300, 500 + 60 * i, 2200, 540 + 60 * i});
  }
  std::vector<TextLine> records = RecordsOf(lines);
  OrderedLines ordered;
  ASSERT_EQ(OrderTextLines(lines, records, ordered), REC_OK);
  EXPECT_EQ(ItemOrder(records), (std::vector<int>{0, 2, 4, 6, 8, 1, 3, 5, 7, 9}));
  EXPECT_TRUE(records[0].chainStart);
  EXPECT_TRUE(records[4].chainEnd);
  EXPECT_TRUE(records[5].chainStart);
  EXPECT_TRUE(records.back().chainEnd);
  const std::vector<std::u16string> words =
      EncodeLayoutWords(records, lines, ordered, LineSource::Letters, {300, 3508});
  ASSERT_EQ(words.size(), 10u);
  EXPECT_EQ(words[0], u"1EAMNSB");  // the first line of the chain: no line above
  EXPECT_EQ(words[1], u"1EIMNBB");
  EXPECT_EQ(words[4], u"1EIMNBS");  // the chain ends: no line below
  EXPECT_EQ(words[5], u"1EAMNSB");  // the right column's lines share an indentation: it starts the column
}

TEST(LayoutWords, HeightAndGapLettersTurnAtTheirBounds) {
  // Mode height 40: 60 is 1.5 times that and stays "N"; 61 is "H".
  std::vector<RECT> lines = {{300, 400, 2000, 440},
                             {300, 460, 2000, 500},
                             {300, 520, 2000, 580},
                             {300, 600, 2000, 661},
                             {300, 700, 2000, 740}};
  const std::vector<std::u16string> words = WordsOfLines(lines);
  ASSERT_EQ(words.size(), 5u);
  EXPECT_EQ(words[2][4], u'N');
  EXPECT_EQ(words[3][4], u'H');
  // Mode gap 20 and break distance 80: the gap of 39 before the last line is no break.
  EXPECT_EQ(words[4][5], u'B');
}

TEST(LayoutWords, ANarrowBlockOrdersInFiniteTime) {
  // A text block at most two pixels wide has an empty band; the ordering must still end.
  const std::vector<RECT> lines = {{10, 0, 12, 20}, {10, 30, 12, 50}, {10, 60, 12, 80}, {11, 90, 12, 110}};
  std::vector<TextLine> records = RecordsOf(lines);
  OrderedLines ordered;
  ASSERT_EQ(OrderTextLines(lines, records, ordered), REC_OK);
  std::vector<int> orders;
  for (const TextLine& record : records) orders.push_back(record.order);
  EXPECT_EQ(orders, (std::vector<int>{0, 1, 2, 3}));
}

TEST(LayoutWords, ZoneRecordsKeepTheirLinesAndDropEmptyZones) {
  const std::vector<RECT> lines = {
      {110, 110, 800, 140}, {110, 150, 800, 180}, {110, 1010, 800, 1040}, {1500, 110, 2000, 140}};
  const std::vector<ZoneBox> zones = {{{100, 100, 900, 200}, ZT_FLOW},
                                      {{100, 1000, 900, 1100}, ZT_TABLE},
                                      {{1400, 100, 2100, 200}, ZT_GRAPHIC},
                                      {{100, 2000, 900, 2100}, ZT_FLOW}};
  std::vector<TextLine> records = BuildZoneRecords(zones, lines);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].items, (std::vector<int>{0, 1}));
  EXPECT_TRUE(records[2].items.empty());
  OrderedLines ordered;
  ASSERT_EQ(OrderZoneRecords(lines, records, ordered), REC_OK);
  EXPECT_EQ(records.size(), 2u);
  EXPECT_EQ(ordered.lastChained, 1);
  const std::vector<std::u16string> words = EncodeLayoutWords(records, lines, ordered, LineSource::Zones, {300, 3508});
  EXPECT_EQ(words.size(), 3u);

  // Lines that no flow or table zone holds give no text.
  std::vector<TextLine> outside = BuildZoneRecords(std::span(zones).subspan(2), lines);
  EXPECT_EQ(OrderZoneRecords(lines, outside, ordered), NO_TXT_WARN);
}

TEST(LayoutWords, RecordsOutsideTheBandAreNumberedLast) {
  // The middle record lies far right of the left band and never joins the zone chain.
  const std::vector<RECT> lines = {{100, 100, 300, 130}, {2000, 200, 2400, 230}, {100, 300, 300, 330}};
  std::vector<TextLine> records = RecordsOf(lines);
  OrderedLines ordered;
  ASSERT_EQ(OrderZoneRecords(lines, records, ordered), REC_OK);
  EXPECT_EQ(ItemOrder(records), (std::vector<int>{0, 2, 1}));
  EXPECT_EQ(records.back().order, 2);
  EXPECT_EQ(ordered.lastChained, 1);
}

// A page of random lines in one to three columns, with shared and odd indentations, heights and gaps; at times a
// block too narrow for a band, and zones of every kind over the lines.
struct RandomPage {
  LineSource source;
  int dpi;
  PageFrame frame{};
  std::vector<RECT> lines;
  std::vector<ZoneBox> zones;

  std::string Text() const {
    std::ostringstream text;
    text << (source == LineSource::Letters ? 'L' : 'Z') << ' ' << frame.resolution << ' ' << frame.imageHeight << ' '
         << frame.edgesCleared << ' ' << frame.keptBottom << ' ' << lines.size();
    for (const RECT& r : lines) text << ' ' << r.left << ' ' << r.top << ' ' << r.right << ' ' << r.bottom;
    if (source == LineSource::Zones) {
      text << ' ' << zones.size();
      for (const ZoneBox& z : zones)
        text << ' ' << z.rect.left << ' ' << z.rect.top << ' ' << z.rect.right << ' ' << z.rect.bottom << ' '
             << static_cast<int>(z.type);
    }
    return text.str();
  }
};

RandomPage MakeRandomPage(std::mt19937& random) {
  const auto pick = [&](std::initializer_list<int> values) {
    return values.begin()[std::uniform_int_distribution<size_t>(0, values.size() - 1)(random)];
  };
  const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  RandomPage page;
  page.source = between(0, 2) == 0 ? LineSource::Zones : LineSource::Letters;
  const int dpi = pick({150, 200, 300, 400});
  const double scale = dpi / 300.0;
  const int columns = pick({1, 1, 2, 3});
  const int columnWidth = static_cast<int>(2000 * scale / columns);
  const bool narrow = between(0, 19) == 0;
  const int count = between(between(0, 19) == 0 ? 0 : 1, 40);
  for (int k = 0; k < count; ++k) {
    int left = static_cast<int>(200 * scale) + between(0, columns - 1) * columnWidth +
               pick({0, 0, 0, 5, 40, 80, between(0, columnWidth / 2)});
    const int top = between(0, 1) ? static_cast<int>(between(100, 3300) * scale)
                                  : static_cast<int>((300 + 60 * k + between(-10, 10)) * scale);
    int width = between(1, columnWidth);
    if (narrow) left = 10 + between(0, 2), width = between(0, 2);
    page.lines.push_back({left, top, left + width, top + pick({30, 30, 30, 40, 45, 60, 61, 90, between(1, 200)})});
  }
  if (between(0, 1))
    std::sort(page.lines.begin(), page.lines.end(),
              [](const RECT& a, const RECT& b) { return a.top != b.top ? a.top < b.top : a.left < b.left; });
  if (page.source == LineSource::Zones) {
    for (int z = between(0, 6); z > 0; --z) {
      const int left = between(0, 2000), top = between(0, 3000);
      page.zones.push_back({{left, top, left + between(10, 2500), top + between(10, 3000)},
                            static_cast<ZONETYPE>(pick({ZT_FLOW, ZT_FLOW, ZT_TABLE, ZT_GRAPHIC, 3}))});
    }
    if (between(0, 1)) page.zones.push_back({{0, 0, 5000, 5000}, ZT_FLOW});
  }
  page.frame.resolution = dpi;
  page.frame.imageHeight = static_cast<int>(3508 * scale);
  page.frame.edgesCleared = between(0, 9) < 3;
  page.frame.keptBottom = page.frame.imageHeight - between(0, 300);
  return page;
}

std::string WordsOfRandomPage(const RandomPage& page) {
  std::vector<TextLine> records;
  OrderedLines ordered;
  RECERR rc;
  if (page.source == LineSource::Letters) {
    records = RecordsOf(page.lines);
    rc = OrderTextLines(page.lines, records, ordered);
  } else {
    records = BuildZoneRecords(page.zones, page.lines);
    rc = OrderZoneRecords(page.lines, records, ordered);
  }
  std::string text = std::to_string(rc);
  if (rc == REC_OK)
    for (const std::u16string& word : EncodeLayoutWords(records, page.lines, ordered, page.source, page.frame))
      text += " " + ToUtf8(word);
  return text;
}

// The outside judge: a naive model of the reading order and the words, over pages whose lines follow no rule.
TEST(LayoutWords, RandomPagesAgreeWithANaiveModel) {
  std::mt19937 random(26);
  std::vector<RandomPage> pages;
  std::string cases;
  for (int i = 0; i < 1500; ++i) {
    pages.push_back(MakeRandomPage(random));
    cases += pages.back().Text() + "\n";
  }
  const test::TempFolder folder;
  const test::ProgramResult judged =
      test::RunProgram("/usr/bin/python3 " + test::SourceFolder() + "tests/classifier/layout_words_judge.py < '" +
                       folder.Write("pages", cases) + "'");
  ASSERT_TRUE(judged.Succeeded());
  std::istringstream expected(judged.output);
  for (const RandomPage& page : pages) {
    std::string line;
    ASSERT_TRUE(std::getline(expected, line));
    ASSERT_EQ(WordsOfRandomPage(page), line) << page.Text();
  }
}

// The outside judge: drawn pages whose lines are known, read from their letters and from their pixels.
TEST(LayoutWords, DrawnPagesGiveOneWordPerLine) {
  const test::StartedLibrary library;
  test::PagePainter painter = test::DrawDocument(test::DocumentKind::Letter, 3, 300);
  const int drawnLines = painter.Words().back().line + 1;
  const std::vector<LETTER> letters = LettersOf(painter.Words());
  ASSERT_EQ(static_cast<int>(GroupLettersIntoLines(letters, 300).size()), drawnLines);

  std::unique_ptr<CPage> page = test::PageOf(painter);
  for (const LETTER& letter : letters) page->GetLetters().AddLetter(letter);
  std::vector<std::u16string> fromLetters = {u"kept"};
  ASSERT_EQ(ExtractLayoutWords(*page, false, fromLetters), REC_OK);
  ASSERT_EQ(static_cast<int>(fromLetters.size()), 1 + drawnLines);
  EXPECT_EQ(fromLetters[0], u"kept");
  EXPECT_EQ(fromLetters[1], u"1EAMNSB");  // the address: first, in the top third
  // The date, right of the left column, never joins the chain and comes last.
  EXPECT_TRUE(fromLetters.back()[1] == u'D' || fromLetters.back()[1] == u'R') << ToUtf8(fromLetters.back());
  int bodyLines = 0, lastThird = 0;
  for (const std::u16string& word : fromLetters) {
    bodyLines += word.substr(1) == u"EILNBB";
    lastThird += word[0] == u'3';
  }
  EXPECT_GT(bodyLines, drawnLines / 2);
  EXPECT_GT(lastThird, 0);

  // The page's own letters and image are untouched.
  int count = 0;
  page->GetText(&count);
  EXPECT_EQ(count, static_cast<int>(letters.size()));

  // Without letters the decomposition finds the lines.
  std::unique_ptr<CPage> bare = test::PageOf(painter);
  std::vector<std::u16string> fromPixels;
  ASSERT_EQ(ExtractLayoutWords(*bare, false, fromPixels), REC_OK);
  EXPECT_GT(static_cast<int>(fromPixels.size()), drawnLines * 3 / 4);
  EXPECT_LT(static_cast<int>(fromPixels.size()), drawnLines * 5 / 4 + 2);
  EXPECT_EQ(bare->OCRZoneCount(), 0);

  // A blank page gives no words and no error.
  std::unique_ptr<CPage> blank = test::PageOf(test::PagePainter(600, 800));
  std::vector<std::u16string> none;
  // Nor does it measure a text block: the one of the last extraction stays.
  TextBlock last = {10, 20, 300, 400};
  EXPECT_EQ(ExtractLayoutWords(*blank, true, none, &last), REC_OK);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(last.left, 10);
  EXPECT_EQ(last.bottom, 400);
  EXPECT_EQ(ExtractLayoutWords(*bare, false, fromPixels, &last), REC_OK);
  EXPECT_LT(last.Width(), painter.Pixels().width);
  EXPECT_GT(last.Height(), 0);
}

}  // namespace
}  // namespace velmora::DC

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engines/reader/line_reader.h"
#include "support/text.h"
#include "tests/engines/solid_blob.h"

namespace velmora::reader {
namespace {

// A line whose letters are 20 rows high: the word "ab" from column 100, then a row of alike strokes from column 200,
// each 8 columns wide and `height` high with its top at `top`, `gap` columns apart. The recogniser read one sign where
// the row has several: over all of them where `one_box`, or over the first alone with the others taken by no symbol.
// A letter follows at column 400.
struct Row {
  const char* what;
  char16_t sign;
  int prints, height, top, gap;
  bool one_box;
  std::u16string expected;
  RECT odd{};  // a blob of another size beside the first print
};

std::u16string Read(const Row& row) {
  TextLine line;
  line.Add(SolidBlob({100, 113, 112, 128}));
  line.Add(SolidBlob({114, 108, 126, 128}));
  std::vector<RECT> prints;
  for (int i = 0; i < row.prints; ++i) {
    const int left = 200 + i * (8 + row.gap);
    prints.push_back({left, row.top, left + 8, row.top + row.height});
    line.Add(SolidBlob(prints.back()));
  }
  if (!IsEmpty(row.odd)) line.Add(SolidBlob(row.odd));
  line.Add(SolidBlob({400, 108, 412, 128}));
  line.size = 20;
  RECT sign = prints.front();
  if (row.one_box) {
    for (const RECT& print : prints) sign = Union(sign, print);
  }
  std::vector<Symbol> symbols = {{.code = u'a', .starts_word = true, .box = line.blobs[0].box},
                                 {.code = u'b', .box = line.blobs[1].box},
                                 {.code = row.sign, .starts_word = true, .box = sign},
                                 {.code = u'c', .starts_word = true, .box = line.blobs.back().box}};
  ReadRepeatedOnesReadAsOne(line, symbols);
  std::u16string codes;
  for (const Symbol& symbol : symbols) codes += std::u16string(symbol.starts_word ? u" " : u"") + symbol.code;
  return codes;
}

TEST(RepeatedOnes, TwoStrokesReadAsOneAreTwoOnTheirPrints) {
  const Row rows[] = {
      {"11 read over both ones", u'1', 2, 20, 108, 3, true, u" ab 11 c"},
      {"11 read over the first one", u'1', 2, 20, 108, 3, false, u" ab 11 c"},
      {"111 read over the first one", u'1', 3, 20, 108, 3, false, u" ab 111 c"},
      {"a lone one", u'1', 1, 20, 108, 3, false, u" ab 1 c"},
      {"a one and a wider figure beside it", u'1', 1, 20, 108, 3, false, u" ab 1 c", {211, 108, 225, 128}},
      {"a one and a speck beside it", u'1', 1, 20, 108, 3, false, u" ab 1 c", {211, 125, 213, 127}},
      {"ones a word's gap apart", u'1', 2, 20, 108, 14, false, u" ab 1 c"},
      {"two stops", u'.', 2, 4, 124, 3, true, u" ab . c"},
      {"two small marks read as one", u'1', 2, 6, 108, 3, true, u" ab 1 c"},
      {"II read over both strokes", u'I', 2, 20, 108, 3, true, u" ab II c"},
      {"III read over the first stroke", u'I', 3, 20, 108, 3, false, u" ab III c"},
      {"a lone capital I", u'I', 1, 20, 108, 3, false, u" ab I c"},
      {"a letter of another sign", u'l', 2, 20, 108, 3, true, u" ab l c"},
  };
  for (const Row& row : rows) EXPECT_EQ(ToUtf8(Read(row)), ToUtf8(row.expected)) << row.what;
}

// A print that another symbol's box takes in was read as that symbol: "1l" stays.
TEST(RepeatedOnes, APrintReadAsAnotherSymbolStays) {
  TextLine line;
  line.Add(SolidBlob({200, 108, 208, 128}));
  line.Add(SolidBlob({211, 108, 219, 128}));
  line.size = 20;
  std::vector<Symbol> symbols = {{.code = u'1', .starts_word = true, .box = line.blobs[0].box},
                                 {.code = u'l', .box = line.blobs[1].box}};
  ReadRepeatedOnesReadAsOne(line, symbols);
  ASSERT_EQ(symbols.size(), 2U);
  EXPECT_EQ(symbols[1].code, u'l');
}

// In a word of other letters, the stroke beside a capital I may be an l: "l'Italie" read "Italie" keeps its one I.
TEST(RepeatedOnes, ACapitalIBesideOtherLettersStays) {
  TextLine line;
  line.Add(SolidBlob({200, 108, 208, 128}));
  line.Add(SolidBlob({211, 108, 219, 128}));
  line.Add(SolidBlob({222, 113, 232, 128}));
  line.size = 20;
  std::vector<Symbol> symbols = {
      {.code = u'I', .starts_word = true, .box = Union(line.blobs[0].box, line.blobs[1].box)},
      {.code = u'a', .box = line.blobs[2].box}};
  ReadRepeatedOnesReadAsOne(line, symbols);
  ASSERT_EQ(symbols.size(), 2U);
  EXPECT_EQ(symbols[0].code, u'I');
}

}  // namespace
}  // namespace velmora::reader

// A question mark whose hook the recogniser read as a two, told by its ink.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engines/reader/line_reader.h"
#include "tests/engines/solid_blob.h"

namespace velmora::reader {
namespace {

// A line of letters 20 pixels high over its baseline at row 130, with capitals 30 high; "(2)" read at columns 100
// to 140, the mark's ink given by the case.
TEST(QuestionMarks, ATwoOfAHookOverADotIsAQuestionMark) {
  struct Case {
    const char* what;
    std::vector<RECT> ink;
    char16_t before, after;
    char16_t expected;
    bool joined = false;  // the pieces of ink run together into one blob
  };
  const Case cases[] = {
      {"a hook over a dot", {{112, 100, 126, 122}, {116, 125, 122, 131}}, u'(', u')', u'?'},
      {"a hook over a dot at the word's end", {{112, 100, 126, 122}, {116, 125, 122, 130}}, u's', 0, u'?'},
      {"a two in one stroke", {{112, 100, 126, 130}}, u'(', u')', u'2'},
      {"a two whose foot broke off", {{112, 100, 126, 124}, {110, 126, 128, 130}}, u'(', u')', u'2'},
      {"a dot beside the hook", {{112, 100, 126, 122}, {128, 125, 134, 131}}, u'(', u')', u'2'},
      {"a dot well over the baseline", {{112, 100, 126, 114}, {116, 116, 122, 122}}, u'(', u')', u'2'},
      {"a figure of a number", {{112, 100, 126, 122}, {116, 125, 122, 131}}, u'1', u')', u'2'},
      // Worn or blurred, the dot runs into the hook: one blob on a narrow foot under its middle, where a two of one
      // blob stands on a bar as wide as its bowl.
      {"a hook run into its dot", {{112, 100, 126, 120}, {117, 120, 121, 131}}, u'(', u')', u'?', true},
      {"a two on its bar", {{114, 100, 126, 118}, {114, 118, 118, 126}, {112, 126, 126, 130}}, u'(', u')', u'2', true},
      {"a foot off to the side", {{112, 100, 126, 120}, {112, 120, 116, 131}}, u'(', u')', u'2', true},
  };
  for (const Case& c : cases) {
    TextLine line;
    for (int x = 0; x < 300; x += 25) line.spine.push_back({x, 110, x + 20, 130});
    line.size = 30;
    line.x_height = 20;
    RECT box{};
    Blob joined;
    for (const RECT& piece : c.ink) {
      if (c.joined) {
        for (int y = piece.top; y < piece.bottom; ++y) joined.Add({y, piece.left, piece.right});
      } else {
        line.blobs.push_back(SolidBlob(piece));
      }
      box = IsEmpty(box) ? piece : Union(box, piece);
    }
    if (c.joined) line.blobs.push_back(joined);
    std::vector<Symbol> symbols = {{.code = c.before, .starts_word = true, .box = {100, 100, 108, 134}},
                                   {.code = u'2', .box = box}};
    if (c.after) symbols.push_back({.code = c.after, .box = {130, 100, 138, 134}});
    ReadQuestionMarksReadAsTwos(line, symbols, Alphabet{});
    EXPECT_EQ(symbols[1].code, c.expected) << c.what;
  }
}

}  // namespace
}  // namespace velmora::reader

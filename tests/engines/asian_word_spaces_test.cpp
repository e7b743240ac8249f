#include "engines/reader/asian_word_spaces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::reader {
namespace {

constexpr int kTop = 100, kBottom = 150;  // a line 50 pixels high
constexpr int kCharacter = 45;            // the width of a character's ink

// A word of characters drawn from `left`, each `gap` pixels of white after the one before. The recogniser's boxes of
// its first and last symbols reach past the ink into the white around the word, as it boxes words of Han characters,
// so that the boxes of two words side by side overlap.
constexpr int kReachOfTheBoxes = 12;

struct Drawn {
  BlockWord word;
  std::vector<RECT> ink;
};

Drawn WordOf(const std::vector<std::string>& characters, int left, int gap) {
  Drawn drawn;
  drawn.word.follows_space = true;
  for (const std::string& character : characters) {
    const RECT ink = {left, kTop + 5, left + kCharacter, kBottom - 5};
    drawn.ink.push_back(ink);
    drawn.word.symbols.push_back({character, {ink.left, kTop, ink.right, kBottom}, 95});
    left += kCharacter + gap;
  }
  drawn.word.symbols.front().box.left -= kReachOfTheBoxes;
  drawn.word.symbols.back().box.right += kReachOfTheBoxes;
  drawn.word.box = {drawn.word.symbols.front().box.left, kTop, drawn.word.symbols.back().box.right, kBottom};
  return drawn;
}

// Whether the space before each word after the first parts words on the ink of the words drawn `word_space` apart,
// their characters `gap` apart.
std::vector<bool> SpacesKept(const std::vector<std::vector<std::string>>& words, int gap, int word_space) {
  BlockLine line = {.box = {0, kTop, 2000, kBottom}};
  std::vector<RECT> ink;
  int left = 100;
  for (const std::vector<std::string>& characters : words) {
    Drawn drawn = WordOf(characters, left, gap);
    left = drawn.ink.back().right + word_space;
    ink.insert(ink.end(), drawn.ink.begin(), drawn.ink.end());
    line.words.push_back(std::move(drawn.word));
  }
  const InkPiecesOf ink_pieces = [&](const RECT& column) {
    std::vector<RECT> pieces;
    for (const RECT& box : ink) {
      if (OverlapWidth(box, column) > 0 && OverlapHeight(box, column) > 0) pieces.push_back(Intersection(box, column));
    }
    return pieces;
  };
  BlockText text = {line};
  MarkWordSpacesInTheInk(text, ink_pieces);
  std::vector<bool> kept;
  for (size_t index = 1; index < text.front().words.size(); ++index)
    kept.push_back(text.front().words[index].word_space_in_ink);
  return kept;
}

// Characters set solid, 5 pixels apart: white of a third of the line's height and more between two of them parts
// words, though their boxes overlap there; narrower white, a space beside a Latin word or a mark, and the spaces of a
// heading whose characters all stand as far apart, do not.
TEST(AsianWordSpaces, WhiteAThirdOfTheLineWideBetweenCharactersPartsWords) {
  const std::vector<std::vector<std::string>> list = {{"王", "教", "授"}, {"来", "自"}, {"大", "学"}};
  EXPECT_EQ(SpacesKept(list, 5, 20), (std::vector<bool>{true, true}));
  EXPECT_EQ(SpacesKept(list, 5, 12), (std::vector<bool>{false, false}));
  EXPECT_EQ(SpacesKept({{"来", "自"}, {"T", "s"}, {"大"}}, 5, 20), (std::vector<bool>{false, false}));
  EXPECT_EQ(SpacesKept({{"通", "知"}, {"（", "二"}}, 5, 20), (std::vector<bool>{false}));
  EXPECT_EQ(SpacesKept({{"会"}, {"议"}, {"名"}, {"单"}}, 20, 20), (std::vector<bool>{false, false, false}));
}

}  // namespace
}  // namespace velmora::reader

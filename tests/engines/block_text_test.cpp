#include "engines/reader/block_text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/text.h"

namespace velmora::reader {
namespace {

const std::vector<std::string> kHebrewData = {"heb"};

BlockWord WordOf(const std::string& text, int left, float confidence, const std::string& data) {
  const RECT box = {left, 10, left + 90, 50};
  return {.box = box,
          .confidence = confidence,
          .follows_space = true,
          .left_to_right = data != "heb",
          .data = data,
          .symbols = {{text, box, confidence}}};
}

BlockLine LineOf(std::vector<BlockWord> words) {
  return {.box = {0, 0, 1000, 60}, .baseline = 50, .right_to_left = true, .words = std::move(words)};
}

std::vector<std::string> TextsOf(const BlockLine& line) {
  std::vector<std::string> texts;
  for (const BlockWord& word : line.words) texts.push_back(word.Text());
  return texts;
}

// A right-to-left line of three words, the middle one read as Latin by the English data, and the same place read by
// the Hebrew data alone: which reading stays, with and without the dictionaries' word on it.
TEST(ScriptWords, TheSurerReadingOfThePlaceStays) {
  struct Case {
    const char* why;
    std::string guess;
    float guess_confidence;
    std::string own;
    float own_confidence;
    std::set<std::string> known;
    std::string kept;
  };
  const Case cases[] = {
      {"the Hebrew reading is surer", "oy\u200F", 73, "עם", 91, {}, "עם"},
      {"a tie goes to the line's script", "py", 90, "עגן", 90, {}, "עגן"},
      {"the Latin reading is surer", "Park\u200F", 93, "זע", 32, {}, "Park\u200F"},
      {"digits are no Hebrew word", "Office", 60, "06", 80, {}, "Office"},
      {"a Latin letter is no Hebrew word", "Google", 60, "גoo", 80, {}, "Google"},
      {"a known word outweighs some confidence", "bw", 75, "שלו", 60, {"שלו"}, "שלו"},
      {"but not a sure reading", "YouTube", 96, "ורוו", 17, {"ורוו"}, "YouTube"},
      {"a known Latin word outweighs some confidence", "Rust\u200F", 54, "זפטא,", 60, {"Rust"}, "Rust\u200F"},
      {"known on both sides, the surer stays", "Pow", 71, "שליד", 92, {"Pow", "שליד"}, "שליד"},
  };
  for (const Case& c : cases) {
    BlockText read = {LineOf({WordOf("בבוקר", 800, 93, "heb"), WordOf(c.guess, 500, c.guess_confidence, "eng"),
                              WordOf("הגיע", 200, 93, "heb")})};
    const BlockText alone = {LineOf({WordOf("בבוקר", 800, 93, "heb"), WordOf(c.own, 505, c.own_confidence, "heb"),
                                     WordOf("הגיע", 200, 93, "heb")})};
    std::set<std::u16string> known;
    for (const std::string& word : c.known) known.insert(ToUtf16(word));
    ChooseScriptWords(read, alone, kHebrewData,
                      [&](std::u16string_view word) { return known.contains(std::u16string(word)); });
    EXPECT_EQ(TextsOf(read.front()), (std::vector<std::string>{"בבוקר", c.kept, "הגיע"})) << c.why;
  }
}

// Words of the line's own script stand at their places only: a Latin guess in a left-to-right line, a word of the
// English data that holds no letter, and a guess over which the other reading has two words stay as they were read.
TEST(ScriptWords, OnlyLatinGuessesOfRightToLeftLinesInOnePlaceAreWeighed) {
  BlockLine latin_line = LineOf({WordOf("Monday", 100, 60, "eng")});
  latin_line.right_to_left = false;
  BlockText read = {latin_line, LineOf({WordOf("15%", 500, 60, "eng"), WordOf("pw", 200, 60, "eng")})};
  const BlockText alone = {
      LineOf({WordOf("מנדי", 100, 90, "heb")}),
      LineOf({WordOf("שוק", 500, 90, "heb"), WordOf("ש", 200, 90, "heb"), WordOf("ק", 250, 90, "heb")})};
  ChooseScriptWords(read, alone, kHebrewData, [](std::u16string_view) { return false; });
  EXPECT_EQ(TextsOf(read[0]), std::vector<std::string>{"Monday"});
  EXPECT_EQ(TextsOf(read[1]), (std::vector<std::string>{"15%", "pw"}));
}

// The recogniser gives a run of Latin words of a right-to-left line from the left. Two of them that were Hebrew words
// read as Latin take their places from the right, and a genuine Latin name beside them keeps the run's order.
TEST(ScriptWords, WordsOfTheScriptInARunOfLatinTakeTheirPlacesFromTheRight) {
  // On the page, from the left: "Central Park" (a name), then the Hebrew words that read "בשם" and "במסעדה", which
  // the English data took for "nwa" and "ny".
  BlockText read = {
      LineOf({WordOf("ערב", 900, 93, "heb"), WordOf("Central", 100, 90, "eng"), WordOf("Park.", 200, 90, "eng"),
              WordOf("nwa", 300, 60, "eng"), WordOf("ny", 400, 60, "eng")})};
  const BlockText alone = {
      LineOf({WordOf("ערב", 900, 93, "heb"), WordOf("במסעדה", 400, 90, "heb"), WordOf("בשם", 300, 90, "heb"),
              WordOf("זק", 200, 20, "heb"), WordOf("סנטר", 100, 20, "heb")})};
  ChooseScriptWords(read, alone, kHebrewData, [](std::u16string_view) { return false; });
  EXPECT_EQ(TextsOf(read.front()), (std::vector<std::string>{"ערב", "במסעדה", "בשם", "Central", "Park."}));
}

}  // namespace
}  // namespace velmora::reader

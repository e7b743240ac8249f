#include "engines/reader/block_text.h"

#include <gtest/gtest.h>
#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <cmath>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/format.h"
#include "support/text.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora::reader {
namespace {

const std::vector<std::string> kHebrewData = {"heb"};

// A word of one symbol; the recogniser's confidence in the symbol is that in the word unless told.
BlockWord WordOf(const std::string& text, int left, float confidence, const std::string& data,
                 float symbol_confidence = -1) {
  const RECT box = {left, 10, left + 90, 50};
  return {.box = box,
          .confidence = confidence,
          .follows_space = true,
          .left_to_right = data != "heb",
          .data = data,
          .symbols = {{text, box, symbol_confidence < 0 ? confidence : symbol_confidence}}};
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
    float guess_symbols = -1, own_symbols = -1;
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
      // A noisy table cell: the recogniser is as sure of each Hebrew letter, and of the word far less.
      {"known on both sides, the surer symbols stay", "many", 85, "הבירה", 55, {"many", "הבירה"}, "הבירה", 98, 99},
      {"a known Latin word of three letters tells little", "man", 85, "מפות", 65, {"man", "מפות"}, "מפות", 99, 98},
      {"but not where the Latin symbols are surer",
       "online",
       92,
       "אונליין",
       50,
       {"online", "אונליין"},
       "online",
       99,
       97},
      {"against a guess that they do not know, the surer symbols stay",
       "nwa",
       85,
       "הבירה",
       55,
       {"הבירה"},
       "הבירה",
       98,
       99},
      {"and where neither is known, too", "nwa", 85, "הבירה", 55, {}, "הבירה", 98, 99},
      {"but not against a Latin word that tells", "Rust", 85, "הבירה", 55, {"Rust"}, "Rust", 98, 99},
      // A pointed word, which the dictionary holds without its points, against a Latin word of three letters.
      {"a pointed word is known by its letters", "Wan", 60, "הַגֶּשֶׁר", 40, {"הגשר", "Wan"}, "הַגֶּשֶׁר", 95, 90},
      // Among words of the script, a short Latin guess is a pointed word read in the Latin letters surest word for
      // word.
      {"a short Latin guess gives way to a known word", "Wan", 84, "הַגֶּשֶׁר", 25, {"הגשר"}, "הַגֶּשֶׁר", 99, 96},
      {"but not to one of unsure letters", "Wan", 84, "הַגֶּשֶׁר", 25, {"הגשר"}, "Wan", 99, 80},
      {"nor to an unknown word", "IMO", 49, "הַנָחֶר", 17, {}, "IMO", 96, 94},
      {"nor to a word of fewer letters, as an abbreviation reads", "PDF", 86, "סע", 0, {"סע"}, "PDF", 99, 91},
      // Latin letters carry no vowel points: a known Latin word there is a pointed word read in Latin letters too.
      {"a known Latin guess gives way to a known pointed word",
       "wand",
       84,
       "לְהָבִיא",
       74,
       {"wand", "להביא"},
       "לְהָבִיא",
       99,
       98},
      {"but not to a word without points", "wand", 84, "להביא", 74, {"wand", "להביא"}, "wand", 99, 98},
      {"nor to a pointed word of fewer letters", "Seed", 84, "יֵשׁ", 74, {"Seed", "יש"}, "Seed", 99, 98},
      // Among words of the script, in a block of the script, a Latin guess that no dictionary knows is a word of the
      // script that the recogniser misread in both scripts, and surer of the Latin letters.
      {"an unknown guess gives way to a misread word of sure letters", "w\"", 42, "יע", 0, {}, "יע", 96, 91},
      {"but not to one of unsure letters", "w\"", 42, "יע", 0, {}, "w\"", 96, 80},
      {"nor to one of fewer letters", "Tel", 42, "יע", 0, {}, "Tel", 96, 91},
      {"figures give way to a known word", "7770", 50, "הַדֶּרֶךְ", 35, {"הדרך"}, "הַדֶּרֶךְ"},
      {"but to no other", "7770", 50, "הַדֶּרֶךְ", 60, {}, "7770"},
  };
  for (const Case& c : cases) {
    BlockText read = {
        LineOf({WordOf("בבוקר", 800, 93, "heb"), WordOf(c.guess, 500, c.guess_confidence, "eng", c.guess_symbols),
                WordOf("הגיע", 200, 93, "heb")})};
    const BlockText alone = {
        LineOf({WordOf("בבוקר", 800, 93, "heb"), WordOf(c.own, 505, c.own_confidence, "heb", c.own_symbols),
                WordOf("הגיע", 200, 93, "heb")})};
    std::set<std::u16string> known;
    for (const std::string& word : c.known) known.insert(ToUtf16(word));
    ChooseScriptWords(read, alone, kHebrewData,
                      [&](std::u16string_view word) { return known.contains(std::u16string(word)); });
    EXPECT_EQ(TextsOf(read.front()), (std::vector<std::string>{"בבוקר", c.kept, "הגיע"})) << c.why;
  }
}

// A line of the script in a block mostly of Latin lines: a Latin guess there that no dictionary knows may be a Latin
// name, and only the surer reading takes its place.
TEST(ScriptWords, AnUnknownGuessInABlockOfLatinStaysWhenSurer) {
  const auto latin_line = [](int down) {
    BlockLine line = LineOf({WordOf("Opening", 100, 90, "eng"), WordOf("hours", 300, 90, "eng"),
                             WordOf("daily", 500, 90, "eng"), WordOf("from", 700, 90, "eng")});
    line.right_to_left = false;
    line.box = Offset(line.box, 0, down);
    for (BlockWord& word : line.words) word.box = Offset(word.box, 0, down), word.symbols[0].box = word.box;
    return line;
  };
  BlockText read = {
      LineOf({WordOf("בבוקר", 800, 93, "heb"), WordOf("w\"", 500, 42, "eng", 96), WordOf("הגיע", 200, 93, "heb")}),
      latin_line(100), latin_line(200)};
  const BlockText alone = {
      LineOf({WordOf("בבוקר", 800, 93, "heb"), WordOf("יע", 505, 0, "heb", 91), WordOf("הגיע", 200, 93, "heb")})};
  ChooseScriptWords(read, alone, kHebrewData, [](std::u16string_view) { return false; });
  EXPECT_EQ(TextsOf(read.front()), (std::vector<std::string>{"בבוקר", "w\"", "הגיע"}));
}

// Where the Hebrew data reads two words as one over two guesses side by side, no guess alone has its place: the two
// are weighed as one against it, and give way together.
TEST(ScriptWords, GuessesSideBySideGiveWayToOneWordOverBoth) {
  const auto read_line = [] {
    return BlockText{
        LineOf({WordOf("$y", 800, 38, "eng", 98), WordOf("min", 650, 15, "eng", 94), WordOf("ההבנה,", 450, 26, "heb"),
                WordOf("ועד", 300, 93, "heb"), WordOf("הבית", 150, 40, "heb")})};
  };
  BlockWord glued = WordOf("תודה:על", 650, 60, "heb", 97);
  glued.box.right = 890;
  BlockText read = read_line();
  ChooseScriptWords(read, {LineOf({glued, WordOf("ההבנה,", 450, 26, "heb"), WordOf("ועד", 300, 93, "heb")})},
                    kHebrewData, [](std::u16string_view) { return false; });
  EXPECT_EQ(TextsOf(read.front()), (std::vector<std::string>{"תודה:על", "ההבנה,", "ועד", "הבית"}));

  // A reading over both that holds a Latin letter is no word of the script: both guesses stay.
  glued.symbols.front().text = "תודהy";
  read = read_line();
  ChooseScriptWords(read, {LineOf({glued, WordOf("ההבנה,", 450, 26, "heb")})}, kHebrewData,
                    [](std::u16string_view) { return false; });
  EXPECT_EQ(TextsOf(read.front()), (std::vector<std::string>{"$y", "min", "ההבנה,", "ועד", "הבית"}));
}

// The English data gives a short guess the height of its own letters, the Hebrew data the word over it the height of
// the line: the word stands in the guess's place by its width on the line.
TEST(ScriptWords, AGuessAsHighAsItsLettersHasThePlaceOfTheWordOverIt) {
  const auto word_at = [](const std::string& text, const RECT& box, float confidence, const std::string& data) {
    BlockWord word = WordOf(text, 0, confidence, data);
    word.box = word.symbols.front().box = box;
    return word;
  };
  const auto line_of = [](std::vector<BlockWord> words) {
    BlockLine line = LineOf(std::move(words));
    line.box = {800, 320, 1000, 370};
    return line;
  };
  BlockText read = {
      line_of({word_at("my", {939, 334, 978, 353}, 87, "eng"), word_at("החנות", {851, 326, 916, 365}, 88, "heb")})};
  const BlockText alone = {
      line_of({word_at("צוות", {933, 326, 978, 365}, 89, "heb"), word_at("החנות", {851, 326, 916, 365}, 88, "heb")})};
  ChooseScriptWords(read, alone, kHebrewData, [](std::u16string_view) { return false; });
  EXPECT_EQ(TextsOf(read.front()), (std::vector<std::string>{"צוות", "החנות"}));
}

// Two Latin words side by side in a line of the script that the dictionaries know are no lone guesses: each stays,
// unless the script's reading of its place wins on its own. Scraps of Latin letters that they do not know are.
TEST(ScriptWords, KnownLatinWordsSideBySideAreNoLoneGuesses) {
  for (const bool latin_known : {true, false}) {
    BlockText read = {LineOf({WordOf("בבוקר", 800, 93, "heb"), WordOf("Wan", 600, 84, "eng", 99),
                              WordOf("Wp", 400, 84, "eng", 99), WordOf("הגיע", 200, 93, "heb")})};
    const BlockText alone = {LineOf({WordOf("בבוקר", 800, 93, "heb"), WordOf("הַגֶּשֶׁר", 605, 25, "heb", 96),
                                     WordOf("אֵין", 405, 25, "heb", 96), WordOf("הגיע", 200, 93, "heb")})};
    ChooseScriptWords(read, alone, kHebrewData, [&](std::u16string_view word) {
      return word == u"הגשר" || word == u"אין" || (latin_known && (word == u"Wan" || word == u"Wp"));
    });
    const std::vector<std::string> kept = latin_known ? std::vector<std::string>{"בבוקר", "Wan", "Wp", "הגיע"}
                                                      : std::vector<std::string>{"בבוקר", "הַגֶּשֶׁר", "אֵין", "הגיע"};
    EXPECT_EQ(TextsOf(read.front()), kept) << latin_known;
  }
}

// A known Latin guess beside a short one keeps it from standing among words of the script, until it gives way to the
// script's reading of its place on its own: then the short guess stands among them and gives way too.
TEST(ScriptWords, AGuessBesideOneThatGivesWayStandsAmongTheScript) {
  BlockText read = {LineOf({WordOf("תודה", 800, 93, "heb"), WordOf("Sy", 600, 92, "eng", 99),
                            WordOf("Thing", 400, 30, "eng"), WordOf("הגיע", 200, 93, "heb")})};
  const BlockText alone = {LineOf({WordOf("תודה", 800, 93, "heb"), WordOf("עַל", 605, 37, "heb", 95),
                                   WordOf("שִׁתּוּף", 405, 80, "heb"), WordOf("הגיע", 200, 93, "heb")})};
  ChooseScriptWords(read, alone, kHebrewData, [](std::u16string_view word) {
    return word == u"על" || word == u"שתוף" || word == u"Sy" || word == u"Thing";
  });
  EXPECT_EQ(TextsOf(read.front()), (std::vector<std::string>{"תודה", "עַל", "שִׁתּוּף", "הגיע"}));
}

// The recogniser reads a pointed word as letters and points, each a symbol, and is less sure of the points; the Latin
// reading of its place has no symbols for them. The letters are weighed against the letters.
TEST(ScriptWords, ThePointsOfAWordDoNotWeighOnItsLetters) {
  const auto word_of = [](std::vector<std::pair<std::string, float>> symbols, float confidence,
                          const std::string& data) {
    BlockWord word = WordOf("", 500, confidence, data);
    word.symbols.clear();
    for (const auto& [text, symbol_confidence] : symbols) word.symbols.push_back({text, word.box, symbol_confidence});
    return word;
  };
  const BlockWord guess = word_of({{"n", 97}, {"i", 96}, {"a", 97}, {"n", 97}}, 47, "eng");
  const std::vector<std::pair<std::string, float>> pointed = {{"ת", 99}, {"\u05B0", 88}, {"ר", 98},      {"ו", 98},
                                                              {"פ", 97}, {"ו", 98},      {"\u05B9", 86}, {"ת", 99}};
  for (const float letters_lower_by : {0.0f, 3.0f}) {
    std::vector<std::pair<std::string, float>> own_symbols = pointed;
    std::string own_text;
    for (auto& [text, confidence] : own_symbols) {
      if (text != "\u05B0" && text != "\u05B9") confidence -= letters_lower_by;
      own_text += text;
    }
    BlockText read = {LineOf({WordOf("בבוקר", 800, 93, "heb"), guess, WordOf("הגיע", 200, 93, "heb")})};
    const BlockText alone = {
        LineOf({WordOf("בבוקר", 800, 93, "heb"), word_of(own_symbols, 10, "heb"), WordOf("הגיע", 200, 93, "heb")})};
    ChooseScriptWords(read, alone, kHebrewData, [](std::u16string_view) { return false; });
    EXPECT_EQ(read.front().words[1].Text(), letters_lower_by == 0 ? own_text : "nian") << letters_lower_by;
  }
}

// A line that reads from the left changes only when most of its words come out of the script: a line of Latin words
// that the Hebrew data reads less surely stays, and so does a word of the English data that holds no letter, and a
// guess over which the other reading has two words. A list item of pointed words, all taken for Latin with its number
// read from the left, reads from the right.
TEST(ScriptWords, ALineFromTheLeftChangesWhenMostOfItsWordsAreOfTheScript) {
  // The line `row` of the page, from the top.
  const auto at_row = [](BlockLine line, int row, bool right_to_left) {
    line.right_to_left = right_to_left;
    line.box = Offset(line.box, 0, 100 * row);
    for (BlockWord& word : line.words) word.box = Offset(word.box, 0, 100 * row), word.symbols[0].box = word.box;
    return line;
  };
  BlockText read = {at_row(LineOf({WordOf("Monday", 100, 90, "eng"), WordOf("office", 300, 60, "eng")}), 0, false),
                    at_row(LineOf({WordOf("15%", 500, 60, "eng"), WordOf("pw", 200, 60, "eng")}), 1, true),
                    at_row(LineOf({WordOf("1.", 700, 95, "eng"), WordOf("TIT", 400, 60, "eng", 95),
                                   WordOf("Wa", 100, 70, "eng", 96)}),
                           2, false)};
  const BlockText alone = {
      at_row(LineOf({WordOf("מנדי", 100, 40, "heb"), WordOf("אופיס", 300, 40, "heb", 50)}), 0, true),
      at_row(LineOf({WordOf("שוק", 500, 90, "heb"), WordOf("ש", 200, 90, "heb"), WordOf("ק", 250, 90, "heb")}), 1,
             true),
      at_row(
          LineOf({WordOf("1.", 700, 95, "heb"), WordOf("הַדֶּרֶךְ", 400, 28, "heb", 96), WordOf("בְּצַד", 100, 42, "heb", 96)}),
          2, true)};
  ChooseScriptWords(read, alone, kHebrewData, [](std::u16string_view word) { return word == u"בצד"; });
  EXPECT_FALSE(read[0].right_to_left);
  EXPECT_EQ(TextsOf(read[0]), (std::vector<std::string>{"Monday", "office"}));
  EXPECT_EQ(TextsOf(read[1]), (std::vector<std::string>{"15%", "pw"}));
  EXPECT_TRUE(read[2].right_to_left);
  EXPECT_EQ(TextsOf(read[2]), (std::vector<std::string>{"1.", "הַדֶּרֶךְ", "בְּצַד"}));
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

// A list item of Hebrew words, two of which the English data took for Latin, that the recogniser took for a line that
// reads from the left: it gives the Latin run at the left first, then the Hebrew words from the right, then the
// item's number. Once the Hebrew readings take their places, the line reads from the right. A line of Latin words
// with a Hebrew word among them stays a line of Latin, read as it was.
TEST(ScriptWords, AListItemTakenForLatinReadsFromTheRightAgain) {
  const auto left_to_right = [](std::vector<BlockWord> words, int down) {
    BlockLine line = LineOf(std::move(words));
    line.right_to_left = false;
    line.box = Offset(line.box, 0, down);
    for (BlockWord& word : line.words) word.box = Offset(word.box, 0, down), word.symbols[0].box = word.box;
    return line;
  };
  BlockText read = {
      left_to_right({WordOf("ANWAR", 0, 0, "eng"), WordOf("ANIA", 100, 60, "eng"), WordOf("בית", 400, 86, "heb"),
                     WordOf("קפה", 300, 91, "heb"), WordOf("3.", 500, 95, "eng")},
                    0),
      left_to_right({WordOf("Open", 0, 90, "eng"), WordOf("daily", 100, 60, "eng"), WordOf("except", 200, 90, "eng"),
                     WordOf("Sunday", 300, 90, "eng"), WordOf("סגור", 400, 90, "heb")},
                    100)};
  BlockText alone = {
      left_to_right({WordOf("3.", 500, 95, "heb"), WordOf("בית", 400, 86, "heb"), WordOf("קפה", 300, 91, "heb"),
                     WordOf("בקומה", 100, 91, "heb"), WordOf("הראשונה", 0, 5, "heb")},
                    0),
      left_to_right({WordOf("Open", 0, 90, "eng"), WordOf("דילי", 100, 91, "heb"), WordOf("except", 200, 90, "eng"),
                     WordOf("Sunday", 300, 90, "eng"), WordOf("סגור", 400, 90, "heb")},
                    100)};
  ChooseScriptWords(read, alone, kHebrewData, [](std::u16string_view) { return false; });
  EXPECT_TRUE(read[0].right_to_left);
  EXPECT_EQ(TextsOf(read[0]), (std::vector<std::string>{"3.", "בית", "קפה", "בקומה", "הראשונה"}));
  EXPECT_FALSE(read[1].right_to_left);
  EXPECT_EQ(TextsOf(read[1]), (std::vector<std::string>{"Open", "daily", "except", "Sunday", "סגור"}));
}

// A list item whose number and first pointed word the English data read as one Latin guess ("pat" for "1. אֵין"),
// where the Hebrew data alone reads the number and the word apart: both take the guess's place, in their reading
// order, and so do two words that the dictionaries know ("Wan" for "סְגִירַת הַגֶּשֶׁר"). A guess in whose place the
// Hebrew data reads two words of letters one of which they do not know, or a word that reaches far past it, stays.
TEST(ScriptWords, AGuessGivesWayToANumberAndAWordReadApartInItsPlace) {
  const auto word_at = [](const std::string& text, int left, int right, float confidence, const std::string& data) {
    BlockWord word = WordOf(text, left, confidence, data);
    word.box.right = right, word.symbols[0].box = word.box;
    return word;
  };
  struct Case {
    const char* what;
    std::vector<BlockWord> alone;  // the Hebrew data's words where the guess stands, from the right
    std::vector<std::string> read;
  };
  const Case cases[] = {
      {"a number and a word",
       {word_at("1.", 860, 900, 95, "heb"), word_at("אֵין", 800, 850, 93, "heb")},
       {"1.", "אֵין", "לַחֲנוֹת"}},
      {"two known words",
       {word_at("אֵין", 860, 900, 93, "heb"), word_at("אֵין", 800, 850, 93, "heb")},
       {"אֵין", "אֵין", "לַחֲנוֹת"}},
      {"two words of letters, one unknown",
       {word_at("אֵין", 860, 900, 93, "heb"), word_at("עוֹד", 800, 850, 93, "heb")},
       {"pat", "לַחֲנוֹת"}},
      {"a word reaching far past it",
       {word_at("1.", 860, 900, 95, "heb"), word_at("אֵין", 700, 850, 93, "heb")},
       {"pat", "לַחֲנוֹת"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BlockText read = {LineOf({word_at("pat", 800, 900, 70, "eng"), word_at("לַחֲנוֹת", 600, 700, 93, "heb")})};
    std::vector<BlockWord> alone_words = c.alone;
    alone_words.push_back(word_at("לַחֲנוֹת", 600, 700, 93, "heb"));
    const BlockText alone = {LineOf(std::move(alone_words))};
    ChooseScriptWords(read, alone, kHebrewData,
                      [](std::u16string_view word) { return word == u"אין" || word == u"pat"; });
    EXPECT_EQ(TextsOf(read.front()), c.read);
  }
}

// The Hebrew data orders a list's number from the left with the full stop that ends it ("1." came out ".1"); in a
// right-to-left line the marks before a number's figures go after them. Other words, and lines that read from the
// left, stay as read.
TEST(ScriptWords, TheStopThatEndsANumberGoesAfterItsFigures) {
  const auto word_of = [](std::initializer_list<const char*> symbols) {
    BlockWord word = WordOf("", 100, 90, "heb");
    word.symbols.clear();
    for (const char* text : symbols) word.symbols.push_back({text, word.box, 90});
    return word;
  };
  BlockText text = {LineOf({word_of({".", "1"}), word_of({",", "1", "2"}), word_of({".", "1\u200F"}),
                            word_of({"1", "2"}), word_of({".", "א"}), word_of({".", "."})})};
  text.push_back(text.front());
  text.back().right_to_left = false;
  PutClosingMarksAfterNumbers(text);
  EXPECT_EQ(TextsOf(text.front()), (std::vector<std::string>{"1.", "12,", "1\u200F.", "12", ".א", ".."}));
  EXPECT_EQ(TextsOf(text.back()), (std::vector<std::string>{".1", ",12", ".1\u200F", "12", ".א", ".."}));
}

// The Arabic data reads a percent sign as the figures "96" set before the number ("9675" for "75%"), the Hebrew data
// as figures after it in some faces, behind a prefix ("כ־1796"): the Latin reading of the number's place stands where
// it is those figures less the sign's, with the sign, written after the figures whichever side the Latin data read it
// on. A Latin reading that is no percentage, or whose figures are not the word's own, or a line that reads from the
// left, leaves the word as read.
TEST(ScriptWords, APercentSignReadAsFiguresIsReadByTheLatinData) {
  struct Case {
    const char* why;
    std::vector<const char*> read;
    std::vector<const char*> latin;  // its symbols, from the left; none for no word
    bool right_to_left;
    std::string written;
  };
  const Case cases[] = {
      {"the Arabic sign before the figures", {"9", "6", "7", "5"}, {"%", "7", "5"}, true, "75%"},
      {"the Hebrew sign after them", {"3", "5", "9", "0"}, {"3", "5", "%"}, true, "35%"},
      {"a prefix stays", {"כ", "־", "1", "7", "9", "6"}, {"1", "7", "%"}, true, "כ־17%"},
      {"a sign read among figures", {"3", "5", "0", "%", "6"}, {"3", "5", "%"}, true, "35%"},
      {"the stop that closes it stays", {".", "9", "6", "4", "7"}, {".", "%", "4", "7"}, true, "47%."},
      {"a year is no percentage", {"1", "9", "0", "8"}, {"1", "9", "0", "8"}, true, "1908"},
      {"other figures than the word's", {"9", "6", "7", "5"}, {"%", "1", "5"}, true, "9675"},
      {"a sign read for too many figures", {"9", "6", "7", "5", "3"}, {"%", "3"}, true, "96753"},
      {"two words", {"9", "6", "7", "5"}, {}, true, "9675"},
      {"a line from the left", {"9", "6", "7", "5"}, {"%", "7", "5"}, false, "9675"},
      {"two figures are too few", {"9", "6"}, {"%"}, true, "96"},
  };
  for (const Case& c : cases) {
    BlockWord word = WordOf("", 100, 90, "ara");
    word.left_to_right = false;
    word.symbols.clear();
    for (const char* symbol : c.read) word.symbols.push_back({symbol, word.box, 90});
    BlockText text = {LineOf({word})};
    text.front().right_to_left = c.right_to_left;
    ReadPercentSignsReadAsFigures(text, [&](const BlockLine&, const RECT&) {
      BlockWord latin = WordOf("", 100, 90, "eng");
      latin.symbols.clear();
      for (const char* symbol : c.latin) latin.symbols.push_back({symbol, word.box, 90});
      return c.latin.empty() ? std::vector<BlockWord>{latin, latin} : std::vector<BlockWord>{latin};
    });
    const BlockWord& written = text.front().words.front();
    std::string shown;
    for (const BlockSymbol& symbol : written.symbols) shown += symbol.text;
    EXPECT_EQ(shown, c.written) << c.why;
  }
}

// Ink that fills the box it is asked for.
const InkPiecesOf kInkOfTheBox = [](const RECT& column) { return std::vector<RECT>{column}; };

// A Latin comma that ends an Arabic word of a right-to-left line is the Arabic comma; one after a figure, after a
// Hebrew word or in a line that reads from the left stays.
TEST(ScriptWords, ACommaThatEndsAnArabicWordIsTheArabicComma) {
  const auto word_of = [](std::initializer_list<const char*> symbols) {
    BlockWord word = WordOf("", 100, 90, "ara");
    word.symbols.clear();
    for (const char* text : symbols) word.symbols.push_back({text, word.box, 90});
    return word;
  };
  BlockText text = {LineOf({word_of({"م", "ن", ","}), word_of({"3", ","}), word_of({"ש", ","}), word_of({","})})};
  text.push_back(text.front());
  text.back().right_to_left = false;
  WriteArabicCommas(
      text, [](std::u16string_view) { return false; }, kInkOfTheBox);
  EXPECT_EQ(TextsOf(text.front()), (std::vector<std::string>{"من\u060C", "3,", "ש,", ","}));
  EXPECT_EQ(TextsOf(text.back()), (std::vector<std::string>{"من,", "3,", "ש,", ","}));
}

// The mark that ends an Arabic word or a number of a line of Arabic text, whose baseline is row 50 and whose letters
// rise 50 rows above it, is the Arabic comma where its ink is one stroke taller than wide standing on the baseline, or
// after a letter dipping below it as the comma's round head does in some faces.
TEST(ScriptWords, MarksWithTheInkOfTheArabicCommaAreTheArabicComma) {
  constexpr RECT kComma = {10, 40, 16, 50}, kDot = {10, 44, 16, 50}, kHanging = {10, 42, 16, 54},
                 kTallStroke = {10, 20, 16, 50}, kUpperDot = {10, 30, 16, 36}, kSmallComma = {10, 43, 14, 50};
  struct Case {
    const char* why;
    std::vector<const char*> symbols;  // in reading order
    std::vector<RECT> ink;
    const char* line_word;  // another word of the line
    const char* expected;
  };
  const Case cases[] = {
      {"a full stop on the comma's ink", {"ن", "ة", "."}, {kComma}, "من", "نة\u060C"},
      {"a colon on one stroke", {"3", ":"}, {kComma}, "من", "3\u060C"},
      {"a semicolon on one stroke", {"ن", "\u061B"}, {kComma}, "من", "ن\u060C"},
      {"a comma after a figure", {"3", ","}, {kComma}, "من", "3\u060C"},
      {"a hamza where the word is known without it", {"ن", "ة", "ء"}, {kComma}, "من", "نة\u060C"},
      {"a small comma of a light face", {"ن", "ة", "."}, {kSmallComma}, "من", "نة\u060C"},
      {"a comma whose head dips below the baseline after a letter", {"ن", "ة", "."}, {kHanging}, "من", "نة\u060C"},
      {"a full stop", {"ن", "ة", "."}, {kDot}, "من", "نة."},
      {"a comma below the baseline after a figure", {"3", ","}, {kHanging}, "من", "3,"},
      {"a stroke below the baseline after a figure", {"3", "."}, {kHanging}, "من", "3."},
      {"a colon's two dots", {"ن", ":"}, {kUpperDot, kDot}, "من", "ن:"},
      {"a semicolon", {"ن", "\u061B"}, {kUpperDot, kComma}, "من", "ن\u061B"},
      {"a stroke as tall as the letters", {"3", "."}, {kTallStroke}, "من", "3."},
      {"the hamza of a known word", {"م", "ا", "ء"}, {kComma}, "من", "ماء"},
      {"a mark alone", {"."}, {kComma}, "من", "."},
      {"a line without Arabic letters", {"3", "."}, {kComma}, "של", "3."},
  };
  const std::set<std::u16string> dictionary = {u"نة", u"ما", u"ماء"};
  const KnownWord known = [&](std::u16string_view word) { return dictionary.contains(std::u16string(word)); };
  for (const Case& c : cases) {
    BlockWord word = WordOf("", 100, 90, "ara");
    word.symbols.clear();
    for (const char* symbol : c.symbols) word.symbols.push_back({symbol, {10, 10, 20, 52}, 90});
    BlockText text = {LineOf({word, WordOf(c.line_word, 300, 90, "ara")})};
    const std::vector<RECT> ink = c.ink;
    WriteArabicCommas(text, known, [&](const RECT&) { return ink; });
    EXPECT_EQ(text.front().words.front().Text(), c.expected) << c.why;
  }
  // The recogniser may box the mark with the letter before it, on its right: the mark is the ink up to the first
  // column of white from the left.
  const RECT letter = {18, 20, 40, 50};
  const InkPiecesOf ink_with_the_letter = [&](const RECT& column) {
    std::vector<RECT> pieces;
    for (const RECT& piece : {kComma, letter}) {
      const RECT within = Intersection(piece, column);
      if (!IsEmpty(within)) pieces.push_back(within);
    }
    return pieces;
  };
  BlockWord word = WordOf("", 100, 90, "ara");
  word.symbols = {{"ن", letter, 90}, {".", {10, 10, 40, 52}, 90}};
  BlockText text = {LineOf({word, WordOf("من", 300, 90, "ara")})};
  WriteArabicCommas(text, known, ink_with_the_letter);
  EXPECT_EQ(text.front().words.front().Text(), "ن\u060C");
}

// The closing guillemet read after an Arabic word, on a line whose baseline is row 50, for a stroke of the comma's
// shape on the baseline beside the word's last letter is the Arabic comma; two such strokes side by side, or set so
// close that their middle rows cross ink twice, are the guillemet; and one above the baseline stays.
TEST(ScriptWords, AClosingGuillemetReadOnTheArabicCommasInkIsTheComma) {
  constexpr RECT kLetter = {26, 20, 48, 50};
  struct Case {
    const char* why;
    std::vector<RECT> mark;
    const char* expected;
  };
  const Case cases[] = {
      {"one stroke", {{10, 40, 16, 50}}, "ن\u060C"},
      {"two strokes apart", {{10, 40, 16, 50}, {18, 40, 24, 50}}, "ن\u00BB"},
      {"two arcs joined at their ends",
       {{10, 40, 17, 42}, {10, 42, 12, 48}, {15, 42, 17, 48}, {10, 48, 17, 50}},
       "ن\u00BB"},
      {"a stroke above the baseline", {{10, 34, 16, 44}}, "ن\u00BB"},
  };
  for (const Case& c : cases) {
    // The ink of a column as one piece, the box of the strokes and the letter within it.
    const InkPiecesOf ink = [&](const RECT& column) {
      RECT united{};
      std::vector<RECT> pieces = c.mark;
      pieces.push_back(kLetter);
      for (const RECT& piece : pieces) {
        if (const RECT within = Intersection(piece, column); !IsEmpty(within)) {
          united = IsEmpty(united) ? within : Union(united, within);
        }
      }
      return IsEmpty(united) ? std::vector<RECT>{} : std::vector<RECT>{united};
    };
    BlockWord word = WordOf("", 100, 90, "ara");
    word.symbols = {{"ن", kLetter, 90}, {"\u00BB", {10, 10, 25, 52}, 90}};
    BlockText text = {LineOf({word, WordOf("من", 300, 90, "ara")})};
    WriteArabicCommas(
        text, [](std::u16string_view) { return false; }, ink);
    EXPECT_EQ(text.front().words.front().Text(), c.expected) << c.why;
  }
}

// A hyphen after a Hebrew letter set at the top of the letters is the maqaf; one at their middle, or after a figure,
// stays.
TEST(ScriptWords, AHyphenAtTheTopOfHebrewLettersIsTheMaqaf) {
  const RECT letter = {100, 10, 130, 50}, high = {90, 12, 98, 17}, middle = {90, 28, 98, 33};
  const auto word_of = [&](const char* first, const RECT& dash) {
    BlockWord word = WordOf("", 100, 90, "heb");
    word.symbols = {{first, letter, 90}, {"-", dash, 90}, {"2", {60, 10, 85, 50}, 90}};
    return word;
  };
  BlockText text = {LineOf({word_of("ב", high), word_of("ב", middle), word_of("3", high)})};
  WriteHebrewMaqafs(text);
  EXPECT_EQ(TextsOf(text.front()), (std::vector<std::string>{"ב\u05BE2", "ב-2", "3-2"}));
}

// A number read from the left, "13:00-8:00" as shown: each figure 16 wide, the colon 4, with gaps of 4; `dash` is the
// width of the bar between the two times and `hyphen` that of another hyphen on the line, in a telephone number.
BlockWord RangeOf(int dash) {
  BlockWord word = WordOf("", 100, 90, "eng");
  word.symbols.clear();
  int x = 100;
  const auto put = [&](const char* text, int width) {
    word.symbols.push_back({text, {x, 10, x + width, 50}, 90});
    x += width + 4;
  };
  for (const char* figure : {"1", "3", ":", "0", "0"}) put(figure, *figure == ':' ? 4 : 16);
  word.symbols.push_back({"-", {x, 28, x + dash, 32}, 90});
  x += dash + 4;
  for (const char* figure : {"8", ":", "0", "0", "."}) put(figure, *figure == ':' || *figure == '.' ? 4 : 16);
  word.symbols.back().box = {80, 45, 84, 50};  // the full stop, read after the number, stands left of it
  return word;
}

// A hyphen between figures as wide as a figure is an en dash, and the two ends of the range change places in the
// reading order; one as narrow as a hyphen, or as the line's other hyphens, or as wide as an em dash, stays.
TEST(ScriptWords, AWideHyphenBetweenFiguresOfARightToLeftLineIsAnEnDash) {
  const struct {
    const char* why;
    int dash, hyphen;  // 0: no other hyphen on the line
    bool right_to_left;
    const char* read;
  } cases[] = {
      {"as wide as a figure", 16, 0, true, "8:00\u201313:00."},
      {"wider than the line's hyphens", 16, 11, true, "8:00\u201313:00."},
      {"a hyphen's width", 9, 0, true, "13:00-8:00."},
      {"nearly as wide as the line's hyphens", 14, 13, true, "13:00-8:00."},
      {"as wide as the line's other en dashes", 16, 16, true, "8:00\u201313:00."},
      {"an em dash's width", 32, 0, true, "13:00-8:00."},
      {"a left-to-right line", 16, 0, false, "13:00-8:00."},
      {"ends of a telephone number", 16, 0, true, "04-8356789"},
  };
  for (const auto& c : cases) {
    BlockWord phone = WordOf("", 400, 90, "eng");
    if (c.hyphen > 0)
      phone.symbols = {{"4", {400, 10, 416, 50}, 90},
                       {"-", {420, 28, 420 + c.hyphen, 32}, 90},
                       {"8", {424 + c.hyphen, 10, 440 + c.hyphen, 50}, 90}};
    BlockWord range = RangeOf(c.dash);
    if (std::string_view(c.read).starts_with("04")) {
      // The same dash between a prefix of two figures and a number of seven.
      const RECT dash = range.symbols[5].box;
      range.symbols.clear();
      int x = dash.left - 40;
      for (const char* figure : {"0", "4"}) range.symbols.push_back({figure, {x, 10, x + 16, 50}, 90}), x += 20;
      range.symbols.push_back({"-", dash, 90});
      x = dash.right + 4;
      for (const char* figure : {"8", "3", "5", "6", "7", "8", "9"}) {
        range.symbols.push_back({figure, {x, 10, x + 16, 50}, 90});
        x += 20;
      }
    }
    BlockText text = {LineOf({range, phone})};
    text.front().right_to_left = c.right_to_left;
    WriteEnDashesBetweenFigures(text);
    EXPECT_EQ(text.front().words.front().Text(), c.read) << c.why;
  }
}

// The date "12/10/2019" as a face with wide side bearings on its ones shows it, each figure 20 wide and a slash 10, the
// white beside a one 12 and else 3: read apart at the ones' white, in the line's order from the right.
TEST(ScriptWords, PiecesOfANumberReadApartInARightToLeftLineAreOneNumber) {
  struct Piece {
    std::vector<const char*> symbols;
    int left;
  };
  const auto word_of = [](const Piece& piece) {
    BlockWord word = WordOf("", piece.left, 90, "ara");
    word.symbols.clear();
    int x = piece.left;
    for (const char* symbol : piece.symbols) {
      const int width = *symbol == '/' ? 10 : 20;
      word.symbols.push_back({symbol, {x, 10, x + width, 50}, 90});
      x += width + (*symbol == '1' ? 12 : 3);
    }
    word.box = {piece.left, 10, x - (*piece.symbols.back() == '1' ? 12 : 3), 50};
    return word;
  };
  const struct {
    const char* why;
    int space;  // the white before the last piece, the "9"
    std::vector<std::string> read;
  } cases[] = {
      {"parted by the white of a one", 12, {"في", "12/10/2019", "يوم"}},
      {"parted by a word space", 30, {"في", "12/10/201", "9", "يوم"}},
  };
  for (const auto& c : cases) {
    const BlockWord twelve = word_of({{"1", "2", "/", "1"}, 100});
    const BlockWord ten = word_of({{"0", "/", "2", "0", "1"}, twelve.box.right + 12});
    const BlockWord nine = word_of({{"9"}, ten.box.right + c.space});
    BlockText text = {
        LineOf({WordOf("يوم", nine.box.right + 40, 90, "ara"), nine, ten, twelve, WordOf("في", 0, 90, "ara")})};
    JoinNumbersReadApart(text);
    std::vector<std::string> read = TextsOf(text.front());
    std::ranges::reverse(read);
    EXPECT_EQ(read, c.read) << c.why;
  }
}

// A Hebrew word of one symbol a letter, in reading order from the right, with its marks after it.
// Ink that fills every column.
const InkPiecesOf kInkEverywhere = [](const RECT& column) { return std::vector<RECT>{column}; };

BlockWord HebrewWordOf(const std::string& letters) {
  BlockWord word = {.box = {0, 10, 0, 50}, .confidence = 90, .follows_space = true, .data = "heb"};
  int right = 1000;
  for (char16_t unit : ToUtf16(letters)) {
    word.symbols.push_back({ToUtf8(std::u16string(1, unit)), {right - 30, 10, right, 50}, 90});
    right -= 35;
  }
  word.box = {right + 5, 10, 1000, 50};
  return word;
}

// An asterisk read beside a Hebrew letter is the geresh of one stroke or the gershayim of two; between two letters
// it is the gershayim of an acronym even where its strokes touch, but after a letter of a foreign sound. An asterisk
// without ink, or among figures, stays.
TEST(ScriptWords, AnAsteriskBesideHebrewLettersIsTheirGereshOrGershayim) {
  struct Case {
    const char* read;
    int strokes;
    const char* written;
  };
  const Case cases[] = {
      {"א*", 1, "א\u05F3"},     {"פרופ*", 1, "פרופ\u05F3"},
      {"ק*מ", 1, "ק\u05F4מ"},   {"ג*ורג*", 1, "ג\u05F3ורג\u05F3"},
      {"*אין", 2, "\u05F4אין"}, {"ירושלים*.", 2, "ירושלים\u05F4."},
      {"א*", 0, "א*"},          {"5*3", 1, "5*3"},
  };
  for (const Case& c : cases) {
    BlockText text = {LineOf({HebrewWordOf(c.read)})};
    WriteHebrewGereshes(text, [&](const RECT&) { return c.strokes; });
    EXPECT_EQ(text.front().words.front().Text(), c.written) << c.read;
  }
}

// An alef with madda in an unknown Arabic word is the alef with hamza where the dictionaries know the word so.
TEST(ScriptWords, AnAlefWithMaddaOfAnUnknownWordIsTheHamzaTheDictionariesKnow) {
  const std::set<std::u16string> dictionary = {u"وأكبر", u"أين", u"آن"};
  const KnownWord known = [&](std::u16string_view word) { return dictionary.contains(std::u16string(word)); };
  const std::pair<std::string, std::string> cases[] = {
      {"وآكبر", "وأكبر"}, {"آين", "أين"}, {"آن", "آن"}, {"آبب", "آبب"}};
  for (const auto& [read, written] : cases) {
    BlockText text = {LineOf({HebrewWordOf(read)})};
    WriteArabicHamzas(text, known);
    EXPECT_EQ(text.front().words.front().Text(), written) << read;
  }
}

// A word whose last letter is a samekh ends in a final mem where the dictionaries know it only so, with the marks
// after it; a word that they know as read, that they know in neither form, whose samekh stands inside it, or that
// holds a Latin letter, stays.
TEST(FinalMems, AWordKnownOnlyWithAFinalMemTakesIt) {
  const std::set<std::u16string> dictionary = {u"שלום", u"מחשבים.", u"כנס", u"כנם", u"יוסי"};
  const KnownWord known = [&](std::u16string_view word) { return dictionary.contains(std::u16string(word)); };
  const std::pair<std::string, std::string> cases[] = {
      {"שלוס", "שלום"}, {"מחשביס.", "מחשבים."}, {"כנס", "כנס"}, {"אבגס", "אבגס"}, {"יוסי", "יוסי"}, {"Bוס", "Bוס"},
  };
  for (const auto& [read, written] : cases) {
    BlockText text = {LineOf({HebrewWordOf(read)})};
    WriteHebrewLookAlikes(text, known, kInkEverywhere);
    EXPECT_EQ(text.front().words.front().Text(), written) << read;
  }
}

// A word that the dictionaries do not know takes the one look-alike letter that makes it known: a het for a he or a
// tav, a gimel for a nun, a samekh inside a word for a mem. A word known as read, one that two swaps make known, one
// that needs two swaps, and a samekh at a word's end that a mem would not make final stay.
TEST(FinalMems, AnUnknownWordTakesTheOneLookAlikeThatMakesItKnown) {
  const std::set<std::u16string> dictionary = {u"בברכה", u"המנהל", u"תודה", u"סדנה", u"מאוד.", u"תחיה",
                                               u"תהיה",  u"להה",   u"לתה",  u"הנה",  u"כמ"};
  const KnownWord known = [&](std::u16string_view word) { return dictionary.contains(std::u16string(word)); };
  const std::pair<std::string, std::string> cases[] = {
      {"בברכח", "בברכה"}, {"המנחל", "המנהל"}, {"חודה", "תודה"}, {"סדגה", "סדנה"}, {"סאוד.", "מאוד."},
      {"תחיה", "תחיה"},   {"לחה", "לחה"},     {"חגח", "חגח"},   {"כס", "כס"},
  };
  for (const auto& [read, written] : cases) {
    BlockText text = {LineOf({HebrewWordOf(read)})};
    WriteHebrewLookAlikes(text, known, kInkEverywhere);
    EXPECT_EQ(text.front().words.front().Text(), written) << read;
  }
}

// An ayin and a vav read on one letter's ink, with no white column between their middles, are the shin of a word that
// the dictionaries know only so ("מעוה" for "משה", both shins of "עומעו" for "שמש"); the two letters stand where white
// parts their ink, in a word that the dictionaries know as read, and where the shin makes no known word.
TEST(FinalMems, AnAyinAndAVavOnOneLettersInkAreAShin) {
  const std::set<std::u16string> dictionary = {u"משה", u"שמש", u"עוד"};
  const KnownWord known = [&](std::u16string_view word) { return dictionary.contains(std::u16string(word)); };
  const InkPiecesOf letters_apart = [](const RECT& column) {
    // HebrewWordOf boxes each letter 30 columns wide, 5 apart, from column 1000 leftwards.
    return (1000 - column.left) % 35 < 30 ? std::vector<RECT>{column} : std::vector<RECT>{};
  };
  const struct {
    const char* read;
    InkPiecesOf ink;
    const char* written;
  } cases[] = {
      {"מעוה", kInkEverywhere, "משה"}, {"עומעו", kInkEverywhere, "שמש"}, {"מעוה", letters_apart, "מעוה"},
      {"עוד", kInkEverywhere, "עוד"},  {"עוזר", kInkEverywhere, "עוזר"},
  };
  for (const auto& c : cases) {
    BlockText text = {LineOf({HebrewWordOf(c.read)})};
    WriteHebrewLookAlikes(text, known, c.ink);
    EXPECT_EQ(text.front().words.front().Text(), c.written) << c.read;
  }
}

// A het whose left leg stands apart from its roof, a white row between them in every column of the leg, is a he, where
// the word stays known or was not known as read ("חיו" and "היו" are both words); a het whose leg joins its roof, if
// only in its inner columns, and a het that a broken leg would turn from a known word into none stay.
TEST(FinalMems, AHetWhoseLeftLegStandsApartIsAHe) {
  const std::set<std::u16string> dictionary = {u"היו", u"חיו", u"בה", u"חיפה"};
  const KnownWord known = [&](std::u16string_view word) { return dictionary.contains(std::u16string(word)); };
  // HebrewWordOf boxes each letter 30 columns wide, from row 10 to row 50; the roof takes its top five rows, and the
  // left leg stands in the letter's columns 3 to 5 from its left edge.
  const auto legs = [](int joined_columns) {
    return [joined_columns](const RECT& column) {
      const int from_left = 29 - (1000 - column.right) % 35;
      const RECT roof = {column.left, 10, column.right, 15}, leg = {column.left, 18, column.right, 50};
      if (from_left < 3 || from_left > 5) return std::vector<RECT>{roof};
      if (from_left >= 6 - joined_columns) return std::vector<RECT>{{column.left, 10, column.right, 50}};
      return std::vector<RECT>{roof, leg};
    };
  };
  const struct {
    const char* read;
    InkPiecesOf ink;
    const char* written;
  } cases[] = {
      {"חיו", legs(0), "היו"}, {"בח", legs(0), "בה"},     {"חיו", legs(3), "חיו"},
      {"חיו", legs(1), "חיו"}, {"חיפה", legs(0), "חיפה"},
  };
  for (const auto& c : cases) {
    BlockText text = {LineOf({HebrewWordOf(c.read)})};
    WriteHebrewLookAlikes(text, known, c.ink);
    EXPECT_EQ(text.front().words.front().Text(), c.written) << c.read;
  }
}

// A word of a left-to-right line, `width` columns wide from `left`.
BlockWord AsianWordOf(const std::string& text, int left, int width, float confidence, const std::string& data) {
  const RECT box = {left, 10, left + width, 50};
  return {
      .box = box, .confidence = confidence, .left_to_right = true, .data = data, .symbols = {{text, box, confidence}}};
}

// Reads a line of Latin guesses and marks beside the line that the Chinese data alone read, both ending in `last`, a
// word both readings give alike; the texts that stay, `last`'s among them. The ink of the area is the boxes `ink`, or,
// when there are none, fills every box.
std::vector<std::string> TextsChosenBesideAChineseReading(std::vector<BlockWord> read,
                                                          const std::vector<BlockWord>& own, const BlockWord& last,
                                                          bool known, std::span<const RECT> ink = {}) {
  const std::vector<std::string> chinese = {"chi_sim"};
  read.push_back(last);
  BlockLine line = LineOf(read);
  line.right_to_left = false;
  BlockText text = {line};
  BlockLine own_line = LineOf(own);
  own_line.right_to_left = false;
  own_line.words.push_back(last);
  const InkPiecesOf ink_pieces = [&](const RECT& column) {
    if (ink.empty()) return std::vector<RECT>{column};
    std::vector<RECT> pieces;
    for (const RECT& piece : ink) {
      if (!IsEmpty(Intersection(column, piece))) pieces.push_back(Intersection(column, piece));
    }
    return pieces;
  };
  ChooseAsianWords(
      text, {own_line}, chinese, [&](std::u16string_view) { return known; }, ink_pieces);
  return TextsOf(text.front());
}

// A form's line: a label read by the English data as Latin letters, where the Chinese data alone reads characters,
// mostly one to a word, then the field's value. The Asian reading stays where it is of Asian characters and the
// recogniser is on the mean as sure of their symbols, or nearly so against a guess that the dictionaries do not know
// or that is too short to tell; Latin words of the text, figures, and a place that the Asian reading leaves empty keep
// the reading of both.
TEST(AsianWords, ALatinGuessGivesWayToTheCharactersReadInItsPlace) {
  struct Case {
    const char* why;
    BlockWord guess;
    std::vector<BlockWord> own;
    std::vector<std::string> kept;
    bool known = false;
    std::vector<RECT> ink;
  };
  // A header cell of a noisy table: the words of the Asian data stand low where each character is sure, and a speck
  // reads as a word of its own.
  BlockWord sure_characters = AsianWordOf("期", 135, 55, 0, "chi_sim");
  sure_characters.symbols = {{"開", {135, 10, 162, 50}, 85}, {"館", {162, 10, 190, 50}, 98}};
  BlockWord speck = AsianWordOf("。", 100, 3, 1, "chi_sim");
  speck.symbols.front().confidence = 92;
  // The English data gives a guess of capitals the height of its letters, over the middle of the characters' height.
  const auto capitals = [](const char* text, int left, int width) {
    BlockWord guess = AsianWordOf(text, left, width, 90, "eng");
    guess.box.top = guess.symbols.front().box.top = 22;
    guess.box.bottom = guess.symbols.front().box.bottom = 40;
    return guess;
  };
  // A cell of two characters that the Chinese data is sure of one by one and hardly as a word.
  BlockWord cell = AsianWordOf("财务", 100, 90, 39, "chi_sim");
  cell.symbols = {{"财", {100, 10, 145, 50}, 91}, {"务", {145, 10, 190, 50}, 99}};
  BlockWord unsure_cell = cell;
  for (BlockSymbol& symbol : unsure_cell.symbols) symbol.confidence = 50;
  // The ink of a word of 70 columns from column 100, and of a speck to its right, within the guess's box.
  const std::vector<RECT> beside_a_speck = {{100, 10, 170, 50}, {274, 30, 277, 33}};
  // A table's title that the English data reads as capitals over the white to its right, and its characters; a label
  // guess whose characters cover little of its box.
  const BlockWord title_guess = AsianWordOf("RRR", 100, 180, 41, "eng");
  const BlockWord title = AsianWordOf("课程安排表", 100, 72, 63, "chi_sim");
  const BlockWord wide_label = AsianWordOf("BEB:", 100, 180, 60, "eng");
  const BlockWord narrow_character = AsianWordOf("日", 100, 20, 90, "chi_sim");
  const Case cases[] = {
      {"a label of two characters and a colon",
       AsianWordOf("BEB:", 100, 90, 68, "eng"),
       {AsianWordOf("日", 100, 35, 56, "chi_sim"), AsianWordOf("期", 135, 35, 92, "chi_sim"),
        AsianWordOf("：", 170, 20, 63, "chi_sim")},
       {"日", "期", "："}},
      {"a Latin word of the text",
       AsianWordOf("GitHub", 100, 90, 90, "eng"),
       {AsianWordOf("GitHub", 100, 90, 95, "chi_sim")},
       {"GitHub"}},
      {"a surer Latin reading",
       AsianWordOf("Word", 100, 90, 95, "eng"),
       {AsianWordOf("字", 100, 90, 40, "chi_sim")},
       {"Word"}},
      {"a Latin word that the dictionaries know, a little surer",
       AsianWordOf("Word", 100, 90, 95, "eng"),
       {AsianWordOf("字", 100, 90, 85, "chi_sim")},
       {"Word"},
       true},
      {"two capitals that the dictionaries know as an abbreviation, on the characters of a cell",
       AsianWordOf("US", 100, 90, 81, "eng"),
       {cell},
       {"财务"},
       true},
      {"two capitals that the dictionaries know, on characters the Chinese data is unsure of",
       AsianWordOf("US", 100, 90, 81, "eng"),
       {unsure_cell},
       {"US"},
       true},
      {"letters that the dictionaries do not know, a little surer",
       AsianWordOf("BER", 100, 90, 93, "eng"),
       {speck, sure_characters},
       {"。", "開館"}},
      {"figures read for a character",
       AsianWordOf("20244", 100, 90, 60, "eng"),
       {AsianWordOf("2024年", 100, 90, 90, "chi_sim")},
       {"2024年"}},
      {"a time of the text a little surer, which the dictionaries do not judge",
       AsianWordOf("20:00", 100, 90, 97, "eng"),
       {AsianWordOf("。20:00", 100, 90, 94, "chi_sim")},
       {"20:00"}},
      {"a command of technical text that the Asian data reads as figures and a letter",
       AsianWordOf("charraise", 100, 90, 90, "eng"),
       {AsianWordOf("0802ㅠ0160", 100, 90, 80, "chi_sim")},
       {"charraise"}},
      {"a number of the text",
       AsianWordOf("2024", 100, 90, 60, "eng"),
       {AsianWordOf("2024", 100, 90, 90, "chi_sim")},
       {"2024"}},
      {"nothing read in its place", AsianWordOf("Ti", 100, 90, 60, "eng"), {}, {"Ti"}},
      {"a word of characters and half the next, which no other word holds",
       AsianWordOf("YF", 100, 50, 3, "eng"),
       {AsianWordOf("ロッ", 95, 20, 96, "chi_sim"), AsianWordOf("カー", 128, 53, 97, "chi_sim")},
       {"ロッ", "カー"}},
      {"capitals of a guess as wide as the characters",
       capitals("RA", 100, 60),
       {AsianWordOf("来", 100, 32, 93, "chi_sim"), AsianWordOf("自", 132, 33, 93, "chi_sim")},
       {"来", "自"}},
      {"capitals of a guess as wide as half of one character",
       capitals("RA", 100, 20),
       {AsianWordOf("来自", 100, 65, 93, "chi_sim")},
       {"RA"}},
      {"characters that cover little of it", AsianWordOf("BEB:", 100, 90, 60, "eng"), {narrow_character}, {"BEB:"}},
      {"a table's title whose last letter has a box over the white to a speck beside it",
       title_guess,
       {title},
       {"课程安排表"},
       false,
       beside_a_speck},
      {"a line's guess and its characters, both with boxes over the white to a speck read as marks",
       AsianWordOf("BED", 100, 180, 37, "eng"),
       {AsianWordOf("中村よりーリー", 100, 180, 93, "chi_sim")},
       {"中村よりーリー"},
       false,
       beside_a_speck},
      {"characters that cover little of its ink, beside a speck",
       wide_label,
       {narrow_character},
       {"BEB:"},
       false,
       beside_a_speck},
      {"a guess that the characters cover less than half of, for ink that reaches over all its box",
       title_guess,
       {title},
       {"RRR"},
       false,
       {{100, 10, 170, 50}, {240, 12, 278, 48}}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> kept = c.kept;
    kept.push_back("2024年");
    EXPECT_EQ(TextsChosenBesideAChineseReading({c.guess}, c.own, AsianWordOf("2024年", 300, 120, 92, "chi_sim"),
                                               c.known, c.ink),
              kept)
        << c.why;
  }
}

// A table cell of three characters read by the English data as Latin guesses and marks with gaps between them, where
// the centre of a word of the Chinese data alone lies in a gap or in a mark: the run takes the Asian words that it
// holds, where the Asian reading wins against the run as one guess. Latin words side by side that the Asian data reads
// less surely stay.
TEST(AsianWords, GuessesSideBySideGiveWayToTheCharactersBetweenThem) {
  struct Case {
    const char* why;
    std::vector<BlockWord> read;
    std::vector<BlockWord> own;
    std::vector<std::string> kept;
    bool known = false;
  };
  const Case cases[] = {
      {"two guesses with the characters' centre between them",
       {AsianWordOf("Bei)", 30, 48, 60, "eng"), AsianWordOf("as", 94, 32, 43, "eng")},
       {AsianWordOf("陶器", 34, 115, 79, "chi_sim")},
       {"陶器"}},
      {"a mark and a guess with the characters' centre in the mark",
       {AsianWordOf("+", 34, 60, 50, "eng"), AsianWordOf("IVE", 103, 75, 54, "eng")},
       {AsianWordOf("书画", 34, 92, 93, "chi_sim"), AsianWordOf("馆", 148, 30, 40, "chi_sim")},
       {"书画", "馆"}},
      {"Latin words that the dictionaries know, read more surely",
       {AsianWordOf("App", 30, 48, 90, "eng"), AsianWordOf("Store", 94, 60, 92, "eng")},
       {AsianWordOf("叫", 34, 115, 60, "chi_sim")},
       {"App", "Store"},
       true},
      {"marks alone",
       {AsianWordOf("+", 30, 48, 60, "eng"), AsianWordOf("-", 94, 32, 43, "eng")},
       {AsianWordOf("十一", 34, 92, 93, "chi_sim")},
       {"+", "-"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> kept = c.kept;
    kept.push_back("二楼");
    EXPECT_EQ(TextsChosenBesideAChineseReading(c.read, c.own, AsianWordOf("二楼", 300, 120, 92, "chi_sim"), c.known),
              kept)
        << c.why;
  }
}

// A table's column of cells, the middle one read as a Latin guess whose box reaches into the cells above and below:
// their words of the Asian reading stand where words of their own lines were read, and stay out of the guess's place.
TEST(AsianWords, AGuessTakesNoWordOfTheLinesAboveAndBelow) {
  const auto at_row = [](BlockWord word, int top, int bottom) {
    word.box.top = top, word.box.bottom = bottom, word.symbols[0].box = word.box;
    return word;
  };
  const auto line_of = [](std::vector<BlockWord> words) {
    BlockLine line = LineOf(std::move(words));
    line.right_to_left = false;
    return line;
  };
  BlockText read = {line_of({at_row(AsianWordOf("도자기", 31, 137, 95, "kor"), 110, 179)}),
                    line_of({at_row(AsianWordOf("NB", 32, 94, 48, "eng"), 177, 270)}),
                    line_of({at_row(AsianWordOf("화폐", 32, 89, 97, "kor"), 268, 317)})};
  const BlockText alone = {line_of({at_row(AsianWordOf("도자기", 31, 137, 95, "kor"), 110, 179)}),
                           line_of({at_row(AsianWordOf("서화", 33, 93, 97, "kor"), 189, 238)}),
                           line_of({at_row(AsianWordOf("화폐", 32, 89, 97, "kor"), 268, 317)})};
  ChooseAsianWords(
      read, alone, std::vector<std::string>{"kor"}, [](std::u16string_view word) { return word == u"NB"; },
      [](const RECT& column) { return std::vector<RECT>{column}; });
  EXPECT_EQ(TextsOf(read[1]), (std::vector<std::string>{"서화"}));
}

// A line of a block as the recogniser's layout gives it: its ink from `top` to `bottom` around the baseline, and the
// row model of a face of 20-pixel letters whose descenders reach 8 pixels down and whose ascender line stands
// `ascent` above the baseline.
BlockLine RowOf(int top, int baseline, int bottom, float ascent, float x_height = 20) {
  BlockLine line = LineOf({WordOf("שלום", 500, 90, "heb")});
  line.box = {100, top, 1100, bottom};
  line.baseline = baseline;
  line.row = RowModel{.ascent = ascent, .x_height = x_height, .descent = 8};
  return line;
}

// The layout guesses the ascenders where it finds none, at half an x-height: a block whose lamed rises a fifth of an
// x-height is read again at the ink's ascent, and one whose ascender line the lines reach keeps its reading.
TEST(InksAscent, LinesAreReadAgainOnlyWhereNoLineReachesTheAscenderLine) {
  struct Case {
    const char* why;
    BlockText text;
    std::vector<RECT> frames;
  };
  constexpr int kPadding = 4;
  const Case cases[] = {
      {"the ascenders guessed: every line framed at the lamed's height",
       {RowOf(76, 100, 108, 30), RowOf(176, 200, 208, 30), RowOf(276, 300, 308, 30)},
       {{96, 72, 1104, 112}, {96, 172, 1104, 212}, {96, 272, 1104, 312}}},
      {"a line without a lamed is framed at the height that the others show",
       {RowOf(76, 100, 108, 30), RowOf(180, 200, 208, 30), RowOf(276, 300, 308, 30)},
       {{96, 72, 1104, 112}, {96, 172, 1104, 212}, {96, 272, 1104, 312}}},
      {"a heading whose ink reaches its own ascender line keeps its reading",
       {RowOf(20, 60, 70, 38, 28), RowOf(176, 200, 208, 30), RowOf(276, 300, 308, 30), RowOf(376, 400, 408, 30)},
       {{}, {96, 172, 1104, 212}, {96, 272, 1104, 312}, {96, 372, 1104, 412}}},
      {"the ascenders measured: the lines reach the ascender line",
       {RowOf(71, 100, 108, 29), RowOf(171, 200, 208, 29), RowOf(180, 200, 208, 29)},
       {{}, {}, {}}},
      {"a shortfall of a fifth of an x-height is a pixel or two at small print",
       {RowOf(76, 100, 108, 28), RowOf(176, 200, 208, 28)},
       {{}, {}}},
      {"lines without a row model are left alone", {LineOf({WordOf("שלום", 500, 90, "heb")})}, {{}}},
  };
  for (const Case& c : cases) EXPECT_EQ(FramesAtTheInksAscent(c.text, kPadding), c.frames) << c.why;
}

// A paragraph in a face whose lamed rises well above the other letters, drawn by PIL from the right. The drawing
// prints the height of the letters, the lamed's and the qof's depth below the baseline, in pixels.
constexpr const char* kHebrewDrawing = R"(import sys
from PIL import Image, ImageDraw, ImageFont
font = ImageFont.truetype(sys.argv[1], 50, layout_engine=ImageFont.Layout.RAQM)
lines = ["הילד הלך לבית הספר מוקדם בבוקר עם אחיו הקטן", "ושם למד לכתוב מכתב ארוך לסבתא שלו בעיר",
         "אחר הצהריים שיחקו כולם בכדור על יד הגן", "ובערב ישבו ליד השולחן וסיפרו על כל מה שלמדו"]
page = Image.new("L", (2000, 250 + 90 * len(lines)), 255)
for number, line in enumerate(lines):
    ImageDraw.Draw(page).text((1850, 200 + 90 * number), line, font=font, fill=0, anchor="rs", direction="rtl")
page.save("page.png", dpi=(300, 300))
print(-font.getbbox("ה", anchor="ls")[1], -font.getbbox("ל", anchor="ls")[1], font.getbbox("ק", anchor="ls")[3])
)";

// The row model that the recogniser's layout reads a block by, judged against the face's own heights: its signs and
// its parts are what the frames of lines read again are made of.
TEST(InksAscent, TheRowModelIsTheFacesOwn) {
  constexpr double kNear = 3;  // pixels
  test::TempFolder folder;
  folder.Write("draw.py", kHebrewDrawing);
  const std::string font = test::RunProgram("fc-match -f '%{file}' 'Noto Sans Hebrew'").output;
  if (font.find("NotoSansHebrew") == std::string::npos) GTEST_SKIP() << "Noto Sans Hebrew is not installed";
  const test::ProgramResult drawn = test::RunProgram(Format("/usr/bin/python3 draw.py '%s'", font), folder.Path());
  ASSERT_TRUE(drawn.Succeeded());
  std::istringstream heights(drawn.output);
  double letters = 0, lamed = 0, qof = 0;
  heights >> letters >> lamed >> qof;

  tesseract::TessBaseAPI api;
  ASSERT_EQ(api.Init(nullptr, "heb", tesseract::OEM_LSTM_ONLY), 0);
  api.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
  Pix* page = pixRead(folder.Path("page.png").c_str());
  ASSERT_NE(page, nullptr);
  api.SetImage(page);
  ASSERT_EQ(api.Recognize(nullptr), 0);
  const std::unique_ptr<tesseract::ResultIterator> result(api.GetIterator());
  ASSERT_TRUE(result);
  const BlockText text = BlockTextOf(*result);
  pixDestroy(&page);
  ASSERT_EQ(text.size(), 4u);
  for (const BlockLine& line : text) {
    ASSERT_TRUE(line.row && line.baseline);
    EXPECT_NEAR(line.row->x_height, letters, kNear);
    EXPECT_NEAR(line.row->ascent, lamed, kNear);
    EXPECT_NEAR(line.row->descent, qof, kNear);
    EXPECT_NEAR(*line.baseline - line.box.top, lamed, kNear) << "the lines reach their ascender line";
  }
  EXPECT_EQ(FramesAtTheInksAscent(text, 4), std::vector<RECT>(text.size()));
}

}  // namespace
}  // namespace velmora::reader

// The case of letters whose capital is their small form drawn larger, settled by the height of their ink.
#include "engines/reader/letter_case.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/text.h"
#include "support/unicode.h"

namespace velmora::reader {
namespace {

// Letters 30 pixels apart on the baseline y = 100 with an x-height of 40 and capitals 56 high. A letter's code after
// '^' stands as high as a capital, after '_' as low as a descender, after '!' is raised off the baseline. After '`' the
// letter's body carries an accent 16 pixels high above it, after '~' a cedilla that reaches 16 pixels below it. After
// '+' the letter's box is cut from ink that it shares with its neighbour. After '*' an accent 16 pixels high ran into
// the letter, which is one body with it.
std::vector<Symbol> LettersOf(std::u16string_view drawn) {
  constexpr std::u16string_view kMarks = u"^_!`~+*";
  std::vector<Symbol> symbols;
  bool word_start = true;
  std::u16string marks;
  for (const char16_t code : drawn) {
    if (code == u' ') {
      word_start = true;
      continue;
    }
    if (kMarks.find(code) != kMarks.npos) {
      marks += code;
      continue;
    }
    const auto has = [&](char16_t mark) { return marks.find(mark) != marks.npos; };
    const int left = 30 * static_cast<int>(symbols.size());
    RECT box{left, 60, left + 25, 100};
    if (has(u'^')) box.top = 44;
    if (has(u'_')) box.bottom = 116;
    if (has(u'!')) box.top -= 20, box.bottom -= 20;
    const RECT body = has(u'`') || has(u'~') ? box : RECT{};
    if (has(u'`')) box.top -= 16;
    if (has(u'~')) box.bottom += 16;
    if (has(u'*')) box.top -= 16;
    // The recogniser also considered the other case, the small letter of a sign, and the o of a zero.
    const char16_t other = code == u'€' ? u'e'
                           : code == u'0'
                               ? u'o'
                               : static_cast<char16_t>(isupper_uni(code) ? tolower_uni(code) : toupper_uni(code));
    symbols.push_back({.code = code,
                       .alternatives = {other},
                       .starts_word = word_start,
                       .box = box,
                       .body = body,
                       .shares_ink = has(u'+')});
    word_start = false, marks.clear();
  }
  return symbols;
}

std::u16string Settled(std::u16string_view drawn) {
  std::vector<Symbol> symbols = LettersOf(drawn);
  SettleCaseByHeight(symbols);
  std::u16string text;
  for (const Symbol& symbol : symbols)
    text += std::u16string(symbol.starts_word && !text.empty() ? 1 : 0, u' ') + symbol.code;
  return text;
}

struct DrawnAndSettled {
  std::u16string_view drawn, settled;
};

void ExpectSettled(std::span<const DrawnAndSettled> cases) {
  for (const auto& [drawn, settled] : cases) EXPECT_EQ(ToUtf8(Settled(drawn)), ToUtf8(settled)) << ToUtf8(drawn);
}

TEST(LetterCase, FollowsTheHeightOfTheInkBesideTheXHeightLetters) {
  const DrawnAndSettled cases[] = {
      {u"Και", u"και"},        // a small kappa read as a capital
      {u"^Και", u"Και"},       // a capital
      {u"^οι", u"Οι"},         // a capital read as small
      {u"^кот", u"Кот"},       // Cyrillic, the first word of a sentence
      {u"^Со ^Ок", u"Со Ок"},  // capitals read as such
      {u"_Χωριό", u"χωριό"},   // the small chi reaches below the baseline
      {u"^Χ^Ο^Ι", u"ΧΟΙ"},     // capitals alone: nothing measures the x-height
      {u"ΚΟ", u"ΚΟ"},          // small capitals, likewise
      {u"_So", u"So"},         // a foot off the baseline is no letter of the word's line
      {u"!Sun", u"Sun"},       // raised print
      {u"Кот", u"кот"},        // Cyrillic
      {u"^часть", u"Часть"},   // and the other Cyrillic letters that only their size tells apart
      {u"^њива ^Єва", u"Њива Єва"},
      {u"Ab Cu", u"Ab cu"},  // words are measured apart; a has no small twin of the same shape
      // Small capitals after a capital: the recogniser read some as small letters, others as capitals.
      {u"^RuBENs", u"Rubens"},
      {u"^BaByLon", u"Babylon"},
      {u"^Mac^Donald", u"MacDonald"},  // a capital inside a word stands above the small letters
      {u"^RUBENS", u"RUBENS"},         // nothing read small measures the x-height
      {u"Deluge", u"Deluge"},          // a capital boxed as low as the small letters opens no name
      {u"men-Mgr", u"men-Mgr"},        // nor does a word without a capital before the letter
      // A letter under an accent or over a cedilla, read as its plain letter, is measured by its body.
      {u"^H`otel", u"Hotel"},
      {u"^H`Otel", u"Hotel"},
      {u"^`Otel", u"Otel"},  // a capital under its accent
      {u"fa~Cade", u"facade"},
      {u"^Z`urich", u"Zurich"},
      {u"r`ole `Sko", u"role sko"},
      {u"^`Skoda", u"Skoda"},
      {u"^C`e", u"Ce"},  // an accented x-height letter measures by its body too
      // A letter boxed within ink it shares with its neighbour reaches as high as the neighbour's strokes over it: the
      // arch of an "st" ligature makes no capital of the s, but a letter read as a capital that stands low is small.
      {u"+^stacked", u"stacked"},
      {u"+Stacked", u"stacked"},
      // Without an x-height letter, a capital whose small letter has another shape measures the word.
      {u"^I^x ^I^v ^X^I^v", u"IX IV XIV"},
      {u"^B^v-4442-^v5", u"BV-4442-V5"},
      {u"^Iv ^IS", u"Iv IS"},         // a letter well below the capital's top stays as read
      {u"^I_v", u"Iv"},               // a foot off the capital's baseline tells nothing
      {u"^x^v", u"xv"},               // nor do letters that share their shapes with their capitals
      {u"^ENcHANTER", u"ENcHANTER"},  // small capitals after a capital stand lower than it
      // A euro sign no higher than the small letters of its word is an e; one as high as the figures is the sign.
      {u"^3^4€^1^6c^8", u"34e16c8"},
      {u"^3^4^€^1^6c^8", u"34€16c8"},
      {u"^€^1^2", u"€12"},
  };
  ExpectSettled(cases);
}

// A p differs from its capital by its tail, and the recogniser, shown a line curled toward a book's gutter, read the p
// opening "permissions" as a capital: a letter read as the capital that stands no higher than the small letters of its
// word and reaches below their feet is the small letter, whether the recogniser thought of it or not. A capital stands
// above them, and a small capital rests on their baseline. One letter beside it does not tell: boxed with the capital's
// ink, the "a" of "Pacific" stood as high as the capital.
TEST(LetterCase, ACapitalPWithATailIsTheSmallP) {
  const DrawnAndSettled cases[] = {
      {u"_Permissions", u"permissions"}, {u"ma_Pped", u"mapped"},    {u"^_P^acific", u"Pacific"},
      {u"^Program", u"Program"},         {u"^_Program", u"Program"}, {u"Permissions", u"Permissions"},
  };
  ExpectSettled(cases);
  std::vector<Symbol> unthought = LettersOf(u"_Party");
  unthought.front().alternatives.clear();
  SettleCaseByHeight(unthought);
  EXPECT_EQ(unthought.front().code, u'p');
}

TEST(LetterCase, AZeroAmongLettersAtTheirHeightIsTheSmallO) {
  const DrawnAndSettled cases[] = {
      {u"^Moll 0’ the", u"Moll o’ the"},  // an elision, measured on the words beside it
      {u"^Jack 0' lantern", u"Jack o' lantern"},
      {u"t0 sea", u"to sea"},              // measured on its own word
      {u"^Moll ^0’ the", u"Moll 0’ the"},  // a lining zero stands as high as a capital
      {u"score 0 men", u"score 0 men"},    // a zero alone is a figure, lining or old-style
      {u"score 0, men", u"score 0, men"},  // and so is one before a comma
      {u"for 10’ men", u"for 10’ men"},    // or beside another figure
      {u"0’ ^0’", u"0’ 0’"},               // no x-height letter on the line measures it
  };
  ExpectSettled(cases);
}

TEST(LetterCase, SmallCapitalsWithoutSmallLettersOfTheirWordAreMeasuredOnTheLine) {
  const DrawnAndSettled cases[] = {
      // A name in a capital and small capitals, beside words of the text.
      {u"after ^RUBENS, must", u"after Rubens, must"},
      {u"the ^ENcHANTER came", u"the Enchanter came"},
      // A lead-in: the words of small capitals after a capital and small capitals are small up to the text.
      {u"^TUE ^TIGER WHICH MARCHES IN OUR PROCESSION, wi^t^hout ^a^n OBJECT",
       u"Tue Tiger which marches in our procession, without an OBJECT"},
      {u"^Tus GROUP OF PLAYFUL men", u"Tus GROUP OF PLAYFUL men"},  // no capital was read at the x-height before them
      {u"^A, ^STAIRCASE TO ^SOLAR AND ^ALINE’s ROOM; ^B, ^Room", u"A, Staircase to Solar and Aline’s room; B, Room"},
      // Capitals standing as high as the first word's, and small capitals that follow no capital, stay.
      {u"^Tiger ^N^A^T^O ^a^n^d men", u"Tiger NATO and men"},
      {u"in ^3^0^0 B.C. men", u"in 300 B.C. men"},
      {u"^In AD ^1^2^0^0 men", u"In AD 1200 men"},
      {u"men ^Tom ^U^S^A", u"men Tom USA"},
      // A capital's marks stand above the small capitals after it, as high as a capital's top: its body shows its
      // height, "École", and where the marks ran into it, as the two of a Vietnamese capital do, nothing does. A
      // capital read small in a word beside it measures no small capitals there.
      {u"the ^`ÉCOLE men", u"the École men"},
      {u"^*Ẩ^N ^S^*Ố, ^*Ê^n^h", u"ẨN SỐ, Ênh"},
      {u"^`Ẩ^N ^S^*Ố, ^*Ê^n^h", u"ẨN SỐ, Ênh"},
      {u"^*Ắ^T ^*Ặ^C, ^*Ê^n^h", u"ẮT ẶC, Ênh"},
  };
  ExpectSettled(cases);

  // The recogniser need not have thought of the small letter of a small capital.
  std::vector<Symbol> symbols = LettersOf(u"^RubenS");
  symbols.back().alternatives.clear();
  SettleCaseByHeight(symbols);
  EXPECT_EQ(symbols.back().code, u's');
}

TEST(LetterCase, ALetterAloneInItsWordIsMeasuredOnItsLine) {
  const DrawnAndSettled cases[] = {
      // Labels of a diagram among others, and beside a line's text.
      {u"^P ^s ^Y", u"P S Y"},
      {u"^M ^w) ^c4", u"M W) C4"},
      {u"^P s ^Y", u"P s Y"},
      {u"near ^s here", u"near S here"},
      {u"near s here", u"near s here"},
      // A capital as low as the text's small letters may be a small capital; a word of letters that show no case
      // keeps its reading.
      {u"near S here", u"near S here"},
      {u"near ^with here", u"near with here"},
  };
  ExpectSettled(cases);
}

// The letters of a line alone, measured on the print of a page of text whose small letters are 40 pixels high and
// whose capitals 56.
std::u16string SettledByPage(std::u16string_view drawn) {
  PrintHeightsOfPage heights;
  heights.Add(LettersOf(u"^Then ^Andrew ^Mary ^Paul ^Bert aunt near mean"));
  std::vector<Symbol> symbols = LettersOf(drawn);
  SettleLoneLettersByPage(symbols, heights);
  std::u16string text;
  for (const Symbol& symbol : symbols)
    text += std::u16string(symbol.starts_word && !text.empty() ? 1 : 0, u' ') + symbol.code;
  return text;
}

TEST(LetterCase, ALetterAloneOnItsLineIsMeasuredOnThePage) {
  EXPECT_EQ(ToUtf8(SettledByPage(u"^s")), "S");
  EXPECT_EQ(ToUtf8(SettledByPage(u"^x) ^o")), "X) O");
  EXPECT_EQ(ToUtf8(SettledByPage(u"s")), "s");
  // A capital as low as the small letters stays; so does a letter beside one that shows the case, or in a word.
  EXPECT_EQ(ToUtf8(SettledByPage(u"S")), "S");
  EXPECT_EQ(ToUtf8(SettledByPage(u"^s ^P")), "s P");
  EXPECT_EQ(ToUtf8(SettledByPage(u"^so")), "so");
  // Too few letters measure no page.
  PrintHeightsOfPage few;
  few.Add(LettersOf(u"^Then men"));
  std::vector<Symbol> symbols = LettersOf(u"^s");
  SettleLoneLettersByPage(symbols, few);
  EXPECT_EQ(symbols.front().code, u's');
}

TEST(LetterCase, ACReadWhereALowTStandsAboveTheXHeightIsTheT) {
  struct Case {
    int rise;  // pixels above the x-height of 40
    std::u16string_view alternatives;
    char16_t read;
  };
  const Case cases[] = {{5, u"t", u't'}, {2, u"t", u'c'}, {5, u"e", u'c'}, {12, u"t", u't'}};
  for (const Case& item : cases) {
    std::vector<Symbol> symbols = LettersOf(u"che");
    symbols[0].box.top -= item.rise;
    symbols[0].alternatives = item.alternatives;
    ReadLowTsReadAsC(symbols);
    EXPECT_EQ(symbols[0].code, item.read) << item.rise;
  }
  // A c that sinks below the baseline is no t standing on it.
  std::vector<Symbol> sunk = LettersOf(u"che");
  sunk[0].box.top -= 5, sunk[0].box.bottom += 8;
  sunk[0].alternatives = u"t";
  ReadLowTsReadAsC(sunk);
  EXPECT_EQ(sunk[0].code, u'c');
}

TEST(LetterCase, ChoosesOnlyAmongTheRecognisersCandidatesAndKeepsTheReadingAsOne) {
  std::vector<Symbol> symbols = LettersOf(u"Και");
  SettleCaseByHeight(symbols);
  EXPECT_EQ(symbols[0].code, u'κ');
  EXPECT_EQ(ToUtf8(symbols[0].alternatives), ToUtf8(u"Κ"));

  // Where the recogniser never thought of the small letter, its box may hold the ink of another.
  symbols = LettersOf(u"Και");
  symbols[0].alternatives = u"Χ";
  SettleCaseByHeight(symbols);
  EXPECT_EQ(symbols[0].code, u'Κ');

  // Nor the other way round: a tall box read as a small letter keeps it without the capital among the candidates.
  symbols = LettersOf(u"^οι");
  symbols[0].alternatives.clear();
  SettleCaseByHeight(symbols);
  EXPECT_EQ(symbols[0].code, u'ο');
}

// The ink that a mark boxed by `box` shows, where the line's ink is known.
// A stub is the comma of a light serif face at 10 points, 300 dpi, after a threshold that left a pixel of its tail
// below the baseline: its rows taper from a head into a tip off to one side, rightwards or leftwards.
enum class Ink { kUnknown, kDot, kCommaHead, kStubRight, kStubLeft, kSmallDot, kLowStub, kBlurredDot };

// A dot fills its box; a comma's head fills the upper three fifths of it, and its tail, two pixels wide, the rest.
std::vector<Blob> InkOf(const RECT& box, Ink ink) {
  if (ink == Ink::kUnknown) return {};
  if (ink == Ink::kStubRight || ink == Ink::kStubLeft || ink == Ink::kSmallDot || ink == Ink::kLowStub ||
      ink == Ink::kBlurredDot) {
    constexpr std::string_view kStubRight[] = {"", ".###..", "#####.", "..###.", "...##.", "....#."};
    constexpr std::string_view kStubLeft[] = {"", "..###.", ".#####", ".###..", ".##...", ".#...."};
    constexpr std::string_view kSmallDot[] = {"", "", ".##..", "####.", "####.", ".##.."};
    constexpr std::string_view kLowStub[] = {"", "", ".##..", "####.", "####.", "..##.", "...#."};
    // Blurred, a dot runs down into a drip under its middle: its upper half the heavier, but no tail slants off it.
    constexpr std::string_view kBlurredDot[] = {"####", "####", ".##.", ".##."};
    const std::span<const std::string_view> rows =
        ink == Ink::kStubRight    ? std::span<const std::string_view>(kStubRight)
        : ink == Ink::kStubLeft   ? std::span<const std::string_view>(kStubLeft)
        : ink == Ink::kLowStub    ? std::span<const std::string_view>(kLowStub)
        : ink == Ink::kBlurredDot ? std::span<const std::string_view>(kBlurredDot)
                                  : std::span<const std::string_view>(kSmallDot);
    Blob blob;
    for (int y = 0; y < std::ssize(rows); ++y) {
      for (int x = 0; x < std::ssize(rows[y]); ++x) {
        if (rows[y][x] == '#') blob.Add({box.top + y, box.left + x, box.left + x + 1});
      }
    }
    return {blob};
  }
  constexpr int kTailWidth = 2;
  const int head_end = box.top + 3 * Height(box) / 5;
  Blob blob;
  for (int y = box.top; y < box.bottom; ++y) {
    const bool tail = ink == Ink::kCommaHead && y >= head_end;
    blob.Add({y, box.left, tail ? box.left + kTailWidth : box.right});
  }
  return {blob};
}

// After the word "кот" (x-height 40 on the baseline y = 100), a dot of so many pixels read as the other mark of the
// two.
// Read from a scan enlarged by `enlargement`.
char16_t SettledMark(char16_t read, int bottom, char16_t other, int height = 8, int width = 6,
                     std::u16string_view word = u"кот", Ink ink = Ink::kUnknown, double enlargement = 1) {
  std::vector<Symbol> symbols = LettersOf(word);
  const int left = 30 * static_cast<int>(symbols.size()) + 5;
  const RECT box = {left, bottom - height, left + width, bottom};
  symbols.push_back({.code = read, .alternatives = {other}, .box = box});
  SettleFullStopsByTail(symbols, InkOf(box, ink), enlargement);
  return symbols.back().code;
}

TEST(LetterCase, AFullStopRestsOnTheBaselineAndACommaReachesBelowIt) {
  EXPECT_EQ(SettledMark(u',', 100, u'.'), u'.');  // a comma without a tail
  EXPECT_EQ(SettledMark(u'.', 114, u','), u',');  // a full stop with one
  EXPECT_EQ(SettledMark(u',', 114, u'.', 12, 6), u',');
  EXPECT_EQ(SettledMark(u'.', 101, u','), u'.');
  EXPECT_EQ(SettledMark(u',', 102, u'.', 9, 5), u',');  // the short tail of small print
  EXPECT_EQ(SettledMark(u',', 100, u';'), u',');        // the full stop was no candidate
  EXPECT_EQ(SettledMark(u'.', 106, u','), u'.');        // too short a tail to tell
  // A full stop of worn or uneven type that sinks below the baseline, as far as a tail would reach, is no taller than
  // wide; where the recogniser thought of a full stop, that is the mark, however low it sinks.
  EXPECT_EQ(SettledMark(u',', 103, u'.', 7, 7), u'.');
  EXPECT_EQ(SettledMark(u',', 112, u'.', 7, 8), u'.');
  EXPECT_EQ(SettledMark(u',', 103, u';', 7, 7), u',');
  // The comma of a serif face with a heavy round head, as P052 sets it beside Greek letters: squatter than a light
  // face's comma, but a head of six pixels on the baseline with a tail of seven below is no full stop.
  EXPECT_EQ(SettledMark(u',', 107, u'.', 14, 10), u',');
  // A comma of small print at a coarse resolution, of a few pixels each way, shows no shape.
  EXPECT_EQ(SettledMark(u',', 102, u'.', 4, 4), u',');
  // The comma of a light face at a small size: a tail of two or three pixels under a dot of as many, short beside the
  // x-height but making the mark taller than wide. The ink shows it even where the recogniser thought only of a full
  // stop; a round full stop that sinks as far stays one.
  EXPECT_EQ(SettledMark(u'.', 103, u',', 6, 3), u',');
  EXPECT_EQ(SettledMark(u'.', 102, u';', 5, 3), u',');
  EXPECT_EQ(SettledMark(u'.', 100, u';', 3, 3), u'.');
  EXPECT_EQ(SettledMark(u'.', 103, u';', 7, 7), u'.');
}

TEST(LetterCase, AWordWithoutSmallLettersStandsItsMarksOnItsCapitals) {
  // A running head in capitals, and a word of a capital and ascending letters: their letters stand on the baseline.
  for (const std::u16string_view word : {u"CRINOLINE", u"It"}) {
    EXPECT_EQ(SettledMark(u',', 100, u'.', 8, 6, word), u'.') << ToUtf8(word);
    EXPECT_EQ(SettledMark(u'.', 114, u',', 8, 6, word), u',') << ToUtf8(word);
  }
  // Old-style figures reach below the baseline, and a word of them shows none.
  EXPECT_EQ(SettledMark(u',', 100, u'.', 8, 6, u"457"), u',');
  EXPECT_EQ(SettledMark(u'.', 114, u',', 8, 6, u"457"), u'.');
  // The 0, 1, 2, 6 and 8 stand on it in both forms: the number of a list, "1.", and a figure's full stop.
  EXPECT_EQ(SettledMark(u',', 100, u'.', 8, 6, u"1"), u'.');
  EXPECT_EQ(SettledMark(u'.', 114, u',', 8, 6, u"10"), u',');
}

TEST(LetterCase, TheInkOfAMarkShowsItsHeadAndTail) {
  const struct {
    char16_t read;
    int bottom, height, width;
    char16_t other;
    std::u16string_view word;
    Ink ink;
    char16_t settled;
  } cases[] = {
      // The squat comma of a face with a heavy round head, as GFS Didot sets it in small print, is as round as a
      // full stop of worn type that sinks as far, and its ink tells the two apart.
      {u',', 103, 8, 7, u'.', u"кот", Ink::kCommaHead, u','},
      {u',', 103, 8, 7, u'.', u"кот", Ink::kDot, u'.'},
      {u',', 103, 8, 7, u'.', u"кот", Ink::kUnknown, u'.'},
      // A round full stop on the baseline after the number that opens a line, read as a comma without a thought of a
      // full stop; after a word or a number within the line, it is a comma whose tail broke off.
      {u',', 100, 6, 6, u';', u"1", Ink::kDot, u'.'},
      {u',', 100, 6, 6, u';', u"кот", Ink::kDot, u','},
      {u',', 100, 6, 6, u';', u"in 1850", Ink::kDot, u','},
      {u',', 100, 6, 6, u';', u"1", Ink::kUnknown, u','},
      {u',', 101, 6, 6, u';', u"1", Ink::kDot, u','},        // it sinks as a tail would
      {u',', 100, 8, 6, u';', u"1", Ink::kCommaHead, u','},  // a head with a tail
      {u',', 100, 4, 4, u';', u"1", Ink::kDot, u','},        // too small to show a shape
      // The comma of a small sans face, as Linux Biolinum sets it at 10 points scanned at 200 dpi: a head as broad as
      // a full stop over a tail of three pixels, no taller than half again its width, read as a full stop. Its ink
      // hangs from the head; a full stop that sinks as far fills its box evenly, and without the ink nothing shows.
      {u'.', 103, 9, 7, u';', u"кот", Ink::kCommaHead, u','},
      {u'.', 103, 9, 7, u';', u"кот", Ink::kDot, u'.'},
      {u'.', 103, 9, 7, u';', u"кот", Ink::kUnknown, u'.'},
      {u'.', 103, 8, 7, u';', u"кот", Ink::kCommaHead, u'.'},  // as round as a full stop
      {u'.', 102, 9, 7, u';', u"кот", Ink::kCommaHead, u'.'},  // too short a tail beside its height
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SettledMark(c.read, c.bottom, c.other, c.height, c.width, c.word, c.ink), c.settled)
        << ToUtf8(c.word) << " " << c.bottom << " " << static_cast<int>(c.ink);
  }
}

// A page of lines "was," whose commas stand `comma_height` pixels tall, reach 8 pixels below the baseline and are
// inked as `comma_ink`, beside a line of the word "men" and a mark read as `read` boxed by `mark` and inked as `ink`,
// followed by the word `next`, and a line after that opens with `next_line`. Each line is read as the reader does, then
// the page's commas settle the mark.
char16_t SettledOnPage(int comma_lines, int comma_height, const RECT& mark, Ink ink, std::u16string_view next,
                       char16_t read = u',', Ink comma_ink = Ink::kCommaHead, std::u16string_view next_line = u"he") {
  CommasOfPage commas;
  for (int line = 0; line < comma_lines; ++line) {
    std::vector<Symbol> symbols = LettersOf(u"was");
    symbols.push_back({.code = u',', .alternatives = {u'.'}, .box = {95, 108 - comma_height, 103, 108}});
    const std::vector<Blob> ink_of_line = InkOf(symbols.back().box, comma_ink);
    SettleFullStopsByTail(symbols, ink_of_line);
    commas.Add(symbols);
  }
  std::vector<Symbol> symbols = LettersOf(u"men " + std::u16string(next));
  symbols.insert(symbols.begin() + 3, Symbol{.code = read, .alternatives = {u';'}, .box = mark});
  const std::vector<Blob> ink_of_line = InkOf(mark, ink);
  SettleFullStopsByTail(symbols, ink_of_line);
  commas.Add(symbols);
  ReadWornFullStops(symbols, commas.Height(), next_line.size() >= 2 && OpensASentence(next_line[0], next_line[1]));
  ReadCommasReadAsFullStops(symbols, commas.HeadWeight(), commas.Height());
  return symbols[3].code;
}

// The marks of `lines` lines "was" and a mark read as a full stop, inked as `ink`, before "in", read as the reader does
// and settled by the page's commas.
// Before them, `comma_lines` lines "was," whose commas show heavy heads over their tails.
std::u16string SettledStubsOfPage(int lines, Ink ink, int comma_lines = 0) {
  const RECT box{95, 95, 102, 102};
  CommasOfPage commas;
  for (int line = 0; line < comma_lines; ++line) {
    std::vector<Symbol> symbols = LettersOf(u"was");
    symbols.push_back({.code = u',', .alternatives = {u'.'}, .box = {95, 84, 103, 108}});
    SettleFullStopsByTail(symbols, InkOf(symbols.back().box, Ink::kCommaHead));
    commas.Add(symbols);
  }
  std::vector<std::vector<Symbol>> page;
  for (int line = 0; line < lines; ++line) {
    std::vector<Symbol>& symbols = page.emplace_back(LettersOf(u"was in"));
    symbols.insert(symbols.begin() + 3, Symbol{.code = u'.', .alternatives = {u';'}, .box = box});
    SettleFullStopsByTail(symbols, InkOf(box, ink));
    commas.Add(symbols);
  }
  std::u16string marks;
  for (std::vector<Symbol>& symbols : page) {
    ReadCommasReadAsFullStops(symbols, commas.HeadWeight(), commas.Height());
    marks += symbols[3].code;
  }
  return marks;
}

TEST(LetterCase, APageWhoseCommasAllLostTheirTailsWeighsThemByTheirTaper) {
  // The threshold broke the tail of every comma of the page to a pixel, and the recogniser read none of them as a
  // comma: the marks that taper into a tail before a small letter weigh the page's commas. A page of such marks too
  // few to weigh, or of dots, keeps its full stops.
  EXPECT_EQ(ToUtf8(SettledStubsOfPage(6, Ink::kStubRight)), ",,,,,,");
  EXPECT_EQ(ToUtf8(SettledStubsOfPage(3, Ink::kStubRight)), "...");
  EXPECT_EQ(ToUtf8(SettledStubsOfPage(6, Ink::kSmallDot)), "......");
  // Beside enough commas read as such, the page's commas weigh their heads alone: marks that taper with heads no
  // heavier than a dot's do not make them lighter.
  EXPECT_EQ(ToUtf8(SettledStubsOfPage(8, Ink::kLowStub, 6)), ",,,,,,,,");
}

TEST(LetterCase, AWornFullStopStandsFarShorterThanThePagesCommas) {
  // Worn letterpress prints a full stop as a dot of a stem's width, which the recogniser reads as a comma without a
  // thought of a full stop. Beside an x-height of 40 pixels, the page's commas stand 24 tall; the dot, on the
  // baseline, 8. The comma heads of small print and light faces are such dots at times, and there the page's commas
  // are as short.
  const RECT dot{95, 92, 102, 100};
  const struct {
    int comma_lines, comma_height;
    RECT mark;
    Ink ink;
    std::u16string_view next;
    char16_t settled;
  } cases[] = {
      {6, 24, dot, Ink::kDot, u"He", u'.'},
      {6, 24, {95, 93, 102, 102}, Ink::kDot, u"The", u'.'},  // the pixels it gained below in binarizing
      {6, 24, {95, 98, 102, 106}, Ink::kDot, u"The", u'.'},  // sunk by worn type, short of a comma's tail
      {6, 11, dot, Ink::kDot, u"He", u'.'},                  // spread by worn type beside thinned commas
      {6, 10, dot, Ink::kDot, u"He", u','},                  // the page's commas are as short
      // Worn thinner still, to a dot too small to show a shape: beside commas that show theirs it is a full stop,
      // beside commas as small and shapeless, as those of small print at a coarse resolution, nothing tells.
      {6, 24, {95, 97, 98, 100}, Ink::kDot, u"He", u'.'},
      {6, 4, {95, 97, 98, 100}, Ink::kDot, u"He", u','},
      {3, 24, dot, Ink::kDot, u"He", u','},                  // too few commas to measure the page by
      {6, 24, dot, Ink::kDot, u"he", u','},                  // no sentence opens after it
      {6, 24, dot, Ink::kDot, u"I", u','},                   // the pronoun, after commas as often as not
      {6, 24, dot, Ink::kCommaHead, u"He", u','},            // a head with a tail under it
      {6, 24, dot, Ink::kUnknown, u"He", u','},              // nothing shows its ink
      {6, 24, {95, 100, 102, 108}, Ink::kDot, u"He", u','},  // sunk as far as a comma's tail
      {6, 24, {95, 86, 102, 94}, Ink::kDot, u"He", u','},    // raised off the baseline
      {6, 24, {95, 84, 102, 100}, Ink::kDot, u"He", u','},   // a comma's height
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SettledOnPage(c.comma_lines, c.comma_height, c.mark, c.ink, c.next), c.settled)
        << c.comma_lines << " " << c.comma_height << " " << c.mark.top << "-" << c.mark.bottom << " "
        << static_cast<int>(c.ink) << " " << ToUtf8(c.next);
  }
  // At the line's end the line after tells whether a sentence opens; a word after the mark tells it first.
  EXPECT_EQ(SettledOnPage(6, 24, dot, Ink::kDot, u"", u',', Ink::kCommaHead, u"He"), u'.');
  EXPECT_EQ(SettledOnPage(6, 24, dot, Ink::kDot, u"", u',', Ink::kCommaHead, u"he"), u',');
  EXPECT_EQ(SettledOnPage(6, 24, dot, Ink::kDot, u"", u',', Ink::kCommaHead, u"I"), u',');
  EXPECT_EQ(SettledOnPage(6, 24, dot, Ink::kDot, u"he", u',', Ink::kCommaHead, u"He"), u',');
}

TEST(LetterCase, AFullStopThatHangsFromAHeadAsThePagesCommasDoIsAComma) {
  // A light face thinned by a dark threshold keeps no more than a stub of its comma's tail: a mark as broad as it is
  // tall, sunk two pixels below the baseline, which the recogniser reads as a full stop. Its head is as heavy beside
  // the stub as the heads of the page's commas are beside their tails; a full stop that sinks as far is an even dot.
  // A full stop of a scan may sink as unevenly: a small letter after the mark shows the comma.
  const RECT stub{95, 96, 102, 102};
  const struct {
    int comma_lines;
    RECT mark;
    Ink ink, comma_ink;
    std::u16string_view next;
    char16_t settled;
  } cases[] = {
      {6, stub, Ink::kCommaHead, Ink::kCommaHead, u"the", u','},
      {6, stub, Ink::kDot, Ink::kCommaHead, u"the", u'.'},                      // an even dot
      {6, stub, Ink::kUnknown, Ink::kCommaHead, u"the", u'.'},                  // nothing shows its ink
      {3, stub, Ink::kCommaHead, Ink::kCommaHead, u"the", u'.'},                // too few commas to measure by
      {6, stub, Ink::kCommaHead, Ink::kDot, u"the", u'.'},                      // the commas' heads are no heavier
      {6, stub, Ink::kCommaHead, Ink::kCommaHead, u"The", u'.'},                // a sentence may open after it
      {6, {95, 94, 102, 100}, Ink::kCommaHead, Ink::kCommaHead, u"the", u'.'},  // on the baseline
      // A stub of a tail a pixel long leaves the head hardly heavier than a dot, but the rows of its ink slant from
      // the head to the stub; a full stop's rows are widest across its middle.
      {6, {95, 95, 102, 102}, Ink::kStubRight, Ink::kCommaHead, u"the", u','},
      {6, {95, 95, 102, 102}, Ink::kStubLeft, Ink::kCommaHead, u"the", u','},
      {6, {95, 95, 102, 102}, Ink::kSmallDot, Ink::kCommaHead, u"the", u'.'},
      // A blurred full stop, as after "vol." before "iv.", hangs two pixels below the baseline with its upper half
      // the heavier, as the stub does, but its ink runs straight down and it stands a fifth as tall as the page's
      // commas: a full stop.
      {6, {95, 98, 99, 102}, Ink::kBlurredDot, Ink::kCommaHead, u"the", u'.'},
      {6, {95, 95, 102, 102}, Ink::kStubRight, Ink::kCommaHead, u"The", u'.'},
      {3, {95, 95, 102, 102}, Ink::kStubRight, Ink::kCommaHead, u"the", u'.'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SettledOnPage(c.comma_lines, 24, c.mark, c.ink, c.next, u'.', c.comma_ink), c.settled)
        << c.comma_lines << " " << c.mark.bottom << " " << static_cast<int>(c.ink) << " "
        << static_cast<int>(c.comma_ink) << " " << ToUtf8(c.next);
  }
}

TEST(LetterCase, AScanEnlargedForReadingShowsNoMoreShapeThanItsOwnPixels) {
  // The comma of small print scanned at 200 dpi, three pixels by four, enlarged by half again to read: a drop of even
  // ink, six pixels by seven, whose tail sinks below the baseline. The recogniser read the comma and thought of a full
  // stop; a full stop of worn type that sinks as far and is as large in a scan read at its own size still is one.
  constexpr double kFrom200Dpi = 1.5;
  const struct {
    char16_t read;
    int bottom, height, width;
    char16_t other;
    double enlargement;
    char16_t settled;
  } cases[] = {
      {u',', 103, 7, 6, u'.', kFrom200Dpi, u','},
      {u',', 102, 6, 5, u'.', kFrom200Dpi, u','},
      {u',', 103, 7, 6, u'.', 1, u'.'},
      {u',', 104, 9, 8, u'.', kFrom200Dpi, u'.'},  // large enough to show its roundness
      {u',', 100, 6, 5, u'.', kFrom200Dpi, u'.'},  // no tail: a full stop whatever its shape
      {u'.', 100, 5, 5, u',', kFrom200Dpi, u'.'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SettledMark(c.read, c.bottom, c.other, c.height, c.width, u"кот", Ink::kDot, c.enlargement), c.settled)
        << c.bottom << " " << c.height << "x" << c.width << " " << c.enlargement;
  }
}

}  // namespace
}  // namespace velmora::reader

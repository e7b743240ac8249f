#include <gmock/gmock.h>
#include <velmora/velmora.h>
#include <string>

#include "core/settings/keys/mrc.h"
#include "core/settings/keys/recognition.h"
#include "core/tunables/dump_name.h"
#include "engine/entries.h"
#include "page/letters/letter_store.h"
#include "page/letters/letter_text.h"
#include "page/page.h"
#include "page/page_flags.h"
#include "page/pdf/pdf_info.h"
#include "recognition/combined/pass_choice.h"
#include "recognition/pdfmerge/merge_model.h"
#include "recognition/post/display_order.h"
#include "recognition/post/letter_flags.h"
#include "recognition/post/paragraphs.h"
#include "recognition/post/pdf_links.h"
#include "recognition/post/post_process.h"
#include "recognition/post/strict.h"
#include "spell/spell.h"
#include "support/text.h"
#include "support/unicode.h"
#include "tests/support/environment_scope.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"
#include "tests/support/temp_folder.h"
#include "text/align_strings.h"
#include "text/characters/character_state.h"

namespace velmora::test {
namespace {

class PostProcessing : public ::testing::Test {
 protected:
  // Letters 20 pixels wide and high; the last ends the line.
  void AddLine(std::u16string_view text, int left, int base_line) {
    for (const char16_t code : text) {
      LETTER letter = MakeLetter(code);
      SetBox(letter, {left, base_line - 20, left + 20, base_line});
      letter.baseLine = static_cast<uint16_t>(base_line);
      letter.textSize = 20;
      if (code == ' ') SetLayout(letters.Last(), POS_WORD_END);
      letters.AddLetter(letter);
      left += 20;
    }
    SetLayout(letters.Last(), POS_WORD_END | POS_LINE_END);
  }
  std::u16string Text() const { return LettersToText(letters.Letters(), LetterTextForm::kPlain); }
  std::u16string Marked(bool (*test)(const LETTER&)) const {
    std::u16string text;
    for (const LETTER& letter : letters) text.append(test(letter), letter.code);
    return text;
  }

  // Runs the line pass of a page with Hebrew enabled over the letters.
  void FixBiDiOfLetters() {
    CPage page;
    page.ChrStrucInit();
    page.GetLangInfo()->languages[LANG_HEB] = 1;
    page.GetLetters().CopyFrom(letters);
    FixBiDiLines(page);
    letters.CopyFrom(page.GetLetters());
  }

  StartedLibrary library;
  CLetterCont letters;
};

// Every writer takes the letters as the page's text in reading order: each line keeps it, whatever directions its
// runs take, and its letters are marked with the direction of their run. A line without a right-to-left letter reads
// from the left even on a Hebrew page, its closing full stop and brackets with it.
TEST_F(PostProcessing, BiDiLinesKeepTheirReadingOrderAndMarkTheirRuns) {
  const ScopedSetting display_order(sts_UseDisplayOrder, true);
  struct Case {
    std::u16string_view line;
    std::u16string_view right_to_left;  // the letters flagged as right to left
  };
  const Case cases[] = {
      {u"Total: 5.", u""},
      {u"See (below).", u""},
      {u"\u4ECA\u5929\u3002", u""},
      {u"\u05D0\u05D1 \u05D2.", u"\u05D0\u05D1 \u05D2."},
      {u"Word \u05D0\u05D1 \u05D2\u05D3", u" \u05D0\u05D1 \u05D2\u05D3"},
      {u"\u05E2\u05DE\u05D5\u05D3 5 \u05DE\u05EA\u05D5\u05DA 10, \u05DB\u05DE\u05D5.",
       u"\u05E2\u05DE\u05D5\u05D3  \u05DE\u05EA\u05D5\u05DA , \u05DB\u05DE\u05D5."},
      {u"\u05D2\u05E8\u05E1\u05D4 (Linux) \u05D7\u05D3\u05E9\u05D4",
       u"\u05D2\u05E8\u05E1\u05D4 () \u05D7\u05D3\u05E9\u05D4"},
      {u"\u0648\u0644\u062F \u0641\u064A 14 \u0645\u0627\u0631\u0633 1932 \u0648\u062A\u0648\u0641\u064A",
       u"\u0648\u0644\u062F \u0641\u064A  \u0645\u0627\u0631\u0633  \u0648\u062A\u0648\u0641\u064A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.line));
    letters.Free();
    AddLine(std::u16string(c.line) + u" ", 100, 100);
    FixBiDiOfLetters();
    EXPECT_EQ(ToUtf8(Text()), ToUtf8(std::u16string(c.line) + u" \n"));
    std::u16string flagged = Marked(IsRightToLeft);
    if (!flagged.empty() && !c.right_to_left.empty()) flagged.pop_back();  // the line's closing space
    EXPECT_EQ(ToUtf8(flagged), ToUtf8(std::u16string(c.right_to_left)));
  }
}

// A text layer may end a word with the word-end mark and no space letter, as between a Latin word and the Hebrew or
// Arabic word after it; the two words stay apart, where they stood run together.
TEST_F(PostProcessing, BiDiLinesKeepAWordEndThatNoSpaceFollows) {
  const ScopedSetting display_order(sts_UseDisplayOrder, true);
  struct Case {
    std::u16string_view line;  // the space after `unspaced` is left out, its word end kept
    std::u16string_view unspaced;
  };
  const Case cases[] = {
      {u"Studio Verde \u05D0\u05D1 \u05D2\u05D3", u"Verde"},
      {u"\u05D0\u05D1 \u05D2\u05D3 0612 \u05D4\u05D5", u"\u05D2\u05D3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.line));
    letters.Free();
    AddLine(std::u16string(c.line) + u" ", 100, 100);
    const size_t space = c.line.find(c.unspaced) + c.unspaced.size();
    ASSERT_TRUE(EndsWord(letters[static_cast<int>(space) - 1]));
    letters.DeleteLetter(static_cast<int>(space));
    FixBiDiOfLetters();
    EXPECT_EQ(ToUtf8(Text()), ToUtf8(std::u16string(c.line) + u" \n"));
  }
}

// The recogniser may set a mark that reads from the left after a pointed Hebrew word, as after a Latin word in a
// right-to-left line; after a word of the script it says nothing true of it and goes, while the mark after a Latin
// word stays for the passes that follow.
TEST_F(PostProcessing, BiDiLinesDropAMarkThatTurnsAWordOfTheScript) {
  const ScopedSetting display_order(sts_UseDisplayOrder, true);
  struct Case {
    std::u16string_view line, kept;
  };
  const Case cases[] = {
      {u"בְּשָׁעָה\u200E 7 וְיַחֲזֹר", u"בְּשָׁעָה 7 וְיַחֲזֹר"},
      {u"הַבָּא,\u200E 12 יָמִים", u"הַבָּא, 12 יָמִים"},
      {u"גרסה\u200E 3 של Linux\u200E", u"גרסה 3 של Linux\u200E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.line));
    letters.Free();
    AddLine(std::u16string(c.line) + u" ", 100, 100);
    FixBiDiOfLetters();
    EXPECT_EQ(ToUtf8(Text()), ToUtf8(std::u16string(c.kept) + u" \n"));
  }
}

TEST_F(PostProcessing, ADropCapitalJoinsItsWord) {
  AddLine(u"he first line", 200, 100);
  AddLine(u"T and the second", 160, 140);
  SetBox(letters[13], {120, 80, 190, 140});
  FlagDropCapLetters(letters);
  EXPECT_EQ(Text(), u"The first line\nand the second\n");
  EXPECT_EQ(Marked([](const LETTER& l) { return HasStyle(l, STY_DROPCAP); }), u"T");
}

// A drop capital of two lines stands less than twice as high as the letters beside it: its top at the first line's
// base line, its foot on the second's.
TEST_F(PostProcessing, ADropCapitalOfTwoLinesJoinsItsWord) {
  AddLine(u"G auges were", 160, 100);
  AddLine(u"written down", 200, 140);
  SetBox(letters[0], {160, 104, 190, 138});
  FlagDropCapLetters(letters);
  EXPECT_EQ(Text(), u"Gauges were\nwritten down\n");
  EXPECT_EQ(Marked([](const LETTER& l) { return HasStyle(l, STY_DROPCAP); }), u"G");
}

// A drop capital set a line lower than its paragraph's first line stands beside the second and third, while the first
// is indented for it all the same: it opens the first line's word, not the second's, also when the capital, drawn
// before the text, stands on a line of its own. A line above that begins at the margin, under no initial, is the
// paragraph before, and the capital opens the word beside it as ever.
TEST_F(PostProcessing, ADropCapitalSetLowOpensTheIndentedLineAboveIt) {
  struct Case {
    int above_left;
    bool own_line;
    std::u16string_view text;
  };
  const Case cases[] = {
      {200, false, u"Walking the first\nand the second\nthird line\n"},
      {200, true, u"Walking the first\nand the second\nthird line\n"},
      {120, false, u"before it\nWand the second\nthird line\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.above_left << (c.own_line ? " on its own line" : ""));
    letters = CLetterCont();
    AddLine(c.above_left == 200 ? u"alking the first" : u"before it", c.above_left, 100);
    const int capital = letters.Count();
    if (c.own_line) {
      AddLine(u"W ", 120, 140);
      AddLine(u"and the second", 200, 140);
    } else {
      AddLine(u"W and the second", 160, 140);
    }
    AddLine(u"third line", 200, 180);
    SetBox(letters[capital], {120, 112, 190, 180});
    FlagDropCapLetters(letters);
    EXPECT_EQ(Text(), c.text);
    EXPECT_EQ(Marked([](const LETTER& l) { return HasStyle(l, STY_DROPCAP); }), u"W");
  }
}

// A text layer gives a drop capital a box as tall as its font, from above its paragraph's first line to below its
// base line, and an office suite sets that base line on the paragraph's last line beside it, however short the
// paragraph. The capital still opens the first line's word: not the word of the line that it stands on and that came
// first for its box's top ("Twas written"), not a heading above that begins where the capital does ("SNotes"), not a
// line of a text box beside it, and not the second line of a paragraph of two whose first line it reaches no higher
// than the bottom of ("Odrifted").
TEST_F(PostProcessing, ADropCapitalAsTallAsItsFontOpensItsParagraphsFirstLine) {
  struct Case {
    const char* name;
    std::u16string_view above;  // a line over the paragraph, at the capital's left or far right of it
    int above_left;
    bool three_lines;
    bool first_line_first;
    RECT capital;
    std::u16string_view text;
  };
  const Case cases[] = {
      {"base line on the second line",
       u"",
       0,
       true,
       false,
       {120, 70, 190, 175},
       u"The first\nwas written\nthird line\n"},
      {"a text box beside",
       u"box",
       600,
       true,
       false,
       {120, 60, 190, 175},
       u"box\nThe first\nwas written\nthird line\n"},
      {"a heading above",
       u"Notes",
       120,
       true,
       false,
       {120, 55, 190, 175},
       u"Notes\nThe first\nwas written\nthird line\n"},
      {"a paragraph of two lines", u"", 0, false, false, {120, 98, 190, 180}, u"The first\nwas written\n"},
      {"a paragraph of two lines in order", u"", 0, false, true, {120, 98, 190, 180}, u"The first\nwas written\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    letters = CLetterCont();
    if (!c.above.empty()) AddLine(c.above, c.above_left, 75);
    if (c.first_line_first) AddLine(u"he first", 200, 100);
    const int capital = letters.Count();
    AddLine(u"Twas written", 180, 140);
    SetBox(letters[capital], c.capital);
    if (!c.first_line_first) AddLine(u"he first", 200, 100);
    if (c.three_lines) AddLine(u"third line", 200, 180);
    FlagDropCapLetters(letters);
    EXPECT_EQ(Text(), c.text);
    EXPECT_EQ(Marked([](const LETTER& l) { return HasStyle(l, STY_DROPCAP); }), u"T");
  }
}

// Two paragraphs, each opened by a drop capital: the last line of the first stands indented beside its own capital,
// right over the top of the next one, whose box a text layer makes as tall as its font. It is no line of the next
// paragraph ("Tthird").
TEST_F(PostProcessing, ADropCapitalLeavesTheLineBesideTheCapitalBeforeIt) {
  int capital = letters.Count();
  AddLine(u"Lanterns one", 120, 100);
  SetBox(letters[capital], {120, 80, 190, 180});
  AddLine(u"second", 200, 140);
  AddLine(u"third", 200, 180);
  AddLine(u"he fourth", 200, 240);
  capital = letters.Count();
  AddLine(u"Twas fifth", 180, 280);
  SetBox(letters[capital], {120, 200, 190, 280});
  FlagDropCapLetters(letters);
  EXPECT_EQ(Text(), u"Lanterns one\nsecond\nthird\nThe fourth\nwas fifth\n");
  EXPECT_EQ(Marked([](const LETTER& l) { return HasStyle(l, STY_DROPCAP); }), u"LT");
}

// A tall glyph beside a line whose first word is a word of its own, a capital and small letters, opens no word: the
// icon of a note box that recognition reads as a letter, or a one-letter word set large. Nor does a capital whose
// space a PDF's text layer writes ("A gauge was set"): a drop capital that opens its word comes with no space before
// the rest of the word. The initial is still marked.
TEST_F(PostProcessing, AnInitialBeforeACapitalisedWordStaysApart) {
  struct Case {
    std::u16string_view line, text;
    bool from_text_layer = false;
  };
  const Case cases[] = {
      {u"L Lorem ipsum dolor", u"L Lorem ipsum dolor\nsit amet here\n"},
      {u"I Know the second", u"I Know the second\nsit amet here\n"},
      {u"T HE SECOND", u"THE SECOND\nsit amet here\n"},
      {u"T he second", u"The second\nsit amet here\n"},
      {u"A gauge was set", u"A gauge was set\nsit amet here\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.line));
    letters = CLetterCont();
    AddLine(c.line, 160, 100);
    AddLine(u"sit amet here", 200, 140);
    SetBox(letters[0], {100, 75, 150, 140});
    if (c.from_text_layer) {
      for (LETTER& letter : letters) letter.charInfo |= CHARINFO_FROM_PDF;
    }
    FlagDropCapLetters(letters);
    EXPECT_EQ(Text(), c.text);
    EXPECT_EQ(Marked([](const LETTER& l) { return HasStyle(l, STY_DROPCAP); }), c.line.substr(0, 1));
  }
}

// A dictionary of the test's own words, written before the library starts and looks for it.
struct GaugeDictionary {
  GaugeDictionary() {
    folder.Write("en.aff", "SET UTF-8\n");
    folder.Write("en.dic", "5\nA\ngauge\nGauges\nwas\nThe\n");
  }
  TempFolder folder;
  const EnvironmentScope dictionary_folders{"DICPATH", folder.Path()};
};

// The letters of a drop capital beside its lines, with the page's dictionaries. The dictionary comes first among the
// bases, before the library starts.
class DropCapitalsWithDictionaries : private GaugeDictionary, public PostProcessing {
 protected:
  void SetUp() override {
    LANG_ENA languages = {};
    languages[LANG_ENG] = 1;
    ASSERT_EQ(ChkAddEnabledLangDicts(languages, &check_), REC_OK);
  }
  void TearDown() override { ChkFreeCheckHandle(check_); }

  HCHK check_ = nullptr;
};

// A capital that opens its word is drawn as far from the rest as the "A" of "A gauge was set" from "gauge", and a
// text layer may hold no space after either, so the dictionaries tell them apart: a letter that is a word before a
// word that they know, whose join they do not know, stays a word of its own, with a space put in where the layer
// has none; a capital whose join with the rest they know, or whose rest they do not know, opens its word.
TEST_F(DropCapitalsWithDictionaries, AOneLetterWordBeforeAKnownWordStaysApart) {
  struct Case {
    std::u16string_view line, text;
  };
  const Case cases[] = {
      {u"A gauge was", u"A gauge was\nsit amet here\n"}, {u"Agauge was", u"A gauge was\nsit amet here\n"},
      {u"G auges was", u"Gauges was\nsit amet here\n"},  {u"Gauges was", u"Gauges was\nsit amet here\n"},
      {u"A gaug was", u"Agaug was\nsit amet here\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.line));
    letters = CLetterCont();
    AddLine(c.line, 160, 100);
    AddLine(u"sit amet here", 200, 140);
    SetBox(letters[0], {100, 75, 150, 140});
    FlagDropCapLetters(letters, check_);
    EXPECT_EQ(Text(), c.text);
    EXPECT_EQ(Marked([](const LETTER& l) { return HasStyle(l, STY_DROPCAP); }), c.line.substr(0, 1));
  }
}

// An office suite sets the first word of a paragraph as a drop capital of three letters, "The", whose base line
// stands on the paragraph's last line, and its text layer draws that line's text right after it, with no space: the
// three tall letters are a good share of that short line, and still tower over the rest of it. The line's text goes
// behind the line above, which the capital opens, and the capital, a word that the dictionaries know before one that
// they know, stays a word of its own.
TEST_F(DropCapitalsWithDictionaries, AWordSetAsADropCapitalOpensTheLineAboveItsBaseLine) {
  for (const std::u16string_view capital_line : {u"TheMay.", u"The May."}) {
    SCOPED_TRACE(ToUtf8(capital_line));
    letters = CLetterCont();
    AddLine(capital_line, 100, 140);
    AddLine(u"gauge was here", 170, 100);
    for (int i = 0; i < 3; ++i) SetBox(letters[i], {100 + 20 * i, 75, 120 + 20 * i, 140});
    FlagDropCapLetters(letters, check_);
    EXPECT_EQ(Text(), u"The gauge was here\nMay.\n");
    EXPECT_EQ(Marked([](const LETTER& l) { return HasStyle(l, STY_DROPCAP); }), u"The");
  }
}

// A contents line as a 300 dpi page reads it: an entry, a leader of many small dots and the page number. The dots are
// no letters of the line: counted as letters they made its print as small as a dot, and the entry's first word, five
// times as tall, was taken for a raised initial and joined to the next word ("Salesand revenue").
TEST_F(PostProcessing, ALeadersDotsMakeNoInitialOfTheEntry) {
  constexpr int kDots = 120;
  AddLine(u"Contents", 348, 480);
  const int first = letters.Count();
  AddLine(u"Sales and revenue " + std::u16string(kDots, u'.') + u" 7", 348, 671);
  const int tall[] = {0, 2, 8};  // S, l, d
  for (int i = 0; i < 17; ++i) {
    LETTER& letter = letters[first + i];
    if (letter.code == u' ') continue;
    const bool ascends = std::ranges::find(tall, i) != std::end(tall);
    SetBox(letter, {348 + 20 * i, ascends ? 639 : 651, 365 + 20 * i, 671});
  }
  for (int i = 0; i < kDots; ++i) SetBox(letters[first + 18 + i], {718 + 12 * i, 662, 722 + 12 * i, 666});
  SetBox(letters[letters.Count() - 1], {2199, 642, 2216, 672});
  FlagDropCapLetters(letters);
  EXPECT_EQ(ToUtf8(Text()), "Contents\nSales and revenue " + std::string(kDots, '.') + " 7\n");
  EXPECT_EQ(Marked([](const LETTER& l) { return HasStyle(l, STY_DROPCAP | STY_ENGINE_MARK_B); }), u"");
}

// A quotation that opens a chapter opens its drop capital too, with the quotation mark of its language: English
// quotes, French guillemets and the German ones that point inwards.
TEST_F(PostProcessing, ADropCapitalOpenedByAQuotationMarkJoinsItsWord) {
  for (const char16_t quote : {u'\u201C', u'\u00AB', u'\u00BB'}) {
    SCOPED_TRACE(static_cast<int>(quote));
    letters = CLetterCont();
    AddLine(u"he first line", 200, 100);
    AddLine(std::u16string{quote, u'T'} + u" and the second line of the page", 160, 140);
    AddLine(u"and the third", 160, 180);
    SetBox(letters[13], {90, 80, 118, 140});
    SetBox(letters[14], {120, 80, 190, 140});
    FlagDropCapLetters(letters);
    EXPECT_EQ(Text(), std::u16string{quote} + u"The first line\nand the second line of the page\nand the third\n");
    EXPECT_EQ(Marked([](const LETTER& l) { return HasStyle(l, STY_DROPCAP); }), (std::u16string{quote, u'T'}));
  }
}

// An office suite sets the quotation mark that opens a paragraph as a drop capital of its own, whose box, as tall as
// its font, reaches below the paragraph's short lines: the sort by base lines puts it after them on a line of its
// own, or at the start of the heading below them. It opens the paragraph's first word, a capitalised one too, and
// the heading keeps its words.
TEST_F(PostProcessing, AQuotationMarkSetAsADropCapitalOfItsOwnOpensItsParagraph) {
  struct Case {
    const char* name;
    std::u16string_view line;
    std::u16string_view text;
  };
  const Case cases[] = {
      {"on a line of its own", u"\u201C ", u"\u201CNeap tides were\nweaker than\n"},
      {"before a heading", u"\u201CResults 5", u"\u201CNeap tides were\nweaker than\nResults 5\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    letters = CLetterCont();
    AddLine(u"Neap tides were", 200, 100);
    AddLine(u"weaker than", 200, 140);
    const int quote = letters.Count();
    AddLine(c.line, 120, 180);
    SetBox(letters[quote], {120, 70, 190, 200});
    FlagDropCapLetters(letters);
    EXPECT_EQ(Text(), c.text);
    EXPECT_EQ(Marked([](const LETTER& l) { return HasStyle(l, STY_DROPCAP); }), u"\u201C");
  }
}

// A tall sign beside the first two lines, alone on the third, is an initial when a letter or digit closes it, or when
// it is a quotation mark that opens a quotation and closes none, as an office suite sets one alone as a drop capital
// before its paragraph: an apostrophe, a mark that may close a quotation or a full stop on its own is not.
TEST_F(PostProcessing, ASpanningInitialMustEndInALetterOrFullStop) {
  struct Case {
    char16_t sign;
    bool initial;
  };
  for (const Case c : {Case{u'X', true}, Case{u'7', true}, Case{u'\'', false}, Case{u'\u201C', true},
                       Case{u'\u201E', true}, Case{u'\u201D', false}, Case{u'\u2019', false}, Case{u'.', false}}) {
    SCOPED_TRACE(static_cast<int>(c.sign));
    letters = CLetterCont();
    AddLine(u"first line", 200, 100);
    AddLine(u"second", 200, 140);
    AddLine(std::u16string{c.sign, u' '}, 160, 180);
    SetBox(letters[16], {120, 80, 190, 180});
    FlagDropCapLetters(letters);
    EXPECT_EQ(Marked([](const LETTER& l) { return HasStyle(l, STY_DROPCAP); }),
              c.initial ? std::u16string(1, c.sign) : u"");
  }
}

// The bullet of a list item, whose box a text layer gave the whole height of its font, far below the line: it reaches
// the item's next line as a drop capital does, but a sign opens no word, and the item's first word stays apart.
TEST_F(PostProcessing, ATallBulletIsNoInitial) {
  for (const char16_t bullet : {u'\u2022', u'\u2013', u'*'}) {
    SCOPED_TRACE(static_cast<int>(bullet));
    letters = CLetterCont();
    AddLine(std::u16string(1, bullet) + u" When the item", 100, 100);
    AddLine(u"goes on here", 140, 140);
    AddLine(u"and ends.", 140, 180);
    SetBox(letters[0], {100, 75, 120, 135});
    FlagDropCapLetters(letters);
    const std::u16string item = std::u16string(1, bullet) + u" When the item\ngoes on here\nand ends.\n";
    EXPECT_EQ(Text(), item);
    EXPECT_EQ(Marked([](const LETTER& l) { return HasStyle(l, STY_DROPCAP); }), u"");
  }
}

TEST_F(PostProcessing, OrdinalEndingsAndExponentsAreRaised) {
  AddLine(u"the 21st of x2 here", 0, 100);
  for (const int i : {6, 7, 13}) letters[i].top -= 10, letters[i].height = 16;
  FlagIndexLetters(letters.Letters());
  EXPECT_EQ(Marked([](const LETTER& l) { return HasStyle(l, STY_SUPERSCRIPT | STY_SUBSCRIPT); }), u"st2");
}

// Letters that begin with a space, as a text layer's line may, give a run of no letters first, whose gap the walk
// must not read before the letters.
TEST_F(PostProcessing, LettersBeginningWithASpaceKeepTheirIndexLetters) {
  AddLine(u"_the 21st of x2 here", 0, 100);
  letters[0].code = CODE_SPACE;
  for (const int i : {7, 8, 14}) letters[i].top -= 10, letters[i].height = 16;
  FlagIndexLetters(letters.Letters());
  EXPECT_EQ(Marked([](const LETTER& l) { return HasStyle(l, STY_SUPERSCRIPT | STY_SUBSCRIPT); }), u"st2");
}

// Only letters of running text go through the steps for it, such as the marking of raised letters; those of a PDF
// text layer count as running text though they name no filling method.
// The letters of a PDF text layer are running text whether the layer is the page's own or was handed in with it, as
// for the turned page of a PDF page's vertical zones.
TEST_F(PostProcessing, RunningTextStepsSkipOnlyPagesWithoutText) {
  enum class Layer { kNone, kOwn, kHandedIn };
  struct Case {
    const char* page;
    int method;
    Layer text_layer;
    std::u16string_view raised;
  };
  for (const Case& c :
       {Case{"print", FM_PLIXFONT, Layer::kNone, u"st2"}, Case{"barcodes", FM_BARCODE, Layer::kNone, u""},
        Case{"text layer", FM_DEFAULT, Layer::kOwn, u"st2"},
        Case{"handed-in text layer", FM_DEFAULT, Layer::kHandedIn, u"st2"}}) {
    SCOPED_TRACE(c.page);
    letters.Free();
    AddLine(u"the 21st of x2 here", 0, 100);
    for (const int i : {6, 7, 13}) letters[i].top -= 10, letters[i].height = 16;
    for (LETTER& letter : letters) SetFillingMethodId(letter, c.method);
    CPage page;
    page.GetLetters().CopyFrom(letters);
    if (c.text_layer == Layer::kOwn) page.SetPdfInfo(createPDFINFO(letters));
    if (c.text_layer == Layer::kHandedIn) page.GetRecord<GivenPdfLetters>().letters.CopyFrom(letters);
    (void)OcrMainPostprocess(page);
    letters.CopyFrom(page.GetLetters());
    EXPECT_EQ(Marked([](const LETTER& l) { return HasStyle(l, STY_SUPERSCRIPT | STY_SUBSCRIPT); }), c.raised);
  }
}

// A page read to keep mostly its PDF text is merged once more when its first merge finds that the text layer needs
// the full merge; when that was known before recognition, the first merge was the full one and stands.
TEST_F(PostProcessing, ATextLayerKnownToNeedTheFullMergeIsMergedOnce) {
  const ScopedSetting mostly(sts_PdfRecMode, kPdfMostlyGetText);
  AddLine(u"merged text ", 100, 100);
  for (const bool known_before : {false, true}) {
    SCOPED_TRACE(known_before);
    CPage page;
    page.GetLetters().CopyFrom(letters);
    const auto info = createPDFINFO(letters);
    info->attribs |= kPdfNeedsFullMerge;
    page.SetPdfInfo(info);
    bool restart = false;
    int merges = 0;
    (void)OcrMainPostprocess(page, &restart, &merges, known_before);
    EXPECT_EQ(merges, known_before ? 1 : 2);
    EXPECT_FALSE(restart);
  }
}

TEST_F(PostProcessing, OnlyALayerThatNeedsTheFullMergeBeforeRecognitionMakesAMostlyTextPage) {
  AddLine(u"merged text ", 100, 100);
  struct Case {
    int mode;
    bool has_layer, needs_full, mostly_text;
  };
  for (const Case& c : {Case{kPdfMostlyGetText, true, true, true}, Case{kPdfMostlyGetText, true, false, false},
                        Case{kPdfMostlyGetText, false, false, false}, Case{kPdfAlwaysRecognize, true, true, false},
                        Case{kPdfAlwaysGetText, true, true, false}}) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", layer " << c.has_layer << ", full " << c.needs_full);
    const ScopedSetting mode(sts_PdfRecMode, c.mode);
    CPage page;
    if (c.has_layer) {
      const auto info = createPDFINFO(letters);
      if (c.needs_full) info->attribs |= kPdfNeedsFullMerge;
      page.SetPdfInfo(info);
    }
    EXPECT_EQ(KeepsMostlyPdfText(page), c.mostly_text);
  }
}

TEST_F(PostProcessing, SizesSnapToTheCommonOnes) {
  AddLine(u"abcdefgh", 0, 100);
  for (int i = 0; const int size : {10, 10, 11, 12, 12, 12, 24, 600})
    letters[i++].textSize = static_cast<uint16_t>(size);
  FontsizeConsolidation(letters.Letters());
  for (int i = 0; const int size : {12, 12, 12, 12, 12, 12, 24, 600}) EXPECT_EQ(letters[i++].textSize, size);
}

TEST_F(PostProcessing, IndentsAndGapsEndParagraphs) {
  for (const auto& [text, left, base_line] : {std::tuple{u"line a", 0, 100},
                                              {u"line b", 0, 130},
                                              {u"line c", 60, 160},
                                              {u"d", 0, 190},
                                              {u"line e", 0, 260},
                                              {u"line f", 0, 290}}) {
    AddLine(text, left, base_line);
  }
  SetLayout(letters.Last(), POS_ZONE_END);
  SetEndOfParagraphs(letters.Letters());
  EXPECT_EQ(Marked(EndsParagraph), u"bdf");
}

TEST_F(PostProcessing, AWordTakesTheNearestOfItsSection) {
  const SectionWord words[] = {{u"PARIS"}, {u"LONDON"}, {u"LON.*", true}};
  for (const auto& [read, expected] : {std::pair{u"L0NDON", u"LONDON\n"},
                                       {u"LONDN", u"LONDON\n"},
                                       {u"PARRIS", u"PARIS\n"},
                                       {u"LONDO", u"LONDON\n"},
                                       {u"paris", u"paris\n"},
                                       {u"ROME", u"ROME\n"}}) {
    letters.Free();
    AddLine(read, 0, 100);
    int count = letters.Count();
    ReplaceByNearestWord(letters, 0, count, words, 0.6);
    EXPECT_EQ(Text(), expected);
  }
}

TEST_F(PostProcessing, LinksCoverTheirLettersAndTheSpacesBetween) {
  AddLine(u"a b c", 0, 100);
  const PdfLinkField fields[] = {{{0, 80, 20, 100}, PdfLinkField::kUri, "example.org"},
                                 {{40, 80, 60, 100}, PdfLinkField::kUri, "example.org"},
                                 {{80, 80, 100, 100}, PdfLinkField::kLaunch, "/c/in\\box"}};
  OOPP_ConnectPDFlinks2LETTERS(fields, letters);
  EXPECT_STREQ(letters.GetLink(letters[1]), "uri:http://example.org");
  EXPECT_EQ(letters.GetLink_ndx(letters[3]), 0);
  EXPECT_STREQ(letters.GetLink(letters[4]), "launch:c:/in/box");
}

// The links of a PDF page reach the letters of its text whether the page keeps its text layer as it stands or has it
// merged with what the engines read, as when the layer is not to be shown as the page's own text. A PDF page whose
// layer holds no text has no letters of the layer for a link to reach.
TEST_F(PostProcessing, LinksReachTheLettersOfEveryPageMergedWithItsTextLayer) {
  AddLine(u"see here", 0, 100);
  struct Case {
    const char* page;
    bool layer_text;
    uint32_t preprocessing;
    bool linked;
  };
  for (const Case& c : {Case{"text layer", true, 0, true}, Case{"merged layer", true, Preproc::kIgnorePdfText, true},
                        Case{"empty layer", false, 0, false}}) {
    SCOPED_TRACE(c.page);
    CPage page;
    page.GetLetters().CopyFrom(letters);
    const auto info = createPDFINFO(c.layer_text ? letters : CLetterCont{});
    info->links.push_back({{80, 80, 160, 100}, PdfLinkField::kUri, "example.org"});
    page.SetPdfInfo(info);
    page.SetPreprocFlags(Preproc::kIgnorePdfText, c.preprocessing);
    (void)OcrMainPostprocess(page);
    const CLetterCont& read = page.GetLetters();
    const auto linked = std::ranges::find_if(read, [&](const LETTER& letter) {
      const char* link = read.GetLink(letter);
      return link && *link;
    });
    EXPECT_EQ(linked != read.end(), c.linked);
    if (linked != read.end()) {
      EXPECT_STREQ(read.GetLink(*linked), "uri:http://example.org");
    }
  }
}

// The Zelto engine's data of a page outlives post-processing only when the page asks to keep it and the setting
// allows that.
// A drawn page in a sans-serif face: a word that ends in "avs" is one that the dictionary knows, and the post-check's
// repair of a "v" read for a "y" leaves it as it stands.
TEST(PostCheck, ADrawnPageKeepsTheWordsThatEndInAvs) {
  const StartedLibrary library;
  PagePainter painter(2300, 500);
  const TextStyle sans{.font = "LiberationSans-Regular", .points = 12};
  painter.Line(150, 200, "In the old maps the Slavs held the plains and the hills to the north,", sans);
  painter.Line(150, 280, "and the Slavs of the south kept their own tongue in every valley.", sans);
  const std::unique_ptr<CPage> page = PageOf(painter);
  ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
  const std::string text = RecognizedWords(*page);
  EXPECT_NE(text.find("the Slavs held"), std::string::npos) << text;
  EXPECT_NE(text.find("the Slavs of"), std::string::npos) << text;
}

// A price list without ruling under a line of prose. Zone location and the search over the recognised letters find
// its table where the host lets tables be found, and neither adds one to a page described as without tables, whose
// words are all read all the same.
TEST(TablesFromLetters, AreAddedOnlyWhereThePageDescriptionAllowsTables) {
  const StartedLibrary library;
  uint32_t hosts = 0;
  ASSERT_EQ(kRecGetPageDescription(0, &hosts), REC_OK);
  struct Case {
    unsigned description;
    bool table;
  };
  const Case cases[] = {{LZ_COLUMN_AUTO | LZ_TABLE_AUTO | LZ_GRAPHICS_AUTO, true},
                        {LZ_COLUMN_AUTO | LZ_TABLE_NO | LZ_GRAPHICS_AUTO, false}};
  static const char* const kRows[][3] = {{"Lantern", "12.40", "3"},       {"Copper kettle", "48.15", "1"},
                                         {"Saddle", "7.05", "12"},        {"Barley sack", "19.90", "4"},
                                         {"Willow basket", "5.25", "20"}, {"Thistle oil", "31.60", "2"}};
  for (const char* font : {"/usr/share/texmf/fonts/opentype/public/lm/lmroman12-regular.otf",
                           "/usr/share/texmf/fonts/opentype/public/lm/lmsans10-regular.otf"}) {
    const TextStyle style{.font = font, .points = 11};
    PagePainter painter(2400, 1400);
    painter.Line(200, 250, "The market at the ferry sold these goods in the spring of that year.", style);
    std::vector<std::string> words;
    for (size_t row = 0; row < std::size(kRows); ++row) {
      const int baseline = 450 + static_cast<int>(row) * 90;
      painter.Line(200, baseline, kRows[row][0], style);
      painter.Line(1100, baseline, kRows[row][1], style);
      painter.Line(1700, baseline, kRows[row][2], style);
      words.insert(words.end(), {kRows[row][1], kRows[row][2]});
    }
    for (const Case& test : cases) {
      SCOPED_TRACE(testing::Message() << font << " description " << std::hex << test.description);
      ASSERT_EQ(kRecSetPageDescription(0, test.description), REC_OK);
      const std::unique_ptr<CPage> page = PageOf(painter);
      ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
      const std::string text = RecognizedWords(*page);
      EXPECT_EQ(!ZonesOfType(*page, ZT_TABLE).empty(), test.table);
      for (const std::string& word : words) EXPECT_NE(text.find(word), std::string::npos) << word << " in " << text;
    }
  }
  kRecSetPageDescription(0, hosts);
}

TEST(EngineData, OutlivesPostProcessingOnlyWhenThePageAsksAndTheSettingAllows) {
  const StartedLibrary library;
  struct Case {
    bool asks;
    bool allowed;
    bool kept;
  };
  for (const Case& c :
       {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}, Case{false, false, false}}) {
    SCOPED_TRACE(testing::Message() << "asks " << c.asks << ", allowed " << c.allowed);
    CPage page;
    page.GetRecord<ZeltoPageData>();
    page.SetMoreFlag(MoreFlag::kKeepsEngineData, c.asks);
    const ScopedSetting allowed(sts_bMRCEnableKeepZeltodata, c.allowed);
    (void)OcrMainPostprocess(page);
    EXPECT_EQ(page.FindRecord<ZeltoPageData>() != nullptr, c.kept);
    EXPECT_EQ(page.Has(MoreFlag::kKeepsEngineData), c.kept) << "the wish goes with the data";
  }
}

TEST(AlignStrings, GivesEachCharacterACode) {
  const auto codes = [](std::u16string_view a, std::u16string_view b) {
    const Alignment alignment = AlignStrings(a, b, {});
    return alignment.a + "|" + alignment.b;
  };
  EXPECT_EQ(codes(u"kitten", u"mitten"), "s.....|s.....");
  EXPECT_EQ(codes(u"abcXYdef", u"abcdef"), "...ii...|......");
  EXPECT_EQ(codes(u"ab", u"wxyz"), "ss|ssii");
  EXPECT_EQ(codes(u"", u"a"), "|i");
}

TEST(DumpNames, ExpandFileNameAndPageNumber) {
  for (const auto& [pattern, name] : {std::pair{"*_%000%.tif", "scan_004.tif"},
                                      {"p%001%.txt", "p005.txt"},
                                      {"*/*.*.lcs", "/data/scan.tif.lcs"},
                                      {"%/part/%", "part4"},
                                      {"%12", "%12"}}) {
    EXPECT_EQ(ExpandDebugFileName(pattern, "/data/scan.tif", 4), name);
  }
}

// Every plus sign counts, also in a pattern that turns out to hold no field.
TEST(DumpNames, PlusSignsAdvanceTheCounter) {
  const auto counter = [] { return std::stoi(ExpandDebugFileName("%0+%", "", 0)); };
  const int first = counter();
  EXPECT_EQ(ExpandDebugFileName("x%++y", "", 0), "x%++y");
  EXPECT_EQ(counter(), first + 3);
}

}  // namespace
}  // namespace velmora::test

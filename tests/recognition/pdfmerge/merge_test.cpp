// The merge of a page's PDF letters with recognised letters, on pages whose truth is known: the PDF states the
// text, recognition reads it with planted errors, and the merge must give the stated text back.
#include "recognition/pdfmerge/pdf_merge.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "core/tunables/by_name.h"
#include "imagefile/render/glyph_letters.h"
#include "page/form/form_object.h"
#include "page/form/form_page.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "recognition/pdfmerge/merge_steps.h"
#include "spell/spell.h"
#include "support/text.h"
#include "tests/support/images.h"
#include "tests/support/library.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {
namespace {

constexpr int kLetterWidth = 10;
constexpr int kLetterHeight = 20;
constexpr int kLetterGap = 2;
constexpr int kSpaceWidth = 8;
constexpr int kPageWidth = 800;
constexpr int kPageHeight = 300;

// Letters of one line as a reader of the PDF or an engine gives them: 10 wide and 20 high, 2 apart; a space ends
// the word before it, the last letter ends the line.
void WriteLine(CLetterCont& letters, std::u16string_view text, int left, int base_line, bool from_pdf) {
  for (const char16_t c : text) {
    const int width = c == u' ' ? kSpaceWidth : kLetterWidth;
    LETTER letter = MakeLetter(c);
    SetBox(letter, {left, base_line - kLetterHeight, left + width, base_line});
    letter.baseLine = static_cast<uint16_t>(base_line);
    letter.textSize = kLetterHeight;
    letter.language = LANG_ENG;
    if (!from_pdf) SetModuleId(letter, 12);
    if (c == u' ' && !letters.Empty() && !from_pdf) SetLayout(letters.Last(), POS_WORD_END);
    letters.AddLetter(letter);
    left += width + kLetterGap;
  }
  SetLayout(letters.Last(), POS_LINE_END);
}

std::u16string TextOf(const CLetterCont& letters) {
  std::u16string text;
  for (const LETTER& letter : letters) {
    if (letter.code == u' ' && EndsLine(letter)) {
      text += u'\n';
      continue;
    }
    text += letter.code;
    if (EndsLine(letter)) text += u'\n';
  }
  return text;
}

// The uncertainty that the reader of a text layer gives its letters: their font is no sure one.
constexpr uint8_t kTextLayerUncertainty = 8;

// A letter of a line on the base line `base`, 20 high: a recognised one comes from an engine, a stated one carries
// the uncertainty of the text layer.
LETTER LineLetter(char16_t c, RECT box, int base, bool read) {
  LETTER letter = MakeLetter(c);
  SetBox(letter, box);
  letter.baseLine = static_cast<uint16_t>(base);
  letter.textSize = kLetterHeight;
  letter.language = LANG_ENG;
  if (read) {
    SetModuleId(letter, 12);
  } else {
    letter.uncertainty = kTextLayerUncertainty;
  }
  return letter;
}

// The last letter ends a word as the text layer of a TeX page states it, which has no space glyphs.
void EndTexWord(CLetterCont& pdf) {
  SetLayout(pdf.Last(), POS_WORD_END);
  pdf.Last().charInfo |= kInfoPdfWordEnd;
}

// Words on the base line 60 as the text layer of a TeX page states them: its words end where the gap between two
// glyphs is `word_gap` wide. The last word is ended too; gives where each letter starts.
std::vector<int> WriteTexWords(CLetterCont& pdf, std::u16string_view words, int left, int word_gap) {
  std::vector<int> starts;
  for (const char16_t c : words) {
    if (c == u' ') {
      EndTexWord(pdf);
      left += word_gap - kLetterGap;
      continue;
    }
    pdf.AddLetter(LineLetter(c, {left, 60 - kLetterHeight, left + kLetterWidth, 60}, 60, false));
    starts.push_back(left);
    left += kLetterWidth + kLetterGap;
  }
  EndTexWord(pdf);
  return starts;
}

class Merge : public testing::Test {
 protected:
  Merge() {
    page_.Attach(II_OCR, ToImage(Picture(kPageWidth, kPageHeight)));
    CZone zone;
    zone.rect = {0, 0, kPageWidth, kPageHeight};
    zone.langs = {LANG_ENG, LANG_NO};
    page_.InsertOCRZone(0, zone);
  }

  RECERR Run(CLetterCont* rec) { return mergePD(&merged_, &page_, nullptr, nullptr, false, &pdf_, rec, {}); }

  StartedLibrary library_;
  CPage page_;
  CLetterCont pdf_;
  CLetterCont merged_;
};

TEST_F(Merge, IntactTextStaysAsItIs) {
  WriteLine(pdf_, u"hello brave world", 20, 60, true);
  WriteLine(pdf_, u"second line here", 20, 100, true);
  CLetterCont rec;
  WriteLine(rec, u"hello brave world", 20, 60, false);
  WriteLine(rec, u"second line here", 20, 100, false);
  ASSERT_EQ(Run(&rec), REC_OK);
  EXPECT_EQ(TextOf(merged_), u"hello brave world\nsecond line here\n");
  for (const LETTER& letter : merged_) EXPECT_EQ(Uncertainty(letter), 0);
}

TEST_F(Merge, PlantedRecognitionErrorsAreRestoredFromTheTextLayer) {
  WriteLine(pdf_, u"hello brave world", 20, 60, true);
  WriteLine(pdf_, u"second line here", 20, 100, true);
  CLetterCont rec;
  WriteLine(rec, u"hellc brave wor1d", 20, 60, false);
  WriteLine(rec, u"seccnd line herc", 20, 100, false);
  ASSERT_EQ(Run(&rec), REC_OK);
  EXPECT_EQ(TextOf(merged_), u"hello brave world\nsecond line here\n");
}

TEST_F(Merge, AnUntrustedPdfLetterTakesWhatRecognitionRead) {
  WriteLine(pdf_, u"the brxvo team", 20, 60, true);
  pdf_[6].uncertainty = 127;  // the code analysis distrusts this glyph's code
  CLetterCont rec;
  WriteLine(rec, u"the brave team", 20, 60, false);
  ASSERT_EQ(Run(&rec), REC_OK);
  // The trusted "o" of the PDF stands against the reading, the untrusted "x" gives way to it.
  EXPECT_EQ(TextOf(merged_), u"the bravo team\n");
}

// Recognition's spacing differs from the PDF's: the PDF's word ends decide.
TEST_F(Merge, WordEndsFollowThePdfWhereOnlySpacingDiffers) {
  struct Case {
    std::u16string_view stated, read;
  };
  for (const Case& c :
       {Case{u"hello brave world", u"hellobrave world"}, Case{u"the northern office", u"the north ern office"},
        Case{u"a well-known team", u"a well- known team"}}) {
    pdf_.Free();
    merged_.Free();
    CPage page;
    page.Attach(II_OCR, ToImage(Picture(kPageWidth, kPageHeight)));
    CZone zone;
    zone.rect = {0, 0, kPageWidth, kPageHeight};
    zone.langs = {LANG_ENG, LANG_NO};
    page.InsertOCRZone(0, zone);
    WriteLine(pdf_, c.stated, 20, 60, true);
    CLetterCont rec;
    WriteLine(rec, c.read, 20, 60, false);
    ASSERT_EQ(mergePD(&merged_, &page, nullptr, nullptr, false, &pdf_, &rec, {}), REC_OK);
    EXPECT_EQ(TextOf(merged_), std::u16string(c.stated) + u"\n") << ToUtf8(c.read);
  }
}

// A line of small type set on the base line of a heading several times its size, which recognition reads as a few
// letters of the heading's size with no space among them: the word ends that the PDF states between its words stand,
// as recognition's spacing of letters that it misread says nothing ("Macrosto print addresslabels" came out).
TEST_F(Merge, StatedWordEndsStandWhereRecognitionMisreadTheLetters) {
  ASSERT_EQ(SpellInit(), REC_OK);
  LANG_ENA english{};
  english[LANG_ENG] = 1;
  HCHK check = nullptr;
  ASSERT_EQ(ChkAddEnabledLangDicts(english, &check), REC_OK);
  constexpr std::u16string_view kWords = u"macros to print address labels";
  constexpr int kWordGap = 7;
  const std::vector<int> starts = WriteTexWords(pdf_, kWords, 20, kWordGap);
  SetLayout(pdf_.Last(), POS_LINE_END);
  const int left = starts.back() + kLetterWidth + kLetterGap;
  CLetterCont rec;
  constexpr std::u16string_view kMisread = u"sressusieinr";
  const int width = (left - 20) / static_cast<int>(kMisread.size());
  for (size_t i = 0; i < kMisread.size(); ++i) {
    LETTER letter = MakeLetter(kMisread[i]);
    const int left = 20 + static_cast<int>(i) * width;
    SetBox(letter, {left, 0, left + width - 2, 60});
    letter.baseLine = 60;
    letter.textSize = 60;
    letter.language = LANG_ENG;
    SetModuleId(letter, 12);
    rec.AddLetter(letter);
  }
  SetLayout(rec.Last(), POS_LINE_END);
  ASSERT_EQ(mergePD(&merged_, &page_, check, nullptr, false, &pdf_, &rec, {}), REC_OK);
  EXPECT_EQ(TextOf(merged_), std::u16string(kWords) + u"\n");
  ChkFreeCheckHandle(check);
  SpellQuit();
}

// A Japanese line that recognition in English reads as Latin words: the gaps that it sees between characters part
// nothing, for that writing puts no spaces between its words ("図書館 で本を読みま した" had come out).
TEST_F(Merge, RecognisedGapsDoNotPartJapaneseThatThePdfWritesOn) {
  constexpr std::u16string_view kStated = u"図書館で本を読みました";
  constexpr std::u16string_view kRead = u"RiaCARLSLIB";
  WriteLine(pdf_, kStated, 20, 60, true);
  CLetterCont rec;
  WriteLine(rec, kRead, 20, 60, false);
  // Each gap that recognition saw is a space in the two pixels between two characters.
  for (const int after : {6, 2}) {
    const LETTER& before = rec[after];
    LETTER space = MakeLetter(u' ');
    SetBox(space, {before.left + before.width, before.top, before.left + before.width + kLetterGap,
                   before.top + before.height});
    space.baseLine = before.baseLine;
    space.textSize = before.textSize;
    SetModuleId(space, 12);
    SetLayout(rec[after], POS_WORD_END);
    rec.InsertLetter(after + 1, space);
  }
  ASSERT_EQ(Run(&rec), REC_OK);
  EXPECT_EQ(TextOf(merged_), std::u16string(kStated) + u"\n");
}

// Arabic lines of a text layer, drawn from the left in the letters' shapes as a typesetter may store them, on a page
// read in English: recognition reads the dots and tall letters of each line's right half as a line of its own above
// it and then the whole line again, in Latin letters of its own that cross the font's order. That says nothing of a
// script that no language of the page writes, and the font's text stays whole (its lines had gone, with
// recognition's garbage in their place). Read in Arabic too, recognition judges the font as any other.
TEST_F(Merge, TextInAScriptThatNoLanguageOfThePageWritesStaysWhereRecognitionCrossesIt) {
  constexpr std::u16string_view kStated[] = {u"قابلية اشتقاق دالة عددية في نقطة", u"العمليات على الدوال المشتقة"};
  constexpr std::u16string_view kRead[] = {u"Aut ited Latest Aided Bruits", u"aati JI tl ple Lileat"};
  constexpr size_t kReadAbove = 10;
  const auto letters_of = [](std::u16string_view text) {
    std::u16string letters;
    for (const char16_t c : text) {
      if (c != u' ' && c != u'\n') letters += c;
    }
    return letters;
  };
  for (const bool arabic : {false, true}) {
    pdf_.Free();
    merged_.Free();
    page_.ChrStrucInit();
    page_.GetEnabledLanguages()[LANG_ENG] = 1;
    page_.GetEnabledLanguages()[LANG_ARA] = arabic;
    CLetterCont rec;
    std::u16string stated_letters;
    int base_line = 60;
    for (size_t line = 0; line < std::size(kStated); ++line) {
      const std::u16string drawn(kStated[line].rbegin(), kStated[line].rend());
      WriteLine(pdf_, drawn, 20, base_line, true);
      stated_letters += letters_of(kStated[line]);
      const int right = pdf_.Last().left + pdf_.Last().width;
      const int middle = (20 + right) / 2;
      const std::tuple<std::u16string_view, int, int> kReadLines[] = {
          {kRead[line].substr(0, kReadAbove), middle, -kLetterHeight / 3}, {kRead[line].substr(kReadAbove), 20, 0}};
      for (const auto& [read, from, raised] : kReadLines) {
        const int wide = (right - from) / static_cast<int>(read.size());
        for (size_t k = 0; k < read.size(); ++k) {
          const int left = from + static_cast<int>(k) * wide;
          LETTER letter = MakeLetter(read[k]);
          SetBox(letter, {left, base_line - kLetterHeight + raised, left + wide - kLetterGap, base_line + raised});
          letter.baseLine = static_cast<uint16_t>(base_line + raised);
          letter.textSize = kLetterHeight;
          letter.language = LANG_ENG;
          SetModuleId(letter, 12);
          if (read[k] == u' ' && !rec.Empty()) SetLayout(rec.Last(), POS_WORD_END);
          rec.AddLetter(letter);
        }
        SetLayout(rec.Last(), POS_LINE_END);
      }
      base_line += 40;
    }
    ASSERT_EQ(Run(&rec), REC_OK);
    const std::u16string merged = letters_of(TextOf(merged_));
    if (arabic) {
      EXPECT_EQ(merged.find(stated_letters), std::u16string::npos) << ToUtf8(TextOf(merged_));
    } else {
      EXPECT_EQ(merged, stated_letters) << ToUtf8(TextOf(merged_));
    }
  }
}

// The PDF ends a word with a full stop that recognition reads as the space after it: the PDF's letters go in, and
// the space stays between the two words ("buildings1.Water" had come out).
TEST_F(Merge, ASpaceReadOverTheLastLetterOfATakenRunStays) {
  WriteLine(pdf_, u"buildings1.", 20, 60, true);
  ClearLayout(pdf_.Last(), POS_LINE_END);
  SetLayout(pdf_.Last(), POS_WORD_END);
  const int water = pdf_.Last().left + 20;
  WriteLine(pdf_, u"Water", water, 60, true);
  // The uncertainty that the reader of a text layer gives its letters: their font is no sure one.
  for (LETTER& letter : pdf_) letter.uncertainty = kTextLayerUncertainty;
  CLetterCont rec;
  WriteLine(rec, u"bui1dings'", 20, 60, false);
  ClearLayout(rec.Last(), POS_LINE_END);
  SetLayout(rec.Last(), POS_WORD_END);
  const LETTER& mark = rec.Last();
  LETTER space = MakeLetter(u' ');
  SetBox(space, {mark.left + mark.width + 1, mark.top, water, mark.top + mark.height});
  space.baseLine = mark.baseLine;
  space.textSize = mark.textSize;
  SetModuleId(space, 12);
  rec.AddLetter(space);
  WriteLine(rec, u"Water", water, 60, false);
  ASSERT_EQ(Run(&rec), REC_OK);
  EXPECT_EQ(TextOf(merged_), u"buildings1. Water\n");
}

// A contents line whose text layer, as TeX writes it, has no space glyphs: its words end where the gaps are wide.
// Recognition runs the title's words together and puts the space that it reads after the section number at the
// start of the title's first letter, where the PDF's letter starts too: the PDF's run of the title goes in, and the
// space before it stays ("2.2Pruning in winter" had come out).
TEST_F(Merge, ASpaceReadAtTheStartOfATakenRunStays) {
  constexpr std::u16string_view kNumber = u"2.2";
  constexpr std::u16string_view kTitle = u"Pruning in winter";
  constexpr int kNumberGap = 30;
  constexpr int kWordGap = 7;
  const std::vector<int> number = WriteTexWords(pdf_, kNumber, 20, kWordGap);
  const std::vector<int> title = WriteTexWords(pdf_, kTitle, number.back() + kLetterWidth + kNumberGap, kWordGap);
  SetLayout(pdf_.Last(), POS_LINE_END);
  CLetterCont rec;
  const auto read = [&](char16_t c, int x, int width) {
    rec.AddLetter(LineLetter(c, {x, 40, x + width, 60}, 60, true));
  };
  for (size_t i = 0; i < kNumber.size(); ++i) read(kNumber[i], number[i], kLetterWidth);
  SetLayout(rec.Last(), POS_WORD_END);
  // An engine's space: a narrow box at the start of the letter that follows it.
  constexpr int kReadSpaceWidth = 3;
  read(u' ', title.front(), kReadSpaceWidth);
  constexpr std::u16string_view kReadTitle = u"Pruninginwintcr";
  for (size_t i = 0; i < kReadTitle.size(); ++i) read(kReadTitle[i], title[i], kLetterWidth);
  SetLayout(rec.Last(), POS_LINE_END);
  ASSERT_EQ(Run(&rec), REC_OK);
  EXPECT_EQ(TextOf(merged_), std::u16string(kNumber) + u" " + std::u16string(kTitle) + u"\n");
}

// A contents line whose leader of dots recognition reads in part as a word, flat letters over a stretch of dots and
// the gaps between them, which the alignment pairs with nothing: the PDF has only dots there, and the word goes
// ("2.2 Pruning in winter . win . . . 4" had come out).
TEST_F(Merge, LettersReadOverALeaderOfDotsGo) {
  constexpr std::u16string_view kTitle = u"Loop";
  constexpr int kDots = 10;
  constexpr int kDotWidth = 4;
  constexpr int kDotPitch = 18;
  const std::vector<int> title = WriteTexWords(pdf_, kTitle, 20, kDotPitch);
  const int leader = title.back() + kLetterWidth + kDotPitch;
  const auto dot_box = [&](int d) {
    return RECT{leader + d * kDotPitch, 60 - kLetterHeight, leader + d * kDotPitch + kDotWidth, 60};
  };
  for (int d = 0; d < kDots; ++d) {
    pdf_.AddLetter(LineLetter(u'.', dot_box(d), 60, false));
    EndTexWord(pdf_);
  }
  const int number = leader + kDots * kDotPitch + kDotPitch;
  const RECT number_box{number, 60 - kLetterHeight, number + kLetterWidth, 60};
  pdf_.AddLetter(LineLetter(u'9', number_box, 60, false));
  SetLayout(pdf_.Last(), POS_LINE_END);
  // Recognition reads the title and the first dots as they stand, the middle five dots as "win" in flat letters that
  // span dots and gaps, and the rest as dots again; an engine puts each space at the start of the letter after it.
  CLetterCont rec;
  const auto read = [&](char16_t c, RECT box) { rec.AddLetter(LineLetter(c, box, 60, true)); };
  const auto read_word = [&](char16_t c, RECT box) {
    read(u' ', {box.left, box.top, box.left + 3, box.bottom});
    read(c, box);
    SetLayout(rec.Last(), POS_WORD_END);
  };
  for (size_t i = 0; i < kTitle.size(); ++i) read(kTitle[i], {title[i], 40, title[i] + kLetterWidth, 60});
  SetLayout(rec.Last(), POS_WORD_END);
  constexpr int kFirstMisread = 3;
  constexpr int kMisreadDots = 5;
  for (int d = 0; d < kFirstMisread; ++d) read_word(u'.', dot_box(d));
  constexpr std::u16string_view kMisread = u"win";
  const int misread_left = dot_box(kFirstMisread).left;
  const int misread_width = kMisreadDots * kDotPitch / static_cast<int>(kMisread.size());
  read(u' ', {misread_left, 40, misread_left + 3, 60});
  for (size_t i = 0; i < kMisread.size(); ++i) {
    const int x = misread_left + static_cast<int>(i) * misread_width;
    read(kMisread[i], {x, 54, x + misread_width - 2, 58});
  }
  SetLayout(rec.Last(), POS_WORD_END);
  for (int d = kFirstMisread + kMisreadDots; d < kDots; ++d) read_word(u'.', dot_box(d));
  read_word(u'9', number_box);
  SetLayout(rec.Last(), POS_LINE_END);
  ASSERT_EQ(Run(&rec), REC_OK);
  std::u16string expected(kTitle);
  for (int d = 0; d < kDots; ++d) expected += u" .";
  EXPECT_EQ(TextOf(merged_), expected + u" 9\n");
}

// Lines of "the café trial" whose "é" the text layer sets as an "e" and an accent of a font of their own, which
// recognition reads as the one letter: the code analysis gives that font's two glyphs the one reading, and the word
// still ends there ("cafétrial" had come out).
TEST_F(Merge, ATextLayerRunThatTakesAShorterReadingKeepsItsWordEnd) {
  constexpr int kLines = 8;
  constexpr int kAccentHeight = 6;
  constexpr int kWordGap = 10;
  using namespace std::string_view_literals;
  LETTER faces{};
  pdf_.AddFontFace(faces, "Body\nBody\t1\tTT-TT\tx-x/ToUnicode\t/ToUnicode 1\t1\t0\t2\t48"sv, false);
  const uint16_t body = faces.fontFace;
  pdf_.AddFontFace(faces, "Small\nSmall\t1\tTT-TT\tx-x/ToUnicode\t/ToUnicode 1\t1\t0\t2\t48"sv, false);
  const uint16_t small = faces.fontFace;
  CLetterCont rec;
  // One line as the text layer states it or as recognition reads it; recognition has a space in each gap.
  const auto write_line = [&](CLetterCont& letters, int top, bool read) {
    int left = 20;
    const auto letters_of = [&](std::u16string_view text, int width, int height, uint16_t face) {
      for (const char16_t c : text) {
        LETTER letter = MakeLetter(c);
        SetBox(letter, {left, top, left + width, top + height});
        letter.baseLine = static_cast<uint16_t>(top + height);
        letter.textSize = static_cast<uint16_t>(height);
        letter.language = LANG_ENG;
        if (read) {
          SetModuleId(letter, 12);
        } else {
          letter.fontFace = face;
          letter.uncertainty = kTextLayerUncertainty;
          letters.AddChoice(letter, std::u16string(1, c));  // the glyph's code
        }
        letters.AddLetter(letter);
        left += width + kLetterGap;
      }
    };
    const auto gap = [&] {
      SetLayout(letters.Last(), POS_WORD_END);
      if (read) letters_of(u" ", kWordGap - kLetterGap, kLetterHeight, 0);
      if (!read) left += kWordGap;
    };
    letters_of(u"the", kLetterWidth, kLetterHeight, body);
    gap();
    letters_of(u"caf", kLetterWidth, kLetterHeight, body);
    if (read) {
      top -= kAccentHeight;
      letters_of(u"\u00E9", kLetterWidth, kLetterHeight + kAccentHeight, 0);
      top += kAccentHeight;
    } else {
      letters_of(u"e", kLetterWidth, kLetterHeight, small);
      left -= kLetterWidth + kLetterGap;
      top -= kAccentHeight;
      letters_of(u"\u00B4", kLetterWidth, kAccentHeight, small);
      top += kAccentHeight;
    }
    gap();
    letters_of(u"trial", kLetterWidth, kLetterHeight, body);
    SetLayout(letters.Last(), POS_LINE_END);
  };
  for (int line = 0; line < kLines; ++line) {
    write_line(pdf_, 20 + line * 30, false);
    write_line(rec, 20 + line * 30, true);
  }
  ASSERT_EQ(Run(&rec), REC_OK);
  std::u16string expected;
  for (int line = 0; line < kLines; ++line) expected += u"the caf\u00E9 trial\n";
  EXPECT_EQ(TextOf(merged_), expected);
}

TEST_F(Merge, OneSideMissingTakesTheOther) {
  CLetterCont rec;
  WriteLine(rec, u"only read", 20, 60, false);
  // No PDF text: the recognised letters whole.
  ASSERT_EQ(Run(&rec), REC_OK);
  EXPECT_EQ(TextOf(merged_), u"only read\n");
  // Neither side: nothing.
  CLetterCont none;
  ASSERT_EQ(Run(&none), REC_OK);
  EXPECT_TRUE(merged_.Empty());
  // No recognised text: the PDF's letters, parsed into words.
  WriteLine(pdf_, u"only stated", 20, 60, true);
  ASSERT_EQ(Run(&none), REC_OK);
  EXPECT_EQ(TextOf(merged_), u"only stated\n");
  EXPECT_EQ(mergePD(nullptr, &page_, nullptr, nullptr, false, &pdf_, &rec, {}), API_PARAMETER_ERR);
}

TEST_F(Merge, PdfTextOutsideEveryZoneLeavesTheRecognisedText) {
  CZone zone = *page_.OCRZone(0);
  zone.rect = {0, 200, kPageWidth, kPageHeight};
  page_.SetOCRZone(0, zone);
  WriteLine(pdf_, u"stated above", 20, 60, true);
  CLetterCont rec;
  WriteLine(rec, u"read below", 20, 250, false);
  ASSERT_EQ(Run(&rec), REC_OK);
  EXPECT_EQ(TextOf(merged_), u"read below\n");
}

TEST_F(Merge, ASecondMergeOfThePageDoesNotParseAgain) {
  WriteLine(pdf_, u"first text", 20, 60, true);
  CLetterCont rec;
  WriteLine(rec, u"first text", 20, 60, false);
  ASSERT_EQ(Run(&rec), REC_OK);
  CLetterCont other;
  WriteLine(other, u"other text", 20, 60, true);
  CLetterCont again;
  ASSERT_EQ(mergePD(&merged_, &page_, nullptr, nullptr, false, &other, &rec, {}), REC_OK);
  EXPECT_EQ(TextOf(merged_), u"first text\n");
}

// In a zone of marks the recognised mark replaces the PDF letters drawn there.
TEST_F(Merge, RecognisedMarksReplaceThePdfLettersOfMarkZones) {
  CZone marks;
  marks.rect = {0, 150, kPageWidth, kPageHeight};
  marks.fm = FM_OMR;
  page_.InsertOCRZone(1, marks);
  CZone text = *page_.OCRZone(0);
  text.rect = {0, 0, kPageWidth, 150};
  page_.SetOCRZone(0, text);
  WriteLine(pdf_, u"name", 20, 60, true);
  WriteLine(pdf_, u"[]", 20, 200, true);
  CLetterCont rec;
  WriteLine(rec, u"name", 20, 60, false);
  LETTER mark = MakeLetter(u'X');
  SetBox(mark, {20, 180, 20 + 2 * kLetterWidth + kLetterGap, 200});
  mark.baseLine = 200;
  mark.textSize = kLetterHeight;
  mark.zone = 1;
  SetLayout(mark, POS_LINE_END);
  rec.AddLetter(mark);
  ASSERT_EQ(Run(&rec), REC_OK);
  EXPECT_EQ(TextOf(merged_), u"name\nX\n");
}

// The study dumps of a merge name the page by its file and number, and the engine by its short name.
TEST_F(Merge, StudyDumpsNameThePageAndTheEngine) {
  TempFolder folder;
  ASSERT_TRUE(set_value("save_votes", "1"));
  const auto quoted = [](const std::string& text) { return '"' + text + '"'; };
  ASSERT_TRUE(set_value("save_votes_path", quoted(folder.Path()).c_str()));
  ASSERT_TRUE(set_value("save_lcsPD", quoted(folder.Path("given-%%.lcs")).c_str()));
  ASSERT_TRUE(set_value("save_txtSPD", quoted(folder.Path("parsed-%%.txt")).c_str()));
  ASSERT_TRUE(page_.SetPathName("/scans/letter.tif", 3));
  CZone marks;
  marks.rect = {0, 150, kPageWidth, kPageHeight};
  marks.fm = FM_OMR;
  page_.InsertOCRZone(1, marks);
  CZone text = *page_.OCRZone(0);
  text.rect = {0, 0, kPageWidth, 150};
  page_.SetOCRZone(0, text);
  WriteLine(pdf_, u"hello brave world", 20, 60, true);
  WriteLine(pdf_, u"[]", 20, 200, true);
  CLetterCont rec;
  WriteLine(rec, u"hellc brave world", 20, 60, false);
  WriteLine(rec, u"X", 20, 200, false);
  rec.Last().zone = 1;
  ASSERT_EQ(Run(&rec), REC_OK);
  for (const char* dump : {"image/letter-3.tif", "pdf/letter-3.lcs", "rec/letter-3.lcs", "merge/letter-3.lcs",
                           "given-3.lcs", "parsed-3.txt"}) {
    EXPECT_TRUE(std::filesystem::exists(folder.Path(dump))) << dump;
  }
  const std::string matrix = folder.Read("letter.tif.matrix");
  EXPECT_THAT(matrix, testing::HasSubstr("[/scans/letter.tif,3] rm:tnd\n"));
  EXPECT_THAT(matrix, testing::HasSubstr("[/scans/letter.tif,3]\tOMR\n"));
  EXPECT_THAT(folder.Read("letter.tif.smatrix"), testing::HasSubstr("[/scans/letter.tif,3]\tOMR\n"));
  EXPECT_THAT(folder.Read("parsed-3.txt"), testing::HasSubstr("hello"));
}

// Each font of a text layer is read from its own entry, its name and then its record after a line break: a font
// that is not embedded, with one encoding on both sides and no ToUnicode map, takes the "no change" road, and the
// matrix dump names each font by its name alone. The record had been read from the next font's entry.
TEST_F(Merge, EachFontIsJudgedByItsOwnRecord) {
  using namespace std::string_view_literals;
  struct Font {
    std::string_view entry, line;
    bool no_change;
  };
  const Font kFonts[] = {
      {"Plain\nPlain\t0\tBase-Base\tx-x\t/Encoding 1\t1\t0\t2\t48", "plain words stay", true},
      {"Mapped\nMapped\t0\tBase-Base\tx-x/ToUnicode\t/ToUnicode 1\t1\t0\t2\t48", "mapped words stay", false},
      {"Embedded\nEmbedded\t1\tTT-TT\tx-x\t/Encoding 1\t1\t0\t2\t48", "embedded words stay", false},
      // The name and the record as two strings, as a store may hold them too.
      {"Parted\0Parted\t0\tBase-Base\tx-x\t/Encoding 1\t1\t0\t2\t48"sv, "parted words stay", true},
  };
  TempFolder folder;
  ASSERT_TRUE(set_value("save_votes", "1"));
  ASSERT_TRUE(set_value("save_votes_path", ('"' + folder.Path() + '"').c_str()));
  ASSERT_TRUE(page_.SetPathName("/scans/fonts.tif", 0));
  CLetterCont rec;
  int base_line = 60;
  for (const Font& font : kFonts) {
    LETTER face{};
    pdf_.AddFontFace(face, font.entry, false);
    const int first = pdf_.Count();
    WriteLine(pdf_, ToUtf16(font.line), 20, base_line, true);
    for (int i = first; i < pdf_.Count(); ++i) {
      pdf_[i].fontFace = face.fontFace;
      pdf_[i].uncertainty = kTextLayerUncertainty;
      pdf_.AddChoice(pdf_[i], std::u16string(1, pdf_[i].code));  // the glyph's code
    }
    WriteLine(rec, ToUtf16(font.line), 20, base_line, false);
    base_line += 40;
  }
  const RECERR merged = Run(&rec);
  set_value("save_votes", "");
  set_value("save_votes_path", "");
  ASSERT_EQ(merged, REC_OK);
  const std::string matrix = folder.Read("fonts.tif.matrix");
  for (const Font& font : kFonts) {
    const std::string_view name = font.entry.substr(0, font.entry.find_first_of("\n\0"sv));
    const size_t row = matrix.find("\t\"" + std::string(name) + "\" 48\t");
    ASSERT_NE(row, std::string::npos) << name << " in\n" << matrix;
    const std::string_view rest = std::string_view(matrix).substr(row);
    const std::string_view own = rest.substr(0, rest.find("\n(0x"));
    EXPECT_EQ(own.find("-no change-") != std::string_view::npos, font.no_change) << own;
  }
}

// A drawing's label lowers the index of "Ra" below its R, touching it: the text layer holds no space there, only the
// PDF's word end that the shift of the base line gives. In a font on the "no change" road, whose letters only the
// PDF's own text decides, that word end had parted the two ("R a"), whatever recognition read of the lowered letter.
TEST_F(Merge, ALoweredIndexStaysWithItsLetterWhereOnlyThePdfCounts) {
  constexpr std::string_view kNoChangeFont = "Plain\nPlain\t0\tBase-Base\tx-x\t/Encoding 1\t1\t0\t2\t48";
  constexpr int kIndexDrop = 9;  // below half the letters' height
  constexpr int kBaseLine = 60;
  for (const std::u16string_view read : {u"Ra", u"R,", u"R a"}) {
    pdf_.Free();
    merged_.Free();
    LETTER face{};
    pdf_.AddFontFace(face, kNoChangeFont, false);
    WriteLine(pdf_, u"the resistor R", 20, kBaseLine, true);
    LETTER& base = pdf_.Last();
    ClearLayout(base, POS_LINE_END);
    SetLayout(base, POS_WORD_END);
    base.charInfo |= kInfoPdfWordEnd;
    const int index_left = base.left + kLetterWidth + kLetterGap;
    WriteLine(pdf_, u"a", index_left, kBaseLine + kIndexDrop, true);
    SetLayout(pdf_.Last(), POS_WORD_END);
    ClearLayout(pdf_.Last(), POS_LINE_END);
    WriteLine(pdf_, u" sets the bias", index_left + kLetterWidth + kLetterGap, kBaseLine, true);
    for (LETTER& letter : pdf_) {
      letter.fontFace = face.fontFace;
      letter.uncertainty = kTextLayerUncertainty;
      pdf_.AddChoice(letter, std::u16string(1, letter.code));  // the glyph's code
    }
    CLetterCont rec;
    WriteLine(rec, u"the resistor " + std::u16string(read) + u" sets the bias", 20, kBaseLine, false);
    ASSERT_EQ(Run(&rec), REC_OK);
    EXPECT_EQ(TextOf(merged_), u"the resistor Ra sets the bias\n") << ToUtf8(read);
  }
}

// The word-end merge keeps the PDF's letters and takes the word ends from recognition.
TEST_F(Merge, WordEndMergeKeepsThePdfLettersAndTakesRecognisedWordEnds) {
  ASSERT_TRUE(set_value("pdmerge_mode", "264"));
  // The PDF states no space between the first two words, though it leaves the gap.
  WriteLine(pdf_, u"hello", 20, 60, true);
  ClearLayout(pdf_.Last(), POS_LINE_END);
  WriteLine(pdf_, u"world again", 20 + 5 * (kLetterWidth + kLetterGap) + kSpaceWidth + kLetterGap, 60, true);
  CLetterCont rec;
  WriteLine(rec, u"hellc world agaln", 20, 60, false);
  const RECERR merged = Run(&rec);
  set_value("pdmerge_mode", "");
  ASSERT_EQ(merged, REC_OK);
  EXPECT_EQ(TextOf(merged_), u"hello world again\n");
}

// pdf_lparse alone: what the PDF draws twice comes out once, and text drawn from right to left comes out ordered.
TEST_F(Merge, ParseFoldsOverprintAndOrdersReversedText) {
  CLetterCont drawn;
  WriteLine(drawn, u"bold", 20, 60, true);
  drawn.DeleteLetter(drawn.Count() - 1);
  WriteLine(drawn, u"d", 20 + 3 * (kLetterWidth + kLetterGap), 60, true);
  // The same word drawn again one pixel to the right, as fake bold.
  CLetterCont again;
  WriteLine(again, u"bold", 21, 60, true);
  drawn.AddFrom(again);
  for (LETTER& letter : drawn) ClearLayout(letter, POS_LINE_END);
  SetLayout(drawn.Last(), POS_WORD_END);  // the reader's word end
  // A word whose glyphs come last letter first.
  const std::u16string_view reversed = u"olleh";
  int left = 20 + 4 * (kLetterWidth + kLetterGap) - kLetterGap + 30 + 4 * (kLetterWidth + kLetterGap);
  for (const char16_t c : reversed) {
    LETTER letter = MakeLetter(c);
    SetBox(letter, {left, 40, left + kLetterWidth, 60});
    letter.baseLine = 60;
    letter.textSize = kLetterHeight;
    drawn.AddLetter(letter);
    left -= kLetterWidth + kLetterGap;
  }
  SetLayout(drawn.Last(), POS_LINE_END);
  CLetterCont parsed;
  ASSERT_EQ(pdf_lparse(&parsed, &page_, nullptr, &drawn, {}, nullptr), REC_OK);
  // The parse marks word ends; the merge puts spaces there.
  EXPECT_EQ(TextOf(parsed), u"boldhello\n");
  ASSERT_GT(parsed.Count(), 4);
  EXPECT_TRUE(EndsWord(parsed[3]));
  const std::span<const LETTEREXT> exts = parsed.Exts();
  EXPECT_NE(exts[parsed[0].ext].extFlags & kExtOverprintFolded, 0u);
  EXPECT_TRUE(HasStyle(parsed[0], STY_BOLD));
}

// A second text that lies a few pixels off a first one: drawn again whole, as a shadow or an overprint, it comes out
// once; where only one of its letters falls on the same letter of the first, as a block of code shows over another
// version of itself set a few columns along, both come out whole.
TEST_F(Merge, ParseFoldsTextDrawnAgainButKeepsALetterThatFallsOnItsLikeness) {
  struct Case {
    std::u16string_view first, second;
    int dx, dy;  // where the second lies from the first, in pixels
    std::u16string_view letters;
  };
  const Case cases[] = {
      {u"bold", u"bold", 0, 4, u"bdlo"},  // lies on the first: an overprint
      {u"bold", u"bold", 4, 4, u"bdlo"},  // below and beside it: a shadow
      {u"abc", u"xby", 0, 4, u"abbcxy"},  // only "b" lies on its likeness
      {u"abc", u"xby", 3, 4, u"abbcxy"},
  };
  for (const Case& test : cases) {
    CLetterCont drawn;
    WriteLine(drawn, test.first, 20, 60, true);
    WriteLine(drawn, test.second, 20 + test.dx, 60 + test.dy, true);
    CLetterCont parsed;
    ASSERT_EQ(pdf_lparse(&parsed, &page_, nullptr, &drawn, {}, nullptr), REC_OK);
    std::u16string codes;
    for (const LETTER& letter : parsed) {
      if (!IsSpace(letter)) codes += letter.code;
    }
    std::ranges::sort(codes);
    EXPECT_EQ(codes, test.letters) << ToUtf8(test.first) << " and " << ToUtf8(test.second) << " " << test.dx;
  }
}

// A producer that draws its glyphs wider than their advance: the letters overlap, and its word breaks are spaces
// without a box inside the letter before them. One such space stands inside a word, where the word check finds it.
TEST_F(Merge, ParseKeepsOnlyTheOverlappingSpacesThatTheWordChecksBearOut) {
  ASSERT_EQ(SpellInit(), REC_OK);
  LANG_ENA english{};
  english[LANG_ENG] = 1;
  HCHK check = nullptr;
  ASSERT_EQ(ChkAddEnabledLangDicts(english, &check), REC_OK);
  constexpr int kAdvance = kLetterWidth - 2;
  constexpr int kBreakAdvance = 4;
  CLetterCont drawn;
  int left = 20;
  const auto space_inside_last = [&] {
    LETTER space = MakeLetter(u' ');
    SetBox(space, {drawn.Last().left + kLetterWidth / 2, 60, drawn.Last().left + kLetterWidth / 2, 60});
    space.baseLine = 60;
    drawn.AddLetter(space);
  };
  for (const char16_t c : std::u16string_view(u"the northern office handled its shipm|ents to the west")) {
    if (c == u' ' || c == u'|') {
      space_inside_last();
      if (c == u' ') left += kBreakAdvance;
      continue;
    }
    LETTER letter = MakeLetter(c);
    SetBox(letter, {left, 60 - kLetterHeight, left + kLetterWidth, 60});
    letter.baseLine = 60;
    letter.textSize = kLetterHeight;
    letter.zone = 0;
    drawn.AddLetter(letter);
    left += kAdvance;
  }
  SetLayout(drawn.Last(), POS_LINE_END);
  CLetterCont parsed;
  ASSERT_EQ(pdf_lparse(&parsed, &page_, check, &drawn, {}, nullptr), REC_OK);
  EXPECT_EQ(TextOf(parsed), u"the northern office handled its shipments to the west\n");
  ChkFreeCheckHandle(check);
  SpellQuit();
}

// A form zone carries the printed words of its form as letters of its own, tied to the form's text lines; the PDF
// states the same words again. Only the PDF's copies that such a letter covers almost whole leave the zone; the
// letters of another zone, and those that say something else or lie too far off, stay.
TEST_F(Merge, ParseLeavesOutThePdfLettersThatAFormZoneCarriesItself) {
  constexpr int kFormLine = 60;
  constexpr int kOtherLine = 200;
  CZone other;
  other.rect = {0, 150, kPageWidth, kPageHeight};
  page_.ResizeOCRZone(0, {0, 0, kPageWidth, 150});
  page_.InsertOCRZone(1, other);
  page_.SetOCRZoneType(0, ZT_FORM);
  CLetterCont& store = page_.GetLetters();
  auto* form = new CXFFormPage(&store, 0);
  form->Add(std::make_unique<CXFBoxObject>())->rect = {0, 0, kPageWidth, 150};
  auto* line = static_cast<CXFTextLineObject*>(form->Add(std::make_unique<CXFTextLineObject>()));
  line->rect = line->text_box = {20, kFormLine - kLetterHeight, 400, kFormLine};
  ASSERT_TRUE(page_.AttachForm2OCRZone(0, form));

  // The form's own letters: "Name" where the PDF draws it, "Date" a pixel lower (95 % of each PDF letter covered),
  // "Sum" a pixel to the right (90 %, not more), and "Zip" where the PDF says "Zap".
  struct Word {
    std::u16string_view printed, stated;
    int dx, dy;
  };
  const Word words[] = {
      {u"Name", u"Name", 0, 0}, {u"Date", u"Date", 0, 1}, {u"Sum", u"Sum", 1, 0}, {u"Zip", u"Zap", 0, 0}};
  const auto add_own = [&](LETTER letter, int dx, int dy, uint16_t text_line) {
    SetBox(letter, {letter.left + dx, letter.top + dy, Right(letter) + dx, Bottom(letter) + dy});
    letter.zone = 0;
    letter.cellIndex = text_line;
    store.AddLetter(letter);
  };
  const auto on_line = static_cast<uint16_t>(line->index);
  int left = 20;
  for (const Word& word : words) {
    CLetterCont printed;
    WriteLine(printed, word.printed, left, kFormLine, false);
    for (const LETTER& letter : printed) add_own(letter, word.dx, word.dy, on_line);
    WriteLine(pdf_, word.stated, left, kFormLine, true);
    ClearLayout(pdf_.Last(), POS_LINE_END);
    SetLayout(pdf_.Last(), POS_WORD_END);
    left += static_cast<int>(word.stated.size()) * (kLetterWidth + kLetterGap) + 30;
  }
  SetLayout(pdf_.Last(), POS_LINE_END);
  // The same word in the other zone, under a letter of the form zone's line; and a letter of the form zone that no
  // text line holds, over the "S" of "Sum".
  WriteLine(pdf_, u"Name", 20, kOtherLine, true);
  add_own(pdf_[pdf_.Count() - 4], 0, 0, on_line);
  const LETTER sum = pdf_[8];
  ASSERT_EQ(sum.code, u'S');
  add_own(sum, 0, 0, 0);

  CLetterCont parsed;
  ASSERT_EQ(pdf_lparse(&parsed, &page_, nullptr, &pdf_, {}, nullptr), REC_OK);
  // Of "Zap" only the letter that the form reads otherwise stays.
  EXPECT_EQ(TextOf(parsed), u"Suma\nName\n");
}

}  // namespace
}  // namespace velmora::test

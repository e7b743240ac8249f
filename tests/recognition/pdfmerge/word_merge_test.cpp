// The preparation passes and word decisions of the merge on small fixtures of a PDF line and its recognition.
#include <gmock/gmock.h>

#include <span>
#include <string>
#include <vector>

#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "recognition/pdfmerge/merge_model.h"
#include "recognition/pdfmerge/merge_steps.h"
#include "recognition/pdfmerge/word_tools.h"
#include "support/text.h"
#include "tests/support/library.h"
#include "vote/align/vote_sync.h"
#include "vote/experts/spell_expert.h"
#include "vote/results/vote_result.h"

namespace velmora::test {
namespace {

// Two PDF letters of one line, the first ending a word, with the PDF's own word-end mark when `stated`. A line upside
// down runs from right to left: its second letter stands to the left of the first. The line starts far enough from
// the page's edge that a gap below zero still leaves both letters on the page.
struct PdfPair {
  PdfPair(uint16_t direction, int gap, int width, bool stated = true, uint32_t flags = 0) {
    constexpr int kLineStart = 100;
    const bool leftward = direction == POS_DIR_UPSIDE_DOWN;
    for (int i = 0; i < 2; ++i) {
      const int left = kLineStart + ((i == 0) == leftward ? width + gap : 0);
      LETTER letter = MakeLetter(i == 0 ? u'a' : u'b');
      SetBox(letter, {left, 40, left + width, 60});
      letter.baseLine = 60;
      letter.textSize = 20;
      letter.layout = static_cast<uint16_t>(letter.layout | direction);
      if (i == 0) {
        SetLayout(letter, POS_WORD_END);
        LETTEREXT& ext = store.CreateExt(letter);
        if (stated) ext.extFlags |= kExtPdfWordEnd;
        ext.extFlags |= flags;
      }
      pdf.Append(letter, store, 0, 0);
    }
  }
  uint32_t FirstFlags() const { return store.GetExt(pdf[0].letter).extFlags & kExtSpaceAfter; }

  CLetterCont store;
  CVoteRes pdf;
};

// A right-to-left line and a line upside down are lines across the page: their word ends are judged by the gap
// along the line, not as a column's.
TEST(SureSpaces, WordEndsStandByTheGapAlongTheLine) {
  struct Case {
    uint16_t direction;
    int gap;
    int width;
    bool kept;
  };
  const Case cases[] = {
      {0, 40, 10, true},                    // a wide gap keeps the word end
      {0, 1, 10, false},                    // letters that touch are one word
      {0, -3, 10, false},                   // a kerned pair overlaps a little: one word
      {0, -15, 10, true},                   // a letter back across the last one is of another text laid over it
      {POS_RTL, 40, 10, true},              // the same for right-to-left letters
      {POS_RTL, 1, 10, false},              //
      {POS_RTL, 15, 4, false},              // two narrow letters close together
      {POS_RTL, -15, 10, false},            //
      {POS_DIR_UPSIDE_DOWN, 40, 10, true},  // upside down, the next letter stands to the left
      {POS_DIR_UPSIDE_DOWN, 1, 10, false},  //
      {POS_DIR_UPSIDE_DOWN, 15, 4, false},  //
      {POS_DIR_COLUMN, 40, 10, false},      // letters side by side in a column overlap along it
  };
  for (const Case& c : cases) {
    PdfPair pair(c.direction, c.gap, c.width);
    MarkSureSpaces(pair.pdf);
    EXPECT_EQ(pair.FirstFlags() != 0, c.kept) << c.direction << " gap " << c.gap;
  }
  // Without the PDF's word end, a gap along the line wider than twice the letters' height is a sure space.
  for (const int direction : {0, int{POS_RTL}, int{POS_DIR_UPSIDE_DOWN}}) {
    PdfPair pair(static_cast<uint16_t>(direction), 50, 10, false);
    MarkSureSpaces(pair.pdf);
    EXPECT_EQ(pair.FirstFlags(), kExtSureSpace) << direction;
  }
  // The dots of a leader are narrow letters close together, and the gaps between them part them all the same: a
  // leader that recognition misreads would otherwise come out as one word of dots ("........").
  for (const int direction : {0, int{POS_RTL}, int{POS_DIR_UPSIDE_DOWN}}) {
    PdfPair dots(static_cast<uint16_t>(direction), 15, 4, true, kExtLeaderWordEnd);
    MarkSureSpaces(dots.pdf);
    EXPECT_NE(dots.FirstFlags(), 0u) << direction;
    PdfPair touching(static_cast<uint16_t>(direction), 1, 4, true, kExtLeaderWordEnd);
    MarkSureSpaces(touching.pdf);
    EXPECT_EQ(touching.FirstFlags(), 0u) << direction;
  }
}

// The right-to-left mark of a letter crosses to its partner, but a letter of a column or of upside-down text keeps
// the direction that the mark would share with it.
TEST(RightToLeftMarks, OnlyLettersOfLinesAcrossThePageTakeOrLoseThem) {
  struct Case {
    uint16_t pdf;
    uint16_t rec;
    uint16_t after;
  };
  const Case cases[] = {
      {0, POS_RTL, POS_RTL},
      {POS_RTL, 0, 0},
      {POS_RTL, POS_RTL, POS_RTL},
      {POS_DIR_UPSIDE_DOWN, 0, POS_DIR_UPSIDE_DOWN},
      {POS_DIR_COLUMN, POS_RTL, POS_DIR_COLUMN},
      {POS_DIR_UPWARD, POS_RTL, POS_DIR_UPWARD},
  };
  for (const Case& c : cases) {
    CLetterCont store;
    CVoteRes pdf;
    CVoteRes rec;
    LETTER letter = MakeLetter(u'a');
    SetBox(letter, {0, 40, 10, 60});
    letter.baseLine = 60;
    letter.textSize = 20;
    LETTER read = letter;
    letter.layout = static_cast<uint16_t>(letter.layout | c.pdf);
    read.layout = static_cast<uint16_t>(read.layout | c.rec);
    pdf.Append(letter, store, 0, 0);
    rec.Append(read, store, 0, 0);
    CVoteSync sync;
    sync.Syncronize(&pdf, &rec);
    ASSERT_EQ(sync.GetLinksA()->PartnerCount(0), 1) << c.pdf;
    CopyRtlFlags(pdf, sync);
    EXPECT_EQ(pdf[0].letter.layout & POS_DIR_MASK, c.after) << c.pdf << " beside " << c.rec;
  }
}

// A PDF line and recognition's reading of its letters before `read_end`, 12 pixels apart; `runs` gives the content
// run of each PDF letter.
struct SameLine {
  SameLine(std::u16string_view text, const std::vector<uint32_t>& runs, size_t read_end, bool confirmed) {
    for (size_t i = 0; i < text.size(); ++i) {
      LETTER letter = MakeLetter(text[i]);
      const int left = static_cast<int>(12 * i);
      SetBox(letter, {left, 40, left + 10, 60});
      letter.baseLine = 60;
      letter.textSize = 20;
      LETTER read = letter;
      if (confirmed) SetInfo(read, CHARINFO_IN_DICTIONARY);
      if (i < read_end) rec.Append(read, store, 0, 0);
      if (i < runs.size()) store.CreateExt(letter).runIndex = runs[i];
      pdf.Append(letter, store, 0, 0);
    }
    sync.Syncronize(&pdf, &rec);
    sync.Differ();
  }

  CLetterCont store;
  CVoteRes pdf;
  CVoteRes rec;
  CVoteSync sync;
};

// The word check at the end of a PDF line whose recognition reads the same letters. A real word of the PDF that
// holds a dash keeps its dash flag only while recognition's words are real words too; a word cut from letters of
// several content runs is scored again by the runs.
TEST(FullMergeWordCheck, RecognisedWordsBesideADashedPdfWordAndWordsOfSeveralRuns) {
  StartedLibrary library;
  struct Case {
    std::u16string_view text;
    std::vector<uint32_t> runs;
    size_t read_end;
    bool confirmed;  // recognition's letters belong to dictionary words already
    int score;
    uint32_t flags;
    int pdf_first;
  };
  const Case cases[] = {
      // neither the good word's list nor a dictionary knows what recognition reads: the check fails
      {u"ab-cd", {}, 5, false, kGoodWord, 0, 0},
      {u"ab-cd", {}, 5, true, kGoodWord, kExtraHasDash | kExtraAllConfirmed, 0},
      // a number: recognition's word needs no dictionary for its one dash
      {u"12-34", {}, 5, false, kNumberWord, kExtraHasDash, 0},
      // recognition misses "cd", the second content run: "abcd" is no word, but "cd" is one
      {u"abcd", {1, 1, 2, 2}, 2, false, kGoodWord, 0, 2},
      {u"abcd", {1, 2, 3, 4}, 2, false, kNoWord, 0, 0},
  };
  static const std::u16string kGood[] = {u"ab-cd", u"cd"};
  for (const Case& c : cases) {
    SameLine line(c.text, c.runs, c.read_end, c.confirmed);
    GOODWORDS::good_words lists;
    for (const std::u16string& word : kGood) lists.List(static_cast<int>(word.size())).words.push_back(word.data());
    CVSpellExpert speller(line.pdf, true);
    const WordAnswer answer = checkRecWords(line.sync, lists, speller, 0, line.pdf.GetCount(), {SURE_SPC});
    EXPECT_EQ(answer.score, c.score) << ToUtf8(c.text);
    EXPECT_EQ(answer.flags, c.flags) << ToUtf8(c.text);
    EXPECT_EQ(answer.pdf_first, c.pdf_first) << ToUtf8(c.text);
  }
}

// Recognition reads "ab" as one object over two PDF letters and puts it after the "q" that ends the PDF line, so the
// two readings cross. The PDF letter between "a" and "b" has no partner and belongs to a font whose text is kept as
// it stands. When it is a space, the crossing group stands together and the detailed choice keeps recognition,
// which has nothing to learn from that letter; any other letter there parts the group and the PDF's run is taken.
TEST(FullMerge, ACrossingGroupStandsTogetherOverThePdfSpacesBetweenItsLetters) {
  StartedLibrary library;
  struct Case {
    std::u16string_view between;
    std::u16string_view merged;
  };
  const Case cases[] = {
      {u" ", u"pqabst"},
      {u"x", u"paxbqst"},
  };
  for (const Case& c : cases) {
    CLetterCont store;
    CVoteRes pdf;
    CVoteRes rec;
    const auto add = [&](CVoteRes& res, std::u16string_view text, int left, int right, int top, uint16_t layout) {
      LETTER letter = MakeLetter(text[0]);
      SetBox(letter, {left, top, right, top + 20});
      letter.baseLine = top + 20;
      letter.textSize = 20;
      SetLayout(letter, layout);
      res.Append(letter, store, 0, 0);
      if (text.size() > 1) res.ChgObjStr(res.GetCount() - 1, text.data(), static_cast<int>(text.size()));
    };
    add(pdf, u"p", 0, 10, 40, 0);
    add(pdf, u"a", 12, 22, 40, 0);
    add(pdf, c.between, 22, 22, 40, 0);  // no width: recognition's "ab" does not cover it
    SetInfo(pdf[2].letter, kInfoKeptFont);
    add(pdf, u"b", 30, 40, 40, 0);
    add(pdf, u"q", 42, 52, 40, POS_LINE_END);
    add(pdf, u"s", 0, 10, 80, 0);
    add(pdf, u"t", 12, 22, 80, POS_LINE_END);
    add(rec, u"p", 0, 10, 40, 0);
    add(rec, u"q", 42, 52, 40, POS_LINE_END);
    add(rec, u"ab", 12, 40, 40, POS_LINE_END);
    add(rec, u"s", 0, 10, 80, 0);
    add(rec, u"t", 12, 22, 80, POS_LINE_END);
    CVoteSync sync;
    sync.Syncronize(&pdf, &rec);
    sync.Differ();
    ASSERT_EQ(sync.GetLinksA()->Flags(1) & DIFF_ORDER_MULTI, DIFF_ORDER_MULTI) << ToUtf8(c.between);
    ASSERT_EQ(sync.GetLinksA()->PartnerCount(2), 0) << ToUtf8(c.between);
    CVoteRes out;
    mergeFullWords(out, sync, {SURE_SPC});
    std::u16string text;
    for (int i = 0; i < out.GetCount(); ++i) text += out.GetObjText(i);
    EXPECT_EQ(text, c.merged) << ToUtf8(c.between);
  }
}

// A Hangul word and the number after it, as a PDF of an office writer gives them and as recognition reads them: the
// recogniser boxes the first syllable over the whole word and the others a jamo to the right, so that the sync pairs
// its last syllable with the PDF's space after the word. That syllable reads again the PDF's letter before the space,
// and the space takes its place: the word ends once, and before the number.
TEST(FullMerge, ALetterReadAgainOverThePdfSpaceAfterItsWordGivesWayToTheSpace) {
  StartedLibrary library;
  struct Glyph {
    char16_t code;
    RECT box;
  };
  const Glyph pdf_glyphs[] = {{u'도', {493, 534, 555, 624}}, {u'서', {554, 534, 616, 624}},
                              {u'관', {615, 534, 677, 624}}, {u'은', {676, 534, 738, 624}},
                              {u' ', {738, 534, 754, 624}},  {u'2', {753, 534, 794, 624}},
                              {u'0', {793, 534, 834, 624}}};
  const Glyph read_glyphs[] = {{u'도', {494, 546, 737, 609}}, {u'서', {584, 542, 647, 633}},
                               {u'관', {646, 546, 715, 609}}, {u'은', {714, 542, 761, 633}},
                               {u' ', {761, 546, 764, 606}},  {u'2', {757, 549, 789, 602}},
                               {u'0', {796, 549, 830, 603}}};
  CLetterCont store;
  CVoteRes pdf;
  CVoteRes rec;
  const auto add = [&](CVoteRes& res, const Glyph& glyph, bool last) {
    LETTER letter = MakeLetter(glyph.code);
    SetBox(letter, glyph.box);
    letter.baseLine = static_cast<uint16_t>(glyph.box.bottom);
    letter.textSize = 60;
    if (last) SetLayout(letter, POS_LINE_END);
    res.Append(letter, store, 0, 0);
  };
  for (const Glyph& glyph : pdf_glyphs) add(pdf, glyph, &glyph == &pdf_glyphs[std::size(pdf_glyphs) - 1]);
  for (const Glyph& glyph : read_glyphs) add(rec, glyph, &glyph == &read_glyphs[std::size(read_glyphs) - 1]);
  SetLayout(pdf[3].letter, POS_WORD_END);
  CVoteSync sync;
  sync.Syncronize(&pdf, &rec);
  sync.Differ();
  ASSERT_EQ(sync.GetLinksA()->FirstPartner(4), 3) << "the sync no longer pairs the PDF's space with the syllable";
  CVoteRes out;
  mergeFullWords(out, sync, {SURE_SPC});
  std::u16string text;
  for (int i = 0; i < out.GetCount(); ++i) text += out.GetObjText(i);
  EXPECT_EQ(text, u"도서관은 20");
}

// The text of the full merge of a PDF line with recognition's reading of it.
std::u16string MergedInFull(CVoteRes& pdf, CVoteRes& rec) {
  CVoteSync sync;
  sync.Syncronize(&pdf, &rec);
  sync.Differ();
  CVoteRes out;
  mergeFullWords(out, sync, {SURE_SPC});
  std::u16string text;
  for (int i = 0; i < out.GetCount(); ++i) text += out.GetObjText(i);
  return text;
}

// Word ends of a PDF line against recognition's reading of it, merged in full; where recognition misreads a letter,
// the PDF's run is taken. Each letter is given as its text, its
// left and right edges, its height and baseline, and whether the PDF ends a word after it with a gap (a space-after
// mark); recognition's letters are given the same way, `*` marking a recognised space.
struct MergeLine {
  struct Glyph {
    std::u16string_view text;
    int left;
    int right;
    int size = 20;
    int baseline = 60;
    bool word_end = false;
  };

  void Add(CVoteRes& res, const Glyph& glyph, bool last) {
    LETTER letter = MakeLetter(glyph.text == u"*" ? u' ' : glyph.text[0]);
    SetBox(letter, {glyph.left, glyph.baseline - glyph.size, glyph.right, glyph.baseline});
    letter.baseLine = static_cast<uint16_t>(glyph.baseline);
    letter.textSize = static_cast<uint16_t>(glyph.size);
    if (glyph.word_end) {
      SetLayout(letter, POS_WORD_END);
      store.CreateExt(letter).extFlags |= kExtPdfWordEnd;
    }
    if (last) SetLayout(letter, POS_LINE_END);
    res.Append(letter, store, 0, 0);
  }

  std::u16string Merged(const std::vector<Glyph>& pdf_glyphs, const std::vector<Glyph>& rec_glyphs) {
    for (size_t i = 0; i < pdf_glyphs.size(); ++i) Add(pdf, pdf_glyphs[i], i + 1 == pdf_glyphs.size());
    for (size_t i = 0; i < rec_glyphs.size(); ++i) Add(rec, rec_glyphs[i], i + 1 == rec_glyphs.size());
    return MergedInFull(pdf, rec);
  }

  CLetterCont store;
  CVoteRes pdf;
  CVoteRes rec;
};

// A PDF line, recognition's reading of it and the text that their full merge gives.
struct MergeCase {
  const char* name;
  std::vector<MergeLine::Glyph> pdf;
  std::vector<MergeLine::Glyph> rec;
  std::u16string_view merged;
};

void ExpectMerged(std::span<const MergeCase> cases) {
  for (const MergeCase& c : cases) {
    MergeLine line;
    EXPECT_EQ(ToUtf8(line.Merged(c.pdf, c.rec)), ToUtf8(c.merged)) << c.name;
  }
}

// Recognition reads a PDF word of small type as another real word that lacks one of its letters: "master's" as
// "maser's", where the line also holds the word read right. The PDF's letters stand: the check of the part "maste"
// that the recognised word covers does not put recognition's reading back. Where the PDF's word is no word,
// recognition's word goes back in its place.
TEST(FullMerge, ARecognisedWordThatLacksALetterGoesBackOnlyWhereThePdfHoldsNoWord) {
  StartedLibrary library;
  struct Case {
    std::u16string_view pdf;
    std::u16string_view read;  // what recognition read of the line, '-' where it saw no letter
    std::u16string_view merged;
  };
  const Case cases[] = {
      {u"master's master's", u"mas-er-- master's", u"master's master's"},
      {u"maxtqr's master's", u"max-qr-- master's", u"maxqrs master's"},
  };
  for (const Case& c : cases) {
    MergeLine line;
    const size_t space = c.pdf.find(u' ');
    for (size_t i = 0; i < c.pdf.size(); ++i) {
      const int left = static_cast<int>(12 * i);
      const bool last = i + 1 == c.pdf.size();
      const std::u16string_view glyph = i == space ? u"*" : c.pdf.substr(i, 1);
      const bool word_end = i + 1 == space;
      line.Add(line.pdf, {glyph, left, left + 10, 20, 60, word_end}, last);
      if (c.read[i] == u'-') continue;
      const bool unseen_next = !last && c.read[i + 1] == u'-';
      line.Add(line.rec, {glyph, left, left + 10, 20, 60, word_end || unseen_next}, last);
      // recognition's word was found in a dictionary at a gap decided before
      if (i < space) SetInfo(line.rec[line.rec.GetCount() - 1].letter, CHARINFO_IN_DICTIONARY);
    }
    EXPECT_EQ(ToUtf8(MergedInFull(line.pdf, line.rec)), ToUtf8(c.merged)) << ToUtf8(c.pdf);
  }
}

// The PDF's stated word end before a raised footnote mark's word, or between words of two fonts, stands although
// the two letters differ in size, and although recognition reads the mark and the word's first letter as one letter
// after a space of its own ("1Weights" came out); but a subscript stays with its symbol; a number whose digits neither
// reading parts stays whole although the word check finds a number in its first digit. A dash that the PDF sets apart
// keeps its spaces; one that it sets close stays so.
TEST(FullMerge, StatedWordEndsStandAcrossSizesAndNumbersStayWhole) {
  StartedLibrary library;
  const MergeCase cases[] = {
      {"footnote mark before the note",
       {{u"+", 0, 8, 14, 52, true}, {u"R", 11, 22}, {u"e", 23, 32}, {u"q", 33, 42}},
       {{u"*", 0, 8, 14, 52}, {u"R", 11, 22}, {u"e", 23, 32}, {u"q", 33, 42}},
       u"+ Req"},
      // recognition takes the raised number and the capital after it for one letter, after the space before both
      {"footnote mark read into the note's capital",
       {{u"a", 0, 9, 20, 60, true}, {u"*", 9, 30}, {u"1", 30, 38, 14, 52, true}, {u"W", 40, 58}, {u"e", 59, 68}},
       {{u"a", 0, 9}, {u"*", 9, 30}, {u"W", 30, 58}, {u"e", 59, 68}},
       u"a 1 We"},
      {"words of two fonts",
       {{u"T", 0, 10, 22, 60}, {u"h", 11, 20, 22, 60, true}, {u"p", 30, 39, 18, 60}, {u"d", 40, 49, 18, 60}},
       {{u"T", 0, 10, 22, 60}, {u"b", 11, 20, 22, 60}, {u"p", 30, 39, 18, 60}, {u"d", 40, 49, 18, 60}},
       u"Th pd"},
      {"subscript of a symbol",
       {{u"R", 0, 10, 20, 60, true}, {u"a", 13, 19, 12, 64}, {u"x", 40, 50}},
       {{u"R", 0, 10, 20, 60}, {u"o", 13, 19, 12, 64}, {u"x", 40, 50}},
       u"Rax"},
      {"digits of a number",
       {{u"3", 0, 9}, {u"2", 10, 19}, {u"\u2010", 20, 26}, {u"b", 27, 36}},
       {{u"3", 0, 9}, {u"2", 10, 19}, {u"-", 20, 26}, {u"b", 27, 36}},
       u"32\u2010b"},
      // dashes that the PDF sets apart from the words beside them, which recognition reads as hyphens run on
      {"en dash set apart",
       {{u"0", 0, 9, 20, 60, true}, {u"\u2013", 18, 28, 20, 60, true}, {u"n", 37, 46}, {u"o", 47, 56}},
       {{u"0", 0, 9}, {u"*", 9, 18}, {u"-", 18, 28}, {u"n", 37, 46}, {u"o", 47, 56}},
       u"0 \u2013 no"},
      {"em dash set apart",
       {{u"_", 0, 9, 20, 60, true}, {u"\u2014", 18, 38, 20, 60, true}, {u"n", 47, 56}, {u"o", 57, 66}},
       {{u"_", 0, 9}, {u"-", 18, 38}, {u"n", 47, 56}, {u"o", 57, 66}},
       u"_ \u2014 no"},
      {"en dash between digits",
       {{u"1", 0, 9}, {u"\u2013", 9, 19}, {u"2", 19, 28}},
       {{u"1", 0, 9}, {u"-", 9, 19}, {u"2", 19, 28}},
       u"1\u20132"},
  };
  ExpectMerged(cases);
}

// A trade mark sign after a name that ends in a sign of its own ("Yahoo!") belongs to the name, where the PDF states a
// word end before the trade mark and recognition misreads a letter of the name; the signs of a font table's row, each
// a word of its own, stay apart.
TEST(FullMerge, ASignAfterANameEndingInASignStaysWithItAndAFontTablesSignsStayApart) {
  StartedLibrary library;
  const MergeCase cases[] = {
      {"name ending in a sign",
       {{u"Y", 0, 10}, {u"o", 11, 20}, {u"!", 21, 26, 20, 60, true}, {u"\u2122", 29, 41}},
       {{u"Y", 0, 10}, {u"a", 11, 20}, {u"!", 21, 26}, {u"\u2122", 29, 41}},
       u"Yo!\u2122"},
      {"name ending in a letter",
       {{u"A", 0, 10}, {u"c", 11, 20}, {u"e", 21, 30, 20, 60, true}, {u"\u2122", 33, 45}},
       {{u"A", 0, 10}, {u"o", 11, 20}, {u"e", 21, 30}, {u"\u2122", 33, 45}},
       u"Ace\u2122"},
      {"signs of a font table",
       {{u"\u00AB", 0, 10, 20, 60, true}, {u"\u2122", 16, 28, 20, 60, true}, {u"\u00A9", 34, 44}},
       {{u"\u00AB", 0, 10}, {u"\u2122", 16, 28}, {u"\u00A9", 34, 44}},
       u"\u00AB \u2122 \u00A9"},
  };
  ExpectMerged(cases);
}

// A line of a manual's typewriter code, whose letters recognition reads as noise, so that only the PDF's letters
// count there (the letters and boxes of a real page). A space that recognition reads among them does not split the
// code word whose letters the PDF sets touching, though the dictionary does not know the word: "\g neqq" came out.
// After the word, the PDF's own word end stands.
TEST(FullMerge, ARecognisedSpaceStaysOutOfACodeWordWhoseLettersThePdfSetsTouching) {
  StartedLibrary library;
  // The PDF's letters are boxes of one height, 40 wide, at these left edges.
  constexpr std::u16string_view kPdfText = u"Symbol{\\gneqq}{\\mathr";
  constexpr int kPdfLefts[] = {1848, 1887, 1926, 1965, 2005, 2044, 2083, 2122, 2162, 2201, 2240,
                               2279, 2318, 2358, 2711, 2750, 2789, 2828, 2868, 2907, 2946};
  constexpr int kWordEndAfter = 13;  // the "}" that closes the first braces
  struct Glyph {
    char16_t code;
    RECT box;
    int baseline;
    uint16_t layout;
  };
  const Glyph read_glyphs[] = {{u'L', {1770, 2028, 1840, 2048}, 2075, 0},
                               {u'a', {1851, 2027, 1905, 2048}, 2075, POS_WORD_END},
                               {u' ', {1905, 2022, 1909, 2048}, 2075, 0},
                               {u'8', {1909, 2028, 1999, 2048}, 2048, 0},
                               {u'1', {2047, 2028, 2067, 2048}, 2075, POS_WORD_END},
                               {u' ', {2067, 2022, 2096, 2048}, 2075, 0},
                               {u'P', {2096, 2022, 2144, 2048}, 2075, 0},
                               {u'\\', {2168, 2040, 2233, 2048}, 2075, POS_WORD_END},
                               {u' ', {2233, 2022, 2324, 2048}, 2048, 0},
                               {u'1', {2324, 2041, 2352, 2048}, 2075, POS_LINE_END}};
  CLetterCont store;
  CVoteRes pdf;
  CVoteRes rec;
  const auto add = [&](CVoteRes& res, const Glyph& glyph) {
    LETTER letter = MakeLetter(glyph.code);
    SetBox(letter, glyph.box);
    letter.baseLine = static_cast<uint16_t>(glyph.baseline);
    letter.textSize = 53;
    SetLayout(letter, glyph.layout);
    res.Append(letter, store, 0, 0);
  };
  for (size_t i = 0; i < kPdfText.size(); ++i) {
    const bool word_end = i == kWordEndAfter;
    const uint16_t layout = word_end ? POS_WORD_END : i + 1 == kPdfText.size() ? POS_LINE_END : 0;
    add(pdf, {kPdfText[i], {kPdfLefts[i], 1998, kPdfLefts[i] + 40, 2098}, 2075, layout});
    if (word_end) store.CreateExt(pdf[static_cast<int>(i)].letter).extFlags |= kExtPdfWordEnd;
    pdf[static_cast<int>(i)].mergeFlags |= kObjOnlyPdfBadRec;
  }
  for (const Glyph& glyph : read_glyphs) add(rec, glyph);
  EXPECT_EQ(ToUtf8(MergedInFull(pdf, rec)), "Symbol{\\gneqq} {\\mathr");
}

}  // namespace
}  // namespace velmora::test

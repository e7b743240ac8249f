#include "recognition/pdfmerge/code_matrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "recognition/pdfmerge/codeconv.h"
#include "recognition/pdfmerge/merge_model.h"
#include "support/text.h"
#include "tests/support/images.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"
#include "vote/align/vote_sync.h"
#include "vote/results/vote_result.h"

namespace velmora {
namespace {

// A font record as the PDF text extraction writes it: the name, then TAB-separated fields.
using namespace std::string_view_literals;
constexpr std::string_view kFontRecord = "Tinos\0Tinos\t1\tWinAnsiEncoding-Identity\t/ToUnicode 12 0 R\t\t\t\t\t40"sv;
constexpr std::string_view kSymbolFontRecord = "OpenSymbol\0OpenSymbol\t1\tIdentity-H\t/ToUnicode 13 0 R\t\t\t\t\t40"sv;
constexpr int kPlantedErrorEvery = 53;
constexpr uint8_t kPdfLetterError = 1;

struct Page {
  CPage image;
  CLetterCont pdf;
  CLetterCont recognised;
  std::u16string truth;  // the drawn text, letter by letter
};

constexpr int kTextSize = 36;  // pixels above the base line of 12 points at 300 dpi

// A glyph of the page: its text in the layer and in the drawing, what recognition reads, its font face, and its code
// when that is not its text.
struct Glyph {
  char16_t stated, drawn, read;
  uint16_t fontFace;
  char16_t code = 0;
};

// Adds a glyph to the text layer and to the recognised letters; `letter` holds its box and its place in the line.
void AddGlyph(Page& page, LETTER letter, const Glyph& glyph) {
  letter.code = glyph.stated;
  letter.textSize = kTextSize;
  LETTER read = letter;
  letter.uncertainty = kPdfLetterError;
  letter.fontFace = glyph.fontFace;
  page.pdf.AddChoice(letter, std::u16string(1, glyph.code != 0 ? glyph.code : glyph.stated));
  page.pdf.AddLetter(letter);
  read.code = glyph.read;
  read.charInfo = kEngineTnd << CHARINFO_MODULE_SHIFT;
  page.recognised.AddLetter(read);
  page.truth += glyph.drawn;
}

// How a page sets its prose and reads it: in capitals, and with what recognition reads for each drawn letter (the
// letter itself when none).
struct Setting {
  bool capitals = false;
  char16_t (*reading)(char16_t) = nullptr;
  std::string_view fontRecord = kFontRecord;
};

// Draws prose and makes its text layer, whose codes show the drawn letters and whose text maps each code through
// `mapping`, and its recognition, which reads the letters right but for a planted error now and then. With
// `bullet_read_as`, the first lines are the items of a list: each opens with a bullet drawn as a round dot, a glyph of
// a font of its own whose text is a private-use code, which recognition reads as that character.
std::unique_ptr<Page> MakePage(char16_t (*mapping)(char16_t), const std::string& face = "LiberationSerif-Regular",
                               char16_t bullet_read_as = 0, Setting setting = {}) {
  constexpr int kItems = 3, kBulletLeft = 100, kBulletRadius = 9, kBulletWidth = 24;
  constexpr char16_t kPrivateBullet = u'\uF095';
  test::PagePainter painter(2480, 1400, 300);
  std::string prose = test::Prose(220, 5);
  if (setting.capitals) std::ranges::transform(prose, prose.begin(), [](char c) { return AsciiUpper(c); });
  painter.Paragraph({200, 100, 2380, 1300}, prose, {.font = face, .points = 12});
  auto made = std::make_unique<Page>();
  Page& page = *made;
  LETTER font{}, symbols{};
  page.pdf.AddFontFace(font, setting.fontRecord, false);
  page.pdf.AddFontFace(symbols, kSymbolFontRecord, false);
  const auto& words = painter.Words();
  for (size_t w = 0; w < words.size(); ++w) {
    const test::DrawnWord& word = words[w];
    if (bullet_read_as != 0 && word.line < kItems && (w == 0 || words[w - 1].line != word.line)) {
      const POINT centre{kBulletLeft + kBulletWidth / 2, word.baseline - kTextSize / 2};
      for (int y = centre.y - kBulletRadius; y <= centre.y + kBulletRadius; ++y) {
        for (int x = centre.x - kBulletRadius; x <= centre.x + kBulletRadius; ++x) {
          const int dx = x - centre.x, dy = y - centre.y;
          if (dx * dx + dy * dy <= kBulletRadius * kBulletRadius) painter.Pixels().At(x, y) = 0;
        }
      }
      LETTER bullet = MakeLetter(kPrivateBullet);
      SetBox(bullet, {kBulletLeft, word.baseline - kTextSize, kBulletLeft + kBulletWidth, word.baseline + 8});
      bullet.baseLine = static_cast<uint16_t>(word.baseline);
      bullet.layout = POS_WORD_END;
      AddGlyph(page, bullet, {kPrivateBullet, u'\u2022', bullet_read_as, symbols.fontFace});
    }
    const bool lineEnds = w + 1 == words.size() || words[w + 1].line != word.line;
    for (size_t k = 0; k < word.letters.size(); ++k) {
      const char16_t drawn = static_cast<char16_t>(word.text[k]);
      LETTER letter = MakeLetter(drawn);
      SetBox(letter, word.letters[k]);
      letter.baseLine = static_cast<uint16_t>(word.baseline);
      if (k + 1 == word.letters.size()) letter.layout = lineEnds ? POS_LINE_END : POS_WORD_END;
      const char16_t seen = setting.reading ? setting.reading(drawn) : drawn;
      const char16_t read = page.truth.size() % kPlantedErrorEvery == 7 ? u'#' : seen;
      AddGlyph(page, letter, {mapping(drawn), drawn, read, font.fontFace});
    }
  }
  page.image.Attach(II_OCR, test::ToImage(painter.Pixels()));
  page.pdf.CreateExts();
  return made;
}

char16_t Intact(char16_t c) { return c; }
// A ToUnicode map whose entries for the small letters were permuted.
char16_t Permuted(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(u'a' + (c - u'a' + 7) % 26) : c; }

// The text layer of a drawn page and its reading, synchronised with their differences, before any code analysis.
struct Synchronised {
  CVoteRes pdf;
  CVoteRes recognised;
  std::unique_ptr<CVoteSync> sync = std::make_unique<CVoteSync>();
};

std::unique_ptr<Synchronised> Synchronise(Page& page) {
  auto made = std::make_unique<Synchronised>();
  made->pdf.readLetters(page.pdf);
  made->pdf.SetPage(&page.image);
  made->recognised.readLetters(page.recognised);
  made->sync->Syncronize(&made->pdf, &made->recognised);
  made->sync->Differ();
  return made;
}

// Synchronises the text layer with its reading and runs the code analysis over both; gives the synchronisation that
// the analysis leaves.
std::unique_ptr<CVoteSync> AnalyseCodes(CVoteRes& pdf, CVoteRes& recognised) {
  auto owned = std::make_unique<CVoteSync>();
  owned->Syncronize(&pdf, &recognised);
  owned->Differ();
  CVoteSync* sync = owned.release();
  EXPECT_TRUE(run_code_matrix(nullptr, &sync, pdf, MergeModeOf(false, 301, kPdfAlwaysRecognize)));
  return std::unique_ptr<CVoteSync>(sync);
}

// The share of letters whose text is the drawn letter after the code analysis.
double RightAfterAnalysis(Page& page, std::u16string* text = nullptr, uint16_t* style = nullptr) {
  CVoteRes pdf;
  CVoteRes recognised;
  pdf.readLetters(page.pdf);
  pdf.SetPage(&page.image);
  recognised.readLetters(page.recognised);
  AnalyseCodes(pdf, recognised);
  int right = 0;
  const int count = std::min<int>(pdf.GetCount(), static_cast<int>(page.truth.size()));
  for (int i = 0; i < count; ++i) {
    const std::u16string_view own = pdf.GetObjText(i);
    right += own.size() == 1 && own[0] == page.truth[static_cast<size_t>(i)];
    if (text) *text += own;
  }
  if (style && count > 0) *style = pdf[0].letter.style;
  return page.truth.empty() ? 0 : static_cast<double>(right) / static_cast<double>(page.truth.size());
}

class CodeMatrix : public testing::Test {
 protected:
  test::StartedLibrary library;
};

// A ToUnicode map that names Cyrillic letters for the drawn Latin small letters, none of them its letter's look-alike.
char16_t CyrillicForLatin(char16_t c) {
  constexpr int kShift = 3;
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(u'\u0430' + (c - u'a' + kShift)) : c;
}

// Whether the codes' Unicode map is shuffled within the Latin letters or names another alphabet for them, every code
// takes its reading: the words of the text layer go over to the drawn alphabet whole.
TEST_F(CodeMatrix, PermutedToUnicodeMapIsCorrectedFromRecognition) {
  using Mapping = char16_t (*)(char16_t);
  const std::pair<const char*, Mapping> kMaps[] = {{"permuted", Permuted}, {"Cyrillic", CyrillicForLatin}};
  for (const auto& [name, mapping] : kMaps) {
    const auto page = MakePage(mapping);
    const double right = RightAfterAnalysis(*page);
    RecordProperty(name, std::to_string(right));
    std::printf("%s map: %.2f %% of %zu letters right\n", name, 100 * right, page->truth.size());
    EXPECT_GE(right, 0.95) << name;
  }
}

// What recognition reads of the text layer's letters says something of the font's Unicode map only where the drawing
// does not come from that map. A composite font that the PDF names without its program is drawn by a stand-in face,
// from the characters of the map itself: the map stands against any reading. A simple font without its program is
// drawn by the glyph names of its encoding, and Type 3 glyphs by the font's own procedures: their readings show the
// map wrong.
TEST_F(CodeMatrix, ReadingsOfAFontDrawnByAStandInLeaveItsMapAsItIs) {
  const struct {
    std::string_view record;
    bool mapStands;
  } kFonts[] = {
      {kFontRecord, false},
      {"Junicode\0Junicode\t0\tCID-CID\tx-x/ToUnicode\t/ToUnicode 1\t1\t0\t2\t48"sv, true},
      {"Times\0Times\t0\tBase-Base\tx-x/ToUnicode\t/ToUnicode 1\t1\t0\t2\t48"sv, false},
      {"T3\0T3\t0\tType 3-Type 3\tx-x/ToUnicode\t/ToUnicode 1\t1\t0\t2\t48"sv, false},
  };
  for (const auto& font : kFonts) {
    const auto page = MakePage(Permuted, "LiberationSerif-Regular", 0, {.fontRecord = font.record});
    const double right = RightAfterAnalysis(*page);
    if (font.mapStands) {
      EXPECT_LT(right, 0.5) << font.record;
    } else {
      EXPECT_GE(right, 0.95) << font.record;
    }
  }
}

char16_t SmallLetterOf(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// Capitals that the recogniser reads as their small letters, as it does from the line's size beside larger glyphs,
// keep the text layer's capitals: their ink stands as high as capitals do, so the readings show no Unicode map that
// names capitals for small letters, and the case of letters whose shapes do not tell it goes with them.
TEST_F(CodeMatrix, CapitalsReadAsSmallLettersKeepTheirText) {
  for (const char* face : {"LiberationSerif-Regular", "LiberationSans-Regular"}) {
    const auto page = MakePage(Intact, face, 0, {.capitals = true, .reading = SmallLetterOf});
    std::u16string text;
    const double right = RightAfterAnalysis(*page, &text);
    EXPECT_GE(right, 0.95) << face << ": " << ToUtf8(text.substr(0, 120));
  }
}

// The word merge after the analysis takes the synchronisation's differences for what still differs: letters whose
// codes took recognition's reading no longer differ from it.
TEST_F(CodeMatrix, RewrittenLettersNoLongerDifferFromTheirReading) {
  const auto page = MakePage(Permuted);
  const auto synced = Synchronise(*page);
  const CVoteRes& pdf = synced->pdf;
  const CVoteRes& recognised = synced->recognised;
  CVoteSync* sync = synced->sync.release();
  ASSERT_TRUE(run_code_matrix(nullptr, &sync, synced->pdf, MergeModeOf(false, 301, kPdfAlwaysRecognize)));
  synced->sync.reset(sync);
  int alike = 0;
  int stillDiffering = 0;
  for (int i = 0; i < pdf.GetCount(); ++i) {
    const auto partners = sync->GetLinksA()->Partners(i);
    if (partners.size() != 1 || pdf.GetObjText(i) != recognised.GetObjText(partners.front())) continue;
    ++alike;
    stillDiffering += (sync->GetLinksA()->Flags(i) & DIFF_TEXT) != 0;
  }
  EXPECT_GT(alike, static_cast<int>(page->truth.size()) / 2);
  EXPECT_EQ(stillDiffering, 0);
}

TEST_F(CodeMatrix, IntactTextLayerStaysAndOutweighsRecognitionErrors) {
  const auto page = MakePage(Intact);
  std::u16string text;
  EXPECT_EQ(RightAfterAnalysis(*page, &text), 1.0);
  EXPECT_EQ(text, page->truth);
}

// A list's bullet whose text is a private-use code, drawn as a round dot, reads as the bullet, whether recognition
// took the dot for a letter or for a sign.
TEST_F(CodeMatrix, PrivateUseBulletsDrawnAsDotsReadAsBullets) {
  for (const char16_t reading : {u'e', u'*', u'o'}) {
    const auto page = MakePage(Intact, "LiberationSerif-Regular", reading);
    std::u16string text;
    EXPECT_EQ(RightAfterAnalysis(*page, &text), 1.0) << static_cast<char>(reading);
    EXPECT_EQ(text, page->truth);
  }
}

// A font without a Unicode table for some glyphs, as a TeX font gives its ligatures and quotes: their text is the
// glyph code, a control unit, however well the rest of the font agrees with recognition.
char16_t WithoutTextForSome(char16_t c) {
  return c == u'f' || c == u'y' ? static_cast<char16_t>(0x1B + (c == u'y')) : c;
}

TEST_F(CodeMatrix, GlyphsWhoseTextIsAControlUnitTakeTheirReading) {
  const auto page = MakePage(WithoutTextForSome);
  ASSERT_NE(page->truth.find(u'f'), std::u16string::npos);
  std::u16string text;
  EXPECT_EQ(RightAfterAnalysis(*page, &text), 1.0);
  EXPECT_EQ(text, page->truth);
}

// A capital that recognition reads as its own small letter, as it reads the case of a word it knows (the lowered
// "E" of TeX's name read "TeX" where the page sets "TEX"), keeps the text layer's capital.
TEST_F(CodeMatrix, ACapitalReadAsItsSmallLetterKeepsItsCase) {
  const auto page = MakePage(Intact);
  int misread = 0;
  for (int i = 0; i < page->recognised.Count(); ++i) {
    if (page->recognised[i].code != u'T') continue;
    page->recognised[i].code = u't';
    ++misread;
  }
  ASSERT_GE(misread, 3);
  std::u16string text;
  EXPECT_EQ(RightAfterAnalysis(*page, &text), 1.0);
  EXPECT_EQ(text, page->truth);
}

// Full-width punctuation of a CJK text layer, read by recognition as its ASCII form: the PDF's characters stay.
char16_t FullWidthPunctuation(char16_t c) {
  constexpr char16_t kFullWidthOffset = 0xFEE0;
  return c == u',' || c == u'.' ? static_cast<char16_t>(c + kFullWidthOffset) : c;
}

TEST_F(CodeMatrix, FullWidthPunctuationOfTheTextLayerStays) {
  const auto page = MakePage(FullWidthPunctuation);
  std::u16string expected;
  for (const char16_t c : page->truth) expected += FullWidthPunctuation(c);
  ASSERT_NE(expected, page->truth);
  std::u16string text;
  RightAfterAnalysis(*page, &text);
  EXPECT_EQ(text, expected);
}

// A text layer in ideographs, or in Thai, over a page whose languages hold none that writes that script: what
// recognition reads there in Latin letters says nothing about the text layer's letters, which stay (a loopless Thai
// face had its letters read as "u", "a" and "n", and lost them to those readings). With a language of the script among
// the page's, recognition judges the text layer as any other.
char16_t Ideographs(char16_t c) {
  constexpr char16_t kFirstIdeograph = 0x4E00;
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(kFirstIdeograph + (c - u'a')) : c;
}
char16_t ThaiConsonants(char16_t c) {
  constexpr char16_t kKoKai = 0x0E01;
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(kKoKai + (c - u'a')) : c;
}

TEST_F(CodeMatrix, TextInAScriptThatNoLanguageOfThePageWritesStays) {
  const struct {
    const char* name;
    char16_t (*mapping)(char16_t);
    int language;
  } kScripts[] = {{"ideographs", Ideographs, LANG_CHS}, {"Thai", ThaiConsonants, LANG_THA}};
  for (const auto& script : kScripts) {
    for (const bool readInScript : {false, true}) {
      SCOPED_TRACE(testing::Message() << script.name << (readInScript ? " read in its language" : " read in English"));
      const auto page = MakePage(script.mapping);
      page->image.ChrStrucInit();
      for (int language = 0; language < LANG_SIZE; ++language) page->image.GetEnabledLanguages()[language] = 0;
      page->image.GetEnabledLanguages()[LANG_ENG] = 1;
      page->image.GetEnabledLanguages()[script.language] = readInScript;
      std::u16string expected;
      for (const char16_t c : page->truth) expected += script.mapping(c);
      std::u16string text;
      const double right = RightAfterAnalysis(*page, &text);
      if (readInScript) {
        EXPECT_GE(right, 0.95);
      } else {
        EXPECT_EQ(text, expected);
      }
    }
  }
}

// The letters of the page image tell the serif face of the PDF font, which its letters then carry.
TEST_F(CodeMatrix, FaceOfTheFontFromItsLetterImages) {
  for (const auto& [face, expected] :
       {std::pair{"LiberationSerif-Regular", STY_SERIF}, std::pair{"LiberationSans-Regular", STY_SANS_SERIF}}) {
    const auto page = MakePage(Intact, face);
    uint16_t style = 0;
    RightAfterAnalysis(*page, nullptr, &style);
    EXPECT_EQ(style & STY_SERIF_MASK, expected) << face;
  }
}

// Two glyphs of the text layer that recognition read as one character, and what the code analysis leaves.
struct JoinedGlyphs {
  std::u16string word;     // the glyphs before the pair, each read alike
  char16_t first, second;  // the pair, the second drawn `second_top` and `second_height` high
  int second_top, second_height;
  int first_width;          // where the pair stands side by side, the first glyph's width; 0 where both fill the cell
  char16_t read;            // recognition's one character over both
  std::u16string expected;  // the text after the analysis
  int expected_count;       // the letters after it
};

class JoinedGlyphsRead : public testing::TestWithParam<JoinedGlyphs> {
 protected:
  test::StartedLibrary library;
};

// A base letter with its accent drawn apart becomes the accented letter; a sign that the character table builds of
// parts, such as a per cent sign read over the "1*" of "0.1*cos", is no accented letter, and neither is the letter of
// another base that recognition reads over two letters of a word (a Greek page's reading takes the "id" of a Latin word
// for an "ά"): the text layer stays.
TEST_P(JoinedGlyphsRead, OneLetterOnlyForABaseLetterAndItsAccent) {
  const JoinedGlyphs& c = GetParam();
  CLetterCont pdfLetters;
  CLetterCont recLetters;
  LETTER font{};
  pdfLetters.AddFontFace(font, kFontRecord, false);
  const auto letter = [](char16_t code, int left, int top, int width, int height) {
    LETTER made = MakeLetter(code);
    made.left = static_cast<uint16_t>(left);
    made.top = static_cast<uint16_t>(top);
    made.width = static_cast<uint16_t>(width);
    made.height = static_cast<uint16_t>(height);
    made.baseLine = 140;
    made.textSize = 36;
    return made;
  };
  const auto addPdf = [&](LETTER pdf, char16_t code) {
    pdf.uncertainty = kPdfLetterError;
    pdf.fontFace = font.fontFace;
    pdfLetters.AddChoice(pdf, std::u16string(1, code));
    pdfLetters.AddLetter(pdf);
  };
  for (size_t k = 0; k < c.word.size(); ++k) {
    LETTER pdf = letter(c.word[k], 100 + 30 * static_cast<int>(k), 110, 26, 30);
    recLetters.AddLetter(pdf);
    addPdf(pdf, c.word[k]);
  }
  const int pairLeft = 100 + 30 * static_cast<int>(c.word.size());
  constexpr int kCell = 26;
  const int secondLeft = c.first_width ? pairLeft + c.first_width + 1 : pairLeft;
  addPdf(letter(c.first, pairLeft, 110, c.first_width ? c.first_width : kCell, 30), c.first);
  addPdf(letter(c.second, secondLeft, c.second_top, pairLeft + kCell - secondLeft, c.second_height), c.second);
  pdfLetters.CreateExts();
  const int top = std::min(110, c.second_top);
  LETTER joined = letter(c.read, pairLeft, top, 26, 140 - top);
  joined.layout = POS_LINE_END;
  recLetters.AddLetter(joined);
  CVoteRes pdf;
  CVoteRes recognised;
  pdf.readLetters(pdfLetters);
  recognised.readLetters(recLetters);
  const std::unique_ptr<CVoteSync> sync = AnalyseCodes(pdf, recognised);
  EXPECT_EQ(pdf.GetRunText(0, pdf.GetCount()), c.expected);
  ASSERT_EQ(pdf.GetCount(), c.expected_count);
  if (c.expected_count == static_cast<int>(c.word.size()) + 1) {
    EXPECT_EQ(pdf[c.expected_count - 1].Top(), top);
    EXPECT_EQ(pdf[c.expected_count - 1].Height(), 140 - top);
  }
  EXPECT_EQ(sync->GetA(), &pdf);
}

INSTANTIATE_TEST_SUITE_P(CodeMatrix, JoinedGlyphsRead,
                         testing::Values(JoinedGlyphs{u"caf", u'e', u'\u00B4', 96, 10, 0, u'\u00E9', u"caf\u00E9", 4},
                                         JoinedGlyphs{u"0.", u'1', u'*', 110, 14, 0, u'%', u"0.1*", 4},
                                         JoinedGlyphs{u"Hey", u'l', u'.', 130, 10, 0, u'!', u"Heyl.", 5},
                                         JoinedGlyphs{u"caf", u'i', u'd', 110, 30, 12, u'\u03AC', u"cafid", 5}));

// A line of PDF letters and its reading, which `read_as` may change letter by letter, after the word check.
struct CheckedLine {
  CVoteRes pdf;
  CVoteRes recognised;
};
std::unique_ptr<CheckedLine> CheckWords(std::u16string_view text, void (*read_as)(LETTER&)) {
  CLetterCont stated;
  CLetterCont read;
  int left = 20;
  for (const char16_t c : text) {
    LETTER letter = MakeLetter(c);
    SetBox(letter, {left, 40, left + 10, 60});
    letter.baseLine = 60;
    letter.textSize = 20;
    left += 12;
    LETTER reading = letter;
    read_as(reading);
    stated.AddLetter(letter);
    read.AddLetter(reading);
  }
  stated.CreateExts();
  auto line = std::make_unique<CheckedLine>();
  line->pdf.readLetters(stated);
  line->recognised.readLetters(read);
  auto sync = std::make_unique<CVoteSync>();
  sync->Syncronize(&line->pdf, &line->recognised);
  sync->Differ();
  CVoteSync* holder = sync.get();
  {
    codeconv context(line->pdf, &holder, MergeModeOf(false, 301, kPdfAlwaysRecognize));
    context.check_pdf_words(0, line->pdf.GetCount());
  }
  return line;
}

// A word whose letters differ from the reading marks its font style; the next word in that style is confirmed when
// recognition confirmed its partner, and the mark is spent on it.
TEST_F(CodeMatrix, AFontStyleWithDifferencesLetsTheNextWordTakeRecognitionsConfirmation) {
  const auto line = CheckWords(u"abc xyz pqr", [](LETTER& reading) {
    if (reading.code != u' ') reading.charInfo |= CHARINFO_IN_DICTIONARY;
    if (reading.code == u'c') reading.code = u'd';
  });
  const CVoteRes& pdf = line->pdf;
  const auto confirmed = [&](int i) { return (pdf[i].letter.charInfo & CHARINFO_IN_DICTIONARY) != 0; };
  EXPECT_FALSE(confirmed(0));  // the differing word itself
  EXPECT_TRUE(confirmed(4) && confirmed(5) && confirmed(6));
  EXPECT_FALSE(confirmed(8));  // equal to its reading, and the mark was spent
}

// A PDF word that recognition read alike settles the reading: its letters lose their doubt and their other
// readings; a word read otherwise keeps both.
TEST_F(CodeMatrix, AWordReadAlikeLosesItsDoubtAndAlternatives) {
  const auto line = CheckWords(u"abc xyz", [](LETTER& reading) {
    if (reading.code == u'x') reading.code = u'k';
    reading.uncertainty = 40;
    reading.cntChoices = 2;
  });
  const CVoteRes& recognised = line->recognised;
  for (const int r : {0, 1, 2}) {
    EXPECT_EQ(recognised[r].letter.uncertainty, 0) << r;
    EXPECT_EQ(recognised[r].letter.cntChoices, 0) << r;
  }
  EXPECT_EQ(recognised[4].letter.uncertainty, 40);
  EXPECT_EQ(recognised[4].letter.cntChoices, 2);
}

// TeX's notation of a character by its code, "^^c1", in a typewriter face: the recogniser reads each pair of
// circumflexes as one double quote over the first of them, and the second goes unread. The font's circumflex stays,
// however often the page sets the pair; a circumflex that stands alone and is read so is the recogniser's to correct.
TEST_F(CodeMatrix, CircumflexPairsReadAsADoubleQuoteKeepTheirText) {
  for (const bool paired : {true, false}) {
    const std::u16string line = paired ? u"mubyte ^^c1 ^^e1 ^^c3 ^^a1 endmubyte" : u"mubyte ^c1 ^e1 ^c3 ^a1 endmubyte";
    CLetterCont pdfLetters;
    CLetterCont recLetters;
    LETTER font{};
    pdfLetters.AddFontFace(font, kFontRecord, false);
    constexpr int kLines = 4, kPitch = 30, kLineSpacing = 50;
    for (int row = 0; row < kLines; ++row) {
      for (size_t k = 0; k < line.size(); ++k) {
        LETTER letter = MakeLetter(line[k]);
        const int left = 100 + kPitch * static_cast<int>(k), top = 110 + kLineSpacing * row;
        SetBox(letter, {left, top, left + kPitch - 4, top + 30});
        letter.baseLine = static_cast<uint16_t>(top + 30);
        letter.textSize = 36;
        if (k + 1 == line.size()) letter.layout = POS_LINE_END;
        const bool circumflex = line[k] == u'^';
        const bool second = circumflex && k > 0 && line[k - 1] == u'^';
        LETTER read = letter;
        read.code = circumflex ? u'\u201C' : line[k];
        read.charInfo = kEngineTnd << CHARINFO_MODULE_SHIFT;
        if (!second) recLetters.AddLetter(read);
        letter.uncertainty = kPdfLetterError;
        letter.fontFace = font.fontFace;
        pdfLetters.AddChoice(letter, std::u16string(1, line[k]));
        pdfLetters.AddLetter(letter);
      }
    }
    pdfLetters.CreateExts();
    // The words around the pairs agree with their readings, as a manual's do.
    for (LETTEREXT& ext : pdfLetters.Exts()) ext.extFlags |= kExtAgreementSeen;
    CVoteRes pdf;
    CVoteRes recognised;
    pdf.readLetters(pdfLetters);
    recognised.readLetters(recLetters);
    AnalyseCodes(pdf, recognised);
    const std::u16string text(pdf.GetRunText(0, pdf.GetCount()));
    EXPECT_EQ(text.find(u'\u201C') == std::u16string::npos, paired) << ToUtf8(text);
  }
}

// How a face sets a small letter of the prose: the glyph's code, what recognition reads there, and the text that the
// text layer gives for it, the small letter unless set.
struct SetAs {
  char16_t code, read;
  char16_t stated = 0;
};
constexpr char16_t kSecondCodes = 0x80;  // apart from the letters' own codes, in other buckets of the matrix

// Draws prose and makes its text layer and recognition, with each small letter of each word set as `set` chooses.
std::unique_ptr<Page> MakeCodedPage(SetAs (*set)(char16_t letter, size_t word)) {
  test::PagePainter painter(2480, 1400, 300);
  painter.Paragraph({200, 100, 2380, 1300}, test::Prose(220, 5), {.font = "LiberationSerif-Regular", .points = 12});
  auto made = std::make_unique<Page>();
  LETTER font{};
  made->pdf.AddFontFace(font, kFontRecord, false);
  const auto& words = painter.Words();
  for (size_t w = 0; w < words.size(); ++w) {
    const test::DrawnWord& word = words[w];
    const bool lineEnds = w + 1 == words.size() || words[w + 1].line != word.line;
    for (size_t k = 0; k < word.letters.size(); ++k) {
      const char16_t drawn = static_cast<char16_t>(word.text[k]);
      LETTER letter = MakeLetter(drawn);
      SetBox(letter, word.letters[k]);
      letter.baseLine = static_cast<uint16_t>(word.baseline);
      if (k + 1 == word.letters.size()) letter.layout = lineEnds ? POS_LINE_END : POS_WORD_END;
      const SetAs as = drawn >= u'a' && drawn <= u'z' ? set(drawn, w) : SetAs{drawn, drawn};
      AddGlyph(*made, letter, {as.stated ? as.stated : drawn, drawn, as.read, font.fontFace, as.code});
    }
  }
  made->image.Attach(II_OCR, test::ToImage(painter.Pixels()));
  made->pdf.CreateExts();
  return made;
}

// A face with small capitals sets every third word in them: their codes give the small letters, which recognition
// reads as capitals.
SetAs SmallCapitalsNowAndThen(char16_t letter, size_t word) {
  if (word % 3 != 0) return {letter, letter};
  return {static_cast<char16_t>(letter + kSecondCodes), static_cast<char16_t>(letter - u'a' + u'A')};
}
// A face whose map gives its small capitals as capitals sets every third word in them, which recognition reads as the
// small letters they look like, and the words after them in full capitals.
SetAs SmallCapitalsStatedAsCapitals(char16_t letter, size_t word) {
  const auto capital = static_cast<char16_t>(letter - u'a' + u'A');
  if (word % 3 == 0) return {static_cast<char16_t>(letter + kSecondCodes), letter, capital};
  if (word % 3 == 1) return {capital, capital, capital};
  return {letter, letter};
}
// A face made by recognition from a scan numbers two copies of each letter's shape apart, read alike.
SetAs TwoCopiesOfEachShape(char16_t letter, size_t word) {
  return {static_cast<char16_t>(word % 2 == 0 ? letter : letter + kSecondCodes), letter};
}

// Two codes that give one text are a sign of a face made by recognition, whose text is a guess, only when recognition
// reads them alike: a face's small capitals beside its small letters or its capitals, whichever case its map gives
// them, are glyphs of their own, and the face is not
// taken for one whose every letter must give way to recognition.
TEST_F(CodeMatrix, SmallCapitalsBesideTheirLettersAreNoSignOfAFaceMadeByRecognition) {
  const struct {
    const char* name;
    SetAs (*set)(char16_t, size_t);
    bool made_by_recognition;
  } kFaces[] = {{"small capitals", SmallCapitalsNowAndThen, false},
                {"small capitals stated as capitals", SmallCapitalsStatedAsCapitals, false},
                {"made by recognition", TwoCopiesOfEachShape, true}};
  for (const auto& [name, set, made_by_recognition] : kFaces) {
    const auto page = MakeCodedPage(set);
    const auto synced = Synchronise(*page);
    CVoteSync* held = synced->sync.get();
    codeconv context(synced->pdf, &held, MergeModeOf(false, 301, kPdfAlwaysRecognize));
    context.confirm_same_runs();
    context.build_matrix();
    context.count_font_char_codes_status();
    context.set_font_status();
    ASSERT_EQ(context.Fonts().size(), 1) << name;
    EXPECT_EQ(context.Fonts()[0].status == kFontClearScan, made_by_recognition) << name;
  }
}

TEST_F(CodeMatrix, EmptyPdfResultBuildsNothing) {
  CVoteRes pdf;
  CVoteSync* none = nullptr;
  EXPECT_TRUE(run_code_matrix(nullptr, &none, pdf, MergeModeOf(false, 301, kPdfAlwaysRecognize)));
  EXPECT_EQ(pdf.GetCount(), 0);
}

// A font's private-use glyphs are read as Hong Kong characters only beside Han characters of the same font: kana,
// Hangul and Thai fonts use the area for variants of their own letters.
TEST_F(CodeMatrix, PrivateUseGlyphsCountAsHongKongCharactersOnlyBesideHan) {
  constexpr char16_t kHongKongGlyph = u'\uE001';
  const struct {
    char16_t beside;
    bool hong_kong;
  } kCases[] = {{u'\u4E2D', true}, {u'\u3042', false}, {u'\uAC00', false}, {u'\u0E01', false}, {u'a', false}};
  for (const auto& [beside, hong_kong] : kCases) {
    CLetterCont letters;
    LETTER font{};
    letters.AddFontFace(font, kFontRecord, false);
    uint16_t left = 100;
    for (const char16_t code : {kHongKongGlyph, beside}) {
      LETTER letter = MakeLetter(code);
      letter.left = left;
      left += 40;
      letter.top = 100;
      letter.baseLine = 130;
      letter.width = letter.height = 30;
      letter.textSize = 30;
      letter.fontFace = font.fontFace;
      letter.uncertainty = kPdfLetterError;
      letters.AddChoice(letter, std::u16string(1, code));
      letters.AddLetter(letter);
    }
    letters.CreateExts();
    CVoteRes pdf;
    pdf.readLetters(letters);
    codeconv context(pdf, nullptr, MergeModeOf(false, 301, kPdfAlwaysRecognize));
    context.make_font_rows();
    context.count_font_char_codes_status();
    ASSERT_EQ(context.Fonts().size(), 1);
    EXPECT_EQ(context.Fonts()[0].Hkscs(), hong_kong) << std::hex << int{beside};
    // A page read from its text layer alone, correcting wrong codes: the glyph takes its Hong Kong character.
    CVoteRes alone;
    alone.readLetters(letters);
    CVoteSync* none = nullptr;
    ASSERT_TRUE(run_code_matrix(nullptr, &none, alone, MergeModeOf(false, 301 | CHG_WRONGCHARS, kPdfAlwaysRecognize)));
    EXPECT_EQ(alone.GetObjText(0) != std::u16string_view(&kHongKongGlyph, 1), hong_kong) << std::hex << int{beside};
  }
}

}  // namespace
}  // namespace velmora

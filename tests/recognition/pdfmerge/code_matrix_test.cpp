#include "recognition/pdfmerge/code_matrix.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "recognition/pdfmerge/merge_model.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"
#include "vote/align/vote_sync.h"
#include "vote/results/vote_result.h"

namespace velmora {
namespace {

// A font record as the PDF text extraction writes it: the name, then TAB-separated fields.
constexpr std::string_view kFontRecord = "Tinos\0Tinos\t1\tWinAnsiEncoding-Identity\t/ToUnicode 12 0 R\t\t\t\t\t40";
constexpr int kPlantedErrorEvery = 53;
constexpr uint8_t kPdfLetterError = 1;

struct Page {
  CLetterCont pdf;
  CLetterCont recognised;
  std::u16string truth;  // the drawn text, letter by letter
};

// Draws prose and makes its text layer, whose codes show the drawn letters and whose text maps each code through
// `mapping`, and its recognition, which reads the letters right but for a planted error now and then.
Page MakePage(char16_t (*mapping)(char16_t)) {
  test::PagePainter painter(2480, 1400, 300);
  painter.Paragraph({100, 100, 2380, 1300}, test::Prose(220, 5), {.font = "LiberationSerif-Regular", .points = 12});
  Page page;
  LETTER font{};
  page.pdf.AddFontFace(font, kFontRecord, false);
  const auto& words = painter.Words();
  for (size_t w = 0; w < words.size(); ++w) {
    const test::DrawnWord& word = words[w];
    const bool lineEnds = w + 1 == words.size() || words[w + 1].line != word.line;
    for (size_t k = 0; k < word.letters.size(); ++k) {
      const char16_t drawn = static_cast<char16_t>(word.text[k]);
      LETTER letter = MakeLetter(mapping(drawn));
      const RECT& box = word.letters[k];
      letter.left = static_cast<uint16_t>(box.left);
      letter.top = static_cast<uint16_t>(box.top);
      letter.width = static_cast<uint16_t>(box.right - box.left);
      letter.height = static_cast<uint16_t>(box.bottom - box.top);
      letter.baseLine = static_cast<uint16_t>(word.baseline);
      letter.textSize = 36;
      if (k + 1 == word.letters.size()) letter.layout = lineEnds ? POS_LINE_END : POS_WORD_END;
      LETTER read = letter;
      letter.uncertainty = kPdfLetterError;
      letter.fontFace = font.fontFace;
      page.pdf.AddChoice(letter, std::u16string(1, drawn));
      page.pdf.AddLetter(letter);
      read.code = page.truth.size() % kPlantedErrorEvery == 7 ? u'#' : drawn;
      read.charInfo = kEngineTnd << CHARINFO_MODULE_SHIFT;
      page.recognised.AddLetter(read);
      page.truth += drawn;
    }
  }
  page.pdf.CreateExts();
  return page;
}

char16_t Intact(char16_t c) { return c; }
// A ToUnicode map whose entries for the small letters were permuted.
char16_t Permuted(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(u'a' + (c - u'a' + 7) % 26) : c; }

// The share of letters whose text is the drawn letter after the code analysis.
double RightAfterAnalysis(Page& page, std::u16string* text = nullptr) {
  CVoteRes pdf;
  CVoteRes recognised;
  pdf.readLetters(page.pdf);
  recognised.readLetters(page.recognised);
  auto owned = std::make_unique<CVoteSync>();
  owned->Syncronize(&pdf, &recognised);
  owned->Differ();
  CVoteSync* sync = owned.release();
  EXPECT_TRUE(run_code_matrix(nullptr, &sync, pdf, MergeModeOf(false, 301, kPdfAlwaysRecognize)));
  delete sync;
  int right = 0;
  const int count = std::min<int>(pdf.GetCount(), static_cast<int>(page.truth.size()));
  for (int i = 0; i < count; ++i) {
    const std::u16string_view own = pdf.GetObjText(i);
    right += own.size() == 1 && own[0] == page.truth[static_cast<size_t>(i)];
    if (text) *text += own;
  }
  return page.truth.empty() ? 0 : static_cast<double>(right) / static_cast<double>(page.truth.size());
}

class CodeMatrix : public testing::Test {
 protected:
  test::StartedLibrary library;
};

TEST_F(CodeMatrix, PermutedToUnicodeMapIsCorrectedFromRecognition) {
  Page page = MakePage(Permuted);
  const double right = RightAfterAnalysis(page);
  RecordProperty("right", std::to_string(right));
  std::printf("permuted map: %.2f %% right\n", 100 * right);
  EXPECT_GE(right, 0.95);
}

TEST_F(CodeMatrix, IntactTextLayerStaysAndOutweighsRecognitionErrors) {
  Page page = MakePage(Intact);
  std::u16string text;
  EXPECT_EQ(RightAfterAnalysis(page, &text), 1.0);
  EXPECT_EQ(text, page.truth);
}

// A base letter with its accent drawn as a glyph of its own, read as one accented letter, becomes that letter.
TEST_F(CodeMatrix, BaseAndAccentGlyphsBecomeOneLetter) {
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
  const std::u16string word = u"caf";
  for (size_t k = 0; k < word.size(); ++k) {
    LETTER pdf = letter(word[k], 100 + 30 * static_cast<int>(k), 110, 26, 30);
    recLetters.AddLetter(pdf);
    pdf.uncertainty = kPdfLetterError;
    pdf.fontFace = font.fontFace;
    pdfLetters.AddChoice(pdf, std::u16string(1, word[k]));
    pdfLetters.AddLetter(pdf);
  }
  for (const auto& [code, top, height] : {std::tuple{u'e', 110, 30}, std::tuple{u'\u00B4', 96, 10}}) {
    LETTER pdf = letter(code, 190, top, 26, height);
    pdf.uncertainty = kPdfLetterError;
    pdf.fontFace = font.fontFace;
    pdfLetters.AddChoice(pdf, std::u16string(1, code));
    pdfLetters.AddLetter(pdf);
  }
  pdfLetters.CreateExts();
  LETTER accented = letter(u'\u00E9', 190, 96, 26, 44);
  accented.layout = POS_LINE_END;
  recLetters.AddLetter(accented);
  CVoteRes pdf;
  CVoteRes recognised;
  pdf.readLetters(pdfLetters);
  recognised.readLetters(recLetters);
  auto owned = std::make_unique<CVoteSync>();
  owned->Syncronize(&pdf, &recognised);
  owned->Differ();
  CVoteSync* sync = owned.release();
  EXPECT_TRUE(run_code_matrix(nullptr, &sync, pdf, MergeModeOf(false, 301, kPdfAlwaysRecognize)));
  EXPECT_EQ(pdf.GetRunText(0, pdf.GetCount()), u"caf\u00E9");
  ASSERT_EQ(pdf.GetCount(), 4);
  EXPECT_EQ(pdf[3].Top(), 96);
  EXPECT_EQ(pdf[3].Height(), 44);
  EXPECT_EQ(sync->GetA(), &pdf);
  delete sync;
}

TEST_F(CodeMatrix, EmptyPdfResultBuildsNothing) {
  CVoteRes pdf;
  CVoteSync* none = nullptr;
  EXPECT_TRUE(run_code_matrix(nullptr, &none, pdf, MergeModeOf(false, 301, kPdfAlwaysRecognize)));
  EXPECT_EQ(pdf.GetCount(), 0);
}

}  // namespace
}  // namespace velmora

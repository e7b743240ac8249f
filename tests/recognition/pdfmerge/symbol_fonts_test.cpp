#include <gtest/gtest.h>

#include <string>

#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "recognition/pdfmerge/code_matrix.h"
#include "recognition/pdfmerge/merge_tunables.h"
#include "tests/support/library.h"
#include "vote/align/vote_sync.h"
#include "vote/results/vote_result.h"

namespace velmora {
namespace {

using namespace std::string_literals;

// The name that the letters' font has after the code analysis of a line of text in that font, where the text layer
// states the style pdfStyle and recognition reads recStyle. The analysis blanks the name of a font that it corrects.
std::string NameAfterAnalysis(const std::string& name, const std::u16string& text = u"abcdefghijklmnop",
                              uint16_t pdfStyle = 0, uint16_t recStyle = 0) {
  CLetterCont pdfLetters;
  CLetterCont recLetters;
  LETTER font{};
  pdfLetters.AddFontFace(font, name + "\0"s + name + "\t1\tWinAnsiEncoding-Identity\t\t\t\t\t\t40"s, false);
  for (size_t k = 0; k < text.size(); ++k) {
    LETTER letter = MakeLetter(text[k]);
    letter.left = static_cast<uint16_t>(100 + 30 * k);
    letter.top = 100;
    letter.width = 26;
    letter.height = 30;
    letter.textSize = 30;
    letter.style = recStyle;
    recLetters.AddLetter(letter);
    letter.style = pdfStyle;
    letter.uncertainty = 1;
    letter.fontFace = font.fontFace;
    pdfLetters.AddChoice(letter, std::u16string(1, text[k]));
    pdfLetters.AddLetter(letter);
  }
  pdfLetters.CreateExts();
  CVoteRes pdf;
  CVoteRes rec;
  pdf.readLetters(pdfLetters);
  rec.readLetters(recLetters);
  auto* sync = new CVoteSync;
  sync->Syncronize(&pdf, &rec);
  sync->Differ();
  run_code_matrix(nullptr, &sync, pdf, MergeModeOf(false, 301, kPdfAlwaysRecognize));
  delete sync;
  return pdfLetters.GetFontFace(*pdfLetters.begin());
}

class SymbolFonts : public testing::Test {
 protected:
  test::StartedLibrary library;
};

TEST_F(SymbolFonts, NamesOfFontsDealtWithAreBlanked) {
  EXPECT_EQ(NameAfterAnalysis("Webdings"), "");
  // A font that reads as letters is no symbol font: its name stays.
  EXPECT_EQ(NameAfterAnalysis("SymbolMT"), "SymbolMT");
  EXPECT_EQ(NameAfterAnalysis("Tinos"), "Tinos");
  const ScopedSetting off(sts_PdfUseSymbolFonts, false);
  EXPECT_EQ(NameAfterAnalysis("SymbolMT"), "");
}

// Monospacing that few letters show needs two neighbours of one line read so, wherever their codes stand in the
// font's matrix: in "abab..." the neighbours are letters of two different codes.
TEST_F(SymbolFonts, MonospacingReadOnNeighbouringLettersChangesTheFont) {
  for (const std::u16string text : {u"abcdefghijklmnop", u"abababababababab"}) {
    EXPECT_EQ(NameAfterAnalysis("Tinos", text, STY_PROPORTIONAL, STY_MONOSPACED), "");
    // Read as the text layer states it, the font stays as it is.
    EXPECT_EQ(NameAfterAnalysis("Tinos", text, STY_PROPORTIONAL, STY_PROPORTIONAL), "Tinos");
  }
}

}  // namespace
}  // namespace velmora

// The preparation passes and word decisions of the merge on small fixtures of a PDF line and its recognition.
#include <gmock/gmock.h>

#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "recognition/pdfmerge/merge_model.h"
#include "recognition/pdfmerge/merge_steps.h"
#include "recognition/pdfmerge/word_tools.h"
#include "vote/results/vote_result.h"

namespace velmora::test {
namespace {

// Two PDF letters of one line, the first ending a word with the PDF's own word-end mark.
struct PdfPair {
  PdfPair(uint16_t direction, int gap, int width) {
    for (int i = 0; i < 2; ++i) {
      const int left = i == 0 ? 0 : width + gap;
      LETTER letter = MakeLetter(i == 0 ? u'a' : u'b');
      SetBox(letter, {left, 40, left + width, 60});
      letter.baseLine = 60;
      letter.textSize = 20;
      letter.layout = static_cast<uint16_t>(letter.layout | direction);
      if (i == 0) {
        SetLayout(letter, POS_WORD_END);
        store.CreateExt(letter).extFlags |= kExtPdfWordEnd;
      }
      pdf.Append(letter, store, 0, 0);
    }
  }
  uint32_t FirstFlags() const { return store.GetExt(pdf[0].letter).extFlags & kExtSpaceAfter; }

  CLetterCont store;
  CVoteRes pdf;
};

// A right-to-left line is a line across the page: its word ends are judged by the horizontal gap, not as a column's.
TEST(SureSpaces, WordEndsStandByTheGapAlongTheLine) {
  struct Case {
    uint16_t direction;
    int gap;
    int width;
    bool kept;
  };
  const Case cases[] = {
      {0, 40, 10, true},                // a wide gap keeps the word end
      {0, 1, 10, false},                // letters that touch are one word
      {POS_RTL, 40, 10, true},          // the same for right-to-left letters
      {POS_RTL, 1, 10, false},          //
      {POS_RTL, 15, 4, false},          // two narrow letters close together
      {POS_DIR_COLUMN, 40, 10, false},  // letters side by side in a column overlap along it
  };
  for (const Case& c : cases) {
    PdfPair pair(c.direction, c.gap, c.width);
    MarkSureSpaces(pair.pdf);
    EXPECT_EQ(pair.FirstFlags() != 0, c.kept) << c.direction << " gap " << c.gap;
  }
}

}  // namespace
}  // namespace velmora::test

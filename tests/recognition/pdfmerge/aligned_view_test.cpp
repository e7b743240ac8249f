#include "recognition/pdfmerge/aligned_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "recognition/pdfmerge/word_tools.h"
#include "support/text.h"
#include "tests/support/library.h"
#include "vote/align/vote_sync.h"
#include "vote/results/vote_result.h"

namespace velmora {
namespace {

// A line of the PDF and its recognition, one letter every 12 pixels; the PDF text may differ letter for letter.
struct Line {
  Line(std::u16string_view pdf_text, std::u16string_view rec_text) {
    for (size_t i = 0; i < pdf_text.size(); ++i) pdf.Append(At(pdf_text, i), store, 0, 0);
    for (size_t i = 0; i < rec_text.size(); ++i) rec.Append(At(rec_text, i), store, 0, 0);
    sync.Syncronize(&pdf, &rec);
    sync.Differ();
  }

  // The letter before a space ends its word, the last letter its line.
  static LETTER At(std::u16string_view text, size_t place) {
    const int left = static_cast<int>(12 * place);
    LETTER letter = MakeLetter(text[place]);
    if (place + 1 < text.size() && text[place + 1] == u' ') SetLayout(letter, POS_WORD_END);
    if (place + 1 == text.size()) SetLayout(letter, POS_LINE_END | POS_WORD_END);
    SetBox(letter, {left, 40, left + 10, 60});
    letter.baseLine = 60;
    letter.textSize = 20;
    return letter;
  }

  // Each piece of the view as "same|difference" on the PDF side, then on the recognised side.
  std::vector<std::string> Pieces() {
    const CGetAlignedWSync view(sync);
    std::vector<std::string> pieces;
    const auto text = [](const CVoteRes& res, int first, int count) {
      return count > 0 ? ToUtf8(res.GetRunText(first, first + count)) : std::string();
    };
    for (int k = 0; k < view.GetRunCount(); ++k) {
      int same_a = 0, same_b = 0, diff_a = 0, diff_b = 0;
      const int first_same_a = view.GetSame(k, pdf, same_a);
      const int first_same_b = view.GetSame(k, rec, same_b);
      const int first_diff_a = view.GetDiff(k, pdf, diff_a);
      const int first_diff_b = view.GetDiff(k, rec, diff_b);
      pieces.push_back(text(pdf, first_same_a, same_a) + "|" + text(pdf, first_diff_a, diff_a) + " / " +
                       text(rec, first_same_b, same_b) + "|" + text(rec, first_diff_b, diff_b));
    }
    return pieces;
  }

  CLetterCont store;
  CVoteRes pdf;
  CVoteRes rec;
  CVoteSync sync;
};

// The recognised-text word finder makes a space a word of its own, so the view cuts agreement at every space too.
TEST(AlignedView, AgreementComesOneWordAtATime) {
  const test::StartedLibrary library;
  Line line(u"ab cd ef", u"ab cd ef");
  const std::vector<std::string> expected = {"ab| / ab|", " | /  |", "cd| / cd|", " | /  |", "ef| / ef|"};
  EXPECT_EQ(line.Pieces(), expected);
}

TEST(AlignedView, ADifferenceInsideAWordCoversTheWholeWordOnBothSides) {
  const test::StartedLibrary library;
  Line line(u"ab cx ef", u"ab cd ef");
  const std::vector<std::string> expected = {"ab| / ab|", " |cx /  |cd", " | /  |", "ef| / ef|"};
  EXPECT_EQ(line.Pieces(), expected);
}

}  // namespace
}  // namespace velmora

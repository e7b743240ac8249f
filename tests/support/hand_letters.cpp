/*
 * Converts the painter's record of drawn words into the page's letter list, so tests get a
 * recognised page without running recognition. Letters follow the painter's word order, and flags
 * on the last letter of a word mark where words, lines and the zone end.
 */
#include "tests/support/hand_letters.h"

#include <algorithm>
#include <vector>

#include "page/letters/letter_store.h"
#include "page/zones/zone.h"
#include "support/text.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"

namespace velmora::test {

std::unique_ptr<CPage> RecognisedPage(const PagePainter& painter) {
  auto page = PageOf(painter);
  page->Attach(II_OCR, ToImage(painter.Pixels(), 1, painter.Dpi()));
  CZone zone;
  zone.rect = {0, 0, painter.Pixels().width, painter.Pixels().height};
  zone.type = ZT_FLOW;
  page->InsertOCRZone(0, zone);
  std::vector<LETTER> letters;
  const auto& words = painter.Words();
  for (size_t w = 0; w < words.size(); ++w) {
    const DrawnWord& word = words[w];
    int cap = 0;
    // The tallest rise above the baseline serves as the text size of the whole word, so small
    // letters get the same size as a capital beside them.
    for (const RECT& box : word.letters) cap = std::max(cap, static_cast<int>(word.baseline - box.top));
    const std::u16string text = ToUtf16(word.text);
    for (size_t i = 0; i < word.letters.size() && i < text.size(); ++i) {
      LETTER letter = MakeLetter(text[i]);
      const RECT& box = word.letters[i];
      letter.left = static_cast<uint16_t>(box.left), letter.top = static_cast<uint16_t>(box.top);
      letter.width = static_cast<uint16_t>(box.right - box.left),
      letter.height = static_cast<uint16_t>(box.bottom - box.top);
      letter.textSize = static_cast<uint16_t>(cap);
      letter.baseLine = static_cast<uint16_t>(word.baseline);
      letters.push_back(letter);
    }
    const bool line_ends = w + 1 == words.size() || words[w + 1].line != word.line;
    if (line_ends) {
      letters.back().layout |= POS_LINE_END;
    } else {
      letters.back().layout |= POS_WORD_END;
      // The space copies the last letter's baseline, size and vertical place, but must drop its
      // word-end flag. If a word ends at 310 and the next starts at 322, it is 12 wide.
      LETTER space = letters.back();
      space.code = u' ';
      space.layout = 0;
      space.left = static_cast<uint16_t>(word.box.right);
      space.width = static_cast<uint16_t>(std::max(1, static_cast<int>(words[w + 1].box.left - word.box.right)));
      letters.push_back(space);
    }
  }
  // Added to the line end that the last letter already has.
  if (!letters.empty()) letters.back().layout |= POS_ZONE_END;
  page->GetLetters().Attach(std::move(letters));
  return page;
}

}  // namespace velmora::test

/*
 * Replays a page's letters into a CContainer as zones, characters and line ends, then appends the
 * text that the container lays out.
 */
#include "output/text/formatted_text.h"

#include "output/letter_runs.h"
#include "output/text/container.h"
#include "output/text/text_settings.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"

namespace velmora {

void AppendFormattedText(const CPage& page, bool unicode, std::u16string& text) {
  CContainer container(sts_txt_LineBreak.Get(), unicode);
  int open_zone = -1;
  bool line_open = false;
  for (const LETTER& letter : page.GetLetters()) {
    if (letter.code == 0) continue;
    if (letter.zone != open_zone) {
      open_zone = letter.zone;
      const CZone* zone = page.OCRZone(open_zone);
      container.BeginZone(zone ? zone->type : ZT_FLOW, zone ? zone->rect : RECT{});
    }
    if (!IsLineBreak(letter)) {
      container.AddChar(letter.code, letter.baseLine, Box(letter));
      line_open = true;
    }
    // A break that follows an already ended line is passed over, so it adds no empty line.
    if (line_open && HasLayout(letter, POS_END_MASK)) {
      // A space ends a word, so this one completes the line's last word; it has no box.
      container.AddChar(u' ', 0, {});
      container.EndLine();
      line_open = false;
    }
  }
  container.EndLine();
  text += container.Write();
}

}  // namespace velmora

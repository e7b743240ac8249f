#include <velmora/page_content.h>

#include <cmath>

#include "api/content/content_boxes.h"
#include "api/page_call.h"
#include "font/installed/font_table.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "support/text.h"

using namespace velmora;

namespace {

constexpr float kHalfPoint = 0.5f;

// Sizes become multiples of half a point, rounded down unless the fraction passes a half.
float ShrunkSize(float size, double factor) {
  const double scaled = size * factor;
  const double whole = std::floor(scaled);
  return static_cast<float>(whole + (scaled - whole > kHalfPoint ? kHalfPoint : 0.0));
}

// The factor that brings the laid-out text back into the box in one more pass.
double ShrinkFactor(const RECT& box, int given_bottom) {
  const double wanted = static_cast<double>(given_bottom) - box.top;
  const double laid_out = static_cast<double>(box.bottom) - box.top;
  return laid_out > 0 && wanted > 0 ? wanted / laid_out : 1.0;
}

}  // namespace

RECERR velmora::AddTextBox(CPage& page, RECT& box, int flags, const char* text, int filter) {
  CLetterCont& letters = page.GetLetters();
  const int zone_index = page.OCRZoneCount();
  const int first = letters.Count();
  HtmlParseResult parsed;
  (void)ParseHtmlText(text, &letters, zone_index, NewLetterLanguage(), &parsed);
  const int given_bottom = box.bottom;
  RETURN_IF_FAILED(LayoutTextLetters(letters, first, letters.Count(), page, box, parsed.formats, filter));
  if ((flags & TEXTBOX_SHRINK_TO_FIT) && box.bottom > given_bottom) {
    const double factor = ShrinkFactor(box, given_bottom);
    for (int i = first; i < letters.Count(); ++i) letters[i].fontSize = ShrunkSize(letters[i].fontSize, factor);
    RETURN_IF_FAILED(LayoutTextLetters(letters, first, letters.Count(), page, box, parsed.formats, filter));
  }
  return AppendOCRZone(page, ContentZone(box, ZT_FLOW));
}

RECERR kRecAddTextBoxEx(int sid, HPAGE hPage, RECT* pRect, int flags, const char* text, int fontTableFilter) {
  return ApiCall(sid, {"sid=%d, hPage=%p, pRect=%p, flags=%d, text=%p", "kRecAddTextBox"}, sid, hPage, pRect, flags,
                 text)
      .WithPage(hPage, [&](CPage& page) -> RECERR {
        if (!pRect) return SetError(API_PARAMETER_ERR, "pRect");
        return AddTextBox(page, *pRect, flags, text, fontTableFilter);
      });
}

RECERR kRecAddTextBoxU8(int sid, HPAGE hPage, RECT* pRect, int flags, const char* text) {
  return kRecAddTextBoxEx(sid, hPage, pRect, flags, text, kFontFilesOnly);
}

RECERR kRecAddTextBoxA(int sid, HPAGE hPage, RECT* pRect, int flags, const char* text) {
  return kRecAddTextBoxU8(sid, hPage, pRect, flags, text);
}

RECERR kRecAddTextBoxW(int sid, HPAGE hPage, RECT* pRect, int flags, const WCHAR* text) {
  return kRecAddTextBoxU8(sid, hPage, pRect, flags, Utf8Str(text));
}

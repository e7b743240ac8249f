#include "layout/pdfzones/stray_text.h"

#include <algorithm>

#include "geometry/rect.h"
#include "layout/pdfzones/decomp_pdf.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

constexpr int kUpright = 0;

bool LiesInAZone(const CPage& page, const LETTER& letter) {
  const POINT middle = Center(Box(letter));
  return std::ranges::any_of(page.OCRZones(), [&](const auto& zone) { return Contains(zone->rect, middle); });
}

bool IsStray(const CPage& page, const LETTER& letter) {
  return !IsSpace(letter) && letter.width > 0 && letter.height > 0 && DirectionCode(letter) == kUpright &&
         !LiesInAZone(page, letter);
}

}  // namespace

void ZoneStrayTextLayer(CPage& page) {
  if (!page.isTextualPdf()) return;
  CLetterCont mapped, letters;
  letters.CopyFrom(*page.TransOr2Ocr_PDFINFO_LETTERS(&mapped, *page.GetPdfLetters()));
  std::vector<LETTER> stray = letters.Detach();
  std::erase_if(stray, [&](const LETTER& letter) { return !IsStray(page, letter); });
  if (stray.empty()) return;
  letters.Attach(std::move(stray));

  // The layer's own road zones the stray letters on a page of their own, which keeps the page's zones as they are.
  CPage apart;
  apart.SetPageDescriptor(page.GetPageDescriptor());
  if (Failed(DecompPdf(apart, {.noExtras = true, .letters = &letters}))) return;
  for (const auto& found : apart.OCRZones()) {
    if (found->type == ZT_FLOW) page.InsertOCRZone(page.OCRZoneCount(), *found);
  }
}

}  // namespace velmora

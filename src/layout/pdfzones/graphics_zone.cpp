/*
 * Decides whether a PDF page with little text is really a graphic. The text layer is grouped into
 * blocks first, and cheap tests on their number and place come before the costly one, which zones
 * a copy of the page image and compares text areas. The page's descriptor and user zones are
 * changed only for the duration of the test and then put back.
 */
#include "layout/pdfzones/graphics_zone.h"

#include <velmora/zoning.h>

#include <memory>

#include "geometry/rect.h"
#include "image/image.h"
#include "layout/decomp/decomp.h"
#include "layout/pdfzones/decomp_pdf.h"
#include "page/images/page_geometry.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "support/scope_exit.h"

namespace velmora {
namespace {

constexpr unsigned kAllAutomatic = LZ_COLUMN_AUTO | LZ_TABLE_AUTO | LZ_GRAPHICS_AUTO;
// A header or footer makes few blocks, within these pixels of the page's top or bottom.
constexpr int kMostHeaderBlocks = 5;
constexpr int kHeaderTop = 300, kHeaderBottom = 600;
// The image holds more than this many times the text rectangle's area as text.
constexpr int64_t kImageTextFactor = 2;

// On a page 3300 pixels high, a header starts no lower than row 300 and ends by row 600, while a
// footer starts at row 3000 or below.
bool LiesAtAnEdge(const RECT& text, int page_height) {
  if (text.top <= kHeaderTop && text.bottom <= kHeaderBottom) return true;
  return text.top >= page_height - kHeaderTop && text.bottom >= page_height - kHeaderBottom;
}

// The text that the image shows, zoned on a page of its own.
bool ImageHoldsMoreText(const CPage& page, const RECT& text) {
  const CImage* current = page.GetImage(II_CURRENT);
  if (!current || !current->HasPixels()) return false;
  CPage scratch;
  auto copy = std::make_unique<CImage>();
  if (!copy->GetImageArea(current, nullptr) || !scratch.Attach(II_CURRENT, std::move(copy))) return false;
  // A failed zoning or a single zone counts as no evidence of more text.
  if (Failed(DecompLocateNew(&scratch, kAllAutomatic, false, false)) || scratch.OCRZoneCount() <= 1) return false;
  int64_t area = 0;
  for (const auto& zone : scratch.OCRZones()) {
    if (zone->type != ZT_FLOW && zone->type != ZT_TABLE) continue;
    for (const RECT& rect : zone->Rects()) area += Area(rect);
    // Text of 10,000 square pixels needs more than 20,000 in flow and table zones; the loop stops
    // once that is passed.
    if (area > kImageTextFactor * Area(text)) return true;
  }
  return false;
}

}  // namespace

PdfGraphicsZone FindPdfGraphicsZone(CPage& page, RECT& zone) {
  int blocks = 0;
  RECT text{};
  const unsigned descriptor = page.GetPageDescriptor();
  page.SetPageDescriptor(kAllAutomatic);
  const RECERR result = DecompPdf(page, {.blockCount = &blocks, .textBounds = &text});
  // Restored before the result is looked at, so that a failure keeps the caller's descriptor too.
  page.SetPageDescriptor(descriptor);
  if (Failed(result) || blocks == 0) return PdfGraphicsZone::kFailed;
  // Five blocks are already too many; one to four go on.
  if (blocks >= kMostHeaderBlocks) return PdfGraphicsZone::kNone;
  SIZE size{};
  if (Failed(GetImgSize(page, II_BW, size)) || !LiesAtAnEdge(text, size.cy)) return PdfGraphicsZone::kNone;
  if (!ImageHoldsMoreText(page, text)) return PdfGraphicsZone::kNone;
  zone = text;
  return PdfGraphicsZone::kFound;
}

RECERR ImgDetectPdfGraphicsMode(CPage& page, bool* graphics_only) {
  *graphics_only = false;
  // Copies, because freeing the buffer would leave pointers dangling.
  std::vector<CZone> saved;
  for (const auto& zone : page.UserZones()) saved.push_back(*zone);
  page.FreeUserZoneBuffer();
  const ScopeExit restore([&] {
    page.FreeUserZoneBuffer();
    for (const CZone& zone : saved) page.InsertUserZone(page.UserZoneCount(), zone);
  });
  // Only kNone clears the flag: kFailed, which includes a page without text blocks, sets it as
  // kFound does.
  RECT zone{};
  *graphics_only = FindPdfGraphicsZone(page, zone) != PdfGraphicsZone::kNone;
  return REC_OK;
}

}  // namespace velmora

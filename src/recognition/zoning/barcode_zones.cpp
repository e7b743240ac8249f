// Zones that are settled by trying to read a barcode in them.
#include <algorithm>

#include "core/settings/keys/barcode.h"
#include "core/settings/keys/recognition.h"
#include "engine/zoning_services.h"
#include "image/image.h"
#include "layout/decomp/decomp.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "page/zones/zone_lists.h"
#include "recognition/zoning/extra_zones.h"
#include "support/log.h"

namespace velmora {
namespace {

bool IsAutoBarZone(const CZone& zone) {
  constexpr int kPrintOrBarcode = FM_BARCODE << 8 | FM_PLIXFONT;
  return zone.type == ZT_FLOW && (zone.fm == FM_AUTO_BAR || zone.fm == kPrintOrBarcode);
}

// The module needs dark bars, so an inversion by preprocessing is undone for it.
bool AttachBarcodeImage(CPage& page, CImage& image) {
  if (page.GetPreprocFlags(Preproc::kAutoInversionMask) != Preproc::kAutoInversionApplied) {
    return page.Attach(II_OCR, &image);
  }
  ImagePtr inverted = image.Copy();
  return inverted && inverted->InvertRect(nullptr) && page.Attach(II_OCR, std::move(inverted));
}

RECERR InsertZonesOfBarcodes(CPage& page, const CLetterCont& letters) {
  bool starts_barcode = true;
  for (const LETTER& letter : letters) {
    if (starts_barcode) {
      const RECT box{letter.left, letter.top, letter.left + letter.width, letter.top + letter.height};
      Trace(LogModule::kLayout, "Adding %i. auto barcode zone", page.OCRZoneCount());
      if (!page.InsertOCRZone(page.OCRZoneCount(), BarcodeZone(box, FM_BARCODE))) return LastError();
    }
    starts_barcode = (letter.layout & POS_PARA_END) != 0;
  }
  return REC_OK;
}

}  // namespace

CZone BarcodeZone(const RECT& rect, FILLINGMETHOD method) {
  CZone zone;
  zone.rect = rect;
  zone.type = ZT_FLOW;
  zone.fm = method;
  zone.rm = RM_BAR;
  zone.filter = FILTER_ALL;
  return zone;
}

FILLINGMETHOD EnabledBarcodeMethod() {
  const bool has_2d = sts_droxBarTypes[BAR_QR] || sts_droxBarTypes[BAR_DMATRIX] || sts_droxBarTypes[BAR_PDF417];
  return has_2d ? FM_BARCODE2D : FM_BARCODE;
}

FILLINGMETHOD TextFillingMethod() {
  const auto method = sts_OcrMgrDefaultFillingMethod.As<FILLINGMETHOD>();
  const bool is_print = method >= FM_PLIXFONT && method <= FM_CMC7 && method != FM_BARCODE && method != FM_OMR &&
                        method != FM_HANDPRINT && method != FM_BARCODE2D;
  return is_print ? FM_DEFAULT : FM_PLIXFONT;
}

RECERR ZoneCheckBarcode(CPage& page, IMAGEINDEX ii, const CZone* zone, int index, CLetterCont* letters) {
  if (!IsModuleAvailable(INFO_BAR)) return SetError(API_MODULEMISSING_ERR);
  CImage* image = page.CreateImage(II_BW);
  if (!image) return SetError(IMG_LOCKED_ERR);
  if (zone) RETURN_IF_FAILED(UserZoneInsertRecord(page, ii, *zone, index));
  RETURN_IF_FAILED(ConvertUserZoneToOCRZone(&page, index));
  page.SetOCRZoneRM_Silent(page.OCRZoneCount() - 1, RM_BAR);

  CLetterCont read;
  const RECERR result = AttachBarcodeImage(page, *image) ? ReadBarcodeZones(page, read) : SetError(IMG_LOCKED_ERR);
  page.DropImage(II_OCR);
  page.FreeOCRZoneBuffer();
  RETURN_IF_FAILED(result);
  const bool found = result != NO_TXT_WARN && !read.Empty();
  if (letters) *letters = std::move(read);
  return found ? REC_OK : NO_TXT_WARN;
}

RECERR ZoneLocateBarcodes(CPage& page) {
  const CImage* image = page.CreateImage(II_BW);
  if (!image) return SetError(IMG_LOCKED_ERR);
  const bool edited = page.Has(PageFlag::kUserZonesEdited);
  const int count_before = page.UserZoneCount();

  Trace(LogModule::kLayout, "Checking barcodes on the page");
  const CZone whole_page = BarcodeZone({0, 0, image->Width() - 1, image->Height() - 1}, FM_BARCODE);
  CLetterCont letters;
  const RECERR result = ZoneCheckBarcode(page, II_BW, &whole_page, 0, &letters);
  page.FreeOCRZoneBuffer();
  if (page.UserZoneCount() > count_before) RETURN_IF_FAILED(UserZoneDelete(page, 0));
  page.SetPageFlag(PageFlag::kUserZonesEdited, edited);
  if (result == REC_OK) return InsertZonesOfBarcodes(page, letters);
  Trace(LogModule::kLayout, "No barcode zones");
  return REC_OK;
}

bool HasAutoBarUserZone(const CPage& page) {
  return std::ranges::any_of(page.UserZones(), [](const auto& zone) { return IsAutoBarZone(*zone); });
}

RECERR ZoneDetectAutoBarcodeZones(CPage& page) {
  Trace(LogModule::kLayout, "hPage=%p", &page);
  if (!page.CreateImage(II_BW)) return SetError(IMG_LOCKED_ERR);
  const SavedError checks_leave_no_error;
  for (int i = 0; i < page.UserZoneCount(); ++i) {
    if (!IsAutoBarZone(*page.UserZone(i))) continue;
    page.SetUserZoneFM_Silent(i, FM_BARCODE);
    if (const RECERR result = ZoneCheckBarcode(page, II_BW, nullptr, i)) {
      page.SetUserZoneFM_Silent(i, TextFillingMethod());
      Trace(LogModule::kLayout, "%d. zone is not barcode zone, zone.fm=FM_PLIXFONT, rc=%d", i, result);
    } else {
      Trace(LogModule::kLayout, "%d. zone is barcode zone, zone.fm=FM_BARCODE", i);
    }
  }
  return REC_OK;
}

}  // namespace velmora

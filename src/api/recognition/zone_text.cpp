/*
 * Hands out the text of recognised zones and table cells, and the barcodes found in a zone. The
 * six text calls share one template: the type of the caller's buffer picks UTF-8 or UTF-16, and an
 * optional cell number picks the cell over the whole zone. Text is built as UTF-16 from the page's
 * letters and copied into a buffer for the caller. The barcode call reads the same letters but
 * makes one record per paragraph. Both paths hold the page lock while they read.
 */
#include <velmora/recognition.h>

#include <algorithm>

#include "api/page_call.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/letters/letter_text.h"
#include "page/zones/zone.h"
#include "page/zones/zone_lists.h"
#include "support/memory.h"
#include "support/text.h"

using namespace velmora;

namespace {

// GetFromTo gives an inclusive range, hence the + 1: first 4 and last 6 make three letters. The
// span views the page's letter store, so use it while the page is locked and its letters are
// unchanged.
std::span<const LETTER> LettersOfZone(const CPage& page, int zone) {
  int first = 0, last = 0;
  if (!page.GetLetters().GetFromTo(zone, &first, &last)) return {};
  return page.GetLetters().Letters().subspan(first, last - first + 1);
}

bool HoldsBarcodes(const CZone& zone) {
  return zone.GetFillingMethod() == FM_BARCODE || zone.GetFillingMethod() == FM_BARCODE2D;
}

// `binary` starts as false, so a barcode zone counts as binary only if GetBarBinary says so.
LetterTextForm FormOf(const CZone& zone) {
  if (!HoldsBarcodes(zone)) return LetterTextForm::kPlain;
  bool binary = false;
  zone.GetBarBinary(&binary);
  return binary ? LetterTextForm::kBinaryBarcodes : LetterTextForm::kBarcodes;
}

// The index must be valid, since the zone is dereferenced unchecked; GetText checks it first. No
// cell means the whole zone. A negative cell, or a cell of a zone without a table, gives empty
// text.
std::u16string TextOf(const CPage& page, int index, std::optional<int> cell) {
  const CZone& zone = *page.OCRZone(index);
  if (!cell) return LettersToText(LettersOfZone(page, index), FormOf(zone));
  return zone.table && *cell >= 0 ? LettersToText(LettersOfZone(page, index), LetterTextForm::kPlain, *cell) : u"";
}

// Shared body of the zone and cell text calls. On success `length` counts units of Char without a
// terminator: a single "é" is 2 in UTF-8 and 1 in UTF-16.
template <class Char>
RECERR GetText(int sid, HPAGE handle, int zone, std::optional<int> cell, Char** buffer, int* length) {
  const CallSite site("sid=%i, hPage=%p, nZone=%i, pBuffer=%p, len=%p",
                      cell ? "kRecGetOCRTableCellText" : "kRecGetOCRZoneText");
  // Cleared ahead of the checks, so the caller finds null here even when `length` is null or the
  // page handle is bad.
  if (buffer) *buffer = nullptr;
  return ApiCall(sid, site, sid, handle, zone, buffer, length)
      .Needs(buffer && length)
      .WithLockedPage(handle, [&](CPage& page) -> RECERR {
        *length = 0;
        // -1 stands for the last zone: with five zones it becomes 4. On a page without zones it
        // stays -1 and goes to the index check like that.
        if (zone == -1) zone = page.OCRZoneCount() - 1;
        RETURN_IF_FAILED(CheckZoneIndex(page, ZoneList::kOcr, zone));
        std::basic_string<Char> text;
        if constexpr (std::is_same_v<Char, char>) {
          text = ToUtf8(TextOf(page, zone, cell));
        } else {
          text = TextOf(page, zone, cell);
        }
        // The warning leaves the buffer null and the length 0.
        if (text.empty()) return SetError(NO_TXT_WARN);
        if (!(*buffer = TextForCaller(text))) return MEM_NOMEMORY_ERR;
        *length = static_cast<int>(text.size());
        return REC_OK;
      });
}

}  // namespace

RECERR kRecGetOCRZoneTextW(int sid, HPAGE hPage, int nZone, WCHAR** pBuffer, int* len) {
  return GetText(sid, hPage, nZone, {}, pBuffer, len);
}

RECERR kRecGetOCRZoneTextU8(int sid, HPAGE hPage, int nZone, char** pBuffer, int* len) {
  return GetText(sid, hPage, nZone, {}, pBuffer, len);
}

RECERR kRecGetOCRZoneTextA(int sid, HPAGE hPage, int nZone, char** pBuffer, int* len) {
  return GetText(sid, hPage, nZone, {}, pBuffer, len);
}

// The cell number always fills the optional, so -1 does not mean the whole zone here; it ends in
// NO_TXT_WARN.
RECERR kRecGetOCRTableCellTextW(int sid, HPAGE hPage, int nZone, int nCell, WCHAR** pBuffer, int* len) {
  return GetText(sid, hPage, nZone, nCell, pBuffer, len);
}

RECERR kRecGetOCRTableCellTextU8(int sid, HPAGE hPage, int nZone, int nCell, char** pBuffer, int* len) {
  return GetText(sid, hPage, nZone, nCell, pBuffer, len);
}

RECERR kRecGetOCRTableCellTextA(int sid, HPAGE hPage, int nZone, int nCell, char** pBuffer, int* len) {
  return GetText(sid, hPage, nZone, nCell, pBuffer, len);
}

// Both outputs are reset before the zone is looked up, and the count is set only once the copy
// exists. Unlike the text calls, this one does not turn -1 into the last zone.
RECERR kRecGetOcrZoneBarInfo(HPAGE hPage, IMAGEINDEX iiImg, int nZone, ZONEBARINFO** aZBI, int* nZBI) {
  return ApiCall("hPage=%p, iiImg=%i, nZone=%i, aZBI=%p, nZBI=%p", hPage, iiImg, nZone, aZBI, nZBI)
      .Needs(aZBI && nZBI)
      .WithLockedPage(hPage, [&](CPage& page) -> RECERR {
        *aZBI = nullptr;
        *nZBI = 0;
        if (!page.OCRZone(nZone)) return ZONE_INDEX_ERR;
        const std::span<const LETTER> letters = LettersOfZone(page, nZone);
        if (!HoldsBarcodes(*page.OCRZone(nZone)) || letters.empty()) return SetError(NO_TXT_WARN);

        // Every barcode is handed out even where a conversion fails; the call then answers with the last failure.
        std::vector<ZONEBARINFO> barcodes;
        RECERR result = REC_OK;
        for (size_t i = 0; i < letters.size(); ++i) {
          // A barcode starts at the first letter and after each paragraph end. If letters 4 and 9
          // of ten end paragraphs, letters 0 and 5 give the two barcodes.
          if (i > 0 && !EndsParagraph(letters[i - 1])) continue;
          barcodes.push_back({Box(letters[i]), BarcodeType(letters[i]), 0});
          if (const RECERR converted = FromZoneCoords(page, iiImg, barcodes.back().rect)) result = converted;
        }
        if (!(*aZBI = CopyForCaller(std::span(barcodes)))) return MEM_NOMEMORY_ERR;
        *nZBI = static_cast<int>(barcodes.size());
        // The array and count are already handed over here, so the caller has them even when a
        // conversion failure is returned.
        return result ? SetError(result) : REC_OK;
      });
}

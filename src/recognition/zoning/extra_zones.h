// The steps before zoning proper that add zones, or settle what a user zone holds.
#pragma once

#include <velmora/image_types.h>
#include <velmora/zones.h>

#include <string_view>

namespace velmora {

class CLetterCont;
class CPage;
class CZone;

// Inserts the user zones that `description` (docs/zoning.md) names for this page, and rewrites Kernel.Decomp.PageDesc.
// IMG_DESCRIPTOR_ERR for a malformed one.
RECERR ZoneLocateExtraZones(CPage& page, std::u16string_view description);

// Makes an OCR zone of every barcode on a page without user zones.
RECERR ZoneLocateBarcodes(CPage& page);

// Reads user zone `index` as a barcode, after inserting `zone` there unless that is null; NO_TXT_WARN when there is
// none. The page loses its OCR zones.
RECERR ZoneCheckBarcode(CPage& page, IMAGEINDEX ii, const CZone* zone, int index, CLetterCont* letters = nullptr);

// A flow zone for the barcode module.
CZone BarcodeZone(const RECT& rect, FILLINGMETHOD method);
// FM_BARCODE2D when a two-dimensional type is enabled, otherwise FM_BARCODE.
FILLINGMETHOD EnabledBarcodeMethod();
// For a zone that has turned out to hold print.
FILLINGMETHOD TextFillingMethod();

// Give each FM_AUTO_BAR (FM_AUTO_HAND) user zone the filling method of what it holds.
bool HasAutoBarUserZone(const CPage& page);
RECERR ZoneDetectAutoBarcodeZones(CPage& page);
bool HasAutoHandUserZone(const CPage& page);
RECERR ZoneDetectAutoHandwriteneZones(CPage& page, bool zone_by_zone, bool remove_lines);

// Shows or hides the background layer of a PDF page with text. `parse_background` is cleared where it must be hidden.
void ZoneLocatePdfBgMode(CPage& page, bool& parse_background);

}  // namespace velmora

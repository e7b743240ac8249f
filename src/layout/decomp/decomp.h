// The entries of the page decomposition, which turns a page's black-and-white image into OCR zones in reading order.
// They run on the calling thread, and give API_NOTINIT_ERR before kRecInit and PAGE_HANDLE_ERR for a bad handle.
#pragma once

#include <velmora/types.h>

#include <span>
#include <vector>

#include "imaging/lines/rec_line.h"

namespace velmora {

class CImage;
class CPage;

// As an engine module, it has a version and nothing to set up.
RECERR DecompGetVer(unsigned* version);
RECERR DecompInit();
RECERR DecompQuit();

// ---- Zones

// Replaces the OCR zones by those of an area of the OCR image; null is all of it.
RECERR DecompLocate(HPAGE page, bool single_column, const RECT* area);

struct DecompParams {
  bool usePageLines = false;  // take the page's rule lines instead of searching for them
  bool singleColumn = false;
  bool fast = false;
  const RECT* area = nullptr;
};
// The same with options; the page's user zones keep counting as edited.
RECERR DecompLocateParams(const DecompParams& params, HPAGE page);

enum DecompFastFlag : unsigned { kFastWithoutOrder = 1, kFastWithoutColumns = 2 };
// Appends the zones of an area of the current image, without looking for rule lines, text lines or tables.
RECERR DecompLocateFast(HPAGE page, bool single_column, const RECT* area, unsigned flags);

// Appends zones as the page description (LZ_*) and the user zones say; API_INTERNAL_ERR for a combination of the two
// that it does not know. With `lines_to_page`, the rule lines and frames that it finds replace the page's.
RECERR DecompLocateNew(HPAGE page, unsigned descriptor, bool fast, bool lines_to_page);

// The same for what lies outside the OCR zones and the user zones other than automatic ones.
RECERR DecompLocateMICR(HPAGE page, unsigned descriptor);

// Appends a copy of a user zone to the OCR zones.
RECERR ConvertUserZoneToOCRZone(HPAGE page, int user_zone);

// Replaces the OCR zones by one for each word. `line_count`, which may be null, receives the number of text lines.
// ZONE_NOTFOUND_WARN for a page without pixels.
RECERR DecompPdfWordZones(HPAGE page, int* line_count);

// ---- Zones, and what they were made of

struct DecompLayout {
  std::vector<RECT> words, lines, frames;
  std::vector<RECLINE> rules;  // as detected, the horizontal ones first
  std::vector<RECLINE> axes;   // the same, as exactly level or upright lines with their ends on the crossing ones
};
enum DecompLegacyFlag : unsigned { kKeepEdgeColumns = 1, kWithoutGrids = 2 };
// As DecompLocateNew. The results are empty for a page without text, and untouched after a failure.
RECERR DecompLegacy(HPAGE page, unsigned descriptor, DecompLayout& layout, unsigned flags);
RECERR DecompForTitle(HPAGE page, unsigned descriptor, std::vector<RECT>& words, std::vector<RECT>& lines);

// ---- Tables

// Makes a rectangular user zone a table with its grid, or finds that it is a graphic or plain text. With
// `table_mode` it becomes a table whatever it holds. Without `segment` only its rule lines count.
RECERR DecompLocateTable(HPAGE page, int user_zone, bool table_mode, bool segment);

// Appends a table zone for each table that the page's rule lines make in an area of the current image.
RECERR DecompFindGriddedTables(HPAGE page, const RECT* area);

// Makes an OCR zone a table, from rule lines and word boxes that the caller knows. With `force` the words give a grid
// even without signs of a table.
RECERR DecompLocateTableFromWords(HPAGE page, int ocr_zone, bool force, std::span<const RECLINE> horizontal,
                                  std::span<const RECLINE> vertical, std::span<const RECT> words);

// Splits the cells of a table user zone between its text lines.
RECERR DecompTableInUserZone(CPage& page, int user_zone);

// ---- User zones

bool DecompHasAutoZone(const CPage& page);
bool DecompNoAutoOrIgnoreZone(const CPage& page);
void DecompClearIgnoreZones(const CPage& page, CImage& image);
// Leaves `target` white but for the automatic zones of `source`.
void DecompCopyAutoZones(const CPage& page, const CImage& source, CImage& target);

// Inserts a graphic zone that covers the black-and-white image in front of the OCR zones.
RECERR InsertWholePageGraphic(CPage& page);

}  // namespace velmora

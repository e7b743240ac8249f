// Turned text in table cells: tall narrow cells whose text reads upward or downward get the cell type that tells
// the recognition so, and a table zone whose cells hold no turned text loses the grid that this pass gave it.
#include <map>
#include <vector>

#include "core/settings/keys/layout.h"
#include "image/image.h"
#include "layout/tables/ng_search.h"
#include "layout/tables/table_zones.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/table/table.h"
#include "page/zones/zone.h"
#include "preprocess/derived_images.h"
#include "preprocess/skew/skew_detection.h"
#include "support/error.h"
#include "support/settings/collection.h"

namespace velmora {
namespace {

// Searches table zones that have no grid of more than one cell, then marks the cells whose text is
// turned and takes the table from zones where none is found. A page with a text layer is judged by
// counting letter directions in each cell; a scanned page has each tall cell cut from its
// black-and-white image and passed to orientation detection. Both ways look only at zones that
// carry a table and the automatic table flag, so the search and the flag must come before them.
constexpr int kOrientationSlope = 1000;
constexpr int kOrientationFlags = 112;
constexpr int kFewestLetters = 2;

bool IsAutoTableZone(const CZone& zone) { return zone.type == ZT_TABLE && zone.table && zone.Has(kZoneAutoTable); }

// Right and bottom edges are excluded, so a point on the border shared by two cells belongs to
// just one of them.
bool Holds(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Counts of a cell's letters by direction, on a page with a text layer.
struct CellCounts {
  // In page coordinates, unlike the rectangles that the table gives out, which are relative to its
  // zone.
  RECT rect{};
  int total = 0;
  int byDirection[4] = {};
};

class CellDirectionStats {
 public:
  explicit CellDirectionStats(CPage& page) : page_(page) {}

  // The turned letters go first because they alone create cell entries; the horizontal ones then
  // only raise the totals of entries already there. In the other order no horizontal letter would
  // be counted, and a single turned letter would decide its cell.
  void Classify(const CLetterCont& letters, std::vector<bool>& bits) {
    // One letter of direction 1 anywhere on the page switches the test for every cell: all turned
    // directions are then added together and vertical text is the only type given.
    for (const LETTER& letter : letters) vertical_ |= DirectionCode(letter) == 1;
    for (const LETTER& letter : letters) {
      const int code = DirectionCode(letter);
      if (code == 0) continue;
      int zone = -1, cell = -1;
      if (FindCellOfPoint(Centre(letter), zone, cell)) CountRotated(zone, cell, code);
    }
    for (const LETTER& letter : letters) {
      if (DirectionCode(letter) == 0) CountHorizontal(Centre(letter));
    }
    for (auto& [zone, cells] : zones_) {
      CTable* table = page_.GetTableInfoFromOCRZone(zone);
      if (!table) continue;
      for (auto& [cell, counts] : cells) {
        const int rotated = counts.byDirection[1] + counts.byDirection[2] + counts.byDirection[3];
        ZONETYPE type = ZT_FLOW;
        bool set = false;
        if (vertical_) {
          // More than half is needed: 6 turned letters of 10 set the type, 5 do not. The halves
          // below round down but act alike, so 3 of 5 pass and 2 of 4 fail.
          if (2 * rotated > counts.total) type = ZT_VERTTEXT, set = true;
        } else if (counts.byDirection[2] > counts.total / 2) {
          type = ZT_LEFTTEXT, set = true;
        } else if (counts.byDirection[3] > counts.total / 2) {
          type = ZT_RIGHTTEXT, set = true;
        }
        if (!set) continue;
        table->SetCellType(cell, type);
        bits[zone] = true;
      }
    }
  }

 private:
  static POINT Centre(const LETTER& letter) { return {letter.left + letter.width / 2, letter.top + letter.height / 2}; }

  int FindTableZoneOfPoint(POINT p) {
    // The zone found last is tried first, so where zones overlap it keeps the point even if
    // another comes earlier in the list.
    if (zone_ >= 0 && Holds(page_.OCRZone(zone_)->rect, p)) return zone_;
    for (int z = 0; z < page_.OCRZoneCount(); ++z) {
      const CZone& zone = *page_.OCRZone(z);
      if (IsAutoTableZone(zone) && Holds(zone.rect, p)) return zone_ = z;
    }
    return zone_ = -1;
  }

  bool FindCellOfPoint(POINT p, int& zone, int& cell) {
    if (cell_ >= 0 && Holds(cell_rect_, p)) {
      zone = zone_, cell = cell_;
      return true;
    }
    zone = FindTableZoneOfPoint(p);
    // Cleared before the lookup, so that a point in no cell does not leave the old cell paired
    // with a newly found zone.
    cell_ = -1;
    if (zone < 0) return false;
    const CZone& owner = *page_.OCRZone(zone);
    int index = -1;
    if (owner.table->GetPointInfo({p.x - owner.rect.left, p.y - owner.rect.top}, &index) != REC_OK || index < 0) {
      return false;
    }
    const RECT& r = *owner.table->GetCellRect(index);
    cell_rect_ = {r.left + owner.rect.left, r.top + owner.rect.top, r.right + owner.rect.left,
                  r.bottom + owner.rect.top};
    cell = cell_ = index;
    return true;
  }

  void CountRotated(int zone, int cell, int code) {
    CellCounts& counts = zones_[zone][cell];
    // Takes the rectangle left by the last cell lookup, so this may be called only straight after
    // one that succeeded.
    counts.rect = cell_rect_;
    ++counts.total;
    if (code >= 1 && code <= 3) ++counts.byDirection[code];
  }

  void CountHorizontal(POINT p) {
    if (cached_ && Holds(cached_->rect, p)) {
      ++cached_->total;
      return;
    }
    cached_ = nullptr;
    for (auto& [zone, cells] : zones_) {
      if (!Holds(page_.OCRZone(zone)->rect, p)) continue;
      for (auto& [cell, counts] : cells) {
        if (!Holds(counts.rect, p)) continue;
        // The pointer stays good because map entries do not move and no entry is added once the
        // horizontal letters are being counted.
        cached_ = &counts;
        ++counts.total;
        return;
      }
    }
  }

  CPage& page_;
  std::map<int, std::map<int, CellCounts>> zones_;
  int zone_ = -1, cell_ = -1;
  RECT cell_rect_{};
  CellCounts* cached_ = nullptr;
  bool vertical_ = false;
};

// Orientation detection on each tall cell of the scanned page.
RECERR ClassifyScannedCells(CPage& page) {
  CImage* image = nullptr;
  RETURN_IF_FAILED(ImgGetImg(page.Handle(), II_BW, &image));
  if (!image) return SetError(IMG_NOIMAGE_ERR);
  const int least_height = image->GetResolution().cy / 2;
  const int count = page.OCRZoneCount();
  for (int z = 0; z < count; ++z) {
    const CZone& zone = *page.OCRZone(z);
    if (!IsAutoTableZone(zone)) continue;
    CTable& table = *zone.table;
    // A table without cells has nothing to examine, and the zone gives it up at once.
    if (table.GetCellNumber() == 0) {
      page.AttachTable2OCRZone(z, nullptr);
      continue;
    }
    bool rotated = false;
    for (int c = 0; c < table.GetCellNumber(); ++c) {
      const RECT r = *table.GetCellRect(c);
      const int width = r.right - r.left, height = r.bottom - r.top;
      // Cells up to about a tenth wider than high still pass: a width of 100 allows a height of
      // 90. The height must also exceed half the vertical resolution, so at 300 a cell of 150 is
      // left out.
      if (width * 9 / 10 > height || height <= least_height) continue;
      const RECT area{r.left + zone.rect.left, r.top + zone.rect.top, r.right + zone.rect.left,
                      r.bottom + zone.rect.top};
      CImage cell;
      if (!cell.GetImageArea(image, &area)) return GetImgErrorCode();
      IMG_ROTATE rotation = ROT_NO;
      bool detected;
      {
        const TemporaryCollection settings;
        sts_MinLetterNum.Set(kFewestLetters);
        detected = ImageOrientDetect(&page, &cell, kOrientationSlope, &rotation, kOrientationFlags);
      }
      if (!detected) return SetError(IMG_MISMATCH_ERR);
      if (rotation == ROT_RIGHT) table.SetCellType(c, ZT_LEFTTEXT), rotated = true;
      if (rotation == ROT_LEFT) table.SetCellType(c, ZT_RIGHTTEXT), rotated = true;
    }
    if (!rotated) page.AttachTable2OCRZone(z, nullptr);
  }
  return REC_OK;
}

}  // namespace

RECERR FindRotatedCells(CPage& page, RECERR gridded_result, int& cell_count) {
  // Every search runs, each zone on its own; the last one decides whether the pass goes on, and the gridded search
  // does when no zone was searched.
  RECERR result = gridded_result;
  for (int z = 0; z < page.OCRZoneCount(); ++z) {
    const CZone* zone = page.OCRZone(z);
    // A table of a single cell is searched again like a zone without one; a grid of two or more
    // cells is left alone.
    if (zone->type != ZT_TABLE || (zone->table && zone->table->GetCellNumber() > 1)) continue;
    result = DecompFindNonGriddedTables(page, z, SearchMode::kCellByCell);
    if (const CTable* table = page.GetTableInfoFromOCRZone(z)) cell_count += table->GetCellNumber();
    page.SetOCRZoneZflags(z, kZoneAutoTable, true);
  }
  if (Failed(result)) return result;
  // With the setting off, the grids just found stay, whether or not they hold turned text.
  if (!sts_DecompFindRotatedText) return REC_OK;
  if (!page.isTextualPdf()) return ClassifyScannedCells(page);
  CLetterCont converted;
  const CLetterCont* letters = page.TransOr2Ocr_PDFINFO_LETTERS(&converted, *page.GetPdfLetters());
  // One mark for each zone, set when a cell of it receives a turned type; the loop below removes
  // the automatic tables left unmarked.
  std::vector<bool> bits(page.OCRZoneCount(), false);
  CellDirectionStats stats(page);
  stats.Classify(letters ? *letters : converted, bits);
  // Only the grids that this pass made are given up: a grid of the rules or of the host stands without turned text.
  for (int z = 0; z < page.OCRZoneCount(); ++z) {
    if (IsAutoTableZone(*page.OCRZone(z)) && !bits[z]) page.AttachTable2OCRZone(z, nullptr);
  }
  return REC_OK;
}

}  // namespace velmora

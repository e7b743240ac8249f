// The entries that start the table searches of a page: where they look, and which letters and rule lines take part.
#include <velmora/errors.h>
#include <velmora/zoning.h>

#include <algorithm>

#include "core/settings/keys/layout.h"
#include "core/tools/debug_window.h"
#include "core/tunables/tunable.h"
#include "image/image.h"
#include "image/image_error.h"
#include "layout/decomp/decomp.h"
#include "layout/decomp/grids/ruled_tables.h"
#include "layout/tables/ng_analysis.h"
#include "layout/tables/ng_search.h"
#include "layout/tables/table_zones.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/table/table.h"
#include "page/zones/zone.h"
#include "preprocess/derived_images.h"
#include "preprocess/lines/rule_line.h"
#include "support/error.h"

namespace velmora {
namespace {

// Finds the tables of a page by steering two kinds of search: one over the black-and-white image
// for ruled grids, one over the recognised letters and rule lines. The letter searches are told
// what to use through marks, a tag on each line and a value in each letter's extension record,
// which a pass resets before it sets its own. Code that searches an area notes the OCR zone count
// first and treats the zones from that index on as the finds, to be dropped or adjusted. User
// zones and the table field of the descriptor decide which areas are searched.
INT_THRESHOLD tblfind_disp_rulelines("tblfind_disp_rulelines", 0,
                                     "shows the rule lines that the ruled-table search uses", "bool");

constexpr unsigned kTableField = 0xFF00;
constexpr int kGrownBox = 3;  // pixels around a table zone whose rule lines take part in its search
constexpr MW_COLOR kRuleLineColor = 6;

// The field is not shifted down, so the result compares directly with the LZ_TABLE_ constants;
// 0x1234 gives 0x1200.
unsigned TableField(unsigned descriptor) { return descriptor & kTableField; }

// Edges are inclusive: a letter whose right edge equals rect.left still meets the rectangle.
bool LetterMeets(const LETTER& letter, const RECT& rect) {
  return letter.left <= rect.right && letter.top <= rect.bottom && Right(letter) >= rect.left &&
         Bottom(letter) >= rect.top;
}

// Every letter of the page gets an extension record, which holds its mark.
bool CreateMarks(CPage& page) {
  try {
    page.GetLetters().CreateExts();
    return true;
  } catch (const std::bad_alloc&) {
    // Callers take this as "no search" rather than as an error, so the page keeps the tables it
    // already has.
    return false;
  }
}

void MarkLetter(CLetterCont& store, LETTER& letter, uint32_t mark) {
  store.CreateExt(letter).reserved = static_cast<uint16_t>(mark);
}

// Letters outside the rectangle keep their mark, so several rectangles add up; callers first set a
// common mark with SetLetters.
void MarkLetters(CPage& page, const RECT& rect, uint32_t mark) {
  CLetterCont& store = page.GetLetters();
  for (LETTER& letter : store) {
    if (LetterMeets(letter, rect)) MarkLetter(store, letter, mark);
  }
}

bool IsAutoZone(const CZone* zone) { return zone && zone->type == ZT_AUTO; }

// Cuts the last `added` OCR zones, the new tables, out of the text zones they lie in, and hands each to `then`. A cut
// inserts and deletes text zones before the tables, so the tables stay the last zones and are counted from the end.
template <class Then>
void CutNewTablesOutOfText(CPage& page, int added, Then then) {
  // With 10 zones and two new tables the first round takes index 9. If that cut adds one text zone
  // net, the second takes 11 - 1 - 1 = 9, where the table from index 8 now stands.
  for (int k = 0; k < added; ++k) {
    int index = page.OCRZoneCount() - 1 - k;
    CutTableOutOfTextZones(page, index);
    then(index);
  }
}

// The boxes of the words of one OCR zone, relative to the zone's top-left corner.
std::vector<RECT> WordBoxesOfZone(const CPage& page, int zone) {
  std::vector<RECT> boxes;
  // True while the last box still belongs to an unfinished word, which the next letter widens.
  bool open = false;
  const RECT origin = page.OCRZone(zone)->rect;
  for (const LETTER& letter : page.GetLetters()) {
    if (letter.zone != zone) continue;
    if (letter.code == u' ') {
      open = false;
      continue;
    }
    // A letter at left 120 in a zone that starts at 100 gets left 20.
    const RECT box = Offset({letter.left, letter.top, Right(letter), Bottom(letter)}, -origin.left, -origin.top);
    if (open) {
      Widen(boxes.back(), box);
    } else {
      boxes.push_back(box);
    }
    // A line end closes the word as a space does, so the last word of one line and the first of
    // the next never share a box.
    open = (letter.layout & POS_LINE_END) == 0;
  }
  return boxes;
}

// The grids that zone location ruled row by row from the rule lines under the rows keep the column titles and the
// first row in one row when no rule parts them; the recognised letters show the two lines.
void PartJoinedFirstRows(CPage& page) {
  for (int i = 0; i < page.OCRZoneCount(); ++i) {
    const CZone* zone = page.OCRZone(i);
    // Tables the user supplied stay as they are, and a table of one cell has no rows to part.
    if (zone->type != ZT_TABLE || !zone->table || zone->Has(kZoneFromUser) || zone->table->GetCellNumber() < 2) {
      continue;
    }
    const std::vector<RECT> boxes = WordBoxesOfZone(page, i);
    PartJoinedFirstRow(*page.OCRZone(i)->table, boxes);
  }
}

// Runs one marked search for each automatic zone, with only the lines and letters that meet its
// rectangles marked 1.
RECERR FindNonGriddedTablesInAutoZones(CPage& page) {
  bool prepared = false;
  for (int u = 0; u < page.UserZoneCount(); ++u) {
    const CZone* user = page.UserZone(u);
    if (!IsAutoZone(user)) continue;
    if (!prepared) {
      if (!CreateMarks(page)) return REC_OK;
      prepared = true;
    }
    // Clears the marks of the previous automatic zone, whose content would otherwise join this
    // search.
    SetLineMarks(page, 0);
    SetLetters(page, 0);
    for (const RECT& rect : user->Rects()) {
      MarkLinesInRect(page, rect, 1);
      MarkLetters(page, rect, 1);
    }
    const int before = page.OCRZoneCount();
    RETURN_IF_FAILED(DecompFindNonGriddedTables(page, kSearchWholePageWithoutUserZones, SearchMode::kMarked));
    // Tables found outside the automatic zone are not its own. One without a table leaves the others still to be
    // searched.
    for (int z = page.OCRZoneCount() - 1; z >= before; --z) {
      if (!page.UserZone(u)->RectInZone(page.OCRZone(z)->rect)) page.DeleteOCRZone(z);
    }
    // The number of tables is fixed here, before the cuts change the zone count.
    CutNewTablesOutOfText(page, page.OCRZoneCount() - before, [](int) {});
  }
  return REC_OK;
}

// The page's lines were read whole across a zone; a table that takes a part of them missed columns of its rows, and
// the lines stay as they were read. Lists side by side stay lists.
void DropTablesThatCutReadLines(CPage& page, int first_new) {
  for (int z = page.OCRZoneCount() - 1; z >= first_new; --z) {
    const std::span<const LETTER> letters = page.GetLetters().Letters();
    const RECT& table = page.OCRZone(z)->rect;
    if (CutsReadLine(letters, table) || JoinsListsSideBySide(letters, table)) page.DeleteOCRZone(z);
  }
}

// Works the other way round from the automatic zones: everything starts at 1, then whatever meets
// a user zone or an existing table is set to 0 and so left out.
RECERR FindNonGriddedTablesOnPage(CPage& page) {
  if (!CreateMarks(page)) return REC_OK;
  SetLineMarks(page, 1);
  SetLetters(page, 1);
  for (const auto& user : page.UserZones()) {
    if (!user) continue;
    for (const RECT& rect : user->Rects()) {
      MarkLinesInRect(page, rect, 0);
      MarkLetters(page, rect, 0);
    }
  }
  // Tables found earlier are masked too, so that their content does not yield a second table.
  for (const auto& zone : page.OCRZones()) {
    if (zone->type != ZT_TABLE) continue;
    MarkLinesInRect(page, zone->Rects().front(), 0);
    MarkLetters(page, zone->Rects().front(), 0);
  }
  const int before = page.OCRZoneCount();
  RETURN_IF_FAILED(DecompFindNonGriddedTables(page, kSearchWholePage, SearchMode::kMarked));
  // Must come before the cuts, which insert and delete text zones and so would make `before`
  // useless as the first new index.
  DropTablesThatCutReadLines(page, before);
  CutNewTablesOutOfText(page, page.OCRZoneCount() - before, [&](int index) {
    const CZone* zone = page.OCRZone(index);
    // On a legal pleading, a one-cell table of line numbers is no real table: it becomes a flow
    // zone without a table and serves to set the pleading margin.
    if (sts_LegalPleading && zone && zone->table && zone->Has(kZoneLineNumbers) && zone->table->GetCellNumber() == 1) {
      page.SetOCRZoneType(index, ZT_FLOW);
      page.AttachTable2OCRZone(index, nullptr);
      ApplyPleadingMargin(page, index);
    }
  });
  return REC_OK;
}

// Draws the rule lines that the ruled-table search is given over the black-and-white image.
void ShowRuleLines(const CPage& page) {
  MANWIN* window = page.Display("Rule lines", II_BW, 0);
  if (!window) return;
  window->pen_color(kRuleLineColor);
  for (const RLINE& line : page.Lines()) {
    window->move(static_cast<float>(line.x1), static_cast<float>(line.y1));
    window->draw(static_cast<float>(line.x2), static_cast<float>(line.y2));
  }
  window->update();
}

// Searches an area of the black-and-white image and keeps the new zones that a test accepts.
template <class Keep>
RECERR SearchGridded(CPage& page, const RECT* area, Keep keep) {
  const int before = page.OCRZoneCount();
  const RECERR result = DecompFindGriddedTables(page.Handle(), area);
  // The finds are filtered even when the search failed, so zones that `keep` refuses do not
  // remain.
  for (int z = page.OCRZoneCount() - 1; z >= before; --z) {
    if (!keep(z)) page.DeleteOCRZone(z);
  }
  return result;
}

// Searches the bounding box of each automatic zone and stops at the first failure. The image is
// changed for zones of several rectangles and restored after each one.
RECERR FindGriddedTablesInAutoZones(CPage& page) {
  CImage* image = nullptr;
  RETURN_IF_FAILED(ImgGetImg(page.Handle(), II_BW, &image));
  if (!image) return SetError(IMG_NOIMAGE_ERR);
  std::unique_ptr<CImage> scratch;
  RECERR result = REC_OK;
  for (int u = 0; u < page.UserZoneCount() && !Failed(result); ++u) {
    const CZone* user = page.UserZone(u);
    if (!IsAutoZone(user)) continue;
    const RECT box = user->rect;
    // The bounding box of several rectangles also covers ground outside the zone, which has to be
    // blanked for the search.
    const bool masked = user->RectCount() >= 2;
    if (masked) {
      if (!scratch) {
        // Made once, on first need, and as large as the page image, so the same coordinates serve
        // in both.
        scratch = std::make_unique<CImage>();
        if (!scratch->Create(image->GetSize(), image->GetResolution(), 1)) return GetImgErrorCode();
      }
      // Order matters: the box is saved, then cleared, then only the zone's own rectangles are put
      // back.
      scratch->nsW32_CopyRect(&box, image, &box);
      image->ClearRect(&box);
      for (const RECT& rect : user->Rects()) image->nsW32_CopyRect(&rect, scratch.get(), &rect);
    }
    result = SearchGridded(page, &box, [&](int z) {
      if (!page.UserZone(u)->RectInZone(page.OCRZone(z)->rect)) return false;
      // The table takes the index of its automatic zone as its order and as its link to the user
      // zone.
      page.SetOCRZoneOrder(z, u);
      page.SetOCRZoneUserZoneIndex(z, u);
      return true;
    });
    // Runs whatever the search returned, since later steps need the full image.
    if (masked) image->nsW32_CopyRect(&box, scratch.get(), &box);
  }
  return result;
}

// Blanks all user zones in the image, searches the whole page and refuses every find that overlaps
// a user rectangle, since a grid can still span a blanked area.
RECERR FindGriddedTablesOutsideUserZones(CPage& page) {
  CImage* image = nullptr;
  RETURN_IF_FAILED(ImgGetImg(page.Handle(), II_BW, &image));
  if (!image) return SetError(IMG_NOIMAGE_ERR);
  const ImagePtr copy = image->Copy();
  if (!copy) return GetImgErrorCode();
  for (const auto& user : page.UserZones()) {
    if (!user) continue;
    for (const RECT& rect : user->Rects()) image->ClearRect(&rect);
  }
  const RECERR result = SearchGridded(page, nullptr, [&](int z) {
    const RECT& found = page.OCRZone(z)->rect;
    for (const auto& user : page.UserZones()) {
      if (!user) continue;
      for (const RECT& rect : user->Rects()) {
        // The comparisons are strict, so zones that only share an edge do not overlap: a table
        // ending at 200 beside a rectangle starting at 200 is kept.
        if (found.left < rect.right && rect.left < found.right && found.top < rect.bottom && rect.top < found.bottom) {
          return false;
        }
      }
    }
    return true;
  });
  // The search changes no pixel of its own, so the cleared zones are put back from the copy.
  for (const auto& user : page.UserZones()) {
    if (!user) continue;
    for (const RECT& rect : user->Rects()) image->nsW32_CopyRect(&rect, copy.get(), &rect);
  }
  return result;
}

// Replaces all OCR zones by one table zone around the body of the page. Zones are sorted into
// body, margin and speck by size and place, some are reclassified by their position, and the body
// zones are then united. A page without zones gets no table.
RECERR MakeWholePageTable(CPage& page) {
  DecompParams params;
  RETURN_IF_FAILED(DecompLocateParams(params, page.Handle()));
  const CImage* ocr = page.GetImage(II_OCR);
  if (!ocr) ocr = page.GetImage(II_BW);
  if (!ocr) return SetError(IMG_NOIMAGE_ERR);
  const int width = ocr->GetSize().cx, height = ocr->GetSize().cy;
  const int64_t area = int64_t{width} * height;
  const int low = height / 10, high = 9 * height / 10;
  const int count = page.OCRZoneCount();
  if (count == 0) return REC_OK;
  enum Class { kBody = 0, kMargin = 1, kSpeck = 2 };
  std::vector<int> classes(count);
  // Starts inside out, so the first body zone sets all four sides; left > right afterwards means
  // there was none.
  RECT body{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  int first_table_top = -1;
  for (int z = 0; z < count; ++z) {
    const RECT& r = page.OCRZone(z)->rect;
    const int64_t size = int64_t{r.right - r.left} * (r.bottom - r.top);
    // A speck covers under 1/1000 of the page, a margin zone under 1/40 and lies wholly in the top
    // or bottom tenth. On 2550 x 3300 pixels that is under 8415 and 210375 pixels, with the tenths
    // ending at 330 and starting at 2970.
    if (size * 1000 < area) {
      classes[z] = kSpeck;
    } else if (size * 40 < area && (r.top > high || r.bottom < low)) {
      classes[z] = kMargin;
    } else {
      classes[z] = kBody;
      body = {std::min(body.left, r.left), std::min(body.top, r.top), std::max(body.right, r.right),
              std::max(body.bottom, r.bottom)};
    }
    // The first table in zone order, not necessarily the topmost; specks do not count.
    if (first_table_top < 0 && page.OCRZone(z)->type == ZT_TABLE && classes[z] != kSpeck) first_table_top = r.top;
  }
  const bool has_body = body.left <= body.right;
  const int centre = (body.left + body.right) / 2;
  for (int z = 0; z < count && has_body; ++z) {
    const RECT& r = page.OCRZone(z)->rect;
    // A zone about as wide as the body and close above or below it is a continuation. With a body
    // 1950 wide ending at 2900, a zone 1900 wide starting at 2980 differs by 50 and 80, so it
    // joins. The body box itself does not grow here, so the zone order has no influence.
    if (classes[z] != kBody && std::abs((r.right - r.left) - (body.right - body.left)) <= 99 &&
        (std::abs(r.bottom - body.top) <= 99 || std::abs(r.top - body.bottom) <= 99)) {
      classes[z] = kBody;
    }
    if (first_table_top >= 0 && r.bottom < first_table_top) {
      // A zone above the table that is indented on both sides and centred on the body is treated
      // like a heading and left out, even if its size made it body.
      if (r.left >= body.left + 101 && r.right <= body.right - 101 && std::abs((r.left + r.right) / 2 - centre) <= 70) {
        classes[z] = kMargin;
      } else if (classes[z] == kSpeck && first_table_top - r.bottom < 50) {
        // A speck just above the table, less than 50 pixels away, may belong to its top row and is
        // taken in.
        classes[z] = kBody;
      }
      // A short zone at the body's left edge, well above the table and leaving at least 201 pixels
      // free on the right, is left out as well.
      if (std::abs(r.left - body.left) <= 19 && first_table_top - r.bottom >= 101 && body.right - r.right >= 201) {
        classes[z] = kMargin;
      }
    }
  }
  RECT table{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  // The second pass runs only if no body zone was found, and then unites all zones, so the table
  // is never left inside out.
  for (int pass = 0; pass < 2 && table.left > table.right; ++pass) {
    for (int z = 0; z < count; ++z) {
      if (pass == 0 && classes[z] != kBody) continue;
      const RECT& r = page.OCRZone(z)->rect;
      table = {std::min(table.left, r.left), std::min(table.top, r.top), std::max(table.right, r.right),
               std::max(table.bottom, r.bottom)};
    }
  }
  // The box is complete by now; the zones it was computed from go away here.
  page.FreeOCRZoneBuffer();
  CZone zone;
  zone.rect = table;
  zone.type = ZT_TABLE;
  zone.fm = FM_PLIXFONT;
  if (!page.InsertOCRZone(0, zone)) return GetImgErrorCode();
  return REC_OK;
}

}  // namespace

// Gives `mark` to the rule lines that meet the rectangle and leaves the tags of the others alone.
void MarkLinesInRect(CPage& page, const RECT& rect, uint32_t mark) {
  for (int i = 0; i < page.LineCount(); ++i) {
    RLINE line = *page.Line(i);
    if ((line.flags & RL_UNUSED) || line.tag == mark) continue;
    // Half the line's thickness, rounded up: width 5 gives 3. It widens the rectangle across the
    // line, so a thick rule whose axis runs just outside still counts; along the line the ends
    // must reach the rectangle itself.
    const int h = (line.width + 1) / 2;
    bool meets;
    if (IsHorizontal(line)) {
      meets = std::max(line.y1, line.y2) >= rect.top - h && std::min(line.y1, line.y2) <= rect.bottom + h &&
              line.x1 <= rect.right && line.x2 >= rect.left;
    } else {
      meets = std::max(line.x1, line.x2) >= rect.left - h && std::min(line.x1, line.x2) <= rect.right + h &&
              line.y1 <= rect.bottom && line.y2 >= rect.top;
    }
    if (!meets) continue;
    // The tag is set on a copy, so SetLine has to store it back.
    line.tag = mark;
    page.SetLine(i, line);
  }
}

// Skips letters that already carry the mark; the extension records must exist, as it reads them
// before writing.
void MarkLettersInRect(CPage& page, const RECT& rect, uint32_t mark) {
  CLetterCont& store = page.GetLetters();
  for (LETTER& letter : store) {
    if (LetterMeets(letter, rect) && store.GetExt(letter).reserved != mark) MarkLetter(store, letter, mark);
  }
}

void SetLetters(CPage& page, uint32_t mark) {
  CLetterCont& store = page.GetLetters();
  for (LETTER& letter : store) MarkLetter(store, letter, mark);
}

void SetLineMarks(CPage& page, uint32_t mark) {
  for (int i = 0; i < page.LineCount(); ++i) {
    RLINE line = *page.Line(i);
    line.tag = mark;
    page.SetLine(i, line);
  }
}

// Needs recognised letters. Automatic zones are searched first; the rest of the page follows
// unless the descriptor says LZ_TABLE_NO. Forms and pages wanted as one table are left alone.
RECERR FindNonGriddedTables(CPage& page, unsigned descriptor) {
  if ((descriptor & LZ_FORM) || TableField(descriptor) == LZ_TABLE_ONE) return REC_OK;
  if (page.GetLetters().Empty()) return REC_OK;
  PartJoinedFirstRows(page);
  const bool has_auto = std::ranges::any_of(page.UserZones(), [](const auto& zone) { return IsAutoZone(zone.get()); });
  if (has_auto) {
    const RECERR result = FindNonGriddedTablesInAutoZones(page);
    if (TableField(descriptor) == LZ_TABLE_NO || result != REC_OK) return result;
  } else if (TableField(descriptor) == LZ_TABLE_NO) {
    return REC_OK;
  }
  return FindNonGriddedTablesOnPage(page);
}

// Gives the table zones their cells by a marked search in each zone, using the letters assigned to
// it and the rule lines in and just around it. Zones merged into a table are deleted only at the
// end, since letters refer to zones by index during the loop.
RECERR TableParse(CPage& page, bool keep_grids) {
  const bool cell_by_cell = IsTableFlagSet(RECOGNIZE_CELL_BY_CELL);
  // Reading cell by cell can start from a grid without letters; otherwise there is nothing to
  // parse.
  if (!cell_by_cell && page.GetLetters().Empty()) return REC_OK;
  bool prepared = false, over_order = false;
  for (int i = 0; i < page.OCRZoneCount(); ++i) {
    const CZone* zone = page.OCRZone(i);
    if (zone->type != ZT_TABLE) continue;
    const bool auto_table = zone->Has(kZoneAutoTable);
    // A grid supplied by the user is final unless the zone is marked as an automatic table.
    if (zone->Has(kZoneFromUser) && zone->table && !auto_table) continue;
    if (keep_grids && zone->table && zone->table->GetCellNumber() >= 2 && !auto_table) continue;
    if (!prepared) {
      if (!CreateMarks(page)) break;
      prepared = true;
    }
    SetLetters(page, 0);
    CLetterCont& store = page.GetLetters();
    // Such a table draws on the letters of every zone with its zorder, not just on those of zone
    // i.
    if (zone->Has(kZoneTableOverOrder)) {
      over_order = true;
      const int order = zone->zorder;
      for (LETTER& letter : store) {
        const CZone* owner = page.OCRZone(letter.zone);
        if (owner && owner->zorder == order) MarkLetter(store, letter, 1);
      }
    } else {
      bool any = false;
      for (LETTER& letter : store) {
        if (letter.zone != i) continue;
        MarkLetter(store, letter, 1);
        any = true;
      }
      if (!cell_by_cell && !any) {
        // A supposed table without a single letter is taken for a picture, but a zone the user
        // drew keeps its type.
        if (!zone->Has(kZoneFromUser)) page.SetOCRZoneType(i, ZT_GRAPHIC);
        continue;
      }
    }
    SetLineMarks(page, 0);
    const RECT box = page.OCRZone(i)->rect;
    // The margin catches border rules drawn slightly outside the zone.
    MarkLinesInRect(page, {box.left - kGrownBox, box.top - kGrownBox, box.right + kGrownBox, box.bottom + kGrownBox},
                    1);
    RETURN_IF_FAILED(DecompFindNonGriddedTables(page, i, keep_grids ? SearchMode::kCellByCell : SearchMode::kMarked));
    // Fetched again, because the search may have changed the zone.
    zone = page.OCRZone(i);
    if (zone->Has(kZoneTableOverOrder)) {
      if (zone->table) {
        // With a table found, the letters of the whole group move to zone i, so they no longer
        // point to the zones deleted below.
        for (LETTER& letter : store) {
          const CZone* owner = page.OCRZone(letter.zone);
          if (owner && owner->zorder == zone->zorder) letter.zone = static_cast<uint16_t>(i);
        }
      }
      continue;
    }
    if (!zone->Has(kZoneFromUser) && !zone->table) page.SetOCRZoneType(i, ZT_FLOW);
    if (!page.OCRZone(i)->table) {
      const CImage* bw = page.GetImage(II_BW);
      const SIZE resolution = bw ? bw->GetResolution() : SIZE{300, 300};
      // release() gives up the new table here, so the page must hold it from now on. Without a
      // black-and-white image the resolution falls back to 300.
      page.AttachTable2OCRZone(i, ImgNewTable(page.OCRZone(i)->Size(), resolution, 1).release());
    }
  }
  if (!over_order) return REC_OK;
  std::vector<int> deleted_before(page.OCRZoneCount() + 1, 0);
  // Deleting from the end keeps `z` equal to the index the zone had during the loop.
  for (int z = page.OCRZoneCount() - 1; z >= 0; --z) {
    if (page.OCRZone(z)->Has(kZoneAbsorbedByTable)) page.DeleteOCRZone(z), deleted_before[z] = 1;
  }
  // Running sums turn the flags into shifts. If zones 1 and 3 of five go, the sums start 0, 1, 1,
  // 2, 2, so a letter of zone 4 moves to zone 2.
  for (size_t z = 1; z < deleted_before.size(); ++z) deleted_before[z] += deleted_before[z - 1];
  for (LETTER& letter : page.GetLetters()) {
    // Zone numbers past the list belong to no zone here and stay unchanged.
    if (letter.zone < deleted_before.size())
      letter.zone = static_cast<uint16_t>(letter.zone - deleted_before[letter.zone]);
  }
  return REC_OK;
}

// Copies the user's table zones into the OCR zones, then looks for ruled grids where the
// descriptor and the user zones allow. `cell_count` is 0 unless the rotated-text step sets it.
RECERR FindGriddedTables(CPage& page, unsigned descriptor, bool detect_rotated, int& cell_count) {
  cell_count = 0;
  if (descriptor & LZ_FORM) return REC_OK;
  bool needs_grid = false, has_auto = false;
  for (int u = 0; u < page.UserZoneCount(); ++u) {
    const CZone* user = page.UserZone(u);
    if (!user) continue;
    if (user->type == ZT_AUTO) has_auto = true;
    if (user->type != ZT_TABLE) continue;
    if (!page.InsertOCRZone(page.OCRZoneCount(), *user)) {
      const RECERR error = LastError();
      // A refused insertion must not pass as success, so memory shortage is reported when no error
      // was recorded.
      return Failed(error) ? error : MEM_NOMEMORY_ERR;
    }
    const int copy = page.OCRZoneCount() - 1;
    page.SetOCRZoneOrder(copy, u);
    page.SetOCRZoneUserZoneIndex(copy, u);
    page.SetOCRZoneZflags(copy, kZoneFromUser, true);
    // A user table with fewer than two cells has no usable grid yet, which keeps the function
    // going even under LZ_TABLE_NO.
    if (!user->table || user->table->GetCellNumber() < 2) needs_grid = true;
  }
  if (!needs_grid && TableField(descriptor) == LZ_TABLE_NO && !has_auto) return REC_OK;
  // All rule lines take part in the grid search, whatever earlier passes left in their tags.
  SetLineMarks(page, 1);
  if (tblfind_disp_rulelines != 0) ShowRuleLines(page);
  RECERR result = REC_OK;
  if (TableField(descriptor) == LZ_TABLE_ONE) {
    result = MakeWholePageTable(page);
  } else if (page.UserZoneCount() == 0) {
    result = DecompFindGriddedTables(page.Handle(), nullptr);
  } else if (TableField(descriptor) != LZ_TABLE_NO || has_auto) {
    result = FindGriddedTablesInAutoZones(page);
    // The area outside the user zones is searched only after the automatic zones succeeded, and
    // not under LZ_TABLE_NO.
    if (result == REC_OK && TableField(descriptor) != LZ_TABLE_NO) result = FindGriddedTablesOutsideUserZones(page);
  }
  // The search result is handed on, so the rotated-text step decides what is finally returned.
  if (sts_DecompFindRotatedText && detect_rotated) return FindRotatedCells(page, result, cell_count);
  return result;
}

}  // namespace velmora

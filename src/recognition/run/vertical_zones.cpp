/*
 * Reads text that runs up or down the page by setting it upright on a temporary page and
 * recognising that page like any other. StripLayout gives each turned zone or table cell a strip
 * there, and the strips become user zones in the order of its items, so a user zone's index is
 * also the index of its item. That link leads each letter back to its place, and the results must
 * be taken before the temporary page is deleted. Letters of a PDF text layer go the opposite way,
 * from page to strip, before recognition.
 */
#include "recognition/run/vertical_zones.h"

#include <algorithm>

#include "core/settings/keys/layout.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "layout/page_description.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/page_ref.h"
#include "page/table/table.h"
#include "page/zones/zone.h"
#include "recognition/dumps.h"
#include "recognition/post/post_process.h"
#include "recognition/run/zone_run.h"
#include "recognition/run/zone_setup.h"
#include "support/log.h"
#include "support/paths.h"
#include "support/scope_exit.h"
#include "support/settings/collection.h"

namespace velmora {
namespace {

DumpSwitch save_vertimage("_save_vertimage");

// Stands in Item::cell for a zone that is turned as a whole; real cells count from 0.
constexpr int kWholeZone = -1;

IMG_ROTATE TurnOf(ZONETYPE type) { return type == ZT_LEFTTEXT ? ROT_RIGHT : ROT_LEFT; }

// A zone or a cell of turned text.
struct Item {
  int zone, cell;
  IMG_ROTATE turn;  // that sets it upright
  RECT origin;      // on the page
  RECT strip;       // on the vertical page

  // Where a point of the page comes on the strip.
  POINT ToStrip(POINT point) const {
    // With a right turn the bottom of the origin becomes the left of the strip. For origin {100,
    // 200, 130, 500} and strip {0, 0, 300, 30}, the point (110, 450) comes to (500 - 450, 110 -
    // 100) = (50, 10).
    return turn == ROT_RIGHT ? POINT{strip.left + (origin.bottom - point.y), strip.top + (point.x - origin.left)}
                             : POINT{strip.left + (point.y - origin.top), strip.top + (origin.right - point.x)};
  }

  // The inverse of ToStrip for a whole box. It relies on the strip having the origin's width and
  // height exchanged. With a right turn, origin {100, 200, 130, 500} and strip {0, 0, 300, 30},
  // the box {50, 10, 70, 25} gives the local box {10, 230, 25, 250}, and so {110, 430, 125, 450}
  // on the page.
  RECT ToPage(const RECT& box) const {
    const RECT local =
        turn == ROT_RIGHT
            ? RECT{box.top - strip.top, strip.right - box.right, box.bottom - strip.top, strip.right - box.left}
            : RECT{strip.bottom - box.bottom, box.left - strip.left, strip.bottom - box.top, box.right - strip.left};
    return Offset(local, origin.left, origin.top);
  }
};

// The zones and tables lie one below the other, a pixel apart.
struct StripLayout {
  std::vector<Item> items;
  SIZE size{};

  explicit StripLayout(const CPage& page) {
    for (int index = 0; index < page.OCRZoneCount(); ++index) {
      const CZone& zone = *page.OCRZone(index);
      // Width and height change places. Two turned zones of 30 by 300 and 40 by 200 pixels get the
      // strips {0, 0, 300, 30} and {0, 31, 200, 71}, and the size ends as 300 by 72.
      const RECT strip = RectOfSize({Height(zone.rect), Width(zone.rect)}, {0, size.cy});
      const size_t before = items.size();
      if (IsTurnedText(zone.type)) items.push_back({index, kWholeZone, TurnOf(zone.type), zone.rect, strip});
      if (zone.type == ZT_TABLE && zone.table) AddCells(zone, index, strip);
      // A zone that gave no item takes no room, so the next one gets the same top.
      if (items.size() > before) size = {std::max(size.cx, strip.right), strip.bottom + 1};
    }
  }

  // The first turned cell decides how the table as a whole is laid on its strip, and the others
  // keep their places relative to it, so cells that are apart in the table stay apart here. Each
  // cell is still turned by its own type. In a table without turned cells the loop does not run,
  // and first is not dereferenced.
  void AddCells(const CZone& zone, int index, const RECT& strip) {
    const std::span<const CTableCell> cells = zone.table->Cells();
    const auto first = std::ranges::find_if(cells, IsTurnedText, &CTableCell::type);
    for (auto cell = first; cell != cells.end(); ++cell) {
      if (!IsTurnedText(cell->type)) continue;
      const RECT& box = cell->rect;
      // Cell boxes are relative to the zone. In a left-text table 400 wide and 100 high with the
      // strip {0, 0, 100, 400}, the cell {10, 20, 40, 80} comes to {20, 10, 80, 40}.
      const RECT place =
          first->type == ZT_LEFTTEXT
              ? RECT{strip.right - box.bottom, strip.top + box.left, strip.right - box.top, strip.top + box.right}
              : RECT{box.top, strip.bottom - box.right, box.bottom, strip.bottom - box.left};
      items.push_back({index, static_cast<int>(cell - cells.begin()), TurnOf(cell->type),
                       Offset(box, zone.rect.left, zone.rect.top), place});
    }
  }
};

// Removes what has been read in turned cells, which would otherwise stand beside the letters from
// the strips, and also table letters whose cell index the table does not have. Letters outside
// tables stay.
void DeleteVerticalCellLetters(CPage& page) {
  std::vector<LETTER> letters = page.GetLetters().Detach();
  std::erase_if(letters, [&](const LETTER& letter) {
    const CZone* zone = page.OCRZone(letter.zone);
    if (!zone || zone->type != ZT_TABLE || !zone->table) return false;
    return !zone->table->HasCell(letter.cellIndex) || IsTurnedText(zone->table->GetCellType(letter.cellIndex));
  });
  page.GetLetters().Attach(std::move(letters));
}

ImagePtr BlankLike(const CImage& model, SIZE size) {
  auto image = std::make_unique<CImage>();
  const SIZE resolution = model.GetResolution();
  // The two resolutions are exchanged because a quarter turn makes the page's vertical direction
  // the horizontal one of the strip.
  if (!image->CreateCleared(size, {resolution.cy, resolution.cx}, model.GetBitsPerPixel())) return nullptr;
  if (model.IsPalette()) image->SetPalette(model.GetPaletteAddress());
  return image;
}

void CopyTurned(const CImage& source, const RECT& area, IMG_ROTATE turn, CImage& target, const RECT& place) {
  CImage turned;
  if (turned.RotateImageArea(&source, &area, turn)) target.nsW32_CopyRect(&place, &turned, nullptr);
}

// Draws the strips in black and white at the scale of the OCR coordinates. If the current image
// has one bit per pixel, that picture serves as both images of the vertical page; otherwise a
// second one is drawn from the current image, in its depth and at its own scale.
RECERR DrawStrips(CPage& page, const StripLayout& layout, CPage& vertical) {
  const CImage *current = page.GetImage(II_CURRENT), *black_and_white = page.CreateImage(II_BW);
  if (!current || !black_and_white) return SetError(IMG_NOIMAGE_ERR);
  ImagePtr binary = BlankLike(*black_and_white, layout.size);
  if (!binary) return SetError(MEM_NOMEMORY_ERR);
  for (const Item& item : layout.items) {
    CImage turned;
    // An item whose picture cannot be made leaves its strip blank, and the others are still drawn.
    if (page.CreateMachineprintVerticalTempBWImg(turned, item.origin, item.turn)) {
      binary->nsW32_CopyRect(&item.strip, &turned, nullptr);
    }
  }
  if (current->GetBitsPerPixel() == 1) {
    const bool attached =
        vertical.Attach(II_CURRENT, std::move(binary)) && vertical.Attach(II_BW, vertical.GetImage(II_CURRENT));
    return attached ? REC_OK : LastError();
  }

  SIZE size;
  RETURN_IF_FAILED(page.TransOcr2Pre(layout.size, size));
  ImagePtr deep = BlankLike(*current, size);
  if (!deep) return SetError(MEM_NOMEMORY_ERR);
  // Taken before the move below, which leaves deep empty while the drawing still needs the image.
  CImage& target = *deep;
  if (!vertical.Attach(II_CURRENT, std::move(deep)) || !vertical.Attach(II_BW, std::move(binary))) return LastError();
  for (const Item& item : layout.items) {
    RECT area, place;
    RETURN_IF_FAILED(page.TransOcr2Pre(item.origin, area));
    RETURN_IF_FAILED(vertical.TransOcr2Pre(item.strip, place));
    CopyTurned(*current, area, item.turn, target, place);
  }
  return REC_OK;
}

// Whether a point of the page lies on the item's zone, or on its cell.
bool Covers(const CPage& page, const Item& item, POINT point) {
  const CZone& zone = *page.OCRZone(item.zone);
  if (!Contains(zone.rect, point)) return false;
  if (item.cell != kWholeZone) return Contains(item.origin, point);
  // A zone may consist of several rectangles, and a point within its bounding box can lie outside
  // them all.
  return std::ranges::any_of(zone.Rects(), [&](const RECT& rect) { return Contains(rect, point); });
}

// A letter of the text layer that the turn of the strip leaves up to this far outside it is taken onto its edge.
constexpr int kStripEdgeSlack = 2;

// The letter of the page, turned with its item onto the strip.
void TurnOntoStrip(const Item& item, LETTER& letter, CLetterCont& letters) {
  const RECT old_box = Box(letter);
  // The page corner that becomes the top left of the turned box: the bottom left for a right turn,
  // the top right for a left turn. With origin {100, 200, 130, 500} and strip {0, 0, 300, 30}, the
  // box {105, 440, 125, 452} turned right starts at (48, 5) and becomes {48, 5, 60, 25}.
  const POINT corner =
      item.ToStrip(item.turn == ROT_RIGHT ? POINT{old_box.left, old_box.bottom} : POINT{old_box.right, old_box.top});
  RECT box = {corner.x, corner.y, corner.x + Height(old_box), corner.y + Width(old_box)};
  // With a strip that starts at 0, a left edge at -1 moves to 0, while one at -3 stays where it
  // is.
  if (box.left >= item.strip.left - kStripEdgeSlack && box.left < item.strip.left) box.left = item.strip.left;
  if (box.top >= item.strip.top - kStripEdgeSlack && box.top < item.strip.top) box.top = item.strip.top;
  if (box.right > item.strip.right && box.right <= item.strip.right + kStripEdgeSlack) box.right = item.strip.right;
  SetBox(letter, box);
  // The base line of turned text is an x coordinate on the page. With a right turn, 121 in a box
  // that starts at x = 105 lies 16 below the top of the turned box.
  const int base_line = item.turn == ROT_RIGHT ? letter.baseLine - old_box.left : old_box.right - letter.baseLine;
  letter.baseLine = LetterCoordinate(box.top + base_line);
  // Index 0 means that the letter has no extension. The origin is turned relative to the letter's
  // box, so it follows a box that was moved onto the edge.
  if (const std::span<LETTEREXT> exts = letters.Exts(); letter.ext != 0 && letter.ext < exts.size()) {
    LETTEREXT& ext = exts[letter.ext];
    const POINT point = ext.Origin();
    ext.SetOrigin(item.turn == ROT_RIGHT
                      ? POINT{box.left + (old_box.bottom - point.y), box.top + (point.x - old_box.left)}
                      : POINT{box.left + (point.y - old_box.top), box.top + (old_box.right - point.x)});
  }
  // The letter is upright on the strip; MapLetterBack sets a direction again for the page.
  ClearLayout(letter, POS_DIR_MASK);
}

// The letters of the page's text layer whose centre lies on a turned item, turned with it: the vertical page merges
// them with what the engines read on it. The first item that covers a centre takes the letter.
void GiveTurnedPdfLetters(CPage& page, const StripLayout& layout, CPage& vertical) {
  const CLetterCont* layer = page.isPdfInfo() ? page.GetPdMergeLetters() : nullptr;
  if (!layer) return;
  CLetterCont transformed;
  // Works on a copy, so turning the letters leaves the page's own text layer as it was.
  CLetterCont letters(*page.TransOr2Ocr_PDFINFO_LETTERS(&transformed, *layer));
  std::vector<LETTER> kept;
  for (LETTER& letter : letters) {
    const POINT centre = {letter.left + letter.width / 2, letter.top + letter.height / 2};
    const auto item = std::ranges::find_if(layout.items, [&](const Item& each) { return Covers(page, each, centre); });
    if (item == layout.items.end()) continue;
    TurnOntoStrip(*item, letter, letters);
    kept.push_back(letter);
  }
  letters.Attach(std::move(kept));
  vertical.GetRecord<GivenPdfLetters>().letters = std::move(letters);
  vertical.AttachPdfInfo(&page);
}

RECERR BuildVerticalPage(CPage& page, const StripLayout& layout, CPage& vertical) {
  RETURN_IF_FAILED(DrawStrips(page, layout, vertical));
  if (page.GetPathName()) {
    std::string path = page.GetPathName();
    // The mark goes before the extension: "scan.tif" becomes "scan-v.tif".
    vertical.SetPathName(path.insert(WithoutExtension(path).size(), "-v").c_str(), page.GetPage());
  }
  for (const Item& item : layout.items) {
    CZone zone = *page.OCRZone(item.zone);
    // As a flow zone the strip is taken up by SelectEngines and the OCR image, which both pass
    // over turned text. The copy brings the zone's other settings along, such as its filling
    // method.
    zone.type = ZT_FLOW;
    zone.table.reset();
    zone.AssignRects({&item.strip, 1});
    // The zones must go in at the end and in the order of the items, since ItemOf uses the user
    // zone's index to find the item.
    if (!vertical.InsertUserZone(vertical.UserZoneCount(), zone)) return LastError();
  }
  SaveDebugPage(vertical, save_vertimage.FileFor(page));
  // If the OCR image has to be zoned anew, this flag makes Rezone keep the colours of the zones
  // given here.
  vertical.SetMoreFlag(MoreFlag::kRecognised, true);
  vertical.SetPageColor(page.GetPageColor());
  vertical.CopyLangDataFrom(page);
  vertical.SetDetectedFM(page.GetDetectedFM());
  GiveTurnedPdfLetters(page, layout, vertical);

  const TemporaryCollection settings;
  sts_DecompPageDesc = kFindNothing;
  CopyUserZonesToOCRZones(vertical, false);
  SetUpZones(vertical);
  return REC_OK;
}

const Item* ItemOf(const StripLayout& layout, const CZone* zone) {
  // The cast turns a negative index into a huge one, so a zone without a user zone fails the same
  // comparison.
  const bool known = zone && static_cast<size_t>(zone->u_zone_ind) < layout.items.size();
  return known ? &layout.items[zone->u_zone_ind] : nullptr;
}

void MapLetterBack(const CPage& page, const Item& item, LETTER& letter) {
  const int ascent = letter.baseLine - letter.top;
  SetBox(letter, item.ToPage(Box(letter)));
  letter.baseLine = LetterCoordinate(item.turn == ROT_RIGHT ? letter.left + ascent : Right(letter) - ascent);
  ClearLayout(letter, POS_DIR_MASK);
  SetLayout(letter, item.turn == ROT_RIGHT ? POS_DIR_UPWARD : POS_DIR_DOWNWARD);
  // Replaces the number of a zone of the vertical page by that of the page, so the item must have
  // been looked up before.
  letter.zone = static_cast<uint16_t>(item.zone);
  if (item.cell == kWholeZone) return;

  letter.cellIndex = static_cast<uint16_t>(item.cell);
  SetLayout(letter, POS_IN_TABLE);
  if (!EndsZone(letter)) return;
  SetLayout(letter, POS_CELL_END);
  // The end of a strip is the end of a cell, but ends the zone only in the table's last cell: of
  // cells 0 to 5, a letter that ends cell 5 keeps the mark.
  if (page.OCRZone(item.zone)->table->HasCell(item.cell + 1)) ClearLayout(letter, POS_ZONE_END);
}

void TakeResults(CPage& page, const StripLayout& layout, CPage& vertical) {
  CLetterCont& letters = vertical.GetLetters();
  for (LETTER& letter : letters) {
    if (const Item* item = ItemOf(layout, vertical.OCRZone(letter.zone))) MapLetterBack(page, *item, letter);
  }
  // Sorts by the page's zone numbers, which the letters carry by now; being stable, it keeps the
  // reading order within a zone.
  letters.StableSortByZone();
  page.GetLetters().MoveFromAndMerge(letters);
  // Either page had a last letter.
  for (LETTER& letter : page.GetLetters()) SetLayout(letter, POS_PAGE_END, &letter == &page.GetLetters().Last());

  for (const auto& zone : vertical.OCRZones()) {
    const Item* item = ItemOf(layout, zone.get());
    // Rectangle, filling method and engine go back for whole zones only. A strip of a single cell
    // must not overwrite those of its table.
    if (!item || item->cell != kWholeZone) continue;
    page.SetOCRZoneRect(item->zone, item->ToPage(zone->rect));
    page.SetOCRZoneFM(item->zone, zone->fm);
    page.SetOCRZoneRM(item->zone, zone->rm);
  }

  // Exists by now, since DrawStrips fails without it.
  const CImage& black_and_white = *page.GetImage(II_BW);
  if (!page.GetImage(II_OCR) && page.Create(II_OCR, black_and_white.GetSize(), black_and_white.GetResolution(), 1)) {
    page.GetImage(II_OCR)->ClearRect(nullptr);
  }
  // Without either image the letters are still kept, and just the picture of the strips is left
  // out.
  CImage *source = vertical.GetImage(II_OCR), *target = page.GetImage(II_OCR);
  if (!source || !target) return;
  for (const Item& item : layout.items) {
    CopyTurned(*source, item.strip, item.turn == ROT_RIGHT ? ROT_LEFT : ROT_RIGHT, *target, item.origin);
  }
}

}  // namespace

// Lays out the whole page to find out; a table counts only if one of its cells is turned.
bool HasVerticalZones(const CPage& page) { return !StripLayout(page).items.empty(); }

RECERR RecognizeVerticalZones(CPage& page, STATISTIC& statistics) {
  // Comes first, so the old letters of turned cells are gone even if a later step fails.
  DeleteVerticalCellLetters(page);
  const StripLayout layout(page);

  // Held through a guard, since a worker that is given up may go on with it.
  CPage* vertical = new CPage;
  if (!vertical) return SetError(MEM_NOMEMORY_ERR);
  CPageRef guard(vertical->Handle());
  // Runs on each way out of the function, so what is wanted from the vertical page must be taken
  // before the return.
  const ScopeExit release([&] { guard.DeletePage(); });
  RETURN_IF_FAILED(BuildVerticalPage(page, layout, *vertical));

  // Counted apart because _OcrRecognize assigns its counts and would overwrite those of the
  // upright text.
  STATISTIC added{};
  const RECERR result = OcrMainRecognize(*vertical, added);
  if (Failed(result)) {
    Trace(LogModule::kRecognition, "Horizontal only nLetters: %d", page.GetLetters().Count());
    return result;
  }
  statistics.iChrNumber += added.iChrNumber;
  statistics.iWordNumber += added.iWordNumber;
  statistics.iChrRejected += added.iChrRejected;
  statistics.iRecognitionTime += added.iRecognitionTime;
  statistics.iReadingTime += added.iReadingTime;
  statistics.iScanTime += added.iScanTime;
  statistics.iPreprocTime += added.iPreprocTime;
  statistics.iDecompTime += added.iDecompTime;

  TakeResults(page, layout, *vertical);
  // Looks at the letters of both readings together; a warning from the strips is passed on
  // unchanged.
  return result == REC_OK && page.GetLetters().Empty() ? NO_TXT_WARN : result;
}

}  // namespace velmora

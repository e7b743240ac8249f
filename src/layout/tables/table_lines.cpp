// Rule lines in tables: the page's rule lines and ruled tables found on a cleaned copy of its image, which then
// loses its rule lines and becomes the OCR image; and short rules inside tables dropped.
#include <velmora/errors.h>
#include <velmora/languages.h>
#include <velmora/zoning.h>

#include <algorithm>
#include <memory>

#include "core/settings/keys/layout.h"
#include "core/tunables/tunable.h"
#include "image/image.h"
#include "image/image_error.h"
#include "layout/decomp/grids/ruled_tables.h"
#include "layout/ports.h"
#include "layout/tables/form_field_cleanup.h"
#include "layout/tables/ng_words.h"
#include "layout/tables/table_zones.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/page_flags.h"
#include "page/zones/zone.h"
#include "preprocess/derived_images.h"
#include "preprocess/lines/page_lines.h"
#include "preprocess/lines/rule_line.h"
#include "support/error.h"
#include "support/settings/collection.h"

namespace velmora {
namespace {

// Turns the page's user zones into two bit masks, one for what may be read and one for where rule
// lines are searched. DetectTablesAndLines then keeps a fixed order: mask the work image, search
// lines on a scratch page, build tables from the lines put in the page, remove rules from the work
// image and attach it as II_OCR. The choice of removal looks at the zones and lines that the
// earlier steps left in the page. The remaining functions adjust line lists: MarkLinesThroughWords
// needs an II_OCR image, and EliminateHorLinesInTables needs letters and table zones.
INT_THRESHOLD asian_lineremoval_alwaysruns("asian_lineremoval_alwaysruns", 0, "removes rule lines on every page",
                                           "bool");
INT_THRESHOLD asian_lineremoval_removeverticallines("asian_lineremoval_removeverticallines", 1,
                                                    "removes rule lines also where no table or long line was found",
                                                    "bool");
INT_THRESHOLD asian_lineremoval_removehorizontal_arabic("asian_lineremoval_removehorizontal_arabic", 0,
                                                        "bit 2 keeps the horizontal mode on Arabic pages");
INT_THRESHOLD zconv_retainrulelinesasian("zconv_retainrulelinesasian", 1,
                                         "searches rule lines of pages that should have no tables", "bool");

constexpr unsigned kLayoutMask = 0xFFFFFF;
constexpr unsigned kTableField = 0xFF00;
// Compared with >=, so a level line of exactly 200 pixels gives 40000 and does not count, while
// 201 gives 40401 and does.
constexpr int64_t kLongLineSquared = 40001;  // a rule line longer than 200 pixels
constexpr int kMarkedForDeletion = 6;
constexpr int kArabicKeepsHorizontal = 2;
constexpr int kShortLineWidths = 5;  // average letter widths

// The removal modes of the engine: horizontal rules, and rules of both directions.
enum RemovalMode : int { kHorizontalRules = 2, kAllRules = 10 };

bool IsVertical(const RLINE& line) { return (line.flags & RL_DIRECTION_MASK) == RL_VERTICAL; }

bool HasLongLine(const CPage& page) {
  return std::ranges::any_of(page.Lines(), [](const RLINE& line) {
    const int64_t dx = line.x2 - line.x1, dy = line.y2 - line.y1;
    return dx * dx + dy * dy >= kLongLineSquared;
  });
}

bool ValidZoneBox(const CZone& zone, SIZE size) {
  const RECT& r = zone.rect;
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= size.cx && r.bottom <= size.cy;
}

// The zone's rectangles up to the first that leaves its bounding box.
std::vector<RECT> ZoneRects(const CZone& zone) {
  std::vector<RECT> rects;
  for (const RECT& rect : zone.Rects()) {
    if (rect.left < zone.rect.left || rect.top < zone.rect.top || rect.right > zone.rect.right ||
        rect.bottom > zone.rect.bottom) {
      break;
    }
    rects.push_back(rect);
  }
  return rects;
}

// Turned text is erased here, yet the line mask stays open over it: the no_lines test in
// PrepareDetectionMasks does not include the two turned types.
bool IsErased(const CZone& zone) {
  return zone.type == ZT_GRAPHIC || zone.type == ZT_IGNORE || zone.type == ZT_LEFTTEXT || zone.type == ZT_RIGHTTEXT ||
         zone.fm == FM_NO_OCR;
}

// The flag takes precedence: while it is true no line search runs and the table mask stays null,
// so a null mask means the whole page only when the flag is false.
struct Masks {
  std::unique_ptr<CImage> table;  // where rule lines are searched; null for everywhere
  bool noTableMask = false;
};

// Erases from the work image what must not be read and makes the mask of where lines are searched. True when
// there is nothing to detect.
bool PrepareDetectionMasks(CImage& work, CPage& page, unsigned descriptor, Masks& masks) {
  masks.noTableMask = false;
  const SIZE size = work.GetSize();
  const SIZE resolution = work.GetResolution();
  const bool form = (descriptor & LZ_FORM) != 0;
  const bool find_nothing = (descriptor & kLayoutMask) == (LZ_COLUMN_NO | LZ_TABLE_NO | LZ_GRAPHICS_NO);
  // Without user zones there is nothing to cut out, so the answer depends on the descriptor alone.
  // A form page goes on with the line search off, because its fields are still cleaned at the end.
  if (page.UserZoneCount() == 0) {
    if (!form) {
      masks.noTableMask = find_nothing;
      return find_nothing;
    }
    masks.noTableMask = true;
  }
  // One zone over the full image leaves the work image as it is. A skipped zone ends detection, a
  // graphic zone only turns the line search off, and any other type gets a mask with every bit
  // set. If that mask cannot be made, null has the same effect.
  if (page.UserZoneCount() == 1) {
    const CZone& zone = *page.UserZone(0);
    if (zone.RectCount() == 1 && zone.rect.left == 0 && zone.rect.top == 0 && zone.rect.right == size.cx &&
        zone.rect.bottom == size.cy) {
      const bool skipped = zone.fm == FM_NO_OCR || zone.type == ZT_IGNORE || zone.type == ZT_FORM;
      if (skipped || zone.type == ZT_GRAPHIC) {
        masks.noTableMask = true;
      } else {
        masks.table = std::make_unique<CImage>();
        if (!masks.table->CreateCleared(size, resolution, 1) || !masks.table->nsW32_SetRect(nullptr)) {
          masks.table.reset();
        }
      }
      return skipped;
    }
  }
  CImage content;
  auto table = std::make_unique<CImage>();
  if (!content.CreateCleared(size, resolution, 1) || !table->CreateCleared(size, resolution, 1)) return false;
  // The content mask stays empty here, so only what the user zones set later survives; otherwise
  // it starts full and zones are cut out of it.
  if (find_nothing) {
    masks.noTableMask = true;
  } else {
    content.nsW32_SetRect(nullptr);
    if (form || ((descriptor & kTableField) == LZ_TABLE_NO && zconv_retainrulelinesasian == 0)) {
      masks.noTableMask = true;
    } else {
      table->nsW32_SetRect(nullptr);
    }
  }
  // Clearing runs over all zones before anything is set again, so where a readable zone overlaps a
  // graphic one, the shared pixels survive whatever the order of the zones.
  for (const auto& zone : page.UserZones()) {
    if (!zone || !ValidZoneBox(*zone, size)) continue;
    for (const RECT& rect : ZoneRects(*zone)) {
      if (IsErased(*zone)) content.ClearRect(&rect);
      const bool no_lines = zone->type == ZT_FLOW || zone->type == ZT_GRAPHIC || zone->type == ZT_IGNORE ||
                            zone->type == ZT_FORM || zone->fm == FM_NO_OCR;
      if (!masks.noTableMask && no_lines) table->ClearRect(&rect);
    }
  }
  for (const auto& zone : page.UserZones()) {
    if (!zone || zone->type == ZT_FORM || !ValidZoneBox(*zone, size)) continue;
    const bool erased_kind =
        zone->type == ZT_GRAPHIC || zone->type == ZT_IGNORE || zone->type == ZT_LEFTTEXT || zone->type == ZT_RIGHTTEXT;
    if (erased_kind) continue;
    for (const RECT& rect : ZoneRects(*zone)) {
      if (zone->fm != FM_NO_OCR) content.nsW32_SetRect(&rect);
      // Tables are still to be found in these zones, so they reopen the line search even where the
      // page as a whole had it off. In that case the mask was never filled, and only these
      // rectangles are searched.
      if (zone->type == ZT_AUTO || (zone->type == ZT_TABLE && !zone->table)) {
        table->nsW32_SetRect(&rect);
        masks.noTableMask = false;
      }
    }
  }
  {
    const ImageWriteLock writing(work);
    const ImageReadLock reading(content);
    if (!writing || !reading) return false;
    const int bytes = std::min(work.GetBytesPerLine(), content.GetBytesPerLine());
    for (int y = 0; y < size.cy; ++y) {
      uint8_t* row = work.Row(y);
      const uint8_t* keep = content.Row(y);
      for (int i = 0; i < bytes; ++i) row[i] &= keep[i];
    }
    ImgFormFieldZonesCleanup(work, page, kAllFormZones);
  }
  if (!masks.noTableMask) masks.table = std::move(table);
  return false;
}

RECERR SearchRuleLinesAndTables(CPage& page, unsigned descriptor, Masks& masks, bool find_tables) {
  int cells = 0;
  // With the line search off, tables can still be looked for among the rule lines that the page
  // already holds.
  if (masks.noTableMask) return find_tables ? FindGriddedTables(page, descriptor, false, cells) : REC_OK;
  CImage* bw = nullptr;
  RETURN_IF_FAILED(ImgGetImg(page.Handle(), II_BW, &bw));
  if (!bw) return SetError(IMG_NOIMAGE_ERR);
  const CImage* current = page.GetImage(II_CURRENT);
  // The current image serves only if it is bitonal, matches the black-and-white image in size and
  // was not despeckled; bit 0 of sts_DecompLineDetection forces the black-and-white one.
  const bool use_current = current && current->GetBitsPerPixel() == 1 && current->GetSize() == bw->GetSize() &&
                           !(sts_DecompLineDetection & 1) && !page.Has(PageFlag::kDespeckled);
  const CImage& lines_from = use_current ? *current : *bw;
  CPage scratch(false);
  ImagePtr copy = lines_from.Copy();
  if (!copy) return SetError(IMG_NOPIXELS_ERR);
  if (use_current && page.GetPreprocFlags(Preproc::kInverted)) copy->InvertRect(nullptr);
  if (masks.table) {
    const ImageWriteLock writing(*copy);
    const ImageReadLock reading(*masks.table);
    if (writing && reading) {
      const int bytes = std::min(copy->GetBytesPerLine(), masks.table->GetBytesPerLine());
      for (int y = 0; y < std::min(copy->Height(), masks.table->Height()); ++y) {
        uint8_t* row = copy->Row(y);
        const uint8_t* allowed = masks.table->Row(y);
        for (int i = 0; i < bytes; ++i) row[i] &= allowed[i];
      }
    }
  }
  ImagePtr second = copy->Copy();
  if (!second || !scratch.Attach(II_CURRENT, std::move(copy)) || !scratch.Attach(II_BW, std::move(second))) {
    return SetError(IMG_NOPIXELS_ERR);
  }
  const RECERR searched = DecompSearchLines(scratch, false, nullptr);
  // Lines are copied over before the result is checked, so whatever a failing search had found
  // still reaches the page.
  for (const RLINE& line : scratch.Lines()) page.InsertLine(-1, line);
  if (!find_tables || Failed(searched)) return searched;
  return FindGriddedTables(page, descriptor, false, cells);
}

}  // namespace

RECERR DetectTablesAndLines(CPage& page, const CImage* source, bool find_tables, bool remove_lines) {
  const int zones_before = page.OCRZoneCount();
  const unsigned descriptor = page.GetPageDescriptor();
  if (!source) {
    CImage* bw = nullptr;
    RETURN_IF_FAILED(ImgGetImg(page.Handle(), II_BW, &bw));
    if (!bw) return SetError(IMG_NOIMAGE_ERR);
    source = bw;
  }
  auto work = std::make_unique<CImage>();
  if (!work->GetImageArea(source, nullptr)) return GetImgErrorCode();
  Masks masks;
  // Nothing is attached on this path: the work image is dropped, and II_OCR and the detection flag
  // stay as they were.
  if (PrepareDetectionMasks(*work, page, descriptor, masks)) return REC_OK;
  RECERR result;
  {
    // The search runs cell by cell and without turned text, in a collection of its own.
    const TemporaryCollection settings;
    sts_DecompFindRotatedText.Set(false);
    sts_DecompTableFlags.Set(RECOGNIZE_CELL_BY_CELL);
    result = SearchRuleLinesAndTables(page, descriptor, masks, find_tables);
    if (find_tables && result == REC_OK) result = TableParse(page, true);
  }
  if (remove_lines) {
    std::optional<RemovalMode> mode;
    // A changed zone count or a long line selects the horizontal mode, or both directions on an
    // Arabic page unless its bit is set. Other pages get the mode for both directions if that
    // setting is on; if not, the mode stays empty and no rule is removed.
    if (asian_lineremoval_alwaysruns != 0 || page.OCRZoneCount() != zones_before || HasLongLine(page)) {
      const int* languages = page.GetEnabledLanguages();
      const bool arabic = languages && languages[LANG_ARA];
      mode = (asian_lineremoval_removehorizontal_arabic & kArabicKeepsHorizontal) || !arabic ? kHorizontalRules
                                                                                             : kAllRules;
    } else if (asian_lineremoval_removeverticallines != 0) {
      mode = kAllRules;
    }
    const RuleLineRemovalPort* removal = RuleLineRemoval();
    if (mode && removal) {
      const RECT whole{0, 0, work->Width(), work->Height()};
      // The mode reaches the port only through this list: empty for horizontal rules, and all of
      // the page's lines otherwise. The last argument of the call is a third of the vertical
      // resolution, 100 at 300 dpi.
      const std::vector<RLINE> predicted = *mode == kHorizontalRules
                                               ? std::vector<RLINE>{}
                                               : std::vector<RLINE>(page.Lines().begin(), page.Lines().end());
      const RECERR removed = removal->RemoveRuleLines(*work, whole, predicted, work->GetResolution().cy / 3);
      if (result == REC_OK) result = removed;
    }
  }
  page.Attach(II_OCR, std::move(work));
  page.SetPageFlag(PageFlag::kTablesAndLinesDetected, true);
  return result;
}

RECERR MarkLinesThroughWords(CPage& page) {
  const bool auto_zone =
      std::ranges::any_of(page.UserZones(), [](const auto& zone) { return zone && zone->type == ZT_AUTO; });
  const bool open_table = std::ranges::any_of(page.OCRZones(), [](const auto& zone) {
    // A table zone from the user counts as settled once it has a grid; one from elsewhere is open
    // with or without a grid.
    return zone->type == ZT_TABLE && (!zone->Has(kZoneFromUser) || !zone->table);
  });
  if (!auto_zone && !open_table) return REC_OK;
  const CImage* ocr = page.GetImage(II_OCR);
  if (!ocr) return SetError(IMG_NOIMAGE_ERR);
  page.GetLetters().CreateExts();
  SetLetters(page, 1);
  std::vector<RECT> words;
  RETURN_IF_FAILED(DecompCreateWordRects(page.GetLetters(), ocr->GetResolution(), words));
  for (int i = 0; i < page.LineCount(); ++i) {
    RLINE line = *page.Line(i);
    if (!IsHorizontal(line)) continue;
    const bool inside_word = std::ranges::any_of(words, [&](const RECT& word) {
      // Heights are compared strictly and sides inclusively. In a word from 100 to 140 a line at
      // 120 is marked, while an underline at 140 lies on the edge and stays.
      return line.y1 > word.top && line.y1 < word.bottom && line.y2 > word.top && line.y2 < word.bottom &&
             word.left <= std::min(line.x1, line.x2) && word.right >= std::max(line.x1, line.x2);
    });
    if (!inside_word) continue;
    line.flags |= RL_UNUSED;
    page.SetLine(i, line);
  }
  return REC_OK;
}

void TrimLinesAtLetters(std::span<const LETTER> letters, std::span<RECLINE> lines) {
  if (letters.empty()) return;
  int64_t heights = 0;
  for (const LETTER& letter : letters) heights += letter.height;
  const int half_height = static_cast<int>(heights / static_cast<int64_t>(letters.size())) / 2;
  for (const LETTER& letter : letters) {
    const int centre_y = letter.top + letter.height / 2;
    for (RECLINE& line : lines) {
      const int low_y = std::min(line.y1, line.y2), high_y = std::max(line.y1, line.y2);
      if (std::max(high_y - low_y, std::abs(line.x2 - line.x1)) < 4 * letter.height) continue;
      if (std::max(line.x1, line.x2) < letter.left || std::min(line.x1, line.x2) > Right(letter)) continue;
      if (high_y < letter.top || low_y > Bottom(letter)) continue;
      const int x = line.y1 == line.y2 ? line.x1 : XOnLine(line, centre_y);
      if (x <= letter.left || x >= Right(letter)) continue;
      RECLINE trimmed = line;
      // A line that ends in the letter is cut above it, and one that starts in it is cut below.
      // With a gap of 15 and a letter of top 500 and height 30, a line from 100 to 510 gets y2 =
      // 485. A line running right through matches neither case.
      if (high_y <= Bottom(letter)) {
        trimmed.y2 = letter.top - half_height;
      } else if (low_y >= letter.top) {
        trimmed.y1 = Bottom(letter) + half_height;
      }
      // The cut is dropped when nothing would be left. Level lines and lines stored upwards also
      // fail this test and stay unchanged. The line is changed in place, so later letters meet the
      // shortened one.
      if (trimmed.y1 < trimmed.y2) line = trimmed;
    }
  }
}

void EliminateHorLinesInTables(CPage& page) {
  CLetterCont& letters = page.GetLetters();
  const bool has_table = std::ranges::any_of(page.OCRZones(), [](const auto& zone) { return zone->type == ZT_TABLE; });
  if (letters.Empty() || !has_table) return;
  int64_t widths = 0;
  for (const LETTER& letter : letters) widths += letter.width;
  // At an average letter width of 20 the limit is 100 pixels: a line of 99 can be dropped, one of
  // 100 stays. The return above for an empty store keeps the divisor from being zero.
  const int limit = kShortLineWidths * static_cast<int>(widths / letters.Count());
  auto in_table = [&](const RLINE& line) {
    return std::ranges::any_of(page.OCRZones(), [&](const auto& zone) {
      const RECT& r = zone->rect;
      auto holds = [&](int x, int y) { return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom; };
      return zone->type == ZT_TABLE && holds(line.x1, line.y1) && holds(line.x2, line.y2);
    });
  };
  // The x of a line at height y: a level line that is not marked horizontal has no single x and crosses nothing.
  auto crosses = [](const RLINE& other, int y, const RLINE& line) {
    if (IsHorizontal(other)) return false;
    if (std::min(other.y1, other.y2) > y || std::max(other.y1, other.y2) < y) return false;
    int x;
    if (other.x1 == other.x2) {
      x = other.x1;
    } else if (other.y1 == other.y2) {
      return false;
    } else {
      // Interpolated in 64 bits, as the product can outgrow an int. For a line from (100, 0) to
      // (110, 200), height 100 gives 100 + 10 * 100 / 200 = 105.
      x = other.x1 + static_cast<int>(int64_t{other.x2 - other.x1} * (y - other.y1) / (other.y2 - other.y1));
    }
    return x >= line.x1 && x <= line.x2;
  };
  bool any = false;
  // A copy, so that each line is judged against the unmarked list; its indices match the page's
  // because nothing is deleted until the loop has ended.
  const std::vector<RLINE> lines(page.Lines().begin(), page.Lines().end());
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    const RLINE& line = lines[i];
    if (IsVertical(line) || !in_table(line) || line.x2 - line.x1 >= limit) continue;
    const int middle = (line.y1 + line.y2) / 2;
    // A slanted line that is not marked horizontal passes through its own middle height, so
    // without the address check it would count as crossing itself and never be dropped.
    const bool crossed =
        std::ranges::any_of(lines, [&](const RLINE& other) { return &other != &line && crosses(other, middle, line); });
    if (crossed) continue;
    RLINE marked = line;
    marked.kind = kMarkedForDeletion;
    page.SetLine(i, marked);
    any = true;
  }
  if (!any) return;
  // Runs backwards, because a deletion shifts the indices of the lines behind it.
  for (int i = page.LineCount() - 1; i >= 0; --i) {
    if (page.Line(i)->kind == kMarkedForDeletion) page.DeleteLine(i);
  }
}

}  // namespace velmora

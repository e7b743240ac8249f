// The search for tables without ruling: the page's words, blocks and rule lines, and their analysis.
#include "layout/tables/ng_search.h"

#include <velmora/errors.h>

#include <algorithm>
#include <new>

#include "core/settings/keys/layout.h"
#include "core/tunables/tunable.h"
#include "image/image.h"
#include "image/image_error.h"
#include "layout/decomp/grids/ruled_tables.h"
#include "layout/tables/ng_analysis.h"
#include "layout/tables/ng_words.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/page_flags.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

INT_THRESHOLD img_table_nosplitter("img_table_nosplitter", 0, "skips the search for tables without ruling", "bool");
INT_THRESHOLD img_table_legal("img_table_legal", 0, "treats every page as a legal pleading", "bool");

constexpr unsigned kLayoutMask = 0xFFFFFF;
constexpr unsigned kOneTablePage = 0x10201;  // no columns, one table, no graphics
constexpr uint16_t kAnalyseFromTextOnly = 0x8;
constexpr int kShortestRowRuleDivisor = 4;  // a rule shorter than a quarter inch delimits no row of a cell

// The letters of a whole-page search must lie in zones the page has, in zone order.
bool LettersInZoneOrder(const NGTABLE& table) {
  const int zones = table.page->OCRZoneCount();
  int previous = 0;
  for (int i = 0; i < table.letterCount; ++i) {
    const int zone = table.letters[i].zone;
    if (zone >= zones || zone < previous) return false;
    previous = zone;
  }
  return true;
}

// The order of the block passes: neighbours and rows, then column chains until the blocks stop changing.
void PrepareBlocks(NGTABLE& table) {
  if (!table.pageIsOneTable) {
    NgLinkVerticalNeighbours(table);
    NgLinkRowNeighbours(table);
    NgMergeRows(table);
    NgFindSideNeighbours(table, true);
    NgLinkCloseSideNeighbours(table);
    NgMergeRows(table);
    NgMergeNestedBlocks(table);
  }
  NgLinkVerticalNeighbours(table);
  NgLinkColumnChains(table);
  NgMergeColumnChains(table, true);
  NgFinishBlocks(table);
  auto chain_pass = [&]() {
    NgFindSideNeighbours(table, false);
    NgLinkVerticalNeighbours(table);
    NgFindColumnChains(table);
    NgMergeColumnChains(table, false);
    NgFinishBlocks(table);
  };
  chain_pass();
  NgFindSideNeighbours(table, false);
  NgLinkVerticalNeighbours(table);
  NgLinkSpannedNeighbours(table);
  NgMergeRows(table);
  NgFinishBlocks(table);
  chain_pass();
  NgMarkParagraphs(table);
}

RECERR Search(NGTABLE& table, CPage& page, int zone, SearchMode mode) {
  table.page = &page;
  table.mode = static_cast<int>(mode);
  table.letterStore = &page.GetLetters();
  table.letters = table.letterStore->GetText(&table.letterCount);
  table.zoneIndex = zone;
  if (zone >= page.OCRZoneCount()) return SetError(ZONE_INDEX_ERR);
  const bool cell_by_cell = IsTableFlagSet(RECOGNIZE_CELL_BY_CELL);
  if (mode == SearchMode::kMarked && !cell_by_cell && table.letterCount == 0) return REC_OK;
  if (zone >= 0) {
    const CZone* given = page.OCRZone(zone);
    table.zoneGiven = true;
    table.zoneFlagged = (given->zflags & kAnalyseFromTextOnly) != 0;
  }
  table.pageIsOneTable = (page.GetPageDescriptor() & kLayoutMask) == kOneTablePage;
  // A zone refined in place keeps every rule it holds: those rules delimit its rows.
  table.useRules = table.ruled = mode == SearchMode::kRefine && table.zoneGiven;
  if (!table.zoneGiven && !table.zoneFlagged && !LettersInZoneOrder(table)) return REC_OK;
  // Only the page's geometry is read: a page taken from its text layer describes its images without pixels.
  const CImage* image = page.GetImage(II_OCR);
  if (!image) image = page.GetImage(II_BW);
  if (!image && page.GetPreprocFlags(Preproc::kNoPixels)) image = page.GetImage(II_CURRENT);
  if (!image) return SetError(IMG_NOIMAGE_ERR);
  table.imageWidth = image->GetSize().cx, table.imageHeight = image->GetSize().cy;
  table.resolutionX = image->GetResolution().cx, table.resolutionY = image->GetResolution().cy;
  if (table.resolutionX <= 0 || table.resolutionY <= 0) return SetError(IMG_NOIMAGE_ERR);
  table.minRuleLength = table.resolutionX / kShortestRowRuleDivisor;
  table.enlargement = std::max(page.GetEnhRatePre2Ocr(), 1.0F);
  if (page.LineCount() > 0) {
    try {
      table.hLines.reserve(page.LineCount());
      table.vLines.reserve(page.LineCount());
    } catch (const std::bad_alloc&) {
      return SetImgErrorCode(IMG_NOMEMORY_ERR);
    }
    NgCollectRuleLines(table, page.Lines());
  }
  NgBuildWords(table);
  NgLinkWordLines(table);
  NgBuildPhrases(table);
  if (mode == SearchMode::kMarked && !cell_by_cell && table.yHead == kNoIndex) return REC_OK;
  NgAddZoneItems(table);
  NgSortItemsByTop(table);
  NgBlockStatistics(table);
  PrepareBlocks(table);
  if (sts_LegalPleading) {
    RETURN_IF_FAILED(FindPleadingLineNumbers(table));
    if (table.legalParties == kPetitionerAndRespondent || table.legalParties == kPlaintiffAndDefendant) {
      RETURN_IF_FAILED(BuildCaptionTable(table));
    }
  }
  NgSortItemsByTop(table);
  return AnalyzeNonGriddedTables(table);
}

}  // namespace

RECERR DecompFindNonGriddedTables(CPage& page, int zone, SearchMode mode) {
  if (img_table_nosplitter != 0) return REC_OK;
  if (img_table_legal != 0) sts_LegalPleading.Set(true);
  try {
    NGTABLE table;
    return Search(table, page, zone, mode);
  } catch (const std::bad_alloc&) {
    return SetError(MEM_NOMEMORY_ERR);
  }
}

}  // namespace velmora

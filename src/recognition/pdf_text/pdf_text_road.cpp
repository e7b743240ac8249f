/*
 * Builds a page's letters from the text layer of its PDF, with no engine reading an image. The
 * visible layer is merged straight into the page, while hidden text is first built on a CPage of
 * its own, with its own zones, and then moved over. Letters name their zone by its index in the
 * page's OCR zones, so zones are appended and letters renumbered before the two sets join. Tables,
 * reading order and zone kinds are settled per layer before that join; links on the text road come
 * after it, so that they see both layers.
 */
#include "recognition/pdf_text/pdf_text_road.h"

#include <velmora/zoning.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/settings/keys/recognition.h"
#include "engine/engine_times.h"
#include "image/image.h"
#include "layout/order/sort_zones.h"
#include "layout/pdfzones/decomp_pdf.h"
#include "layout/tables/table_zones.h"
#include "page/characters/page_scripts.h"
#include "page/images/new_page.h"
#include "page/letters/cell_order.h"
#include "page/letters/letter.h"
#include "page/page.h"
#include "page/page_flags.h"
#include "page/pdf/pdf_info.h"
#include "page/pdf/pdf_settings.h"
#include "page/spellcheck/page_spell.h"
#include "page/zones/zone.h"
#include "recognition/combined/combined_engines.h"
#include "recognition/dumps.h"
#include "recognition/pdfmerge/pdf_merge.h"
#include "recognition/post/display_order.h"
#include "recognition/post/letter_flags.h"
#include "recognition/post/paragraphs.h"
#include "recognition/post/pdf_links.h"
#include "recognition/post/post_process.h"
#include "recognition/post/text_protection.h"
#include "recognition/results.h"
#include "recognition/run/zone_setup.h"
#include "support/critical_section.h"
#include "support/log.h"

namespace velmora {
namespace {

constexpr unsigned kAllAutomatic = LZ_COLUMN_AUTO | LZ_TABLE_AUTO | LZ_GRAPHICS_AUTO;
// Letters of hidden text that the PDF drew without size, and with so little uncertainty, get a box of one pixel.
constexpr uint8_t kMostSizelessUncertainty = 8;

PdfProcessingMode ProcessingMode() { return sts_PdfProcMode.As<PdfProcessingMode>(); }

// The text layer alone, parsed into lines and words, under the one lock that all merges share.
RECERR MergeUnderLock(CLetterCont& merged, CPage& page, HCHK check, PDFINFO* info, const CLetterCont* pdf_letters) {
  // The section is held until the return, so it is also released if the merge throws.
  const SectionLock section(Section::kVoting);
  return Contained("mergePD", [&] { return mergePD(&merged, &page, check, info, true, pdf_letters, nullptr, {}); });
}

// Runs on the hidden page alone and again on the page once the two sets of letters are joined; the
// label tells the two apart.
void RemoveNullLetters(const char* label, const CPage& page, CLetterCont& letters) {
  DropLettersWithoutCode(letters);
  PurifyLettersNull(label, &page, &letters);
}

// Tables without ruling from the letters, and the reading order again when letters went into cells.
RECERR OrderTables(CPage& page) {
  const RECERR result = FindNonGriddedTables(page, kAllAutomatic);
  if (Failed(result)) return result;
  // The zones are sorted again only if letters were moved into cells; the code returned stays that
  // of the table search, warnings included.
  if (SortLettersByCells(page)) DecompSortZones(page, false);
  return result;
}

std::vector<PdfLinkField> LinksOf(const PDFINFO& info) {
  std::vector<PdfLinkField> links;
  for (const PDLINKFIELD& link : info.links) {
    // A link without text is kept with an empty target, so its rectangle is not lost.
    const std::string target = link.text.value_or("");
    links.push_back({link.rect, HasUrlScheme(target, false) ? PdfLinkField::kUri : PdfLinkField::kOther, target});
  }
  return links;
}

// The page's name with "-h" before its extension.
std::string HiddenPathName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder: "/in/page.pdf" gives "/in/page-h.pdf", but
  // "/a.b/scan" has its dot at 2 and its slash at 4 and gives "/a.b/scan-h".
  const size_t stem = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path.size() : dot;
  return path.substr(0, stem) + "-h" + path.substr(stem);
}

// Gives the hidden page sizes, resolutions and a transform but no pixels. It has to run before the
// hidden letters are mapped, since that mapping is asked of the hidden page itself.
RECERR DescribeHiddenPage(CPage& hidden, const CPage& page, const PDFINFO& info) {
  hidden.SetPageDescriptor(page.GetPageDescriptor());
  hidden.SetPreprocFlags(Preproc::kNoPixels, Preproc::kNoPixels);
  std::unique_ptr<CImage> original = ImgNewDescription(info.image_size, info.resolution);
  const CImage* current = page.GetImage(II_CURRENT);
  // The current image may differ in size from the one the PDF states, so the page's own is
  // described when it has one.
  std::unique_ptr<CImage> described = current ? ImgNewDescription(current->GetSize(), current->GetResolution())
                                              : ImgNewDescription(info.image_size, info.resolution);
  if (!original || !described || !hidden.Attach(II_ORIGINAL, std::move(original)) ||
      !hidden.Attach(II_CURRENT, std::move(described))) {
    return SetError(MEM_NOMEMORY_ERR);
  }
  hidden.AdjustTransformMatrix(page.GetTransformMatrix());
  return REC_OK;
}

void GiveSizelessLettersAPixel(CLetterCont& letters) {
  for (LETTER& letter : letters) {
    // Both sides must be zero: a letter 0 wide and 12 high keeps its box, as do spaces and letters
    // with an uncertainty of 9 or more.
    if (letter.code != u' ' && letter.uncertainty <= kMostSizelessUncertainty && letter.width == 0 &&
        letter.height == 0) {
      letter.width = letter.height = 1;
    }
  }
}

// No engine reads the zones of turned text on this road: while the text layer is parsed, their letters are taken as
// those of flow zones, which the parse reads.
class TurnedZonesReadAsFlow {
 public:
  explicit TurnedZonesReadAsFlow(CPage& page) : page_(page) {
    for (int i = 0; i < page.OCRZoneCount(); ++i) {
      const ZONETYPE type = page.OCRZone(i)->type;
      if (type != ZT_LEFTTEXT && type != ZT_RIGHTTEXT) continue;
      turned_.emplace_back(i, type);
      page.SetOCRZoneType(i, ZT_FLOW);
    }
  }
  // Kinds are put back by zone index, so zones must not be inserted, removed or reordered while
  // this object lives. Both users end its scope before OrderTables, which may sort them.
  ~TurnedZonesReadAsFlow() {
    for (const auto& [zone, type] : turned_) page_.SetOCRZoneType(zone, type);
  }
  TurnedZonesReadAsFlow(const TurnedZonesReadAsFlow&) = delete;
  TurnedZonesReadAsFlow& operator=(const TurnedZonesReadAsFlow&) = delete;

 private:
  CPage& page_;
  std::vector<std::pair<int, ZONETYPE>> turned_;
};

// A warning from the build is not a failure: if it left the hidden page without letters, the merge
// below does nothing.
RECERR MergeHiddenTextOnTextRoad(CPage& page, RECERR result) {
  CPage hidden;
  const RECERR built = BuildHiddenTextPage(hidden, page);
  if (Failed(built)) return built;
  MergeHiddenTextPage(page, hidden);
  // The visible layer may have been empty while the hidden one was not, so the warning is decided
  // anew from the letters now on the page.
  if (result == NO_TXT_WARN) return page.GetLetters().Empty() ? NO_TXT_WARN : REC_OK;
  return result;
}

// Each return of RecognizePdfText passes through here, failed ones too. NO_TXT_WARN is also noted
// and logged, as only success and the protection warning are exempt.
RECERR Finish(CPage& page, RECERR result) {
  FixBiDiLines(page);
  MarkLineStartBullets(page);
  DumpResult(page, TextDump::kAlways);
  if (result != REC_OK && result != TXT_PROTECTED_WARN) {
    NoteEngineFailure("NULL-img-merge");
    LogError(LogModule::kRecognition, "NULL-img-merge: 0x%x", result);
  }
  return result;
}

}  // namespace

bool TakesPdfTextRoad(const CPage& page) {
  // A page without pixels takes this road whatever the mode says.
  if (page.GetPreprocFlags(Preproc::kNoPixels)) return true;
  const PdfProcessingMode mode = ProcessingMode();
  const bool text_only = mode == PdfProcessingMode::kTextOnly || mode == PdfProcessingMode::kTextOnlyExt;
  return page.isPdfInfo() && !page.GetPdMergeLetters() && text_only;
}

RECERR RecognizePdfText(CPage& page) {
  PDFINFO* info = page.GetPdfInfo();
  CLetterCont* text = nullptr;
  RECERR result = GetTextFromPdfInfo(info, PDF_GTLAYER::kVisible, &text, true);
  if (result == REC_OK) {
    // In the frame of the zones: a page whose text stands upside down was turned upright.
    CLetterCont transformed;
    const CLetterCont* mapped = page.TransOr2Ocr_PDFINFO_LETTERS(&transformed, *text);
    {
      const TurnedZonesReadAsFlow read_as_flow(page);
      result = MergeUnderLock(page.GetLetters(), page, page.GetHCHK(), info, mapped);
    }
    // The zones take their own kinds back before they move, and are read in the frame that their kinds give.
    if (!Failed(result)) {
      PurifyLettersNull("NULL-img-merge Txt", &page, &page.GetLetters());
      result = OrderTables(page);
      // The text layer puts a drop capital on the line whose base line it shares, the second of its paragraph, and
      // nothing after reads the page again: the capital goes to the word it opens, as the post-check does for pages
      // that are read.
      if (!Failed(result)) FlagDropCapLetters(page.GetLetters(), page.GetHCHK(), TurnedZones::kLeave);
    }
  }
  // With this setting on, hidden text is added in any processing mode, even after NO_TXT_WARN, and
  // a failure ends the work before links and check. With it off, only the extended text-only mode
  // adds it.
  if (sts_OcrMgrPDFGetHiddenText) {
    if (Failed(result)) return Finish(page, result);
    result = MergeHiddenTextOnTextRoad(page, result);
  } else if (!Failed(result) && ProcessingMode() == PdfProcessingMode::kTextOnlyExt) {
    result = MergeHiddenTextOnTextRoad(page, result);
  }
  if (!Failed(result) && info) OOPP_ConnectPDFlinks2LETTERS(LinksOf(*info), page.GetLetters());
  // Runs even when an earlier step failed; success here leaves the earlier code standing.
  if (const RECERR checked = CheckPageText(page); Failed(checked)) result = checked;
  if (!Failed(result) && result != NO_TXT_WARN) result = ApplyTextProtection(page);
  return Finish(page, result);
}

bool MergesHiddenText(const CPage& page) {
  return page.isPdfInfo() && ProcessingMode() == PdfProcessingMode::kTextOnlyExt;
}

RECERR MergeHiddenText(CPage& page) {
  if (!MergesHiddenText(page)) return REC_OK;
  CPage hidden;
  RETURN_IF_FAILED(BuildHiddenTextPage(hidden, page));
  // The hidden letters are checked while still on their own page, so the letters already
  // recognised are not checked again with them.
  RETURN_IF_FAILED(CheckPageText(hidden));
  MergeHiddenTextPage(page, hidden);
  return REC_OK;
}

RECERR BuildHiddenTextPage(CPage& hidden, CPage& page) {
  PDFINFO* info = page.GetPdfInfo();
  CLetterCont* layer = nullptr;
  // Any code but REC_OK leaves here, warnings too, with the hidden page still empty.
  if (const RECERR read = GetTextFromPdfInfo(info, PDF_GTLAYER::kHidden, &layer, true)) return read;
  RETURN_IF_FAILED(DescribeHiddenPage(hidden, page, *info));

  CLetterCont transformed;
  // The one-pixel sizes are written to this copy, which both the zoning and the merge then read.
  CLetterCont mapped(*hidden.TransOr2Ocr_PDFINFO_LETTERS(&transformed, *layer));
  GiveSizelessLettersAPixel(mapped);
  hidden.CopyUserZones(&page, false);
  hidden.CopyLangDataFrom(page);
  if (const char* path = page.GetPathName()) hidden.SetPathName(HiddenPathName(path).c_str(), page.GetPage());

  const RECERR zoned = DecompPdf(hidden, {.makeMarks = true, .hiddenText = true, .letters = &mapped});
  // Finding no zones is tolerated, because the user zones copied above can still serve as OCR
  // zones.
  if (Failed(zoned) && zoned != ZONE_NOTFOUND_ERR) return zoned;
  CopyUserZonesToOCRZones(hidden, false);
  SetUpZones(hidden);

  RECERR result = REC_OK;
  {
    const TurnedZonesReadAsFlow read_as_flow(hidden);
    result = MergeUnderLock(hidden.GetLetters(), hidden, page.GetHCHK(), info, &mapped);
  }
  if (Failed(result)) return result;
  RemoveNullLetters("NULL-img-merge hidden Txt", hidden, hidden.GetLetters());
  return OrderTables(hidden);
}

void MergeHiddenTextPage(CPage& page, CPage& hidden) {
  CLetterCont& letters = hidden.GetLetters();
  if (letters.Empty()) return;
  // Taken before the loop, as the count grows with each insertion. With 3 zones on the page,
  // hidden zones 0 and 1 become 3 and 4, and a letter of hidden zone 1 gets 4. Appending keeps the
  // page's own numbers valid.
  const int base = page.OCRZoneCount();
  for (int j = 0; j < hidden.OCRZoneCount(); ++j) {
    CZone zone = *hidden.OCRZone(j);
    zone.zflags |= kZoneHiddenText;
    page.InsertOCRZone(base + j, zone);
  }
  // Must come before the move, while these letters are still apart from the page's own; the sum
  // has to fit 16 bits.
  for (LETTER& letter : letters) letter.zone = static_cast<uint16_t>(letter.zone + base);
  page.GetLetters().MoveFromAndMerge(letters);
  RemoveNullLetters("hidden-pdf-merge All Txt", page, page.GetLetters());
}

RECERR CheckPageText(CPage& page) {
  if (page.GetLetters().Empty()) return REC_OK;
  // With post-processing disabled only the dictionary check is skipped; paragraph ends are still
  // set below.
  if (!IsFullPostProcDisabled()) {
    const RECERR checked = Contained("CheckPageText", [&] {
      const SectionLock section(Section::kCollections);
      if (GetPageAsianKind(page) == AsianKind::kNone && !IsArabicPage(page)) {
        Trace(LogModule::kRecognition, "ChkText...");
        ChkText(page.Handle(), page.GetHCHK());
      } else {
        Trace(LogModule::kRecognition, "ChkAsianText...");
        ChkAsianText(page.Handle());
      }
      Trace(LogModule::kRecognition, "OK");
      return REC_OK;
    });
    if (Failed(checked)) return checked;
  }
  SetEndOfParagraphs(page.GetLetters().Letters());
  return REC_OK;
}

}  // namespace velmora

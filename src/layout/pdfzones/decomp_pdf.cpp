/*
 * Zones a PDF page from the letters of its text layer. DecompPdf runs a PdfDecomposer, which picks
 * and repairs the letters, keeps those that the user's zones leave to automatic zoning, groups
 * them into blocks, grows zones from the blocks and appends these to the page's OCR zones, behind
 * copies of the user's own text and table zones. Turned letters and marked vertical columns bypass
 * the blocks and reach ZoneTurnedText as notes and marks. A layer that does not fit the page, or
 * one that gives too many zones, sends the page to zoning by other means.
 */
#include "layout/pdfzones/decomp_pdf.h"

#include <velmora/zoning.h>

#include <algorithm>
#include <optional>

#include "core/settings/keys/layout.h"
#include "core/settings/keys/recognition.h"
#include "core/tunables/array_tunable.h"
#include "core/tunables/dump_name.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "layout/decomp/decomp.h"
#include "layout/pdfzones/letter_repairs.h"
#include "layout/pdfzones/pdf_blocks.h"
#include "layout/pdfzones/pdf_verdicts.h"
#include "layout/pdfzones/pdf_zones.h"
#include "layout/pdfzones/rotated_text.h"
#include "layout/ports.h"
#include "page/images/page_geometry.h"
#include "page/letters/letter_file.h"
#include "page/page.h"
#include "page/pdf/pdf_info.h"
#include "page/pdf/pdf_settings.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

INT_THRESHOLD decomp_pdf_drawlines("decomp_pdf_drawlines", 0);  // debug windows, which this library does not have
ARRAY_THRESHOLD save_decomp_pdf_letters("_save_DecompPdf_lcs", nullptr, 1024);

// Everything automatic: how zone location and the graphics search have the text layer zoned.
constexpr unsigned kAllAutomatic = LZ_COLUMN_AUTO | LZ_TABLE_AUTO | LZ_GRAPHICS_AUTO;
// A page of one table without columns or graphics takes letters in graphic zones too.
constexpr unsigned kOneTablePage = LZ_COLUMN_NO | LZ_TABLE_ONE | LZ_GRAPHICS_NO;
// Only the low 24 bits of the page descriptor are compared with kOneTablePage, so higher bits do
// not disturb the match.
constexpr unsigned kLayoutBits = 0xFFFFFF;
constexpr unsigned kColumnBits = 0xFF;
constexpr SIZE kUnknownPageSize{0x7FFFFFFF, 0x7FFFFFFF};
constexpr SIZE kAssumedResolution{300, 300};
// Far too many zones for the blocks: the text layer cuts the page to pieces.
constexpr int kManyZones = 200, kManyZonesWithRules = 1200;
constexpr double kZonesPerBlock = 0.96;

constexpr int kUpward = 2, kDownward = 3;

bool TextOnlyExt() { return sts_PdfProcMode.As<PdfProcessingMode>() == PdfProcessingMode::kTextOnlyExt; }

bool IsCopiedUserZone(ZONETYPE type) {
  return type == ZT_FLOW || type == ZT_TABLE || type == ZT_VERTTEXT || type == ZT_LEFTTEXT || type == ZT_RIGHTTEXT;
}

// Null stands both for a missing image and for one without pixels, so callers need a single test.
const CImage* PixelImage(const CPage& page, IMAGEINDEX ii) {
  const CImage* image = page.GetImage(ii);
  return image && image->HasPixels() ? image : nullptr;
}

// The layer that the page's letters come from, and whether it is the hidden one.
class LayerChoice {
 public:
  // A failure on the visible layer ends the choice, unless it is NO_TXT_WARN and hidden text may
  // stand in. The code of the hidden layer's call is not looked at: what counts is whether letters
  // came back.
  RECERR Choose(CPage& page) {
    PDFINFO* info = page.GetPdfInfo();
    CLetterCont* text = nullptr;
    const bool text_only_ext = TextOnlyExt();
    const bool take_hidden = text_only_ext || sts_OcrMgrPDFGetHiddenText;
    if (const RECERR code = GetTextFromPdfInfo(info, PDF_GTLAYER::kVisible, &text, true)) {
      if (text_only_ext ? code != NO_TXT_WARN : !(code == NO_TXT_WARN && sts_OcrMgrPDFGetHiddenText)) return code;
    }
    CLetterCont* hidden = nullptr;
    GetTextFromPdfInfo(info, PDF_GTLAYER::kHidden, &hidden, true);
    const bool has_text = text && !text->Empty(), has_hidden = hidden && !hidden->Empty();
    if (!take_hidden) {
      source_ = text;
      // The hidden letters take the visible layer's string pools, so that both layers read one set of names.
      if (hidden && text) {
        CLetterCont rebuilt(*text);
        rebuilt.DeleteLetters();
        rebuilt.AddFrom(*hidden);
        *hidden = std::move(rebuilt);
      }
      return REC_OK;
    }
    // With both layers filled, the visible letters come first and the hidden ones are added behind
    // them, and the result does not count as hidden text. An empty visible layer beside a filled
    // hidden one makes the hidden layer the source and sets hidden_text_.
    if (has_text && has_hidden) {
      joined_.CopyFrom(*text);
      joined_.AddFrom(*hidden);
      source_ = &joined_;
    } else if (has_text) {
      source_ = text;
    } else if (has_hidden) {
      source_ = hidden;
      hidden_text_ = true;
    } else {
      return NO_TXT_WARN;
    }
    return REC_OK;
  }

  const CLetterCont& Source() const { return *source_; }
  bool HiddenText() const { return hidden_text_; }

 private:
  CLetterCont joined_;
  // Points at joined_ when both layers were merged, so a copied or moved LayerChoice would still
  // refer to the old object. It is set only once Choose has returned REC_OK.
  const CLetterCont* source_ = nullptr;
  bool hidden_text_ = false;
};

void DumpLetters(const CPage& page, const CLetterCont& letters) {
  if (save_decomp_pdf_letters.empty()) return;
  const char* path = page.GetPathName();
  const SavedError saved;
  OcrWriteLcs(&letters, ExpandDebugFileName(save_decomp_pdf_letters.c_str(), path ? path : "scanned", page.GetPage()));
}

// Which zones of the page a letter lies in, and so whether it takes part.
struct ZoneMatch {
  // The members are indices of user zones.
  std::optional<int> text;   // a flow or table zone
  std::optional<int> auto_;  // the automatic zone that it belongs to
  std::optional<int> other;  // an ignore, form or turned-text zone
  std::optional<int> graphic;
};

// The zone's outer rectangle is tested first; then the box must fit whole into one of the zone's
// parts. A letter that straddles two parts lies in neither.
bool LiesIn(const CZone& zone, const RECT& box) {
  return Inside(zone.rect, box) && std::ranges::any_of(zone.Rects(), [&](const RECT& r) { return Inside(r, box); });
}

// The first hit wins for text, graphic and other zones, the last one for automatic zones. With
// flow zones 1 and 3 and automatic zones 0 and 2 all around a letter, text is 1 and auto_ is 0,
// since zone 2 comes after the text match.
ZoneMatch MatchZones(const CPage& page, const RECT& box) {
  ZoneMatch match;
  for (int i = 0; i < page.UserZoneCount(); ++i) {
    const CZone* zone = page.UserZone(i);
    if (!zone || !LiesIn(*zone, box)) continue;
    switch (zone->type) {
      case ZT_FLOW:
      case ZT_TABLE:
        if (!match.text) match.text = i;
        break;
      case ZT_AUTO:
        if (!match.text) match.auto_ = i;
        break;
      case ZT_GRAPHIC:
        if (!match.graphic) match.graphic = i;
        break;
      default:
        if (!match.other) match.other = i;
        break;
    }
  }
  return match;
}

// Letters in the user's flow and table zones stay out because CopyTextUserZones hands those zones
// over whole. A graphic zone outweighs an automatic one around the same letter: unless the page is
// set to one table, the letter is dropped. A letter in no zone takes part unless columns are
// switched off.
bool TakesPart(const ZoneMatch& match, unsigned descriptor) {
  if (match.text || match.other) return false;
  const bool one_table_page = (descriptor & kLayoutBits) == kOneTablePage;
  if (match.graphic) return one_table_page;
  return one_table_page || (descriptor & kColumnBits) != LZ_COLUMN_NO || match.auto_.has_value();
}

// Serves one Run: kept_ and notes_ only gather and are not reset. The page and the request are
// held by reference and must outlive the object.
class PdfDecomposer {
 public:
  PdfDecomposer(CPage& page, const DecompPdfRequest& request) : page_(page), request_(request) {}

  RECERR Run() {
    if (request_.blockCount) *request_.blockCount = 0;
    if (request_.ruleRects) request_.ruleRects->clear();
    // A warning too ends the call: a layer without letters, or one that is protected, gives nothing to zone.
    if (const RECERR taken = TakeLetters(); taken != REC_OK) return taken;
    const std::span<const LETTER> letters = letters_->Letters();
    if (letters.empty()) return ZONE_NOTFOUND_WARN;
    if (want_marks_) marks_ = MarkVerticalColumns(letters);

    scanned_test_ = page_.GetImage(II_BGLAYER) && !request_.noExtras;
    // Sets the notes that the next step may clear again, so it has to run first. Turned letters
    // stay out of kept_ even when their notes are dropped.
    KeepLetters(letters);
    // Turned text is zoned even when the extras are not wanted, which would lose it.
    if (request_.textBounds || !sts_DecompFindRotatedText) notes_.upward = notes_.downward = false;
    CopyTextUserZones();
    if (kept_.empty()) {
      ZoneTurnedText();
      // Copied user zones count here as well, so a page whose text lies wholly in them succeeds
      // without any letter kept.
      return page_.OCRZoneCount() > 0 ? REC_OK : ZONE_NOTFOUND_ERR;
    }
    const CPage& sized = request_.sizedLike ? *request_.sizedLike : page_;
    SIZE page_size{}, resolution{};
    if (Failed(GetImgSize(sized, II_BW, page_size))) page_size = kUnknownPageSize;
    if (Failed(GetImgDPI(sized, II_BW, resolution)) || resolution.cx <= 0 || resolution.cy <= 0) {
      resolution = kAssumedResolution;
    }
    if (std::ranges::all_of(kept_, [](const LETTER& letter) { return IsSpace(letter); })) {
      ZoneTurnedText();
      return REC_OK;
    }
    return ZoneBlocks(page_size, PdfUnits(resolution));
  }

 private:
  RECERR TakeLetters() {
    // Letters from the caller are used as they come, without the repairs below.
    if (request_.letters) {
      letters_ = request_.letters;
      want_marks_ = request_.makeMarks;
      hidden_text_ = request_.hiddenText;
      return REC_OK;
    }
    if (const RECERR chosen = layer_.Choose(page_); chosen != REC_OK) return chosen;
    hidden_text_ = layer_.HiddenText();
    want_marks_ = true;
    CLetterCont transformed;
    const CLetterCont* mapped = page_.TransOr2Ocr_PDFINFO_LETTERS(&transformed, layer_.Source());
    // The repairs work on a copy: the text layer stays as the file gave it.
    repaired_.CopyFrom(*mapped);
    JoinVerticalColumns(repaired_, PixelImage(page_, II_BW));
    JoinThaiMarks(repaired_);
    OrderLinePieces(repaired_);
    DumpLetters(page_, repaired_);
    // The member is what later steps read, since transformed ends with this function.
    letters_ = &repaired_;
    return REC_OK;
  }

  // The index runs over all letters, because marks_ runs parallel to them; when no marks were
  // wanted, marks_ is empty and the size test skips it. Letters without width or height are left
  // out.
  void KeepLetters(std::span<const LETTER> letters) {
    const unsigned descriptor = page_.GetPageDescriptor();
    for (int i = 0; i < std::ssize(letters); ++i) {
      const LETTER& letter = letters[i];
      const int direction = DirectionCode(letter);
      if (direction == kUpward) {
        notes_.upward = true;
      } else if (direction == kDownward) {
        notes_.downward = true;
      } else if (i < std::ssize(marks_) && marks_[i]) {
        notes_.vertical = true;
      } else if (letter.width != 0 && letter.height != 0 && !IsFrameGlyph(letters, i)) {
        const ZoneMatch match = MatchZones(page_, Box(letter));
        if (!TakesPart(match, descriptor)) continue;
        LETTER& kept = kept_.emplace_back(letter);
        // Set on the copy only. HandOver reads this index back through the blocks to find the
        // zone's owner.
        kept.zone = match.auto_ ? static_cast<uint16_t>(*match.auto_) : kNoAutoZone;
      }
    }
  }

  void CopyTextUserZones() {
    // Earlier OCR zones of the page are lost here, even when the request asks only for bounds.
    page_.FreeOCRZoneBuffer();
    for (int i = 0; i < page_.UserZoneCount(); ++i) {
      const CZone* zone = page_.UserZone(i);
      if (!zone || !IsCopiedUserZone(zone->type)) continue;
      CZone copy = *zone;
      // Keeps the index among the user zones, not the OCR zones: with zones auto, table, graphic
      // and flow, the copies become OCR zones 0 and 1 but carry 1 and 3.
      copy.u_zone_ind = i;
      copy.zorder = i;
      const int index = page_.OCRZoneCount();
      if (!page_.InsertOCRZone(index, copy)) continue;
      page_.SetOCRZoneZflags(index, kZoneFromUser, true);
    }
  }

  // The qualified name reaches the free function, which this member would otherwise hide.
  void ZoneTurnedText() { velmora::ZoneTurnedText(page_, notes_, marks_, hidden_text_, *letters_); }

  RECERR ZoneBlocks(SIZE page_size, const PdfUnits& units) {
    const PdfRuleLines lines(page_);
    const PdfBlockContext context{.letters = kept_, .pageSize = page_size, .units = units, .lines = lines};
    PdfBlockList blocks = MakePdfBlocks(context);
    CleanPdfBlocks(context, blocks, !request_.noExtras);
    const int n = static_cast<int>(blocks.size());

    const PdfLayerFigures figures{.store = *letters_, .kept = kept_, .hiddenText = hidden_text_};
    if (scanned_test_ && IsTextLayerUnusable(blocks, figures)) return ZoneFromImage();
    if (request_.textBounds) {
      *request_.blockCount = n;
      // Without blocks the caller's rectangle stays untouched, and a block count of 0 tells so.
      if (n > 0) {
        RECT bounds = blocks.front().box;
        for (const PdfBlock& block : blocks) bounds = BoundingBox(bounds, block.box);
        *request_.textBounds = bounds;
      }
      return REC_OK;
    }
    if (n == 0) {
      ZoneTurnedText();
      return REC_OK;
    }
    // The pointers lead into blocks, which must not grow or shrink from here on.
    const std::vector<PdfBlock*> ordered = OrderBlocksByZone(blocks);
    if (request_.ruleRects) *request_.ruleRects = RuleCrossings(ordered, kept_, lines);

    const PdfZoneContext zoning{.letters = kept_, .pageSize = page_size, .units = units, .lines = lines};
    PdfZoneList zones = GrowPdfZones(zoning, ordered);
    if (!request_.noExtras) ShapePdfZones(zoning, zones);
    const int m = static_cast<int>(zones.size());
    // When rule rectangles are wanted, 1201 zones are enough to give up, whatever the number of
    // blocks. Otherwise the zones must also be nearly as many as the blocks: of 300 blocks, 290
    // zones exceed the limit of 288 and 280 do not. The caller's minimum must be exceeded too.
    if ((request_.ruleRects && m > kManyZonesWithRules) ||
        (m > kManyZones && m > request_.minZonesForFallback && m > kZonesPerBlock * n)) {
      return ZoneWithoutTextLayer();
    }
    HandOver(zones);
    ZoneTurnedText();
    return REC_OK;
  }

  // A text layer that does not match the page: its words are found in the image.
  RECERR ZoneFromImage() {
    const RECERR result = DecompPdfWordZones(&page_, request_.blockCount);
    if (!request_.textBounds) return result;
    RECT bounds{};
    // Keeps the zero rectangle out of the union, so the bounds start from the first zone. Without
    // zones the caller gets that zero rectangle.
    bool any = false;
    for (const auto& zone : page_.OCRZones()) {
      bounds = any ? BoundingBox(bounds, zone->rect) : zone->rect;
      any = true;
    }
    *request_.textBounds = bounds;
    // Only the bounds were asked for, so the word zones that served to measure them are dropped.
    page_.FreeOCRZoneBuffer();
    return result;
  }

  RECERR ZoneWithoutTextLayer() {
    // Finding words needs pixels. Without them the segmentation service gets the letters instead,
    // and if none is connected the call reports that.
    if (!PixelImage(page_, II_CURRENT)) {
      const PdfTextSegmentationPort* segmentation = PdfTextSegmentation();
      return segmentation ? segmentation->SegmentText(page_, letters_)
                          : ServiceNotConnected("the text segmentation of PDF pages");
    }
    return DecompPdfWordZones(&page_, nullptr);
  }

  void HandOver(PdfZoneList& zones) {
    CZone zone;
    zone.type = ZT_FLOW;
    zone.fm = FM_PLIXFONT;
    zone.rm = RM_AUTO;
    for (PdfZone& found : zones) {
      zone.rect = found.box;
      const int index = page_.OCRZoneCount();
      if (!page_.InsertOCRZone(index, zone)) continue;
      // The first block speaks for the whole zone. Its automatic user zone becomes both owner and
      // order; letters outside any such zone give kNoZone.
      const int user_zone = found.blocks.front()->zone;
      const int owner = user_zone == kNoAutoZone ? ZoneProperties::kNoZone : user_zone;
      page_.SetOCRZoneUserZoneIndex(index, owner);
      page_.SetOCRZoneOrder(index, owner);
      // A single rectangle adds nothing to zone.rect, and a shape that ShapeStacks turns down
      // leaves the zone as its plain box.
      if (found.shape.size() > 1 && ShapeStacks(found.shape)) page_.SetOCRZoneLayout(index, found.shape, 0);
    }
  }

  CPage& page_;
  const DecompPdfRequest& request_;
  LayerChoice layer_;
  CLetterCont repaired_;
  const CLetterCont* letters_ = nullptr;
  bool want_marks_ = false;
  bool hidden_text_ = false;
  bool scanned_test_ = false;
  std::vector<uint8_t> marks_;
  std::vector<LETTER> kept_;
  PdfTurnedNotes notes_;
};

}  // namespace

RECERR DecompPdf(CPage& page, const DecompPdfRequest& request) { return PdfDecomposer(page, request).Run(); }

RECERR DecompPdf(CPage& page) {
  // The new descriptor stays on the page after the call. Without extras the test for an unusable
  // layer is skipped, and so is the shaping of zones.
  page.SetPageDescriptor(kAllAutomatic);
  return DecompPdf(page, {.noExtras = true});
}

}  // namespace velmora

// The OCR image holds only what the OCR zones ask to be read, each drawn from the source that suits it. Making it can
// take zone location and an engine, which is why this member of CPage lives here.
#include <velmora/engines.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

#include "core/settings/keys/image.h"
#include "core/settings/keys/layout.h"
#include "core/settings/keys/recognition.h"
#include "engine/engine_choice.h"
#include "engine/entries.h"
#include "engine/module_store.h"
#include "engine/wrappers/zelto.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "image/image_error.h"
#include "image/image_settings.h"
#include "imaging/lines/dotted_columns.h"
#include "imaging/lines/rule_erasure.h"
#include "layout/page_description.h"
#include "page/characters/page_scripts.h"
#include "page/formpasses/form_ocr_image.h"
#include "page/page_state.h"
#include "page/page_tunables.h"
#include "page/table/table.h"
#include "page/zones/zone.h"
#include "preprocess/auto_invert.h"
#include "preprocess/conversion.h"
#include "recognition/combined/pass_choice.h"
#include "recognition/zoning/zone_locate.h"
#include "support/log.h"
#include "support/scope_exit.h"
#include "support/settings/collection.h"

namespace velmora {
namespace {

FILLINGMETHOD MethodOf(const CZone& zone) {
  return zone.fm == FM_DEFAULT ? sts_OcrMgrDefaultFillingMethod.As<FILLINGMETHOD>() : zone.fm;
}

// The Asian engine reads the black-and-white image itself, unless the Zelto engine has zoned for it.
bool IsLeftToAsianEngine(const CPage& page) {
  bool lacks_region = false;
  for (const auto& zone : page.OCRZones()) {
    if (zone->fm == FM_NO_OCR || zone->type == ZT_GRAPHIC) continue;
    if (zone->rm != RM_ASIAN) return false;
    lacks_region |= !zone->region;
  }
  return lacks_region;
}

enum class Rezoning { kNone, kByZelto, kFull };

// Also takes their regions from the zones that are not to be rendered.
Rezoning CheckZones(CPage& page) {
  const uint32_t saved = page.GetPreprocFlags(Preproc::kIgnorePdfText);
  page.SetPreprocFlags(Preproc::kIgnorePdfText, Preproc::kIgnorePdfText);
  const ScopeExit restore([&] { page.SetPreprocFlags(Preproc::kIgnorePdfText, saved); });

  bool has_form = false, lacks_form_objects = false, lacks_zelto_data = false;
  for (int i = 0; i < page.OCRZoneCount(); ++i) {
    const CZone& zone = *page.OCRZone(i);
    has_form |= zone.type == ZT_FORM;
    lacks_form_objects |= zone.type == ZT_FORM && !zone.formPage;
    if (zone.fm != FM_NO_OCR && WillZeltoRun(page, OcrGetZoneEngine(page, zone))) {
      lacks_zelto_data |= !page.FindRecord<ZeltoPageData>() || !zone.region;
    } else if (MethodOf(zone) != FM_PLIXFONT && MethodOf(zone) != FM_ASIAN && !zone.Has(kZoneSkipped)) {
      page.SetOCRZoneRegion(i, nullptr);
    }
  }
  if (lacks_form_objects || (lacks_zelto_data && has_form)) return Rezoning::kFull;
  return lacks_zelto_data ? Rezoning::kByZelto : Rezoning::kNone;
}

// Locates the zones anew, with the OCR zones standing in for the user zones.
RECERR Rezone(CPage& page, Rezoning how) {
  constexpr uint16_t kOwnFlags = 0xFF & ~kZoneFromUser;
  Trace(LogModule::kPage, "No Zelto data");
  CPageParts& parts = page.State().parts;
  page.UserZones();  // reads them in
  ZoneVector user_zones = std::exchange(parts.user_zones, std::exchange(parts.ocr_zones, {}));
  const ScopeExit restore([&] { parts.user_zones = std::move(user_zones); });

  // Zoning within the former zones finds no rule lines, and the page's own must stay to be left out of the image.
  const std::vector<RLINE> rules(page.Lines().begin(), page.Lines().end());
  const ScopeExit keep_rules([&] {
    constexpr int kAppend = -1;
    if (page.LineCount() > 0) return;
    for (const RLINE& rule : rules) page.InsertLine(kAppend, rule);
  });

  const TemporaryCollection settings;
  sts_DecompPageDesc = kFindNothing;
  const bool keeps_colors = page.Has(MoreFlag::kRecognised);
  Trace(LogModule::kPage, how == Rezoning::kByZelto ? "callpageparse" : "call locate zones");
  if (how == Rezoning::kByZelto && keeps_colors) sts_RetainColor = RETAINCOLOR_NO;
  RECERR result = how == Rezoning::kByZelto ? ZoneLocateZelto(page) : API_MODULEMISSING_ERR;
  if (result == API_MODULEMISSING_ERR) result = ZoneLocate(page);
  RETURN_IF_FAILED(result);

  for (const auto& zone : parts.ocr_zones) {
    const CZone* former = page.UserZone(zone->u_zone_ind);
    if (!former) continue;
    zone->zorder = former->zorder;
    zone->u_zone_ind = former->u_zone_ind;
    zone->zflags = (zone->zflags & kOwnFlags) | (former->zflags & kZoneFromUser);
    if (keeps_colors) zone->clr = former->clr;
  }
  return REC_OK;
}

class OcrImagePainter {
 public:
  OcrImagePainter(CPage& page, const CImage& black_and_white, CImage& target)
      : page_(page), black_and_white_(black_and_white), target_(target) {}

  RECERR Paint() {
    if (page_.FindRecord<ZeltoPageData>()) RETURN_IF_FAILED(RenderByZelto());
    for (int i = 0; i < page_.OCRZoneCount(); ++i) {
      const CZone& zone = *page_.OCRZone(i);
      if (zone.type == ZT_GRAPHIC || IsTurnedText(zone.type) || zone.fm == FM_NO_OCR) continue;
      if (page_.DoNotImgCopyZoneAutoHandprintProcess(i)) continue;
      // A form zone keeps only its text lines, however the rest was drawn.
      if (zone.type == ZT_FORM || !rendered_ || !zone.region || has_background_) RETURN_IF_FAILED(DrawZone(zone, i));
      for (const CTableCell& cell : CellsOf(zone)) {
        const RECT box = CellOnPage(zone, cell);
        if (IsTurnedText(cell.type)) target_.ClearRect(&box);
      }
    }
    // The line search takes no dotted or dashed rule for a rule, but the dots of one down a table beside its cells'
    // text are no print either: they were read as quotation marks and strokes before the words. Within a table zone,
    // a row or column of dots that runs along it is one of its rules.
    if (!IsArabicPage(page_)) EraseDottedRules(black_and_white_, target_, TableRects());
    return REC_OK;
  }

 private:
  std::vector<RECT> TableRects() const {
    std::vector<RECT> tables;
    for (const auto& zone : page_.OCRZones()) {
      if (zone->type == ZT_TABLE) tables.push_back(zone->rect);
    }
    return tables;
  }

  static std::span<const CTableCell> CellsOf(const CZone& zone) {
    if (zone.type != ZT_TABLE || !zone.table) return {};
    return zone.table->Cells();
  }

  void Copy(const CImage& source, const RECT& rect) const {
    const RECT area = Intersection(rect, target_.Bounds());
    if (!IsEmpty(area)) target_.nsW32_CopyRect(&area, &source, &area);
  }
  void CopyZone(const CImage& source, const CZone& zone) const {
    for (const RECT& rect : zone.Rects()) Copy(source, rect);
  }

  // The marks stacked above the letters of a zone's first line (tone marks on vowels, accents on capitals) and those
  // hung below its last can stand apart from the letters, and a zone's edge drawn at the letters' ink leaves them out;
  // a reader that sees the letters without them reads another word. So a narrow band along the top and bottom edges
  // of a text zone is drawn with it, as far as the next zone above or below.
  std::vector<RECT> MarkBands(const CZone& zone) const {
    std::vector<RECT> bands;
    const int reach = target_.GetResolution().cy / kMarkReachPerInch;
    if (zone.type != ZT_FLOW || reach <= 0) return bands;
    for (const RECT& rect : zone.Rects()) {
      RECT above{rect.left, rect.top - reach, rect.right, rect.top};
      RECT below{rect.left, rect.bottom, rect.right, rect.bottom + reach};
      for (const auto& other : page_.OCRZones()) {
        if (other.get() == &zone) continue;
        for (const RECT& next : other->Rects()) {
          if (!VerticalMatch(next, rect)) continue;
          if (IsOverlapRects(next, above)) above.top = std::max(above.top, next.bottom);
          if (IsOverlapRects(next, below)) below.bottom = std::min(below.bottom, next.top);
        }
      }
      for (const RECT& band : {above, below}) {
        if (!IsEmpty(band)) bands.push_back(band);
      }
    }
    return bands;
  }
  // A sixteenth of an inch reaches past the marks of text up to a heading's size.
  static constexpr int kMarkReachPerInch = 16;

  // A band is drawn without the rules that run along it past the zone's edge: a rule under a table's row lies in the
  // band below the row, and the tails of the letters that reach down into it joined the letters and the rule into one
  // blob as wide as the row, which the reader took for a rule with dirt on it and dropped the row. The erasure keeps
  // the strokes that cross the rule. A bar that reaches into the zone is the zone's own ink (the edge of a bar code),
  // what lies in another zone stays as drawn, and Arabic pages keep their lines as drawn, as in the zones.
  void CopyBand(const CZone& zone, const RECT& band) const {
    Copy(black_and_white_, band);
    if (page_.LineCount() == 0 || IsArabicPage(page_)) return;
    std::vector<RLINE> rules;
    std::ranges::copy_if(page_.Lines(), std::back_inserter(rules), [&](const RLINE& line) {
      if (IsVerticalRule(line) || IsStroke(line)) return false;
      const int top = std::min(line.y1, line.y2) - line.width / 2 - 1;
      const int bottom = std::max(line.y1, line.y2) + (line.width + 1) / 2 + 1;
      if (top < band.top || bottom > band.bottom) return false;
      return std::ranges::none_of(zone.Rects(),
                                  [&](const RECT& rect) { return top < rect.bottom && bottom > rect.top; });
    });
    if (rules.empty()) return;
    {
      const ImageWriteLock writing(target_);
      if (!writing) return;
      EraseRules(target_, rules, Intersection(Inflate(band, 0, Height(band)), target_.Bounds()));
    }
    for (const auto& other : page_.OCRZones()) {
      if (other.get() == &zone) continue;
      for (const RECT& rect : other->Rects()) Copy(black_and_white_, Intersection(rect, band));
    }
  }

  RECERR RenderByZelto() {
    OZelto& zelto = ModuleStore().Zelto();
    const ModuleUse use(zelto);
    if (!use) return SetError(API_MODULEMISSING_ERR);
    rendered_ = !zconv_mask_image && !Failed(zelto.RenderOCRImage(page_, has_background_));
    if (has_background_) return REC_OK;

    // Keep only what lies in the zones.
    const ImagePtr rendering = target_.Copy();
    if (!rendering) return LastError();
    target_.ClearRect(nullptr);
    for (const auto& zone : page_.OCRZones()) {
      if (zone->type == ZT_GRAPHIC) continue;
      CopyZone(*rendering, *zone);
      // The rendering holds only the ink that the engine gave the zone, without the marks that it left out.
      for (const RECT& band : MarkBands(*zone)) CopyBand(*zone, band);
    }
    return REC_OK;
  }

  // White print on black is turned the right way only for the machine-print reader.
  bool IsAutoInverted(const CZone& zone) const {
    const bool text = zone.type == ZT_FLOW || zone.type == ZT_TABLE || zone.type == ZT_FORM;
    return text && MethodOf(zone) == FM_PLIXFONT && zconv_enable_inversion && sts_ImgInvert == INV_AUTO &&
           !has_background_;
  }

  RECERR DrawZone(const CZone& zone, int index) const {
    const bool auto_inverted = IsAutoInverted(zone);
    if (zone.type == ZT_FORM) return ImgFormFilterOCRInterestArea(target_, page_, nullptr, auto_inverted, index);
    const FILLINGMETHOD method = MethodOf(zone);
    if (method == FM_CMC7 || (has_background_ && method != FM_PLIXFONT)) return DrawFromCurrentImage(zone, method);

    const auto is_text = [](const CTableCell& cell) { return cell.type == ZT_FLOW || cell.type == ZT_VERTTEXT; };
    if (std::ranges::all_of(CellsOf(zone), is_text)) {
      CopyZone(black_and_white_, zone);
      for (const RECT& band : MarkBands(zone)) CopyBand(zone, band);
    } else {
      for (const CTableCell& cell : CellsOf(zone)) {
        if (is_text(cell)) Copy(black_and_white_, CellOnPage(zone, cell));
      }
    }
    if (method == FM_BARCODE) UndoPreprocessing(zone);
    if (method == FM_PLIXFONT) RETURN_IF_FAILED(EraseRulesIn(zone));
    if (auto_inverted) ImageAutoInvertZone(&page_, index);
    return REC_OK;
  }

  // A rule line is no stroke of print: a page border or a table's rules beside the text would be read as bars. Stout
  // bars, such as the arms of a large initial, may be print and stay. On Arabic pages the line search also takes the
  // stretching strokes that join the letters of a word for rules, so the lines are left there as drawn, but for the
  // rules of a table's grid.
  RECERR EraseRulesIn(const CZone& zone) const {
    if (page_.LineCount() == 0) return REC_OK;
    const bool arabic = IsArabicPage(page_);
    if (arabic && zone.type != ZT_TABLE) return REC_OK;
    const ImageWriteLock writing(target_);
    if (!writing) return GetImgErrorCode();
    for (const RECT& rect : zone.Rects()) {
      if (arabic) {
        EraseGridRules(target_, page_.Lines(), zone.rect, rect);
      } else {
        ErasePageRules(target_, page_.Lines(), rect);
      }
    }
    return REC_OK;
  }

  bool CurrentImageFits() const { return current_.GetBitsPerPixel() == 1 && current_.GetSize() == target_.GetSize(); }

  RECERR DrawFromCurrentImage(const CZone& zone, FILLINGMETHOD method) const {
    if (CurrentImageFits()) CopyZone(current_, zone);
    if (current_.GetBitsPerPixel() == 1) return REC_OK;
    const auto conversion = static_cast<IMG_CONVERSION>(method == FM_CMC7 ? 0 : page_.GetBinMode());
    for (const RECT& rect : zone.Rects()) {
      RECT area;
      RETURN_IF_FAILED(page_.TransOcr2Pre(rect, area));
      CImage part;
      if (!part.GetImageArea(&current_, &area)) return LastError();
      ImagePtr binary;
      RETURN_IF_FAILED(
          ImgConvert2BW(&part, conversion, page_.GetBrightness(), page_.GetThreshold(), page_.GetResEnh(), &binary));
      target_.nsW32_CopyRect(&rect, binary.get(), nullptr);
    }
    return REC_OK;
  }

  // Bars must be neither smoothed nor inverted.
  void UndoPreprocessing(const CZone& zone) const {
    if (CurrentImageFits() && current_.GetResolution().cx <= ImgGetEnhRes().upper) {
      CopyZone(current_, zone);
    } else if (page_.GetPreprocFlags(Preproc::kAutoInversionMask) == Preproc::kAutoInversionApplied) {
      for (const RECT& rect : zone.Rects()) target_.InvertRect(&rect);
    }
  }

  CPage& page_;
  const CImage& black_and_white_;
  CImage& target_;
  const CImage& current_ = page_.GetImage(II_CURRENT) ? *page_.GetImage(II_CURRENT) : black_and_white_;
  const bool has_background_ = page_.GetImage(II_BGLAYER) != nullptr;
  bool rendered_ = false;
};

}  // namespace

bool CPage::CreateOCRImg() {
  Trace(LogModule::kPage, "CreateOCRImg");
  if (GetImage(II_OCR) && Has(MoreFlag::kOcrImageGiven)) return true;
  if (IsAsianOrArabicPage(*this)) {
    const bool analysed = Has(PageFlag::kTablesAndLinesDetected);
    if (analysed && GetImage(II_OCR)) return true;
    if (IsLeftToAsianEngine(*this)) {
      // The Asian engine reads the page images itself; a stale OCR image that cannot go is no failure of the page.
      if (!analysed) DropImage(II_OCR);
      return true;
    }
  }
  if (!DropImage(II_OCR) || !CreateImage(II_BW)) return false;
  if (const Rezoning how = CheckZones(*this); how != Rezoning::kNone) {
    if (const RECERR result = Rezone(*this, how); Failed(result)) {
      SetError(result);
      return false;
    }
  }

  Trace(LogModule::kPage, "CallRenderOCRImage");
  const CImage* black_and_white = CreateImage(II_BW);
  if (!black_and_white) return false;
  if (!Create(II_OCR, black_and_white->GetSize(), black_and_white->GetResolution(), 1)) {
    SetError(Failed(LastError()) ? LastError() : IMG_NOMEMORY_ERR);
    return false;
  }
  CImage& image = *GetImage(II_OCR);
  image.ClearRect(nullptr);
  const RECERR result = OcrImagePainter(*this, *black_and_white, image).Paint();
  if (result == API_MODULEMISSING_ERR) DropImage(II_OCR);
  return !Failed(SetError(result));
}

}  // namespace velmora

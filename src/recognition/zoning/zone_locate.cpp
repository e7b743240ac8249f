#include "recognition/zoning/zone_locate.h"
#include "engine/form/form_zoning.h"

#include <algorithm>
#include <bit>
#include <optional>

#include "core/settings/keys/barcode.h"
#include "core/settings/keys/layout.h"
#include "core/settings/keys/recognition.h"
#include "core/settings/keys/times.h"
#include "engine/engine_choice.h"
#include "engine/wrappers/arabic.h"
#include "engine/zoning_services.h"
#include "layout/checkbox/checkbox_finder.h"
#include "layout/decomp/decomp.h"
#include "layout/fit/fit_zones.h"
#include "layout/order/sort_zones.h"
#include "layout/page_description.h"
#include "layout/pdfzones/column_split.h"
#include "layout/pdfzones/decomp_pdf.h"
#include "layout/pdfzones/rotated_text.h"
#include "layout/pdfzones/stray_text.h"
#include "page/characters/page_languages.h"
#include "page/characters/page_scripts.h"
#include "page/formpasses/checkbox_results.h"
#include "page/images/machine_page.h"
#include "page/images/page_geometry.h"
#include "page/zones/zone.h"
#include "page/zones/zone_lists.h"
#include "preprocess/preprocess.h"
#include "recognition/recognize.h"
#include "recognition/run/zone_setup.h"
#include "recognition/zoning/extra_zones.h"
#include "support/log.h"
#include "support/system.h"

namespace velmora {

INT_THRESHOLD asian_Zelto("asian_Zelto", 1);

namespace {

INT_THRESHOLD pparse_PDF_bgmode("pparse_PDF_bgmode", 1);
INT_THRESHOLD form_locatecomb("form_locatecomb", 1);  // read by nothing, but threshold files may name it

CBoolSetting find_vertical_text("Kernel.Decomp.Asian.FindVerticalText", 0, true);

// The steps that settle automatic zones change their filling methods; the host gets its own back. Each zone is found
// again by its id, since the extra zones go in before the host's and move their indexes.
class SavedFillingMethods {
 public:
  explicit SavedFillingMethods(CPage& page) : page_(page) {
    for (const auto& zone : page.UserZones()) saved_.emplace_back(zone->zoneid, zone->fm);
  }
  void Restore() const {
    for (int i = 0; i < page_.UserZoneCount(); ++i) {
      const CZone& zone = *page_.UserZone(i);
      const auto saved = std::ranges::find(saved_, zone.zoneid, &Saved::first);
      if (saved != saved_.end() && saved->second != zone.fm) page_.SetUserZoneFM_Silent(i, saved->second);
    }
  }

 private:
  using Saved = std::pair<int, FILLINGMETHOD>;
  CPage& page_;
  std::vector<Saved> saved_;
};

// Ignore zones alone leave the rest of the page to automatic zoning, unless they all serve another purpose.
bool IsZonedAutomatically(const CPage& page) {
  const ZoneVector& zones = page.UserZones();
  const auto is_ignored = [](const auto& zone) { return zone->type == ZT_IGNORE; };
  const auto only_hides = [](const auto& zone) { return !zone->anchor && !zone->Has(kZoneDropOutColor); };
  return zones.empty() || (std::ranges::all_of(zones, is_ignored) && std::ranges::any_of(zones, only_hides));
}

unsigned ZeltoZoneFlags(const CPage& page) {
  const unsigned options = sts_DecompFlags;
  unsigned flags = (options & 0x1F) << 8 | (options >> 5 & 0xF) << 15;
  if (sts_bSureText) flags |= kZeltoSureText;
  if (page.GetPageDescriptor() & LZ_FREEFORM) flags |= kZeltoFreeForm;
  if (IsHebrewPage(page)) flags |= kZeltoHebrew | kZeltoNoCharSelection;
  if (IsThaiPage(page)) flags |= kZeltoThai | kZeltoNoCharSelection;
  if (IsArabicPage(page)) flags |= kZeltoArabic | kZeltoNoCharSelection;
  if (GetPageAsianKind(page) != AsianKind::kCjk) return flags;
  if (!asian_Zelto) return flags | kZeltoUnsorted;

  if (IsLanguageEnabled(page, LANG_JPN)) flags |= kZeltoJapanese;
  if (IsLanguageEnabled(page, LANG_CHS)) flags |= kZeltoSimplifiedChinese;
  if (IsLanguageEnabled(page, LANG_CHT)) flags |= kZeltoTraditionalChinese;
  if (IsLanguageEnabled(page, LANG_KRN)) flags |= kZeltoKorean;
  return find_vertical_text ? flags : flags | kZeltoNoVerticalText;
}

DECOMP_METHOD MethodInEffect() {
  const auto method = sts_DecompMethod.As<DECOMP_METHOD>();
  return method == DCM_AUTO && is_PreferFast_fastest() ? DCM_LEGACY : method;
}

// After these a second engine is not tried.
bool IsFinal(RECERR code) {
  return code == REC_OK || code == API_USERABORT_ERR || code == API_TIMEOUT_ERR || code == API_HARDTIMEOUT_ERR;
}

class ZoneLocator {
 public:
  explicit ZoneLocator(CPage& page) : page_(page) {}

  RECERR Run() {
    page_.SetPdfGraphicsMode();
    RETURN_IF_FAILED(FillPageLanguage(page_, LanguageLevel::kRecognition, false));
    DropFormerResults();
    page_.SetPageDescriptor(CorrectedPageDesc(page_));
    if (page_.UserZoneCount() == 0 && Layout() == kPageIsOneGraphic) return InsertWholePageGraphic(page_);

    RETURN_IF_FAILED(SettleSpecialZones());
    if (IsOneBarcode()) return InsertWholePageBarcode();
    if (page_.GetPreprocFlags(Preproc::kNoPixels)) return DecompPdf(page_, {.noExtras = true});
    if (sts_LegalPleading && !page_.GetPdfLegalMode()) ImgPreprocess(page_);
    SetUpZoneCharSets(page_);
    if (sts_DecompFindCheckboxes) {
      HideBackground();
      RETURN_IF_FAILED(FindCheckboxes(page_));
      RETURN_IF_FAILED(ImgFormStoreCheckboxInfo(page_));
    }
    if (sts_DecompAdjustZones) RETURN_IF_FAILED(FitUserZonesToContent(page_));
    RECERR form_result = REC_OK;
    if (PageUsesFormZones(page_)) {
      HideBackground();
      const TimedStep timed(sts_TimesLocateZonesQTM);
      form_result = ZoneLocateForm(page_);
      if (form_result != REC_OK && form_result != ZONE_TEMPLATE_WARN) return form_result;
    }

    const std::optional<RECERR> engine = RunEngine();
    if (!engine) return form_result;
    if (*engine != REC_OK) return *engine;
    // Columns closer than the gap between two words are one block to the pixels, but not to the text layer. The
    // pixels show no zone for lines of a text layer that are turned a quarter, nor for a lone piece of text too
    // small to tell from a speck; the layer says where they lie. A page that is one form keeps the form's zone whole.
    if (page_.UserZoneCount() == 0 && !IsOneForm()) {
      SplitZonesAtTextLayerColumns(page_);
      ZoneTurnedTextLayer(page_);
      ZoneStrayTextLayer(page_);
    }
    return page_.OCRZoneCount() > 0 ? form_result : ZONE_NOTFOUND_WARN;
  }

 private:
  unsigned Layout() const { return page_.GetPageDescriptor() & kLayoutBits; }

  void DropFormerResults() {
    constexpr int kAll = -1;
    page_.DropImage(II_OUTPUT);
    page_.FreeOCRZoneBuffer();
    page_.SetPageFlag(PageFlag::kUserZonesEdited, false);
    page_.DeleteFrame(kAll);
    page_.DeleteLine(kAll);
    page_.DropImage(II_OCR);
    if (IsModuleAvailable(INFO_WYST)) ZeltoFreePageData(page_);
  }

  RECERR SettleSpecialZones() {
    CMachinePage print(page_);
    if (HasAutoBarUserZone(page_)) RETURN_IF_FAILED(ZoneDetectAutoBarcodeZones(print.machine()));
    if (HasAutoHandUserZone(page_)) RETURN_IF_FAILED(ZoneDetectAutoHandwriteneZones(print.machine(), true, false));
    if (method_ != DCM_STANDARD && (method_ != DCM_AUTO || trade_off_ != TO_ACCURATE)) return REC_OK;

    if (const std::u16string extra = sts_DecompExtraZonesOnPages.Get(); !extra.empty()) {
      const bool reads_barcodes = extra.find(u"Auto") != std::u16string::npos;
      RETURN_IF_FAILED(ZoneLocateExtraZones(reads_barcodes ? print.machine() : print.pending(), extra));
    }
    if (page_.UserZoneCount() > 0 || !sts_DecompFindBarZones) return REC_OK;
    return (Layout() & LZ_COLUMN_MASK) == LZ_COLUMN_AUTO ? ZoneLocateBarcodes(print.machine()) : API_PARAMETER_ERR;
  }

  bool IsOneBarcode() const {
    const int module = sts_OcrMgrDefaultRecognitionModule;
    return page_.OCRZoneCount() == 0 && page_.UserZoneCount() == 0 && (module == RM_BAR || module == RM_RESERVED_P) &&
           !sts_DecompFindBarZones && (Layout() == kFindEverything || Layout() == kFindAllButGraphics);
  }

  RECERR InsertWholePageBarcode() {
    page_.CreateImage(II_BW);
    IMG_INFO info{};
    RETURN_IF_FAILED(ImgGetInfo(page_, II_BW, &info));
    const FILLINGMETHOD method = sts_barEnable1D2D ? FM_BARCODE : EnabledBarcodeMethod();
    CZone zone = BarcodeZone({0, 0, info.Size.cx - 1, info.Size.cy - 1}, method);
    zone.rm = sts_OcrMgrDefaultRecognitionModule.As<RECOGNITIONMODULE>();
    return page_.InsertOCRZone(0, zone) ? REC_OK : LastError();
  }

  bool IsOneForm() const { return (page_.GetPageDescriptor() & LZ_FORM) != 0; }

  // The result of the engine that the method, the trade-off and the page's languages choose, and of a second engine
  // where the first gave way; empty when a page that is one form keeps what the form zoning made of it.
  std::optional<RECERR> RunEngine() {
    if (IsAsianOrArabicPage(page_)) {
      if (IsOneForm()) return std::nullopt;
      const bool standard = method_ == DCM_STANDARD || (method_ == DCM_AUTO && trade_off_ != TO_FAST);
      return standard && (IsArabicPage(page_) ? arabic_Zelto : asian_Zelto) ? RunZeltoIfWanted() : RunAsian();
    }
    if (IsThaiOrHebrewPage(page_) && !sts_DecompEnableStdMethodForTpl) return RunDecomposition();
    if (method_ == DCM_STANDARD) return RunZeltoIfWanted();
    if (method_ != DCM_AUTO) return RunDecomposition();

    if (trade_off_ == TO_ACCURATE) {
      const RECERR result = RunZelto();
      if (IsFinal(result) || result == API_MODULEMISSING_ERR || result == API_MODULEINIT_ERR) return result;
      HideBackground();
      return RunDecomposition();
    }
    const std::optional<RECERR> result = RunDecomposition();
    return !result || IsFinal(*result) ? result : ZoneLocateZelto(page_);
  }

  RECERR RunZeltoIfWanted() { return page_.GetPageDescriptor() & LZ_DO_NOT_FIND_MACHINE_ZONES ? REC_OK : RunZelto(); }
  RECERR RunZelto() {
    ZoneLocatePdfBgMode(page_, parse_background_);
    return ZoneLocateZelto(page_);
  }
  RECERR RunAsian() {
    HideBackground();
    return AsianLocateZones(page_);
  }
  // The decomposition has nothing to add to a page that is one form.
  std::optional<RECERR> RunDecomposition() {
    if (IsOneForm()) return std::nullopt;
    HideBackground();
    return ZoneLocateDecomp(page_);
  }
  // Once a step has looked at the page without its background layer, the later steps do so too.
  void HideBackground() {
    parse_background_ = false;
    ZoneLocatePdfBgMode(page_, parse_background_);
  }

  CPage& page_;
  // Whether the engine reads a text PDF page with its background layer.
  bool parse_background_ = pparse_PDF_bgmode != 0;
  const DECOMP_METHOD method_ = MethodInEffect();
  const RMTRADEOFF trade_off_ = RecognitionTradeOff();
};

}  // namespace

unsigned CorrectedPageDesc(const CPage& page) {
  unsigned described = sts_DecompPageDesc;
  if (described & LZ_FORM) return LZ_FORM;
  if ((described & kLayoutBits) == kFindNothing) described &= ~kLayoutBits;

  unsigned defaults = kFindNothing;
  if (IsZonedAutomatically(page)) defaults = sts_DecompForceSingleColumn ? kFindInOneColumn : kFindEverything;
  unsigned allowed = kFindNothing | kFindEverything;
  if (!(described & LZ_FREEFORM)) allowed |= LZ_COLUMN_ONE | LZ_COLUMN_FIND | LZ_TABLE_ONE | LZ_GRAPHICS_ONE;

  unsigned corrected = described & ~kLayoutBits;
  for (const unsigned group : {LZ_COLUMN_MASK, LZ_TABLE_MASK, LZ_GRAPHICS_MASK}) {
    const unsigned value = described & group;
    corrected |= std::has_single_bit(value) && (value & allowed) ? value : defaults & group;
  }
  return corrected;
}

RECERR ZoneLocate(CPage& page) {
  const SavedFillingMethods methods(page);
  RECERR result = REC_OK;
  try {
    result = ZoneLocator(page).Run();
  } catch (const std::exception&) {
    LogError(LogModule::kLayout, "ZoneLocate exception");
    result = CodeOfCurrentException();
  } catch (RECERR thrown) {
    result = thrown;
  }
  methods.Restore();
  return result == REC_OK || result == LastError() ? result : SetError(result);
}

RECERR ZoneLocateDecomp(CPage& page) {
  const int64_t start = RecGetTime();
  // The rule lines go to the page, so that the OCR image can leave them out.
  constexpr bool kLinesToPage = true;
  const RECERR result = DecompLocateNew(&page, CorrectedPageDesc(page), sts_DecompMethod == DCM_FAST, kLinesToPage);
  if (result == REC_OK && IsHebrewPage(page)) DecompSortZones(page, true);
  sts_TimesLocateZonesDecomp += static_cast<int>(RecGetTime() - start);
  return result;
}

RECERR ZoneLocateZelto(CPage& page) {
  Trace(LogModule::kLayout, "LocateZeltoZones...");
  if (!IsModuleAvailable(INFO_WYST)) return SetError(API_MODULEMISSING_ERR);
  const unsigned flags = ZeltoZoneFlags(page);
  Trace(LogModule::kLayout, "Call LocateZones...");
  const RECERR result = ZeltoLocateZones(page, CorrectedPageDesc(page), flags);
  Trace(LogModule::kLayout, "End of LocateZones(%d)...", result);
  if (result != REC_OK || (flags & kZeltoUnsorted)) return result;
  Trace(LogModule::kLayout, "DecompSortZones...");
  DecompSortZones(page, true);
  Trace(LogModule::kLayout, "end DecompSortZones: %d", REC_OK);
  return REC_OK;
}

RECERR DecompText(CPage& page, const CLetterCont* letters) {
  RETURN_IF_FAILED(ZeltoSegmentText(page, letters));
  DecompSortZones(page, true);
  return REC_OK;
}

}  // namespace velmora

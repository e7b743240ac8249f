#include "recognition/post/post_process.h"

#include <algorithm>

#include "core/settings/keys/mrc.h"
#include "core/settings/keys/recognition.h"
#include "core/settings/keys/times.h"
#include "engine/engine_choice.h"
#include "engine/module_store.h"
#include "engine/spell_setup.h"
#include "engine/training_fix.h"
#include "engine/wrappers/zelto.h"
#include "engine/zoning_services.h"
#include "layout/order/sort_zones.h"
#include "page/characters/page_scripts.h"
#include "page/form/form_field.h"
#include "page/letters/cell_order.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/pdf/pdf_info.h"
#include "page/spellcheck/page_spell.h"
#include "page/zones/zone.h"
#include "recognition/combined/combined_engines.h"
#include "recognition/combined/pass_choice.h"
#include "recognition/dumps.h"
#include "recognition/lexorin/lexorin.h"
#include "recognition/pdfmerge/merge_model.h"
#include "recognition/pdfmerge/pdf_merge.h"
#include "recognition/post/letter_flags.h"
#include "recognition/post/paragraphs.h"
#include "recognition/post/pdf_links.h"
#include "recognition/post/strict.h"
#include "recognition/results.h"
#include "support/critical_section.h"
#include "support/settings/collection.h"

namespace velmora {
namespace {

LetterDump consolidated_dump("_save_lcsC", "_save_txtC");
LetterDump finished_dump("_save_lcsP", "_save_txtP");
LetterDump trained_dump("_save_lcsIF", "_save_txtIF");
LetterDump merged_dump("_save_lcsSPDM", "_save_txtSPDM");

// The link annotations of a PDF page as the links pass takes them.
std::vector<PdfLinkField> LinkFields(const PDFINFO& info) {
  std::vector<PdfLinkField> fields;
  for (const PDLINKFIELD& link : info.links) {
    fields.push_back({link.rect, static_cast<PdfLinkField::Type>(link.module_code), link.text.value_or("")});
  }
  return fields;
}

// Barcodes, marks and handprint need none of the steps for running text. The letters of a PDF text layer, which
// name no filling method of a zone, are running text, also where the layer was handed in with the page (`merged`).
bool HasPrintedText(const CPage& page, bool merged) {
  const auto is_print = [](const LETTER& letter) {
    const int method = FillingMethodId(letter);
    return method == FM_PLIXFONT || method == FM_DRAFTDOT9 || method == FM_DRAFDOT24 || method == FM_ASIAN;
  };
  return merged || page.isTextualPdf() || std::ranges::any_of(page.GetLetters(), is_print) ||
         std::ranges::any_of(page.OCRZones(), [](const auto& zone) { return zone->type == ZT_FORM; });
}

bool NeedsFullMerge(const CPage& page) {
  const PDFINFO* info = page.GetPdfInfo();
  return info && (info->attribs & kPdfNeedsFullMerge) != 0;
}

class PostProcessor {
 public:
  PostProcessor(CPage& page, bool* restart, int* merges, bool mostly_text)
      : page_(page), restart_(restart), merges_(merges ? *merges : own_merges_), mostly_text_(mostly_text) {}

  RECERR Run() {
    PurifyLettersNull("OcrMainRecognize (orgocr)", &page_, nullptr);
    PostCheckPage();
    if (!IsFullPostProcDisabled() && RecognitionTradeOff() != TO_FAST && !asian_ && !arabic_) {
      WithZelto([&](OZelto& zelto) { return zelto.PCON1(RmGetSID(), page_); });
    }
    MergePdfText();
    if (restart_ && *restart_) return REC_OK;
    ConnectPdfLinks();
    if (result_ == REC_OK && letters_.Empty()) result_ = NO_TXT_WARN;
    if (IsFullPostProcDisabled()) {
      OrderWithoutZelto();
      SpellClearPageCache(page_);
      return result_;
    }
    if (letters_.Empty()) ZeltoPostProcess();  // which may still find some
    SetEndOfParagraphs(letters_.Letters());

    if (!HasPrintedText(page_, has_text_layer_)) return FinishWithoutText();
    CheckText();
    if (sts_OcrMgrFontSizeCon && !page_.isTextualPdf()) {
      FontsizeConsolidation(letters_.Letters());
      Show("FontsizeConsolidation");
    }
    consolidated_dump.Write(page_, letters_);
    Order();
    finished_dump.Write(page_, letters_);
    if (const RECERR trained = FixWithTrainingData(); Failed(trained)) return trained;
    SpellClearPageCache(page_);
    return result_;
  }

 private:
  // Nothing when the engine is switched off or missing.
  static std::optional<RECERR> WithZelto(FunctionRef<RECERR(OZelto&)> step) {
    if (sts_OcrMgrDisableZltPostProc || !IsModuleAvailable(INFO_WYST)) return {};
    const TimedStep timed(sts_TimesRecognizePostProcZlt);
    const ModuleUse use(ModuleStore().Zelto());
    return use ? std::optional(step(ModuleStore().Zelto())) : std::nullopt;
  }

  std::optional<RECERR> ZeltoPostProcess() const {
    return WithZelto(
        [&](OZelto& zelto) { return zelto.PostProcess(RmGetSID(), page_, asian_, arabic_, IsHebrewPage(page_), 0); });
  }

  // Each run of steps is tried on its own: an exception in one leaves API_EXCEPTION_ERR and the next still runs.
  void Attempt(FunctionRef<void()> steps) {
    result_ = Combined(result_, Contained("OcrMainPostprocess", [&] { return steps(), REC_OK; }));
  }

  // Barcodes, marks and handprint: only the comb clean-up, and the page's end on its last letter.
  RECERR FinishWithoutText() {
    ImgFormCleanCombLetters(page_);
    if (!letters_.Empty()) SetLayout(letters_.Last(), POS_PAGE_END);
    ReleaseZeltoData();
    return result_;
  }

  // The dictionaries confirm words and give letters and zones their languages; then come the flags, strict matching
  // against the zones' sections, the comb clean-up and the data rules.
  void CheckText() {
    if (asian_ || arabic_) {
      Attempt([&] {
        const SectionLock section(Section::kCollections);
        ChkAsianText(page_.Handle());
      });
      return;
    }
    Attempt([&] {
      const SectionLock section(Section::kCollections);
      ChkText(page_.Handle(), page_.GetHCHK());
    });
    Attempt([&] {
      FlagDropCapLetters(letters_, page_.GetHCHK());
      Show("FlagDropCapLetters");
      FlagIndexLetters(letters_.Letters());
      Show("FlagIndexLetters");
      PostCheckLetters();
      DoStrict(page_);
      Show("DoStrict");
    });
    Attempt([&] {
      ImgFormCleanCombLetters(page_);
      Show("CombLetters");
      ChkDataRules(page_.Handle());
    });
  }

  // The letters of a PDF page's text layer are merged word by word with what the engines read.
  void MergePdfText() {
    const GivenPdfLetters* given = page_.FindRecord<GivenPdfLetters>();
    const CLetterCont* layer = given ? &given->letters : page_.isPdfInfo() ? page_.GetPdMergeLetters() : nullptr;
    if (!layer) return;
    has_text_layer_ = true;
    // The layer keeps the places of the page as it was loaded; the engines read it as preprocessing left it.
    CLetterCont mapped;
    const CLetterCont* pdf_letters = given ? layer : page_.TransOr2Ocr_PDFINFO_LETTERS(&mapped, *layer);
    std::vector<RECT> rule_lines;
    WithZelto([&](OZelto& zelto) { return zelto.CreateHorLineRects(page_, rule_lines), REC_OK; });
    CLetterCont merged;
    RECERR merge = Merge(merged, pdf_letters, rule_lines);
    // A page that mostly keeps its own text, whose text layer turned out to need the full merge, is merged again.
    // One whose layer was known to need it before recognition has had the full merge already.
    if (!mostly_text_ && !Failed(merge) && sts_PdfRecMode == kPdfMostlyGetText && NeedsFullMerge(page_) &&
        merges_ == 1) {
      // A page read by a single pass is read again by all of them; one read by all is merged once more.
      if (restart_ && PageKeptLetters(page_).pass != kPassNone) {
        letters_.Free();
        *restart_ = true;
        return;
      }
      merge = Merge(merged, pdf_letters, rule_lines);
    }
    if (Failed(merge)) {
      result_ = merge;
      return;
    }
    // A glyph that the text layer gives no character (U+0000) adds nothing to the text, as on the text-layer road.
    DropLettersWithoutCode(merged);
    Show("mergePD");
    letters_.Free();
    letters_.MoveFromAndMerge(merged);
    Trace(LogModule::kRecognition, "PDF Merge Ok");
    merged_dump.Write(page_, letters_);
    result_ = REC_OK;
  }

  RECERR Merge(CLetterCont& merged, const CLetterCont* pdf_letters, std::span<const RECT> rule_lines) {
    ++merges_;
    const SectionLock lock(Section::kVoting);
    return Contained("mergePD", [&] {
      return mergePD(&merged, &page_, page_.GetHCHK(), page_.GetPdfInfo(), true, pdf_letters, &letters_, rule_lines);
    });
  }

  // The links of a PDF page go to the letters of its text, whether the page was read from its text layer alone or
  // merged with it.
  void ConnectPdfLinks() {
    if (!(has_text_layer_ || page_.isTextualPdf()) || !page_.GetPdfInfo()) return;
    OOPP_ConnectPDFlinks2LETTERS(LinkFields(*page_.GetPdfInfo()), letters_);
  }

  // The semantic post-check of the whole page: zeros and O's, and e-mail addresses.
  void PostCheckPage() {
    if (!sts_OcrMgrPostProcLexorin) return;
    if (sts_OcrMgrPostProcLexorinO0) LexorinPostCheckPage(page_, page_.GetHCHK(), letters_);
    if (sts_OcrMgrPostProcLexorinEmailCheck) Attempt([&] { LexorinCheckEmail(page_); });
  }

  // The repairs of letter runs.
  void PostCheckLetters() {
    if (!sts_OcrMgrPostProcLexorin) return;
    LexorinPostCheckLetters(page_, page_.GetHCHK(), letters_);
    Show("PostCheck (Lexorin)");
  }

  // The page's letters after a step, on the debug display when it is switched on.
  void Show(const char* step) const { PurifyLettersNull(step, &page_, &letters_); }

  void OrderWithoutZelto() const {
    SortLettersByCells(page_);
    SetMakeUpEOFFlags(page_);
  }

  void Order() {
    const std::optional<RECERR> processed = ZeltoPostProcess();
    if (!processed) {
      OrderWithoutZelto();
    } else if (processed != API_MODULEMISSING_ERR) {  // a missing file of the engine's own is no failure of the page
      if (processed == REC_OK) DecompSortZones(page_, false);
      result_ = Combined(result_, *processed);
    }
    ReleaseZeltoData();
  }

  // A page may ask to keep the engine's data for what comes after recognition, where the setting allows that.
  void ReleaseZeltoData() const {
    if (!sts_bMRCEnableKeepZeltodata || !page_.Has(MoreFlag::kKeepsEngineData)) ZeltoFreePageData(page_);
  }

  // A failure ends the post-processing at once; success leaves the result as it was.
  RECERR FixWithTrainingData() {
    if (sts_trainingInEditor || sts_OcrMgrTrainingFileName.Get().empty() || letters_.Empty()) return REC_OK;
    const RECERR fixed = FixWithTrainingFile(page_, sts_OcrMgrTrainingFileName.Get());
    if (fixed == REC_OK) {
      trained_dump.Write(page_, letters_);
      Trace(LogModule::kRecognition, "Train OK");
    }
    return fixed;
  }

  CPage& page_;
  CLetterCont& letters_ = page_.GetLetters();
  const bool asian_ = GetPageAsianKind(page_) != AsianKind::kNone;
  const bool arabic_ = IsArabicPage(page_);
  RECERR result_ = REC_OK;
  bool has_text_layer_ = false;  // a PDF text layer was merged with what the engines read
  bool* restart_;
  int own_merges_ = 0;
  int& merges_;  // the merges with the page's PDF text layer over the caller's passes
  const bool mostly_text_;
};

}  // namespace

RECERR OcrMainPostprocess(CPage& page, bool* restart, int* merges, bool mostly_text) {
  if (restart) *restart = false;
  return PostProcessor(page, restart, merges, mostly_text).Run();
}

bool KeepsMostlyPdfText(const CPage& page) {
  if (!page.isPdfInfo() || sts_PdfRecMode != kPdfMostlyGetText || !page.GetPdMergeLetters()) return false;
  return NeedsFullMerge(page);
}

bool IsFullPostProcDisabled() {
  constexpr int kAsTheEngineChoice = -1;
  const int disabled = sts_OcrMgrDisableFullPostProc;
  return disabled == kAsTheEngineChoice ? is_PreferFast_fastest() : disabled != 0;
}

}  // namespace velmora

// A page's PDF information, and what the page decides from it.
#include "core/settings/keys/layout.h"
#include "core/settings/keys/recognition.h"
#include "page/page_state.h"
#include "page/pdf/page_content.h"
#include "page/pdf/pdf_settings.h"
#include "page/ports.h"
#include "support/scope_exit.h"

namespace velmora {
namespace {

using Mode = PdfGraphicsMode;

PdfProcessingMode ProcessingMode() { return sts_PdfProcMode.As<PdfProcessingMode>(); }

enum class BackgroundRole { kSeparateImage, kPageImage, kNone };

// Tells what part the II_BGLAYER image plays under the current mode. SetPdfGraphicsMode asks
// before and after its decision and compares the two answers. Without the layer, in an undecided
// or as-image mode, or with a mode above 0, it plays none.
BackgroundRole RoleOfBackground(const CPage& page) {
  const int mode = page.GetPdfGraphicsMode();
  if (!page.State().images[II_BGLAYER] || mode > 0 || mode == Mode::kAsImage || mode == Mode::kUndecided) {
    return BackgroundRole::kNone;
  }
  return page.PdfModeIsGraphicsonly() ? BackgroundRole::kPageImage : BackgroundRole::kSeparateImage;
}

int FixedMode(PdfProcessingMode processing) {
  if (processing == PdfProcessingMode::kGraphicsOnly) return Mode::kGraphicsOnly;
  return processing == PdfProcessingMode::kAsImage ? Mode::kAsImage : Mode::kNormal;
}

// Negative modes wait for a decision in automatic processing, while 0 and the positive area counts
// from DecideMode stand. With sts_LegalPleading the bound is kLegal instead, so that a mode above
// it is decided afresh.
bool NeedsDecision(int mode) { return sts_LegalPleading ? mode > Mode::kLegal : mode < 0; }

bool IsGraphicsOnly(CPage& page) {
  const PdfLayoutPort* layout = InstalledPagePorts().pdf_layout;
  bool graphics_only = false;
  // The flag counts only when the detection did not fail, so a value set before a failure is
  // ignored.
  const RECERR result =
      layout ? layout->DetectPdfGraphicsMode(page, &graphics_only) : ServiceNotConnected("the layout of PDF pages");
  return !Failed(result) && graphics_only;
}

// Looks at both layers as they are, whatever has hidden them so far.
int DecideMode(CPage& page) {
  constexpr uint32_t kHiding = Preproc::kBackgroundHidden | Preproc::kIgnorePdfText;
  PageState& state = page.State();
  // Set hands back the former bits, which the scope guard puts back on each way out. With
  // kIgnorePdfText still set, GetPdfLetters would return null and the page would be taken for
  // kImage.
  const uint32_t flags = state.preproc_flags.Set(kHiding, 0);
  const ScopeExit restore([&] { state.preproc_flags.Set(kHiding, flags); });
  // Must come before GetPdfLetters is asked: a former count such as 3 would make it withhold the
  // letters that this decision rests on.
  state.pdf.graphics_mode = Mode::kUndecided;

  const bool has_background = state.images[II_BGLAYER] != nullptr;
  if (sts_LegalPleading) return has_background && !IsGraphicsOnly(page) ? Mode::kLegal : Mode::kLegalGraphicsOnly;
  if (!has_background || !page.GetPdfLetters()) return Mode::kImage;
  if (!page.isOnlyHeaderFooterTxtInPdfInfo()) return Mode::kText;
  state.pdf.graphics_rects = page.concatenateBitmapsFromPdfInfo();
  // The mode is the number of areas. Two areas give mode 2, for which GetPdfLetters returns null
  // and RoleOfBackground answers kNone; no area gives 0.
  return static_cast<int>(state.pdf.graphics_rects.size());
}

}  // namespace

std::shared_ptr<PDFINFO> CPage::CopyPdfInfo() const {
  const PageLock lock(*this);
  const PDFINFO* info = GetPdfInfo();
  return info ? std::make_shared<PDFINFO>(*info) : nullptr;
}

void CPage::SetPdfInfo(std::shared_ptr<PDFINFO> info) {
  const PageLock lock(*this);
  PagePdf& pdf = state_->pdf;
  // Setting the same record again keeps the decided mode and its areas. A null goes on, to clear
  // them.
  if (info && info == pdf.info) return;
  // Must be read before the assignment, which drops the old record. A null for a page that had no
  // record changes neither flags nor page.
  const bool replaced = info || isPdfInfo();
  // Members not named here return to their defaults, graphics_mode among them, so a decision made
  // for the old record does not outlive it.
  pdf = {.info = std::move(info), .graphics_rects = {}};
  if (!replaced) return;

  const uint32_t attribs = pdf.info ? pdf.info->attribs : 0;
  // Text counts as protected when copying is forbidden but extraction is not: 0x0400 gives true,
  // 0x0C00 gives false.
  const bool text_protected = (attribs & (PDFINFO::kNoCopying | PDFINFO::kNoExtraction)) == PDFINFO::kNoCopying;
  uint32_t protection = 0;
  if (attribs & PDFINFO::kImageProtected) protection |= Preproc::kImageProtected;
  if (text_protected) protection |= Preproc::kTextProtected;
  // The mask also covers the tagged state, which therefore falls back to unknown with a new
  // record.
  SetPreprocFlags(Preproc::kTaggedPdfMask | Preproc::kImageProtected | Preproc::kTextProtected, protection);
  OnPageChanged();
}

void CPage::AttachPdfInfo(CPage* source) {
  if (!source || source == this) return;
  std::shared_ptr<PDFINFO> shared;
  {
    // The source's lock ends with this block, before SetPdfInfo locks the receiving page, so this
    // method does not hold both. The two pages then share one record; a source without one passes
    // on null.
    const PageLock lock(*source);
    if (source->GetPdfInfo()) shared = source->state_->pdf.info;
  }
  SetPdfInfo(std::move(shared));
}

void CPage::DeletePdfInfoAndBGLayer() {
  SetPdfInfo(nullptr);
  SetPreprocFlags(Preproc::kIgnorePdfText, Preproc::kIgnorePdfText);
  if (!GetImage(II_BGLAYER)) return;
  DropImage(II_BGLAYER);
  DropImage(II_BW);
}

void CPage::SetPdfGraphicsMode() {
  {
    const PageLock lock(*this);
    PagePdf& pdf = state_->pdf;
    const PdfProcessingMode processing = ProcessingMode();
    const bool automatic = processing == PdfProcessingMode::kAuto;
    if (!isPdfInfo()) return;
    // Automatic processing keeps a mode once it is decided, and a fixed one acts only when the
    // mode differs from it.
    if (automatic ? !NeedsDecision(pdf.graphics_mode) : pdf.graphics_mode == FixedMode(processing)) return;

    const BackgroundRole former = RoleOfBackground(*this);
    // DecideMode fills the areas on its last path only, so old ones would otherwise remain beside
    // another mode.
    pdf.graphics_rects.clear();
    pdf.graphics_mode = automatic ? DecideMode(*this) : FixedMode(processing);
    OnPageChanged();
    if (RoleOfBackground(*this) == former) return;
  }
  // Reached only when the background changed its role, for instance from a separate image to none.
  // A new mode with the same role keeps both images.
  DropImage(II_BW);
  DropImage(II_OCR);
}

int CPage::GetPdfLegalMode() const {
  if (GetPdfGraphicsMode() == Mode::kLegal) return 1;
  return GetPdfGraphicsMode() == Mode::kLegalGraphicsOnly ? -1 : 0;
}

CLetterCont* CPage::GetPdfLetters() const {
  if (!isPdfInfo()) return nullptr;
  const PageLock lock(*this);
  const int mode = GetPdfGraphicsMode();
  if (GetPreprocFlags(Preproc::kIgnorePdfText) || PdfModeIsGraphicsonly() || mode == Mode::kAsImage || mode > 0) {
    return nullptr;
  }
  CLetterCont* letters = nullptr;
  const RECERR result = GetTextFromPdfInfo(GetPdfInfo(), PDF_GTLAYER::kVisible, &letters, true);
  // An empty layer comes with NO_TXT_WARN and a valid pointer. Text-only processing accepts that,
  // so its callers get an empty store where others get null.
  const bool text_only =
      ProcessingMode() == PdfProcessingMode::kTextOnly || ProcessingMode() == PdfProcessingMode::kTextOnlyExt;
  return result == REC_OK || (result == NO_TXT_WARN && text_only) ? letters : nullptr;
}

// Unlike GetPdfLetters, pays no heed to kIgnorePdfText, kAsImage or a positive mode; only a
// graphics-only page withholds the letters here.
CLetterCont* CPage::GetPdMergeLetters() const {
  const PageLock lock(*this);
  CLetterCont* letters = nullptr;
  if (PdfModeIsGraphicsonly()) return nullptr;
  return GetTextFromPdfInfo(GetPdfInfo(), PDF_GTLAYER::kVisible, &letters, true) == REC_OK ? letters : nullptr;
}

bool CPage::isTextualPdf_binarization() const {
  const PDFINFO* info = isPdfInfo() ? GetPdfInfo() : nullptr;
  return info && PdfInfoIsTextual(*info);
}

bool CPage::isOnlyHeaderFooterTxtInPdfInfo() const {
  const PDFINFO* info = GetPdfInfo();
  const CLetterCont* letters = GetPdfLetters();
  return !info || !letters || PdfInfoOnlyHeaderFooterTxt(*info, *letters, true);
}

std::vector<RECT> CPage::concatenateBitmapsFromPdfInfo() const {
  const PDFINFO* info = GetPdfInfo();
  return info ? PdfInfoConcatenateBitmaps(*info) : std::vector<RECT>();
}

TaggedPdfInfo CPage::GetTaggedPdfInfo() const {
  const uint32_t state = GetPreprocFlags(Preproc::kTaggedPdfMask);
  // A page whose letters are withheld counts as untagged, whatever the flags say.
  if (!GetPdfLetters() || state == Preproc::kTaggedPdfNo) return TaggedPdfInfo::kNo;
  return state == Preproc::kTaggedPdfYes ? TaggedPdfInfo::kYes : TaggedPdfInfo::kUnknown;
}

void CPage::SetTaggedPdfInfo(TaggedPdfInfo tagged) {
  switch (tagged) {
    case TaggedPdfInfo::kUnknown: return SetPreprocFlags(Preproc::kTaggedPdfMask, 0);
    case TaggedPdfInfo::kNo: return SetPreprocFlags(Preproc::kTaggedPdfMask, Preproc::kTaggedPdfNo);
    case TaggedPdfInfo::kYes: return SetPreprocFlags(Preproc::kTaggedPdfMask, Preproc::kTaggedPdfYes);
  }
}

}  // namespace velmora

#include "imagefile/pdf/page_content.h"

#include "core/settings/keys/pdf.h"
#include "imagefile/image_helpers.h"
#include "imagefile/pdf/load_resolution.h"
#include "imagefile/pdf/pdf_access.h"
#include "page/page.h"
#include "support/log.h"
#include "support/settings/record.h"
#include "support/settings/tree.h"

namespace velmora {
namespace {

// Bit 0 of Kernel.Imf.PDF.LoadFlags: pages are loaded without their text.
constexpr int kLoadWithoutText = 0x1;
constexpr unsigned kMetadataFlags = STS_READONLY | STS_RESOURCE;
// The code byte of letters whose font maps control characters through its Unicode table.
constexpr uint8_t kUnreliableCode = 122;

void SetPageValue(CIMF& file, int page, std::string_view key, int value) {
  CStsTreeNode* node = file.GetPageMetaNode(page);
  if (!node) return;
  if (CStsTreeNode* existing = node->SearchChildNode(key)) node->DeleteChildNode(existing);
  node->AddChildNode(key, std::make_unique<CIntSettingData>(kMetadataFlags, value));
}

bool IsControlCharacter(char16_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

// Letters of a font that maps control characters through its Unicode table are read with care: their codes are
// likely wrong.
void MarkDoubtfulFonts(CLetterCont& visible) {
  std::vector<uint16_t> doubtful;
  for (const LETTER& letter : visible) {
    const char* face = visible.GetFontFace(letter);
    if (IsControlCharacter(letter.code) && face &&
        std::string_view(face).find("/ToUnicode") != std::string_view::npos) {
      doubtful.push_back(letter.fontFace);
    }
  }
  for (LETTER& letter : visible) {
    if (std::find(doubtful.begin(), doubtful.end(), letter.fontFace) != doubtful.end())
      letter.uncertainty = kUnreliableCode;
  }
}

std::shared_ptr<tagIMGFILEHANDLE> ShareOf(CIMF& file) {
  ++file.nRefCount;
  return std::shared_ptr<tagIMGFILEHANDLE>(&file,
                                           [](tagIMGFILEHANDLE* shared) { ImfRelease()(static_cast<CIMF*>(shared)); });
}

}  // namespace

RECERR TakePdfPageContent(CPDF& file, int page_number, CPage& page) {
  std::shared_ptr<PDFINFO> info;
  const RECERR built = GetPdfInfo(file, page_number, &info);
  if (!info) {
    // A page whose text cannot be read is still a page.
    Trace(LogModule::kImageFile, "---IMF--- page %i has no page information (%#x)", page_number, built);
    file.reset_vornletter();
    file.reset_vornimgs();
    return REC_OK;
  }
  // A page read from its description alone draws no bitmap at any scale.
  const bool drawn = page.GetPreprocFlags(Preproc::kNoPixels) == 0;
  if (drawn && sts_ImfPDFBitmapResample != 0 && HoldsScaledBitmap(*info)) {
    page.SetPageFlag(PageFlag::kInterpolatedBitmaps, true);
  }
  if (!(sts_imfLoadPdfFlags & kLoadWithoutText)) RETURN_IF_FAILED(GetVornLetters(file, *info));
  SetPageValue(file, page_number, "PDF.ImageOnly", 0);

  file.ForgetRendering();
  ImagePtr background = std::move(file.map_image);
  const CImage* image = page.GetImage(II_ORIGINAL);
  CLetterCont* visible = nullptr;
  const RECERR text = GetTextFromPdfInfo(info.get(), PDF_GTLAYER::kVisible, &visible, true);
  if (text == REC_OK) {
    if (background && ImgEqualPixels(background.get(), image)) {
      // The text is drawn invisibly on the page: an earlier text layer.
      MoveTextInsidePdfInfo(*info, PDF_GTLAYER::kVisible, PDF_GTLAYER::kHidden);
      background.reset();
      SetPageValue(file, page_number, "PDF.ImageOnly", 1);
      SetPageValue(file, page_number, "PDF.HasText", 1);
    }
    if (!file.IsXps()) MarkDoubtfulFonts(info->Layer(PDF_GTLAYER::kVisible));
    page.SetPdfInfo(info);
    RETURN_IF_FAILED(page.AttachBgImg(std::move(background)));
  } else {
    SetPageValue(file, page_number, "PDF.ImageOnly", 1);
    // A page of pixels alone takes no page information: there is no text to merge with what is recognised.
    if (info->HasPageText() || !info->Layer(PDF_GTLAYER::kAnnotations).Empty()) page.SetPdfInfo(info);
    if (!(info->attribs & PDFINFO::kNoText)) {
      if (background && !ImgEqualPixels(background.get(), image)) {
        RETURN_IF_FAILED(page.AttachBgImg(std::move(background)));
        page.SetPageFlag(PageFlag::kBackgroundAttached, true);
        SetPageValue(file, page_number, "PDF.ImageOnly", 0);
      }
    }
  }
  file.reset_vornimgs();
  page.AttachHIMGF(ShareOf(file));
  return REC_OK;
}

}  // namespace velmora

#include "imagefile/pdf/pdf_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "core/settings/keys/image.h"
#include "core/settings/keys/pdf.h"
#include "image/image_error.h"
#include "imagefile/pdf/karvo_library.h"
#include "imagefile/pdf/load_resolution.h"
#include "imagefile/pdf/pdf_access.h"
#include "imagefile/render/vorn_bridge.h"
#include "support/log.h"
#include "support/scope_exit.h"
#include "support/settings/tree.h"

namespace velmora {
namespace {

constexpr std::string_view kPdfMarker = "%PDF-";
// The least that a buffer holds to be a PDF: the marker, a version digit and more.
constexpr int kMinPdfBuffer = 8;

}  // namespace

CPDF::CPDF(IMF_TYPE type) {
  nType = type;
  nFormat = type == FT_PDF ? FF_PDF : FF_XPS;
}

CPDF::~CPDF() {
  // The document is written when it is finished, and what finishing it answers is what closing the handle answers.
  if (document_instance) {
    if (document_instance->Close() == Karvo::APDFDocument::kCloseFailed) {
      SetError(Failed(ThreadError().latest) ? ThreadError().latest : FILE_WRITE_ERR, szFileName);
    }
    delete document_instance;
    document_instance = nullptr;
  }
  reset_vornimgs();
  VornFreePdf(*this);
  if (karvo_document && KarvoModule().PdClose) KarvoModule().PdClose(karvo_document);
  karvo_document = nullptr;
  first_page = false;
  write_image_.reset();
  password.Clear();
}

RECERR CPDF::IsPDF(const char* path) {
  RETURN_IF_FAILED(PDFLibInit());
  if (!KarvoModule().PdIsPDF) return API_MODULELOAD_ERR;
  return KarvoModule().PdIsPDF(path);
}

RECERR CPDF::IsPDF(const uint8_t* buffer, int length) {
  if (!buffer || length < kMinPdfBuffer) return IMF_FILETYPE_ERR;
  const std::string_view text(reinterpret_cast<const char*>(buffer), static_cast<size_t>(length));
  // At least one byte follows the marker.
  const size_t found = text.find(kPdfMarker);
  return found != std::string_view::npos && found + kPdfMarker.size() < text.size() ? REC_OK : IMF_FILETYPE_ERR;
}

RECERR CPDF::PagesInImage(int* count) {
  Trace(LogModule::kImageFile, "---IMF--- PagesInPdf be");
  const ScopeExit traced([] { Trace(LogModule::kImageFile, "---IMF--- PagesInPdf ki"); });
  RECERR result = PDFLibInit();
  if (Failed(result)) return result;
  // The modules read the document by its name: the descriptor that opened it is not needed. A handle for writing
  // keeps its own, which saving measures and replaces.
  if (bRead && hFile.IsOpen()) hFile.Close();
  if (nPages == 0) return API_MODULELOAD_ERR;
  if (nPages != -1 && page_count_known) {
    *count = nPages;
    return REC_OK;
  }
  if (IsXps()) {
    int counted = 0;
    *count = 0;
    RETURN_IF_FAILED(VornGetPageCount(szFileName, &counted));
    nPages = counted;
    *count = counted;
    return counted != 0 ? REC_OK : IMF_FILETYPE_ERR;
  }
  const KarvoEntries& karvo = KarvoModule();
  if (!karvo_document) {
    const RECERR opened = karvo.PdOpen(szFileName.c_str(), nullptr, &karvo_document, nullptr);
    if (Failed(opened) && opened != IMF_PROTECTED_ERR) return opened;
    if (opened == IMF_PROTECTED_ERR) result = opened;
  }
  if (CStsTreeNode* node = GetDocPropertyNode(false))
    RETURN_IF_FAILED(karvo.PdGetDocumentInfo2STS(node, karvo_document));
  uint8_t unicode = 0;
  RETURN_IF_FAILED(karvo.PdGetPwdStatus(karvo_document, &password_status, &restrictions, &unicode));
  unicode_passwords = unicode != 0;
  status_read = true;

  int counted = 0;
  uint8_t is_tagged = 0;
  const RECERR answer = karvo.PdGetPageCount(karvo_document, &counted, &is_tagged);
  nPages = counted;
  tagged = is_tagged != 0;
  if (answer == REC_OK) {
    page_count_known = true;
  } else if (answer == IMF_UNKNOWNCOUNT_WARN) {
    const bool locked_hard =
        (password_status & (kKarvoUnknownSecurity | kKarvoStrongKey)) != 0 ||
        ((password_status & kKarvoUserPassword) && (restrictions & (kKarvoLocked | kKarvoNoCopying)));
    if (password_given || !locked_hard) {
      page_count_known = true;
    } else {
      result = IMF_UNKNOWNCOUNT_WARN;
    }
  } else {
    result = answer;
  }
  // A document that stays locked has no pages to hand out yet.
  if (result == IMF_PROTECTED_ERR) result = IMF_UNKNOWNCOUNT_WARN;
  *count = nPages;
  return result;
}

RECERR CPDF::PreSetting(int page) {
  SetForceDPI({0, 0});
  std::shared_ptr<PDFINFO> info;
  GetPdfInfo(*this, page, &info);
  // A page that draws a scan is rendered at the scan's own resolution.
  bool no_image = false;
  if (const SIZE load = info ? GetPdfLoadDPI(*info, &no_image) : SIZE{0, 0}; load.cx > 0 && load.cy > 0) {
    SetForceDPI(load);
  }
  Trace(LogModule::kImageFile, "---IMF--- FreePdfInfo be\n");
  info.reset();
  Trace(LogModule::kImageFile, "---IMF--- FreePdfInfo ki\n");
  return REC_OK;
}

RECERR CPDF::LoadImageHeader(int page, tagIMAGE* description) {
  Trace(LogModule::kImageFile, "---IMF--- LoadImageHeader be");
  const ScopeExit traced([] { Trace(LogModule::kImageFile, "---IMF--- LoadImageHeader ki"); });
  RETURN_IF_FAILED(PDFLibInit());
  // The resolution to draw at comes from the settings when the page does not fix one, and a host may have set them to
  // no resolution at all.
  if (const SIZE drawn = GetUseDPI(); drawn.cx <= 0 || drawn.cy <= 0) return SetError(API_PARAMETER_ERR, szFileName);
  std::vector<std::string> inputs = VornRenderInputs(*this, page);
  if (!HoldsRendering(page, inputs)) {
    RETURN_IF_FAILED(RenderPage(page));
    if (conversion.active) return REC_OK;  // the page went into the conversion's output file
    rendered_ = RenderedPage{page, std::move(inputs)};
  }

  const int bits = page_image->GetBitsPerPixel();
  SetGeometry(page_image->Width(), page_image->Height(), bits);
  const SIZE resolution = page_image->GetResolution();
  SetResolution(resolution.cx, resolution.cy);
  nPhotometric = bits == 1 ? kMinIsWhite : kMinIsBlack;
  nOrientation = kLinesTopDown;
  pPalette.clear();
  if (page_image->IsPalette()) {
    pPalette.assign(IMG_PALETTE_BYTES, 0);
    page_image->GetPalette(pPalette.data());
  }
  unsigned line_bytes = 0;
  reader_.reset();
  reader_ = page_image->StartRead(nullptr, &line_bytes, ROT_NO, page_image->IsBlueFirst());
  if (!reader_) return GetImgErrorCode();
  nFileLineBytes = std::max<uint32_t>(nFileLineBytes, line_bytes);
  nFormat = IsXps() ? FF_XPS : FF_PDF;
  Describe(description);
  // A loader that keeps what a file says of its pages gets the page's node, filled from the document; a page whose
  // description cannot be read is still loaded.
  if (description && description->wants_metadata && !description->metadata && karvo_document) {
    CStsTreeNode* node = nullptr;
    SetExif(&node, page);
    if (node) description->metadata = node->Handle();
  }
  return REC_OK;
}

RECERR CPDF::RenderPage(int page) {
  reset_vornletter();
  reset_vornimgs();
  // Drawing such a page could take gigabytes and a minute before its size refused it.
  if (TooLargeToDraw(page)) return SetError(IMG_SIZE_ERR, szFileName);
  RECERR rendered = REC_OK;
  try {
    rendered = VornRenderPage(*this, page);
  } catch (...) {
    rendered = API_EXCEPTION_ERR;
  }
  if (rendered != REC_OK) return SetError(rendered, szFileName);
  if (!conversion.active && !page_image) return SetError(IMF_CODEC_ERR, szFileName);
  return REC_OK;
}

bool CPDF::TooLargeToDraw(int page) const {
  constexpr double kPointsPerInch = 72;
  constexpr int kQuarterTurns = 90;
  // Only whole pages drawn for a page of the library: an area, or a page drawn into another file, is not limited so.
  if (conversion.active || load_rect.left != -1 || !karvo_document || !KarvoModule().PdGetPageAttr) return false;
  KarvoPageAttributes attributes{};
  if (Failed(KarvoModule().PdGetPageAttr(&attributes, karvo_document, page, GetUseDPI()))) return false;
  const double* media = attributes.media;
  double across = std::abs(media[2] - media[0]), down = std::abs(media[3] - media[1]);
  if (attributes.rotation / kQuarterTurns % 2 != 0) std::swap(across, down);
  const SIZE resolution = GetUseDPI();
  const auto beyond = [](double points, int dots_per_inch, int most) {
    return most != 0 && std::ceil(points * dots_per_inch / kPointsPerInch) > most;
  };
  return beyond(across, resolution.cx, sts_ImgMaxPixX) || beyond(down, resolution.cy, sts_ImgMaxPixY);
}

RECERR CPDF::LoadImgLine(uint8_t* line, size_t) {
  ForgetRendering();
  if (!reader_) return IMF_CODEC_ERR;
  if (reader_->LineRead(line) > 0) return REC_OK;
  reader_.reset();
  return GetImgErrorCode();
}

RECERR CPDF::GetPageSize(SIZE* size, SIZE* resolution, int page) {
  if (!KarvoModule().PdGetImgSize) return API_MODULELOAD_ERR;
  if (!karvo_document) return IMF_CODEC_ERR;
  return KarvoModule().PdGetImgSize(size, resolution, karvo_document, page);
}

RECERR CPDF::SetExif(CStsTreeNode** node, int page) {
  if (!node || !karvo_document) return REC_OK;
  if (CStsTreeNode* document = GetDocPropertyNode(false)) {
    RETURN_IF_FAILED(KarvoModule().PdGetDocumentInfo2STS(document, karvo_document));
  }
  *node = GetPageMetaNode(page);
  return *node ? KarvoModule().PdGetPageInfo2STS(*node, karvo_document, page) : REC_OK;
}

RECERR CPDF::BitmapStmInfo(int page, KarvoImageStream* stream, COMPRESSED_IMG_INFO* info) {
  if (!KarvoModule().PdBitmapStmInfo) return SetError(API_MODULELOAD_ERR);
  if (!karvo_document) return SetError(IMF_CODEC_ERR);
  uint32_t flags = 0;
  GetPDFRestrictions(*this, kPdfModeLoading, &flags);
  if (flags & kKarvoImageStreamGuard) return SetError(IMF_PROTECTED_ERR, "Protected");
  int rotation = 0;  // the page's own turn, which the stream's pixels do not show
  return KarvoModule().PdBitmapStmInfo(karvo_document, page, stream, info, &rotation);
}

RECERR CPDF::LoadImgStream(int page, Bytes* stream, COMPRESSED_IMG_INFO* info) {
  if (!KarvoModule().PdLoadStm) return SetError(API_MODULELOAD_ERR);
  if (sts_ImfPDFLoadNULL) return SetError(IMF_PROTECTED_ERR);
  KarvoImageStream token;
  RETURN_IF_FAILED(BitmapStmInfo(page, &token, info));
  // The metadata comes along as with a rendered page; the stream is what was asked for, whatever it costs.
  CStsTreeNode* node = nullptr;
  SetExif(&node, page);
  const uint8_t* data = nullptr;
  size_t size = 0;
  RETURN_IF_FAILED(KarvoModule().PdLoadStm(karvo_document, &token, &data, &size, info));
  stream->assign(data, data + size);
  return REC_OK;
}

void CPDF::reset_vornletter() {
  ForgetRendering();
  character_boxes.clear();
  character_ordinals.clear();
  glyph_origins.clear();
  letters.Free();
}

void CPDF::reset_vornimgs() {
  ForgetRendering();
  reader_.reset();
  page_image.reset();
  map_image.reset();
}

RECERR GetPdfPageAttribs(CIMF& file, int page, PdfPageBox* media, PdfPageBox* crop, int* rotation) {
  RETURN_IF_FAILED(PDFLibInit());
  CPDF* pdf = AsPdf(&file);
  if (!KarvoModule().PdGetPageAttr) return API_MODULELOAD_ERR;
  if (!pdf || !pdf->karvo_document) return IMF_CODEC_ERR;
  KarvoPageAttributes attributes{};
  RETURN_IF_FAILED(KarvoModule().PdGetPageAttr(&attributes, pdf->karvo_document, page, pdf->GetUseDPI()));
  if (media) std::copy(std::begin(attributes.media), std::end(attributes.media), media->begin());
  if (crop) std::copy(std::begin(attributes.crop), std::end(attributes.crop), crop->begin());
  if (rotation) *rotation = attributes.rotation;
  return REC_OK;
}

RECERR GetPDFBGMap(CIMF& file, ImagePtr* map) {
  CPDF* pdf = AsPdf(&file);
  *map = pdf ? std::move(pdf->map_image) : nullptr;
  return REC_OK;
}

RECERR PdfSemiFree(CIMF& file, int mode) {
  RETURN_IF_FAILED(PDFLibInit());
  CPDF* pdf = AsPdf(&file);
  if (!pdf || !pdf->karvo_document || !KarvoModule().PdSemiFree) return REC_OK;
  return KarvoModule().PdSemiFree(pdf->karvo_document, mode);
}

CPDF* AsPdf(CIMF* file) {
  return file && (file->nType == FT_PDF || file->nType == FT_XPS) ? static_cast<CPDF*>(file) : nullptr;
}

std::unique_ptr<CIMF> NewPdfFile(IMF_TYPE type) { return std::make_unique<CPDF>(type); }

}  // namespace velmora

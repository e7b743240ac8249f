#include "imagefile/page_loading.h"

#include "imagefile/pdf/page_content.h"

#include "core/settings/keys/pdf.h"
#include "core/settings/keys/recognition.h"

#include "core/settings/keys/image_file.h"
#include "image/bitmap/rotation.h"
#include "image/convert/enlarge.h"
#include "image/convert/transform.h"
#include "image/image_settings.h"
#include "imagefile/camera_exif.h"
#include "imagefile/formats/stored_page.h"
#include "imagefile/line_streams.h"
#include "imagefile/loading.h"
#include "imagefile/opening.h"
#include "imagefile/pdf/pdf_access.h"
#include "imaging/measure/content_depth.h"
#include "page/diagnostics/memory_layout.h"
#include "page/images/new_page.h"
#include "page/page.h"
#include "page/pdf/pdf_info.h"
#include "page/pdf/pdf_settings.h"
#include "support/log.h"
#include "support/settings/tree.h"

namespace velmora {
namespace {

constexpr int kLeastDpi = 75, kMostDpi = 2400;
constexpr int kUseExif = 1;           // of Kernel.Imf.JPG.Resolution
constexpr int kPdfWithoutText = 0x1;  // of Kernel.Imf.PDF.LoadFlags

enum class StreamUse { kNone, kKeep, kKeepForSaving, kDecodeAndDrop };

StreamUse StreamUseOfSettings() {
  if (ImgGetConvMode() != CNV_NO) return StreamUse::kNone;
  if (sts_DataStreamTryToLoad) return StreamUse::kKeep;
  switch (sts_ImfDataStreamLoadForSerialization) {
    case 0: return StreamUse::kDecodeAndDrop;
    case 1: return StreamUse::kKeepForSaving;
    default: return StreamUse::kNone;
  }
}

RECERR ResolutionWarning(SIZE dpi) {
  return std::min(dpi.cx, dpi.cy) < kLeastDpi || std::max(dpi.cx, dpi.cy) > kMostDpi ? IMG_DPI_WARN : REC_OK;
}

// An image that cannot be reduced stays as it is.
void MinimizeDepth(ImagePtr& image) {
  const int depth = ImgGetContentBitDepth(image.get());
  ImagePtr reduced;
  if (depth != 0 && !Failed(ImgTransform(image.get(), nullptr, nullptr, depth, &reduced))) image = std::move(reduced);
}

// A fax's coarser axis is within this of half its finer one when the page, not being of one bit, is doubled plainly.
constexpr int kHalfRatioLeastTenths = 19, kHalfRatioMostTenths = 21;

// A PDF page drawn at a fax's unequal resolution gets the lines, or columns, that make it square. An image that no
// correction fits stays as it was drawn: it is still the page.
RECERR CorrectFaxPage(ImagePtr& image) {
  const SIZE dpi = image->GetResolution();
  ImagePtr corrected;
  RECERR result = ImgStdFax(image.get(), &corrected, true);
  Trace(LogModule::kImage, "pdf:ImgStdFax returns: %#x", result);
  const int coarser = std::min(dpi.cx, dpi.cy), finer = std::max(dpi.cx, dpi.cy);
  if (result == IMG_BITSPERPIXEL_ERR && kHalfRatioLeastTenths * coarser <= 10 * finer &&
      10 * finer <= kHalfRatioMostTenths * coarser) {
    const bool across = dpi.cx < dpi.cy;
    const SIZE doubled = across ? SIZE{2 * image->Width(), image->Height()} : SIZE{image->Width(), 2 * image->Height()};
    result = ImgTransform(image.get(), nullptr, &doubled, image->GetBitsPerPixel(), &corrected);
    Trace(LogModule::kImage, "pdf:ImgTransform(double %c) returns: %#x", across ? 'x' : 'y', result);
    if (corrected) corrected->SetResolution(across ? SIZE{2 * dpi.cx, dpi.cy} : SIZE{dpi.cx, 2 * dpi.cy});
  }
  if (corrected) {
    image = std::move(corrected);
    return result;
  }
  // A resolution or depth that no correction fits is no failure of the load.
  return result == IMG_DPI_ERR || result == IMG_BITSPERPIXEL_ERR ? REC_OK : result;
}

// Builds the page around the pixels or the stream of the file's current page.
class PageBuilder {
 public:
  explicit PageBuilder(const CIMF& file) : file_(file), page_(std::make_unique<CPage>()) {
    if (!page_) ThrowError(MEM_NOMEMORY_ERR);
    page_->SetPathName(file.szFileName.c_str(), file.nCurPage);
    const std::shared_ptr<CStsTreeNode> metadata = file.FindPageMetaNode(file.nCurPage);
    if (!metadata) return;
    page_->SetExifHandle({metadata, metadata->Handle()});
    if (file.nType == FT_JPEG) origin_ = IsCameraExif(metadata->EnumerateChildNodes(nullptr, true));
  }

  RECERR AttachImage(ImagePtr image) {
    if (sts_ImfMinimizeBitsPerPixelFromFile) MinimizeDepth(image);
    image->SetResolution(ChooseResolution(image->GetResolution()));
    if (ExifTurn() != ROT_NO && !ImageRotateImg(image.get(), ExifTurn())) return GetImgErrorCode();
    return ImgResult(page_->Attach(II_ORIGINAL, std::move(image)));
  }

  RECERR AttachStream(PageStream stream, StreamUse use) {
    stream.info.DPI = ChooseResolution(stream.info.DPI);
    const IMG_ROTATE turn =
        file_.nType == FT_TIFF ? RotationOfOrientation(static_cast<int>(file_.nOrientation)) : ExifTurn();
    if (!page_->AttachDataStream(std::move(stream.data), stream.info, turn, stream.resolution)) {
      return IMF_FILETYPE_ERR;
    }
    if (use == StreamUse::kKeep) return REC_OK;
    if (page_->DecompressDataStream() != REC_OK) return IMF_CODEC_ERR;
    if (use == StreamUse::kDecodeAndDrop) return page_->DeleteDataStream();
    page_->SetDataStreamFlag(StreamFlag::kKeptForSaving, true);
    return REC_OK;
  }

  // An image that describes the page's size alone: the page is read from what the file says of it.
  RECERR AttachDescription(SIZE size, SIZE resolution) {
    std::unique_ptr<CImage> image = ImgNewDescription(size, ChooseResolution(resolution));
    if (!image) return SetError(MEM_NOMEMORY_ERR);
    page_->SetPreprocFlags(Preproc::kNoPixels, Preproc::kNoPixels);
    return ImgResult(page_->Attach(II_ORIGINAL, std::move(image)));
  }

  CPage& Page() { return *page_; }

  // A page that is incomplete says so rather than that its resolution is odd.
  RECERR HandOut(RECERR warning, PagePtr* loaded) {
    page_->SetImfType(file_.nType);
    if (origin_.camera) page_->SetPageFlag(PageFlag::kCameraImage, true);
    if (resolution_is_default_) page_->SetPreprocFlags(Preproc::kDefaultResolution, Preproc::kDefaultResolution);
    *loaded = std::move(page_);
    LogMemoryLayoutHPAGE(loaded->get());
    if (warning == REC_OK) warning = ResolutionWarning(resolution_);
    return warning == REC_OK ? REC_OK : SetErrorEx(warning, file_.nCurPage, file_.szFileName);
  }

 private:
  IMG_ROTATE ExifTurn() const { return velmora::ExifTurn(origin_); }

  SIZE ChooseResolution(SIZE stated) {
    const bool exif_has_one =
        sts_ImfJPGResolution == kUseExif && origin_.resolution.cx > 0 && origin_.resolution.cy > 0;
    resolution_is_default_ = file_.bDefaultDpi && !exif_has_one;
    return resolution_ = file_.bDefaultDpi && exif_has_one ? origin_.resolution : stated;
  }

  const CIMF& file_;
  PagePtr page_;
  ExifOrigin origin_;
  SIZE resolution_ = {};
  bool resolution_is_default_ = false;
};

RECERR PageOfStream(const CIMF& file, PageStream stream, StreamUse use, PagePtr* loaded) {
  PageBuilder builder(file);
  RETURN_IF_FAILED(builder.AttachStream(std::move(stream), use));
  return builder.HandOut(REC_OK, loaded);
}

bool TryPageStream(CIMF& file, int page, PageStream* stream) {
  const SavedError kept;
  return ImfLoadPageStream(file, page, stream) == REC_OK;
}

// Kernel.IMF.PDF.LoadNULL: a PDF page that carries text is not drawn, and neither is a page without text when only
// text is wanted; such a page is zoned and read from its text layer.
bool IsLoadedWithoutPixels(const PDFINFO& info) {
  if (!sts_ImfPDFLoadNULL || (sts_imfLoadPdfFlags & kPdfWithoutText)) return false;
  const auto mode = sts_PdfProcMode.As<PdfProcessingMode>();
  return info.HasPageText() || mode == PdfProcessingMode::kTextOnly || mode == PdfProcessingMode::kTextOnlyExt;
}

// Null when the page is to be drawn after all.
RECERR LoadPdfPageWithoutPixels(CPDF& pdf, int page, PagePtr* loaded) {
  std::shared_ptr<PDFINFO> info;
  if (Failed(GetPdfInfo(pdf, page, &info)) || !info || !IsLoadedWithoutPixels(*info)) return REC_OK;
  CStsTreeNode* metadata = nullptr;
  RETURN_IF_FAILED(pdf.SetExif(&metadata, page));
  pdf.reset_vornletter();
  pdf.reset_vornimgs();
  PageBuilder builder(pdf);
  RETURN_IF_FAILED(builder.AttachDescription(info->image_size, info->resolution));
  RETURN_IF_FAILED(TakePdfPageContent(pdf, page, builder.Page()));
  return builder.HandOut(REC_OK, loaded);
}

RECERR LoadPage(CIMF& file, int page, PagePtr* loaded) {
  if (const RECERR result = ResolvePage(file, &page); Failed(result)) {
    if (result == IMF_PAGENUMBER_ERR) Trace(LogModule::kImage, "We reached the end of the image file");
    return result;
  }
  if (file.nType == FT_QVL) return static_cast<CQVL&>(file).TakePage(loaded);

  if (CPDF* pdf = AsPdf(&file); pdf && sts_ImfPDFLoadNULL) {
    if (const RECERR result = LoadPdfPageWithoutPixels(*pdf, page, loaded); *loaded || Failed(result)) return result;
  }
  const StreamUse use = StreamUseOfSettings();
  // A PDF page is rendered, so that its text layer and background come with it.
  if (PageStream stream; use != StreamUse::kNone && !AsPdf(&file) && TryPageStream(file, page, &stream)) {
    // A damaged stream is read again line by line, which saves what can be saved.
    if (const RECERR result = PageOfStream(file, std::move(stream), use, loaded); *loaded) return result;
  }
  // A PDF page learns the resolution that it is rendered at from what it draws.
  if (CPDF* pdf = AsPdf(&file); pdf && !pdf->IsXps()) pdf->PreSetting(page);
  ImagePtr image;
  RECERR result = ImfLoadPage(file, page, &image);
  if (!image) return result;
  if (CPDF* pdf = AsPdf(&file); pdf && !pdf->IsXps()) {
    if (const SIZE drawn = pdf->GetUseDPI(); drawn.cx != drawn.cy) {
      const RECERR corrected = CorrectFaxPage(image);
      if (Failed(corrected)) return SetErrorEx(corrected, page, file.szFileName);
      if (corrected != REC_OK) {
        if (result != REC_OK) Trace(LogModule::kImage, "ImfLoadPage in-process error: %#x", result);
        result = corrected;
      }
      // The text is measured at the finer resolution, which the corrected page now has on both axes.
      const int finer = std::max(drawn.cx, drawn.cy);
      pdf->SetForceDPI({finer, finer});
    }
  }
  PageBuilder builder(file);
  RETURN_IF_FAILED(builder.AttachImage(std::move(image)));
  if (CPDF* pdf = AsPdf(&file)) RETURN_IF_FAILED(TakePdfPageContent(*pdf, page, builder.Page()));
  return builder.HandOut(result, loaded);
}

// The ConvFlag bits for the host's colour order, which must fit the depth.
RECERR HostColourFlags(int bits_per_pixel, unsigned* flags) {
  const IMG_RGBORDER order = ImgGetRGBOrder();
  if (bits_per_pixel < 24) return REC_OK;
  if ((bits_per_pixel == 32) != (order >= COLOR_BGRA)) return SetError(API_PARAMETER_ERR);
  if (order == COLOR_BGR) *flags = ConvFlag::kBlueFirst;
  if (order == COLOR_BGRA) *flags = ConvFlag::kFillerLast;
  return REC_OK;
}

}  // namespace

RECERR ImgLoad(CIMF& file, int page, PagePtr* loaded) {
  Trace(LogModule::kImage, "ImgLoad");
  LogMemoryLayout("Load", nullptr);
  ResetErrors();
  loaded->reset();
  try {
    return LoadPage(file, page, loaded);
  } catch (...) {
    LogError(LogModule::kImage, "ImgLoad exception");
    const RECERR code = CodeOfCurrentException();
    return SetErrorEx(code == MEM_NOMEMORY_ERR ? code : IMF_FILETYPE_ERR, page, file.szFileName);
  }
}

RECERR ImgLoadDataStream(CIMF& file, int page, PagePtr* loaded) {
  loaded->reset();
  PageStream stream;
  RETURN_IF_FAILED(ImfLoadPageStream(file, page, &stream));
  if (!FitsSizeLimits(stream.info.Size)) return SetErrorEx(IMG_SIZE_ERR, page, file.szFileName);
  return PageOfStream(file, std::move(stream), StreamUse::kKeep, loaded);
}

RECERR ImgLoadFile(const std::string& path, int page, PagePtr* loaded) {
  ImageFilePtr file;
  RETURN_IF_FAILED(ImfOpenForRead(path, &file));
  return ImgLoad(*file, page, loaded);
}

RECERR ImgLoadFromMemory(const uint8_t* bitmap, const IMG_INFO& info, PagePtr* loaded) {
  ResetErrors();
  loaded->reset();
  if (!bitmap) return SetError(API_PARAMETER_ERR);
  unsigned flags = 0;
  RETURN_IF_FAILED(HostColourFlags(info.BitsPerPixel, &flags));
  LineConvPtr converter;
  RETURN_IF_FAILED(ImgStartConvP(info.Size, info.BitsPerPixel, info.DPI, flags, nullptr, &converter));
  const bool bottom_up = ImgGetLineOrder() == BOTTOM_UP;
  for (int y = 0; y < info.Size.cy; ++y) {
    const size_t row = bottom_up ? info.Size.cy - 1 - y : y;
    RETURN_IF_FAILED(LineConv(converter.get(), bitmap + row * info.BytesPerLine));
  }
  ImagePtr image;
  if (const RECERR result = ImgStopConv(std::move(converter), &image); !image) return result;
  if (sts_ImfMinimizeBitsPerPixelFromMemory) MinimizeDepth(image);
  RETURN_IF_FAILED(PageOfImage(std::move(image), loaded));
  return SetError(ResolutionWarning(info.DPI));
}

}  // namespace velmora

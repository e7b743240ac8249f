/*
 * Writes images as pages of a PDF document through the Karvo module. An image arrives line by line
 * (WriteImHeader, WriteImLines) or mapped whole (MapFullImg), and WriteImEnd then writes it;
 * WriteImgStream adds a page in one call. The first page written creates `document_instance`,
 * later pages are added to it and the destructor of CPDF closes it, so the properties chosen for
 * the first page hold for the whole document. The PDFOutput functions at the end work apart from
 * this, with a module loaded for themselves and the document handed out as an opaque pointer.
 */
#include <mutex>

#include "core/modules.h"
#include "image/image_error.h"
#include "imagefile/formats.h"
#include "imagefile/pdf/karvo_library.h"
#include "imagefile/pdf/mrc_layers.h"
#include "imagefile/pdf/pdf_file.h"
#include "imagefile/pdf/pdf_output.h"
#include "imagefile/pdf/writer_properties.h"
#include "page/page.h"
#include "support/log.h"
#include "support/settings/collection.h"

namespace velmora {
namespace {

constexpr double kPointsPerInch = 72.0;
// The precision of pages written from a page's stream.
constexpr int kStreamPrecision = 3;

// Pages of all open PDF files are written one at a time.
std::mutex& OutputLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

bool IsPdfWriteFormat(IMF_FORMAT format) { return TypeOfFormat(format) == FT_PDF; }

// A bilevel image is never separated into layers.
IMF_FORMAT PlainTwinOf(IMF_FORMAT format) {
  switch (format) {
    case FF_PDF_MRC_MIN: return FF_PDF_MIN;
    case FF_PDF_MRC_GOOD: return FF_PDF_GOOD;
    case FF_PDF_MRC_LOSSLESS: return FF_PDF_LOSSLESS;
    case FF_PDF_MRC: return FF_PDF;
    default: return format;
  }
}

// What an output module loaded for a batch keeps.
struct BatchOutput {
  Module module;
};

BatchOutput& Batch() {
  static auto* batch = new BatchOutput;
  return *batch;
}

}  // namespace

// Both callers hold the output lock and call this when no document exists yet. `document_instance`
// is set at the very end, so a failure leaves it null and the next page tries again.
RECERR CPDF::StartDocument(int* precision, IMF_FORMAT format, bool line_written, RECERR* latest_warning) {
  RETURN_IF_FAILED(PDFLibInit());
  Karvo::CProperties properties;
  RECERR filled = REC_OK;
  {
    const SavedError saved;
    WriterPropertyRequest request;
    request.format = format;
    request.append = append;
    request.file_name = szFileName;
    request.open_password = &password;
    request.precision = *precision;
    request.line_written = line_written;
    filled = FillWriterProperties(properties, request);
    properties.FitPdfVersion();
    if (latest_warning) *latest_warning = ThreadError().latest;
  }
  // A document locked with a password that could not be converted could never be opened again.
  if (filled == IMF_PASSWORD_WARN) return SetError(IMF_WRITE_ERR, "password");
  // A version that cannot carry the encryption asked for would leave the document weaker than the caller believes.
  if (const char* limit = properties.EncryptionRefused()) return SetError(IMF_NOTSUPPORTED_ERR, limit);
  int library_error = 0;
  Karvo::APDFDocument* created = nullptr;
  if (KarvoModule().CreatePDFCapiInstance(szFileName.c_str(), &properties, &created, &library_error) != 0 || !created) {
    // The module names the failure of a file that it read, damaged or locked.
    const auto reported = static_cast<RECERR>(library_error);
    return SetError(Failed(reported) ? reported : FILE_OPEN_ERR, szFileName);
  }
  document_instance = created;
  first_page = false;
  return REC_OK;
}

// Both writers call this before they create or extend the document. The pointer is cleared so that
// neither a second call nor the destructor closes the handle twice.
void CPDF::CloseReadingDocument() {
  if (karvo_document && KarvoModule().PdClose) KarvoModule().PdClose(karvo_document);
  karvo_document = nullptr;
}

// Lines are collected in `write_image_`; the document itself is not touched until WriteImEnd.
RECERR CPDF::WriteImHeader(tagIMAGE* description, bool append_pages, IMF_FORMAT format) {
  if (!IsPdfWriteFormat(format)) return IMF_FILETYPE_ERR;
  write_image_ = std::make_unique<CImage>();
  append = append_pages;
  image_mapped_ = false;
  const LineWriteOptions options{};
  write_run_ =
      write_image_->StartWrite(description->size, description->resolution, description->bits_per_pixel, options);
  if (!write_run_) {
    write_image_.reset();
    return MEM_NOMEMORY_ERR;
  }
  if (IsPalette()) write_image_->SetPalette(pPalette.data());
  return REC_OK;
}

RECERR CPDF::WriteImLines(tagIMAGE* description, const uint8_t* lines, int count, IMF_FORMAT) {
  if (!write_image_ || !write_run_) return IMF_CODEC_ERR;
  for (int i = 0; i < count; ++i) {
    if (!write_run_->WriteLines(lines + static_cast<size_t>(i) * description->bytes_per_line)) {
      write_run_->StopWriteLines();
      write_run_.reset();
      return IMF_CODEC_ERR;
    }
  }
  return REC_OK;
}

RECERR CPDF::MapFullImg(const CImage* source, const RECT* rect, bool append_pages, IMF_FORMAT format) {
  if (!IsPdfWriteFormat(format)) return IMF_FILETYPE_ERR;
  write_image_ = std::make_unique<CImage>();
  if (!write_image_->MapImg(source, rect)) {
    write_image_.reset();
    return GetImgErrorCode();
  }
  append = append_pages;
  image_mapped_ = true;
  return REC_OK;
}

RECERR CPDF::WriteImEnd(tagIMAGE*, IMF_FORMAT format) {
  if (!write_image_) return IMF_CODEC_ERR;
  const std::lock_guard lock(OutputLock());
  if (write_run_) {
    write_run_->StopWriteLines();
    write_run_.reset();
  }
  // Moving the image out of the member releases it on every way out below, and makes a second
  // WriteImEnd without a new image answer IMF_CODEC_ERR.
  ImagePtr image = std::move(write_image_);
  CloseReadingDocument();

  const SIZE resolution = image->GetResolution();
  // Both values are divisors below, so zero is refused before a document is created.
  if (resolution.cx <= 0 || resolution.cy <= 0) return SetError(API_PARAMETER_ERR, "resolution");
  // What the settings could not have as asked, such as a key longer than the version takes, is told to the caller.
  RECERR warning = REC_OK;
  if (!document_instance) {
    // The higher resolution of the first page's two axes sets the precision; pages added later do
    // not change it.
    int precision = PrecisionForResolution(std::max(resolution.cx, resolution.cy));
    RETURN_IF_FAILED(StartDocument(&precision, format, true, &warning));
  }

  // The page whose current image is written.
  std::unique_ptr<CPage> temporary;
  CPage* page = nullptr;
  IMF_FORMAT page_format = format;
  // Bilevel images and formats without layers go through a temporary page; a 1-bit image with
  // FF_PDF_MRC_GOOD is written as FF_PDF_GOOD. A layered format uses the parent page when its
  // current image is the one written, falls back to a temporary page for another of its images,
  // and is refused without a parent page.
  if (image->GetBitsPerPixel() == 1 || !IsMrcFormat(format)) {
    page_format = image->GetBitsPerPixel() == 1 ? PlainTwinOf(format) : format;
  } else if (parent_page_ && parent_image_ == II_CURRENT) {
    page = parent_page_;
  } else if (!parent_page_) {
    return SetError(PAGE_HANDLE_ERR);
  }
  // Pixels become points at each axis's own resolution: 2480 pixels at 300 dots per inch give 2480
  // * 72 / 300 = 595.2 points.
  const double width = image->Width() * kPointsPerInch / resolution.cx;
  const double height = image->Height() * kPointsPerInch / resolution.cy;
  if (!page) {
    temporary = std::make_unique<CPage>();
    // The image is given away here, so its size has to be taken above. `temporary` is declared
    // outside this block because `page` points to it until the layers are saved.
    if (!temporary->Attach(II_ORIGINAL, std::move(image))) return SetError(MEM_NOMEMORY_ERR);
    page = temporary.get();
  }
  if (document_instance->AddPage(0, 0, 0, width, height) != 0) return SetError(IMF_WRITE_ERR, szFileName);
  Karvo::CPDFGen* generator = document_instance->GetPageGenerator();
  const int library_sid = KarvoModule().GetPDFLIB_SID();
  const RECERR saved =
      SaveMRCLayers(library_sid, "image", page, output_rect_, page_format, {0, height, width, 0}, generator);
  // The result of saving the page comes first. A warning from starting the document is returned
  // when the page was saved with REC_OK; a code that counts as a failure is dropped, as the page
  // has been written.
  return saved != REC_OK || Failed(warning) ? saved : warning;
}

// Needs no WriteImHeader or WriteImEnd: the module gets the page's handle and the image index
// instead of `write_image_`. A null page or a missing image is refused before the lock is taken.
RECERR CPDF::WriteImgStream(CPage* page, IMAGEINDEX ii, bool append_pages, IMF_FORMAT format) {
  CImage* image = page ? page->GetImage(ii) : nullptr;
  if (!image) return IMF_CODEC_ERR;
  const std::lock_guard lock(OutputLock());
  append = append_pages;
  CloseReadingDocument();
  const SIZE resolution = image->GetResolution();
  if (resolution.cx <= 0 || resolution.cy <= 0) return SetError(API_PARAMETER_ERR, "resolution");
  RECERR warning = REC_OK;
  if (!document_instance) {
    int precision = kStreamPrecision;
    RETURN_IF_FAILED(StartDocument(&precision, format, false, &warning));
  }
  const double width = image->Width() * kPointsPerInch / resolution.cx;
  const double height = image->Height() * kPointsPerInch / resolution.cy;
  if (document_instance->AddPage(0, 0, 0, width, height) != 0) return SetError(IMF_WRITE_ERR, szFileName);
  Karvo::CPDFGen* generator = document_instance->GetPageGenerator();
  KarvoModule().GetPDFLIB_SID();
  Karvo::CImageCompression colour, bilevel;
  colour.SetCode(Karvo::kJpeg2000Lossless);
  bilevel.SetCode(Karvo::kJbig2Lossless);
  // Bilevel images get lossless JBIG2 and others lossless JPEG 2000; `format` has no say in it.
  // The block holds a pointer, so both compression objects must outlive the AddHPAGE call.
  const Karvo::CompressionBlock block{.compression = image->GetBitsPerPixel() == 1 ? &bilevel : &colour};
  const Karvo::CPDF_Rectangle rect{0, height, width, 0};
  int reference = 0;
  if (KarvoModule().AddHPAGE(0, "stm", page->Handle(), ii, &rect, 2, 0, &block, generator, &reference,
                             Karvo::kNoColour) != REC_OK) {
    return SetError(IMF_WRITE_ERR, szFileName);
  }
  return Failed(warning) ? REC_OK : warning;
}

// Each failure after the module is loaded frees it again and leaves `*instance` null. On success
// the module stays loaded until PDFOutputClose.
RECERR PDFOutputOpen(const char* path, void** instance) {
  *instance = nullptr;
  BatchOutput& batch = Batch();
  // The module is named, not given with its folder: the loader looks for it beside the library.
  RETURN_IF_FAILED(batch.module.LoadInternal(kKarvoModuleName));
  KarvoInitLib init = nullptr;
  KarvoCreatePDFCapiInstance create = nullptr;
  if (!batch.module.Find("InitLib", init) || !batch.module.Find("CreatePDFCapiInstance", create)) {
    batch.module.Free();
    return SetError(API_MODULEENTRY_ERR, kKarvoModuleName);
  }
  init();
  Karvo::CProperties properties;
  properties.SetWriterFlag(true);
  properties.SetVersion(Karvo::kPdf10);
  properties.SetStructureFlag(0, false), properties.SetStructureFlag(2, false), properties.SetStructureFlag(5, false);
  WriterPropertyRequest request;
  request.keep_image_pairs = true;
  request.with_compression = false;
  request.with_linearisation = false;
  RECERR filled = REC_OK;
  {
    const SavedError saved;
    filled = FillWriterProperties(properties, request);
  }
  properties.SetLevel3(true);
  ApplyViewerSettings(properties);
  if (filled == IMF_PASSWORD_WARN) {
    batch.module.Free();
    return SetError(IMF_WRITE_ERR, "password");
  }
  if (const char* limit = properties.EncryptionRefused()) {
    batch.module.Free();
    return SetError(IMF_NOTSUPPORTED_ERR, limit);
  }
  Karvo::APDFDocument* document = nullptr;
  int library_error = 0;
  if (create(path, &properties, &document, &library_error) != 0 || !document) {
    batch.module.Free();
    return FILE_OPEN_ERR;
  }
  *instance = document;
  return REC_OK;
}

RECERR PDFOutputClose(void* instance) {
  BatchOutput& batch = Batch();
  if (!instance || !batch.module.IsLoaded()) return API_MODULELOAD_ERR;
  auto* document = static_cast<Karvo::APDFDocument*>(instance);
  const int closed = document->Close();
  // The document has to be gone before the module is freed, because it was created by that module
  // and depends on its code.
  delete document;
  batch.module.Free();
  return closed == Karvo::APDFDocument::kCloseFailed ? FILE_WRITE_ERR : REC_OK;
}

// Writes nothing and looks at neither argument; a caller gets REC_OK for any image.
RECERR PDFOutputSaveImg(const CImage*, void*) { return REC_OK; }

}  // namespace velmora

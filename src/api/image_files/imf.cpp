// The exported Imf* functions.
#include <velmora/imf.h>
#include <velmora/pdf.h>

#include "core/api_call.h"
#include "core/settings/keys/image_file.h"
#include "imagefile/filter_module.h"
#include "imagefile/formats.h"
#include "imagefile/layer_switches.h"
#include "imagefile/loading.h"
#include "imagefile/opening.h"
#include "imagefile/page_editing.h"
#include "imagefile/pdf/karvo_library.h"
#include "imagefile/pdf/pdf_output.h"
#include "support/log.h"
#include "support/memory.h"
#include "support/settings/tree.h"
#include "support/text.h"

using namespace velmora;

namespace {

// Runs a body behind one check of the arguments and turns every exception into an error code, so
// none reaches the host. Invalid arguments are recorded as API_PARAMETER_ERR and the body is not
// run.
template <class Body>
RECERR Guarded(bool arguments_valid, Body&& body) {
  if (!arguments_valid) return SetError(API_PARAMETER_ERR);
  try {
    // A body that returns nothing counts as successful once it ends without an exception.
    if constexpr (std::is_void_v<decltype(body())>) {
      body();
      return REC_OK;
    } else {
      return body();
    }
  } catch (...) {
    return CodeOfCurrentException();
  }
}

template <class Body>
RECERR WithFile(HIMGFILE handle, bool arguments_valid, Body&& body) {
  CIMF* file = CIMF::CheckHandle(handle);
  // The file is dereferenced inside the lambda only, which runs after the handle has been found
  // valid.
  return Guarded(file && arguments_valid, [&] { return body(*file); });
}

}  // namespace

RECERR ImfInit() {
  // Puts all three switches back to 1, so values set earlier through ImfEL, ImfEA or
  // ImfEnableBMPPalette are lost.
  imf_switches.reserved = imf_switches.jbig2_arithmetic = imf_switches.bmp_palette = 1;
  ForgetFilterModules();
  return REC_OK;
}

RECERR ImfQuit() {
  return ApiCall("void").Run([] {
    Trace(LogModule::kImageFile, "Imf - PdfQuit elott");
    // The result is kept and not returned at once, so the filter modules are forgotten even when
    // PdfQuit fails.
    const RECERR result = PdfQuit();
    Trace(LogModule::kImageFile, "Imf - PdfQuit utan");
    ForgetFilterModules();
    return result;
  });
}

int ImfGetVer() { return 1000; }

RECERR ImfEL(int on) {
  imf_switches.reserved = on;
  return REC_OK;
}

RECERR ImfEA(int on) {
  imf_switches.jbig2_arithmetic = on;
  return REC_OK;
}

RECERR ImfEnableBMPPalette(int on) {
  imf_switches.bmp_palette = on;
  return REC_OK;
}

RECERR ImfIsBMPPaletteEnabled(int* pOn) {
  return Guarded(pOn, [&] { *pOn = imf_switches.bmp_palette; });
}

RECERR ImfSetJPGQuality(int quality) {
  // Both ends are allowed: -1 and 100 are stored, -2 and 101 are refused and leave the setting
  // alone.
  return Guarded(quality >= -1 && quality <= 100, [&] { sts_ImfJPGQuality = quality; });
}

RECERR ImfGetJPGQuality(int* pQuality) {
  return Guarded(pQuality, [&] { *pQuality = sts_ImfJPGQuality; });
}

RECERR ImfFileType(const char* pFilename, IMF_TYPE* pType) {
  return Guarded(pFilename && pType, [&] { return ImfDetectFormat(pFilename, pType); });
}

RECERR ImfGetExtension(IMF_FORMAT format, char** ppText) {
  return Guarded(ppText, [&] {
    *ppText = TextForCaller(ExtensionsOfFormat(format));
    // A null text here means that the copy for the caller could not be made.
    return *ppText ? REC_OK : SetError(IMF_NOMEMORY_ERR);
  });
}

RECERR ImfGetFormatinfo(IMF_FORMAT format, int size, char* pText) {
  return Guarded(pText, [&] { CopyText(pText, size, DescriptionOfFormat(format)); });
}

RECERR ImfGetAppendMode(IMF_FORMAT format, INTBOOL* pAppend) {
  return Guarded(pAppend, [&] { *pAppend = CanAppend(format); });
}

RECERR ImfOpen(const char* pFilename, int mode, HIMGFILE* phFile, IMF_FORMAT format) {
  // Cleared before the check, so an open refused for a null file name still leaves a null handle.
  if (phFile) *phFile = nullptr;
  return Guarded(pFilename && phFile, [&] {
    // Every mode other than IMF_OPEN_READ opens for writing, and the format matters only then. The
    // handle is released to the host even when the result is a failure.
    ImageFilePtr file;
    const RECERR result =
        mode == IMF_OPEN_READ ? ImfOpenForRead(pFilename, &file) : ImfOpenForWrite(pFilename, format, &file);
    *phFile = file.release();
    return result;
  });
}

RECERR ImfShareHIMGFILE(HIMGFILE hFile) {
  // A null handle is accepted and does nothing, while ImfClose refuses one.
  return hFile ? WithFile(hFile, true, [](CIMF& file) { ++file.nRefCount; }) : REC_OK;
}

RECERR ImfClose(HIMGFILE hFile) {
  return WithFile(hFile, true, [](CIMF& file) {
    // Releasing a file gives no result, so its error is read from the thread: the error is
    // cleared, the file released and the latest error returned. That value is taken before the
    // saved error is destroyed at the end of the scope.
    const SavedError kept;
    SetError(REC_OK);
    ImfRelease()(&file);
    return ThreadError().latest;
  });
}

RECERR ImfGetFileType(HIMGFILE hFile, IMF_TYPE* pType) {
  return WithFile(hFile, pType, [&](CIMF& file) { *pType = file.nType; });
}

RECERR ImfGetPageCount(HIMGFILE hFile, int* pCount) {
  return WithFile(hFile, pCount, [&](CIMF& file) {
    // The count can come back negative; it is raised to 0 for the host, also when the call fails.
    const RECERR result = file.GetPageCount(pCount);
    *pCount = std::max(*pCount, 0);
    return Failed(result) ? SetError(result, file.szFileName) : result;
  });
}

RECERR ImfGetNextPageIndex(HIMGFILE hFile, int* pPage) {
  // Pages count from 0, and -1 means that none follows. With three pages, page 1 gives 2 and page
  // 2 gives -1.
  return WithFile(hFile, pPage,
                  [&](CIMF& file) { *pPage = file.nCurPage == file.nPages - 1 ? -1 : file.nCurPage + 1; });
}

RECERR ImfGetPageInfo(HIMGFILE hFile, int page, IMG_INFO* pInfo, IMF_FORMAT* pFormat) {
  // The qualified name picks the function of the namespace, not this exported one.
  return WithFile(hFile, true, [&](CIMF& file) { return velmora::ImfGetPageInfo(file, page, pInfo, pFormat); });
}

void ImfSetForceDPI(HIMGFILE hFile, SIZE resolution) {
  // There is no result to return, so a bad handle shows only in the recorded error.
  WithFile(hFile, true, [&](CIMF& file) { file.SetForceDPI(resolution); });
}

SIZE ImfGetUseDPI(HIMGFILE hFile) {
  const CIMF* file = CIMF::CheckHandle(hFile);
  // A bad handle gives a size of zero by zero and records nothing here.
  return file ? file->GetUseDPI() : SIZE{};
}

RECERR ImfGetImageDescription(HIMGFILE hFile, char* pText, int size) {
  return WithFile(hFile, pText, [&](CIMF& file) { CopyText(pText, size, file.pFileDescription); });
}

RECERR ImfIsPalette(HIMGFILE hFile, INTBOOL* pIsPalette) {
  return WithFile(hFile, pIsPalette, [&](CIMF& file) { *pIsPalette = file.IsPalette(); });
}

RECERR ImfGetPalette(HIMGFILE hFile, uint8_t* pPalette) {
  return WithFile(hFile, pPalette, [&](CIMF& file) { file.GetPalette(pPalette); });
}

RECERR ImfGetImageAttrib(HIMGFILE hFile, unsigned* pAttrib) {
  return WithFile(hFile, pAttrib, [&](CIMF& file) { *pAttrib = file.GetImageAttrib(); });
}

RECERR ImfGetMetaData(HIMGFILE hFile, HSETTING* phTree) {
  return WithFile(hFile, phTree, [&](CIMF& file) {
    // A tree without child nodes is handed out as null, just like a missing tree.
    CStsTreeNode* root = file.MetaTree();
    *phTree = root && root->EnumerateChildNodes(nullptr, true) ? root->Handle() : nullptr;
  });
}

RECERR ImfGetExifInfo(HIMGFILE hFile, int page, HSETTING* phNode) {
  return WithFile(hFile, phNode, [&](CIMF& file) -> RECERR {
    *phNode = nullptr;
    // A negative page is no error: the host gets REC_OK and a null node.
    if (page < 0) return REC_OK;
    // Takes the page by address and can change it, so the search below uses the resolved number.
    RETURN_IF_FAILED(ResolvePage(file, &page));
    if (const auto node = file.FindPageMetaNode(page)) *phNode = node->Handle();
    return REC_OK;
  });
}

RECERR ImfPackFile(const char* pFilename) {
  return Guarded(pFilename, [&] { return PackImageFile(pFilename); });
}

RECERR ImfBatchSaveOpen(const char* pFilename, IMF_FORMAT format, void** phBatch) {
  return Guarded(pFilename && phBatch, [&] {
    *phBatch = nullptr;
    // Batch saving takes PDF formats except the MRC ones; others are refused with the file name on
    // record.
    const bool plain_pdf = TypeOfFormat(format) == FT_PDF && !IsMrcFormat(format);
    return plain_pdf ? PDFOutputOpen(pFilename, phBatch) : SetError(IMF_FILETYPE_ERR, pFilename);
  });
}

RECERR ImfBatchSaveClose(void* hBatch) { return PDFOutputClose(hBatch); }

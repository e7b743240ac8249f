// The exported calls that open image files and describe them.
#include "imagefile/opening.h"

#include <velmora/image_files.h>
#include <velmora/imf.h>

#include "api/image_files/file_call.h"
#include "imagefile/loading.h"
#include "imagefile/text_kinds.h"
#include "support/text.h"

using namespace velmora;

namespace {

RECERR DescribePage(CIMF& file, int page, IMG_INFO* info, IMF_FORMAT* format) {
  RETURN_IF_FAILED(ApiCall::Guarded("ImfGetPageInfo", [&] { return ImfGetPageInfo(file, page, info, format); }));
  if (info) {
    ApiCall::Detail("Img: Size=[%i,%i] DPI=[%i,%i] BPL=%i BPP=%i IsPalette=%i", +info->Size.cx, +info->Size.cy,
                    +info->DPI.cx, +info->DPI.cy, +info->BytesPerLine, +info->BitsPerPixel, +info->IsPalette);
  }
  if (format) ApiCall::Detail("Format=%i", *format);
  return REC_OK;
}

}  // namespace

RECERR kRecGetFileType(const char* pFilename, int* pType, WCHAR* pDeclaration, int size) try {
  IMF_TYPE type = FT_NONE;
  RECERR result = ImfFileType(pFilename, &type);
  if (result == IMF_FILETYPE_ERR && pType) {
    std::u16string declaration;
    result = DetectTextKind(pFilename, &type, &declaration);
    if (pDeclaration) CopyText(pDeclaration, size, declaration);
  }
  if (pType) *pType = type;
  return result;
} catch (...) {
  return CodeOfCurrentException();
}

RECERR kRecOpenImgFileU8(const char* pFilename, HIMGFILE* phIFile, int mode, IMF_FORMAT format) {
  if (phIFile) *phIFile = nullptr;
  return ApiCall("pFileName=%s, phIFile=%p, mode=%i, filetype=%i", pFilename, phIFile, mode, format)
      .Needs(pFilename && phIFile, "", MEM_NULLPTR_ERR)
      .Run([&] {
        const RECERR result = ApiCall::Guarded("ImfOpen", [&] {
          return ImfOpen(pFilename, mode == IMGF_READ ? IMF_OPEN_READ : IMF_OPEN_WRITE, phIFile, format);
        });
        if (Failed(result)) *phIFile = nullptr;
        ApiCall::Detail("hIFile=%p", *phIFile);
        return result;
      });
}

RECERR kRecCloseImgFile(HIMGFILE hIFile) {
  return hIFile ? ApiCall("hIFile=%p", hIFile).Run([&] { return ImfClose(hIFile); }) : REC_OK;
}

RECERR kRecGetImgFilePageCount(HIMGFILE hIFile, int* pPageCount) {
  return ApiCall("hIFile=%p, pPageCount=%p", hIFile, pPageCount).Run([&] {
    const RECERR result = ImfGetPageCount(&FileOf(hIFile), pPageCount);
    if (!Failed(result)) ApiCall::Detail("PageCount=%i", *pPageCount);
    return result;
  });
}

RECERR kRecGetImgFilePageIndex(HIMGFILE hIFile, int* pIndex) {
  return ApiCall("hIFile=%p, pIndex=%p", hIFile, pIndex).Run([&] {
    const RECERR result = ImfGetNextPageIndex(&FileOf(hIFile), pIndex);
    if (!Failed(result)) ApiCall::Detail("Index=%i", *pIndex);
    return result;
  });
}

RECERR kRecGetImgFilePageInfo(int sid, HIMGFILE hIFile, int nPage, IMG_INFO* pImg, IMF_FORMAT* pFormat) {
  return ApiCall(sid, "sid=%i, hIFile=%p, nPage=%i, pImg=%p, pFormat=%p", sid, hIFile, nPage, pImg, pFormat).Run([&] {
    return DescribePage(FileOf(hIFile), nPage, pImg, pFormat);
  });
}

RECERR kRecGetImgFilePageInfoU8(int sid, const char* pFilename, int nPage, IMG_INFO* pImg, IMF_FORMAT* pFormat) {
  return ApiCall(sid, "sid=%i, pFilename=%s, nPage=%i, pImg=%p, pFormat=%p", sid, pFilename, nPage, pImg, pFormat)
      .Needs(pFilename, "", MEM_NULLPTR_ERR)
      .Run([&]() -> RECERR {
        ImageFilePtr file;
        RETURN_IF_FAILED(ImfOpenForRead(pFilename, &file));
        RETURN_IF_FAILED(DescribePage(*file, nPage, pImg, pFormat));
        if (pImg) pImg->ExifHandle = nullptr;
        return REC_OK;
      });
}

RECERR kRecGetImgFileMetaData(HIMGFILE hIFile, RECSTSSTRUCT** phMetaData) {
  return ApiCall("HIMGFILE=%p, phMetaData=%p", hIFile, phMetaData).Run([&] {
    return ImfGetMetaData(hIFile, phMetaData);
  });
}

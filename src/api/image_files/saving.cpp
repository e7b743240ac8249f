// The exported calls that save page images and edit multi-page files.
#include "imagefile/saving.h"

#include <velmora/image_files.h>
#include <velmora/imf.h>

#include "api/image_files/file_call.h"
#include "geometry/rect.h"
#include "imagefile/formats.h"
#include "imagefile/page_editing.h"
#include "imagefile/pdf/pdf_file.h"
#include "page/images/page_geometry.h"

using namespace velmora;

namespace {

constexpr const char* kByHandle = "sid=%i, hIFile=%p, Imgfileformat=%i, hPage=%p, iiImg=%i, bAppend=%i";
constexpr const char* kByName = "sid=%i, pFilename=%s, Imgfileformat=%i, hPage=%p, iiImg=%i, bAppend=%i";
constexpr const char* kImageToPage = "sid=%i, hPage=%p, iiImg=%i, hIFile=%p, nPage=%i, format=%i";
constexpr const char* kPageToPage = "sid=%i, hIFileDst=%p, ndstPage=%i, hIFileSrc=%p, nsrcPage=%i";

// Opens, saves and closes; the result is the worse of the last two. A failure leaves no empty file behind.
RECERR SaveByName(const char* path, IMF_FORMAT format, FunctionRef<RECERR(HIMGFILE)> save) {
  if (!path) return SetError(MEM_NULLPTR_ERR);
  const bool is_new = !FileExists(path);
  HIMGFILE file = nullptr;
  RETURN_IF_FAILED(kRecOpenImgFileU8(path, &file, IMGF_RDWR, format));
  const RECERR saved = save(file);
  const RECERR closed = kRecCloseImgFile(file);
  if (Failed(saved) && is_new && FileExists(path)) RemoveFile(path);
  return saved == REC_OK || (Failed(closed) && !Failed(saved)) ? closed : saved;
}

// An MRC page of a PDF file takes its layers from the page whose image it writes.
class ParentOfPdfPage {
 public:
  ParentOfPdfPage(CIMF& file, CPage& page, IMAGEINDEX ii) : pdf_(AsPdf(&file)) {
    if (pdf_) pdf_->SetParentPage(&page, ii);
  }
  ~ParentOfPdfPage() {
    if (pdf_) pdf_->SetParentPage(nullptr, II_UNDEFINED);
  }
  ParentOfPdfPage(const ParentOfPdfPage&) = delete;
  ParentOfPdfPage& operator=(const ParentOfPdfPage&) = delete;

 private:
  CPDF* pdf_;
};

bool IsWholeImage(const CPage& page, IMAGEINDEX ii, const RECT* rect) {
  SIZE size = {};
  return !rect || (!Failed(GetImgSize(page, ii, size)) && *rect == RectOfSize(size));
}

}  // namespace

RECERR kRecSaveImg(int sid, HIMGFILE hIFile, IMF_FORMAT format, HPAGE hPage, IMAGEINDEX iiImg, INTBOOL bAppend) {
  return ApiCall(sid, kByHandle, sid, hIFile, format, hPage, iiImg, bAppend)
      .NeedsFirst(hIFile, "", MEM_NULLPTR_ERR)
      .WithPage(hPage, [&](CPage& page) {
        CIMF& file = FileOf(hIFile);
        const ParentOfPdfPage parent(file, page, iiImg);
        if (!page.ImgProtected() && CanSaveDataStream(page, iiImg, format))
          return ImfSaveStream(file, format, &page, iiImg, bAppend);
        return ImfSave(file, format, &ImageToExport(page, format == FF_QVL ? II_CURRENT : iiImg), bAppend);
      });
}

RECERR kRecSaveImgFU8(int sid, const char* pFilename, IMF_FORMAT format, HPAGE hPage, IMAGEINDEX iiImg,
                      INTBOOL bAppend) {
  return ApiCall(sid, kByName, sid, pFilename, format, hPage, iiImg, bAppend).Run([&] {
    return SaveByName(pFilename, format,
                      [&](HIMGFILE file) { return kRecSaveImg(sid, file, format, hPage, iiImg, bAppend); });
  });
}

RECERR kRecSaveImgForce(int sid, HIMGFILE hIFile, IMF_FORMAT format, HPAGE hPage, IMAGEINDEX iiImg, INTBOOL bAppend) {
  return ApiCall(sid, kByHandle, sid, hIFile, format, hPage, iiImg, bAppend)
      .NeedsFirst(hIFile, "", MEM_NULLPTR_ERR)
      .WithPage(hPage, [&](CPage& page) {
        CIMF& file = FileOf(hIFile);
        return ImfForceSave(file, format, &ImageToExport(page, iiImg), bAppend);
      });
}

RECERR kRecSaveImgForceFU8(int sid, const char* pFilename, IMF_FORMAT format, HPAGE hPage, IMAGEINDEX iiImg,
                           INTBOOL bAppend) {
  return ApiCall(sid, kByName, sid, pFilename, format, hPage, iiImg, bAppend).Run([&] {
    return SaveByName(pFilename, format,
                      [&](HIMGFILE file) { return kRecSaveImgForce(sid, file, format, hPage, iiImg, bAppend); });
  });
}

RECERR kRecSaveImgArea(int sid, HIMGFILE hIFile, IMF_FORMAT format, HPAGE hPage, IMAGEINDEX iiImg, const RECT* pRect,
                       INTBOOL bAppend) {
  return ApiCall(sid, "sid=%i, hIFile=%p, format=%i, hPage=%p, iiImg=%i, pRect=%p, append=%i", sid, hIFile, format,
                 hPage, iiImg, pRect, bAppend)
      .NeedsFirst(hIFile, "", MEM_NULLPTR_ERR)
      .WithPage(hPage, [&](CPage& page) {
        CIMF& file = FileOf(hIFile);
        if (!page.ImgProtected() && CanSaveDataStream(page, iiImg, format) && IsWholeImage(page, iiImg, pRect)) {
          return ImfSaveStream(file, format, &page, iiImg, bAppend);
        }
        return ImfSaveRect(file, format, &ImageToExport(page, iiImg), pRect, bAppend);
      });
}

RECERR kRecSaveImgAreaFU8(int sid, const char* pFilename, IMF_FORMAT format, HPAGE hPage, IMAGEINDEX iiImg,
                          const RECT* pRect, INTBOOL bAppend) {
  return ApiCall(sid, "sid=%i, pFilename=%s, format=%i, hPage=%p, iiImg=%i, pRect=%p, append=%i", sid, pFilename,
                 format, hPage, iiImg, pRect, bAppend)
      .Needs(hPage, "", MEM_NULLPTR_ERR)
      .Run([&] {
        return SaveByName(pFilename, format, [&](HIMGFILE file) {
          return kRecSaveImgArea(sid, file, format, hPage, iiImg, pRect, bAppend);
        });
      });
}

RECERR kRecSaveImgCU8(int sid, const char* pFilename, IMF_FORMAT format, const void* pImage, INTBOOL bAppend) {
  return ApiCall(sid, "sid=%i, pFilename=%s, Imgfileformat=%i, pImage=%p, bAppend=%i", sid, pFilename, format, pImage,
                 bAppend)
      .Needs(pImage, "", MEM_NULLPTR_ERR)
      .Run([&] {
        return SaveByName(pFilename, format, [&](HIMGFILE file) {
          return ImfSave(FileOf(file), format, static_cast<const CImage*>(pImage), bAppend);
        });
      });
}

RECERR kRecMatchImgFileFormat(int sid, HPAGE hPage, IMAGEINDEX iiImg, IMF_FORMAT format, INTBOOL* pbMatch) {
  return ApiCall(sid, "sid=%i, hPage=%p, iiImg=%i, imgfileformat=%i, pbMatch=%p", sid, hPage, iiImg, format, pbMatch)
      .WithPage(hPage, [&](CPage& page) -> RECERR {
        const CImage* image = page.CreateImage(iiImg);
        if (!image) return IMG_NOIMAGE_ERR;
        if (!pbMatch) return MEM_NULLPTR_ERR;
        *pbMatch = DepthInFormat(format, image->GetBitsPerPixel()) == image->GetBitsPerPixel();
        ApiCall::Detail("bMatch=%i", *pbMatch);
        return REC_OK;
      });
}

RECERR kRecIsMultipageImgFileFormat(IMF_FORMAT format, INTBOOL* pbEnabled) {
  return ApiCall("imgfileformat=%i, pbEnabled=%p", format, pbEnabled).Needs(pbEnabled, "", MEM_NULLPTR_ERR).Run([&] {
    *pbEnabled = CanAppend(format);
    ApiCall::Detail("bEnabled=%i", *pbEnabled);
  });
}

RECERR kRecAppendImgFilePage(int sid, HIMGFILE hIFileDst, HIMGFILE hIFileSrc, int nPage) {
  return ApiCall(sid, "sid=%i, hIFileDst=%p, hIFileSrc=%p, nPage=%i", sid, hIFileDst, hIFileSrc, nPage).Run([&] {
    return ImfAppendPage(FileOf(hIFileDst), FF_ASFILE, FileOf(hIFileSrc), nPage);
  });
}

RECERR kRecInsertImgFilePage(int sid, HPAGE hPage, IMAGEINDEX iiImg, HIMGFILE hIFile, int nPage, IMF_FORMAT format) {
  return ApiCall(sid, kImageToPage, sid, hPage, iiImg, hIFile, nPage, format).WithPage(hPage, [&](CPage& page) {
    const CImage& image = ImageToExport(page, iiImg);
    return ImfInsertPage(&image, format, FileOf(hIFile), nPage);
  });
}

RECERR kRecUpdateImgFilePage(int sid, HPAGE hPage, IMAGEINDEX iiImg, HIMGFILE hIFile, int nPage, IMF_FORMAT format) {
  return ApiCall(sid, kImageToPage, sid, hPage, iiImg, hIFile, nPage, format).WithPage(hPage, [&](CPage& page) {
    const CImage& image = ImageToExport(page, iiImg);
    return ImfUpdatePage(&image, format, FileOf(hIFile), nPage);
  });
}

RECERR kRecDeleteImgFilePage(int sid, HIMGFILE hIFile, int nPage) {
  return ApiCall(sid, "sid=%i, hIFile=%p, nPage=%i", sid, hIFile, nPage).Run([&] {
    return ImfDeletePage(FileOf(hIFile), nPage);
  });
}

RECERR kRecCopyImgFilePage(int sid, HIMGFILE hIFileDst, int ndstPage, HIMGFILE hIFileSrc, int nsrcPage) {
  return ApiCall(sid, kPageToPage, sid, hIFileDst, ndstPage, hIFileSrc, nsrcPage).Run([&] {
    CIMF &target = FileOf(hIFileDst), &source = FileOf(hIFileSrc);
    return ndstPage < 0 ? ImfAppendPage(target, FF_ASFILE, source, nsrcPage)
                        : ImfInsertPageCopy(target, ndstPage, source, nsrcPage);
  });
}

RECERR kRecReplaceImgFilePage(int sid, HIMGFILE hIFileDst, int ndstPage, HIMGFILE hIFileSrc, int nsrcPage) {
  return ApiCall(sid, kPageToPage, sid, hIFileDst, ndstPage, hIFileSrc, nsrcPage).Run([&] {
    return ImfUpdatePageCopy(FileOf(hIFileDst), ndstPage, FileOf(hIFileSrc), nsrcPage);
  });
}

RECERR kRecPackImgFileU8(int sid, const char* pFilename) {
  return ApiCall(sid, "sid=%i, pFilename=%s", sid, pFilename).Needs(pFilename, "", MEM_NULLPTR_ERR).Run([&] {
    return PackImageFile(pFilename);
  });
}

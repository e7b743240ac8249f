// The exported calls that write documents.
#include <velmora/output.h>

#include <algorithm>

#include "api/page_call.h"
#include "core/settings/keys/output.h"
#include "core/settings/keys/times.h"
#include "output/output.h"
#include "page/images/image_slots.h"
#include "page/page_ref.h"
#include "support/file.h"
#include "support/text.h"

using namespace velmora;

namespace {

std::string ThreadDocumentName() { return Format("*dtxtmf_%u", CurrentThreadId()); }

RECERR Convert(const HPAGE* pages, int count, IMAGEINDEX ii, const char* name) {
  if (!pages || count < 1 || !name) return API_PARAMETER_ERR;
  std::string path = name;
  if (path == ".") {
    Trace(LogModule::kKernel, "Mem file\n");
    path = ThreadDocumentName();
    if (FileExists(path)) RETURN_IF_FAILED(RemoveFile(path));
  }
  const TimedStep timed(sts_TimesRecognizeDTXT);
  return DoConvert2DTXT(pages, count, ii, path.c_str());
}

// Whether every page must hold image `ii` before the document is written. The text forms use no image, and GT XML
// takes no image index. The XML, ALTO and hOCR writers describe the original image by the size and resolution that
// the page keeps of it, so a page that dropped its original when it was deskewed is still written in the original's
// coordinates, which ALTO and hOCR take when no image is named. A PDF carries the pixels of the image itself.
bool NeedsImage(IMAGEINDEX ii) {
  switch (sts_DTxtDirectTxtFormat.As<DTXTOUTPUTFORMATS>()) {
    case DTXT_TXTS:
    case DTXT_TXTCSV:
    case DTXT_TXTF:
    case DTXT_BINARY:
    case DTXT_GTXML: return false;
    case DTXT_XMLCOORD:
    case DTXT_ALTO:
    case DTXT_HOCR: return ii != II_ORIGINAL;
    default: return true;
  }
}

RECERR CheckPage(HPAGE handle, IMAGEINDEX ii) {
  const CPageRef page(handle);
  if (!page) return PAGE_HANDLE_ERR;
  if (!NeedsImage(ii) || page->GetImage(ii)) return REC_OK;
  TrInfo kind;
  return page->GetDataStreamCompression(ii, &kind, nullptr, nullptr, false) == SC_NONE ? IMG_NOIMAGE_ERR : REC_OK;
}

}  // namespace

RECERR kRecSetDTXTFormat(int sid, DTXTOUTPUTFORMATS dFormat) {
  return ApiCall(sid, "sid=%i, dFormat=%i", sid, dFormat).Run([&] { sts_DTxtDirectTxtFormat = dFormat; });
}

RECERR kRecGetDTXTFormat(int sid, DTXTOUTPUTFORMATS* pdFormat) {
  return ApiCall(sid, "sid=%i, pdFormat=%p", sid, pdFormat).Needs(pdFormat).Run([&] {
    *pdFormat = sts_DTxtDirectTxtFormat.As<DTXTOUTPUTFORMATS>();
    ApiCall::Detail("dFormat=%i", *pdFormat);
  });
}

RECERR kRecConvert2DTXTU8(int sid, const HPAGE* ahPage, int nPage, const char* pFilename) {
  return ApiCall(sid, "sid=%i, ahPage=%p, nPage=%i, pFilename=%s", sid, ahPage, nPage, pFilename).Run([&] {
    return Convert(ahPage, nPage, II_SIZE, pFilename);
  });
}

RECERR kRecConvert2DTXTA(int sid, const HPAGE* ahPage, int nPage, const char* pFilename) {
  return kRecConvert2DTXTU8(sid, ahPage, nPage, pFilename);
}

RECERR kRecConvert2DTXTW(int sid, const HPAGE* ahPage, int nPage, const WCHAR* pFilename) {
  return kRecConvert2DTXTU8(sid, ahPage, nPage, Utf8Str(pFilename));
}

RECERR kRecConvert2DTXTExU8(int sid, const HPAGE* ahPage, int nPage, IMAGEINDEX iiImg, const char* pFilename) {
  return ApiCall(sid, "sid=%i, ahPage=%p, nPage=%i, iiImg=%i, pFilename=%s", sid, ahPage, nPage, iiImg, pFilename)
      // Every entry is checked for null before any page is looked at, so a missing page wins over a missing image.
      .Needs(IsImageSlot(iiImg) && ahPage &&
             std::all_of(ahPage, ahPage + std::max(nPage, 0), [](HPAGE h) { return h; }))
      .Run([&] {
        for (int i = 0; i < nPage; ++i) RETURN_IF_FAILED(CheckPage(ahPage[i], iiImg));
        return Convert(ahPage, nPage, iiImg, pFilename);
      });
}

RECERR kRecConvert2DTXTExA(int sid, const HPAGE* ahPage, int nPage, IMAGEINDEX iiImg, const char* pFilename) {
  return kRecConvert2DTXTExU8(sid, ahPage, nPage, iiImg, pFilename);
}

RECERR kRecConvert2DTXTExW(int sid, const HPAGE* ahPage, int nPage, IMAGEINDEX iiImg, const WCHAR* pFilename) {
  return kRecConvert2DTXTExU8(sid, ahPage, nPage, iiImg, Utf8Str(pFilename));
}

RECERR kRecGetText(void* memBuff, int* pBuffLen) {
  return ApiCall("memBuff=%p, *pBuffLen=%i", memBuff, pBuffLen ? *pBuffLen : 0)
      .Needs(pBuffLen && (!memBuff || *pBuffLen >= 0))
      .Run([&]() -> RECERR {
        File document;
        RETURN_IF_FAILED(document.Open(ThreadDocumentName(), OpenMode::kRead));
        if (!memBuff) {
          *pBuffLen = static_cast<int>(document.Size());
          return REC_OK;
        }
        RETURN_IF_FAILED(document.Read(memBuff, std::min<uint64_t>(document.Size(), *pBuffLen)));
        return RemoveFile(document.Path());
      });
}

RECERR kRecMakePagesSearchableU8(int sid, const char* pFilename, int fromPage, const HPAGE* ahPage, int nPage,
                                 IMAGEINDEX iiImg) {
  CallSite site("sid=%i, pFilename=%s, fromPage=%i, ahPage=%p, nPage=%i, iiImg=%i");
  site.keeps_form = true;
  return ApiCall(sid, site, sid, pFilename, fromPage, ahPage, nPage, iiImg).Needs(IsImageSlot(iiImg)).Run([&] {
    return DoMakePageSearchable(pFilename, fromPage, ahPage, nPage, iiImg);
  });
}

RECERR kRecMakePagesSearchableA(int sid, const char* pFilename, int fromPage, const HPAGE* ahPage, int nPage,
                                IMAGEINDEX iiImg) {
  return kRecMakePagesSearchableU8(sid, pFilename, fromPage, ahPage, nPage, iiImg);
}

RECERR kRecMakePagesSearchableW(int sid, const WCHAR* pFilename, int fromPage, const HPAGE* ahPage, int nPage,
                                IMAGEINDEX iiImg) {
  return kRecMakePagesSearchableU8(sid, Utf8Str(pFilename), fromPage, ahPage, nPage, iiImg);
}

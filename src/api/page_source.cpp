// The exported calls that tell, or set, where a page and its parts came from.
#include "api/page_source.h"

#include <velmora/page_source.h>

#include "api/page_call.h"
#include "core/doc_data.h"
#include "page/zones/zone.h"
#include "support/text.h"

using namespace velmora;

namespace {

constexpr char kFileNameArguments[] = "hPage=%p, fileName=%p, len=%i iPage=%p";

}  // namespace

RECERR velmora::kRecSetDocData(HPAGE hPage, HDOCDATA hDD) {
  return ApiCall(CoreCallSite("hPage=%p, hDD=%p"), hPage, hDD).NeedsFirst(hPage).WithPage(hPage, [&](CPage& page) {
    page.GetRecord<PageDocData>().hDD = hDD;
  });
}

RECERR kRecGetUserZoneIndex2OCRZone(HPAGE hPage, int ocrZoneIndx, int* pUsrZoneIndx) {
  return ApiCall(CoreCallSite("hPage=%p, ocrZoneIndx=%i, pUsrZoneIndx=%p"), hPage, ocrZoneIndx, pUsrZoneIndx)
      .WithPage(hPage, [&](CPage& page) {
        const CZone* zone = page.OCRZone(ocrZoneIndx);
        if (!zone || !pUsrZoneIndx) return API_PARAMETER_ERR;
        *pUsrZoneIndx = zone->u_zone_ind;
        ApiCall::Detail("UsrZoneIndx=%i", *pUsrZoneIndx);
        return REC_OK;
      });
}

RECERR kRecSetLetters(LETTERSTRENGTH strength, HPAGE hPage, IMAGEINDEX iiImage, const LETTER* pLetters, int count) {
  return ApiCall(UntracedCallSite()).WithPage(hPage, [&](CPage& page) {
    return page.StoreLetters(strength, iiImage, count, pLetters);
  });
}

RECERR kRecGetImageFileNameA(HPAGE hPage, char* fileName, int len, size_t* iPage) {
  return ApiCall(CoreCallSite(kFileNameArguments), hPage, fileName, len, iPage)
      .NeedsFirst(fileName && iPage)
      .WithPage(hPage, [&](CPage& page) {
        const char* path = nullptr;
        int number = 0;
        if (!page.GetPathName(&path, &number) || !path) return API_NOTAVAILABLE_ERR;
        Trace(LogModule::kKernel, "fileName: %s, iPage: %i", path, number);
        CopyText(fileName, len, path);
        *iPage = number;
        return REC_OK;
      });
}

RECERR kRecGetImageFileNameW(HPAGE hPage, WCHAR** fileName, int len, size_t* iPage) {
  return ApiCall(CoreCallSite(kFileNameArguments), hPage, fileName, len, iPage).Run([] {
    return API_NOTAVAILABLE_ERR;
  });
}

RECERR kRecGetImageFileNameU8(HPAGE hPage, char** fileName, int len, size_t* iPage) {
  return ApiCall(CoreCallSite(kFileNameArguments), hPage, fileName, len, iPage).Run([] {
    return API_NOTAVAILABLE_ERR;
  });
}

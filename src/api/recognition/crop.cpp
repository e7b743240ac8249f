// The exported calls that crop a page to its content.
#include <velmora/image_editing.h>

#include "api/page_call.h"
#include "recognition/crop/content_crop.h"

using namespace velmora;

RECERR kRecAutoCropImg(int sid, HPAGE hPage, int marginX, int marginY, unsigned flags) {
  return ApiCall(sid, "sid=%i, hPage=%p, marginX=%i, marginY=%i, flags=%u", sid, hPage, marginX, marginY, flags)
      .WithPage(hPage, [&](CPage& page) { return AutoCropImg(page, marginX, marginY, flags); });
}

RECERR kRecRemoveBorders(int sid, HPAGE hPage, unsigned border) {
  return ApiCall(sid, "sid=%i, hPage=%p, border=%u", sid, hPage, border).WithPage(hPage, [&](CPage& page) {
    return RemoveBorders(page, border);
  });
}

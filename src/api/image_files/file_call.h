// What the exported image-file calls share. Both functions throw their refusal, which the call's frame returns.
#pragma once

#include "api/page_call.h"
#include "imagefile/image_file.h"

namespace velmora {

inline CIMF& FileOf(HIMGFILE handle) {
  if (!handle) ThrowError(MEM_NULLPTR_ERR);
  CIMF* file = CIMF::CheckHandle(handle);
  if (!file) ThrowError(API_PARAMETER_ERR);
  return *file;
}

// An image that may not leave the library is refused to the host alone: it is the document's rule, not a failure, and
// an earlier error stays readable.
inline void RefuseProtected(const CPage& page) {
  if (page.ImgProtected()) throw ApiCall::Unrecorded(IMF_PROTECTED_ERR);
}

// An image that is about to leave the library, made if it is one of those that are made on demand.
inline CImage& ImageToExport(CPage& page, IMAGEINDEX ii) {
  RefuseProtected(page);
  CImage* image = page.CreateImage(ii);
  if (!image) ThrowError(IMG_NOIMAGE_ERR);
  return *image;
}

}  // namespace velmora

/*
 * Keeps one result code per thread, which each call of the setter overwrites, success included, so
 * a failure must be read before the next one.
 */
#include "image/image_error.h"

namespace velmora {
namespace {

thread_local RECERR last_image_error = REC_OK;

}  // namespace

RECERR SetImgErrorCode(RECERR code, SourcePlace place) {
  last_image_error = code;
  if (code != REC_OK && code != IMG_NOMORE_WARN) SetError(code, {}, place);
  return code;
}

RECERR SetImgErrorCodeFromLast() { return SetImgErrorCode(LastError(), SourcePlace{}); }

RECERR GetImgErrorCode() { return last_image_error; }

}  // namespace velmora

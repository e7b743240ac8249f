// Each thread's last image error. An image operation that answers false or null has left its reason here.
#pragma once

#include "support/error.h"

namespace velmora {

// Stores `code` and returns it. Unless it is success or IMG_NOMORE_WARN it also becomes the thread's last error.
RECERR SetImgErrorCode(RECERR code, SourcePlace place = SourcePlace::Here());

// The same for operations that answer with a truth value: true only for success.
inline bool SetImgErrorCodeB(RECERR code, SourcePlace place = SourcePlace::Here()) {
  return SetImgErrorCode(code, place) == REC_OK;
}

// Takes over the failure that another layer has just recorded.
RECERR SetImgErrorCodeFromLast();

RECERR GetImgErrorCode();

// The result code of an operation that answered with a truth value.
inline RECERR ImgResult(bool succeeded) { return succeeded ? REC_OK : GetImgErrorCode(); }

}  // namespace velmora

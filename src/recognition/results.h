// How the results of the steps of a recognition add up.
#pragma once

#include <velmora/errors.h>

#include "support/error.h"
#include "support/function_ref.h"
#include "support/log.h"

namespace velmora {

// The first error, or else the first warning.
constexpr RECERR Combined(RECERR earlier, RECERR later) {
  return earlier == REC_OK || (!Failed(earlier) && Failed(later)) ? later : earlier;
}

// The host may ask to finish with the text read so far, which is no reason to drop that text.
constexpr bool EndsRecognition(RECERR result) { return Failed(result) && result != API_FINISHED_ERR; }

// An exception is logged under `name` and gives API_EXCEPTION_ERR.
inline RECERR Contained(const char* name, FunctionRef<RECERR()> step) {
  try {
    return step();
  } catch (...) {
    LogError(LogModule::kRecognition, "%s exception", name);
    return SetError(API_EXCEPTION_ERR);
  }
}

}  // namespace velmora

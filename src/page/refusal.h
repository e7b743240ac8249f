// How a page turns down a bad argument.
#pragma once

#include "support/log.h"
#include "support/thread_state.h"

namespace velmora {

// Logs `reason` and records `code`. The answer is false, for the member to pass on.
inline bool Refuse(const char* reason, RECERR code = API_PARAMETER_ERR, const char* function = __builtin_FUNCTION(),
                   SourcePlace place = SourcePlace::Here()) {
  if (reason) LogError(LogModule::kPage, {"%s", place}, reason);
  LogError(LogModule::kPage, {"[%i] %s Return 0x%x", place}, RmGetSID4Log(), function, code);
  SetError(code, {}, place);
  return false;
}

inline constexpr char kBadImageIndex[] = "Imageindex is not valid - API_PARAMETER_ERR\n";
inline constexpr char kBadZoneIndex[] = "Zone index is not valid - API_PARAMETER_ERR\n";
inline constexpr char kBadOcrZoneIndex[] = "OCRZone index is not valid - API_PARAMETER_ERR\n";
inline constexpr char kBadOcrZoneType[] = "OCRZone type is not valid - API_PARAMETER_ERR\n";

}  // namespace velmora

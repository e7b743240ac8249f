// The frame of the spell calls: a trace of the arguments and the result when the spell log is on, and an exception
// barrier. They record no last error, and take no lock, so that word checks of many threads never wait for each other.
#pragma once

#include <velmora/errors.h>

#include "support/log.h"

namespace velmora {

template <class Body, class... Args>
RECERR SpellCall(const char* name, const char* format, Body&& body, const Args&... args) {
  const bool traced = LogEnabled();
  if (traced) [[unlikely]] {
    Trace(LogModule::kSpell, "%s", name);
    WriteLog(LogModule::kSpell, LogLevel::kTrace, PlacedFormat(format), {FormatArg(args)...});
  }
  RECERR result = REC_OK;
  try {
    result = body();
  } catch (...) {
    result = API_EXCEPTION_ERR;
  }
  if (traced) [[unlikely]]
    Trace(LogModule::kSpell, "[%i] %s Return 0x%x", 0, name, result);
  return result;
}

// An argument error, reported on the API log.
inline RECERR Refuse(const char* name, RECERR code) {
  LogError(LogModule::kApi, "%s: argument refused (0x%x)", name, code);
  return code;
}

}  // namespace velmora

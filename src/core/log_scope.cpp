/*
 * Builds the entry, message and closing lines of a trace, reading the sid afresh for each; the
 * templates in the header have already asked whether the log is on, so only the destructor asks
 * here.
 */
#include "core/log_scope.h"

#include "support/thread_state.h"

namespace velmora {

void RecLogScope::Enter(std::string_view format, std::initializer_list<FormatArg> args) const {
  WriteLog(module_, LogLevel::kTrace, {"[%i]>%s(%s);", place_}, {RmGetSID4Log(), name_, FormatArgs(format, args)});
}

void RecLogScope::Write(LogLevel level, const PlacedFormat& format, std::initializer_list<FormatArg> args) const {
  WriteLog(module_, level, {"[%i] %s: %s", format.place}, {RmGetSID4Log(), name_, FormatArgs(format.text, args)});
}

RecLogScope::~RecLogScope() {
  if (LogEnabled())
    WriteLog(module_, LogLevel::kTrace, {"[%i] %s Return 0x%x", place_}, {RmGetSID4Log(), name_, result_});
}

}  // namespace velmora

// The trace of a function that is not an exported call but is worth following in the log: an entry line with its
// arguments, lines of its own under its name, and a closing line with its result. Nothing is formatted while the
// log is silent.
#pragma once

#include <string_view>

#include "support/error.h"
#include "support/log.h"

namespace velmora {

class [[nodiscard]] RecLogScope {
 public:
  // Writes "[sid]>name(arguments);".
  template <class... Args>
  RecLogScope(LogModule module, const char* name, PlacedFormat format, const Args&... args)
      : module_(module), name_(name), place_(format.place) {
    if (LogEnabled()) Enter(format.text, {FormatArg(args)...});
  }
  RecLogScope(LogModule module, const char* name, SourcePlace place = SourcePlace::Here())
      : RecLogScope(module, name, PlacedFormat("", place)) {}
  // Writes "[sid] name Return 0x...".
  ~RecLogScope();
  RecLogScope(const RecLogScope&) = delete;
  RecLogScope& operator=(const RecLogScope&) = delete;

  // The result that the closing line shows; 0 unless set.
  void SetResult(RECERR result) { result_ = result; }

  // One line "[sid] name: message" at `level`.
  template <class... Args>
  void Print(LogLevel level, PlacedFormat format, const Args&... args) const {
    if (LogEnabled(level)) Write(level, format, {FormatArg(args)...});
  }
  template <class... Args>
  void Trace(PlacedFormat format, const Args&... args) const {
    Print(LogLevel::kTrace, format, args...);
  }

 private:
  void Enter(std::string_view format, std::initializer_list<FormatArg> args) const;
  void Write(LogLevel level, const PlacedFormat& format, std::initializer_list<FormatArg> args) const;

  LogModule module_;
  const char* name_;
  SourcePlace place_;
  RECERR result_ = REC_OK;
};

}  // namespace velmora

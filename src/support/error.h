// Errors are values: a failing function records its code for the calling thread and returns it.
#pragma once

#include <velmora/errors.h>

#include <string>
#include <string_view>

namespace velmora {

// A place in the sources; as a default argument, the caller's.
struct SourcePlace {
  static constexpr SourcePlace Here(const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    return {file, line};
  }
  const char* file = "";
  int line = 0;
};

constexpr bool Failed(RECERR code) { return REC_FAILED(code); }

// Returns from the calling function when `call` gives an error; success and warnings go on.
#define RETURN_IF_FAILED(call)                                                        \
  do {                                                                                \
    if (const RECERR failure_ = (call); ::velmora::Failed(failure_)) return failure_; \
  } while (false)

// What a thread knows of its last failure.
struct ErrorRecord {
  RECERR last = REC_OK;    // the last error or warning
  RECERR latest = REC_OK;  // the last code recorded, success included
  int extended = 0;        // a detail, such as the system's error number
  std::string info;        // the offending name or value
  std::string xml;         // the recent errors, an <error> element each
  SourcePlace place;
  unsigned serial = 0;      // rises with each error or warning, so that a repeated code can be told from an old one
  unsigned call_start = 0;  // the serial when the thread's outermost exported call began
};

ErrorRecord& ThreadError();

// Record `code` as the thread's last error and return it. Recording REC_OK keeps the last error.
RECERR SetError(RECERR code, std::string_view info = {}, SourcePlace place = SourcePlace::Here());
RECERR SetErrorEx(RECERR code, int extended, std::string_view info = {}, SourcePlace place = SourcePlace::Here());

// Records `code` and throws it as a RECERR, which the frame of the exported call returns.
[[noreturn]] void ThrowError(RECERR code, std::string_view info = {}, SourcePlace place = SourcePlace::Here());

// The answer of a call into a feature that this library does not have yet.
RECERR NotAvailable(std::string_view feature, SourcePlace place = SourcePlace::Here());

// The answer of a lower layer whose service from a higher one has not been connected, which happens only when code
// runs before the library has started: API_INTERNAL_ERR, naming the service.
RECERR ServiceNotConnected(std::string_view service, SourcePlace place = SourcePlace::Here());

inline RECERR LastError() { return ThreadError().last; }
void ResetErrors();

// Inside a catch block: records and returns the code for the exception in flight. A thrown RECERR is itself, a failed
// allocation MEM_NOMEMORY_ERR, anything else API_EXCEPTION_ERR.
RECERR CodeOfCurrentException(SourcePlace place = SourcePlace::Here());

// Puts the thread's error record back as it was when the scope began: for attempts whose failure does not count.
class SavedError {
 public:
  SavedError() : saved_(ThreadError()) {}
  ~SavedError() { ThreadError() = std::move(saved_); }
  SavedError(const SavedError&) = delete;
  SavedError& operator=(const SavedError&) = delete;

 private:
  ErrorRecord saved_;
};

// Errors recorded in the scope are listed with `subject` (the file being read, say) as their context.
class ErrorSection {
 public:
  explicit ErrorSection(std::string subject);
  ~ErrorSection();
  ErrorSection(const ErrorSection&) = delete;
  ErrorSection& operator=(const ErrorSection&) = delete;

 private:
  std::string outer_;
};

struct ErrorSymbol {
  RECERR code;
  const char* name;
  const char* text;
};

// Null for a code that is not in the table.
const ErrorSymbol* FindErrSym(RECERR code);

}  // namespace velmora

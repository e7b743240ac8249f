// The result codes of the JBIG2 coder, and the hook that hears where a failure was found.
#pragma once

#include <functional>
#include <string_view>

namespace velmora::jbig2 {

enum Code : int {
  kBadValue = -2,  // a value that the coder's Huffman table has no line for
  kOk = 0,
  kNoMemory = 1,
  kInvalidParameter = 2,
  kBufferOverflow = 7,
  kBadStream = 107,
  kNotSupported = 108,
  kMissing = 118,
  kWriteFailed = 2001,
  kShortData = 2003,
};

// Hears each failure once where it is found and again from each caller that passes it on, innermost first. The
// message is plain text, never a format.
using ErrorHook = std::function<void(int code, std::string_view function, std::string_view message)>;

class Reporter {
 public:
  Reporter() = default;
  explicit Reporter(ErrorHook hook) : hook_(std::move(hook)) {}

  // Returns `code`, so that a failure reads `return reporter.Fail(...)`.
  int Fail(int code, std::string_view function, std::string_view message = {}) const {
    if (hook_) hook_(code, function, message.empty() ? TextOf(code) : message);
    return code;
  }
  // Reports again a code that a callee returned; success passes silently.
  int Pass(int code, std::string_view function) const { return code == kOk ? kOk : Fail(code, function); }

  static std::string_view TextOf(int code);

 private:
  ErrorHook hook_;
};

}  // namespace velmora::jbig2

#define JB2_TRY(reporter, function, expression)                                                       \
  do {                                                                                                \
    if (const int jb2_code = (expression); jb2_code != 0) return (reporter).Pass(jb2_code, function); \
  } while (false)

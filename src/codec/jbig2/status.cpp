/*
 * Supplies the fixed text that Reporter::Fail gives the hook when a failure comes without a
 * message; codes not listed, kBadValue among them, read as a plain Error.
 */
#include "codec/jbig2/status.h"

namespace velmora::jbig2 {

std::string_view Reporter::TextOf(int code) {
  switch (code) {
    case kNoMemory: return "Unable to allocate memory";
    case kInvalidParameter: return "Invalid parameter";
    case kBufferOverflow: return "Buffer overflow";
    case kBadStream: return "Bad data";
    case kNotSupported: return "Desired de/compression type not supported";
    case kMissing: return "Unexpected NULL pointer";
    case kWriteFailed: return "Error during write";
    case kShortData: return "Bad file length";
    default: return "Error";
  }
}

}  // namespace velmora::jbig2

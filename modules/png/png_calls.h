// What the reader and the writer share.
#pragma once

#include <png.h>

#include "imagefile/filter_interface.h"
#include "support/file.h"

#define FILTER_ENTRY __attribute__((visibility("default")))

namespace velmora::png {

inline constexpr int kSucceeded = 0, kFailed = 1;
inline constexpr double kInchesPerMetre = 1 / 0.0254;

[[noreturn]] inline void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
inline void OnWarning(png_structp, png_const_charp) {}

inline File& FileOf(png_structp png) { return *static_cast<File*>(png_get_io_ptr(png)); }

// Runs calls into libpng, which leaves them by a long jump when it fails: they may hold nothing that has a destructor.
template <class Calls>
bool Guarded(png_structp png, const Calls& calls) {
  if (setjmp(png_jmpbuf(png))) return false;
  calls();
  return true;
}

// The result of an entry. No exception leaves the module.
template <class Body>
int Entry(const Body& body) noexcept {
  try {
    return body() ? kSucceeded : kFailed;
  } catch (...) {
    return kFailed;
  }
}

}  // namespace velmora::png

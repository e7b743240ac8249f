/*
 * Allocates memory so that failure ends in i_halt instead of a null result, except in ocr_realloc,
 * which hands null to its caller. Sizes are signed: a negative one counts as a failure, and 0 is
 * raised to 1.
 */
#include "core/tools/allocation.h"

#include <algorithm>
#include <cstdlib>

#include "core/log_control.h"

namespace velmora {

void signalapp_lowmem() {
  constexpr int kOutOfMemory = 999;
  i_halt(kOutOfMemory);
}

void* ocr_malloc(int size) {
  void* const block = ocr_realloc(nullptr, size);
  if (!block) signalapp_lowmem();
  return block;
}

void* ocr_calloc(int count, int size) {
  void* const block = count < 0 || size < 0 ? nullptr : std::calloc(std::max(count, 1), std::max(size, 1));
  if (!block) signalapp_lowmem();
  return block;
}

// Never for 0 bytes, which would free the block. Another thread may release memory between the attempts.
void* ocr_realloc(void* block, int size) {
  constexpr int kAttempts = 2;
  for (int attempt = 0; attempt < kAttempts && size >= 0; ++attempt) {
    // A failed realloc leaves the old block intact, so the second attempt can pass it again.
    if (void* const resized = std::realloc(block, std::max(size, 1))) return resized;
  }
  return nullptr;
}

void* realloc_or_reset(void* block, int size) {
  if (void* const resized = ocr_realloc(block, size)) return resized;
  global_log().log_action(0, LOG_RECORD, nullptr);
  signalapp_lowmem();
}

void ocr_free(void* block) { std::free(block); }

}  // namespace velmora

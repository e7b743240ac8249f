// C-style allocation for the tool code. Running out of memory is a fatal event of the global log.
#pragma once

namespace velmora {

void* ocr_malloc(int size);
void* ocr_calloc(int count, int size);
/// The exception: on failure it gives null, and the block stays valid.
void* ocr_realloc(void* block, int size);
void ocr_free(void* block);

inline void* malloc_or_fail(int size) { return ocr_malloc(size); }
inline void* malloc_or_reset(int size) { return ocr_malloc(size); }
void* realloc_or_reset(void* block, int size);

[[noreturn]] void signalapp_lowmem();

}  // namespace velmora

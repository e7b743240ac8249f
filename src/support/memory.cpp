#include "support/memory.h"

#include <cstdlib>

namespace velmora {

void* D_RmAlloc(size_t size) { return std::malloc(size ? size : 1); }

void* D_RmReAlloc(void* block, size_t size) { return std::realloc(block, size ? size : 1); }

void D_RmFree(void* block) { std::free(block); }

}  // namespace velmora

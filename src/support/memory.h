// The allocator of blocks that cross to a host or a module; a host releases them with kRecFree.
#pragma once

#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

namespace velmora {

// Null only when memory runs out: a request for 0 bytes gives a block too.
void* D_RmAlloc(size_t size);
void* D_RmReAlloc(void* block, size_t size);
void D_RmFree(void* block);

// For std::unique_ptr.
struct RmFree {
  void operator()(void* block) const { D_RmFree(block); }
};

// A copy of `items` followed by `zeros` zeroed elements; null when memory runs out.
template <class T>
std::remove_const_t<T>* CopyForCaller(std::span<T> items, size_t zeros = 0) {
  static_assert(std::is_trivially_copyable_v<T>);
  auto* block = static_cast<char*>(D_RmAlloc(items.size_bytes() + zeros * sizeof(T)));
  if (!block) return nullptr;
  if (!items.empty()) std::memcpy(block, items.data(), items.size_bytes());
  std::memset(block + items.size_bytes(), 0, zeros * sizeof(T));
  return reinterpret_cast<std::remove_const_t<T>*>(block);
}

// Terminated copies.
inline char* TextForCaller(std::string_view text) { return CopyForCaller(std::span(text), 1); }
inline char16_t* TextForCaller(std::u16string_view text) { return CopyForCaller(std::span(text), 1); }

}  // namespace velmora

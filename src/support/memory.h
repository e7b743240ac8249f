// The allocator of blocks that cross to a host or a module, and how the process allocator shares its heaps.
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

// Bounds the allocator's heaps at a few for each core, unless the host chose their number. The allocator gives every
// thread that allocates a heap of its own, up to eight for each core, and each heap keeps the pieces of what its
// threads freed between the blocks still in use; a threaded batch runs some seventy threads, and what their heaps kept
// grew with the number of pages that it went through. The number is fixed once the process has run more than a few
// threads that allocate, so this is called as the library starts.
void ShareHeapsBetweenThreads();

// Pages read side by side make every thread that reads keep, in its heap, the memory of the largest pictures and
// readings that it met, so what such a process holds would grow with its number of pages. From the first call on, large
// blocks get mappings of their own, given back as they are freed, unless the host chose the allocator's bounds itself;
// it is called as a batch starts and whenever a page's work begins while another page's runs.
void KeepHeapsToPagesInWork();

// Gives the memory that the threads freed back to the system once a page is read, where pages have been read side by
// side. A process that reads one page after another keeps it instead, for the next page: taking it afresh from the
// system cost that page a fault for every few kilobytes.
void ReleaseMemoryOfReadPage();

// Readies the calling thread's heap for `bytes` of small blocks that it is about to allocate, such as a dictionary's
// tables. The allocator grows the heap of a thread other than the first only by what each block needs, a page at a
// time, with a system call for each; grown here in large steps and given back at once, the heap keeps the room to grow
// into without those calls. Nothing is held when it returns.
void ReadyThreadHeapFor(size_t bytes);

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

// The recogniser's network opens a region of parallel sections for each of its layers at each step along a line: some
// three thousand for every line read. The lines are spread over the cores already, so the reader lets each region run
// on the calling thread alone; yet the OpenMP runtime still makes a team for it, and ends it with a system call that
// wakes the team's other threads, though there are none. That costs a microsecond a region, an eighth of the time
// that a line takes to read.
//
// These definitions run the sections of such a region one after another on the calling thread, in their order, as the
// runtime does with a team of one, and without a team. The recogniser finds them before the runtime's own, as it is
// loaded with this reader; a host that brought the runtime in itself keeps the runtime's, and the reading stays the
// same, only slower. No other code of the reader opens parallel sections. Sections that code loaded with the reader
// shares out inside a team of the runtime's own are handed to the runtime, which keeps their account.
#include <dlfcn.h>

#include <utility>

namespace {

// The sections of the region that this thread runs now: the next one to hand out, and how many there are.
struct Sections {
  bool open = false;
  unsigned next = 0;
  unsigned count = 0;
};

thread_local Sections current;

// The runtime's own entry point of that name, where the runtime is loaded.
template <typename Function>
Function* RuntimeEntry(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

[[gnu::visibility("default")]] void GOMP_parallel_sections(void (*body)(void*), void* data, unsigned /*threads*/,
                                                           unsigned count, unsigned /*flags*/) {
  // A region may open another inside one of its sections.
  const Sections outer = std::exchange(current, Sections{true, 1, count});
  body(data);
  current = outer;
}

// The number of the next section to run, from 1; 0 once all have been handed out.
[[gnu::visibility("default")]] unsigned GOMP_sections_next() {
  if (!current.open) {
    static const auto runtime = RuntimeEntry<unsigned()>("GOMP_sections_next");
    return runtime ? runtime() : 0;
  }
  return current.next <= current.count ? current.next++ : 0;
}

// The end of a region's sections, which with one thread waits for no other, with or without a barrier.
[[gnu::visibility("default")]] void GOMP_sections_end_nowait() {
  if (current.open) return;
  static const auto runtime = RuntimeEntry<void()>("GOMP_sections_end_nowait");
  if (runtime) runtime();
}

[[gnu::visibility("default")]] void GOMP_sections_end() {
  if (current.open) return;
  static const auto runtime = RuntimeEntry<void()>("GOMP_sections_end");
  if (runtime) runtime();
}

}  // extern "C"

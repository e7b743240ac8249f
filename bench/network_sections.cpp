// The cost of one region of parallel sections, as the recogniser's network opens some three thousand for each line:
// run by the reader on the calling thread, and by the OpenMP runtime with a team of one, in the same run.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

extern "C" {
void GOMP_parallel_sections(void (*body)(void*), void* data, unsigned threads, unsigned count, unsigned flags);
unsigned GOMP_sections_next();
void GOMP_sections_end_nowait();
}

namespace {

using Region = void (*)(void (*)(void*), void*, unsigned, unsigned, unsigned);

struct Runtime {
  Region region;
  unsigned (*next)();
  void (*end)();
};

// Four gates, as the network's recurrent layers compute them.
constexpr unsigned kSections = 4;

struct Work {
  const Runtime* runtime;
  unsigned sum = 0;
};

// What the compiler makes of a region's body: it takes sections until none is left.
void Body(void* data) {
  Work& work = *static_cast<Work*>(data);
  for (unsigned section = work.runtime->next(); section != 0; section = work.runtime->next()) work.sum += section;
  work.runtime->end();
}

void RunRegions(benchmark::State& state, const Runtime& runtime) {
  Work work{&runtime};
  for (auto _ : state) {
    runtime.region(Body, &work, kSections, kSections, 0);
    benchmark::DoNotOptimize(work.sum);
  }
}

void SectionsOnTheReadingThread(benchmark::State& state) {
  RunRegions(state, {GOMP_parallel_sections, GOMP_sections_next, GOMP_sections_end_nowait});
}
BENCHMARK(SectionsOnTheReadingThread)->Unit(benchmark::kNanosecond);

// The runtime's own entries, as a host that brought the runtime in itself would have them.
void SectionsInTheRuntimesTeamOfOne(benchmark::State& state) {
  void* library = dlopen("libgomp.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!library) return state.SkipWithError("no OpenMP runtime");
  const auto entry = [&](const char* name) { return dlsym(library, name); };
  const Runtime runtime = {reinterpret_cast<Region>(entry("GOMP_parallel_sections")),
                           reinterpret_cast<unsigned (*)()>(entry("GOMP_sections_next")),
                           reinterpret_cast<void (*)()>(entry("GOMP_sections_end_nowait"))};
  // The reader lets a line's regions have one thread, since the lines are spread over the cores.
  reinterpret_cast<void (*)(int)>(entry("omp_set_max_active_levels"))(0);
  RunRegions(state, runtime);
}
BENCHMARK(SectionsInTheRuntimesTeamOfOne)->Unit(benchmark::kNanosecond);

}  // namespace

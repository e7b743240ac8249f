/*
 * Answers questions about processors, clocks and threads through Linux calls, and supplies random
 * numbers. Both processor functions start from the set that the process may use.
 */
#include "support/system.h"

#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <random>

namespace velmora {
namespace {

// The main thread's set, since the calling thread may have been narrowed already.
cpu_set_t ProcessorsOfProcess() {
  cpu_set_t processors;
  CPU_ZERO(&processors);
  // On Linux the process id names the main thread, whereas 0 would mean the caller. If the call
  // fails, the set stays empty and RmGetnCores reports 1.
  sched_getaffinity(getpid(), sizeof processors, &processors);
  return processors;
}

int64_t Milliseconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}

}  // namespace

int RmGetnCores() {
  const cpu_set_t processors = ProcessorsOfProcess();
  return std::max(CPU_COUNT(&processors), 1);
}

bool SetThreadAffinity(uint64_t mask) {
  cpu_set_t processors = ProcessorsOfProcess();
  for (int processor = 0; processor < CPU_SETSIZE; ++processor) {
    if (!CPU_ISSET(processor, &processors)) continue;
    if (!(mask & 1)) CPU_CLR(processor, &processors);
    // The mask moves on only for processors that are in the set. With 2, 3 and 6 available, mask 5
    // keeps 2 and 6.
    mask >>= 1;
  }
  return sched_setaffinity(0, sizeof processors, &processors) == 0;
}

uint64_t CurrentThreadId() {
  static std::atomic<uint64_t> count;
  thread_local const uint64_t id = ++count;
  return id;
}

int64_t RecGetTime() { return Milliseconds(CLOCK_MONOTONIC); }

int64_t RecGetTimeCPU() { return Milliseconds(CLOCK_PROCESS_CPUTIME_ID); }

int rm_rand(int low, int high) {
  // Each thread has its own generator, so no lock is needed. `low` must not exceed `high`.
  thread_local std::minstd_rand generator(std::random_device{}());
  return std::uniform_int_distribution(low, high)(generator);
}

}  // namespace velmora

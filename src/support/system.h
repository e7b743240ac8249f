// Processors, clocks and random numbers.
#pragma once

#include <cstdint>

namespace velmora {

// The number of processors that this process may use.
int RmGetnCores();

// Keeps the calling thread to those of the process's processors whose bits are set in `mask`: bit 0 is the first that
// it may use. False, with nothing changed, when that leaves none.
bool SetThreadAffinity(uint64_t mask);

// Non-zero, and never the same for two threads.
uint64_t CurrentThreadId();

// Milliseconds on a steady clock, and of processor time used by the process.
int64_t RecGetTime();
int64_t RecGetTimeCPU();

// A random number from `low` to `high`, both included.
int rm_rand(int low, int high);

}  // namespace velmora

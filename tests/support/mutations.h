// Damaged copies of a file, for showing that a reader survives them.
#pragma once

#include <random>
#include <string>

namespace velmora::test {

// Calls `read` with `count` copies that each have a few bytes changed, and with about as many that are cut short.
template <class Read>
void ForEachDamagedCopy(const std::string& intact, size_t count, Read read) {
  for (size_t size = 0; size < intact.size(); size += intact.size() / count + 1) read(intact.substr(0, size));
  std::mt19937 random(1);
  for (size_t i = 0; i < count; ++i) {
    std::string damaged = intact;
    for (size_t changes = 1 + i % 3; changes > 0; --changes) {
      damaged[random() % damaged.size()] = static_cast<char>(i % 2 ? random() : random() % 20);
    }
    read(damaged);
  }
}

}  // namespace velmora::test

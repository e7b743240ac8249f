#pragma once

#include <algorithm>
#include <map>

namespace velmora {

// Counts the values of one attribute, to find the one that a line or word should state.
template <class Value>
class ValueTally {
 public:
  void Add(const Value& value) { ++counts_[value]; }
  bool Empty() const { return counts_.empty(); }

  // The smallest among equally frequent values. The tally must not be empty.
  const Value& MostFrequent() const {
    return std::ranges::max_element(counts_, {}, [](const auto& entry) { return entry.second; })->first;
  }

 private:
  std::map<Value, int> counts_;
};

}  // namespace velmora

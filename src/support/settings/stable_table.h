#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>

namespace velmora {

// A growing table whose elements never move, so that one thread can read it without a lock while another extends it.
// Each segment is twice as long as the one before.
template <class Element, uint32_t kFirstSegment>
class StableTable {
 public:
  constexpr StableTable() = default;
  StableTable(const StableTable&) = delete;
  StableTable& operator=(const StableTable&) = delete;
  ~StableTable() {
    for (auto& segment : segments_) delete[] segment.load();
  }

  // Null when the table has not grown that far. `index` is below 2^31.
  Element* Find(uint32_t index) const {
    const int number = SegmentOf(index);
    Element* segment = segments_[number].load(std::memory_order_acquire);
    return segment ? segment + (index - StartOf(number)) : nullptr;
  }

  Element& At(uint32_t index) {
    if (Element* element = Find(index)) return *element;
    const int number = SegmentOf(index);
    auto segment = std::make_unique<Element[]>(size_t{kFirstSegment} << number);
    Element* missing = nullptr;
    if (segments_[number].compare_exchange_strong(missing, segment.get())) (void)segment.release();
    return *Find(index);
  }

 private:
  static int SegmentOf(uint32_t index) { return std::bit_width(index / kFirstSegment + 1) - 1; }
  static uint32_t StartOf(int segment) { return kFirstSegment * ((uint32_t{1} << segment) - 1); }

  std::array<std::atomic<Element*>, 32> segments_{};
};

}  // namespace velmora

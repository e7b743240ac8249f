// Two unstable quicksorts whose order of equal items is fixed, so that results are the same with every standard
// library. Both stay within their range even when the comparison is no strict weak order.
#pragma once

#include <cstddef>
#include <iterator>
#include <utility>

#include "support/function_ref.h"

namespace velmora {

/// Sorts the items 0 to count - 1, which only the caller can reach: `compare(i, j)` is negative when item i belongs
/// before item j, and `swap(i, j)` exchanges them.
void QSort(size_t count, FunctionRef<int(size_t, size_t)> compare, FunctionRef<void(size_t, size_t)> swap);
void QSort(unsigned count, int (*compare)(unsigned, unsigned, void*), void (*swap)(unsigned, unsigned, void*),
           void* context);

/// The same over a vector, array or span: `compare(a, b)` is negative when a belongs before b.
template <class Range, class Compare>
void QSort(Range&& items, Compare compare) {
  QSort(
      std::size(items), [&](size_t i, size_t j) -> int { return compare(items[i], items[j]); },
      [&](size_t i, size_t j) { std::swap(items[i], items[j]); });
}

using RecordCompare = int (*)(const void*, const void*);

/// QSort with the arguments of qsort.
void QSortCRTCompatible(void* base, unsigned count, size_t size, RecordCompare compare);

/// The sort of the lists. It finishes short ranges by selection, and so orders equal records differently from QSort.
void q_sort(void* base, size_t count, size_t size, RecordCompare compare);

}  // namespace velmora

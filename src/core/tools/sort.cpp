#include "core/tools/sort.h"

#include <algorithm>

namespace velmora {
namespace {

// A range of items that are reached only by their indexes.
struct Items {
  size_t Size() const { return end - begin; }
  size_t begin, end;
};

struct Access {
  FunctionRef<int(size_t, size_t)> compare;
  FunctionRef<void(size_t, size_t)> swap;
};

// The parts on either side of the pivot that are still to be sorted.
using Parts = std::pair<Items, Items>;

// The pivot stays where it is and is followed when a swap moves it; items equal to it go before it.
Parts PartitionInPlace(Items items, const Access& access) {
  size_t pivot = (items.begin + items.end - 1) / 2;
  size_t i = items.begin;
  size_t j = items.end - 1;
  for (;; ++i, --j) {
    while (i < items.end && (i == pivot || access.compare(pivot, i) >= 0)) ++i;
    while (j > pivot && access.compare(pivot, j) < 0) --j;
    if (i >= j) break;
    access.swap(i, j);
    if (pivot == j) pivot = i;
  }
  if (pivot != i - 1) access.swap(pivot, i - 1);
  return {{items.begin, i - 1}, {i, items.end}};
}

void OrderPair(Items items, const Access& access) {
  const size_t first = items.begin;
  if (items.Size() == 2 && access.compare(first + 1, first) < 0) access.swap(first + 1, first);
}

// The pivot waits at the front, and both scans pass over its equals, so a run of them is done with at once.
Parts PartitionFromFront(Items items, const Access& access) {
  const size_t pivot = items.begin;
  access.swap(pivot, pivot + items.Size() / 2);
  size_t i = pivot + 1;
  size_t j = items.end - 1;
  for (;; ++i, --j) {
    while (i < items.end && access.compare(pivot, i) >= 0) ++i;
    while (j > pivot && access.compare(pivot, j) <= 0) --j;
    if (i > j) break;
    if (i != j) access.swap(i, j);
  }
  if (j != pivot) access.swap(pivot, j);
  return {{items.begin, j}, {i, items.end}};
}

void SelectionSort(Items items, const Access& access) {
  for (size_t place = items.begin; place + 1 < items.end; ++place) {
    size_t least = place;
    for (size_t i = place + 1; i < items.end; ++i) {
      if (access.compare(least, i) > 0) least = i;
    }
    if (least != place) access.swap(place, least);
  }
}

struct Method {
  size_t least_to_partition;
  Parts (*partition)(Items, const Access&);
  void (*finish)(Items, const Access&);
};
constexpr Method kPivotInPlace{3, PartitionInPlace, OrderPair};
constexpr Method kPivotAtFront{8, PartitionFromFront, SelectionSort};

// Only the smaller part is a recursive call, which keeps the depth logarithmic.
void Quicksort(Items items, const Method& method, const Access& access) {
  while (items.Size() >= method.least_to_partition) {
    auto [smaller, larger] = method.partition(items, access);
    if (smaller.Size() > larger.Size()) std::swap(smaller, larger);
    Quicksort(smaller, method, access);
    items = larger;
  }
  method.finish(items, access);
}

void SortRecords(void* base, size_t count, size_t size, RecordCompare compare, const Method& method) {
  const auto record = [&](size_t i) { return static_cast<std::byte*>(base) + i * size; };
  const auto compare_records = [&](size_t i, size_t j) { return compare(record(i), record(j)); };
  const auto swap_records = [&](size_t i, size_t j) { std::swap_ranges(record(i), record(i + 1), record(j)); };
  Quicksort({0, count}, method, {compare_records, swap_records});
}

}  // namespace

void QSort(size_t count, FunctionRef<int(size_t, size_t)> compare, FunctionRef<void(size_t, size_t)> swap) {
  Quicksort({0, count}, kPivotInPlace, {compare, swap});
}

void QSort(unsigned count, int (*compare)(unsigned, unsigned, void*), void (*swap)(unsigned, unsigned, void*),
           void* context) {
  QSort(
      count, [&](unsigned i, unsigned j) { return compare(i, j, context); },
      [&](unsigned i, unsigned j) { swap(i, j, context); });
}

void QSortCRTCompatible(void* base, unsigned count, size_t size, RecordCompare compare) {
  SortRecords(base, count, size, compare, kPivotInPlace);
}

void q_sort(void* base, size_t count, size_t size, RecordCompare compare) {
  SortRecords(base, count, size, compare, kPivotAtFront);
}

}  // namespace velmora

// The containers of the voting layer: a growable array whose growth is counted in bytes, an abstract sortable view
// with its quicksort, a sorted array that joins the two, and a sortable view over an integer array owned elsewhere.
// Running out of memory throws voteerr VOTE_NOTENOUGH_MEM and leaves the array as it was.
#pragma once

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "support/memory.h"
#include "vote/vote_error.h"

namespace velmora {

// A growable array. With a grow step of 0, the first block holds kFirstBlockBytes worth of elements and each later
// growth adds kGrowthBytes worth, so that small elements grow in large steps. Indexes are not checked.
template <class T, class ARG = const T&>
class CVArray {
 public:
  static constexpr int kFirstBlockBytes = 512;
  static constexpr int kGrowthBytes = 2048;

  explicit CVArray(int growStep = 0) : growStep_(growStep) {}
  ~CVArray() { SetSize(0); }

  CVArray(const CVArray& other) : growStep_(other.growStep_) { CopyFrom(other); }
  CVArray& operator=(const CVArray& other) {
    if (this != &other) {
      SetSize(0);
      growStep_ = other.growStep_;
      CopyFrom(other);
    }
    return *this;
  }
  CVArray(CVArray&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        count_(std::exchange(other.count_, 0)),
        capacity_(std::exchange(other.capacity_, 0)),
        growStep_(other.growStep_) {}
  CVArray& operator=(CVArray&& other) noexcept {
    if (this != &other) {
      SetSize(0);
      data_ = std::exchange(other.data_, nullptr);
      count_ = std::exchange(other.count_, 0);
      capacity_ = std::exchange(other.capacity_, 0);
      growStep_ = other.growStep_;
    }
    return *this;
  }

  int GetSize() const { return count_; }
  int GetCount() const { return count_; }
  bool IsEmpty() const { return count_ == 0; }
  int GetCapacity() const { return capacity_; }
  int GetGrowStep() const { return growStep_; }
  void SetGrowStep(int step) { growStep_ = step; }

  T* GetData() { return data_; }
  const T* GetData() const { return data_; }
  T& operator[](int index) { return data_[index]; }
  const T& operator[](int index) const { return data_[index]; }
  T& ElementAt(int index) { return data_[index]; }
  const T& ElementAt(int index) const { return data_[index]; }
  T& Last() { return data_[count_ - 1]; }
  const T& Last() const { return data_[count_ - 1]; }
  T* begin() { return data_; }
  T* end() { return data_ + count_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + count_; }

  // Makes the count n. New slots hold default elements; dropped ones are destroyed; 0 or less frees the block.
  void SetSize(int n) {
    if (n <= 0) {
      DestroyRange(0, count_);
      D_RmFree(data_);
      data_ = nullptr;
      count_ = capacity_ = 0;
      return;
    }
    if (n > capacity_) {
      const int step = growStep_ > 0 ? growStep_ : DefaultCount(data_ ? kGrowthBytes : kFirstBlockBytes);
      Reserve(std::max(n, data_ ? capacity_ + step : step));
    }
    if (n < count_) DestroyRange(n, count_);
    for (int i = count_; i < n; ++i) new (data_ + i) T();
    count_ = n;
  }
  void RemoveAll() { SetSize(0); }

  // Appends a copy and returns its index.
  int Add(ARG element) {
    InsertAt(count_, element, 1);
    return count_ - 1;
  }

  // Inserts n copies of the element before index; past the end, the slots between fill with default elements.
  void InsertAt(int index, ARG element, int n = 1) {
    if (n <= 0) return;
    if (index >= count_) {
      // The element may live in this array, which may move: copy it first.
      T copy(element);
      const int old = count_;
      SetSize(index + n);
      for (int i = std::max(old, index); i < index + n; ++i) data_[i] = copy;
      return;
    }
    T copy(element);
    const int old = count_;
    SetSize(count_ + n);
    for (int i = old - 1; i >= index; --i) data_[i + n] = std::move(data_[i]);
    for (int i = index; i < index + n; ++i) data_[i] = copy;
  }

  // Removes n elements from index on (clipped to the array).
  void RemoveAt(int index, int n = 1) {
    if (index < 0 || n <= 0 || index >= count_) return;
    n = std::min(n, count_ - index);
    for (int i = index; i + n < count_; ++i) data_[i] = std::move(data_[i + n]);
    SetSize(count_ - n);
  }

 private:
  static int DefaultCount(int bytes) { return std::max(1, bytes / static_cast<int>(sizeof(T))); }

  void Reserve(int capacity) {
    T* block = nullptr;
    if constexpr (std::is_trivially_copyable_v<T>) {
      block = static_cast<T*>(D_RmReAlloc(data_, static_cast<size_t>(capacity) * sizeof(T)));
      if (!block) ThrowVoteErr(VOTE_NOTENOUGH_MEM);
    } else {
      block = static_cast<T*>(D_RmAlloc(static_cast<size_t>(capacity) * sizeof(T)));
      if (!block) ThrowVoteErr(VOTE_NOTENOUGH_MEM);
      for (int i = 0; i < count_; ++i) {
        new (block + i) T(std::move(data_[i]));
        data_[i].~T();
      }
      D_RmFree(data_);
    }
    data_ = block;
    capacity_ = capacity;
  }

  void DestroyRange(int from, int to) {
    if constexpr (!std::is_trivially_destructible_v<T>)
      for (int i = from; i < to; ++i) data_[i].~T();
  }

  void CopyFrom(const CVArray& other) {
    if (other.count_ == 0) return;
    Reserve(other.count_);
    for (int i = 0; i < other.count_; ++i) new (data_ + i) T(other.data_[i]);
    count_ = other.count_;
  }

  T* data_ = nullptr;
  int count_ = 0;
  int capacity_ = 0;
  int growStep_ = 0;
};

// An abstract sortable and searchable sequence of elements with keys.
template <class T, class Key>
class CSSPrimitive {
 public:
  virtual ~CSSPrimitive() = default;

  virtual int Compare(Key a, Key b) const = 0;
  virtual T* GetAt(int index) = 0;
  virtual Key GetCompare(const T& element) const = 0;
  virtual void Swap(int i, int j) { std::swap(*GetAt(i), *GetAt(j)); }

  // Sorts the elements lo..hi (both included) ascending. Short ranges of at most `threshold` + 1 elements are
  // finished by selection of maxima, or, for a threshold below 2, by one exchange.
  void Sort(int lo, int hi, int threshold = 1) {
    while (hi - lo > threshold) {
      Key pivot = GetCompare(*GetAt((lo + hi) / 2));
      int i = lo;
      int j = hi;
      while (true) {
        while (Compare(GetCompare(*GetAt(i)), pivot) < 0) ++i;
        while (Compare(GetCompare(*GetAt(j)), pivot) > 0) --j;
        if (i < j) {
          Swap(i, j);
          ++i;
          --j;
          if (i <= j) continue;
          break;
        }
        if (i == j) {
          j = i - 1;
          ++i;
        }
        break;
      }
      if (j > lo) Sort(lo, j, threshold);
      lo = i;
      if (lo >= hi) return;
    }
    SortShortRange(lo, hi, threshold);
  }

 protected:
  // The binary search of the sorted arrays: true with *index at an equal element, else false with *index where the
  // key would be inserted.
  bool Search(Key key, int count, int* index) {
    int lo = 0;
    int hi = count - 1;
    if (count <= 0) {
      *index = 0;
      return false;
    }
    while (true) {
      const int mid = (lo + hi) / 2;
      const int c = Compare(key, GetCompare(*GetAt(mid)));
      if (c == 0) {
        *index = mid;
        return true;
      }
      if (c > 0) {
        lo = mid + 1;
        if (hi <= mid) break;
      } else {
        if (mid <= lo) break;
        hi = mid - 1;
      }
    }
    *index = lo;
    return false;
  }

 private:
  void SortShortRange(int lo, int hi, int threshold) {
    if (hi <= lo) return;
    if (threshold < 2) {
      if (Compare(GetCompare(*GetAt(hi)), GetCompare(*GetAt(lo))) < 0) Swap(lo, hi);
      return;
    }
    for (int last = hi; last > lo; --last) {
      // The first of the greatest keys before the last slot, when it is greater than the last one's.
      int best = last;
      for (int k = lo; k < last; ++k)
        if (Compare(GetCompare(*GetAt(k)), GetCompare(*GetAt(best))) > 0) best = k;
      if (best != last) Swap(best, last);
    }
  }
};

// A sorted array: ascending in Compare of the elements' keys.
template <class T, class ARG, class Key>
class CSSVArray : public CSSPrimitive<T, Key>, public CVArray<T, ARG> {
 public:
  explicit CSSVArray(int growStep = 0) : CVArray<T, ARG>(growStep) {}

  T* GetAt(int index) override { return this->GetData() + index; }

  // The index of an element whose key compares equal, or -1.
  int Find(Key key) {
    int index = 0;
    return this->Search(key, this->GetCount(), &index) ? index : -1;
  }

  // Sorted insertion; an element whose key equals one already there goes before it. Returns its index.
  int Insert(ARG element) {
    int index = 0;
    this->Search(this->GetCompare(element), this->GetCount(), &index);
    this->InsertAt(index, element, 1);
    return index;
  }

  void SortAll() {
    if (this->GetCount() > 1) this->Sort(0, this->GetCount() - 1, 1);
  }
};

// A sortable view over an array that some other object owns; it owns nothing.
template <class DATA, class T, class Key>
class CSSData : public CSSPrimitive<T, Key> {
 public:
  explicit CSSData(DATA& data) : data_(data) {}

 protected:
  DATA& data_;
};

// Sorts an integer array ascending in place.
class CVSortInt : public CSSData<CVArray<int, int>, int, int> {
 public:
  explicit CVSortInt(CVArray<int, int>& array) : CSSData(array) {}

  int Compare(int a, int b) const override { return a < b ? -1 : a > b ? 1 : 0; }
  int* GetAt(int index) override { return data_.GetData() + index; }
  int GetCompare(const int& element) const override { return element; }
  void Swap(int i, int j) override { std::swap(data_[i], data_[j]); }

  void SortAll() {
    if (data_.GetCount() > 1) Sort(0, data_.GetCount() - 1, 1);
  }
};

}  // namespace velmora

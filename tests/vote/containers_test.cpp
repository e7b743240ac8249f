// The containers of the voting layer against the standard library's as a naive model.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "vote/containers/vote_array.h"

namespace velmora {
namespace {

template <class T, class ARG>
std::vector<T> Contents(const CVArray<T, ARG>& array) {
  return {array.begin(), array.end()};
}

// Random edits of an array of strings, which are not trivially copyable, with every kind of grow step; an element of
// the array itself is inserted too, so that a growth that moves the block must not lose it.
TEST(VoteContainers, AnArrayEditsLikeAVector) {
  std::mt19937 random(7);
  for (const int grow_step : {0, 1, 3}) {
    CVArray<std::string> array(grow_step);
    std::vector<std::string> model;
    for (int round = 0; round < 2000; ++round) {
      const std::string text = "s" + std::to_string(random() % 1000);
      const int size = static_cast<int>(model.size());
      switch (random() % 6) {
        case 0:
          array.Add(text);
          model.push_back(text);
          break;
        case 1: {
          const int at = static_cast<int>(random() % (size + 3)), n = static_cast<int>(random() % 3);
          if (n > 0 && at > size) model.resize(at);
          model.insert(model.begin() + std::min(at, static_cast<int>(model.size())), n, text);
          array.InsertAt(at, text, n);
          break;
        }
        case 2:
          if (size > 0) {
            const int from = static_cast<int>(random() % size);
            const std::string copy = model[from];
            array.InsertAt(0, array[from], 2);
            model.insert(model.begin(), 2, copy);
          }
          break;
        case 3: {
          const int at = static_cast<int>(random() % (size + 2)) - 1, n = static_cast<int>(random() % 4);
          array.RemoveAt(at, n);
          if (at >= 0 && at < size && n > 0) model.erase(model.begin() + at, model.begin() + std::min(size, at + n));
          break;
        }
        case 4: {
          const int n = size > 60 ? static_cast<int>(random() % 20) : size + static_cast<int>(random() % 3);
          array.SetSize(n);
          model.resize(std::max(n, 0));
          break;
        }
        default: {
          const CVArray<std::string> copy = array;
          array = copy;
        }
      }
      ASSERT_EQ(Contents(array), model) << "round " << round << ", grow step " << grow_step;
      ASSERT_GE(array.GetCapacity(), array.GetCount());
    }
  }
}

struct Keyed {
  int key = 0;
  int order = 0;  // when it was inserted
};

class SortedKeys : public CSSVArray<Keyed, const Keyed&, int> {
 public:
  int Compare(int a, int b) const override { return a < b ? -1 : a > b ? 1 : 0; }
  int GetCompare(const Keyed& element) const override { return element.key; }
};

// Sorted insertion keeps the keys in order and puts the element where it says, and the search finds every key that
// is there.
TEST(VoteContainers, ASortedArrayInsertsAndFindsLikeABinarySearch) {
  std::mt19937 random(11);
  SortedKeys sorted;
  std::vector<int> model;
  for (int order = 0; order < 500; ++order) {
    const Keyed element{static_cast<int>(random() % 60), order};
    model.insert(std::ranges::upper_bound(model, element.key), element.key);
    const int index = sorted.Insert(element);
    ASSERT_EQ(sorted[index].order, order);
    ASSERT_TRUE(std::ranges::is_sorted(sorted, {}, &Keyed::key));
  }
  std::vector<int> keys;
  for (const Keyed& element : sorted) keys.push_back(element.key);
  EXPECT_EQ(keys, model);
  for (int key = -1; key <= 61; ++key) {
    const int found = sorted.Find(key);
    EXPECT_EQ(found >= 0, std::ranges::binary_search(model, key)) << key;
    if (found >= 0) {
      EXPECT_EQ(sorted[found].key, key);
    }
  }
}

// The quicksort, with the short ranges finished by one exchange or by selection, sorts like std::sort.
TEST(VoteContainers, TheQuicksortSortsLikeTheStandardOne) {
  std::mt19937 random(13);
  for (const int threshold : {1, 2, 5}) {
    for (int round = 0; round < 200; ++round) {
      CVArray<int, int> array;
      std::vector<int> model;
      const int size = static_cast<int>(random() % 40);
      const int range = 1 + static_cast<int>(random() % 50);
      for (int i = 0; i < size; ++i) {
        const int value = static_cast<int>(random() % range) - range / 2;
        array.Add(value);
        model.push_back(value);
      }
      CVSortInt sorter(array);
      if (size > 1) sorter.Sort(0, size - 1, threshold);
      std::ranges::sort(model);
      ASSERT_EQ(Contents(array), model) << "threshold " << threshold << ", round " << round;
    }
  }
}

}  // namespace
}  // namespace velmora

/*
 * Keeps the partners of all objects in one shared list, with each entry holding only the offset
 * where its partners start. An object's partners end where the next entry begins, so the newest
 * object can be read only once a following entry is written. Alloc comes first, then OpenEntry
 * with AppendToCurr or InsertInCurr for each object, or Append for whole blocks, and Close at the
 * end.
 */
#include "vote/align/sync_array.h"

#include <algorithm>

#include "support/memory.h"
#include "vote/results/vote_result.h"
#include "vote/vote_error.h"

namespace velmora {

namespace {

// Small arrays grow their list by a fixed step, larger ones by half their size.
constexpr int kSmallArray = 32;
constexpr int kSmallListGrowth = 16;

}  // namespace

CVSyncArray::~CVSyncArray() {
  D_RmFree(entries_);
  D_RmFree(list_);
}

// The two extra entries are the closing ones, and the extra list element holds the count that
// Close stores. For n = 10 that makes 12 entries and 16 list elements with a capacity of 15. A
// negative n counts as 0.
void CVSyncArray::Alloc(int n) {
  n = n < 0 ? 0 : n;
  auto* entries = static_cast<HASH*>(D_RmAlloc((static_cast<size_t>(n) + 2) * sizeof(HASH)));
  auto* list = static_cast<int*>(D_RmAlloc((static_cast<size_t>(n) + n / 2 + 1) * sizeof(int)));
  if (!entries || !list) {
    // The blocks of a failed allocation are never used: the array stays as it was.
    D_RmFree(entries);
    D_RmFree(list);
    ThrowVoteErr(VOTE_NOTENOUGH_MEM);
  }
  D_RmFree(entries_);
  D_RmFree(list_);
  std::fill(entries, entries + n + 2, HASH{});
  entries_ = entries;
  list_ = list;
  size_ = n;
  used_ = 0;
  listCapacity_ = n + n / 2;
  listLength_ = 0;
  run_ = 0;
}

// The step follows the number of objects, not the length of the list: 40 objects add 20 places
// each time.
void CVSyncArray::Grow() { EnsureList(size_ < kSmallArray ? kSmallListGrowth : size_ / 2); }

void CVSyncArray::EnsureList(int extra) {
  // One element more than the capacity holds the other result's count after the list.
  const int capacity = listCapacity_ + (extra > 0 ? extra : 1);
  // The result goes to a local first, so a failure leaves list_ and its capacity as they were.
  auto* list = static_cast<int*>(D_RmReAlloc(list_, (static_cast<size_t>(capacity) + 1) * sizeof(int)));
  if (!list) ThrowVoteErr(VOTE_NOTENOUGH_MEM);
  list_ = list;
  listCapacity_ = capacity;
}

void CVSyncArray::OpenEntry() {
  entries_[used_].first = listLength_;
  entries_[used_].flags = 0;
  ++used_;
  run_ = 0;
}

void CVSyncArray::AppendToCurr(int item) {
  if (listLength_ >= listCapacity_) Grow();
  list_[listLength_++] = item;
  ++run_;
}

// Shifts larger edges up by one place until the new item fits. With edges 10, 20, 20, 35 and key
// 20 only the 35 moves. The list holds positions in res, so res must be the other result.
void CVSyncArray::InsertInCurr(int item, unsigned key, const CVoteRes* res) {
  if (listLength_ >= listCapacity_) Grow();
  const int open = used_ > 0 ? entries_[used_ - 1].first : 0;
  int at = listLength_;
  while (at > open && static_cast<unsigned>(res->GetObj(list_[at - 1]).Left()) > key) {
    list_[at] = list_[at - 1];
    --at;
  }
  list_[at] = item;
  ++listLength_;
  ++run_;
}

int CVSyncArray::IsItemInArr(int i, int item) const {
  const int from = entries_[i].first;
  const int to = entries_[i + 1].first;
  for (int k = from; k < to; ++k)
    if (list_[k] == item) return k - from;
  return -1;
}

void CVSyncArray::Append(const CVSyncArray& src, int from, int n, int add) {
  if (n <= 0) return;
  const int srcFirst = src.entries_[from].first;
  const int srcEnd = src.entries_[from + n].first;
  const int items = srcEnd - srcFirst;
  // Checked before anything is written; the limit includes the two closing entries.
  if (used_ + n > size_ + 2) ThrowVoteErr(VOTE_ARRAYINDEX_INVALID);
  if (listLength_ + items > listCapacity_) EnsureList(listLength_ + items - listCapacity_);
  // Turns offsets in src's list into offsets here: with 7 items present and srcFirst 20, an entry
  // starting at 24 now starts at 11.
  const int shift = listLength_ - srcFirst;
  for (int k = 0; k < n; ++k) {
    entries_[used_ + k].first = src.entries_[from + k].first + shift;
    entries_[used_ + k].flags = src.entries_[from + k].flags;
  }
  used_ += n;
  for (int k = 0; k < items; ++k) list_[listLength_ + k] = src.list_[srcFirst + k] + add;
  listLength_ += items;
  run_ = 0;
}

// The used count stays, so the next OpenEntry writes the same offset into this entry again.
void CVSyncArray::CloseOpen() {
  entries_[used_].first = listLength_;
  run_ = 0;
}

void CVSyncArray::Close(int count, int otherCount) {
  for (int i = used_; i <= count; ++i) {
    entries_[i].first = listLength_;
    entries_[i].flags = 0;
  }
  used_ = count;
  entries_[count + 1].first = entries_[count].first;
  entries_[count + 1].flags = 0;
  if (listLength_ >= listCapacity_) Grow();
  // Lies past the counted list, so a later append overwrites it. Until then FirstPartner gives
  // otherCount for objects without links after the last linked one.
  list_[listLength_] = otherCount;
}

}  // namespace velmora

// The link store of one result in a synchronisation: an entry per object and the list of its partners, the
// positions of the objects of the other result that lie at the same place.
#pragma once

#include <cstdint>
#include <span>

namespace velmora {

class CVoteRes;

// One object's links: where its partners begin in the list (they end where the next object's begin) and its
// difference kinds (differin_t).
struct HASH {
  int first = 0;
  uint32_t flags = 0;
};
static_assert(sizeof(HASH) == 8);

// Failed growth throws voteerr VOTE_NOTENOUGH_MEM and keeps the old blocks.
class CVSyncArray {
 public:
  CVSyncArray() = default;
  ~CVSyncArray();
  CVSyncArray(const CVSyncArray&) = delete;
  CVSyncArray& operator=(const CVSyncArray&) = delete;

  // Frees the old blocks; room for n + 2 entries and a list of n + n / 2 partners.
  void Alloc(int n);
  // The list grows by 16 for small arrays, else by half the size.
  void Grow();

  // Opens the links of the next object: an entry whose first is the list length and whose flags are 0.
  void OpenEntry();
  // Appends to the open object's partners.
  void AppendToCurr(int item);
  // Inserts into the open object's partners in ascending order of their left edges in res (key is the new item's);
  // an item whose edge equals earlier ones goes after them.
  void InsertInCurr(int item, unsigned key, const CVoteRes* res);
  // The position of item among object i's partners, -1 when it is not one.
  int IsItemInArr(int i, int item) const;
  // Appends src's entries [from, from + n) and their partners, each moved by add.
  void Append(const CVSyncArray& src, int from, int n, int add);
  // Gives every object from the used count up to `count` an entry without links, closes the list with a second
  // closing entry, and stores `otherCount` after the list's last element.
  void Close(int count, int otherCount);
  // Closes the open object: the entry at the used count starts at the list length.
  void CloseOpen();

  // ---- Reading ----

  int GetSize() const { return size_; }
  int GetUsed() const { return used_; }
  int GetListLength() const { return listLength_; }
  int GetRun() const { return run_; }
  HASH* Entries() { return entries_; }
  const HASH* Entries() const { return entries_; }
  const int* List() const { return list_; }
  int* List() { return list_; }
  HASH& Entry(int i) { return entries_[i]; }
  const HASH& Entry(int i) const { return entries_[i]; }
  uint32_t Flags(int i) const { return entries_[i].flags; }
  bool Has(int i, uint32_t kinds) const { return (entries_[i].flags & kinds) != 0; }
  void Mark(int i, uint32_t kinds) { entries_[i].flags |= kinds; }
  void Clear(int i, uint32_t kinds) { entries_[i].flags &= ~kinds; }
  int PartnerCount(int i) const { return entries_[i + 1].first - entries_[i].first; }
  bool HasPartners(int i) const { return PartnerCount(i) > 0; }
  int FirstPartner(int i) const { return list_[entries_[i].first]; }
  int LastPartner(int i) const { return list_[entries_[i + 1].first - 1]; }
  std::span<const int> Partners(int i) const {
    return {list_ + entries_[i].first, static_cast<size_t>(PartnerCount(i))};
  }

 private:
  void EnsureList(int extra);

  HASH* entries_ = nullptr;
  int* list_ = nullptr;
  int size_ = 0;
  int used_ = 0;
  int listCapacity_ = 0;
  int listLength_ = 0;
  int run_ = 0;
};

}  // namespace velmora

/*
 * Keeps a small table of synchronisations, the most recently used first, and builds one when a
 * requested pair is not there. The filled slots always stand together at the front, and the loops
 * rely on this by stopping at the first empty one. The table owns what it holds: a pointer from
 * getSynch stays valid only until that entry is pushed out, replaced or deleted, while unlinkSynch
 * hands ownership back to the caller.
 */
#include "vote/align/synch_manager.h"

#include <algorithm>
#include <memory>

#include "vote/align/merge_views.h"
#include "vote/align/vote_sync.h"
#include "vote/results/vote_result.h"

namespace velmora {

CVSynchManager::~CVSynchManager() {
  for (CVoteSync*& slot : slots_) {
    delete slot;
    slot = nullptr;
  }
}

// The order of the pair does not count, so getSynch(a, b) may return a synchronisation whose A is
// b.
bool CVSynchManager::SamePair(const CVoteSync& sync, const CVoteRes* a, const CVoteRes* b) {
  return (sync.GetA() == a && sync.GetB() == b) || (sync.GetA() == b && sync.GetB() == a);
}

// A synchronisation with a test other than these two matches every mode.
bool CVSynchManager::ModeMatches(const CVoteSync& sync, int mode) {
  const OverlapTest test = sync.GetOverlapTest();
  if (mode == kOverlapped) return test != &CVoteSync::is_half_area_overlapped;
  if (mode == kHalfArea) return test != &CVoteSync::is_overlapped;
  return test != &CVoteSync::is_half_area_overlapped && test != &CVoteSync::is_overlapped;
}

int CVSynchManager::GetUsedSlots() const {
  int used = 0;
  while (used < kSlots && slots_[used]) ++used;
  return used;
}

// Overwrites slot k, so it must be empty, already deleted or hold sync itself. With X, Y, Z and k
// = 2 for Z the table becomes Z, X, Y.
void CVSynchManager::PutFirst(int k, CVoteSync* sync) {
  for (int i = k; i > 0; --i) slots_[i] = slots_[i - 1];
  slots_[0] = sync;
}

CVoteSync* CVSynchManager::getSynch(const CVoteRes* a, const CVoteRes* b, int mode) {
  int k = 0;
  for (; k < kSlots && slots_[k]; ++k) {
    CVoteSync* sync = slots_[k];
    if (SamePair(*sync, a, b) && ModeMatches(*sync, mode)) {
      PutFirst(k, sync);
      return sync;
    }
  }
  // The least recently used entry goes before the new one is built. If building throws, the table
  // is one shorter but still has no gap.
  if (k == kSlots) {
    delete slots_[kSlots - 1];
    slots_[kSlots - 1] = nullptr;
    k = kSlots - 1;
  }
  auto made = std::make_unique<CVoteSync>();
  made->SetOverlapTest(mode == kOverlapped ? &CVoteSync::is_overlapped : &CVoteSync::is_half_area_overlapped);
  made->Syncronize(a, b);
  // The order is fixed: mergeVRes needs the object kinds, and mergeWRes needs the regions that
  // mergeVRes marks.
  made->DifferFrom(0, a->GetCount(), 0, b->GetCount());
  CGetVSync::mergeVRes(made.get());
  CGetWSync::mergeWRes(made.get());
  // Only a synchronisation that was made whole enters the table.
  CVoteSync* sync = made.release();
  PutFirst(k, sync);
  return sync;
}

// Unlike getSynch, this neither builds anything nor changes the order of the slots.
bool CVSynchManager::isSynch(const CVoteRes* a, const CVoteRes* b, int mode) const {
  for (int k = 0; k < kSlots && slots_[k]; ++k)
    if (SamePair(*slots_[k], a, b) && ModeMatches(*slots_[k], mode)) return true;
  return false;
}

// The table takes ownership of sync, which is why the const is cast away.
void CVSynchManager::linkSynch(const CVoteSync* constSync) {
  auto* sync = const_cast<CVoteSync*>(constSync);
  for (int k = 0; k < kSlots - 1; ++k) {
    CVoteSync* slot = slots_[k];
    if (!slot) {
      PutFirst(k, sync);
      return;
    }
    // Must come before the pair test below, where sync would match itself and be deleted while
    // still in use.
    if (slot == sync) {
      PutFirst(k, sync);
      return;
    }
    if (SamePair(*slot, sync->GetA(), sync->GetB()) && slot->GetOverlapTest() == sync->GetOverlapTest()) {
      delete slot;
      PutFirst(k, sync);
      return;
    }
  }
  // The last slot makes room, unless it holds this very synchronisation.
  if (slots_[kSlots - 1] != sync) delete slots_[kSlots - 1];
  slots_[kSlots - 1] = nullptr;
  PutFirst(kSlots - 1, sync);
}

CVoteSync* CVSynchManager::unlinkSynch(const CVoteSync* sync) {
  for (int k = 0; k < kSlots && slots_[k]; ++k) {
    if (slots_[k] != sync) continue;
    CVoteSync* found = slots_[k];
    for (int i = k; i + 1 < kSlots; ++i) slots_[i] = slots_[i + 1];
    slots_[kSlots - 1] = nullptr;
    return found;
  }
  return nullptr;
}

void CVSynchManager::deleteSynch(const CVoteRes* res) {
  int k = 0;
  while (k < kSlots && slots_[k]) {
    // After a removal k stays, because the next entry has moved into this slot.
    if (slots_[k]->GetA() == res || slots_[k]->GetB() == res) {
      delete slots_[k];
      for (int i = k; i + 1 < kSlots; ++i) slots_[i] = slots_[i + 1];
      slots_[kSlots - 1] = nullptr;
    } else {
      ++k;
    }
  }
}

// Uses the most recently used entry for the pair, whatever its overlap test, and does nothing when
// there is none.
void CVSynchManager::associate(CVoteRes* a, CVoteRes* b) {
  for (int k = 0; k < kSlots && slots_[k]; ++k) {
    if (!SamePair(*slots_[k], a, b)) continue;
    assoc_letters(a, *slots_[k]);
    assoc_letters(b, *slots_[k]);
    return;
  }
}

// Gives an object that lacks one of its two readings the text of its partners in the other result.
void CVSynchManager::assoc_letters(CVoteRes* res, const CVoteSync& sync) {
  const CVoteRes* other = nullptr;
  const CVSyncArray& own = *sync.GetArray(res, &other);
  const CVSyncArray& theirs = *sync.GetArray(other, nullptr);
  for (int i = res->GetCount() - 1; i >= 0; --i) {
    CVoteObj& obj = res->GetObj(i);
    if (obj.HasReading(0) && obj.HasReading(1)) continue;
    const int slot = obj.HasReading(0) ? 1 : 0;
    const int n = own.PartnerCount(i);
    if (n < 1) continue;
    const int first = own.FirstPartner(i);
    const int last = own.LastPartner(i);
    // The partners must be neighbours without a gap: 4, 5, 6 pass as 6 - 4 + 1 = 3, but 4 and 6
    // span 3 places for 2 partners and are skipped.
    if (last - first + 1 != n) continue;
    // Each partner may link back to this object alone; otherwise shared text would be given to
    // several objects.
    bool onlyMine = true;
    for (int p = first; p <= last && onlyMine; ++p)
      for (const int back : theirs.Partners(p)) onlyMine = onlyMine && back == i;
    if (!onlyMine) continue;
    const std::u16string_view mine = res->GetObjText(i);
    const std::u16string_view theirsText = other->GetRunText(first, first + n);
    // Equal text would add no second reading.
    if (mine == theirsText) continue;
    obj.SetReading(slot, theirsText, static_cast<int>(std::max(mine.size(), theirsText.size())));
  }
}

}  // namespace velmora

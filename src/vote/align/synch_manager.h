// The synchronisations of one vote, kept in a small most-recently-used table: the first request for a pair of
// results makes and marks its synchronisation, later requests hand out the same one. The registry owns what it
// holds. A synchronisation found for (A, B) may have been made for (B, A): read its GetA() and GetB(). After a
// result has been edited its synchronisations are stale; the editor deletes or replaces them before asking again.
#pragma once

#include <array>

namespace velmora {

class CVoteRes;
class CVoteSync;

class CVSynchManager {
 public:
  static constexpr int kSlots = 8;

  // Which overlap test a synchronisation uses.
  enum Mode { kHalfArea = 0, kOverlapped = 1 };

  CVSynchManager() = default;
  ~CVSynchManager();
  CVSynchManager(const CVSynchManager&) = delete;
  CVSynchManager& operator=(const CVSynchManager&) = delete;

  // The synchronisation of the pair for the mode, made on demand; a mode other than 0 and 1 makes a new one each
  // time. Errors while making it pass through.
  CVoteSync* getSynch(const CVoteRes* a, const CVoteRes* b, int mode);
  bool isSynch(const CVoteRes* a, const CVoteRes* b, int mode) const;
  // Registers a synchronisation made elsewhere as the most recent one; the registry takes it over.
  void linkSynch(const CVoteSync* sync);
  // Takes sync out of the table without destroying it; null when it is not registered.
  CVoteSync* unlinkSynch(const CVoteSync* sync);
  // Destroys every synchronisation of res.
  void deleteSynch(const CVoteRes* res);
  // Writes into both results the text that the other reads at the same place.
  void associate(CVoteRes* a, CVoteRes* b);
  void assoc_letters(CVoteRes* res, const CVoteSync& sync);

  int GetUsedSlots() const;
  const CVoteSync* GetSlot(int i) const { return slots_[i]; }

 private:
  static bool SamePair(const CVoteSync& sync, const CVoteRes* a, const CVoteRes* b);
  static bool ModeMatches(const CVoteSync& sync, int mode);
  // Moves slots [0, k) down one and puts sync in slot 0.
  void PutFirst(int k, CVoteSync* sync);

  std::array<CVoteSync*, kSlots> slots_{};
};

}  // namespace velmora

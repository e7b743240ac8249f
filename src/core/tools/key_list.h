// Elements that the caller owns, grouped by a 64-bit key. Keys are ordered by their lowest byte, then by the next and
// so on; the elements of one key keep the order in which they came.
#pragma once

#include <cstdint>
#include <map>

namespace velmora {

struct KEYLIST_PTR {
  KEYLIST_PTR* next = nullptr;
  KEYLIST_PTR* previous = nullptr;
};

class KEYLIST {
 public:
  KEYLIST() = default;
  KEYLIST(const KEYLIST&) = delete;
  KEYLIST& operator=(const KEYLIST&) = delete;
  /// Elements that are still in the list are reported to the global log.
  ~KEYLIST();

  int64_t size() const { return count_; }
  void add(uint64_t key, KEYLIST_PTR* element);
  /// Links `element` behind `existing`; nothing happens unless that is one of the key's elements.
  void insert_after(uint64_t key, KEYLIST_PTR* element, KEYLIST_PTR* existing);

 private:
  friend class KEYLIST_ITERATOR;

  struct Chain {
    /// Null unless it is in the chain.
    KEYLIST_PTR* find(const KEYLIST_PTR* element) const;
    void link_after(KEYLIST_PTR* place, KEYLIST_PTR* element);
    void unlink(KEYLIST_PTR* element);

    KEYLIST_PTR* first = nullptr;
    KEYLIST_PTR* last = nullptr;
  };
  struct LowByteFirst {
    bool operator()(uint64_t a, uint64_t b) const { return __builtin_bswap64(a) < __builtin_bswap64(b); }
  };
  using Chains = std::map<uint64_t, Chain, LowByteFirst>;

  Chains chains_;
  int64_t count_ = 0;
};

/// Off either end the current element is null, and only begin and set_at move the iterator again.
class KEYLIST_ITERATOR {
 public:
  explicit KEYLIST_ITERATOR(KEYLIST& list) : list_(&list) { begin(); }

  KEYLIST_PTR* operator*() const { return current_; }
  /// Of the current element, which must exist.
  uint64_t key() const { return chain_->first; }

  void begin() { enter(list_->chains_.begin()); }
  void set_at(uint64_t key) { enter(list_->chains_.find(key)); }
  void set_at(uint64_t key, const KEYLIST_PTR* element);

  void next();
  void prev();
  /// To the first element of the following or the preceding key.
  void keynext();
  void keyprev();

  /// Unlinks and returns the current element, and moves on as next would.
  KEYLIST_PTR* remove();

 private:
  void enter(KEYLIST::Chains::iterator chain);

  KEYLIST* list_;
  KEYLIST::Chains::iterator chain_;
  KEYLIST_PTR* current_ = nullptr;
};

}  // namespace velmora

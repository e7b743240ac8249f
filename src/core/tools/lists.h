// Intrusive lists: rings through an anchor, over elements that the caller owns and that derive from the link type.
//
// Linking an element that is still in a list is a fatal event of the global log; asking a singly linked iterator for
// what is not there is a recorded event, and gives null. A comparison receives the addresses of two element pointers.
#pragma once

#include "core/tools/sort.h"

namespace velmora {

/// The code of the fatal event.
inline constexpr int kListMisuseEvent = 901;

struct SLIST_PTR {
  SLIST_PTR* next = nullptr;
};

class SLIST {
 public:
  SLIST() = default;
  SLIST(const SLIST&) = delete;
  SLIST& operator=(const SLIST&) = delete;

  bool empty() const { return last_ == &anchor_; }
  int size() const;
  SLIST_PTR* front() const { return empty() ? nullptr : anchor_.next; }
  SLIST_PTR* back() const { return empty() ? nullptr : last_; }
  bool is_element(const SLIST_PTR* element) const;
  void sort(RecordCompare compare);

 private:
  friend class SLIST_ITERATOR;

  /// Moves a chain of elements, or all those of another list, behind `place`.
  void link_after(SLIST_PTR* place, SLIST_PTR* first, SLIST_PTR* last);
  void splice_after(SLIST_PTR* place, SLIST& other);
  void forget_elements();

  SLIST_PTR anchor_{&anchor_};
  SLIST_PTR* last_ = &anchor_;
};

class SLIST_ITERATOR {
 public:
  SLIST_ITERATOR() = default;
  explicit SLIST_ITERATOR(SLIST& list) : list_(&list) { begin(); }
  SLIST_ITERATOR& operator=(SLIST& list) { return *this = SLIST_ITERATOR(list); }

  void begin() { previous_ = &list_->anchor_; }
  void end() { previous_ = list_->last_; }
  /// From the end it goes round to the first element.
  void next() { previous_ = current(); }
  bool at_end() const { return current() == &list_->anchor_; }

  SLIST_PTR* operator*() const;
  /// The element that many steps ahead, or the previous one for -1; null where that is the end.
  SLIST_PTR* operator[](int steps) const;

  /// These link an element before or after the current one; insert and append make it current.
  void insert(SLIST_PTR* element);
  void insert_before(SLIST_PTR* element);
  void append(SLIST_PTR* element);
  void append_after(SLIST_PTR* element);
  void append_at_end(SLIST_PTR* element);
  /// These move all of another list's elements before or after the current one.
  void insert_list(SLIST& other);
  void append_list(SLIST& other);
  /// Unlinks and returns the current element; its successor becomes current.
  SLIST_PTR* remove();

 private:
  SLIST_PTR* current() const { return previous_->next; }
  void link_after(SLIST_PTR* place, SLIST_PTR* element);

  SLIST* list_ = nullptr;
  SLIST_PTR* previous_ = nullptr;
};

struct DLIST_PTR {
  DLIST_PTR* next = nullptr;
  DLIST_PTR* previous = nullptr;
};

class DLIST {
 public:
  DLIST() = default;
  DLIST(const DLIST&) = delete;
  DLIST& operator=(const DLIST&) = delete;

  bool empty() const { return anchor_.next == &anchor_; }
  int size() const;
  DLIST_PTR* front() const { return empty() ? nullptr : anchor_.next; }
  DLIST_PTR* back() const { return empty() ? nullptr : anchor_.previous; }
  bool is_element(const DLIST_PTR* element) const;
  /// With `refine`, neighbours for which that is positive are then exchanged until none are left.
  void sort(RecordCompare compare, RecordCompare refine = nullptr);

 private:
  friend class DLIST_ITERATOR;

  static void link_after(DLIST_PTR* place, DLIST_PTR* first, DLIST_PTR* last);
  static void splice_after(DLIST_PTR* place, DLIST& other);
  void forget_elements() { anchor_ = {&anchor_, &anchor_}; }

  DLIST_PTR anchor_{&anchor_, &anchor_};
};

/// As SLIST_ITERATOR, but it can look and go back.
class DLIST_ITERATOR {
 public:
  explicit DLIST_ITERATOR(DLIST& list) : list_(&list) { begin(); }

  void begin() { current_ = list_->anchor_.next; }
  void set_at(DLIST& list, DLIST_PTR* element);
  void next() { current_ = current_->next; }
  void prev() { current_ = current_->previous; }
  bool at_end() const { return current_ == &list_->anchor_; }

  /// Not to be used at the end.
  DLIST_PTR* operator*() const { return current_; }
  DLIST_PTR* operator[](int steps) const;

  void insert(DLIST_PTR* element);
  void insert_before(DLIST_PTR* element) { link_after(current_->previous, element); }
  void append(DLIST_PTR* element);
  void append_after(DLIST_PTR* element) { link_after(current_, element); }
  void append_at_end(DLIST_PTR* element) { link_after(list_->anchor_.previous, element); }
  void insert_list(DLIST& other) { DLIST::splice_after(current_->previous, other); }
  void append_list(DLIST& other) { DLIST::splice_after(current_, other); }
  DLIST_PTR* remove();

 private:
  static void link_after(DLIST_PTR* place, DLIST_PTR* element);

  DLIST* list_;
  DLIST_PTR* current_;
};

/// A list of pointers to any items. It owns the cells that hold them, not the items.
class ISLIST {
 public:
  ~ISLIST() { shallow_clear(); }

  bool empty() const { return cells_.empty(); }
  int size() const { return cells_.size(); }
  /// The comparison receives the addresses of two item pointers.
  void sort(RecordCompare compare);
  void shallow_clear();

 private:
  friend class ISLIST_ITERATOR;

  struct Cell : SLIST_PTR {
    explicit Cell(void* item) : item(item) {}
    void* item;
  };

  SLIST cells_;
};

/// As SLIST_ITERATOR, over items.
class ISLIST_ITERATOR {
 public:
  explicit ISLIST_ITERATOR(ISLIST& list) : cells_(list.cells_) {}

  void begin() { cells_.begin(); }
  void end() { cells_.end(); }
  void next() { cells_.next(); }
  bool at_end() const { return cells_.at_end(); }

  void* operator*() const { return item_of(*cells_); }
  void* operator[](int steps) const { return item_of(cells_[steps]); }

  void insert(void* item) { cells_.insert(new Cell(item)); }
  void insert_before(void* item) { cells_.insert_before(new Cell(item)); }
  void append(void* item) { cells_.append(new Cell(item)); }
  void append_after(void* item) { cells_.append_after(new Cell(item)); }
  void append_at_end(void* item) { cells_.append_at_end(new Cell(item)); }
  /// Inserts the address of each element of `elements` before the current item.
  void insert_dlist_to_ilist(DLIST& elements);
  void* remove();

 private:
  using Cell = ISLIST::Cell;

  static void* item_of(SLIST_PTR* cell) { return cell ? static_cast<Cell*>(cell)->item : nullptr; }

  SLIST_ITERATOR cells_;
};

}  // namespace velmora

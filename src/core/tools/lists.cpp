/*
 * Links, moves and sorts elements in rings that close through an anchor inside the list, so an
 * empty list needs few special cases. Insertions go through the link_after of the list class,
 * which repairs the ring and its record of the last element. The singly linked iterator holds the
 * predecessor of its current element, because removal and insertion before it must change that
 * link. Sorting collects the pointers in a vector, orders them there and then relinks the ring or
 * refills the cells.
 */
#include "core/tools/lists.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "core/log_control.h"

namespace velmora {
namespace {

template <class Link>
void RequireUnlinked(const Link* element) {
  // The last element of a ring points to the anchor, so a null next means that the element is in
  // no ring.
  if (element->next) global_log().Fail(kListMisuseEvent, "List element next pointer not NULL\n", __LINE__);
}

// The default argument is evaluated at the call, so the event carries the line of the caller.
std::nullptr_t NoSuchElement(int line = __builtin_LINE()) {
  global_log().log_action(0, LOG_RECORD, nullptr, line);
  return nullptr;
}

template <class Link>
int CountRing(const Link& anchor) {
  int count = 0;
  for (const Link* link = anchor.next; link != &anchor; link = link->next) ++count;
  return count;
}

template <class Link>
bool RingHolds(const Link& anchor, const Link* element) {
  for (const Link* link = anchor.next; link != &anchor; link = link->next) {
    if (link == element) return true;
  }
  return false;
}

template <class Link>
std::vector<Link*> SortedRing(const Link& anchor, RecordCompare compare) {
  std::vector<Link*> elements;
  for (Link* link = anchor.next; link != &anchor; link = link->next) elements.push_back(link);
  q_sort(elements.data(), elements.size(), sizeof(Link*), compare);
  return elements;
}

void BubbleSort(std::vector<DLIST_PTR*>& elements, RecordCompare compare) {
  bool swapped = true;
  // A pass runs only if the one before it swapped something, and each leaves its greatest element
  // at the end. From 3, 1, 2 the first pass gives 1, 2, 3 and the second, over two elements, swaps
  // nothing. The shrinking end bounds the passes even when the comparison contradicts itself.
  for (size_t end = elements.size(); end > 1 && std::exchange(swapped, false); --end) {
    for (size_t i = 1; i < end; ++i) {
      if (compare(&elements[i - 1], &elements[i]) <= 0) continue;
      std::swap(elements[i - 1], elements[i]);
      swapped = true;
    }
  }
}

}  // namespace

int SLIST::size() const { return CountRing(anchor_); }

bool SLIST::is_element(const SLIST_PTR* element) const { return RingHolds(anchor_, element); }

void SLIST::link_after(SLIST_PTR* place, SLIST_PTR* first, SLIST_PTR* last) {
  last->next = std::exchange(place->next, first);
  // In an empty list `place` is the anchor and equals last_, so the first insertion sets the last
  // element too.
  if (place == last_) last_ = last;
}

void SLIST::splice_after(SLIST_PTR* place, SLIST& other) {
  // Splicing a list into itself must do nothing, as forget_elements would then drop its own
  // elements.
  if (other.empty() || &other == this) return;
  link_after(place, other.front(), other.back());
  other.forget_elements();
}

void SLIST::forget_elements() { anchor_.next = last_ = &anchor_; }

void SLIST::sort(RecordCompare compare) {
  const std::vector<SLIST_PTR*> elements = SortedRing(anchor_, compare);
  forget_elements();
  // The old next pointers are stale here, but link_after overwrites each one as it appends.
  for (SLIST_PTR* element : elements) link_after(last_, element, element);
}

SLIST_PTR* SLIST_ITERATOR::operator*() const { return at_end() ? NoSuchElement() : current(); }

SLIST_PTR* SLIST_ITERATOR::operator[](int steps) const {
  if (steps < -1) return NoSuchElement();
  if (steps == 0) return **this;
  SLIST_PTR* link = previous_;
  // The walk starts one node early, so 2 steps take three hops and -1 takes none. The anchor
  // counts as a node: walking past it goes round to the first element.
  for (; steps >= 0; --steps) link = link->next;
  return link == &list_->anchor_ ? nullptr : link;
}

// The current node stays current.
void SLIST_ITERATOR::link_after(SLIST_PTR* place, SLIST_PTR* element) {
  RequireUnlinked(element);
  list_->link_after(place, element, element);
  // An element put right behind previous_ would otherwise become current itself.
  if (place == previous_) previous_ = element;
}

void SLIST_ITERATOR::insert(SLIST_PTR* element) {
  SLIST_PTR* const place = previous_;
  link_after(place, element);
  previous_ = place;
}

void SLIST_ITERATOR::insert_before(SLIST_PTR* element) { link_after(previous_, element); }

// At the end the current node is the anchor, so the element becomes the first of the list, and
// next then makes it current.
void SLIST_ITERATOR::append(SLIST_PTR* element) {
  append_after(element);
  next();
}

void SLIST_ITERATOR::append_after(SLIST_PTR* element) { link_after(current(), element); }

void SLIST_ITERATOR::append_at_end(SLIST_PTR* element) { link_after(list_->last_, element); }

void SLIST_ITERATOR::insert_list(SLIST& other) {
  // The last element has to be read before the splice, which empties the other list.
  SLIST_PTR* const last = other.back();
  list_->splice_after(previous_, other);
  if (last && &other != list_) previous_ = last;
}

void SLIST_ITERATOR::append_list(SLIST& other) {
  const bool was_at_end = at_end();
  list_->splice_after(current(), other);
  // In an empty list previous_ is the anchor, so without this the first spliced element would
  // become current.
  if (was_at_end) end();
}

SLIST_PTR* SLIST_ITERATOR::remove() {
  if (at_end()) return NoSuchElement();
  SLIST_PTR* const element = current();
  // The cleared next pointer lets the element be linked again; previous_ stays, which makes the
  // successor current.
  previous_->next = std::exchange(element->next, nullptr);
  if (element == list_->last_) list_->last_ = previous_;
  return element;
}

int DLIST::size() const { return CountRing(anchor_); }

bool DLIST::is_element(const DLIST_PTR* element) const { return RingHolds(anchor_, element); }

void DLIST::link_after(DLIST_PTR* place, DLIST_PTR* first, DLIST_PTR* last) {
  first->previous = place;
  last->next = std::exchange(place->next, first);
  // When the chain goes in at the end, last->next is the anchor, and this line records the new
  // last element.
  last->next->previous = last;
}

void DLIST::splice_after(DLIST_PTR* place, DLIST& other) {
  if (other.empty()) return;
  link_after(place, other.front(), other.back());
  other.forget_elements();
}

void DLIST::sort(RecordCompare compare, RecordCompare refine) {
  std::vector<DLIST_PTR*> elements = SortedRing(anchor_, compare);
  if (refine) BubbleSort(elements, refine);
  forget_elements();
  for (DLIST_PTR* element : elements) link_after(anchor_.previous, element, element);
}

void DLIST_ITERATOR::set_at(DLIST& list, DLIST_PTR* element) {
  list_ = &list;
  current_ = element;
}

DLIST_PTR* DLIST_ITERATOR::operator[](int steps) const {
  DLIST_PTR* link = current_;
  for (; steps > 0; --steps) link = link->next;
  for (; steps < 0; ++steps) link = link->previous;
  return link == &list_->anchor_ ? nullptr : link;
}

void DLIST_ITERATOR::link_after(DLIST_PTR* place, DLIST_PTR* element) {
  RequireUnlinked(element);
  DLIST::link_after(place, element, element);
}

void DLIST_ITERATOR::insert(DLIST_PTR* element) {
  insert_before(element);
  current_ = element;
}

void DLIST_ITERATOR::append(DLIST_PTR* element) {
  append_after(element);
  current_ = element;
}

DLIST_PTR* DLIST_ITERATOR::remove() {
  if (at_end()) return NoSuchElement();
  // The successor is read before the links are cleared. For a sole element it is the anchor, which
  // the next two lines link to itself.
  DLIST_PTR* const element = std::exchange(current_, current_->next);
  current_->previous = element->previous;
  element->previous->next = current_;
  *element = {};
  return element;
}

// Redistributes the items over cells that stay where they are, so an iterator keeps its position
// but may find another item there.
void ISLIST::sort(RecordCompare compare) {
  std::vector<void*> items;
  ISLIST_ITERATOR reader(*this);
  for (; !reader.at_end(); reader.next()) items.push_back(*reader);
  q_sort(items.data(), items.size(), sizeof(void*), compare);
  SLIST_PTR* cell = cells_.front();
  for (void* item : items) static_cast<Cell*>(std::exchange(cell, cell->next))->item = item;
}

void ISLIST::shallow_clear() {
  for (ISLIST_ITERATOR items(*this); !items.at_end();) items.remove();
}

// Inserting before the current item leaves that item current, so the addresses keep the order of
// `elements`, whose own links are untouched.
void ISLIST_ITERATOR::insert_dlist_to_ilist(DLIST& elements) {
  for (DLIST_ITERATOR element(elements); !element.at_end(); element.next()) insert_before(*element);
}

void* ISLIST_ITERATOR::remove() {
  // The cell is freed on return, after its item has been read. At the end the cell is null, and so
  // is the result.
  const std::unique_ptr<Cell> cell(static_cast<Cell*>(cells_.remove()));
  return item_of(cell.get());
}

}  // namespace velmora

/*
 * Maps a key to a doubly linked chain of elements, and a key is present exactly while its chain
 * has elements. Adding creates the chain and the iterator's remove erases it with its last
 * element, so entering a present key finds a first element. The iterator pairs a map position with
 * an element; once the element is null, stepping does nothing.
 */
#include "core/tools/key_list.h"

#include <utility>

#include "core/log_control.h"
#include "core/tools/lists.h"

namespace velmora {

KEYLIST_PTR* KEYLIST::Chain::find(const KEYLIST_PTR* element) const {
  KEYLIST_PTR* link = first;
  while (link && link != element) link = link->next;
  return link;
}

// A null place stands for the start of the chain.
void KEYLIST::Chain::link_after(KEYLIST_PTR* place, KEYLIST_PTR* element) {
  *element = {std::exchange(place ? place->next : first, element), place};
  (element->next ? element->next->previous : last) = element;
}

// Where a neighbour is missing, the chain's own end takes the link, so unlinking a sole element
// leaves first and last null.
void KEYLIST::Chain::unlink(KEYLIST_PTR* element) {
  (element->previous ? element->previous->next : first) = element->next;
  (element->next ? element->next->previous : last) = element->previous;
  *element = {};
}

// Not a fatal event: thrown from a destructor, that would end the host's process.
KEYLIST::~KEYLIST() {
  if (chains_.empty()) return;
  global_log().logger("Keylist not empty\n");
  global_log().log_action(kListMisuseEvent, LOG_SHOW, nullptr);
}

void KEYLIST::add(uint64_t key, KEYLIST_PTR* element) {
  Chain& chain = chains_[key];
  chain.link_after(chain.last, element);
  ++count_;
}

void KEYLIST::insert_after(uint64_t key, KEYLIST_PTR* element, KEYLIST_PTR* existing) {
  const auto chain = chains_.find(key);
  // A null `existing` is not found either, so it never reaches link_after, which would insert at
  // the start.
  if (chain == chains_.end() || !chain->second.find(existing)) return;
  chain->second.link_after(existing, element);
  ++count_;
}

void KEYLIST_ITERATOR::enter(KEYLIST::Chains::iterator chain) {
  chain_ = chain;
  current_ = chain == list_->chains_.end() ? nullptr : chain->second.first;
}

void KEYLIST_ITERATOR::set_at(uint64_t key, const KEYLIST_PTR* element) {
  set_at(key);
  if (current_) current_ = chain_->second.find(element);
}

void KEYLIST_ITERATOR::next() {
  if (current_ && current_->next) {
    current_ = current_->next;
  } else {
    keynext();
  }
}

void KEYLIST_ITERATOR::prev() {
  if (current_ && current_->previous) {
    current_ = current_->previous;
    return;
  }
  keyprev();
  // keyprev lands on the first element of the preceding key, but walking backwards continues from
  // its last.
  if (current_) current_ = chain_->second.last;
}

void KEYLIST_ITERATOR::keynext() {
  if (current_) enter(std::next(chain_));
}

void KEYLIST_ITERATOR::keyprev() {
  if (current_) enter(chain_ == list_->chains_.begin() ? list_->chains_.end() : std::prev(chain_));
}

KEYLIST_PTR* KEYLIST_ITERATOR::remove() {
  KEYLIST_PTR* const element = current_;
  if (!element) return nullptr;
  const auto chain = chain_;
  // Stepping comes first: unlink clears the links that next reads, and erase invalidates the map
  // position it starts from.
  next();
  chain->second.unlink(element);
  if (!chain->second.first) list_->chains_.erase(chain);
  --list_->count_;
  return element;
}

}  // namespace velmora

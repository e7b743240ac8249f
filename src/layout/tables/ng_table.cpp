// The pools of the work record: they grow in steps and hand out indexes, which stay valid as they grow.
#include "layout/tables/ng_table.h"

namespace velmora {
namespace {

// Grows a pool of free-listed elements and chains the new ones in index order.
template <class Element>
int PopFree(std::vector<Element>& pool, int& free_head, int Element::*next) {
  // An empty free list triggers growth by kPoolStep. The new elements are chained first, first + 1
  // and so on, with the last ending in kNoIndex. The resize may move the elements, so hold indexes
  // across a call, not references.
  if (free_head == kNoIndex) {
    const int first = static_cast<int>(pool.size());
    pool.resize(pool.size() + NGTABLE::kPoolStep);
    for (int i = first; i < static_cast<int>(pool.size()); ++i) {
      pool[i].*next = i + 1 < static_cast<int>(pool.size()) ? i + 1 : kNoIndex;
    }
    free_head = first;
  }
  const int taken = free_head;
  free_head = pool[taken].*next;
  return taken;
}

}  // namespace

int NGTABLE::NewWord() {
  if (words.size() == words.capacity()) words.reserve(words.size() + kPoolStep);
  words.emplace_back();
  return static_cast<int>(words.size()) - 1;
}

int NGTABLE::NewLinkA() {
  const int link = PopFree(linksA, freeA, &NGLINK::next);
  linksA[link] = {};
  return link;
}

int NGTABLE::NewLinkB() {
  const int link = PopFree(linksB, freeB, &NGLINK::next);
  // PopFree leaves the free-list successor in next. Without this reset, AppendB would hang the
  // remaining free links onto a live list.
  linksB[link] = {};
  return link;
}

// Unlink the link from its list and read its next first, because next is overwritten here.
void NGTABLE::FreeLinkB(int link) {
  linksB[link].next = freeB;
  freeB = link;
}

int NGTABLE::NewItem() {
  const int item = PopFree(items, freeItem, &NGITEM::nextY);
  items[item] = {};
  items[item].resort = 1;
  items[item].textual = 0;
  return item;
}

// The free list runs through nextY, the same field as the Y list, so an item still in that list
// would lead its walk into free items.
void NGTABLE::FreeItem(int item) {
  items[item].nextY = freeItem;
  freeItem = item;
}

// Since NewLinkB may reallocate linksB, head must not refer into that pool.
void NGTABLE::AppendB(int& head, int value) {
  const int link = NewLinkB();
  linksB[link].value = value;
  if (head == kNoIndex) {
    head = link;
    return;
  }
  int last = head;
  while (linksB[last].next != kNoIndex) last = linksB[last].next;
  linksB[last].next = link;
}

std::vector<int> NGTABLE::ListB(int head) const {
  std::vector<int> values;
  for (int link = head; link != kNoIndex; link = linksB[link].next) values.push_back(linksB[link].value);
  return values;
}

int NGTABLE::CountB(int head) const {
  int count = 0;
  for (int link = head; link != kNoIndex; link = linksB[link].next) ++count;
  return count;
}

std::vector<int> NGTABLE::YList() const {
  std::vector<int> order;
  for (int item = yHead; item != kNoIndex; item = items[item].nextY) order.push_back(item);
  return order;
}

std::vector<int> NGTABLE::XList() const {
  std::vector<int> order;
  for (int item = xHead; item != kNoIndex; item = items[item].nextX) order.push_back(item);
  return order;
}

// For {4, 1, 7}, yHead becomes 4, the nextY links run 4 to 1 to 7 to kNoIndex, and itemCount is 3.
// Indexes must be distinct, as a repeat overwrites its earlier link. Items left out are not freed.
void NGTABLE::SetYList(std::span<const int> order) {
  yHead = order.empty() ? kNoIndex : order.front();
  for (size_t i = 0; i < order.size(); ++i) {
    items[order[i]].nextY = i + 1 < order.size() ? order[i + 1] : kNoIndex;
  }
  itemCount = static_cast<int>(order.size());
}

}  // namespace velmora

/*
 * Builds a trie of words, folds equal endings together and packs the result into a flat node
 * array. add_word hangs a word under head_, dawgize lets parents with equal sub-tries share the
 * same child nodes, and dump_compacted numbers the nodes and hands the array to the index table
 * handler. The TRIE owns the nodes, while children and parents are plain links that must be kept
 * in step on both sides. Words go in before dawgize, because afterwards a new ending could show up
 * under several parents.
 */
#include "spell/machines/trie.h"

#include <velmora/code_pages.h>
#include <velmora/errors.h>

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <memory>

namespace velmora {
namespace {

constexpr unsigned kWordEndLimit = 32;  // trailing characters up to this value are cut off
constexpr unsigned kLongestOffset = 32767;
constexpr int kRemoved = -2;  // the index of a node cut out by merging

// A merge sort, which stays inside its range whatever the comparison answers.
template <class Compare>
void MergeSort(std::vector<TRIE_NODE*>& items, Compare less) {
  if (items.size() < 2) return;
  std::vector<TRIE_NODE*> scratch(items.size());
  // TailOrder can answer less for both orders of a pair, which breaks the precondition of
  // std::sort.
  for (size_t width = 1; width < items.size(); width *= 2) {
    for (size_t start = 0; start < items.size(); start += 2 * width) {
      const size_t middle = std::min(start + width, items.size()), end = std::min(start + 2 * width, items.size());
      size_t left = start, right = middle, out = start;
      while (left < middle && right < end)
        scratch[out++] = less(items[right], items[left]) ? items[right++] : items[left++];
      while (left < middle) scratch[out++] = items[left++];
      while (right < end) scratch[out++] = items[right++];
    }
    items.swap(scratch);
  }
}

}  // namespace

void SUBWORD_CH::SetSubWord(const WCHAR* text, int length) {
  text_.assign(text, static_cast<size_t>(std::max(length, 0)));
}

TRIE_NODE* TRIE_NODE::try_find_it(WCHAR c) const {
  for (TRIE_NODE* child : children) {
    if (child->character == c) return child;
  }
  return nullptr;
}

void TRIE_NODE::add_sublist(const WCHAR* text) {
  SUBWORD_CH sub_word;
  sub_word.SetSubWord(text, static_cast<int>(std::char_traits<char16_t>::length(text)));
  sub_words.push_back(std::move(sub_word));
}

TRIE::TRIE() { head_ = NewNode(0); }

TRIE::~TRIE() { FreeAll(); }

void TRIE::FreeAll() {
  for (TRIE_NODE* node : nodes_) delete node;
  for (TRIE_NODE* node : removed_) delete node;
  nodes_.clear();
  removed_.clear();
  head_ = nullptr;
}

void TRIE::clear() {
  FreeAll();
  head_ = NewNode(0);
}

TRIE_NODE* TRIE::NewNode(unsigned short character) {
  auto* node = new TRIE_NODE();
  node->character = character;
  nodes_.push_back(node);
  return node;
}

TRIE_NODE* TRIE::add_word(const WCHAR* word) {
  if (!word) return nullptr;
  for (const WCHAR* c = word; *c; ++c) {
    if (*c >= kCharacterLimit) return nullptr;
  }
  return add_word_nocheck(word);
}

TRIE_NODE* TRIE::add_word(const char* word) {
  if (!word) return nullptr;
  std::u16string units;
  for (const char* c = word; *c; ++c) {
    WCHAR unit = 0;
    if (REC_FAILED(ChrConvActCP2Unicode(static_cast<uint8_t>(*c), &unit))) unit = static_cast<uint8_t>(*c);
    units.push_back(unit);
  }
  return add_word(units.c_str());
}

// Cuts only the end, so a word of nothing but such characters adds nothing. Without the limit
// check a larger character can enter: dawgize passes over it as an ending and init_dawg masks it.
TRIE_NODE* TRIE::add_word_nocheck(const WCHAR* word) {
  if (!word || !*word) return nullptr;
  std::u16string text(word);
  while (!text.empty() && text.back() <= kWordEndLimit) text.pop_back();
  if (text.empty()) return nullptr;
  return add_word_to_trie(head_, text.c_str());
}

// Follows the nodes that exist already and creates the rest. After "cats", adding "cat" creates
// nothing and only marks the t as a word end. An empty word would mark the starting node itself.
TRIE_NODE* TRIE::add_word_to_trie(TRIE_NODE* node, const WCHAR* word) {
  for (;;) {
    auto place = node->children.begin();
    while (place != node->children.end() && (*place)->character < *word) ++place;
    if (place == node->children.end() || (*place)->character != *word) break;
    if (word[1] == 0) {
      (*place)->set_flag(TN_EOW, true);
      return *place;
    }
    node = *place;
    ++word;
  }
  for (; *word; ++word) {
    TRIE_NODE* created = NewNode(*word);
    auto place = node->children.begin();
    while (place != node->children.end() && (*place)->character < *word) ++place;
    node->children.insert(place, created);
    created->parents.push_back(node);
    node = created;
  }
  node->set_flag(TN_EOW, true);
  return node;
}

// The characters of a and b themselves are not compared, so the c of "cat" and the h of "hat" are
// equal when each leads only to "at". The pointer test saves the descent into shared nodes.
int TRIE::CompareSubTries(const TRIE_NODE* a, const TRIE_NODE* b) {
  if (a == b) return 0;
  const bool a_end = a->flag(TN_EOW), b_end = b->flag(TN_EOW);
  if (a_end && !b_end) return -1;
  if (b_end && !a_end) return 1;
  if (a->children.size() != b->children.size()) return a->children.size() < b->children.size() ? -1 : 1;
  for (size_t i = 0; i < a->children.size(); ++i) {
    const TRIE_NODE *x = a->children[i], *y = b->children[i];
    if (x->character != y->character) return x->character < y->character ? -1 : 1;
    if (const int order = CompareSubTries(x, y); order != 0) return order;
  }
  return 0;
}

// Climbs both first-parent chains in step and orders by the first ancestors whose sub-tries
// differ. Equal tails thus come to lie side by side, which dawgize needs because it compares a
// candidate with one representative only. A tie gives -2, which still reads as less.
int TRIE::TailOrder(const TRIE_NODE* a, const TRIE_NODE* b) {
  while (!a->parents.empty() && !b->parents.empty() && a->parents.front() != b->parents.front()) {
    a = a->parents.front();
    b = b->parents.front();
    if (const int order = CompareSubTries(a, b); order != 0) return order;
  }
  if (a->character != b->character) return a->character < b->character ? -1 : 1;
  return -2;
}

// Nodes shared by earlier merges have several parents, so each is tried and the longest match
// wins. For the t nodes of "cat" and "hat" the two a match, then c and h, then both parents are
// the head: the result is 2 and target is c.
int TRIE::SharedDepth(TRIE_NODE* representative, TRIE_NODE* candidate, TRIE_NODE** target) {
  if (candidate->parents.size() != 1) return 0;
  TRIE_NODE* parent = candidate->parents.front();
  int best = 0;
  for (TRIE_NODE* other : representative->parents) {
    if (other == parent || CompareSubTries(other, parent) != 0) continue;
    TRIE_NODE* reached = other;
    const int depth = 1 + SharedDepth(other, parent, &reached);
    if (depth > best) {
      best = depth;
      *target = reached;
    }
  }
  return best;
}

void TRIE::RemoveNode(TRIE_NODE* node) {
  node->character = 0;
  node->index = kRemoved;
  removed_.push_back(node);
}

// The caller must first take the vanished parent out of each child's parents, since the test for
// an empty list decides what is removed. The same is done for the grandchildren before the
// recursion.
void TRIE::destroy_node_tree(TRIE_NODE_ILIST* list) {
  // A node goes with its last parent; nodes that other words share stay.
  for (TRIE_NODE* child : *list) {
    if (!child->parents.empty() || child->index == kRemoved) continue;
    TRIE_NODE_ILIST grandchildren;
    grandchildren.swap(child->children);
    for (TRIE_NODE* grandchild : grandchildren) std::erase(grandchild->parents, child);
    destroy_node_tree(&grandchildren);
    RemoveNode(child);
  }
}

// Climbs depth levels from the candidate to v and gives v the target's children in place of its
// own. For "hat" merged into "cat" with depth 2, v is h: its own a and t go, and the a of "cat"
// gets h as second parent.
void TRIE::merge_nodes(TRIE_NODE* target, TRIE_NODE* candidate, int depth) {
  TRIE_NODE* v = candidate;
  for (int level = 0; level < depth && !v->parents.empty(); ++level) v = v->parents.front();
  TRIE_NODE_ILIST old_children;
  old_children.swap(v->children);
  for (TRIE_NODE* child : old_children) std::erase(child->parents, v);
  destroy_node_tree(&old_children);
  for (TRIE_NODE* child : target->children) {
    child->parents.push_back(v);
    v->children.push_back(child);
  }
}

void TRIE::dawgize() {
  auto ends = std::make_unique<std::bitset<kCharacterLimit>>();
  for (const TRIE_NODE* node : nodes_) {
    // Characters that a node cannot hold take no part.
    if (node->flag(TN_EOW) && node->character < kCharacterLimit) ends->set(node->character);
  }
  for (unsigned c = 1; c < kCharacterLimit; ++c) {
    if (!ends->test(c)) continue;
    std::vector<TRIE_NODE*> candidates;
    for (TRIE_NODE* node : nodes_) {
      // The first leaf stands for its parent's whole child list, as SharedDepth compares complete
      // sub-tries: leaves d and s under one parent are entered once, under d.
      if (node->character != c || !node->flag(TN_EOW) || !node->children.empty() || node->parents.empty()) continue;
      const TRIE_NODE* parent = node->parents.front();
      if (parent->children.front() != node) continue;
      if (std::any_of(parent->children.begin(), parent->children.end(),
                      [](const TRIE_NODE* child) { return !child->children.empty(); })) {
        continue;
      }
      candidates.push_back(node);
    }
    if (candidates.empty()) continue;
    std::fprintf(stderr, "Number of tails ending in %c=%d ...", static_cast<char>(c),
                 static_cast<int>(candidates.size()));
    MergeSort(candidates, [](const TRIE_NODE* a, const TRIE_NODE* b) { return TailOrder(a, b) < 0; });
    TRIE_NODE* representative = candidates.front();
    size_t kept = 1;
    for (size_t i = 1; i < candidates.size(); ++i) {
      TRIE_NODE* candidate = candidates[i];
      // An earlier merge can have removed a larger sub-trie that held this candidate too. Its
      // memory is kept until the end of dawgize, so the zeroed character can still be read.
      if (candidate->character == 0) continue;
      TRIE_NODE* target = nullptr;
      const int depth = SharedDepth(representative, candidate, &target);
      if (depth >= 1 && target) {
        merge_nodes(target, candidate, depth);
      } else {
        representative = candidate;
        ++kept;
      }
    }
    std::fprintf(stderr, " reduced to %d\n", static_cast<int>(kept));
  }
  // The removed nodes are still listed in nodes_ and the test reads them, so they must leave the
  // list before they are deleted.
  std::erase_if(nodes_, [](const TRIE_NODE* node) { return node->index == kRemoved; });
  for (TRIE_NODE* node : removed_) delete node;
  removed_.clear();
}

// Numbers a whole sibling list in a row before going deeper, so that a parent needs a link to its
// first child only. A list that already has numbers was reached through another parent. "cat" and
// "hat" after dawgize give c 1, h 2, a 3, t 4, and 5 comes back.
int TRIE::set_node_indices(TRIE_NODE_ILIST* list, int next) {
  if (list->empty() || list->front()->index >= 0) return next;
  for (TRIE_NODE* node : *list) {
    if (node->index < 0) node->index = next++;
  }
  for (TRIE_NODE* node : *list) next = set_node_indices(&node->children, next);
  return next;
}

// Walks in the order of set_node_indices, so a list whose first index is not the counter has been
// packed before and is skipped. With c 1, h 2 and a shared a at 3, c gets the offset 2 and h gets
// 1; a leaf keeps link 0.
int TRIE::init_dawg(DAWG_NODE* nodes, TRIE_NODE_ILIST* list, int counter, DMD_IdxTableHandler* handler) {
  if (list->empty() || list->front()->index != counter) return counter;
  for (size_t i = 0; i < list->size(); ++i) {
    TRIE_NODE* node = (*list)[i];
    DAWG_NODE& packed = nodes[node->index];
    packed.head = static_cast<uint16_t>((node->character & DAWG_NODE::kCharacterMask) |
                                        (node->flag(TN_EOW) ? DAWG_NODE::kEndOfWord : 0) |
                                        (i + 1 == list->size() ? DAWG_NODE::kTail : 0));
    packed.link = 0;
    if (!node->children.empty()) {
      // An unsigned test: a child list numbered before its parent goes through the index table.
      const auto offset = static_cast<unsigned>(node->children.front()->index - node->index);
      packed.link = offset >= 1 && offset <= kLongestOffset
                        ? static_cast<int16_t>(offset)
                        : handler->create_index_for(static_cast<unsigned>(node->children.front()->index));
    }
    ++counter;
  }
  for (TRIE_NODE* node : *list) counter = init_dawg(nodes, &node->children, counter, handler);
  return counter;
}

int TRIE::dump_compacted(DMD_IdxTableHandler* handler) {
  if (!handler) return 0;
  // set_node_indices takes an index from 0 up as done, so the numbers of an earlier dump must go
  // first.
  for (TRIE_NODE* node : nodes_) node->index = -1;
  head_->index = 0;
  const int next = set_node_indices(&head_->children, 1);
  if (next != count()) {
    std::fprintf(stderr, "Ahhhh.... used index=%d != node count=%d\n", next, count());
    return 0;
  }
  std::vector<DAWG_NODE> nodes(static_cast<size_t>(count()));
  nodes[0].head = DAWG_NODE::kTail;
  nodes[0].link = head_->children.empty() ? 0 : 1;
  const int written = init_dawg(nodes.data(), &head_->children, 1, handler);
  if (written != count()) {
    std::fprintf(stderr, "Ahhhh....(init_dawg) used index=%d != node count=%d\n", written, count());
    return 0;
  }
  if (!handler->create_final_idxtable(nodes.data(), count())) {
    std::fprintf(stderr, "Ahhhh....creation of final idxtable failed\n");
    return 0;
  }
  return count();
}

// A packed node takes 4 bytes, so 5 nodes give 20, and a failure stays 0.
int TRIE::get_compacted(DMD_IdxTableHandler* handler) { return 4 * dump_compacted(handler); }

}  // namespace velmora

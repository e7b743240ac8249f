// An editable trie of 16-bit words. Word machines walk it directly; dawgize shares identical word endings, and the
// compaction packs it into the node array of a DMD section.
#pragma once

#include <string>
#include <vector>

#include "spell/machines/dmd.h"

namespace velmora {

// A string attached to a trie node.
class SUBWORD_CH {
 public:
  SUBWORD_CH() = default;
  void SetSubWord(const WCHAR* text, int length);
  void clear() { text_.clear(); }
  const std::u16string& Text() const { return text_; }
  uint16_t Length() const { return static_cast<uint16_t>(text_.size()); }

 private:
  std::u16string text_;
};

using SUBWORD_CH_LIST = std::vector<SUBWORD_CH>;

enum TN_FLAGS : uint8_t { TN_EOW = 1 };

struct TRIE_NODE;
// A list of child or parent nodes, in order.
using TRIE_NODE_ILIST = std::vector<TRIE_NODE*>;

struct TRIE_NODE {
  int index = -1;
  TRIE_NODE_ILIST children;  // ascending by character
  TRIE_NODE_ILIST parents;
  SUBWORD_CH_LIST sub_words;
  unsigned short character = 0;
  uint8_t flags = 0;

  bool flag(TN_FLAGS which) const { return flags & which; }
  void set_flag(TN_FLAGS which, bool on) { flags = on ? flags | which : flags & ~which; }
  TRIE_NODE* try_find_it(WCHAR c) const;
  void add_sublist(const WCHAR* text);
};

class TRIE {
 public:
  // The characters that a node holds; add_word refuses words with others.
  static constexpr unsigned kCharacterLimit = 0x4000;

  TRIE();
  ~TRIE();
  TRIE(const TRIE&) = delete;
  TRIE& operator=(const TRIE&) = delete;

  void clear();
  int count() const { return static_cast<int>(nodes_.size()); }
  TRIE_NODE* get_head() const { return head_; }
  // The word's last node, or null when nothing was added.
  TRIE_NODE* add_word(const WCHAR* word);
  TRIE_NODE* add_word(const char* word);
  TRIE_NODE* add_word_nocheck(const WCHAR* word);
  TRIE_NODE* add_word_to_trie(TRIE_NODE* node, const WCHAR* word);
  void dawgize();
  void merge_nodes(TRIE_NODE* target, TRIE_NODE* candidate, int depth);
  void destroy_node_tree(TRIE_NODE_ILIST* list);
  int set_node_indices(TRIE_NODE_ILIST* list, int next);
  int init_dawg(DAWG_NODE* nodes, TRIE_NODE_ILIST* list, int counter, DMD_IdxTableHandler* handler);
  // Packs the trie into the handler: the node count, or 0 when the compaction failed.
  int dump_compacted(DMD_IdxTableHandler* handler);
  // The same as a byte count.
  int get_compacted(DMD_IdxTableHandler* handler);

 private:
  TRIE_NODE* NewNode(unsigned short character);
  void FreeAll();
  // Orders two sub-tries: their word ends, child counts and children.
  static int CompareSubTries(const TRIE_NODE* a, const TRIE_NODE* b);
  static int TailOrder(const TRIE_NODE* a, const TRIE_NODE* b);
  // How many levels of single-parent ancestors of `candidate` equal those of `representative`; `target` receives the
  // highest of the representative's ancestors so reached.
  static int SharedDepth(TRIE_NODE* representative, TRIE_NODE* candidate, TRIE_NODE** target);
  void RemoveNode(TRIE_NODE* node);

  std::vector<TRIE_NODE*> nodes_;    // every live node, the head included
  std::vector<TRIE_NODE*> removed_;  // cut out by merging
  TRIE_NODE* head_ = nullptr;
};

}  // namespace velmora

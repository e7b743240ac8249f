// DMD files: one or more word dictionaries of a language, each a DAWG (a minimised trie) of 4-byte nodes, behind a
// 96-byte header. Engine modules build, save and search them; the word machines read their sections. The file
// structures and the calls are public; the nodes and the section builder are the library's own classes, which the
// public header names without their contents.
#pragma once

#include <velmora/dictionaries.h>
#include <velmora/languages.h>
#include <velmora/types.h>

#include <cstdint>
#include <map>
#include <vector>

static_assert(sizeof(_tagDMD_Header) == 96);
static_assert(sizeof(_tagDMD_SectHeader) == 64);

// A node: a 14-bit character, the tail bit (last of its siblings), the end-of-word bit, and a link to its first child
// (a forward offset, or minus the index-table slot that holds the child's index).
struct DAWG_NODE {
  static constexpr uint16_t kCharacterMask = 0x3FFF;
  static constexpr uint16_t kTail = 0x4000;
  static constexpr uint16_t kEndOfWord = 0x8000;

  uint16_t head;
  int16_t link;

  unsigned short node_char() const { return head & kCharacterMask; }
  bool is_eow() const { return head & kEndOfWord; }
  bool is_tail() const { return head & kTail; }
  // `root` is the section's root, which also serves as the base of the index table.
  DAWG_NODE* child_node(DAWG_NODE* root);
  DAWG_NODE* lookup_node(unsigned short character, DAWG_NODE* root);
  DAWG_NODE* lookup_node(const unsigned short* word, DAWG_NODE* root);
  // On the root: whether the word's path exists and ends a word.
  bool has_word(const unsigned short* word);
  // The same for a root that may be missing.
  static bool has_word(DAWG_NODE* root, const unsigned short* word) { return root && root->has_word(word); }
};
static_assert(sizeof(DAWG_NODE) == 4);

// Builds and owns the node array of one section: the index table, then the nodes.
struct DMD_IdxTableHandler {
 public:
  DMD_IdxTableHandler() = default;
  // Copies `count` words; the root lies `table_words` words into them, a count up to 65,535.
  DMD_IdxTableHandler(const unsigned* words, int count, short table_words);
  ~DMD_IdxTableHandler();
  DMD_IdxTableHandler(const DMD_IdxTableHandler&) = delete;
  DMD_IdxTableHandler& operator=(const DMD_IdxTableHandler&) = delete;

  // The slot for a node's index: the one given before, or a new one.
  short create_index_for(unsigned node);
  bool create_final_idxtable(DAWG_NODE* nodes, int count);
  void copy_map_to_idxtable();

  unsigned* Array() const { return array_; }
  DAWG_NODE* Root() const { return root_; }
  int Words() const { return words_; }
  int TableWords() const { return root_ ? static_cast<int>(reinterpret_cast<unsigned*>(root_) - array_) : 0; }

 private:
  unsigned* array_ = nullptr;
  DAWG_NODE* root_ = nullptr;
  std::map<unsigned, short>* pending_ = nullptr;
  int words_ = 0;
  short slots_ = 0;
  // A negative 16-bit link names at most 32,768 slots; a node array that needs more cannot be built. (This flag lies in
  // what was padding, so the object keeps its size.)
  bool slots_exhausted_ = false;
};

namespace velmora {

using ::_tagDMD_Header;
using ::_tagDMD_SectHeader;
using ::_tagMDMD_Index;
using ::_tagMDMD_SectEntry;
using ::DAWG_NODE;
using ::DMD_IdxTableHandler;
using ::DMDSECT_DAWG3;
using ::DMDSECT_EXTRA;
using ::DMDSECT_MAIN;
using ::DMDSECT_NONE;
using ::DMDSECT_SECOND;
using ::DMDSECT_TYPE;

// The C entries of the public header, declared here too so that the library's own callers reach the same bodies.
extern "C" {
bool DMD_IsDawg(DMDSECT_TYPE type);
void DMD_InitMDMD(_tagMDMD_Index* index);
void DMD_ReleaseMDMD(_tagMDMD_Index* index);
RECERR DMD_LoadHeader(const char* path, _tagDMD_Header* header);
RECERR DMD_LoadMDMD(const char* path, _tagMDMD_Index* index);
RECERR DMD_ReconstructIndex(_tagMDMD_Index* index);
RECERR DMD_AddSectionToMDMD(_tagMDMD_Index* index, DMDSECT_TYPE type, unsigned node_bytes, unsigned pass_through,
                            char* name, DMD_IdxTableHandler* handler);
RECERR DMD_SaveMDMD(_tagMDMD_Index* index, const char* path);
RECERR DMD_FindSectionInMDMD(_tagMDMD_Index* index, DMDSECT_TYPE type, char* name, _tagMDMD_SectEntry** entry);
RECERR DMD_GetLanguageFromHeader(_tagDMD_Header* header, LANGUAGES* language);
RECERR DMD_EnumerateDict(_tagMDMD_Index* index, int (*callback)(WCHAR* word, void* context), void* context);
}  // extern "C"

// The longest word that DMD_EnumerateDict hands out, in characters.
inline constexpr int kMaxDawgWord = DMD_MAX_WORD;

}  // namespace velmora

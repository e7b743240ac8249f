// DMD files: one or more word dictionaries of a language, each a DAWG (a minimised trie) of 4-byte nodes, behind a
// 96-byte header. Engine modules build, save and search them; the word machines read their sections.
#pragma once

#include <velmora/languages.h>
#include <velmora/types.h>

#include <cstdint>
#include <map>
#include <vector>

namespace velmora {

struct _tagDMD_Header {
  char magic[3];  // "DMD"
  uint8_t version;
  uint32_t unused;
  char language[24];  // names of the language, or empty for any
  char description[64];
};
static_assert(sizeof(_tagDMD_Header) == 96);

enum DMDSECT_TYPE : uint32_t {
  DMDSECT_NONE = 0,
  DMDSECT_MAIN = 1,    // a language's main word list
  DMDSECT_SECOND = 2,  // a second word list of the language
  DMDSECT_DAWG3 = 3,
  DMDSECT_EXTRA = 4,  // an extra list, used in English dictionaries
};

struct _tagDMD_SectHeader {
  uint32_t type;
  uint32_t size;  // bytes of the section's data
  uint32_t pass_through;
  uint8_t char_bits;     // 14 for the current node form, 10 for the older packed one
  uint8_t link_bits;     // 16 for the current form, 20 for the older one
  uint16_t table_words;  // index-table words before the root (current form)
  uint8_t unused[16];
  char name[32];
};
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
class DMD_IdxTableHandler {
 public:
  DMD_IdxTableHandler() = default;
  // Copies `count` words; the root lies `table_words` words into them.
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
};

struct _tagMDMD_SectEntry {
  _tagDMD_SectHeader header;
  DMD_IdxTableHandler* handler;  // null for a section appended by DMD_AddSectionToMDMD
  DAWG_NODE* root;
  uint32_t nodes;  // the nodes from the root on
};

struct _tagMDMD_Index {
  _tagDMD_Header header;
  _tagMDMD_SectEntry* entries;
  int entry_count;
  uint8_t* body;  // every section, header and data, as in the file
  int body_size;
};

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
// Calls `callback` with every word of every DAWG section; the longest word has kMaxDawgWord characters.
RECERR DMD_EnumerateDict(_tagMDMD_Index* index, int (*callback)(WCHAR* word, void* context), void* context);

inline constexpr int kMaxDawgWord = 255;

}  // namespace velmora

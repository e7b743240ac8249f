/*
 * Loads, builds, saves and searches dictionaries that consist of a header and a body of sections.
 * Loading reads the body whole, then ReadSections walks it and gives each section a handler with
 * its own copy of the index table and nodes, converting packed nodes on the way. For building,
 * create_index_for collects the far links, create_final_idxtable joins table and nodes, and
 * DMD_AddSectionToMDMD appends them to the body. Every link is resolved from the section's root
 * node, with the table lying directly before it. Saving writes the header and body; the entries
 * are only a view rebuilt from them.
 */
#include "spell/machines/dmd.h"

#include <velmora/errors.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>

#include "support/file.h"
#include "support/log.h"
#include "support/thread_state.h"

namespace velmora {
namespace {

// These widths go into the section headers; the pair 10 and 20 is what makes ReadSections convert
// a section.
constexpr uint8_t kCurrentCharBits = 14, kCurrentLinkBits = 16;
constexpr uint8_t kPackedCharBits = 10, kPackedLinkBits = 20;
// A packed node is one 32-bit word: the character in bits 0 to 9, the child's index in bits 10 to
// 29, then the two flags.
constexpr uint32_t kPackedCharacter = 0x3FF, kPackedChildShift = 10, kPackedChild = 0xFFFFF;
constexpr uint32_t kPackedTail = 1u << 30, kPackedEndOfWord = 1u << 31;
// The largest forward distance that the signed 16-bit link can hold.
constexpr int16_t kLongestOffset = 32767;

// Whether every link, index-table word and sibling run of a node array stays inside its nodes.
bool NodesAreSound(const unsigned* array, int table_words, uint32_t nodes) {
  if (nodes == 0) return false;
  const auto* root = reinterpret_cast<const DAWG_NODE*>(array + table_words);
  // tail_ahead[i]: a node with the tail bit stands at i or after it.
  std::vector<bool> tail_ahead(nodes + 1, false);
  // Runs backwards, so each answer builds on the next one; the extra last element stays false for
  // a run that reaches the end without a tail.
  for (uint32_t i = nodes; i-- > 0;) tail_ahead[i] = root[i].is_tail() || tail_ahead[i + 1];
  for (uint32_t i = 0; i < nodes; ++i) {
    const int link = root[i].link;
    if (link == 0) continue;
    uint64_t child = 0;
    if (link > 0) {
      child = uint64_t{i} + static_cast<uint64_t>(link);
    } else {
      // The table ends where the nodes begin, so slots count back from there. With two table
      // words, link -1 reads array[1], link -2 reads array[0], and link -3 is refused.
      const int slot = -link;
      if (slot > table_words) return false;
      child = array[table_words - slot];
    }
    // The child must exist and have a tail at or after it, since child loops stop only at a tail.
    // Links that lead back to earlier nodes pass, so this does not rule out cycles.
    if (child >= nodes || !tail_ahead[child]) return false;
  }
  return true;
}

// The older packed nodes as current ones, links beyond a forward offset going through the index table.
std::unique_ptr<DMD_IdxTableHandler> ConvertPacked(const uint8_t* data, uint32_t count) {
  auto handler = std::make_unique<DMD_IdxTableHandler>();
  std::vector<DAWG_NODE> nodes(count);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t packed = 0;
    // Copied bytewise because the data need not be aligned for 32-bit access.
    std::memcpy(&packed, data + 4 * size_t{i}, sizeof packed);
    const uint32_t child = packed >> kPackedChildShift & kPackedChild;
    int16_t link = 0;
    if (child != 0) {
      // From node 5, child 8 gives offset 3 and a direct link. Child 2 wraps round to 4294967293,
      // far above the limit, and takes a table slot; so does a node that names itself.
      const uint32_t offset = child - i;  // unsigned, so that a child before its parent takes a slot too
      link = offset >= 1 && offset <= static_cast<uint32_t>(kLongestOffset) ? static_cast<int16_t>(offset)
                                                                            : handler->create_index_for(child);
    }
    nodes[i].head = static_cast<uint16_t>((packed & kPackedCharacter) | (packed & kPackedTail ? DAWG_NODE::kTail : 0) |
                                          (packed & kPackedEndOfWord ? DAWG_NODE::kEndOfWord : 0));
    nodes[i].link = link;
  }
  // Also fails when the slots ran out, in which case some links were stored as 0 and the nodes are
  // unusable.
  if (!handler->create_final_idxtable(nodes.data(), static_cast<int>(count))) return nullptr;
  return handler;
}

// Grows the array by one. The old array survives a failed realloc, and a successful one may move
// it, so pointers to entries do not outlast this call.
RECERR AppendEntry(_tagMDMD_Index* index, const _tagMDMD_SectEntry& entry) {
  auto* grown = static_cast<_tagMDMD_SectEntry*>(
      std::realloc(index->entries, sizeof(_tagMDMD_SectEntry) * static_cast<size_t>(index->entry_count + 1)));
  if (!grown) return MEM_NOMEMORY_ERR;
  index->entries = grown;
  index->entries[index->entry_count++] = entry;
  return REC_OK;
}

// The walk of one DAWG; `depth` characters of `word` are set.
struct Enumeration {
  int (*callback)(WCHAR*, void*);
  void* context;
  DAWG_NODE* root;
  WCHAR word[kMaxDawgWord + 1];
  bool too_deep = false;

  // Visits a node and everything below it. A negative callback result is remembered, not acted on:
  // the remaining words are still reported. Only excessive depth cuts the walk short.
  int Walk(DAWG_NODE* node, int depth) {
    // Tested before the write, so the last element of `word` stays zero as terminator. The limit
    // also ends a walk that goes round a cycle of links.
    if (depth > kMaxDawgWord) {
      too_deep = true;
      return -1;
    }
    if (depth > 0) word[depth - 1] = node->node_char();
    int result = 0;
    // The callback sees the walk's own buffer: it must copy what it wants to keep, and a change it
    // makes would show up in later words.
    if (node->is_eow()) result = callback(word, context);
    for (DAWG_NODE* child = node->child_node(root); child; ++child) {
      const int child_result = Walk(child, depth + 1);
      if (result == 0 && child_result < 0) result = child_result;
      // Unwinds every level at once, as each caller sees the same flag.
      if (too_deep) break;
      if (child->is_tail()) break;
    }
    // Restores the zero, so that a shorter word reported next is terminated at its own length.
    if (depth > 0) word[depth - 1] = 0;
    return result;
  }
};

// Allows one enumeration at a time in the process. A callback must not start another one, since
// the mutex is not recursive.
std::mutex enumeration_lock;

}  // namespace

}  // namespace velmora

// ---- Nodes ----

DAWG_NODE* DAWG_NODE::child_node(DAWG_NODE* root) {
  // A positive link counts nodes from this one. A negative one indexes the words before `root`,
  // where the child's index from the root stands, so `root` must be the section's real root.
  if (link == 0) return nullptr;
  if (link > 0) return this + link;
  return root + reinterpret_cast<unsigned*>(root)[link];
}

// Children lie next to each other and are searched in turn up to the one with the tail bit.
DAWG_NODE* DAWG_NODE::lookup_node(unsigned short character, DAWG_NODE* root) {
  for (DAWG_NODE* child = child_node(root); child; ++child) {
    if (child->node_char() == character) return child;
    if (child->is_tail()) return nullptr;
  }
  return nullptr;
}

// Follows the word from this node on; an empty word gives the node itself, and a missing character
// gives null.
DAWG_NODE* DAWG_NODE::lookup_node(const unsigned short* word, DAWG_NODE* root) {
  DAWG_NODE* node = this;
  for (; node && *word; ++word) node = node->lookup_node(*word, root);
  return node;
}

// Must be called on the root, because the node passes itself as the base for table links.
bool DAWG_NODE::has_word(const unsigned short* word) {
  const DAWG_NODE* node = lookup_node(word, this);
  return node && node->is_eow();
}

// ---- The index-table builder ----

DMD_IdxTableHandler::DMD_IdxTableHandler(const unsigned* words, int count, short table_words)
    : array_(new unsigned[static_cast<size_t>(std::max(count, 1))]()), words_(count) {
  std::copy_n(words, count, array_);
  // The table's length is stored as an unsigned 16-bit count.
  root_ = reinterpret_cast<DAWG_NODE*>(array_ + static_cast<uint16_t>(table_words));
}

DMD_IdxTableHandler::~DMD_IdxTableHandler() {
  delete pending_;
  delete[] array_;
}

// Gives each distant node one slot, shared by all links to it; slots are numbered downwards. Once
// -32768 is used, a new node gets 0, which as a link would mean no child, so the flag makes
// create_final_idxtable refuse the result.
short DMD_IdxTableHandler::create_index_for(unsigned node) {
  if (!pending_) pending_ = new std::map<unsigned, short>();
  const auto found = pending_->find(node);
  if (found != pending_->end()) return found->second;
  if (slots_ == std::numeric_limits<short>::min()) {
    slots_exhausted_ = true;
    return 0;
  }
  --slots_;
  pending_->emplace(node, slots_);
  return slots_;
}

// Puts the table and a copy of the nodes into one array. Calling it again after success just
// returns true and ignores the arguments; asking for new slots after the array exists makes it
// fail.
bool DMD_IdxTableHandler::create_final_idxtable(DAWG_NODE* nodes, int count) {
  if (!pending_ && !array_) pending_ = new std::map<unsigned, short>();
  if (!pending_) return array_ != nullptr;
  if (array_ || slots_exhausted_) return false;
  // An int, because the lowest slot, -32768, makes a table of 32768 words, more than a short can
  // hold.
  const int table = -slots_;
  words_ = count + table;
  array_ = new unsigned[static_cast<size_t>(std::max(words_, 1))]();
  root_ = reinterpret_cast<DAWG_NODE*>(array_ + table);
  // A section without nodes may come with no node array at all.
  if (count > 0) std::memcpy(root_, nodes, sizeof(DAWG_NODE) * static_cast<size_t>(count));
  copy_map_to_idxtable();
  // Without a pending map the handler counts as finished.
  delete std::exchange(pending_, nullptr);
  return true;
}

void DMD_IdxTableHandler::copy_map_to_idxtable() {
  if (!pending_ || !root_) return;
  // Slots are negative, so this writes backwards from the root: with three table words, slot -1 is
  // array_[2] and slot -3 is array_[0].
  for (const auto& [node, slot] : *pending_) reinterpret_cast<unsigned*>(root_)[slot] = node;
}

namespace velmora {

// ---- Files ----

bool DMD_IsDawg(DMDSECT_TYPE type) { return (type >= 1 && type <= 4) || (type >= 100 && type <= 104); }

// Overwrites the index without freeing anything, so one that holds data must go through
// DMD_ReleaseMDMD first.
void DMD_InitMDMD(_tagMDMD_Index* index) {
  if (!index) return;
  *index = _tagMDMD_Index{};
  std::memcpy(index->header.magic, "DMD", 3);
  index->header.version = 1;
}

// Frees body, handlers and entries but keeps the header. The pointers and counts are reset, so a
// second call does nothing. Body and entries come from malloc or realloc and need free; handlers
// need delete.
void DMD_ReleaseMDMD(_tagMDMD_Index* index) {
  if (!index) return;
  std::free(index->body);
  index->body = nullptr;
  index->body_size = 0;
  for (int i = 0; i < index->entry_count; ++i) delete index->entries[i].handler;
  std::free(index->entries);
  index->entries = nullptr;
  index->entry_count = 0;
}

// Reads the header alone. A file that is too short or lacks the "DMD" mark gives FILE_READ_ERR,
// and `header` may have been overwritten by then.
RECERR DMD_LoadHeader(const char* path, _tagDMD_Header* header) {
  if (!header || !path) return MEM_NULLPTR_ERR;
  File file;
  if (Failed(file.Open(path, OpenMode::kRead))) return FILE_OPEN_ERR;
  size_t got = 0;
  if (Failed(file.ReadSome(header, sizeof *header, &got)) || got != sizeof *header) return FILE_READ_ERR;
  return std::memcmp(header->magic, "DMD", 3) == 0 ? REC_OK : FILE_READ_ERR;
}

// Starts by clearing the index without freeing it, so it must not own anything. If a later step
// fails, the body and entries are released again.
RECERR DMD_LoadMDMD(const char* path, _tagMDMD_Index* index) {
  if (!index) return MEM_NULLPTR_ERR;
  DMD_InitMDMD(index);
  File file;
  if (!path || Failed(file.Open(path, OpenMode::kRead))) return FILE_OPEN_ERR;
  size_t got = 0;
  if (Failed(file.ReadSome(&index->header, sizeof index->header, &got)) || got != sizeof index->header ||
      std::memcmp(index->header.magic, "DMD", 3) != 0) {
    return FILE_READ_ERR;
  }
  // Cannot wrap below zero, as a full header has just been read from the file.
  const uint64_t body = file.Size() - sizeof index->header;
  // body_size is an int, so a larger body could not be recorded.
  if (body > static_cast<uint64_t>(INT32_MAX)) return FILE_READ_ERR;
  if (body > 0) {
    index->body = static_cast<uint8_t*>(std::malloc(body));
    if (!index->body) {
      DMD_ReleaseMDMD(index);
      return MEM_NOMEMORY_ERR;
    }
    index->body_size = static_cast<int>(body);
    if (Failed(file.ReadSome(index->body, body, &got)) || got != body) {
      DMD_ReleaseMDMD(index);
      return FILE_READ_ERR;
    }
  }
  if (const RECERR result = DMD_ReconstructIndex(index); Failed(result)) {
    DMD_ReleaseMDMD(index);
    return result;
  }
  return REC_OK;
}

namespace {

// Replaces the entries with ones read from the body. On failure the sections read so far stay in
// the index for the caller to release.
RECERR ReadSections(_tagMDMD_Index* index) {
  for (int i = 0; i < index->entry_count; ++i) delete index->entries[i].handler;
  std::free(index->entries);
  index->entries = nullptr;
  index->entry_count = 0;
  const uint64_t body = index->body_size > 0 ? static_cast<uint64_t>(index->body_size) : 0;
  for (uint64_t offset = 0; offset < body;) {
    if (offset + sizeof(_tagDMD_SectHeader) >= body) return FILE_READ_ERR;
    _tagMDMD_SectEntry entry{};
    std::memcpy(&entry.header, index->body + offset, sizeof entry.header);
    const uint64_t data = offset + sizeof entry.header;
    if (data + entry.header.size > body) return FILE_READ_ERR;
    offset = data + entry.header.size;
    const uint32_t words = entry.header.size / 4;
    std::unique_ptr<DMD_IdxTableHandler> handler;
    if (entry.header.char_bits == kPackedCharBits && entry.header.link_bits == kPackedLinkBits) {
      for (uint32_t i = 0; i < words; ++i) {
        uint32_t packed = 0;
        std::memcpy(&packed, index->body + data + 4 * size_t{i}, sizeof packed);
        // ConvertPacked relies on this check, as it turns child indexes into links without testing
        // them.
        if ((packed >> kPackedChildShift & kPackedChild) >= words) return FILE_READ_ERR;
      }
      handler = ConvertPacked(index->body + data, words);
      if (!handler) return MEM_NULLPTR_ERR;
    } else {
      // A table must leave room for at least one node.
      if (entry.header.table_words != 0 && entry.header.table_words >= words) return FILE_READ_ERR;
      std::vector<unsigned> copy(words);
      if (words) std::memcpy(copy.data(), index->body + data, 4 * size_t{words});
      handler = std::make_unique<DMD_IdxTableHandler>(copy.data(), static_cast<int>(words),
                                                      static_cast<short>(entry.header.table_words));
    }
    // Taken from the handler, because a converted section has a new table that its header does not
    // describe.
    const int table = handler->TableWords();
    const uint32_t nodes = static_cast<uint32_t>(handler->Words() - table);
    // Only non-empty word sections are checked as node graphs; other types are taken over without
    // a look at their content.
    if (DMD_IsDawg(static_cast<DMDSECT_TYPE>(entry.header.type)) && words > 0 &&
        !NodesAreSound(handler->Array(), table, nodes)) {
      return FILE_READ_ERR;
    }
    entry.root = words > 0 ? handler->Root() : nullptr;
    entry.nodes = words > 0 ? nodes : 0;
    entry.handler = handler.get();
    if (const RECERR result = AppendEntry(index, entry); Failed(result)) return result;
    // The entry owns the handler only from here on; until then a failed append frees it.
    handler.release();
  }
  return REC_OK;
}

}  // namespace

// Frees the previous handlers and entries, so roots and entry pointers taken earlier become
// invalid.
RECERR DMD_ReconstructIndex(_tagMDMD_Index* index) {
  if (!index) return MEM_NULLPTR_ERR;
  Trace(LogModule::kSpell, "index=%p, dictdesc=%s", index, index->header.description);
  const RECERR result = ReadSections(index);
  Trace(LogModule::kSpell, "[%i] %s Return 0x%x", RmGetSID4Log(), "DMD_ReconstructIndex", result);
  return result;
}

// Copies the handler's array into the body and leaves the handler with the caller. That array must
// hold the table plus `node_bytes` bytes, and its final form must have been built, or Array() is
// null.
RECERR DMD_AddSectionToMDMD(_tagMDMD_Index* index, DMDSECT_TYPE type, unsigned node_bytes, unsigned pass_through,
                            char* name, DMD_IdxTableHandler* handler) {
  if (!index || !handler || !handler->Array()) return MEM_NULLPTR_ERR;
  const int table = handler->TableWords();
  _tagMDMD_SectEntry entry{};
  entry.header.type = type;
  // With two table words and 40 bytes of nodes the size is 48, and the entry counts 10 nodes.
  entry.header.size = static_cast<uint32_t>(4 * table) + node_bytes;
  entry.header.pass_through = pass_through;
  entry.header.char_bits = kCurrentCharBits;
  entry.header.link_bits = kCurrentLinkBits;
  entry.header.table_words = static_cast<uint16_t>(table);
  // Cuts a long name one byte short of the field; the zeroed entry supplies the terminator.
  if (name) std::strncpy(entry.header.name, name, sizeof entry.header.name - 1);
  entry.nodes = node_bytes / 4;
  if (const RECERR result = AppendEntry(index, entry); Failed(result)) return result;
  const size_t old_size = static_cast<size_t>(std::max(index->body_size, 0));
  const size_t added = sizeof(_tagDMD_SectHeader) + entry.header.size;
  auto* body = static_cast<uint8_t*>(std::realloc(index->body, old_size + added));
  if (!body) return MEM_NOMEMORY_ERR;
  index->body = body;
  index->body_size = static_cast<int>(old_size + added);
  std::memcpy(body + old_size, &entry.header, sizeof entry.header);
  if (entry.header.size > 0) std::memcpy(body + old_size + sizeof entry.header, handler->Array(), entry.header.size);
  // The body may have moved: renew the roots of every section that lives in it.
  size_t offset = 0;
  for (int i = 0; i < index->entry_count; ++i) {
    _tagMDMD_SectEntry& each = index->entries[i];
    // Sections loaded from a file have their own copy in a handler and need no new root. The entry
    // just added has none, so it gets its first root here.
    if (!each.handler) {
      each.root = reinterpret_cast<DAWG_NODE*>(body + offset + sizeof(_tagDMD_SectHeader) +
                                               4 * size_t{each.header.table_words});
    }
    offset += sizeof(_tagDMD_SectHeader) + each.header.size;
  }
  return REC_OK;
}

// Writes the header and body as they are. Changes made only to entries or to a handler's copy do
// not reach the file.
RECERR DMD_SaveMDMD(_tagMDMD_Index* index, const char* path) {
  if (!index) return MEM_NULLPTR_ERR;
  // Written beside the old file, which keeps its content unless the whole new one is written.
  FileReplacement file;
  if (!path || Failed(file.Open(path))) return FILE_OPEN_ERR;
  if (Failed(file.Output().Write(&index->header, sizeof index->header))) return FILE_WRITE_ERR;
  if (index->body_size > 0 && Failed(file.Output().Write(index->body, static_cast<size_t>(index->body_size)))) {
    return FILE_WRITE_ERR;
  }
  return Failed(file.Commit()) ? FILE_WRITE_ERR : REC_OK;
}

// Finds the first section of the type, with any name if `name` is null. No match is still REC_OK,
// so the caller must test `*entry`, which stays valid only until the entries are next changed.
RECERR DMD_FindSectionInMDMD(_tagMDMD_Index* index, DMDSECT_TYPE type, char* name, _tagMDMD_SectEntry** entry) {
  if (entry) *entry = nullptr;
  if (!index || type == DMDSECT_NONE || !entry) return API_PARAMETER_ERR;
  for (int i = 0; i < index->entry_count; ++i) {
    _tagMDMD_SectEntry& candidate = index->entries[i];
    if (candidate.header.type != static_cast<uint32_t>(type)) continue;
    if (name && std::strncmp(candidate.header.name, name, sizeof candidate.header.name) != 0) continue;
    *entry = &candidate;
    break;
  }
  return REC_OK;
}

RECERR DMD_GetLanguageFromHeader(_tagDMD_Header* header, LANGUAGES* language) {
  if (!header || !language) return MEM_NULLPTR_ERR;
  // One byte longer than the field and zeroed, so the text is terminated even if the field is
  // full.
  char text[sizeof header->language + 1] = {};
  std::memcpy(text, header->language, sizeof header->language);
  if (text[0] == 0) {
    *language = LANG_AUTO;
    return REC_OK;
  }
  LANG_ENA selected{};
  LANGUAGES first = LANG_NO;
  if (const RECERR result = ChrSelectLanguage(LANGCODE_ALL, text, &first, selected); Failed(result)) return result;
  // Several languages may be switched on for the text; the lowest value wins, and `first` is not
  // used.
  for (int value = 0; value < LANG_SIZE; ++value) {
    if (selected[value] == 1) {
      *language = static_cast<LANGUAGES>(value);
      return REC_OK;
    }
  }
  return API_INTERNAL_ERR;
}

// Reports the words of every word section that has a root. A callback result other than 0 at the
// root, a negative one below it that is passed up, or a word that is too long yields
// CHK_SPELLER_ERR, but the remaining sections are still walked.
RECERR DMD_EnumerateDict(_tagMDMD_Index* index, int (*callback)(WCHAR* word, void* context), void* context) {
  if (!index || !callback) return MEM_NULLPTR_ERR;
  std::lock_guard lock(enumeration_lock);
  RECERR result = REC_OK;
  for (int i = 0; i < index->entry_count; ++i) {
    _tagMDMD_SectEntry& entry = index->entries[i];
    if (!DMD_IsDawg(static_cast<DMDSECT_TYPE>(entry.header.type)) || !entry.root) continue;
    auto walk = std::make_unique<Enumeration>();
    *walk = Enumeration{callback, context, entry.root, {}, false};
    // Depth 0 leaves the root's own character out of the words.
    if (walk->Walk(entry.root, 0) != 0 || walk->too_deep) result = CHK_SPELLER_ERR;
  }
  return result;
}

}  // namespace velmora

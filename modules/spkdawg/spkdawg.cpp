// The speller module of DMD dictionary files: a word is good when a DAWG section of the file holds it, and the
// suggestions are the words of the file within one edit of it.
#include <velmora/characters.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "spell/machines/dmd.h"
#include "spell/speller_entries.h"
#include "spell/speller_suggestions.h"

using namespace velmora;

namespace {

constexpr int kFailure = kSpellerFailure;
// The limit covers all word lists together, because SP_SuggFirst passes the same list to Near for
// each root.
constexpr size_t kMostSuggestions = 40;

// Owns the loaded index. The roots are borrowed from its entries, so they must not be used once
// the destructor has released it.
struct DawgSpeller {
  _tagMDMD_Index index{};
  std::vector<DAWG_NODE*> roots;  // of the word lists
  ~DawgSpeller() { DMD_ReleaseMDMD(&index); }

  bool Holds(const std::u16string& word) const {
    // No length is passed on, so the terminator that c_str() supplies marks the end of the word.
    const auto* units = reinterpret_cast<const unsigned short*>(word.c_str());
    return std::any_of(roots.begin(), roots.end(), [&](DAWG_NODE* root) { return DAWG_NODE::has_word(root, units); });
  }

  // As written, with a capital first letter lowered, or all in capitals lowered.
  bool Accepts(const std::u16string& word) const {
    if (Holds(word)) return true;
    std::u16string lowered = word;
    // Without this return, the write to lowered[0] would fall on the terminator of an empty
    // string.
    if (lowered.empty()) return false;
    WCHAR first = lowered[0];
    ChrUConv2Lower(&first);
    lowered[0] = first;
    // The comparison saves a second search when lowering changed nothing. "House" passes here as
    // "house", while "HOUSE" is only "hOUSE" so far and needs the loop below.
    if (lowered != word && Holds(lowered)) return true;
    for (char16_t& unit : lowered) {
      WCHAR character = unit;
      ChrUConv2Lower(&character);
      unit = character;
    }
    return lowered != word && Holds(lowered);
  }

  // The words within one edit (a substitution, insertion, deletion or swap of neighbours) of `word`.
  void Near(DAWG_NODE* root, DAWG_NODE* node, const std::u16string& word, size_t position, bool edited,
            std::u16string& path, std::vector<std::u16string>& found) const {
    // Bounds both the recursion and the length: a path that reaches kSpellerWordUnits - 1 units is
    // dropped before it can be recorded.
    if (found.size() >= kMostSuggestions || path.size() >= static_cast<size_t>(kSpellerWordUnits - 1)) return;
    // Swapping equal neighbours, as the two t's of "letter", counts as an edit yet gives the word
    // back, hence the comparison with `word`. Dropping either t gives "leter" twice, hence the
    // search for duplicates.
    if (position == word.size() && edited && node->is_eow() && path != word &&
        std::find(found.begin(), found.end(), path) == found.end()) {
      found.push_back(path);
    }
    // Skips a unit of the word while staying on the same node, so `path` does not grow.
    if (!edited && position < word.size()) Near(root, node, word, position + 1, true, path, found);  // deletion
    if (!edited && position + 1 < word.size()) {
      // Both units are looked up in swapped order before `path` is touched, so a swap that the
      // list cannot continue costs two lookups at most.
      if (DAWG_NODE* a = node->lookup_node(word[position + 1], root)) {
        if (DAWG_NODE* b = a->lookup_node(word[position], root)) {
          path.push_back(word[position + 1]);
          path.push_back(word[position]);
          Near(root, b, word, position + 2, true, path, found);
          path.resize(path.size() - 2);
        }
      }
    }
    // Siblings lie next to each other and the last is marked as the tail, so that test must come
    // before the step to the next one.
    for (DAWG_NODE* child = node->child_node(root); child; ++child) {
      const char16_t character = child->node_char();
      path.push_back(character);
      // A matching child is only followed, never inserted. A doubled letter is still found one
      // step later: for "leter", the t matches first and the second t is inserted before the e,
      // giving "letter".
      if (position < word.size() && character == word[position]) {
        Near(root, child, word, position + 1, edited, path, found);
      } else if (!edited) {
        if (position < word.size()) Near(root, child, word, position + 1, true, path, found);  // substitution
        // The position stays, so the unit of the word is still to be matched: "cat" takes an r
        // before its t and becomes "cart".
        Near(root, child, word, position, true, path, found);                                  // insertion
      }
      path.pop_back();
      if (child->is_tail()) break;
    }
  }
};

}  // namespace

extern "C" {

int SP_Load(const char* path, void** speller, SpellerFileInfo* info) try {
  if (!path || !speller || !info) return kFailure;
  *speller = nullptr;
  // Until release() hands the speller to the caller, each early return or exception frees it along
  // with its index.
  auto loaded = std::make_unique<DawgSpeller>();
  if (DMD_LoadMDMD(path, &loaded->index) != 0) return kFailure;
  for (int i = 0; i < loaded->index.entry_count; ++i) {
    const _tagMDMD_SectEntry& entry = loaded->index.entries[i];
    const auto type = static_cast<DMDSECT_TYPE>(entry.header.type);
    if ((type == DMDSECT_MAIN || type == DMDSECT_SECOND || type == DMDSECT_EXTRA) && entry.root) {
      loaded->roots.push_back(entry.root);
    }
  }
  LANGUAGES language = LANG_AUTO;
  if (DMD_GetLanguageFromHeader(&loaded->index.header, &language) != 0) language = LANG_NO;
  info->language = language;
  // strncpy adds no terminator when the source fills the count. The zeroed buffer, with its last
  // byte never written, supplies it.
  std::memset(info->description, 0, sizeof info->description);
  std::strncpy(info->description, loaded->index.header.description,
               std::min(sizeof info->description - 1, sizeof loaded->index.header.description));
  *speller = loaded.release();
  return 0;
} catch (...) {
  return kFailure;
}

int SP_Close(void* speller) {
  delete static_cast<DawgSpeller*>(speller);
  return 0;
}

int SP_GetCodePage(void* speller, char* name) { return SpellerUnicodeCodePage(speller, name); }

int SP_GetMDMD(void* speller, void** multi_dictionary) {
  // The caller receives a pointer into the speller, valid only until SP_Close.
  if (!speller || !multi_dictionary) return kFailure;
  *multi_dictionary = &static_cast<DawgSpeller*>(speller)->index;
  return 0;
}

int SP_IsGoodWord(void* speller, const void* word, int32_t* found, void* suggestions) try {
  if (!speller || !word || !found) return kFailure;
  const std::u16string text(static_cast<const char16_t*>(word));
  StartSuggestions(suggestions, text);
  *found = static_cast<DawgSpeller*>(speller)->Accepts(text) ? 1 : 0;
  return 0;
} catch (...) {
  return kFailure;
}

int SP_SuggFirst(void* speller, void* word, int32_t* more, void* suggestions) try {
  auto* data = static_cast<SpellerSuggestions*>(suggestions);
  if (!speller || !word || !more || !data) return kFailure;
  const auto& dawg = *static_cast<DawgSpeller*>(speller);
  // Emptying the list and rewinding lets a repeated call start afresh. The search uses data->word,
  // not the `word` argument.
  data->list.clear();
  data->next = 0;
  for (DAWG_NODE* root : dawg.roots) {
    std::u16string path;
    dawg.Near(root, root, data->word, 0, false, path, data->list);
  }
  return HandOutSuggestion(*data, word, more);
} catch (...) {
  return kFailure;
}

int SP_SuggNext(void* speller, void* word, int32_t* more, void* suggestions) {
  return SpellerSuggNext(speller, word, more, suggestions);
}

int SP_CreateSuggData(void* speller, void** suggestions) { return SpellerCreateSuggData(speller, suggestions); }

int SP_FreeSuggData(void* suggestions) { return SpellerFreeSuggData(suggestions); }

}  // extern "C"

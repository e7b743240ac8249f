// The dictionaries of the voting layer: the spell-check handle of the current vote, and three word lists beside the
// language dictionaries: built-in words that those tend to lack (names, formulas, units, abbreviations), the commonest
// English words with their frequency ranks, and an adaptive dictionary of the words of the current document.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "vote/containers/vote_array.h"

namespace velmora {

class CPage;

// Who accepted a word, beside a LANGUAGES value of a zone language.
inline constexpr int kDictNoneAccepted = -1;
inline constexpr int kDictBuiltIn = 0;  // the built-in or the common-word list
inline constexpr int kDictUser = -3;    // the user dictionary

// Words of this many units or more are not looked up in the lists.
inline constexpr int kLongestListedWord = 63;

// A range of a text: where it starts and how many units it holds.
struct TextRange {
  int start = 0;
  int length = 0;
};

// One word of the adaptive dictionary.
struct AdaptiveWord {
  uint16_t count = 0;   // how often it was added
  uint16_t weight = 0;  // the largest weight it was added with
  std::u16string word;
};

class CSpellExp {
 public:
  CSpellExp();
  ~CSpellExp();
  CSpellExp(const CSpellExp&) = delete;
  CSpellExp& operator=(const CSpellExp&) = delete;

  // The spell-check handle of the current vote; null means that no dictionary is asked.
  void SetHandle(void* handle) { handle_ = handle; }
  void* GetHandle() const { return handle_; }
  // Empties the word buffer.
  void EmptyWordBuffer();
  void EmptyBuffer() { EmptyWordBuffer(); }

  // VoteCheckWordInDicts of the word; when that fails, of the word after the elision that opens it ("l’Empire"), or,
  // when the word has a "-" at hyphenPos (inside it), of the word without that hyphen.
  bool CheckWord(int* dictId, bool zoneDicts, CPage* page, unsigned zoneIndex, const char16_t* word, int length,
                 int hyphenPos);
  // The built-in list, or initials such as "U.S." (upper case letters each followed by a full stop, two or three).
  bool IsOurWord(int* dictId, const char16_t* word, int length) const;
  // The weight of the word in the adaptive dictionary, 0 when absent; *count gets how often it was added.
  int FindAdaptive(int* count, const char16_t* word, int length) const;
  // 2 for one of the commonest short words, 1 for any other of the common-word list, else 0.
  int CurtScore(int* dictId, const char16_t* word, int length) const;

  void ClearAdaptive();
  // Adds the normalised word with the weight. The caller's word is freed (with D_RmFree), and *word becomes null
  // whenever it is freed or taken over. Always true.
  bool AddAdaptiveWord(int length, char16_t** word, unsigned short weight);
  // Adds one more occurrence; returns how often the word has been added.
  int InsertAdaptive(std::u16string_view word, uint16_t weight);
  int AdaptiveCount() const { return adaptive_.GetCount(); }
  const AdaptiveWord& AdaptiveAt(int i) const { return *adaptive_[i]; }

  // The zero-terminated copy of a word that goes to the spell-checking service.
  const char16_t* Buffered(std::u16string_view word);

 private:
  static constexpr int kAdaptiveGrowStep = 8;

  // The adaptive words, sorted by UTF-16 code units.
  class AdaptiveArray : public CSSVArray<AdaptiveWord*, AdaptiveWord*, std::u16string_view> {
   public:
    AdaptiveArray() : CSSVArray(kAdaptiveGrowStep) {}
    int Compare(std::u16string_view a, std::u16string_view b) const override { return a.compare(b); }
    std::u16string_view GetCompare(AdaptiveWord* const& element) const override { return element->word; }
  };

  void* handle_ = nullptr;
  std::u16string buffer_;
  AdaptiveArray adaptive_;
};

// Checks the word against the dictionaries of its zone's languages (with zoneDicts) or of the page, the user
// dictionary, and, with `set`, the adaptive dictionary and the built-in list. *dictId gets who accepted it: a
// LANGUAGES value, kDictUser, kDictBuiltIn or a dictionary's identifier; kDictNoneAccepted when none did.
bool VoteCheckWordInDicts(int* dictId, CPage* page, void* handle, bool zoneDicts, unsigned zoneIndex, int length,
                          const char16_t* word, CSpellExp* set);

// Strips the special signs (copyright, registered, trade mark), the additional punctuation ("*", "_", "~") and all
// punctuation from both ends of text[range]. A word made only of special signs stays whole.
void normalizeWord(const char16_t* text, TextRange* range);
// Strips the additional periods (",", ".", "/", ":", ";") from both ends.
void trimAdditionalPeriods(const char16_t* text, TextRange* range);

}  // namespace velmora

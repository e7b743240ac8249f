// Composes, for one language setting, the machines with which an engine tells whether a recognised text is a
// dictionary word, a number or a plain run of letters, from the DAWG sections of DMD files, two tries of the
// caller's, the punctuation lists and the French and Italian elisions. The factory and its machines belong to the
// thread that set it up.
#pragma once

#include <array>

#include "spell/machines/pfsm.h"

namespace velmora {

class TRIE;

// What word_accepted_ex finds a text to be.
enum WordCategory : int {
  kWordFirstTrie = 0,
  kWordSecondTrie = 1,
  kWordExtraEnglish = 2,
  kWordLanguage = 3,
  kWordUnknownLanguage = 4,
  kWordCompound = 5,  // a dictionary word with a separator or joiner
  kWordAffixedNumber = 6,
  kWordNumber = 7,
  kWordOther = 8,
  kWordRefused = 9,
};

class PFSM_FACTORY {
 public:
  PFSM_FACTORY();
  ~PFSM_FACTORY();
  PFSM_FACTORY(const PFSM_FACTORY&) = delete;
  PFSM_FACTORY& operator=(const PFSM_FACTORY&) = delete;

  void clear();
  // Forgets the cached machines; with `release`, drops those that nobody else holds.
  void clear_cache(bool release);
  void setup(LANGUAGES language, _tagMDMD_Index** indexes, int count, TRIE* first, TRIE* second);
  void convert_core_dawgs(LANGUAGES language, _tagMDMD_Index** indexes, int count, TRIE* first, TRIE* second);
  void convert_compound_dawgs(LANGUAGES language, _tagMDMD_Index** indexes, int count);

  PFSM* get_dict_machine();
  PFSM* get_number_machine();
  PFSM* get_alpha_machine();
  PFSM* get_basic_number_machine();
  PFSM* get_compound_dict_machine();
  PFSM* get_root_alpha_machine();
  PFSM* get_root_word_machine();

  bool dictionary_word(const WCHAR* text);
  bool number_word(const WCHAR* text);
  bool word_accepted(const WCHAR* text, PFSM* machine);
  int dictionary_word_ex(const WCHAR* text, LANGUAGES* language, int* count);
  int number_word_ex(const WCHAR* text, LANGUAGES* language, int* count);
  int word_accepted_ex(const WCHAR* text, PFSM* machine, LANGUAGES* language, int* count);

 private:
  enum Field {
    kDictionary,
    kNumber,
    kLetterWord,
    kOtherLanguages,
    kSecondTrie,
    kEnglish,
    kGerman,
    kFrenchSpanish,
    kItalian,
    kRootWord,
    kRootLetters,
    kCompounds,
    kGermanCompounds,
    kCompoundWord,
    kBasicNumber,
    kW0,
    kFields = kW0 + 10,
  };

  PFSM* Field(int field) const { return fields_[static_cast<size_t>(field)]; }
  PFSM* W(int k) const { return Field(kW0 + k); }
  // Keeps a machine in a field, protected.
  PFSM* Keep(int field, PFSM* machine);
  // Puts a machine in front of a bucket.
  void Prepend(PFSM*& bucket, PFSM* machine);
  void UsePunctuation();
  void LeavePunctuation();
  PFSM* French(PFSM* machine);
  PFSM* Italian(PFSM* machine);
  PFSM* Elided(PFSM* machine, const WCHAR* vowels);

  LANGUAGES language_ = LANG_NO;
  std::array<PFSM*, kFields> fields_{};
  bool uses_punctuation_ = false;
};

}  // namespace velmora

// The dictionaries that the spell service consults: language and extension dictionaries of speller modules, DAWG
// dictionary files, and user dictionaries. A check handle drives them through the virtual operations of ChkDict.
#pragma once

#include <cstdint>
#include <string>

#include "spell/spell_types.h"
#include "spell/speller_entries.h"

struct DICTSTRUCT {};

namespace velmora {

// The check state that a check handle keeps for each of its dictionaries: the last word checked and its suggestions.
struct ChkWordState {
  // The suggestions of an 8-bit speller, ranked; a list holds at most kMaxSuggestions entries.
  struct Suggestion {
    char text[kSpellerWordBytes];
  };
  Suggestion* suggestions = nullptr;
  uint16_t capacity = 0;
  uint16_t count = 0;
  uint16_t cursor = 0;
  bool accepted = false;
  bool begun = false;
  // UTF-16 with a NUL for a Unicode speller, else the word's 8-bit form and a NUL.
  alignas(2) char word[128] = {};
  void* suggestion_data = nullptr;

  const char16_t* Unicode() const { return reinterpret_cast<const char16_t*>(word); }
  void FreeSuggestions();
};

// The most suggestions that one 8-bit speller offers for a word; further ones are not collected.
inline constexpr uint16_t kMaxSuggestions = 963;

class ChkDict : public DICTSTRUCT {
 public:
  ChkDict();
  ChkDict(const ChkDict&) = delete;
  ChkDict& operator=(const ChkDict&) = delete;
  virtual ~ChkDict();

  virtual RECERR LoadLanguage(LANGUAGES language);
  virtual RECERR LoadUserDictionary(const char* file_name, const char* code_page);
  virtual RECERR LoadFile(const char* path);
  virtual RECERR Unload() = 0;
  // *verdict := a SpellVerdict.
  virtual RECERR CheckWord(const char16_t* word, int* verdict, ChkWordState& state) = 0;
  // `size` counts characters of the output.
  virtual RECERR SuggestFirst(const char16_t* word, char16_t* output, size_t size, ChkWordState& state) = 0;
  virtual RECERR SuggestNext(char16_t* output, size_t size, ChkWordState& state) = 0;
  virtual RECERR CreateSuggestionData(void** data) = 0;
  virtual RECERR FreeSuggestionData(void* data) = 0;
  virtual bool IsUserDictionary() const { return false; }

  // Whether a pointer that a caller hands in is a dictionary that still exists.
  static bool IsLive(const DICTSTRUCT* handle);
  static ChkDict* From(HDICT handle) { return static_cast<ChkDict*>(handle); }
  HDICT Handle() { return this; }

  DICTDESC Descriptor() const;
  int32_t Language() const { return language_; }
  uint32_t Kind() const { return kind_; }
  uint32_t Id() const { return id_; }
  const char* Description() const { return description_; }
  bool IsLoaded() const { return loaded_; }
  void* MultiDictionary() const { return multi_dictionary_; }

  // Gives a speller-module dictionary its registration: language, kind and description; computes the dictionary ID.
  void Register(int32_t language, uint32_t kind, const char* description);

 protected:
  void SetDescription(std::string_view text);
  // The base clean-up of the destructors: the dictionary is of no kind and not loaded.
  void ResetBase();

  HDICT self_ = nullptr;
  int32_t language_ = LANG_NO;
  char description_[kDictDescriptionField] = {};
  uint32_t kind_ = kDictNone;
  uint32_t reserved_ = 0;
  uint32_t id_ = 0;
  bool loaded_ = false;
  void* multi_dictionary_ = nullptr;

 private:
  uint32_t tag_;
};

// The dictionary ID: the language's low byte, the vendor and the subject domain told by the description.
uint32_t DictionaryId(int32_t language, uint32_t kind, std::string_view description);

// What the two speller classes share: the module's check, suggestion and code-page entries.
class ChkSpellerDict : public ChkDict {
 public:
  RECERR Unload() override;
  RECERR CheckWord(const char16_t* word, int* verdict, ChkWordState& state) override;
  RECERR SuggestFirst(const char16_t* word, char16_t* output, size_t size, ChkWordState& state) override;
  RECERR SuggestNext(char16_t* output, size_t size, ChkWordState& state) override;
  RECERR CreateSuggestionData(void** data) override;
  RECERR FreeSuggestionData(void* data) override;

  bool IsUnicode() const { return unicode_; }

 protected:
  ~ChkSpellerDict() override = default;
  // Reads the module's character set: "Unicode", or a code page that the library knows.
  RECERR ReadCodePage();
  // Starts the suggestions of the state's word: into `first` the first one; false when there is none.
  RECERR BeginSuggestions(ChkWordState& state, char* first, bool* more);
  // The next suggestion after the first; false at the end.
  RECERR NextSuggestion(ChkWordState& state, char* next, bool* more);
  RECERR CollectRanked(ChkWordState& state, char* first, bool* more);
  RECERR CopyOut(const char* suggestion, char16_t* output, size_t size) const;
  void CloseSpeller();

  SP_CloseFn* close_ = nullptr;
  SP_IsGoodWordFn* is_good_word_ = nullptr;
  SP_SuggFirstFn* sugg_first_ = nullptr;
  SP_SuggNextFn* sugg_next_ = nullptr;
  SP_GetCodePageFn* get_code_page_ = nullptr;
  SP_GetMDMDFn* get_mdmd_ = nullptr;
  SP_CreateSuggDataFn* create_sugg_data_ = nullptr;
  SP_FreeSuggDataFn* free_sugg_data_ = nullptr;
  void* speller_ = nullptr;
  void* module_ = nullptr;
  int32_t load_language_ = LANG_NO;
  int code_page_ = -1;
  bool unicode_ = false;
};

// A language or extension dictionary of a speller module, opened on first use.
class ChkLangDict final : public ChkSpellerDict {
 public:
  ChkLangDict();
  ~ChkLangDict() override;
  RECERR LoadLanguage(LANGUAGES language) override;

 private:
  RECERR LoadDict();

  SP_InitFn* init_ = nullptr;
  SP_WildFirstFn* wild_first_ = nullptr;
  SP_WildNextFn* wild_next_ = nullptr;
};

// A DAWG dictionary file served by the DAWG speller module.
class ChkCudDict final : public ChkSpellerDict {
 public:
  ChkCudDict();
  ~ChkCudDict() override;
  RECERR LoadLanguage(LANGUAGES language) override;
  RECERR LoadFile(const char* path) override;

 private:
  SP_LoadFn* load_ = nullptr;
};

// The score by which the suggestions of an 8-bit speller are ranked for the checked word: larger is likelier.
int SuggestionScore(std::string_view word, std::string_view suggestion);
// The positions at which both strings hold the same byte, up to the end of the shorter one.
int PositionalMatches(std::string_view a, std::string_view b);

}  // namespace velmora

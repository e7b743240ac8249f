// A user dictionary: named sections of words, rules and expressions, loaded from and saved to one file.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "spell/dictionary.h"
#include "spell/user/section.h"
#include "support/file.h"

namespace velmora {

// The forms of a user-dictionary file.
enum class UdFormat : uint32_t {
  kInternal0 = 0,
  kInternal1 = 1,
  kInternal2 = 2,
  kInternal3 = 3,  // the form that is written, and that of a new dictionary
  kInternalCodes = 4,
  kList8 = 5,
  kList8Language = 6,
  kListUtf16 = 7,
  kUnknown = 8,
};

// Save styles.
enum class UdStyle { kInternal = 0, kList8 = 1, kListUtf16 = 2, kAsLoaded = 3 };

inline constexpr const char* kDefaultSectionName = "[Default]";
inline constexpr const char* kDefaultListCodePage = "Windows Ansi";
// The longest words and lines of a word list, in characters.
inline constexpr size_t kListLineLimit = 63;

// The kind of a file by its first bytes (at most 38).
UdFormat DetectUdFormat(const uint8_t* bytes, size_t count);

// Reads a file in large chunks and hands out small pieces.
class CUDLoad {
 public:
  static constexpr uint32_t kChunk = 0x100003;

  // Over an open file, from its current position.
  static RECERR Create(File& file, std::unique_ptr<CUDLoad>* reader);
  // CHK_NOMORE_WARN when the data ends, also when it ends exactly with this read; *delivered counts what was copied.
  RECERR Read(size_t count, void* destination, size_t* delivered);

 private:
  explicit CUDLoad(File& file) : file_(file) {}

  File& file_;
  std::vector<uint8_t> buffer_;
  uint32_t held_ = 0;
  uint64_t unbuffered_ = 0;
  uint32_t position_ = 0;
};

// The lock of all user dictionaries of the process: up to 16 word checks at once, and a load alone.
class UserDictionaryLock {
 public:
  static constexpr int kReaders = 16;
  void LockShared();
  void UnlockShared();
  void Lock();
  void Unlock();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int readers_ = 0;
  bool writer_ = false;
};
UserDictionaryLock& SharedUserDictionaryLock();

class ChkUserDict final : public ChkDict {
 public:
  ChkUserDict();
  ~ChkUserDict() override;

  bool IsUserDictionary() const override { return kind_ == kDictIndependent && language_ == LANG_UD; }
  static bool IsLiveUser(HDICT handle);

  RECERR LoadUserDictionary(const char* file_name, const char* code_page) override;
  RECERR Unload() override;
  RECERR CheckWord(const char16_t* word, int* verdict, ChkWordState& state) override;
  RECERR SuggestFirst(const char16_t* word, char16_t* output, size_t size, ChkWordState& state) override;
  RECERR SuggestNext(char16_t* output, size_t size, ChkWordState& state) override;
  RECERR CreateSuggestionData(void** data) override;
  RECERR FreeSuggestionData(void* data) override;

  // Checks in a named section, without the lock: 4, 3 or 0; CHK_NOSECTION_ERR without that section.
  RECERR CheckInSection(const char* section, const char16_t* word, int* verdict);

  // The section of a name: the default section for null or empty.
  CUDSect* Find(const char* name) const;
  ptrdiff_t IndexOf(const char* name) const;
  std::string DefaultSectionName() const;

  RECERR CreateSection(const char* name);
  RECERR AddWord(const char* section, std::u16string_view word, uint32_t flags, std::u16string_view replacement = {});
  // The plain words of a word list, into their section, made if it is missing; as CUDSect::AddPlainEntries.
  RECERR AddPlainWords(const char* section, std::vector<std::u16string> words);
  RECERR DeleteWord(const char* section, std::u16string_view word, uint32_t flags);
  RECERR DeleteSection(const char* name);
  RECERR DeleteSectionAt(size_t index);
  RECERR SetCaseSensitivityAt(size_t index, bool on);
  RECERR GetAttributes(const char* section, uint32_t* attributes) const;
  RECERR SetAttributes(const char* section, uint32_t attributes);
  RECERR EnabledCharacters(const char* section, bool refresh, const char16_t** characters);
  RECERR Replace(const char* section, const char16_t* word, char16_t* output, size_t size, int* verdict, int* replaced);
  RECERR LastReplacement(const char* section, char16_t* output, size_t size, int* replaced);
  RECERR SectionNameAt(size_t index, char* buffer, size_t size) const;
  RECERR WordCountAt(size_t index, uint64_t* count) const;
  RECERR WordAt(size_t section, size_t index, char16_t* word, size_t word_size, int* flags, char16_t* replacement,
                size_t replacement_size) const;
  RECERR LatestInsertAt(size_t index, uint32_t* position) const;
  RECERR Reset();
  RECERR FirstSection(char* buffer, size_t size);
  RECERR NextSection(char* buffer, size_t size);
  RECERR FirstWord(const char* section, char16_t* word, size_t size, int* flags);
  RECERR NextWord(char16_t* word, size_t size, int* flags);
  RECERR Save(const char* file_name, int style, const char* code_page);
  // Reads a file in one form whatever its first bytes say, and writes the sectioned form under one of its headers:
  // for the older user dictionary.
  RECERR LoadForm(const std::string& file_name, UdFormat form);
  RECERR SaveInternal(const std::string& file_name, UdFormat header);

  size_t SectionCount() const { return sections_.size(); }
  CUDSect& SectionAt(size_t index) const { return *sections_[index]; }
  const std::string& FileName() const { return file_name_; }
  bool Changed() const { return changed_; }
  UdFormat Format() const { return format_; }
  int AddReference() { return ++references_; }
  int DropReference() { return --references_; }
  int References() const { return references_; }
  bool EquivalentTo(const ChkUserDict& other) const;

 private:
  friend class UdReader;
  friend class UdWriter;

  void FreeSections();
  RECERR Load(const std::string& file_name, const char* code_page, UdFormat forced = UdFormat::kUnknown);

  std::vector<std::unique_ptr<CUDSect>> sections_;
  ptrdiff_t section_cursor_ = -1;
  size_t word_section_ = 0;
  bool changed_ = false;
  std::string file_name_;
  UdFormat format_ = UdFormat::kInternal3;
  std::string code_page_name_;    // of an 8-bit list with a language line
  std::u16string language_line_;  // that line
  int references_ = 0;
};

}  // namespace velmora

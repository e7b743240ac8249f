/*
 * Keeps a user dictionary in memory as an ordered list of named sections and answers word checks,
 * edits and walks over it. Calls that take a section name go through IndexOf, which maps null or
 * an empty name to a default section, and then hand the work to the CUDSect found; the calls
 * ending in At take a position instead. CheckWord shares one process-wide lock with other checks,
 * while LoadUserDictionary and the constructor hold it alone; the editing methods take no lock
 * themselves. FirstSection and FirstWord set the cursors that NextSection and NextWord continue
 * from, so they come first.
 */
#include "spell/user/user_dictionary.h"

#include <velmora/errors.h>

#include <algorithm>
#include <cstring>

#include "spell/spell_settings.h"
#include "support/paths.h"

namespace velmora {
namespace {

// The default name is compared with at most this many bytes of each section's name, so that a first section with a
// longer name is still the default; a given name is compared whole, so that a section created with a long name is
// found by it again.
constexpr size_t kDefaultNameLimit = 15;

// Copies at most size - 1 bytes and then a zero, so a short buffer gets a cut but terminated name:
// "[Default]" into 5 bytes gives "[Def". A null buffer or a size of 0 is left alone.
void CopyName(std::string_view name, char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  const size_t length = std::min(name.size(), size - 1);
  std::copy_n(name.begin(), length, buffer);
  buffer[length] = 0;
}

}  // namespace

UserDictionaryLock& SharedUserDictionaryLock() {
  static UserDictionaryLock lock;
  return lock;
}

void UserDictionaryLock::LockShared() {
  std::unique_lock hold(mutex_);
  changed_.wait(hold, [&] { return !writer_ && readers_ < kReaders; });
  ++readers_;
}

void UserDictionaryLock::UnlockShared() {
  {
    std::lock_guard hold(mutex_);
    --readers_;
  }
  // Readers and writers sleep on the same condition variable, so all are woken: a single wake
  // could go to a writer that must still wait for other readers, while a reader that could now
  // enter sleeps on.
  changed_.notify_all();
}

void UserDictionaryLock::Lock() {
  std::unique_lock hold(mutex_);
  changed_.wait(hold, [&] { return !writer_ && readers_ == 0; });
  writer_ = true;
}

void UserDictionaryLock::Unlock() {
  {
    std::lock_guard hold(mutex_);
    writer_ = false;
  }
  changed_.notify_all();
}

ChkUserDict::ChkUserDict() {
  // The lock does not nest: a thread that already holds it, shared or alone, would wait here for
  // itself.
  SharedUserDictionaryLock().Lock();
  // These two values together are what IsUserDictionary tests.
  kind_ = kDictIndependent;
  language_ = LANG_UD;
  self_ = this;
  SharedUserDictionaryLock().Unlock();
}

ChkUserDict::~ChkUserDict() {
  FreeSections();
  ResetBase();
}

bool ChkUserDict::IsLiveUser(HDICT handle) {
  return ChkDict::IsLive(handle) && ChkDict::From(handle)->IsUserDictionary();
}

void ChkUserDict::FreeSections() {
  sections_.clear();
  // With -1, NextSection reports the end until FirstSection starts a new walk.
  section_cursor_ = -1;
}

RECERR ChkUserDict::LoadUserDictionary(const char* file_name, const char* code_page) {
  SharedUserDictionaryLock().Lock();
  RECERR result = REC_OK;
  // Reads once: after a successful load, a further call returns REC_OK without reading, whatever
  // file it names. A failed load leaves loaded_ unset, so the call can be repeated.
  if (!loaded_) {
    const std::string name = file_name ? file_name : "";
    result = Load(name, code_page);
    if (result == REC_OK) loaded_ = true;
    SetDescription(std::string("User dict: ").append(name.empty() ? "Noname" : FileNameOf(name)));
  }
  SharedUserDictionaryLock().Unlock();
  return result;
}

RECERR ChkUserDict::Unload() {
  FreeSections();
  return REC_OK;
}

RECERR ChkUserDict::CheckWord(const char16_t* word, int* verdict, ChkWordState&) {
  // Held until the section has answered, because LoadUserDictionary frees and rebuilds the
  // sections under the exclusive lock. Only the default section is asked; CheckInSection serves
  // the named ones.
  SharedUserDictionaryLock().LockShared();
  *verdict = kVerdictRejected;
  RECERR result = CHK_NOSECTION_ERR;
  if (CUDSect* section = Find(nullptr)) {
    *verdict = section->CheckWord(word);
    result = REC_OK;
  }
  SharedUserDictionaryLock().UnlockShared();
  return result;
}

RECERR ChkUserDict::CheckInSection(const char* name, const char16_t* word, int* verdict) {
  *verdict = kVerdictRejected;
  CUDSect* section = Find(name);
  if (!section) return CHK_NOSECTION_ERR;
  *verdict = section->CheckWord(word);
  return REC_OK;
}

RECERR ChkUserDict::SuggestFirst(const char16_t*, char16_t* output, size_t size, ChkWordState&) {
  // User dictionaries offer no suggestions: the output is emptied if it has room, and the walk
  // ends at once.
  if (output && size) output[0] = 0;
  return CHK_NOMORE_WARN;
}

RECERR ChkUserDict::SuggestNext(char16_t* output, size_t size, ChkWordState&) {
  if (output && size) output[0] = 0;
  return CHK_NOMORE_WARN;
}

RECERR ChkUserDict::CreateSuggestionData(void** data) {
  *data = nullptr;
  return REC_OK;
}

RECERR ChkUserDict::FreeSuggestionData(void*) { return REC_OK; }

std::string ChkUserDict::DefaultSectionName() const {
  // The setting goes first, then the name of the first section, then kDefaultSectionName. A first
  // section "ProfessionalTerms" gives "ProfessionalTer", which IndexOf matches against the first
  // 15 bytes of that same section.
  std::string name = sts_UserDictionaryDefSection.Get();
  if (name.empty()) name = sections_.empty() ? std::string(kDefaultSectionName) : sections_.front()->Name();
  if (name.size() > kDefaultNameLimit) name.resize(kDefaultNameLimit);
  return name;
}

// The whole given name is compared: a name cut short would never find a longer section that it created, and each word
// added to that would create another.
ptrdiff_t ChkUserDict::IndexOf(const char* name) const {
  const bool by_default = !name || !*name;
  const std::string wanted = by_default ? DefaultSectionName() : std::string(name);
  // The first match wins, so of two sections that share their first 15 bytes the earlier one is
  // the default.
  for (size_t i = 0; i < sections_.size(); ++i) {
    const std::string_view section = sections_[i]->Name();
    if ((by_default ? section.substr(0, kDefaultNameLimit) : section) == wanted) return static_cast<ptrdiff_t>(i);
  }
  return -1;
}

CUDSect* ChkUserDict::Find(const char* name) const {
  const ptrdiff_t index = IndexOf(name);
  // The dictionary keeps ownership. Each section is its own allocation, so the pointer survives
  // growth of sections_ but not the removal of its section.
  return index < 0 ? nullptr : sections_[static_cast<size_t>(index)].get();
}

RECERR ChkUserDict::CreateSection(const char* name) {
  if (Find(name)) return CHK_SECTIONEXISTS_WARN;
  sections_.push_back(std::make_unique<CUDSect>(name && *name ? std::string(name) : DefaultSectionName()));
  changed_ = true;
  return REC_OK;
}

RECERR ChkUserDict::AddWord(const char* name, std::u16string_view word, uint32_t flags,
                            std::u16string_view replacement) {
  CUDSect* section = Find(name);
  bool created = false;
  if (!section) {
    if (const RECERR result = CreateSection(name); Failed(result)) return result;
    // CreateSection appends, so the new section is the last one. The case mark of a word decides
    // the case sensitivity of a section made for it; a section that was already there keeps its
    // own setting.
    section = sections_.back().get();
    created = true;
    if (flags & kEntryCaseMark) section->SetCaseSensitive(true);
  }
  const RECERR result = section->AddEntry(word, flags, replacement);
  // Only a section made for this word goes again: an empty section that the caller made keeps its name and settings.
  if (Failed(result) && section->EntryCount() == 0 && created) sections_.pop_back();
  changed_ = true;
  return result;
}

RECERR ChkUserDict::AddPlainWords(const char* name, std::vector<std::u16string> words) {
  // An empty batch returns before the lookup, so it does not create the section it names.
  if (words.empty()) return REC_OK;
  CUDSect* section = Find(name);
  if (!section) {
    if (const RECERR result = CreateSection(name); Failed(result)) return result;
    section = sections_.back().get();
  }
  changed_ = true;
  return section->AddPlainEntries(std::move(words));
}

RECERR ChkUserDict::DeleteWord(const char* name, std::u16string_view word, uint32_t flags) {
  CUDSect* section = Find(name);
  if (!section) return CHK_NOSECTION_ERR;
  changed_ = true;
  return section->DeleteEntry(word, flags);
}

RECERR ChkUserDict::DeleteSection(const char* name) {
  const ptrdiff_t index = IndexOf(name);
  if (index < 0) return CHK_NOSECTION_ERR;
  return DeleteSectionAt(static_cast<size_t>(index));
}

RECERR ChkUserDict::DeleteSectionAt(size_t index) {
  if (index >= sections_.size()) return CHK_NOSECTION_ERR;
  sections_.erase(sections_.begin() + static_cast<ptrdiff_t>(index));
  changed_ = true;
  return REC_OK;
}

RECERR ChkUserDict::SetCaseSensitivityAt(size_t index, bool on) {
  if (index >= sections_.size()) return CHK_NOSECTION_ERR;
  sections_[index]->SetCaseSensitive(on);
  return REC_OK;
}

RECERR ChkUserDict::GetAttributes(const char* name, uint32_t* attributes) const {
  const CUDSect* section = Find(name);
  if (!section) return CHK_NOSECTION_ERR;
  if (attributes) *attributes = section->Attributes();
  return REC_OK;
}

RECERR ChkUserDict::SetAttributes(const char* name, uint32_t attributes) {
  CUDSect* section = Find(name);
  if (!section) return CHK_NOSECTION_ERR;
  section->SetAttributes(attributes);
  changed_ = true;
  return REC_OK;
}

RECERR ChkUserDict::EnabledCharacters(const char* name, bool refresh, const char16_t** characters) {
  CUDSect* section = Find(name);
  if (!section) return CHK_NOSECTION_ERR;
  *characters = section->EnabledCharacters(refresh).c_str();
  return REC_OK;
}

RECERR ChkUserDict::Replace(const char* name, const char16_t* word, char16_t* output, size_t size, int* verdict,
                            int* replaced) {
  CUDSect* section = Find(name);
  if (!section) return CHK_NOSECTION_ERR;
  return section->ReplaceWord(word ? word : u"", output, size, verdict, replaced);
}

RECERR ChkUserDict::LastReplacement(const char* name, char16_t* output, size_t size, int* replaced) {
  CUDSect* section = Find(name);
  if (!section) return CHK_NOSECTION_ERR;
  return section->LastReplacement(output, size, replaced);
}

RECERR ChkUserDict::SectionNameAt(size_t index, char* buffer, size_t size) const {
  if (index >= sections_.size()) {
    CopyName({}, buffer, size);
    return CHK_NOSECTION_ERR;
  }
  CopyName(sections_[index]->Name(), buffer, size);
  return REC_OK;
}

RECERR ChkUserDict::WordCountAt(size_t index, uint64_t* count) const {
  if (index >= sections_.size()) {
    if (count) *count = 0;
    return CHK_NOSECTION_ERR;
  }
  if (count) *count = sections_[index]->EntryCount();
  return REC_OK;
}

RECERR ChkUserDict::WordAt(size_t section, size_t index, char16_t* word, size_t word_size, int* flags,
                           char16_t* replacement, size_t replacement_size) const {
  if (section >= sections_.size()) return CHK_NOSECTION_ERR;
  // Sizes arrive in characters and are passed on in bytes: room for 64 characters becomes 128.
  return sections_[section]->EntryAt(index, word, word_size * sizeof(char16_t), flags, replacement,
                                     replacement_size * sizeof(char16_t));
}

RECERR ChkUserDict::LatestInsertAt(size_t index, uint32_t* position) const {
  if (index >= sections_.size()) return CHK_NOSECTION_ERR;
  if (position) *position = sections_[index]->LatestInsertPosition();
  return REC_OK;
}

RECERR ChkUserDict::Reset() {
  FreeSections();
  format_ = UdFormat::kInternal3;
  changed_ = false;
  file_name_.clear();
  code_page_name_.clear();
  language_line_.clear();
  return REC_OK;
}

RECERR ChkUserDict::FirstSection(char* buffer, size_t size) {
  section_cursor_ = 0;
  // An empty dictionary gets its default section here, so a walk yields at least one name; this
  // also marks the dictionary as changed.
  if (sections_.empty()) CreateSection(kDefaultSectionName);
  return NextSection(buffer, size);
}

RECERR ChkUserDict::NextSection(char* buffer, size_t size) {
  if (section_cursor_ < 0 || static_cast<size_t>(section_cursor_) >= sections_.size()) {
    CopyName({}, buffer, size);
    return CHK_NOMORE_WARN;
  }
  CopyName(sections_[static_cast<size_t>(section_cursor_++)]->Name(), buffer, size);
  return REC_OK;
}

RECERR ChkUserDict::FirstWord(const char* name, char16_t* word, size_t size, int* flags) {
  if (sections_.empty()) return CHK_NOMORE_WARN;
  const ptrdiff_t index = IndexOf(name);
  if (index < 0) return CHK_NOSECTION_ERR;
  // Remembered for NextWord, which takes no name; the position inside the section is kept by the
  // section itself.
  word_section_ = static_cast<size_t>(index);
  return sections_[word_section_]->FirstEntry(word, size * sizeof(char16_t), flags, nullptr, 0);
}

RECERR ChkUserDict::NextWord(char16_t* word, size_t size, int* flags) {
  // The remembered index can outlive its section, since FreeSections does not reset it.
  if (word_section_ >= sections_.size()) return CHK_NOMORE_WARN;
  return sections_[word_section_]->NextEntry(word, size * sizeof(char16_t), flags, nullptr, 0);
}

bool ChkUserDict::EquivalentTo(const ChkUserDict& other) const {
  if (!loaded_ || !other.loaded_ || format_ != other.format_ || code_page_name_ != other.code_page_name_ ||
      sections_.size() != other.sections_.size()) {
    return false;
  }
  // Sections are compared by position, so the same sections in another order do not count as
  // equivalent. File names play no part.
  for (size_t i = 0; i < sections_.size(); ++i) {
    if (!sections_[i]->Equals(*other.sections_[i], false)) return false;
  }
  return true;
}

}  // namespace velmora

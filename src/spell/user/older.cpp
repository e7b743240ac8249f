/*
 * Implements a sorted word store, a user dictionary held as sections, and an object that owns one
 * of each and keeps suggestions. The store's binary searches rest on its words being lower-cased
 * and sorted: Open gets there by Load and then Sort, and AddWord inserts at the sorted place. The
 * dictionary looks at a file's first bytes to choose the form in which its ChkUserDict loads it,
 * and hands section work on to that object. The spell-check object cuts punctuation, converts
 * words to internal codes and ranks suggestions against the word given to SetReference.
 */
#include "spell/user/older.h"

#include <velmora/characters.h>
#include <velmora/code_pages.h>
#include <velmora/errors.h>

#include <algorithm>
#include <cstring>

#include "support/file.h"
#include "support/text.h"
#include "text/characters/character_table.h"

namespace velmora {
namespace {

// These limits count bytes, not characters: Load gets words of at most 99 units from 199 bytes,
// and FileTest looks at no more than 59 whole codes of a line.
constexpr size_t kLoadLine = 199;
constexpr size_t kTestLine = 119;
constexpr char kLineFeed = '\n';
constexpr std::string_view kOldestHeader("Tolvarine internal user dictionary\n\r", 36);
constexpr char16_t kSoftHyphen = 0xAD;

// Unit order over the shorter length, then the shorter first.
bool Before(const std::u16string& a, const std::u16string& b) {
  // Sort and the binary searches must share this order, or a stored word would not be found.
  const size_t length = std::min(a.size(), b.size());
  for (size_t i = 0; i < length; ++i) {
    if (a[i] != b[i]) return a[i] < b[i];
  }
  return a.size() < b.size();
}

// The lines of a file, split at LF bytes, each at most `limit` bytes.
RECERR Lines(const std::string& file_name, size_t limit, std::vector<std::string>* lines) {
  Bytes content;
  if (Failed(ReadWholeFile(file_name, &content))) return CHK_OPEN_ERR;
  std::string line;
  for (const uint8_t byte : content) {
    if (byte == kLineFeed) {
      lines->push_back(std::move(line));
      // A moved-from string has no certain content, so it is emptied before the next line is
      // gathered.
      line.clear();
    } else if (line.size() < limit) {
      // Bytes past the limit are dropped up to the next LF; they do not start a line of their own.
      line.push_back(static_cast<char>(byte));
    }
  }
  // A last line without LF still counts, while an LF at the very end adds no empty line.
  if (!line.empty()) lines->push_back(std::move(line));
  return REC_OK;
}

}  // namespace

// ---- The sorted word store ----

bool CSpellUser::Lower(std::u16string& word) {
  // Works in place and stops at the first unit without an internal code, leaving the word half
  // converted; callers discard it then.
  for (char16_t& unit : word) {
    if (U2I(unit) == CHR_REJECTED_CODE) return false;
    unit = ChrUToLower(unit);
  }
  return true;
}

RECERR CSpellUser::Reset() {
  words_.clear();
  cursor_ = 0;
  changed_ = false;
  return REC_OK;
}

RECERR CSpellUser::Open(const std::string& file_name) {
  // Emptying first means that a failed load leaves an empty store, not the former words.
  Reset();
  if (file_name.empty()) return REC_OK;
  if (const RECERR result = Load(file_name); Failed(result)) return result;
  Sort();
  return REC_OK;
}

// Appends in file order, so the searches may be used only after Sort, which Open calls.
RECERR CSpellUser::Load(const std::string& file_name) {
  std::vector<std::string> lines;
  if (const RECERR result = Lines(file_name, kLoadLine, &lines); Failed(result)) return result;
  for (const std::string& line : lines) {
    std::u16string word(line.size() / 2, u'\0');
    // The bytes are taken in the machine's own order, which on a little-endian machine is the low
    // byte first that Save writes. An odd last byte is left out by the division above.
    if (!word.empty()) std::memcpy(word.data(), line.data(), word.size() * 2);
    if (!Lower(word)) {
      // One bad word rejects the whole file, including the words already taken from it.
      words_.clear();
      return CHK_FORMAT_ERR;
    }
    if (!word.empty()) words_.push_back(std::move(word));
  }
  return REC_OK;
}

RECERR CSpellUser::FileTest(const std::string& file_name) {
  std::vector<std::string> lines;
  if (const RECERR result = Lines(file_name, kTestLine, &lines); Failed(result)) return result;
  for (const std::string& line : lines) {
    for (size_t i = 0; i + 1 < line.size(); i += 2) {
      // The casts to uint8_t keep bytes above 0x7F from being sign-extended: the bytes 41 01 give
      // 0x0141.
      const auto code = static_cast<CHR_CODE>(static_cast<uint8_t>(line[i]) | static_cast<uint8_t>(line[i + 1]) << 8);
      if (I2U(code) == CHR_MISSING_UNICODE) return CHK_FORMAT_ERR;
    }
  }
  return REC_OK;
}

RECERR CSpellUser::Save(const std::string& file_name) {
  std::string content;
  for (const std::u16string& word : words_) {
    for (const char16_t unit : word) {
      content.push_back(static_cast<char>(unit & 0xFF));
      content.push_back(static_cast<char>(unit >> 8));
    }
    content.push_back(kLineFeed);
  }
  File file;
  if (Failed(file.Open(file_name, OpenMode::kCreate))) return CHK_OPEN_ERR;
  if (Failed(file.Write(content))) return CHK_WRITE_ERR;
  // Cleared only after the write succeeded, so that after a failed save the store still counts as
  // changed.
  changed_ = false;
  return REC_OK;
}

RECERR CSpellUser::AddWord(const char16_t* units, size_t length) {
  std::u16string word(units, length);
  const auto punctuation = [](char16_t unit) { return ChrUIsPunct(unit); };
  while (!word.empty() && punctuation(word.front())) word.erase(word.begin());
  while (!word.empty() && punctuation(word.back())) word.pop_back();
  // Reached also by a word made of punctuation alone, since the trimming above leaves nothing of
  // it.
  if (word.empty()) return CHK_EMPTYWORD_ERR;
  if (!Lower(word)) return CHK_FORMAT_ERR;
  // One search serves twice: it shows whether the word is there already and, if not, where to
  // insert it so that the order holds without sorting again.
  const auto place = std::lower_bound(words_.begin(), words_.end(), word, Before);
  if (place != words_.end() && *place == word) return CHK_EXISTS_ERR;
  words_.insert(place, std::move(word));
  changed_ = true;
  return REC_OK;
}

// Unlike AddWord this cuts no punctuation, so the word must be passed as it was stored, though in
// any case. A word that is absent and one with an unconvertible character get the same answer.
RECERR CSpellUser::DeleteWord(const char16_t* units, size_t length) {
  std::u16string word(units, length);
  if (!Lower(word)) return CHK_EMPTYWORD_ERR;
  const auto place = std::lower_bound(words_.begin(), words_.end(), word, Before);
  if (place == words_.end() || *place != word) return CHK_EMPTYWORD_ERR;
  words_.erase(place);
  changed_ = true;
  return REC_OK;
}

bool CSpellUser::FindWord(const char16_t* units, size_t length) const {
  std::u16string word(units, length);
  if (!Lower(word)) return false;
  return std::binary_search(words_.begin(), words_.end(), word, Before);
}

RECERR CSpellUser::FirstWord(char16_t* buffer, size_t* length, size_t size) {
  cursor_ = 0;
  return NextWord(buffer, length, size);
}

RECERR CSpellUser::NextWord(char16_t* buffer, size_t* length, size_t size) {
  if (cursor_ >= words_.size()) return CHK_NOMORE_WARN;
  const std::u16string& word = words_[cursor_++];
  // The size is in bytes, so 10 bytes take 5 units. A longer word is cut without notice, and no
  // NUL is written: the caller needs the length to know where the word ends.
  const size_t copied = std::min(word.size(), size / sizeof(char16_t));
  std::copy_n(word.data(), copied, buffer);
  if (length) *length = copied;
  return REC_OK;
}

void CSpellUser::Sort() {
  std::sort(words_.begin(), words_.end(), Before);
  // std::unique removes only equal neighbours, which is why the sorting comes first.
  words_.erase(std::unique(words_.begin(), words_.end()), words_.end());
}

// ---- The older user dictionary ----

RECERR CUserDict5::FileTest(const std::string& file_name) {
  // An empty name or an empty file passes as an empty dictionary, in line with Load.
  if (file_name.empty()) return REC_OK;
  if (!FileExists(file_name)) return FILE_NOTFOUND_ERR;
  File file;
  if (Failed(file.Open(file_name, OpenMode::kRead))) return CHK_OPEN_ERR;
  if (file.Size() == 0) return REC_OK;
  uint8_t first[36] = {};
  size_t got = 0;
  if (Failed(file.ReadSome(first, sizeof first, &got))) return FILE_EOF_ERR;
  if (got == kOldestHeader.size() && std::memcmp(first, kOldestHeader.data(), got) == 0) return REC_OK;
  // Only the bytes before the first NUL are checked, and at most 36 of them, so this is a test of
  // the file's start and not of its whole content.
  const size_t text = strnlen(reinterpret_cast<const char*>(first), got);
  if (text < 2) return REC_OK;
  for (size_t i = 0; i + 1 < text; i += 2) {
    const auto code = static_cast<uint16_t>(first[i] | first[i + 1] << 8);
    // The value 0x0A0D is the byte pair 0D 0A, a line end, which is let through without asking the
    // character table.
    if (code != 0x0A0D && I2U(code) == CHR_MISSING_UNICODE) return CHK_FORMAT_ERR;
  }
  return REC_OK;
}

RECERR CUserDict5::Load(const std::string& file_name) {
  if (file_name.empty() || !FileExists(file_name)) return sections_.LoadForm({}, UdFormat::kInternal3);
  // The zero filling matters: a file shorter than the header leaves zeros at the end, so the
  // comparison over the full 36 bytes cannot match.
  uint8_t first[36] = {};
  {
    // The block ends the life of this file object before LoadForm is given the same name.
    File file;
    if (Failed(file.Open(file_name, OpenMode::kRead))) return CHK_OPEN_ERR;
    size_t got = 0;
    if (file.Size() == 0) return sections_.LoadForm({}, UdFormat::kInternal3);
    (void)file.ReadSome(first, sizeof first, &got);
  }
  const bool internal = std::memcmp(first, kOldestHeader.data(), kOldestHeader.size()) == 0;
  const RECERR result = sections_.LoadForm(file_name, internal ? UdFormat::kInternal0 : UdFormat::kInternalCodes);
  // Without the header the internal-code form was only assumed, so a failure to load is reported
  // as a wrong format; with the header the loader's own error is passed on.
  return Failed(result) && !internal ? CHK_FORMAT_ERR : result;
}

RECERR CUserDict5::Save(const std::string& file_name) {
  // The form is fixed: a dictionary loaded as kInternalCodes is also saved as kInternal0.
  return sections_.SaveInternal(file_name, UdFormat::kInternal0);
}

void CUserDict5::CreateSection(const char* name) { sections_.CreateSection(name); }

void CUserDict5::AddWord(const char* section, std::u16string_view word, uint32_t flags) {
  if (!sections_.Find(section)) sections_.CreateSection(section);
  // Looked up again because the creation may have failed; the word is then dropped silently.
  if (CUDSect* found = sections_.Find(section)) found->AddEntry(word, flags);
}

RECERR CUserDict5::DeleteWord(const char* section, std::u16string_view word, uint32_t flags) {
  const ptrdiff_t index = sections_.IndexOf(section);
  if (index < 0) return CHK_NOSECTION_ERR;
  const RECERR result = sections_.SectionAt(static_cast<size_t>(index)).DeleteEntry(word, flags);
  // The warning says that the section has just lost its last entry. It is also returned, so a
  // caller must take CHK_NOMORE_WARN as a successful deletion.
  if (result == CHK_NOMORE_WARN) sections_.DeleteSectionAt(static_cast<size_t>(index));
  return result;
}

// ---- The spell-check object ----

void CSpellCheck::Release() {
  words_.reset();
  dictionary_.reset();
  suggestions_.clear();
  capacity_ = 0;
}

void CSpellCheck::Own(std::unique_ptr<CSpellUser> words, std::unique_ptr<CUserDict5> dictionary) {
  // Takes over both objects and destroys those held before; a null pointer leaves that part
  // absent.
  words_ = std::move(words);
  dictionary_ = std::move(dictionary);
}

std::vector<CHR_CODE> CSpellCheck::ToInternal(std::u16string_view word) {
  std::vector<CHR_CODE> codes;
  for (const char16_t unit : word) codes.push_back(U2I(unit));
  return codes;
}

RECERR CSpellCheck::ToInternal(const char* word, int code_page, std::vector<CHR_CODE>* codes) {
  codes->clear();
  // A null word gives no codes. The text is converted byte by byte, and on a failure the codes of
  // the bytes before it stay in the output.
  for (; word && *word; ++word) {
    WCHAR unit = 0;
    if (const RECERR result = ChrConvCP2Unicode(code_page, static_cast<uint8_t>(*word), &unit); Failed(result)) {
      return result;
    }
    codes->push_back(U2I(unit));
  }
  return REC_OK;
}

std::u16string CSpellCheck::CutPunctuation(std::u16string_view word) {
  size_t begin = 0, end = word.size();
  while (begin < end && ChrUIsPunct(word[begin])) ++begin;
  while (end > begin && ChrUIsPunct(word[end - 1])) --end;
  // With brackets and comma as punctuation, "(word)," gives "(" as leading, ")," as trailing and
  // "word" as the core. A word of punctuation alone goes wholly into the leading part, leaving
  // trailing and core empty.
  leading_ = word.substr(0, begin);
  trailing_ = word.substr(end);
  return std::u16string(word.substr(begin, end - begin));
}

void CSpellCheck::SetReference(const std::string& word) {
  reference_ = word;
  hyphens_.clear();
  // Positions are byte offsets, and hyphens after the first 64 are not recorded.
  for (size_t i = 0; i < word.size() && hyphens_.size() < kHyphenPositions; ++i) {
    if (word[i] == '-') hyphens_.push_back(i);
  }
}

RECERR CSpellCheck::GrowSuggestions(size_t records) {
  try {
    suggestions_.reserve(capacity_ + records);
    // Counted only after the reservation succeeded. When memory runs out, the suggestions gathered
    // so far are given up as well.
    capacity_ += records;
  } catch (const std::bad_alloc&) {
    suggestions_.clear();
    capacity_ = 0;
    return CHK_NOMEMORY_ERR;
  }
  return REC_OK;
}

void CSpellCheck::AddSuggestion(const std::string& word) {
  Suggestion suggestion;
  // At most 67 bytes are copied into the zero-filled field, so the text stays terminated even when
  // it is cut.
  std::strncpy(suggestion.text, word.c_str(), sizeof suggestion.text - 1);
  suggestions_.push_back(suggestion);
}

void CSpellCheck::SwapSuggestions(size_t i, size_t j) { std::swap(suggestions_[i], suggestions_[j]); }

int CSpellCheck::CompareSuggestions(size_t i, size_t j) const {
  const std::string_view r = reference_, a = suggestions_[i].text, b = suggestions_[j].text;
  const auto likeness = [&](std::string_view word, int* same, int* shifted, int* ahead) {
    *same = PositionalMatches(word, r);
    *shifted = word.size() > 1 ? PositionalMatches(word.substr(1), r) : 0;
    *ahead = r.size() > 1 ? PositionalMatches(word, r.substr(1)) : 0;
  };
  int mi, si, ti, mj, sj, tj;
  likeness(a, &mi, &si, &ti);
  likeness(b, &mj, &sj, &tj);
  const int length = static_cast<int>(r.size());
  // The match terms are j minus i but the length term is i minus j, because a length difference
  // counts against a suggestion. For a reference of 5 bytes, i of 7 and j of 5, the length term is
  // 11 * (2 - 0) = 22 in favour of j.
  return 7 * (mj - mi) + 3 * (sj - si) + 3 * (tj - ti) +
         11 * (std::abs(length - static_cast<int>(a.size())) - std::abs(length - static_cast<int>(b.size())));
}

std::u16string CSpellCheck::RunText(std::span<const LETTER> letters) {
  std::u16string text;
  for (const LETTER& letter : letters) {
    // A soft hyphen only marks a possible line break and is no part of the word.
    if (letter.code != kSoftHyphen) text.push_back(letter.code);
  }
  return text;
}

uint16_t CSpellCheck::RunShape(std::span<const LETTER> letters) {
  enum : uint16_t {
    kUnrecognisedLetter = 0x01,
    kNoLower = 0x02,
    kFirstUpper = 0x04,
    kNoUpper = 0x08,
    kPunctuation = 0x10,
    kHyphen = 0x20,
    kSoftHyphenMark = 0x80,
    kMarkedLetter = 0x100,  // in the second byte: a letter that an engine marked for the spell checker
  };
  // Starts from "no lower, no upper" and takes a bit away when such a letter turns up. A lone "A"
  // goes from 0x0A to 0x06: kNoUpper is cleared and kFirstUpper set. An empty run keeps 0x0A.
  uint16_t shape = kNoLower | kNoUpper;
  for (size_t i = 0; i < letters.size(); ++i) {
    const char16_t c = letters[i].code;
    if (c == kReplacementCharacter) shape |= kUnrecognisedLetter;
    if (ChrUIsLower(c)) shape &= ~kNoLower;
    if (ChrUIsUpper(c)) {
      shape &= ~kNoUpper;
      if (i == 0) shape |= kFirstUpper;
    }
    if (ChrUIsPunct(c)) shape |= kPunctuation;
    if (c == u'-') shape |= kHyphen;
    if (c == kSoftHyphen) shape |= kSoftHyphenMark;
    if (letters[i].charInfo & CHARINFO_SPELL_MARK) shape |= kMarkedLetter;
  }
  return shape;
}

}  // namespace velmora

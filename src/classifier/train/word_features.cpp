/*
 * Turns the word-based features into text files and back: the project's word list, each class's
 * word statistics and each document's words. Loading reads the file, lets Parse fill the members
 * and rejects a text that does not look complete; saving writes what Format returns. Class entries
 * name a word only by its position in the word list, so the two must stay in step. For an export,
 * MakeWordIndexMap gives the new positions, WriteWordList writes the shortened list and Remap
 * writes the class entries with the same numbering.
 */
#include "classifier/train/word_features.h"

#include "classifier/project/project.h"
#include "classifier/project/storage.h"
#include "classifier/project/text_files.h"
#include "classifier/train/feature_files.h"
#include "classifier/train/word_tunables.h"
#include "core/tunables/tunable.h"
#include "support/format.h"
#include "support/text.h"
#include "support/zip.h"

#include <algorithm>
#include <charconv>

namespace velmora::DC {

// The words are only for a human reader: DCClassWords::Parse takes five numbers from a line and
// ignores what follows.
INT_THRESHOLD docclfr_verbose("docclfr_verbose", 0, "1: word files also carry the words of their entries");
// Affects saving only. Load looks at the first bytes, so it reads both forms whatever the setting
// is.
INT_THRESHOLD docclfr_save2zip("docclfr_save2zip", 1, "1: the project word list is stored as a zip archive");

namespace {

constexpr char16_t kTokenMark = u'^';

// Splits a text into lines at line feeds; a final line feed ends the last line and starts none.
std::vector<std::u16string_view> Lines(std::u16string_view text) {
  // The views point into the text, which must outlive them. "a\n\nb" gives "a", an empty line and
  // "b".
  std::vector<std::u16string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u'\n', start);
    if (end == std::u16string_view::npos) end = text.size();
    std::u16string_view line = text.substr(start, end - start);
    // Files with carriage return and line feed read the same as those with line feeds alone.
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Reads whole numbers off the front of a text, each after optional blanks.
class NumberCursor {
 public:
  explicit NumberCursor(std::u16string_view text) : text_(text) {}

  // Collects the units that can belong to a number and converts them in one go. On failure the
  // value keeps what it had and the digits stay in the text; only the blanks before them are gone.
  template <class Number>
  bool Take(Number& value) {
    while (!text_.empty() && (text_.front() == u' ' || text_.front() == u'\t')) text_.remove_prefix(1);
    std::string digits;
    size_t used = 0;
    while (used < text_.size() && used < kMaxDigits) {
      const char16_t unit = text_[used];
      const bool sign = used == 0 && (unit == u'-' || unit == u'+');
      const bool digit = unit >= u'0' && unit <= u'9';
      // A real number may also hold a point and an exponent, whose sign comes later than the first
      // place, as in 1e-05.
      const bool real = std::is_floating_point_v<Number> &&
                        (unit == u'.' || unit == u'e' || unit == u'E' || (used > 0 && (unit == u'-' || unit == u'+')));
      if (!sign && !digit && !real) break;
      // A leading plus is dropped because std::from_chars does not accept one.
      if (unit != u'+' || used > 0) digits.push_back(static_cast<char>(unit));
      ++used;
    }
    Number parsed{};
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
    // The whole run must convert. No digits at all, a value out of range, or -1 for an unsigned
    // number makes the call fail.
    if (error != std::errc() || end != digits.data() + digits.size()) return false;
    value = parsed;
    text_.remove_prefix(used);
    return true;
  }

  std::u16string_view Rest() const { return text_; }

 private:
  static constexpr size_t kMaxDigits = 64;
  std::u16string_view text_;
};

// "^New" is open and "^York^" is closed. A lone mark is first and last unit at once, so it counts
// as closed.
bool IsOpenToken(std::u16string_view word) {
  return !word.empty() && word.front() == kTokenMark && word.back() != kTokenMark;
}

// Removes exactly one blank after the word. Two blanks in a row thus yield an empty word, which
// lets DCMasterWords::Parse rebuild a key phrase with its blanks unchanged.
std::u16string_view TakeWord(std::u16string_view& text) {
  const size_t end = std::min(text.find(u' '), text.size());
  std::u16string_view word = text.substr(0, end);
  text.remove_prefix(end < text.size() ? end + 1 : end);
  return word;
}

RECERR FormatError(const std::string& path) { return SetError(API_FILEFORMAT_ERR, path); }

// A plain list starts with its count, so its first bytes cannot be mistaken for these letters.
bool IsZipBytes(std::string_view bytes) { return bytes.starts_with("PK") || bytes.starts_with("pk"); }

// Zip archives are read and written through files, so the bytes pass through a temporary one.
class TemporaryFile {
 public:
  // A failed reservation shows as an empty path, which both users test before going on.
  TemporaryFile() { (void)ReserveTemporaryFile({}, "velmora-words-", ".zip", &path_); }
  ~TemporaryFile() {
    if (!path_.empty()) RemoveFile(path_);
  }
  // A copy would remove the same file a second time, perhaps while the other object still needs
  // it.
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

std::optional<Bytes> FirstZipMember(std::string_view archive) {
  TemporaryFile file;
  if (file.Path().empty() || Failed(WriteBytesFile(file.Path(), archive))) return std::nullopt;
  const std::vector<std::string> members = ListZipMembers(file.Path());
  if (members.empty()) return std::nullopt;
  // The member is tried with the password first and then without it, so archives of both sorts can
  // be read.
  std::optional<Bytes> content = ReadZipMember(file.Path(), members.front(), ArchivePassword());
  return content ? content : ReadZipMember(file.Path(), members.front());
}

RECERR ZipOf(const std::string& member, std::u16string_view text, std::string& archive) {
  TemporaryFile file;
  if (file.Path().empty()) return FILE_CREATE_ERR;
  // The reserved file goes first, so that the archive is started from nothing. The destructor
  // still removes what is written there afterwards.
  RemoveFile(file.Path());
  // The member has the form of a plain list file: the byte-order mark, then each unit with its low
  // byte first, so 'A' becomes 41 00 in hexadecimal.
  Bytes content(std::begin(kByteOrderMark), std::end(kByteOrderMark));
  for (char16_t unit : text) {
    content.push_back(static_cast<uint8_t>(unit & 0xFF));
    content.push_back(static_cast<uint8_t>(unit >> 8));
  }
  RETURN_IF_FAILED(AddZipMember(file.Path(), member, content, ArchivePassword()));
  return ReadWholeFile(file.Path(), &archive);
}

}  // namespace

// The project word list.

void DCMasterWords::Clear() {
  wordCount = 0;
  entries.clear();
}

// A binary search, so the entries must be sorted by word in code-unit order. Neither this method
// nor Parse checks that.
int DCMasterWords::FindWord(std::u16string_view word) const {
  const auto found = std::lower_bound(entries.begin(), entries.end(), word,
                                      [](const WordEntry& entry, std::u16string_view key) { return entry.word < key; });
  if (found == entries.end() || found->word != word) return -1;
  return static_cast<int>(found - entries.begin());
}

// Expects the count on the first line and then one word per line, such as "invoice 12 1" for a
// used word found in 12 documents. Entries are appended in file order, so the list should be empty
// before the call. The count is compared with the entries only in Load.
RECERR DCMasterWords::Parse(std::u16string_view text) {
  const std::vector<std::u16string_view> lines = Lines(text);
  if (lines.empty()) return API_FILEFORMAT_ERR;
  NumberCursor header(lines.front());
  if (!header.Take(wordCount)) return API_FILEFORMAT_ERR;
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    std::u16string_view rest = lines[i];
    WordEntry entry;
    entry.word = TakeWord(rest);
    // A key phrase may hold blanks: its pieces run on to the closing mark.
    while (IsOpenToken(entry.word)) {
      // The line ended before the closing mark, so the phrase is incomplete and the whole list is
      // refused.
      if (rest.empty()) return API_FILEFORMAT_ERR;
      entry.word.append(1, u' ').append(TakeWord(rest));
    }
    NumberCursor numbers(rest);
    int used = 0;
    if (!numbers.Take(entry.documentCount) || !numbers.Take(used)) return API_FILEFORMAT_ERR;
    entry.used = used != 0;
    entries.push_back(std::move(entry));
  }
  return REC_OK;
}

std::u16string DCMasterWords::Format(bool onlyUsed) const {
  const auto usedCount = static_cast<uint32_t>(
      std::count_if(entries.begin(), entries.end(), [](const WordEntry& entry) { return entry.used; }));
  // The count has to match the lines that follow, because Load refuses a list where the two
  // differ. A full list relies on wordCount being equal to the number of entries.
  std::string text = velmora::Format("%u\n", onlyUsed ? usedCount : wordCount);
  for (const WordEntry& entry : entries) {
    if (onlyUsed && !entry.used) continue;
    text += velmora::Format("%ls %u %u\n", entry.word, entry.documentCount, entry.used ? 1u : 0u);
  }
  return ToUtf16(text);
}

RECERR DCMasterWords::Load() {
  Clear();
  const std::string path = GetFileName();
  std::string bytes;
  if (const RECERR opened = ReadFeatureBytes(GetProject(), path, bytes); Failed(opened)) return SetError(opened, path);
  std::u16string text;
  if (IsZipBytes(bytes)) {
    // The list is the archive's first member.
    std::optional<Bytes> member = FirstZipMember(bytes);
    if (!member) return FormatError(path);
    AppendText(*member, text);
  } else {
    AppendText(BytesOf(bytes), text);
  }
  // A list cut off at a line end still parses; the count reveals it, for instance when the head
  // says 3 and two words follow.
  if (Failed(Parse(text)) || entries.size() != wordCount) {
    // Entries read before the error was met must not remain as a partial list.
    Clear();
    return FormatError(path);
  }
  return REC_OK;
}

RECERR DCMasterWords::Save() {
  const std::string path = GetFileName();
  RECERR result = REC_OK;
  if (docclfr_save2zip == 0) {
    result = WriteFeatureText(GetProject(), path, Format(false));
  } else {
    // The archive holds the list alone, under the list's own file name.
    std::string archive;
    // Without a slash, find_last_of gives npos, and adding 1 wraps it to 0, so the whole path
    // serves as the name.
    result = ZipOf(path.substr(path.find_last_of('/') + 1), Format(false), archive);
    if (!Failed(result)) result = WriteFeatureBytes(GetProject(), path, archive);
  }
  return Failed(result) ? SetError(result, path) : result;
}

// Flags used, unused, used give 0, -1, 1. These are the positions that the words have in a list
// written with onlyUsed, so both must come from the same state of the list.
std::vector<int> MakeWordIndexMap(const DCMasterWords& list) {
  std::vector<int> map(list.entries.size(), -1);
  int running = 0;
  for (size_t i = 0; i < list.entries.size(); ++i) {
    if (list.entries[i].used) map[i] = running++;
  }
  return map;
}

RECERR WriteWordList(const DCMasterWords& list, const std::string& path, bool onlyUsed) {
  return WriteTextFile(path, list.Format(onlyUsed));
}

// A class's word statistics.

void DCClassWords::Clear() {
  documentTotal = 0;
  occurrenceTotal = 0;
  scratch.clear();
}

// Writes the totals and then a line per entry. The output string is set only on success, so a
// failure leaves the caller's text as it was.
RECERR DCClassWords::Format(std::u16string* text, const std::vector<int>* indexMap) const {
  const bool verbose = !indexMap && docclfr_verbose != 0;
  std::string out = velmora::Format("%d %d\n", documentTotal, occurrenceTotal);
  for (const ClassWordEntry& entry : entries) {
    int index = static_cast<int>(entry.wordIndex);
    if (indexMap) {
      // An index past the map means that the class was trained with a different word list.
      if (entry.wordIndex >= indexMap->size()) return API_FILEFORMAT_ERR;
      index = (*indexMap)[entry.wordIndex];
      if (index < 0) continue;
    }
    out += velmora::Format("%d %d %d %d %f", index, entry.occurrences, entry.documents, entry.selected ? 1 : 0,
                           entry.weight);
    // The word pointer is null in entries that Parse made, so these are written without the word
    // even in verbose mode.
    if (verbose && entry.word) out += velmora::Format(" ;%ls", entry.word->word);
    out += '\n';
  }
  *text = ToUtf16(out);
  return REC_OK;
}

// A line "7 3 2 1 0.5" is word 7 with 3 occurrences in 2 documents, selected, with weight 0.5.
// After a failure the totals and some entries may already be filled; Load clears them.
RECERR DCClassWords::Parse(std::u16string_view text) {
  const std::vector<std::u16string_view> lines = Lines(text);
  if (lines.empty()) return API_FILEFORMAT_ERR;
  NumberCursor header(lines.front());
  if (!header.Take(documentTotal) || !header.Take(occurrenceTotal)) return API_FILEFORMAT_ERR;
  entries.clear();
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    NumberCursor numbers(lines[i]);
    ClassWordEntry entry;
    int selected = 0;
    if (!numbers.Take(entry.wordIndex) || !numbers.Take(entry.occurrences) || !numbers.Take(entry.documents) ||
        !numbers.Take(selected) || !numbers.Take(entry.weight)) {
      return API_FILEFORMAT_ERR;
    }
    // Training writes each word once, in the word list's order, and the class's words are searched in that order.
    if (!entries.empty() && entry.wordIndex <= entries.back().wordIndex) return API_FILEFORMAT_ERR;
    entry.selected = selected != 0;
    // These fields are not in the file, so they get fixed starting values or, for entryWeight, the
    // occurrence count.
    entry.keyPhraseWeight = kNoKeyPhrase;
    entry.entryWeight = entry.occurrences;
    entry.common = true;
    entries.push_back(entry);
  }
  return REC_OK;
}

bool DCClassWords::ReadsWhole(std::u16string_view text, bool exported) const {
  // Every line of the file ends with a line end, the last one too.
  if (!text.ends_with(u'\n')) return false;
  // An export keeps only the words in use, so only a project's own files hold every word that the head counts.
  if (exported) return true;
  // A 64-bit sum cannot wrap where many 32-bit counts are added. With 10 in the head, entries of 4
  // and 3 make 7 and show a cut file, while 12 is accepted.
  uint64_t occurrences = 0;
  for (const ClassWordEntry& entry : entries) occurrences += entry.occurrences;
  return occurrences >= occurrenceTotal;
}

RECERR DCClassWords::Load() {
  Clear();
  // Clear leaves the entries alone, so they are emptied separately, here and after a failed parse.
  entries.clear();
  const std::string path = GetFileName();
  std::u16string text;
  if (const RECERR opened = ReadFeatureText(GetProject(), path, text); Failed(opened)) return SetError(opened, path);
  const DCProject* project = GetProject();
  // A project stored as an archive is taken for an export, for which ReadsWhole skips the count.
  const bool exported = project && project->GetStorage() && project->GetStorage()->IsArchive();
  if (Failed(Parse(text)) || !ReadsWhole(text, exported)) {
    Clear();
    entries.clear();
    return FormatError(path);
  }
  return REC_OK;
}

RECERR DCClassWords::Save() {
  const std::string path = GetFileName();
  std::u16string text;
  RETURN_IF_FAILED(Format(&text, nullptr));
  const RECERR result = WriteFeatureText(GetProject(), path, text);
  return Failed(result) ? SetError(result, path) : result;
}

// Writes a renumbered copy to another path and leaves this object unchanged. An index that the map
// lacks is reported under this feature's own file name, because that is where the mismatch lies.
RECERR DCClassWords::Remap(const std::string& path, const std::vector<int>& indexMap) {
  std::u16string text;
  if (Failed(Format(&text, &indexMap))) return FormatError(GetFileName());
  return WriteTextFile(path, text);
}

// A document's words.

void DCTextFeature::Clear() {
  text.clear();
  words.clear();
  tokens.clear();
  wordCounts.clear();
  presence.clear();
  std::fill(std::begin(counters), std::end(counters), 0);
}

std::u16string DCTextFeature::Format() const {
  std::string out;
  // Advances once for each marked word written, so the tokens must be in the same order as the
  // marked words in the list.
  auto token = tokens.begin();
  for (const std::u16string& word : words) {
    if (word.empty() || word.front() != kTokenMark) {
      out += velmora::Format("%ls\n", word);
      continue;
    }
    // A marked word with no token left has no language to write and is omitted.
    if (token == tokens.end()) continue;
    const RECT& box = token->rect;
    // A left edge of -1 stands for a token without a position. Only the language is written then,
    // and Parse sets the missing numbers back to -1.
    if (box.left == -1) {
      out += velmora::Format("%ls %d\n", word, static_cast<int>(token->language));
    } else {
      out += velmora::Format("%ls %d %d %d %d %d\n", word, static_cast<int>(token->language), box.left, box.top,
                             box.right, box.bottom);
    }
    ++token;
  }
  return ToUtf16(out);
}

void DCTextFeature::Parse(std::u16string_view content) {
  for (std::u16string_view line : Lines(content)) {
    // An empty line becomes an empty word, just as Format writes an empty word as an empty line.
    if (line.empty() || line.front() != kTokenMark) {
      words.emplace_back(line.substr(0, std::min(line.find(u' '), line.size())));
      continue;
    }
    // A token runs to its closing mark on the same line; a line without one holds no token.
    const size_t close = line.find(kTokenMark, 1);
    if (close == std::u16string_view::npos) continue;
    WordResult token;
    token.word = std::u16string(line.substr(0, close + 1));
    NumberCursor numbers(line.substr(close + 1));
    // Numbers that the line lacks stay -1: a token with only a language gets a rectangle of four
    // times -1, which Format reads as no position.
    int values[5] = {-1, -1, -1, -1, -1};
    for (int& value : values) {
      if (!numbers.Take(value)) break;
    }
    token.language = static_cast<LANGUAGES>(values[0]);
    token.rect = {values[1], values[2], values[3], values[4]};
    token.firstChar = -1;
    // The token goes into both lists, which keeps them in the common order that Format depends on.
    words.push_back(token.word);
    tokens.push_back(std::move(token));
  }
}

RECERR DCTextFeature::Load() {
  const std::string path = GetFileName();
  std::u16string content;
  if (const RECERR opened = ReadFeatureText(GetProject(), path, content); Failed(opened)) return SetError(opened, path);
  // Every word's line ends with a line end, the last one too: a file cut short would read as a document of fewer
  // words.
  if (!content.empty() && content.back() != u'\n') return FormatError(path);
  Parse(content);
  return REC_OK;
}

RECERR DCTextFeature::Save() {
  const std::string path = GetFileName();
  const RECERR result = WriteFeatureText(GetProject(), path, Format());
  return Failed(result) ? SetError(result, path) : result;
}

}  // namespace velmora::DC

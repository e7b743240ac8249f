/*
 * Edits the letters of a store and the pools of side data that they refer to: choices,
 * suggestions, strings, colours and extension records. Letters refer by offset or index, so a pool
 * may grow and move without touching them, but a reference holds only within its own store.
 * Reference 0 stands for "none", and the code that fills or replaces a pool keeps its first place
 * for that. Additions go to the end of a pool, and deleting letters leaves their side data where
 * they are. Once pools have been replaced from outside, ClearBadReferences has to run before the
 * references are followed.
 */
#include "page/letters/letter_store.h"

#include <algorithm>

#include "page/letters/alternative_pool.h"
#include "support/log.h"

namespace velmora {
namespace {

// An entry is its length, its text and a zero, so "ab" takes four units: 2, a, b, 0. The views
// point into the pool and last only until it changes. A block that cannot be read gives no
// entries.
std::vector<std::u16string_view> EntriesAt(std::u16string_view pool, uint32_t offset, int count) {
  std::vector<std::u16string_view> entries;
  std::u16string_view block = BlockAt(pool, offset, count).value_or(u"");
  for (; !block.empty(); block.remove_prefix(block[0] + kEntryOverhead)) entries.push_back(block.substr(1, block[0]));
  return entries;
}

// A block can grow only at the end of the pool, so one that lies elsewhere moves there and leaves zeros behind.
bool InsertEntry(std::u16string& pool, uint32_t& offset, uint8_t& count, int position, std::u16string_view text) {
  // Offset 0 means no block, whatever the count says.
  const int old_count = offset == 0 ? 0 : count;
  // The count is kept in one byte and the length in one 16-bit unit, so a 256th entry or a longer
  // text is refused.
  if (old_count == UINT8_MAX || text.size() > UINT16_MAX) return false;
  const std::optional<std::u16string_view> old_block = old_count == 0 ? u"" : BlockAt(pool, offset, old_count);
  if (!old_block) return false;

  std::u16string entry(1, static_cast<char16_t>(text.size()));
  entry.append(text).push_back(0);
  // Entry and block are built as copies before the pool changes, so `text` may itself lie in the
  // pool.
  std::u16string block(*old_block);
  const size_t old_size = block.size();
  // The size of the first `position` entries is the place to insert at. With "a" (3 units) and
  // "bc" (4 units), position 1 inserts at unit 3.
  block.insert(old_count == 0 ? 0 : BlockAt(block, 0, std::clamp(position, 0, old_count))->size(), entry);

  // In a pool of 10 units, a block of 3 at offset 7 is extended where it is. One at offset 4 is
  // written anew at 10, and units 4 to 6 are zeroed. A block to be extended should therefore
  // belong to one letter alone.
  const bool in_place = old_count != 0 && offset + old_size == pool.size();
  const size_t start = in_place ? offset : pool.size();
  if (start + block.size() > UINT32_MAX) return false;
  pool.replace(start, pool.size() - start, block);
  if (!in_place && old_count != 0) std::fill_n(pool.begin() + offset, old_size, 0);
  offset = static_cast<uint32_t>(start);
  count = static_cast<uint8_t>(old_count + 1);
  return true;
}

// Appends a text, which may lie in the pool itself, behind `gap` zero bytes; nothing when its offset would not fit.
std::optional<uint16_t> AppendString(std::string& pool, size_t gap, std::string_view text) {
  const size_t offset = pool.size() + gap;
  if (offset > UINT16_MAX) return std::nullopt;
  // The addition is complete before the pool grows, since growing could move the bytes that `text`
  // views.
  pool += std::string(gap, 0).append(text).append(1, 0);
  return static_cast<uint16_t>(offset);
}

// Goes from one string's start to the next, so only whole strings match: in "Arial", "Times" the
// name "Times" is found at 6, but "mes" is not found.
std::optional<uint16_t> FindString(std::string_view pool, std::string_view text) {
  for (size_t offset = 0; offset < pool.size() && offset <= UINT16_MAX;) {
    const size_t end = std::min(pool.find('\0', offset), pool.size());
    if (pool.substr(offset, end - offset) == text) return static_cast<uint16_t>(offset);
    offset = end + 1;
  }
  return std::nullopt;
}

}  // namespace

LETTER* CLetterCont::GetText(int* count) { return const_cast<LETTER*>(std::as_const(*this).GetText(count)); }

const LETTER* CLetterCont::GetText(int* count) const {
  if (count) *count = Count();
  return Empty() ? nullptr : letters_.data();
}

LETTER* CLetterCont::InsertLetter(int index, const LETTER& letter) {
  // A bad index is logged, yet the letter is still inserted, at the nearer end.
  if (index < 0 || index > Count()) Log(LogModule::kPage, LogLevel::kWarning, "Invalid Index");
  letters_.insert(letters_.begin() + std::clamp(index, 0, Count()), letter);
  return GetText();
}

int CLetterCont::AddLetter(const LETTER& letter) {
  letters_.push_back(letter);
  return Count() - 1;
}

LETTER* CLetterCont::DeleteLetter(int index) { return DeleteLetters(index, 1); }

LETTER* CLetterCont::DeleteLetters(int first, int count) {
  // A start outside the store is refused, which includes any start in an empty one; a count that
  // runs past the end is cut to fit.
  if (first < 0 || count < 0 || first >= Count()) return RefuseIndex();
  letters_.erase(letters_.begin() + first, letters_.begin() + first + std::min(count, Count() - first));
  return GetText();
}

LETTER* CLetterCont::RefuseIndex() {
  Log(LogModule::kPage, LogLevel::kWarning, "Invalid Index");
  SetError(API_PARAMETER_ERR);
  return GetText();
}

bool CLetterCont::insertAltern(Alternatives kind, LETTER& letter, int position, std::u16string_view text) {
  if (kind == Alternatives::kChoices) {
    return InsertEntry(choices_, letter.choiceOffset, letter.cntChoices, position, text);
  }
  // A space has no suggestions: the bytes of its offset hold its blank count, which an insertion
  // would overwrite.
  return !IsSpace(letter) && InsertEntry(suggestions_, letter.suggestionOffset, letter.cntSuggestions, position, text);
}

bool CLetterCont::AddChoice(LETTER& letter, std::u16string_view text) {
  return insertAltern(Alternatives::kChoices, letter, letter.cntChoices, text);
}

bool CLetterCont::AddSuggestion(LETTER& letter, std::u16string_view text) {
  return insertAltern(Alternatives::kSuggestions, letter, letter.cntSuggestions, text);
}

std::vector<std::u16string_view> CLetterCont::Choices(const LETTER& letter) const {
  return EntriesAt(choices_, letter.choiceOffset, letter.cntChoices);
}

std::vector<std::u16string_view> CLetterCont::Suggestions(const LETTER& letter) const {
  return EntriesAt(suggestions_, letter.suggestionOffset, IsSpace(letter) ? 0 : letter.cntSuggestions);
}

// Without `reuse` the search through all strings is skipped, which suits callers that remember the
// offsets themselves, as merging does. On failure the letter keeps its old font face.
bool CLetterCont::AddFontFace(LETTER& letter, std::string_view name, bool reuse) {
  std::optional<uint16_t> offset = reuse ? FindString(strings_, name) : std::nullopt;
  if (!offset) offset = AppendString(strings_, 0, name);
  if (offset) letter.fontFace = *offset;
  return offset.has_value();
}

void CLetterCont::growFontFaceStr(int extra) { strings_.reserve(strings_.size() + std::max(extra, 0) + 1); }

unsigned CLetterCont::addColour(COLORREF colour) {
  const size_t index = std::ranges::find(colours_, colour) - colours_.begin();
  if (index == colours_.size()) colours_.push_back(colour);
  return static_cast<unsigned>(index);
}

bool CLetterCont::SetColour(uint8_t& index, COLORREF colour) {
  // Index 0 stays if the colour finds no place that fits: with 256 colours in the pool, a new one
  // gets index 256, is kept there, but cannot be referred to.
  index = 0;
  const unsigned found = addColour(colour);
  if (found <= UINT8_MAX) index = static_cast<uint8_t>(found);
  return found <= UINT8_MAX;
}

LETTEREXT& CLetterCont::CreateExt(LETTER& letter) {
  if (!HasExt(letter)) {
    // Record 0 is never given out, as index 0 means none. An empty array grows to two records and
    // the letter gets 1; one of five grows to six and the letter gets 5. Growing may move the
    // records, so a returned reference lasts only until the next one is created.
    exts_.resize(std::max<size_t>(exts_.size(), 1) + 1);
    letter.ext = static_cast<uint32_t>(exts_.size() - 1);
  }
  return exts_[letter.ext];
}

void CLetterCont::CreateExts() {
  for (LETTER& letter : letters_) CreateExt(letter);
}

bool CLetterCont::AddLink(LETTER& letter, std::string_view text) {
  // The gap of one byte keeps a link from landing at offset 0, which would read as no link.
  const std::optional<uint16_t> offset = AppendString(strings_, 1, text);
  if (offset) CreateExt(letter).link = *offset;
  return offset.has_value();
}

bool CLetterCont::SpreadLink(LETTER& target, int source_index) {
  if (source_index < 0 || source_index >= Count()) return false;
  // The offset is read first because CreateExt may move the records. Both letters then share one
  // text.
  const uint16_t link = GetLink_ndx(letters_[source_index]);
  CreateExt(target).link = link;
  return true;
}

void CLetterCont::PutChoiceStr(std::u16string pool) {
  // An empty pool is given one empty entry, so that offset 0 lies inside it, as Validate demands.
  choices_ = pool.empty() ? std::u16string(kEntryOverhead, 0) : std::move(pool);
}

void CLetterCont::PutSuggStr(std::u16string pool) {
  suggestions_ = pool.empty() ? std::u16string(kEntryOverhead, 0) : std::move(pool);
}

void CLetterCont::PutFontFaceStr(std::string pool) {
  // Closes the last string, and gives an empty pool an empty string at offset 0.
  if (!pool.ends_with('\0')) pool.push_back(0);
  strings_ = std::move(pool);
}

void CLetterCont::PutColours(std::vector<COLORREF> colours) {
  if (colours.empty()) colours.push_back(LETTER_NO_COLOUR);
  colours_ = std::move(colours);
}

// Reports the first fault met, in the order of the letters, and changes nothing. Extension records
// and links are not examined.
CLetterCont::Fault CLetterCont::Validate() const {
  for (const LETTER& letter : letters_) {
    if (letter.choiceOffset >= choices_.size()) return kBadChoiceOffset;
    if (!BlockAt(choices_, letter.choiceOffset, letter.cntChoices)) return kUnterminatedChoice;
    if (IsSpace(letter)) {
      if (letter.cntSuggestions != 0) return kSpaceWithSuggestions;
    } else {
      if (letter.suggestionOffset >= suggestions_.size()) return kBadSuggestionOffset;
      if (!BlockAt(suggestions_, letter.suggestionOffset, letter.cntSuggestions)) return kUnterminatedSuggestion;
    }
    if (letter.fontFace >= strings_.size()) return kBadFontFace;
    if (letter.fgColour >= colours_.size()) return kBadForeground;
    if (letter.bgColour >= colours_.size()) return kBadBackground;
  }
  return kValid;
}

// Resets references that lead outside their pools to 0 and keeps the letters themselves. Choices
// and suggestions lose offset and count together, so no count is left without its block.
void CLetterCont::ClearBadReferences() {
  for (LETTER& letter : letters_) {
    if (!BlockAt(choices_, letter.choiceOffset, letter.cntChoices)) letter.choiceOffset = letter.cntChoices = 0;
    if (IsSpace(letter)) {
      letter.cntSuggestions = 0;
    } else if (!BlockAt(suggestions_, letter.suggestionOffset, letter.cntSuggestions)) {
      letter.suggestionOffset = letter.cntSuggestions = 0;
    }
    if (letter.fontFace >= strings_.size()) letter.fontFace = 0;
    if (letter.fgColour >= colours_.size()) letter.fgColour = 0;
    if (letter.bgColour >= colours_.size()) letter.bgColour = 0;
    if (!HasExt(letter)) letter.ext = 0;
  }
  for (LETTEREXT& ext : exts_) {
    if (ext.link >= strings_.size()) ext.link = 0;
  }
}

bool CLetterCont::operator==(const CLetterCont& other) const {
  // Letters are compared byte by byte and pools as they are laid out, so stores with the same text
  // but differently ordered pools are unequal.
  return std::ranges::equal(BytesOf(letters_), BytesOf(other.letters_)) && choices_ == other.choices_ &&
         suggestions_ == other.suggestions_ && strings_ == other.strings_ && colours_ == other.colours_ &&
         exts_ == other.exts_;
}

void DropLettersWithoutCode(CLetterCont& letters) {
  constexpr unsigned kEnds = POS_LINE_END | POS_PARA_END | POS_ZONE_END | POS_WORD_END;
  std::vector<LETTER> kept = letters.Detach();
  size_t count = 0;
  for (const LETTER& letter : kept) {
    if (letter.code != 0) {
      // `count` never passes the letter being read, so the array can be packed in place.
      kept[count++] = letter;
    } else if (count > 0) {
      // The end marks of a dropped letter are added to those of the last one kept, or its line or
      // paragraph would run into the next. If "a" is followed by a dropped letter that ends the
      // line, "a" now ends it. Before the first kept letter there is nothing to take the marks.
      SetLayout(kept[count - 1], letter.layout & kEnds);
    }
  }
  kept.resize(count);
  letters.Attach(std::move(kept));
}

}  // namespace velmora

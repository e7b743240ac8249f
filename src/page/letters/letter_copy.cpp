// Copying letters from one store into another, together with their side data.
#include <algorithm>
#include <limits>

#include "page/letters/letter_store.h"

namespace velmora {
namespace {

// Makes room ahead of an append, doubling as the append itself would.
template <class Array>
void ReserveFor(Array& array, const Array& more) {
  // Reserving exactly `needed` would make a chain of small appends reallocate each time. With 100
  // elements in a full array and 10 more to come, this asks for 200, not 110.
  const size_t needed = array.size() + more.size();
  if (needed > array.capacity()) array.reserve(std::max(needed, 2 * array.size()));
}

// A reference that no longer fits its field becomes "none".
template <class Field>
void Rebase(Field& reference, size_t base) {
  // The sum is formed in size_t so that it cannot wrap within a narrow field. In an 8-bit field,
  // reference 10 on base 250 gives 260, which is over 255 and so becomes 0.
  const size_t moved = reference + base;
  reference = moved > std::numeric_limits<Field>::max() ? 0 : static_cast<Field>(moved);
}

bool AppendEntries(CLetterCont& store, CLetterCont::Alternatives kind, LETTER& target,
                   const std::vector<std::u16string_view>& entries) {
  // The entries may lie in the very pool that is about to grow.
  const std::vector<std::u16string> copies(entries.begin(), entries.end());
  // InsertEntry clamps position UINT8_MAX to the present number of entries, so each entry lands
  // last and the order holds. The first refusal ends the loop, and the entries before it stay with
  // the target.
  return std::ranges::all_of(
      copies, [&](const std::u16string& entry) { return store.insertAltern(kind, target, UINT8_MAX, entry); });
}

}  // namespace

// The source ends as a newly constructed store, ready for use, rather than in a moved-from state.
void CLetterCont::MoveFrom(CLetterCont& source) {
  if (&source != this) *this = std::exchange(source, CLetterCont());
}

void CLetterCont::AddFrom(const CLetterCont& source) {
  // A store appended to itself works from a copy, since the loops below would otherwise walk the
  // arrays that they extend.
  if (&source == this) return AddFrom(CLetterCont(source));

  // With all memory at hand, the store cannot be left half changed.
  ReserveFor(letters_, source.letters_);
  ReserveFor(choices_, source.choices_);
  ReserveFor(suggestions_, source.suggestions_);
  ReserveFor(strings_, source.strings_);
  ReserveFor(colours_, source.colours_);
  ReserveFor(exts_, source.exts_);

  // The letters are rebased before the pools are appended, while each pool's size is still the
  // offset at which the source's copy will begin. With 40 bytes in strings_, a font face at 5
  // becomes 45.
  for (LETTER letter : source.letters_) {
    Rebase(letter.choiceOffset, choices_.size());
    // In a space these bytes hold spaceCount, so moving them would change how many blanks it
    // stands for.
    if (!IsSpace(letter)) Rebase(letter.suggestionOffset, suggestions_.size());
    Rebase(letter.fontFace, strings_.size());
    Rebase(letter.fgColour, colours_.size());
    Rebase(letter.bgColour, colours_.size());
    // Letters without an extension record must not come to share one: it can be written to.
    letter.ext = source.HasExt(letter) ? static_cast<uint32_t>(letter.ext + exts_.size()) : 0;
    letters_.push_back(letter);
  }
  // Every record is taken over, used or not, so that a letter's index plus the old size still
  // finds its own. The strings are not appended yet, so strings_.size() is still the right base
  // for links.
  for (LETTEREXT ext : source.exts_) {
    if (ext.link != 0) Rebase(ext.link, strings_.size());
    exts_.push_back(ext);
  }
  choices_ += source.choices_;
  suggestions_ += source.suggestions_;
  strings_ += source.strings_;
  colours_.insert(colours_.end(), source.colours_.begin(), source.colours_.end());
}

// A position outside the store means its end, and a count that is too large stops at the source's
// last letter. Only a bad `first` is refused outright.
bool CLetterCont::InsertCopyItem(int position, const CLetterCont& source, int first, int count) {
  if (first < 0 || first >= source.Count()) return false;
  if (position < 0 || position > Count()) position = Count();
  const std::span<const LETTER> originals =
      source.Letters().subspan(first, std::clamp(count, 0, source.Count() - first));

  // The copies are built aside and inserted after the last read of `originals`, because the source
  // may be this very store and inserting can move its letters.
  std::vector<LETTER> copies(originals.begin(), originals.end());
  CopyMemory memory;
  size_t done = 0;
  while (done < copies.size() && setLETTERforCopyItem(copies[done], source, originals[done], memory)) ++done;
  // After a failure the letters finished so far are still inserted, and the result is false.
  letters_.insert(letters_.begin() + position, copies.begin(), copies.begin() + done);
  return done == copies.size();
}

// Rewrites only what refers to side data. The target must already hold the letter's plain fields,
// as the copies in InsertCopyItem do.
bool CLetterCont::setLETTERforCopyItem(LETTER& target, const CLetterCont& source, const LETTER& source_letter,
                                       CopyMemory& memory) {
  const LETTER original = source_letter;  // the target may be the same record

  // The target still carries the source's offset, which means nothing in this store's pool. Zeros
  // make the first insertion start a new block.
  target.choiceOffset = target.cntChoices = 0;
  if (!AddChoices(target, source, original)) return false;

  if (!IsSpace(original)) {
    target.suggestionOffset = target.cntSuggestions = 0;
    // Neighbouring letters may share one block of suggestions. If five letters in a row point to
    // offset 12, the first copies the block and the other four take over its new offset. Only the
    // last block copied is remembered.
    if (original.cntSuggestions != 0 && original.suggestionOffset == memory.source_suggestions) {
      target.suggestionOffset = memory.target_suggestions;
      target.cntSuggestions = original.cntSuggestions;
    } else if (original.cntSuggestions != 0) {
      if (!AddSuggs(target, source, original)) return false;
      memory.source_suggestions = original.suggestionOffset;
      memory.target_suggestions = target.suggestionOffset;
    }
  }

  if (original.fontFace != 0) {
    if (original.fontFace != memory.source_font) {
      if (!AddFontFace(target, source.GetFontFace(original))) return false;
      memory.source_font = original.fontFace;
      memory.target_font = target.fontFace;
    }
    target.fontFace = memory.target_font;
  }

  if (original.fgColour != 0 && !AddFGColour(target, source.GetColour(original.fgColour))) return false;
  if (original.bgColour != 0 && !AddBGColour(target, source.GetColour(original.bgColour))) return false;
  return CopyExt(target, source, original, memory);
}

bool CLetterCont::CopyExt(LETTER& target, const CLetterCont& source, const LETTER& original, CopyMemory& memory) {
  // The index copied from the source must go first: CreateExt could take it for a record of this
  // store and hand out one that belongs to another letter.
  target.ext = 0;
  if (!source.HasExt(original)) return true;
  LETTEREXT ext = source.GetExt(original);
  // The link is an offset into the source's strings, so the record is stored without it and gets a
  // new one below.
  const uint16_t link = std::exchange(ext.link, 0);
  CreateExt(target) = ext;
  if (link == 0 || !memory.keep_links) return true;

  // Letters with the same link share one text here too, found by its offset in the source.
  if (const auto known = memory.links.find(link); known != memory.links.end()) {
    CreateExt(target).link = known->second;
    return true;
  }
  if (!AddLink(target, source.StringAt(link))) return false;
  memory.links[link] = GetLink_ndx(target);
  return true;
}

// The entries join those that the target already has. To replace them, clear offset and count
// first, as setLETTERforCopyItem does.
bool CLetterCont::AddChoices(LETTER& target, const CLetterCont& source, const LETTER& source_letter) {
  return AppendEntries(*this, Alternatives::kChoices, target, source.Choices(source_letter));
}

bool CLetterCont::AddSuggs(LETTER& target, const CLetterCont& source, const LETTER& source_letter) {
  return AppendEntries(*this, Alternatives::kSuggestions, target, source.Suggestions(source_letter));
}

}  // namespace velmora

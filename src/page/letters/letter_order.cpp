// Merging stores, and bringing the letters of one into the order of their zones.
#include <algorithm>
#include <deque>

#include "page/letters/alternative_pool.h"
#include "page/letters/letter_store.h"

namespace velmora {
namespace {

using Place = std::pair<uint16_t, uint16_t>;  // zone and cell

Place PlaceOf(const LETTER& letter) { return {letter.zone, letter.cellIndex}; }

// Copies a block to the end of another pool and returns its offset there. One that does not hold is dropped.
uint32_t CopyBlock(std::u16string& target, std::u16string_view source, uint32_t offset, uint8_t& count) {
  const std::u16string_view block = BlockAt(source, offset, count).value_or(u"");
  if (offset == 0 || block.empty()) return count = 0;
  target += block;
  return static_cast<uint32_t>(target.size() - block.size());
}

// A block is a stretch of letters whose zones count up by one; a group, a sequence of blocks whose zones rise.
using Block = std::span<const LETTER>;
using Group = std::deque<Block>;

std::vector<Group> GroupsOfBlocks(std::span<const LETTER> letters) {
  std::vector<Group> groups;
  for (auto start = letters.begin(); start != letters.end();) {
    auto end = start + 1;
    while (end != letters.end() && (end->zone == end[-1].zone || end->zone == end[-1].zone + 1)) ++end;
    if (groups.empty() || start->zone < start[-1].zone) groups.emplace_back();
    groups.back().emplace_back(start, end);
    start = end;
  }
  return groups;
}

// The letters with their blocks chained by zone; nothing when blocks overlap or leave a gap.
std::optional<std::vector<LETTER>> ChainBlocks(std::span<const LETTER> letters) {
  std::vector<Group> groups = GroupsOfBlocks(letters);
  std::vector<LETTER> chained;
  int expected_zone = 0;
  while (!groups.empty()) {
    const auto next =
        std::ranges::find_if(groups, [&](const Group& group) { return group[0][0].zone <= expected_zone; });
    if (next == groups.end() || next->front()[0].zone < expected_zone) return std::nullopt;
    chained.insert(chained.end(), next->front().begin(), next->front().end());
    expected_zone = chained.back().zone + 1;
    next->pop_front();
    if (next->empty()) groups.erase(next);
  }
  return chained;
}

}  // namespace

// One store on its way into a merged one. It remembers the side data that it has carried over, so that they are copied
// once; what does not fit the merged store's references is left out rather than the letter.
class CLetterCont::MergeSource {
 public:
  explicit MergeSource(const CLetterCont& store) : store_(&store), rest_(store.Letters()) {}

  bool Exhausted() const { return rest_.empty(); }
  Place NextPlace() const { return PlaceOf(rest_.front()); }

  void MoveRun(Place place, CLetterCont& merged) {
    for (; !Exhausted() && NextPlace() == place; rest_ = rest_.subspan(1)) Carry(rest_.front(), merged);
  }

 private:
  void Carry(const LETTER& original, CLetterCont& merged) {
    LETTER letter = original;
    letter.choiceOffset = CopyBlock(merged.choices_, store_->choices_, letter.choiceOffset, letter.cntChoices);
    if (!IsSpace(letter)) CarrySuggestions(letter, merged);
    if (letter.fontFace != 0) CarryFontFace(letter, merged);
    if (letter.fgColour != 0) merged.AddFGColour(letter, store_->GetColour(letter.fgColour));
    if (letter.bgColour != 0) merged.AddBGColour(letter, store_->GetColour(letter.bgColour));
    merged.CopyExt(letter, *store_, original, links_);
    merged.AddLetter(letter);
  }

  void CarrySuggestions(LETTER& letter, CLetterCont& merged) {
    if (letter.cntSuggestions == 0) {
      letter.suggestionOffset = 0;
      return;
    }
    uint32_t& offset = suggestions_[letter.suggestionOffset];
    if (offset == 0) {
      offset = CopyBlock(merged.suggestions_, store_->suggestions_, letter.suggestionOffset, letter.cntSuggestions);
    }
    letter.suggestionOffset = offset;
  }

  void CarryFontFace(LETTER& letter, CLetterCont& merged) {
    uint16_t& offset = fonts_[letter.fontFace];
    if (offset == 0 && merged.AddFontFace(letter, store_->GetFontFace(letter), false)) offset = letter.fontFace;
    letter.fontFace = offset;
  }

  const CLetterCont* store_;
  std::span<const LETTER> rest_;
  std::unordered_map<uint32_t, uint32_t> suggestions_;
  std::unordered_map<uint16_t, uint16_t> fonts_;
  CopyMemory links_;
};

void CLetterCont::MoveFromAndMerge(std::span<CLetterCont> stores) {
  std::vector<CLetterCont*> others;
  for (auto store = stores.rbegin(); store != stores.rend(); ++store) {
    if (&*store != this && !store->Empty()) others.push_back(&*store);
  }
  if (others.empty()) return;
  if (Empty() && others.size() == 1) return MoveFrom(*others.front());

  std::vector<MergeSource> sources;
  if (!Empty()) sources.emplace_back(*this);
  for (const CLetterCont* store : others) sources.emplace_back(*store);

  CLetterCont merged;
  while (!sources.empty()) {
    const Place place = std::ranges::min_element(sources, {}, &MergeSource::NextPlace)->NextPlace();
    for (MergeSource& source : sources) source.MoveRun(place, merged);
    std::erase_if(sources, [](const MergeSource& source) { return source.Exhausted(); });
  }
  *this = std::move(merged);
  for (CLetterCont* store : others) store->Free();
}

void CLetterCont::StableSortByZone() { std::ranges::stable_sort(letters_, {}, &LETTER::zone); }

void CLetterCont::ReMergeBlocksByZone(bool consecutive) {
  if (std::optional<std::vector<LETTER>> chained = consecutive ? ChainBlocks(letters_) : std::nullopt) {
    std::ranges::copy(*chained, letters_.begin());
  } else {
    StableSortByZone();
  }
}

bool CLetterCont::GetFromTo(int zone, int* first, int* last) const {
  const auto in_zone = [&](const LETTER& letter) { return letter.zone == zone; };
  const auto from = std::ranges::find_if(letters_, in_zone);
  if (from == end()) return false;
  *first = static_cast<int>(from - begin());
  *last = static_cast<int>(std::find_if_not(from, end(), in_zone) - begin()) - 1;
  return true;
}

}  // namespace velmora

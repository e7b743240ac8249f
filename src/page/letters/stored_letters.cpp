// The letters that a host hands in as one more engine's result.
#include <velmora/page_source.h>

#include <algorithm>
#include <optional>

#include "geometry/rect.h"
#include "page/characters/letter_area.h"
#include "page/images/page_geometry.h"
#include "page/page_state.h"

namespace velmora {
namespace {

// Keeps letters supplied by the host, one set for each strength, and hands them out as letters of
// the OCR image. StoreLetters copies a set into a record of the page. GetStoredLetters works on a
// copy of that set: it moves the boxes, gives each letter an OCR zone and groups the letters by
// zone. Zones are looked up at reading time, so one stored set can give different results once the
// zones change. RepaireOCRSpcTop does not use the sets; it lowers spaces that start above their
// zone.
constexpr int kStrengths = 4;
constexpr int kLeastSpaceHeight = 3;

struct LetterSet {
  std::vector<LETTER> letters;
  IMAGEINDEX image;  // whose coordinates they use
};

struct StoredLetterSets {
  std::array<std::optional<LetterSet>, kStrengths> by_strength;
};

bool IsStrength(LETTERSTRENGTH strength) { return strength >= 0 && strength < kStrengths; }

// Null for a strength out of range, for a page without the record, or when nothing was stored for
// that strength. The pointer leads into the record, so it is good only until that strength is
// stored again.
const LetterSet* FindSet(const CPage& page, LETTERSTRENGTH strength) {
  const auto* sets = page.FindRecord<StoredLetterSets>();
  return sets && IsStrength(strength) && sets->by_strength[strength] ? &*sets->by_strength[strength] : nullptr;
}

// The side arrays that a host's letter refers to do not come along.
void ClearReferences(LETTER& letter) {
  letter.auxByte = letter.cntChoices = letter.cntSuggestions = 0;
  letter.choiceOffset = 0;
  if (!IsSpace(letter)) letter.suggestionOffset = 0;
  letter.fontFace = 0;
  letter.fgColour = letter.bgColour = 0;
  letter.ext = 0;
  SetModuleId(letter, RM_AUTO);
}

bool MoveToOcrImage(const CPage& page, IMAGEINDEX source, LETTER& letter) {
  RECT box = Box(letter);
  // The base line travels as the bottom edge of a rectangle, so that it goes through the same
  // transform as the box.
  RECT above_base_line = {box.left, box.top, box.right, letter.baseLine};
  if (Failed(ImgTransformRect(page, II_OCR, source, box))) return false;
  if (Failed(ImgTransformRect(page, II_OCR, source, above_base_line))) return false;
  SetBox(letter, box);
  letter.baseLine = LetterCoordinate(above_base_line.bottom);
  return true;
}

// The current zone comes first, so a run of letters stays together where zones overlap. A space
// that ends a line stays in the current zone wherever its box lies; without a current zone it gets
// none.
int ZoneOf(const LETTER& letter, const ZoneVector& zones, int current) {
  if (IsSpace(letter) && EndsLine(letter) && current != CZone::kNoZone) return current;
  if (current != CZone::kNoZone && LetterAreaInZone(letter, *zones[current]) > 0) return current;
  if (IsSpace(letter) && EndsLine(letter)) return CZone::kNoZone;
  const auto found = std::ranges::find_if(zones, [&](const auto& zone) {
    return zone->type != ZT_GRAPHIC && zone->type != ZT_IGNORE && LetterAreaInZone(letter, *zone) > 0;
  });
  return found == zones.end() ? CZone::kNoZone : static_cast<int>(found - zones.begin());
}

std::vector<LETTER> KeepThoseInZones(std::span<const LETTER> letters, const ZoneVector& zones) {
  std::vector<LETTER> kept;
  int current = zones.empty() ? CZone::kNoZone : 0;
  for (LETTER letter : letters) {
    current = ZoneOf(letter, zones, current);
    // The letter is dropped, and the next one is looked up without a current zone.
    if (current == CZone::kNoZone) continue;
    letter.zone = static_cast<uint16_t>(current);
    letter.cellIndex = 0;
    kept.push_back(letter);
  }
  return kept;
}

// Each run of a zone's letters ends a line, since another run may come to follow it.
void GroupByZone(std::vector<LETTER>& letters) {
  // Letters already in zone order keep their layout. Zones 0 1 0 form three runs, so each of those
  // letters ends a line before the sort joins the two of zone 0.
  if (std::ranges::is_sorted(letters, {}, &LETTER::zone)) return;
  for (size_t i = 0; i < letters.size(); ++i) {
    LETTER& letter = letters[i];
    if (i + 1 < letters.size() && letters[i + 1].zone == letter.zone) continue;
    SetLayout(letter, POS_LINE_END);
    if (!IsSpace(letter)) continue;
    letter.width = letter.spaceCount = 0;
    letter.leaderKind = LEADER_BLANK;
  }
  std::ranges::stable_sort(letters, {}, &LETTER::zone);
}

// The top of the zone's rectangle that shares the most rows with the box.
int TopNear(const RECT& box, const CZone& zone) {
  int top = zone.rect.top;
  int best_overlap = 0;
  for (const RECT& rect : zone.Rects()) {
    // The strict comparison lets the first of equally good rectangles win. When none qualifies,
    // the top of the zone's own rectangle stands.
    if (OverlapWidth(rect, box) < 0 || OverlapHeight(rect, box) <= best_overlap) continue;
    best_overlap = OverlapHeight(rect, box);
    top = rect.top;
  }
  return top;
}

}  // namespace

// Replaces the former set of this strength. A null array with a count above zero stores an empty
// set and returns the warning, after which HasStoredLetters answers true.
RECERR CPage::StoreLetters(LETTERSTRENGTH strength, IMAGEINDEX ii, int count, const LETTER* letters) {
  if (!IsStrength(strength) || count < 0) return SetError(API_PARAMETER_ERR);
  LetterSet set = {.letters = {}, .image = ii};
  if (letters) set.letters.assign(letters, letters + count);
  std::ranges::for_each(set.letters, ClearReferences);
  const PageLock lock(*this);
  GetRecord<StoredLetterSets>().by_strength[strength] = std::move(set);
  return count != 0 && !letters ? NO_TXT_WARN : REC_OK;
}

bool CPage::HasStoredLetters(LETTERSTRENGTH strength) const { return FindSet(*this, strength) != nullptr; }

RECERR CPage::GetStoredLetters(CLetterCont* out, LETTERSTRENGTH strength) const {
  const PageLock lock(*this);
  const LetterSet* set = FindSet(*this, strength);
  if (!set || !out) return API_PARAMETER_ERR;
  std::vector<LETTER> letters = set->letters;
  if (set->image != II_OCR && NeedTransfrom(set->image, II_OCR)) {
    for (LETTER& letter : letters) {
      if (!MoveToOcrImage(*this, set->image, letter)) return API_PARAMETER_ERR;
    }
  }
  std::vector<LETTER> kept = KeepThoseInZones(letters, OCRZones());
  // Fails when fewer than half of the letters lie in zones: 4 of 9 is too few (8 < 9), while 4 of
  // 8 will do.
  if (2 * kept.size() < letters.size()) return NO_TXT_WARN;
  GroupByZone(kept);
  out->Attach(std::move(kept));
  return out->Empty() ? NO_TXT_WARN : REC_OK;
}

bool CPage::RepaireOCRSpcTop(CLetterCont* letters) const {
  bool changed = false;
  for (LETTER& letter : *letters) {
    const CZone* zone = IsSpace(letter) ? OCRZone(letter.zone) : nullptr;
    if (!zone) continue;
    const int top = TopNear(Box(letter), *zone);
    // Spaces are only ever lowered. One with its bottom at 30 and a new top of 28 is stretched to
    // end at 31, so that kLeastSpaceHeight holds.
    if (top <= letter.top) continue;
    SetBox(letter, {letter.left, top, Right(letter), std::max(Bottom(letter), top + kLeastSpaceHeight)});
    changed = true;
  }
  return changed;
}

}  // namespace velmora

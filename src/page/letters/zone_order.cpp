// The operations of cell_order.h that concern zones.
#include <algorithm>
#include <vector>

#include "geometry/rect.h"
#include "page/images/page_geometry.h"
#include "page/letters/cell_order.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

// Keeps the letters of a page in ascending zone order and marks where zones and the page end.
// RepairLetterZones counts the faults first and only moves letters when there are some.
// MoveLettersIntoOrder then gives misplaced letters better zones, and a stable sort settles what
// is left. The end flags depend on each letter's neighbour, so they are set after the sorting.
constexpr int kNoCandidate = -1;

// A null zone, as OCRZone gives for a bad index, overlaps nothing, so a letter with such a zone
// number counts as outside its zone.
bool Overlaps(const CZone* zone, const RECT& box) {
  return zone && std::ranges::any_of(zone->Rects(), [&](const RECT& rect) { return IsOverlapRects(rect, box); });
}

// The first text zone other than the letter's own that holds its centre.
int OtherZoneAt(const CPage& page, const LETTER& letter) {
  for (int i = 0; i < page.OCRZoneCount(); ++i) {
    const CZone& zone = *page.OCRZone(i);
    if (i == letter.zone || (zone.type != ZT_FLOW && zone.type != ZT_TABLE)) continue;
    if (zone.PntInZone(Center(Box(letter))) >= 0) return i;
  }
  return kNoCandidate;
}

// A letter before one of a lower zone joins that zone if it can, or a zone that would suit them both.
void JoinNext(const CPage& page, std::span<LETTER> letters, const std::vector<int>& candidates, size_t i) {
  const uint16_t next_zone = letters[i + 1].zone;
  // Only a step down in zone numbers is a fault; equal or rising numbers stay as they are.
  if (next_zone >= letters[i].zone) return;
  if (candidates[i] == next_zone || Overlaps(page.OCRZone(next_zone), Box(letters[i]))) {
    letters[i].zone = next_zone;
  } else if (candidates[i] != kNoCandidate && candidates[i] == candidates[i + 1]) {
    letters[i].zone = static_cast<uint16_t>(candidates[i]);
  }
}

// The letters must be the page's own, because the fault count reads them from the page.
void MoveLettersIntoOrder(CPage& page, std::span<LETTER> letters) {
  std::vector<int> candidates(letters.size(), kNoCandidate);
  for (size_t i = 0; i < letters.size(); ++i) {
    const int other = OtherZoneAt(page, letters[i]);
    // A letter within a pixel of its own zone stays there and only notes the other zone as a
    // candidate. One farther off moves at once if another zone holds its centre.
    if (Overlaps(page.OCRZone(letters[i].zone), Inflate(Box(letters[i]), 1, 1))) {
      candidates[i] = other;
    } else if (other != kNoCandidate) {
      letters[i].zone = static_cast<uint16_t>(other);
    }
  }
  // Goes on only while the number of faults falls, so the loop ends even if some cannot be mended.
  for (int before = INT32_MAX, faults; (faults = CountLetterOrderFaults(page, false, false)) > 0 && faults < before;
       before = faults) {
    for (size_t i = 0; i + 1 < letters.size(); ++i) JoinNext(page, letters, candidates, i);
    // The backward pass carries a low zone along a whole run: with zones 2 2 1 the middle letter
    // can take 1 and then the first one too.
    for (size_t i = letters.size() - 1; i-- > 0;) JoinNext(page, letters, candidates, i);
  }
  SortLettersByZone(letters);
}

}  // namespace

// Expects letters sorted by zone. For zones 0 0 1 the second letter ends its line and zone, and
// the third ends its line and the page. Line ends set earlier are kept.
void SetEndOfZoneFlags(std::span<LETTER> letters) {
  if (letters.empty()) return;
  for (size_t i = 0; i + 1 < letters.size(); ++i) {
    ClearLayout(letters[i], POS_ZONE_END | POS_PAGE_END);
    if (letters[i].zone != letters[i + 1].zone) SetLayout(letters[i], POS_LINE_END | POS_ZONE_END);
  }
  SetLayout(letters.back(), POS_LINE_END | POS_PAGE_END);
}

void SetMakeUpEOFFlags(CPage& page) {
  CLetterCont& letters = page.GetLetters();
  SetEndOfZoneFlags(letters.Letters());
  if (!letters.Empty()) SetLayout(letters.Last(), POS_ZONE_END);
}

// Being stable, the sort keeps the order of letters within a zone.
void SortLettersByZone(std::span<LETTER> letters) { std::ranges::stable_sort(letters, {}, &LETTER::zone); }

int CountLetterOrderFaults(const CPage& page, bool check_bounds, bool stop_at_first) {
  const std::span<const LETTER> letters = page.GetLetters().Letters();
  // Needed because the last letter is read after the loop.
  if (letters.empty()) return 0;
  SIZE size{};
  if (check_bounds) GetImgSize(page, II_OCR, size);
  int faults = 0;
  size_t i = 0;
  for (; i + 1 < letters.size(); ++i) {
    const LETTER& letter = letters[i];
    faults += (letters[i + 1].zone < letter.zone) + (letter.zone >= page.OCRZoneCount());
    faults += check_bounds && (Right(letter) > size.cx || Bottom(letter) > size.cy);
    // With stop_at_first the result only tells whether there is a fault, not how many.
    if (stop_at_first && faults > 0) break;
  }
  return faults + (letters[i].zone >= page.OCRZoneCount());
}

void RepairLetterZones(CPage& page) {
  const std::span<LETTER> letters = page.GetLetters().Letters();
  if (CountLetterOrderFaults(page, true, true) > 0) MoveLettersIntoOrder(page, letters);
  SetEndOfZoneFlags(letters);
}

}  // namespace velmora

// Services that work on a page's letters alone, without its pixels.
#include <algorithm>

#include "engine/entries.h"
#include "geometry/rect.h"
#include "page/letters/cell_order.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "preprocess/lines/rule_line.h"
#include "support/error.h"

namespace velmora {
namespace {

// A run of letters that stand in a row without a wide gap.
struct Phrase {
  int first, end;
  RECT box;
};

std::vector<Phrase> PhrasesOf(const CLetterCont& letters) {
  constexpr int kWidestGap = 2;  // heights of the row
  std::vector<Phrase> phrases;
  bool open = false;
  for (int i = 0; i < letters.Count(); ++i) {
    const RECT box = IsSpace(letters[i]) ? RECT{} : Box(letters[i]);
    if (open && !IsEmpty(box) && !IsEmpty(phrases.back().box)) {
      const RECT& row = phrases.back().box;
      open = IsOverlapRects(Inflate(row, kWidestGap * Height(row), Height(row) / 4), box);
    }
    if (!open) phrases.push_back({i, i, {}});
    phrases.back().end = i + 1;
    phrases.back().box = Union(phrases.back().box, box);
    open = !EndsLine(letters[i]);
  }
  return phrases;
}

}  // namespace

// The page's horizontal rule lines, each as the band that its thickness covers. A line that lies inside a word is
// left out: the letters on it are not set on a rule.
int CreateHorLineRects(CPage* page, std::vector<RECT>* rects) {
  for (const RLINE& line : page->Lines()) {
    if (!IsHorizontal(line) || (line.flags & RL_UNUSED) != 0) continue;
    const int above = line.width / 2;
    const int below = std::max(0, line.width - 1 - above);
    rects->push_back({std::min(line.x1, line.x2), std::min(line.y1, line.y2) - above, std::max(line.x1, line.x2),
                      std::max(line.y1, line.y2) + below});
  }
  return static_cast<int>(rects->size());
}

int GetLineNumber(CPage* page, int letter) {
  const std::span<const LETTER> letters = page->GetLetters().Letters();
  if (letter < 0 || letter >= std::ssize(letters)) return -1;
  return static_cast<int>(std::ranges::count_if(letters.first(letter), EndsLine));
}

// Phrases that stand under each other, no more than a line apart, make a zone.
RECERR SegmentText(CPage* page) {
  CLetterCont& letters = page->GetLetters();
  std::vector<RECT> zones;
  size_t current = 0;
  for (const Phrase& phrase : PhrasesOf(letters)) {
    if (!IsEmpty(phrase.box)) {
      const RECT around = Inflate(phrase.box, 0, Height(phrase.box));
      current =
          std::ranges::find_if(zones, [&](const RECT& zone) { return IsOverlapRects(zone, around); }) - zones.begin();
      if (current == zones.size()) zones.emplace_back();
      zones[current] = Union(zones[current], phrase.box);
    }
    for (int i = phrase.first; i < phrase.end; ++i) letters[i].zone = static_cast<uint16_t>(current);
  }
  SortLettersByZone(letters.Letters());

  page->FreeOCRZoneBuffer();
  for (const RECT& rect : zones) {
    if (!page->InsertOCRZone(page->OCRZoneCount(), ZONE{.rect = rect, .type = ZT_FLOW})) return LastError();
  }
  return zones.empty() ? ZONE_NOTFOUND_WARN : REC_OK;
}

}  // namespace velmora

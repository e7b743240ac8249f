// The steps around the decider: what the results carry in and what the voted letters are tidied with.
#include <velmora/languages.h>

#include <algorithm>
#include <vector>

#include "page/characters/letter_area.h"
#include "page/characters/page_characters.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "vote/align/linked_sets.h"
#include "vote/align/vote_sync.h"
#include "vote/results/vote_result.h"
#include "vote/vote_steps.h"

namespace velmora {

namespace {

constexpr uint16_t kStyleTwoFaceBits = STY_SANS_SERIF | STY_SERIF;

// Relies on the Cyrillic languages forming one unbroken run of ids from LANG_SRB to LANG_KAB.
bool IsCyrillicLanguage(int language) { return language >= LANG_SRB && language <= LANG_KAB; }

bool PageHasCyrillic(const CPage* page) {
  const int* enabled = page ? page->GetEnabledLanguages() : nullptr;
  if (!enabled) return false;
  for (int language = LANG_SRB; language <= LANG_KAB; ++language)
    if (enabled[language] == 1) return true;
  return false;
}

CZone* ZoneOf(const CPage* page, int index) {
  return page && index >= 0 && index < page->OCRZoneCount() ? page->OCRZone(index) : nullptr;
}

void CopyAttributes(const CVoteObj& giving, CVoteObj& receiving) {
  receiving.letter.fontSize = giving.letter.fontSize;
  receiving.letter.textSize = giving.letter.textSize;
  receiving.letter.auxByte = giving.letter.auxByte;
  receiving.letter.style = giving.letter.style;
  // A fontFace value is resolved through its own container, so the name is looked up in the
  // giver's and added to the receiver's. With no face to give, the receiver's is cleared and does
  // not linger beside the new style.
  if (giving.letter.fontFace != 0 && giving.source && receiving.source) {
    // The receiving letter's side data live in its input container, which takes the name in.
    auto* container = const_cast<CLetterCont*>(receiving.source);
    container->AddFontFace(receiving.letter, giving.source->GetFontFace(giving.letter), true);
  } else {
    receiving.letter.fontFace = 0;
  }
}

}  // namespace

void saveStyleWords(CLetterCont* cont) {
  if (!cont || cont->Empty()) return;
  cont->CreateExts();
  for (int i = cont->Count() - 1; i >= 0; --i) {
    LETTER& letter = (*cont)[i];
    cont->CreateExt(letter).reserved = letter.style;
  }
}

void markCharacterSets(CVoteRes* res) {
  CPage* page = res->GetPage();
  if (!page) return;
  for (int i = 0; i < res->GetCount(); ++i) {
    CVoteObj& obj = res->GetObj(i);
    const CZone* zone = ZoneOf(page, obj.Zone());
    if (!zone) continue;
    // An object can hold several characters; one that shares no set with the zone's mask is enough
    // to mark it. The reject sign is passed over.
    for (const char16_t unit : res->GetObjText(i))
      if (unit != CODE_REJECTED && (ChrPageUIsEnabledInSet(*page, unit) & zone->charSetMask) == 0)
        obj.letter.charInfo |= kVoteFontCopied;
  }
}

void copyFontAttributes(CVoteSync* sync, int which) {
  CVoteRes& x = const_cast<CVoteRes&>(which == 1 ? *sync->GetA() : *sync->GetB());
  CVoteRes& y = const_cast<CVoteRes&>(which == 1 ? *sync->GetB() : *sync->GetA());
  const CVSyncArray& linksX = *sync->GetArray(&x, nullptr);
  const CVSyncArray& linksY = *sync->GetArray(&y, nullptr);
  const bool cyrillic = PageHasCyrillic(x.GetPage());
  const bool merge = (FontAttributeCopyMode() & MERGE_FA) != 0;
  for (int s = y.GetCount() - 1; s >= 0;) {
    CVArray<int, int> setY;
    CVArray<int, int> setX;
    setY.Add(s);
    collectLinkedSets(setY, setX, linksY, linksX);
    // Goes on below the group's first object, which has to be its lowest: after a group of objects
    // 4 and 5 the walk continues at 3.
    s = setY[0] - 1;
    // The direction turns round only for a group whose receiving side comes from Sumbrak. If the
    // zone's first language is Cyrillic or LANG_NO, it flips when the page has a Cyrillic language
    // enabled; after any other first language the zone's second one decides.
    bool flip = false;
    if (!setX.IsEmpty() && x.GetObj(setX[0]).Module() == kEngineSumbrak) {
      if (const CZone* zone = ZoneOf(x.GetPage(), x.GetObj(setX[0]).Zone())) {
        const int language = zone->langs[0];
        flip = language == LANG_NO || IsCyrillicLanguage(language) ? cyrillic : IsCyrillicLanguage(zone->langs[1]);
      }
    }
    CVoteRes& giver = flip ? x : y;
    CVoteRes& taker = flip ? y : x;
    const CVArray<int, int>& giving = flip ? setX : setY;
    const CVArray<int, int>& receiving = flip ? setY : setX;
    // Objects pair off in order and surplus receivers repeat the last giver: with 2 giving and 3
    // receiving, the third receiver copies from the second giver.
    const int paired = std::min(giving.GetCount(), receiving.GetCount());
    for (int k = 0; k < paired; ++k) {
      CVoteObj& give = giver.GetObj(giving[k]);
      CVoteObj& take = taker.GetObj(receiving[k]);
      // CopyAttributes overwrites the receiver's style, so its serif bits first pass into a giver
      // that has neither of them.
      if (!flip && merge && !(give.letter.style & kStyleTwoFaceBits))
        give.letter.style |= static_cast<uint16_t>(take.letter.style & kStyleTwoFaceBits);
      CopyAttributes(give, take);
    }
    // Without a giving object the receiving ones keep what they have.
    if (paired == 0) continue;
    for (int k = paired; k < receiving.GetCount(); ++k)
      CopyAttributes(giver.GetObj(giving[paired - 1]), taker.GetObj(receiving[k]));
  }
}

void trimLineEndSpaces(CLetterCont* cont) {
  if (!cont || cont->Count() < 2) return;
  // Runs backwards, so that a deletion shifts only letters already visited. Spaces after a line
  // end lead the next line: with the line end on letter 1 and spaces at 2 and 3, those two go.
  for (int i = cont->Count() - 2; i >= 0; --i) {
    if (!EndsLine((*cont)[i])) continue;
    int end = i + 1;
    while (end < cont->Count() && (*cont)[end].code == CODE_SPACE) ++end;
    if (end > i + 1) cont->DeleteLetters(i + 1, end - i - 1);
  }
  // Spaces before the first line follow no line end, so the loop above cannot find them.
  int lead = 0;
  while (lead < cont->Count() && (*cont)[lead].code == CODE_SPACE) ++lead;
  if (lead > 0) cont->DeleteLetters(0, lead);
}

void repairZoneRuns(CLetterCont* cont, CPage* page) {
  if (!cont) return;
  // Objects that lost their text leave letters without a code.
  std::vector<LETTER> kept;
  for (const LETTER& letter : *cont)
    if (letter.code != 0) kept.push_back(letter);
  if (kept.size() != static_cast<size_t>(cont->Count())) cont->Attach(std::move(kept));
  const int n = cont->Count();
  if (n < 2 || !page) return;
  const auto zone = [&](int i) { return static_cast<int>((*cont)[i].zone); };
  const auto runEnd = [&](int start) {
    int end = start;
    while (end < n && zone(end) == zone(start)) ++end;
    return end;
  };
  // previous, start and end begin three consecutive runs of one zone each. The middle run is
  // judged by its neighbours' zones, so the walk stops when no run follows it.
  int previous = 0;
  int start = runEnd(0);
  while (start < n) {
    const int end = runEnd(start);
    if (end >= n) break;
    const int z0 = zone(previous);
    const int z1 = zone(start);
    const int z2 = zone(end);
    int next = end;
    if (z1 == z0 || (z0 < z1 && z1 < z2)) {
      // In order, or part of the run before: nothing to repair.
    } else if (z0 == z2) {
      LETTER& after = (*cont)[end];
      // Zones 1 1 2 2 1 2 with a line end on letter 4 become 1 1 2 2 2 2, and the walk goes on at
      // letter 5.
      if (EndsLine(after) && (end + 1 >= n || zone(end + 1) >= z1)) {
        after.zone = static_cast<uint16_t>(z1);
        // The walk and its comparison go on after the letter that joined the run.
        next = end + 1;
      } else if (const CZone* z = ZoneOf(page, z0)) {
        // Otherwise the middle run joins the zone around it, but only if each of its letters lies
        // in that zone.
        bool inside = true;
        for (int k = start; k < end && inside; ++k) inside = LetterAreaInZone((*cont)[k], *z) != 0;
        if (inside) {
          for (int k = start; k < end; ++k) (*cont)[k].zone = static_cast<uint16_t>(z0);
          previous = start;  // the run is now part of the one before it, which has the same zone
          start = end;
          continue;
        }
      }
    } else if (z1 != z2 && z0 < z2) {
      const CZone* zone0 = ZoneOf(page, z0);
      const CZone* zone2 = ZoneOf(page, z2);
      // Reached with zones like 1 5 2, where the middle run breaks the order. The box of its last
      // letter decides: in both zones it goes to the later one, in neither the run stays as it is.
      const RECT box = Box((*cont)[end - 1]);
      const bool in0 = zone0 && zone0->RectInZone(box);
      const bool in2 = zone2 && zone2->RectInZone(box);
      if (in0 || in2) {
        const int target = in0 && !in2 ? z0 : z2;
        for (int k = start; k < end; ++k) (*cont)[k].zone = static_cast<uint16_t>(target);
      }
    }
    previous = start;
    start = next;
  }
}

// In "ab  cd" position 1 gives 0 and moves to 2, while position 2 gives the space run, 2 to 4. A
// position out of range is not moved.
int getWordBounds(int* position, const CLetterCont* cont) {
  const int n = cont ? cont->Count() : 0;
  const int p = *position;
  if (p < 0) return 0;
  if (p >= n) return n;
  const auto space = [&](int i) { return (*cont)[i].code == CODE_SPACE; };
  const auto ends = [&](int i) { return EndsLine((*cont)[i]) || EndsWord((*cont)[i]); };
  int s = p;
  int e = p + 1;
  if (!space(p)) {
    while (s >= 1 && !ends(s - 1) && !space(s - 1)) --s;
    while (e < n && !ends(e - 1) && !space(e)) ++e;
  } else {
    while (s >= 1 && space(s - 1)) --s;
    while (e < n && space(e)) ++e;
  }
  *position = e;
  return s;
}

int getPhraseBounds(int* position, const CLetterCont* cont) {
  const int n = cont ? cont->Count() : 0;
  const int p = *position;
  if (p < 0) return 0;
  if (p >= n) return n;
  const auto space = [&](int i) { return (*cont)[i].code == CODE_SPACE; };
  int k = p;
  // A phrase starts only where a space meets a word end or a line end. Unlike in getWordBounds,
  // either of these without a space does not split it.
  while (k >= 1) {
    if (space(k) && EndsWord((*cont)[k - 1])) break;
    if (space(k - 1) && EndsLine((*cont)[k - 1])) break;
    --k;
  }
  const int start = k;
  int s = start;
  while (s <= p && space(s)) ++s;
  // Leading spaces are left out: in "ab cd" with a word end on b, position 4 gives 3 and moves to
  // 5. If only spaces lie up to the position, the space run itself is returned.
  if (s <= p) {
    int q = p;
    while (true) {
      if (space(q) && EndsLine((*cont)[q])) break;
      if (q + 1 >= n) break;
      if (EndsWord((*cont)[q]) && space(q + 1)) break;
      ++q;
    }
    *position = q + 1;
    return s;
  }
  int j = p + 1;
  while (j < n && !EndsLine((*cont)[j - 1]) && !EndsWord((*cont)[j - 1]) && space(j)) ++j;
  *position = j;
  return start;
}

}  // namespace velmora

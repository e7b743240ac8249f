// The screening of the Latin engine's reading of an Arabic page. Besides the genuine Latin words it holds garbage read
// from Arabic script ("LOJ" for a word, "4" for meem, "W" for the digit seven): the three readings of the page (the
// Latin run, the Zelto engine's clumps, the Arabic module's letters) are aligned, and every Latin letter that the
// others do not support is marked and dropped. Small noise of the Arabic reading goes as well.
#pragma once

#include <cstdint>
#include <vector>

#include "vote/align/synch_manager.h"
#include "vote/containers/vote_array.h"
#include "vote/results/vote_result.h"

namespace velmora {

class CImage;
class CLetterCont;
class CPage;
class CVSyncArray;
struct PATCHSHAPE;

// All three containers in display order. Does nothing unless all three hold letters.
void RemoveLatinLookalikes(CPage& page, CLetterCont& latin, CLetterCont& arabic, const CLetterCont& clumps);

// What the passes share: the three readings as vote results, one object for each letter, and their alignments.
struct AraLatinSync {
  enum Mark : uint8_t { kKeep = 0, kDrop = 1, kDropBox = 2 };
  using Set = CVArray<int, int>;

  AraLatinSync(CPage& page, CLetterCont& latin_letters, CLetterCont& arabic_letters, const CLetterCont& clump_letters);
  // Whether the alignments are there and the Latin result matches its letters.
  bool Ready() const;

  // ---- Codes, "~" where there is no object ----
  char16_t LatinCode(int k) const { return k >= 0 && k < latin.GetCount() ? Code(latin, k) : u'~'; }
  char16_t ArabicCode(int k) const { return k >= 0 && k < arabic.GetCount() ? Code(arabic, k) : u'~'; }
  char16_t ClumpCode(int k) const { return k >= 0 && k < clumps.GetCount() ? Code(clumps, k) : u'~'; }
  static char16_t Code(const CVoteRes& result, int k);

  // ---- Marks, one for each Latin letter ----
  bool Marked(int k) const { return k >= 0 && k < std::ssize(marks) && marks[k] != kKeep; }
  void MarkObject(int k, Mark mark = kDrop);
  void MarkSet(const Set& set, Mark mark = kDrop);

  // ---- Linked sets: the seed's closure through one alignment ----
  // Clumps and Latin objects linked to clump k.
  void LinkClump(int k, Set& clump_set, Set& latin_set) const;
  // Latin objects linked through the clumps to Latin object k.
  Set LinkedLatinWord(int k) const;
  // Latin and Arabic objects linked to Latin object k.
  void LinkLatinToArabic(int k, Set& latin_set, Set& arabic_set) const;
  // Arabic and Latin objects linked to Arabic object k.
  void LinkArabic(int k, Set& arabic_set, Set& latin_set) const;
  // The first object of the other result linked to an object; -1 when it has none.
  static int FirstLink(const CVSyncArray* links, int k);
  // For each Arabic position of [first, first + length), its linked Latin objects are marked.
  void MarkArabicRunLatin(int first, int length, Mark mark);

  // ---- The page's ink ----
  bool Matches(const CVoteObj& object, const PATCHSHAPE* set) const;
  uint16_t Distance(const CVoteObj& object, const PATCHSHAPE* set) const;
  // Whether the box looks more like set a than like set b: b wins when a does not match or b matches closer.
  bool ArabicPatchWins(const CVoteObj& object, const PATCHSHAPE* a, const PATCHSHAPE* b) const;

  CPage& page;
  const CImage* image;
  CLetterCont& latin_letters;
  CLetterCont& arabic_letters;
  CVSynchManager synchs;
  CVoteRes latin, clumps, arabic;
  const CVSyncArray* latin_to_clumps = nullptr;
  const CVSyncArray* clumps_to_latin = nullptr;
  const CVSyncArray* latin_to_arabic = nullptr;
  const CVSyncArray* arabic_to_latin = nullptr;
  std::vector<uint8_t> marks;
  int mark_count = 0;
};

// The passes, in the order in which they run.
void ScreenByClumps(AraLatinSync& sync);
void ScreenByArabicLookalikes(AraLatinSync& sync);
void DropIsolatedLatin(AraLatinSync& sync);
void UndropShortRuns(AraLatinSync& sync);
void ScreenArabicNumbers(AraLatinSync& sync);
void DropTinyArabicMarks(AraLatinSync& sync);
// After the marked letters are gone: junk between the placeholders of dropped line ends.
void DropJunkSegments(CLetterCont& latin);

}  // namespace velmora

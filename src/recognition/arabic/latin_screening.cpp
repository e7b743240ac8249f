/*
 * Decides which letters of a Latin reading are misread Arabic script and removes them from the
 * Latin letter store. The constructor of AraLatinSync aligns the Latin letters with the clumps and
 * with the Arabic letters, and its helpers follow those links from one reading to another.
 * ClumpScreen starts at each clump, gathers the Latin objects linked to it and marks the group as
 * a whole when its shape, place or neighbours speak for Arabic. RemoveLatinLookalikes runs the
 * screens in a fixed order over one shared set of marks. The screens only mark; letters leave the
 * store after the last of them, because marks and links go by index.
 */
#include "recognition/arabic/latin_screening.h"

#include <velmora/characters.h>

#include <algorithm>
#include <string_view>

#include "image/image.h"
#include "imaging/patches/patch_bank.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "vote/align/linked_sets.h"
#include "vote/align/sync_array.h"
#include "vote/align/vote_sync.h"

namespace velmora {
namespace {

// What the Zelto engine marks on a clump: bit 9 and bit 10 of its attribute word.
constexpr uint16_t kClumpBit9 = 1u << 9, kClumpBit10 = 1u << 10;
constexpr uint8_t kDoubtful = 0x80;  // the confidence byte's high bit
constexpr char16_t kSection = u'\u00A7';
// Pixels: how far below the clump's baseline a Latin letter may reach and still sit on the line.
constexpr int kBelowBaseline = 5;
// Pixels by which the summed overlap may fall short of an object's width and still cover it: 18 of
// 20 passes, 17 does not.
constexpr int kCoverageSlack = 2;
constexpr int kLongWordStart = 4;  // objects into a word after which a letter counts as part of a long word
constexpr int kMostGarbageObjects = 31;
constexpr int kMostJoinedCodes = 30;

bool In(std::u16string_view set, char16_t code) { return set.find(code) != std::u16string_view::npos; }
bool IsDigitOrComma(char16_t code) { return code == u',' || ChrUIsDigit(code); }

// Latin readings of Arabic shapes: the patch set of the shape, and the Latin characters that it comes out as.
struct ShapeRow {
  const PATCHSHAPE* set;
  std::u16string_view latin;
};
// A Latin letter may stand in several rows, as '4' does in five, and a match with the set of any
// one of them is enough, so the order of the rows does not decide the result.
const ShapeRow arabic_shape_table[] = {
    {patches_alef, u"4LUWuw"}, {patches_teh_marbuta, u"4ao"}, {patches_reh_zain, u"j"}, {patches_tah_one, u"b46"},
    {patches_lam, u"J"},       {patches_dal_lam, u"JLiu"},    {patches_meem, u"4u"},    {patches_heh, u"A"},
    {patches_waw_one, u"9"},   {patches_waw, u"g"},           {patches_ain_one, u"c"},  {patches_dal_two, u"th"},
    {patches_latin_w, u"Ww"},  {patches_dot_below, u"IS4"},
};

// Readings of a whole Arabic word part that the Latin engine makes.
constexpr std::u16string_view kGarbageWords[] = {u"LOJ",  u"LoJ",  u"IOJ", u"IoJ", u"L0J", u"I0J",
                                                 u"J.OJ", u"J.oJ", u"JJ",  u"LL",  u"JS"};

std::vector<int> ToVector(const AraLatinSync::Set& set) { return {set.begin(), set.end()}; }

class ClumpScreen {
 public:
  explicit ClumpScreen(AraLatinSync& sync) : sync_(sync), latin_(sync.latin), clumps_(sync.clumps) {}

  void Run() {
    for (int k = 0; k < clumps_.GetCount(); ++k) {
      AraLatinSync::Set clump_set, latin_set;
      sync_.LinkClump(k, clump_set, latin_set);
      // A clump without Latin objects has nothing to drop, and a group already marked through an
      // earlier clump needs no second judgement. This test also guarantees that l_ is not empty,
      // which ShouldDrop relies on when it reads l_[0].
      if (latin_set.IsEmpty() || sync_.Marked(latin_set[0])) continue;
      z_ = ToVector(clump_set);
      l_ = ToVector(latin_set);
      if (ShouldDrop()) sync_.MarkSet(latin_set);
    }
  }

 private:
  const CVoteObj& Latin(int k) const { return latin_[k]; }
  const CVoteObj& Clump(int k) const { return clumps_[k]; }

  // The first rule that applies decides, so the order matters: the tests that keep a long Latin
  // word come before every test that drops. What no rule settles must pass the coverage test and
  // then hold no garbage letter.
  bool ShouldDrop() const {
    const CVoteObj& l0 = Latin(l_[0]);
    const CVoteObj& c0 = Clump(z_[0]);
    const char16_t c = sync_.LatinCode(l_[0]);
    const char16_t next = sync_.LatinCode(l_[0] + 1);
    if (KeepLongLatinWord(l0.letter.uncertainty) || KeepExactClump()) return false;
    if (HasStyle(c0.letter, kClumpBit9 | kClumpBit10)) {
      if (c == u'O') return true;
      // A '4' clearly narrower than its clump covers only part of the shape: at width 20 the limit
      // is 25, so a clump 26 wide drops it and one 25 wide does not.
      if (c == u'4' && (l0.Width() + l0.Width() / 4 < c0.Width() || next == u'-')) return true;
    }
    // One letter that spans two clumps exactly from outer edge to outer edge is kept here, before
    // the narrow-letter and coverage tests can drop it.
    if (l_.size() == 1 && z_.size() == 2 && c != u'&' && c != kSection && l0.Left() == c0.Left() &&
        l0.Right() == Clump(z_[1]).Right()) {
      return false;
    }
    if (DropNarrowLatin()) return true;
    const int baseline = c0.letter.baseLine;
    if (l_.size() == 1 && z_.size() == 1) {
      // An ampersand that fills its clump to within two pixels and stays near the baseline is kept
      // at once; further down, the garbage test could still drop it for its proportions or for the
      // clump's bit 10.
      if (c == u'&' && std::abs(l0.Width() - c0.Width()) < 3 && l0.Bottom() < baseline + kBelowBaseline) return false;
      if (HasStyle(c0.letter, kClumpBit10) && (c == u'U' || c == u'W' || (c == u'o' && c0.Height() > l0.Height()))) {
        return true;
      }
      // These letters should not reach far below the line. With baseline 100 and height 30 the
      // limit is 110, so a bottom at 111 drops the letter. An 'r' before 'p' or 'y' is spared.
      if (l0.Bottom() > baseline + l0.Height() / 3 && (In(u"1Te", c) || (c == u'r' && next != u'p' && next != u'y'))) {
        return true;
      }
    } else if (l_.size() == 2 && z_.size() == 1) {
      // A single clump wider than high that was read as a 'c' with a closing bracket is taken for
      // one Arabic shape split in two.
      if ((c == u'c' || c == u'C') && c0.Width() > c0.Height() && next == u')') return true;
    }
    if (!Covered()) return true;
    return CountGarbageLatin() >= 1;
  }

  // A letter well inside a Latin word that starts on its line and runs without wide gaps is Latin.
  bool KeepLongLatinWord(uint8_t confidence) const {
    if (confidence & kDoubtful) return false;
    for (const int k : l_) {
      const char16_t code = sync_.LatinCode(k);
      if (code == u' ' || code == kSection) return false;
      // A 'w' whose picture matches one of these two patch sets withdraws the protection from the
      // whole group; the group is not dropped by this, it only goes on to the other tests.
      if ((code == u'W' || code == u'w') &&
          (sync_.Matches(Latin(k), patches_alef) || sync_.Matches(Latin(k), patches_latin_w))) {
        return false;
      }
    }
    const int l0 = l_[0];
    int position = l0;
    const int start = latin_.GetWord(&position);
    if (l0 - start < kLongWordStart) return false;
    // The word's first letter overlaps this one in height or lies lower, so both count as being on
    // one line and the gaps between them can be measured. Otherwise the word began on a line
    // above, where horizontal gaps mean nothing.
    if (Latin(start).Bottom() >= Latin(l0).Top()) {
      for (int k = start; k < l0; ++k) {
        if (sync_.LatinCode(k) == kSection) return false;
        const int gap = Latin(k + 1).Left() - Latin(k).Right();
        // The limit follows the taller of the two neighbours: between letters 20 and 30 high a gap
        // of 30 passes and one of 31 ends the protection.
        if (gap > std::max(Latin(k).Height(), Latin(k + 1).Height())) return false;
      }
      return true;
    }
    // For a word from a line above, walks from its start to the first line end or doubtful letter,
    // at most to l0. A doubtful letter at the stop refuses the protection, unless it is a hyphen
    // that ends the line.
    int x = start;
    while (x < l0 && !Latin(x).EndsLine() && Latin(x).letter.uncertainty < kDoubtful) ++x;
    return Latin(x).letter.uncertainty < kDoubtful || (Latin(x).EndsLine() && sync_.LatinCode(x) == u'-');
  }

  // A Latin object of several letters that fits one clump exactly. Each object here holds one letter, so no object
  // decides.
  bool KeepExactClump() const {
    constexpr int kLettersPerObject = 1;
    for (const int k : l_) {
      if (kLettersPerObject < 2) continue;
      const CVoteObj& object = Latin(k);
      for (size_t z = 0; z + 1 < z_.size(); ++z) {
        const int boundary_left = Clump(z_[z]).Right(), boundary_right = Clump(z_[z + 1]).Left();
        if (boundary_left > object.Left() && boundary_right < object.Right()) return false;
      }
      if (z_.size() == 1 && Clump(z_[0]).Left() == object.Left() && Clump(z_[0]).Width() == object.Width()) {
        return !(sync_.LatinCode(k) == u'4' && sync_.LatinCode(k + 1) == u'-');
      }
    }
    return false;
  }

  // Drops a single letter more than four times as high as wide, so at width 5 a height of 21 drops
  // it and 20 does not, and a group that opens with a stroke-like letter and closes with ']' or
  // 'J'.
  bool DropNarrowLatin() const {
    const char16_t first = sync_.LatinCode(l_.front());
    const char16_t last = sync_.LatinCode(l_.back());
    const bool bracket_end = last == u']' || last == u'J';
    if (l_.size() == 1) {
      const CVoteObj& object = Latin(l_[0]);
      return (In(u"$3JPp", first) && object.Width() * 4 < object.Height()) || (In(u"1Lj", first) && bracket_end);
    }
    return In(u"1Lj", first) && bracket_end;
  }

  // Every Latin object lies on the clumps and every clump under Latin objects.
  bool Covered() const {
    // Adds up how much of the object's width the parts of the other reading overlap. Stopping at
    // the first part beyond the right edge is correct only while the parts come in order from the
    // left. A space among the parts met before that fails the object outright.
    const auto covers = [](const CVoteRes& over, const std::vector<int>& cover, const CVoteObj& object) {
      int sum = 0;
      for (const int k : cover) {
        const CVoteObj& part = over[k];
        if (part.Left() >= object.Right()) break;
        if (AraLatinSync::Code(over, k) == u' ') return false;
        sum += std::max(0, std::min(part.Right(), object.Right()) - std::max(part.Left(), object.Left()));
      }
      return sum + kCoverageSlack >= object.Width();
    };
    for (const int k : l_) {
      if (!covers(clumps_, z_, Latin(k))) return false;
    }
    // The opposite direction is needed too: Latin letters may all lie on clumps while part of a
    // clump has no Latin letter over it.
    for (const int k : z_) {
      if (!covers(latin_, l_, Clump(k))) return false;
    }
    return true;
  }

  // Counts the garbage letters of the group; the caller drops the group from one upwards. Groups
  // of more than 31 objects count as 0 and are kept. The list of whole garbage words is consulted
  // only if no single letter stands as garbage, which catches a reading such as "LOJ" whose
  // letters each pass alone.
  int CountGarbageLatin() const {
    if (std::ssize(l_) > kMostGarbageObjects) return 0;
    const CVoteObj& c0 = Clump(z_[0]);
    int garbage = 0;
    std::u16string joined;
    for (size_t i = 0; i < l_.size() && std::ssize(joined) <= kMostJoinedCodes; ++i) {
      const int k = l_[i];
      const char16_t x = sync_.LatinCode(k);
      bool lam_or_four_is_latin = false;
      if (IsGarbage(k, i == 0, c0, lam_or_four_is_latin)) {
        ++garbage;
        continue;
      }
      if (lam_or_four_is_latin) {
        // A letter proven Latin against its Arabic twin clears the garbage counted before it in
        // the group. Garbage that follows it still counts.
        garbage = 0;
        continue;
      }
      joined += x;
    }
    if (garbage != 0) return garbage;
    return std::ranges::find(kGarbageWords, std::u16string_view(joined)) != std::end(kGarbageWords) ? 1 : 0;
  }

  // The tests run from cheap to costly, with the patch comparison of whole shapes last. latin_wins
  // is set only together with a false result, and the caller then treats the letter as evidence
  // for Latin rather than merely as not garbage.
  bool IsGarbage(int k, bool first_of_run, const CVoteObj& c0, bool& latin_wins) const {
    const CVoteObj& object = Latin(k);
    const char16_t x = sync_.LatinCode(k);
    const char16_t before = sync_.LatinCode(k - 1), after = sync_.LatinCode(k + 1);
    const int baseline = c0.letter.baseLine;
    if (In(u"\u00EF\u00E4\u00B1\u00A7\u00CE\u2264\u00E2\u00FA\u00E5\u00E7", x)) return true;
    // The '3' is exempt when it is wider than a third of its height: at height 30 a width of 11
    // spares it here and 10 does not.
    if (object.Bottom() > baseline + kBelowBaseline && In(u"L'13TIdirt&?", x) &&
        !(x == u'3' && object.Width() > object.Height() / 3)) {
      return true;
    }
    if ((x == u'L' || x == u'J') && std::abs(object.Width() - c0.Width()) <= 2) {
      const int arabic = AraLatinSync::FirstLink(sync_.latin_to_arabic, k);
      const char16_t reading = sync_.ArabicCode(arabic);
      // The two engines disagree over one shape: 'J' against Arabic lam, U+0644, or 'L' against
      // the Arabic-Indic digit four, U+0664. The patches settle it. If the Arabic one wins, the
      // letter is not yet garbage but goes on to the tests below.
      if (arabic >= 0 && reading == (x == u'J' ? u'\u0644' : u'\u0664')) {
        const bool arabic_wins = x == u'J' ? sync_.ArabicPatchWins(object, patches_lam, patches_latin_j)
                                           : sync_.ArabicPatchWins(object, patches_digit_four, patches_latin_l);
        if (!arabic_wins) {
          latin_wins = true;
          return false;
        }
      }
    }
    // An "h" before "i", "n" or "r" is a real one. An object that began with "T", "c", "t" or "w" would spare it too,
    // but each object here holds one letter: the letter before an "h" is another object and spares nothing.
    const bool spared_h = x == u'h' && In(u"inr", after);
    // Letters that are normally higher than wide are garbage once the width reaches the height
    // less one pixel: at height 20, width 19 is garbage and 18 is not.
    if (object.Height() - 1 <= object.Width() && In(u"&JLh\u00A7$", x) && !spared_h) return true;
    if (HasStyle(c0.letter, kClumpBit10) && x == u'&') return true;
    if (HasStyle(c0.letter, kClumpBit9) && x == u'Y') return true;
    // A 'J' much narrower than its clump is only a piece of it: at width 20 a clump of 31 makes it
    // garbage. After 'k', 'n' or 'r' within the group it is spared by this test.
    if (x == u'J' && object.Width() * 3 / 2 < c0.Width() && (first_of_run || !In(u"knr", before))) return true;
    if ((x == u'3' || x == u'9') && DigitContextIsWeak(k, c0)) return true;
    return In(u"46JUWLabcghijotuw", x) && LatinLooksArabic(k, baseline);
  }

  // A digit low on the line without digits around it.
  bool DigitContextIsWeak(int k, const CVoteObj& clump) const {
    const CVoteObj& object = Latin(k);
    if (object.Bottom() <= clump.letter.baseLine + kBelowBaseline) return false;
    const char16_t before = sync_.LatinCode(k - 1), after = sync_.LatinCode(k + 1);
    // A '1' more than four times as high as wide counts as a bare stroke and not as a digit, so it
    // gives its neighbour no support.
    const auto tall_one = [&](char16_t code, int neighbour) {
      return code == u'1' && neighbour >= 0 && neighbour < latin_.GetCount() &&
             Latin(neighbour).Height() > 4 * Latin(neighbour).Width();
    };
    const bool tall_before = tall_one(before, k - 1), tall_after = tall_one(after, k + 1);
    const bool open_after = after == u' ' || after == u'~';
    // Either way the context is weak only if neither side has a digit or comma that counts. "a3b"
    // is weak, while a '3' between a space and a comma is not.
    if (!tall_before && before != u' ' && before != u'~') {
      return !IsDigitOrComma(before) && (tall_after || open_after || !IsDigitOrComma(after));
    }
    return tall_after || open_after || !IsDigitOrComma(after);
  }

  bool LatinLooksArabic(int k, int baseline) const {
    const CVoteObj& object = Latin(k);
    const char16_t x = sync_.LatinCode(k);
    // A 't' is compared with Arabic shapes only as the start of "th".
    if (x == u't' && sync_.LatinCode(k + 1) != u'h') return false;
    PATCHANSWER answer;
    if (!ClassifyRect(sync_.image, Box(object.letter), nullptr, answer)) return false;
    for (const ShapeRow& row : arabic_shape_table) {
      if (!In(row.latin, x) || !sync_.Matches(object, row.set)) continue;
      // A 'J' is taken for lam only if it reaches at least three pixels below a known baseline.
      // Failing that skips just this row, and a later row with 'J' can still match.
      if (x == u'J' && row.set == patches_lam && !(baseline >= 1 && object.Bottom() >= baseline + 3)) continue;
      return true;
    }
    return false;
  }

  // The screen holds references into the sync object and writes its marks there, so it must not
  // outlive it.
  AraLatinSync& sync_;
  const CVoteRes& latin_;
  const CVoteRes& clumps_;
  // The clumps and Latin objects of the group being judged, refilled by Run before each call of
  // ShouldDrop.
  std::vector<int> z_, l_;
};

}  // namespace

AraLatinSync::AraLatinSync(CPage& page, CLetterCont& latin_letters, CLetterCont& arabic_letters,
                           const CLetterCont& clump_letters)
    : page(page), image(page.GetImage(II_OCR)), latin_letters(latin_letters), arabic_letters(arabic_letters) {
  latin.readLetters(latin_letters);
  clumps.readLetters(clump_letters);
  arabic.readLetters(arabic_letters);
  latin.SetPage(&page), clumps.SetPage(&page), arabic.SetPage(&page);
  // Zones play no part: the clumps know none.
  for (int k = 0; k < latin.GetCount(); ++k) latin[k].letter.zone = 0;
  // The zones are levelled in all three readings before the alignment below, so that differing
  // zone numbers cannot keep overlapping objects apart.
  for (int k = 0; k < arabic.GetCount(); ++k) arabic[k].letter.zone = 0;
  for (int k = 0; k < clumps.GetCount(); ++k) clumps[k].letter.zone = 0;
  const CVoteRes* other = nullptr;
  // An alignment that cannot be had leaves its link arrays unset; Ready() reports that, and the
  // linking methods below must not be called then, since they dereference the arrays unchecked.
  if (CVoteSync* with_clumps = synchs.getSynch(&latin, &clumps, CVSynchManager::kOverlapped)) {
    latin_to_clumps = with_clumps->GetArray(&latin, &other);
    clumps_to_latin = with_clumps->GetArray(&clumps, &other);
  }
  if (CVoteSync* with_arabic = synchs.getSynch(&latin, &arabic, CVSynchManager::kOverlapped)) {
    latin_to_arabic = with_arabic->GetArray(&latin, &other);
    arabic_to_latin = with_arabic->GetArray(&arabic, &other);
  }
  marks.assign(static_cast<size_t>(latin_letters.Count()), kKeep);
}

// The count of Latin objects must equal the count of letters in the store, because marks are set
// by object index and later used to delete letters by the same index.
bool AraLatinSync::Ready() const {
  return latin_to_clumps && clumps_to_latin && latin_to_arabic && arabic_to_latin && latin.GetCount() > 0 &&
         clumps.GetCount() > 0 && latin.GetCount() == latin_letters.Count() && image;
}

// Only the first character counts. An object without text yields '~', which the context tests
// treat like a space.
char16_t AraLatinSync::Code(const CVoteRes& result, int k) {
  const std::u16string_view text = result.GetObjText(k);
  return text.empty() ? u'~' : text[0];
}

// An index outside the marks is ignored, so callers may pass links unchecked. The count rises only
// when an object leaves kKeep; a second mark replaces the first without being counted again.
void AraLatinSync::MarkObject(int k, Mark mark) {
  if (k < 0 || k >= std::ssize(marks)) return;
  if (marks[k] == kKeep) ++mark_count;
  marks[k] = mark;
}

void AraLatinSync::MarkSet(const Set& set, Mark mark) {
  for (const int k : set) MarkObject(k, mark);
}

void AraLatinSync::LinkClump(int k, Set& clump_set, Set& latin_set) const {
  clump_set.RemoveAll();
  clump_set.Add(k);
  collectLinkedSets(clump_set, latin_set, *clumps_to_latin, *latin_to_clumps);
}

// Goes from the Latin object to its clumps and back, so the result holds k itself and the Latin
// objects tied to it through shared clumps.
AraLatinSync::Set AraLatinSync::LinkedLatinWord(int k) const {
  Set latin_set, clump_set;
  latin_set.Add(k);
  collectLinkedSets(latin_set, clump_set, *latin_to_clumps, *clumps_to_latin);
  return latin_set;
}

void AraLatinSync::LinkLatinToArabic(int k, Set& latin_set, Set& arabic_set) const {
  latin_set.RemoveAll();
  latin_set.Add(k);
  collectLinkedSets(latin_set, arabic_set, *latin_to_arabic, *arabic_to_latin);
}

void AraLatinSync::LinkArabic(int k, Set& arabic_set, Set& latin_set) const {
  arabic_set.RemoveAll();
  arabic_set.Add(k);
  collectLinkedSets(arabic_set, latin_set, *arabic_to_latin, *latin_to_arabic);
}

// The links of object k fill the list from entries[k].first up to, but not including, entries[k +
// 1].first. With offsets 3 and 5 the result is item 3 of the list; equal offsets mean no link and
// give -1, as does an index out of range.
int AraLatinSync::FirstLink(const CVSyncArray* links, int k) {
  if (!links || k < 0 || k >= links->GetUsed()) return -1;
  const HASH* entries = links->Entries();
  return entries[k + 1].first > entries[k].first ? links->List()[entries[k].first] : -1;
}

void AraLatinSync::MarkArabicRunLatin(int first, int length, Mark mark) {
  for (int k = first; k < first + length && k < arabic.GetCount(); ++k) {
    Set arabic_set, latin_set;
    LinkArabic(k, arabic_set, latin_set);
    MarkSet(latin_set, mark);
  }
}

bool AraLatinSync::Matches(const CVoteObj& object, const PATCHSHAPE* set) const {
  return MatchesPatches(image, Box(object.letter), set);
}

uint16_t AraLatinSync::Distance(const CVoteObj& object, const PATCHSHAPE* set) const {
  return PatchDistance(image, Box(object.letter), set);
}

// A tie goes to the first set: distances 40 and 40 give true, 41 and 40 give false. Without a
// usable distance to the first set the answer is false, whatever the second one gives.
bool AraLatinSync::ArabicPatchWins(const CVoteObj& object, const PATCHSHAPE* a, const PATCHSHAPE* b) const {
  const uint16_t to_a = Distance(object, a);
  return to_a < kNoPatchDistance && Distance(object, b) >= to_a;
}

void ScreenByClumps(AraLatinSync& sync) { ClumpScreen(sync).Run(); }

// Leaves the Latin letters untouched if any of the three stores is empty or the alignment fails.
// The sync object shares its marks among all the screens, so each one works on what those before
// it have marked; changing their order can change the result.
void RemoveLatinLookalikes(CPage& page, CLetterCont& latin, CLetterCont& arabic, const CLetterCont& clumps) {
  if (latin.Empty() || arabic.Empty() || clumps.Empty()) return;
  AraLatinSync sync(page, latin, arabic, clumps);
  if (!sync.Ready()) return;
  ScreenByClumps(sync);
  ScreenByArabicLookalikes(sync);
  DropIsolatedLatin(sync);
  UndropShortRuns(sync);
  ScreenArabicNumbers(sync);
  DropTinyArabicMarks(sync);
  if (sync.mark_count > 0) {
    // Going backwards keeps the marks in step: inserting at k + 1 and deleting at k move only
    // letters already dealt with, so the indexes below k still fit.
    for (int k = latin.Count() - 1; k >= 0; --k) {
      if (!sync.Marked(k)) continue;
      // The line end survives on a space without extent.
      if (EndsLine(latin[k])) latin.InsertSpace(k + 1, 0, 0, false);
      latin.DeleteLetter(k);
    }
  }
  // Runs even when nothing was marked, and works on the store itself after the deletions, when the
  // indexes of the sync object may no longer fit.
  DropJunkSegments(latin);
}

}  // namespace velmora

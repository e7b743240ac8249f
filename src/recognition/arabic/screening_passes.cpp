// The screening passes after the clumps: the Latin run against the Arabic module's reading of the same place, then
// the settling of the marks, Arabic numbers, and the noise of both readings.
#include <velmora/characters.h>

#include <algorithm>
#include <string_view>

#include "imaging/patches/patch_bank.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "recognition/arabic/latin_screening.h"
#include "vote/align/sync_array.h"

namespace velmora {
namespace {

using Set = AraLatinSync::Set;
// Bit of a letter's uncertainty. When set, a stroke read over a hamza alef is dropped wherever in
// the word it stands.
constexpr uint8_t kDoubtful = 0x80;
constexpr uint32_t kNoPartner = 16;  // an alignment record's flag: the object has no partner
constexpr char16_t kSection = u'\u00A7';
constexpr char16_t kBox = u'\u274F';
constexpr char16_t kAlef = u'\u0627', kAlefHamzaAbove = u'\u0623', kAlefHamzaBelow = u'\u0625';
constexpr char16_t kLam = u'\u0644';
constexpr std::u16string_view kAlefs = u"\u0622\u0623\u0625\u0627";

// The "~" that the code getters return for a missing object is in none of the sets used here, so a
// neighbour past either end fails this test without a range check.
bool In(std::u16string_view set, char16_t code) { return set.find(code) != std::u16string_view::npos; }

// Latin characters and the Arabic characters that they may be misreadings of.
struct LookalikeRow {
  char16_t latin;
  std::u16string_view arabic;
};
// Being in a row is not enough for a verdict: ScreenSet adds a condition for most of the Arabic
// codes. A "4" over a meem, for example, goes only when a lam is the next Arabic object.
const LookalikeRow latin_lookalike_table[] = {
    {u'1', u"\u0623"},
    {u'3', u"\u062A\u062F\u0632"},
    {u'I', u"\u0623"},
    {u'b', u"\u0623\u062A"},
    {u'l', u"\u0623"},
    {u'(', u"\u00AB\u0623"},
    {u')', u"\u00BB"},
    {u'j', u"\u0631\u0632\u0648"},
    {u'u', u"\u062A\u0643"},
    {u'<', u"\u00AB"},
    {u'>', u"\u00BB"},
    {u'S', u"\u0630"},
    {u'W', u"\u0667,\u0668,\u0645"},
    {u'h', u"\u00BB"},
    {u'U', u"\u0645,\u0649\u274F"},
    {u'\'', u"\u060C"},
    {u'4', u"\u0645"},
    {u'L', u"\u0642"},
};

// Gives null for a character without a row, which ScreenSet takes as "no known confusion". Only
// the first row of a character would be found, so each one needs a single row.
const LookalikeRow* LookalikesOf(char16_t latin) {
  const auto row = std::ranges::find(latin_lookalike_table, latin, &LookalikeRow::latin);
  return row == std::end(latin_lookalike_table) ? nullptr : row;
}

// Shared area in pixels; boxes that merely touch give 0. Spans 10 to 20 and 18 to 30 across, with
// 0 to 10 and 5 to 20 down, share 2 * 5 = 10.
int Overlap(const CVoteObj& a, const CVoteObj& b) {
  const int width = std::min(a.Right(), b.Right()) - std::max(a.Left(), b.Left());
  const int height = std::min(a.Bottom(), b.Bottom()) - std::max(a.Top(), b.Top());
  return width > 0 && height > 0 ? width * height : 0;
}

// Takes each Latin object still unmarked as a seed and marks the whole set linked to it, so one
// verdict also settles the neighbours that the loop has yet to reach.
class ArabicLookalikeScreen {
 public:
  explicit ArabicLookalikeScreen(AraLatinSync& sync) : sync_(sync), latin_(sync.latin), arabic_(sync.arabic) {}

  void Run() {
    for (int k = 0; k < latin_.GetCount(); ++k) {
      if (sync_.Marked(k)) continue;
      const char16_t c = sync_.LatinCode(k);
      // Goes first because it judges by the ink alone, so it also works for a letter that has no
      // Arabic object linked to it.
      if (DropMeemLikeLatin(k, c)) continue;
      // Dropped without any evidence from the other readings; UndropShortRuns also leaves a run
      // with this sign marked.
      if (c == kSection) {
        sync_.MarkObject(k);
        continue;
      }
      Set latin_set, arabic_set;
      sync_.LinkLatinToArabic(k, latin_set, arabic_set);
      if (latin_set.IsEmpty() || arabic_set.IsEmpty()) continue;
      // A single dash or underscore stretched over two or more Arabic letters is a piece of their
      // joined script. Over one letter it goes on to ScreenSet, where it has no row of its own.
      if (arabic_set.GetCount() >= 2 && (c == u'_' || c == u'-')) {
        sync_.MarkObject(k);
        continue;
      }
      ScreenSet(k, latin_set, arabic_set);
    }
  }

 private:
  // The first member of the set that fails condemns all of latin_set and ends the search; a member
  // that passes only moves the search on.
  void ScreenSet(int k, const Set& latin_set, const Set& arabic_set) {
    for (const int l : latin_set) {
      const char16_t x = sync_.LatinCode(l);
      const CVoteObj& latin = latin_[l];
      // A bowl needs width: a "p" of 9 by 30 pixels gives 27 < 30 and is dropped, while one of 10
      // by 30 stays.
      if ((x == u'p' || x == u'P') && 3 * latin.Width() < latin.Height()) {
        sync_.MarkSet(latin_set);
        return;
      }
      const LookalikeRow* row = LookalikesOf(x);
      if (!row) continue;
      // One stroke against one Arabic letter is too weak a sign for the table, so the letters
      // around both decide. In larger sets the same characters go through their table rows.
      if (latin_set.GetCount() == 1 && arabic_set.GetCount() == 1 && In(u"1Il", x)) {
        if (DropBeforeArabicAlef(k, arabic_set[0])) {
          sync_.MarkSet(latin_set);
          return;
        }
        continue;
      }
      for (const int a : arabic_set) {
        const char16_t y = sync_.ArabicCode(a);
        const CVoteObj& arabic = arabic_[a];
        // A hamza alef wider than a third of its height is not believed to be one: at height 30, a
        // width of 10 still counts and 11 does not.
        if ((y == kAlefHamzaAbove && 3 * arabic.Width() > arabic.Height()) || !In(row->arabic, y)) continue;
        if (y == u'\u00AB' || y == u'\u00BB') {
          // One guillemet comes out as two brackets. For "((" over an opening one, the first "("
          // finds its twin at l + 1 and both are marked; a lone bracket may be genuine and stays.
          if (latin_set.GetCount() != 2) continue;
          const char16_t after = sync_.LatinCode(l + 1);
          const bool pair = y == u'\u00AB' ? (after == u'(' || after == u'<') : (after == u')' || after == u'>');
          if (!pair) continue;
        } else if (y == u'\u0645' || y == u'\u0649') {
          // These two letters count only with a lam next in display order. At the end of the text
          // the code there is "~", so the test fails.
          if (sync_.ArabicCode(a + 1) != kLam) continue;
        } else if (y == u'\u0667' || y == u'\u0668') {
          // The Arabic code alone does not settle a digit; the ink under the Latin letter must
          // look like one too.
          if (!sync_.Matches(latin, patches_digits_one_seven)) continue;
        } else if (y == kBox) {
          // The separate mark keeps UndropShortRuns from restoring this run, however short it is.
          sync_.MarkSet(latin_set, AraLatinSync::kDropBox);
          return;
        }
        sync_.MarkSet(latin_set);
        return;
      }
    }
  }

  // A Latin letter over a dot below, or over a meem: the dot and the meem's loop come out as these.
  bool DropMeemLikeLatin(int k, char16_t c) {
    // A true result means that the marking is done and Run must not judge this letter again.
    const CVoteObj& object = latin_[k];
    if (In(u"4IS", c)) {
      if (!sync_.Matches(object, patches_dot_below)) return false;
      sync_.MarkSet(sync_.LinkedLatinWord(k));
      return true;
    }
    if (In(u"Pap", c)) {
      const uint16_t to_meem = sync_.Distance(object, patches_meem);
      // No resemblance to a meem at all, so the letter stays for the later tests.
      if (to_meem == kNoPatchDistance) return false;
      // Only "a" has a Latin rival to beat, and a tie keeps the letter: 12 against 12 stays, 11
      // against 12 is dropped. A distance of 0 to the meem drops it whatever the rival gives.
      if (c == u'a' && to_meem != 0 && to_meem >= sync_.Distance(object, patches_latin_a_lower)) return false;
      sync_.MarkSet(sync_.LinkedLatinWord(k));
      return true;
    }
    return false;
  }

  // Offset of k from the index that GetWord returns, so 0 stands for the first letter. GetWord is
  // handed a copy to work on, which leaves k intact for the subtraction.
  int WordPosition(int k) const {
    int position = k;
    return k - latin_.GetWord(&position);
  }

  // A "1", "I" or "l" over an alef: lam-alef, an alef with hamza, or the article.
  bool DropBeforeArabicAlef(int k, int a) {
    const char16_t y = sync_.ArabicCode(a);
    const CVoteObj& arabic = arabic_[a];
    if (y == kAlefHamzaAbove || y == kAlefHamzaBelow) {
      if (3 * arabic.Width() > arabic.Height()) return false;
      // A doubtful stroke goes at once; a confident one only as one of the first three letters of
      // its word, at offsets 0 to 2.
      if (latin_[k].letter.uncertainty & kDoubtful) return true;
      return WordPosition(k) < 3;
    }
    // A plain alef proves nothing without a lam just before it in display order. With a at 0 that
    // neighbour is "~" and the stroke stays.
    if (y != kAlef || sync_.ArabicCode(a - 1) != kLam) return false;
    const char16_t y2 = sync_.ArabicCode(a - 2);
    const char16_t x1 = sync_.LatinCode(k - 1), x2 = sync_.LatinCode(k - 2);
    // An alef on the far side of the lam also fits Latin endings, so "il", "ul", "ill" and "ull"
    // are spared. After "a", x1 is neither "l" nor one of the two vowels, and the stroke goes.
    if (In(kAlefs, y2)) {
      if (x1 == u'i' || x1 == u'u') return false;
      if (x1 != u'l') return true;
      return !(x2 == u'i' || x2 == u'u');
    }
    // Here the letter before the stroke is taken for garbage as well, so the words linked to both
    // are marked directly; the caller marks only the set of k.
    if (x1 != u'w' && x1 != u'W') {
      sync_.MarkSet(sync_.LinkedLatinWord(k));
      if (k > 0) sync_.MarkSet(sync_.LinkedLatinWord(k - 1));
      return true;
    }
    // After a "w" the stroke may end a real word. It goes only if an alef stands three places back
    // and the ink of the "w" matches its patches.
    if (a < 3 || !In(kAlefs, sync_.ArabicCode(a - 3))) return false;
    return k > 0 && sync_.Matches(latin_[k - 1], patches_latin_w);
  }

  AraLatinSync& sync_;
  const CVoteRes& latin_;
  const CVoteRes& arabic_;
};

// Judges a letter by the marks around it, so it depends on the earlier passes having set theirs.
// The sweep runs left to right, and a letter marked here counts as a marked neighbour for the next
// one.
class IsolatedLatinScreen {
 public:
  explicit IsolatedLatinScreen(AraLatinSync& sync) : sync_(sync), latin_(sync.latin), clumps_(sync.clumps) {}

  void Run() {
    // Visit returns an index above k on every path, which is what ends this loop.
    for (int k = 0; k < latin_.GetCount();) k = Visit(k);
  }

 private:
  bool Exists(int k) const { return k >= 0 && k < latin_.GetCount(); }
  bool IsSpace(int k) const { return sync_.LatinCode(k) == u' '; }
  bool Overlaps(int k, int clump) const {
    return Exists(k) && clump >= 0 && clump < clumps_.GetCount() && Overlap(latin_[k], clumps_[clump]) > 0;
  }
  // N, or the object after it when N is a space off the next clump.
  int SkipSpaceOff(int n, int clump) const { return !Overlaps(n, clump) && IsSpace(n) && Exists(n + 1) ? n + 1 : n; }

  // Returns the next object to visit.
  int Visit(int k) {
    const int c = AraLatinSync::FirstLink(sync_.latin_to_clumps, k);
    if (sync_.Marked(k) || c < 0) return k + 1;
    // A space lying on a clump's ink cannot be a gap: the other engine saw something there.
    if (IsSpace(k) && Overlaps(k, c)) {
      sync_.MarkObject(k);
      return k + 1;
    }
    const char16_t code = sync_.LatinCode(k);
    if (code == u'$') return k + 1;
    // A digit at the start of a line is judged more mildly: it stays before an unmarked object
    // that ends the line, where a letter would go.
    const bool digit = ChrUIsDigit(code);
    const int p = k - 1, n = k + 1;
    // The first and last objects and clumps lack a neighbour on one side and pass unjudged. The
    // test also covers the accesses to p, n and c + 1 further down, VisitRun's included.
    if (k < 1 || c < 1 || !Exists(n) || c + 1 >= clumps_.GetCount()) return k + 1;
    const CVoteObj& before = latin_[p];
    if (before.EndsLine()) {
      if (sync_.Marked(n) || (!digit && latin_[n].Width() == 0)) {
        sync_.MarkObject(k);
        return k + 1;
      }
      const int next = SkipSpaceOff(n, c + 1);
      if (!sync_.Marked(next) && (digit || !latin_[next].EndsLine())) {
        if (Overlaps(next, c + 1) && IsSpace(next)) sync_.MarkObject(k);
      } else {
        sync_.MarkObject(k);
      }
      return k + 1;
    }
    // At the end of a line only the left side can testify.
    if (latin_[n].EndsLine()) {
      if (sync_.Marked(p) || (IsSpace(p) && Overlaps(p, c - 1))) sync_.MarkObject(k);
      return k + 1;
    }
    const int previous = !Overlaps(p, c - 1) && IsSpace(p) && k >= 2 ? k - 2 : p;
    // The left neighbour must be marked, or be a space over ink; otherwise the letter has support
    // and stays.
    if (!sync_.Marked(previous) && !(Overlaps(previous, c - 1) && IsSpace(previous))) return k + 1;
    // Only the first Latin object of a clump opens a run, so the clump's letters are judged once
    // and together.
    if (AraLatinSync::FirstLink(sync_.clumps_to_latin, c) != k) return k + 1;
    return VisitRun(k, c);
  }

  // The Latin objects on clump c, from k on, between marked or spaced neighbours.
  int VisitRun(int k, int c) {
    const HASH* entries = sync_.clumps_to_latin->Entries();
    // Neighbouring entries hold the start of each clump's links, so their difference is the number
    // of Latin objects on clump c. With 3 links and k at 10, m is 2 and after is 13.
    const int linked = entries[c + 1].first - entries[c].first;
    const int m = std::max(0, std::min(linked - 1, latin_.GetCount() - 2));
    const int after = k + m + 1;
    // A run that reaches the end of the Latin text has nothing after it to judge by, and stays.
    if (!Exists(after)) return after;
    bool drop = false;
    if (sync_.Marked(after) || latin_[after].Width() == 0) {
      drop = true;
    } else {
      const int next = SkipSpaceOff(after, c + 1);
      if (!sync_.Marked(next) && !latin_[next].EndsLine()) {
        // An unmarked neighbour condemns the run in two cases: it is a space over the next clump's
        // ink, or it is a letter off that clump while the run ends left of it, so that the clump
        // has no Latin letter of its own.
        drop = Overlaps(next, c + 1) ? IsSpace(next) : !IsSpace(next) && latin_[k].Right() < clumps_[c + 1].Left();
      } else {
        drop = true;
      }
    }
    if (drop) {
      for (int r = k; r <= k + m; ++r) sync_.MarkObject(r);
    }
    return after;
  }

  AraLatinSync& sync_;
  const CVoteRes& latin_;
  const CVoteRes& clumps_;
};

// Finds runs of Arabic digits, lets each digit's ink and Latin counterpart vote on which script is
// right, and marks the Latin letters under the runs that hold.
class NumberScreen {
 public:
  explicit NumberScreen(AraLatinSync& sync) : sync_(sync), arabic_(sync.arabic) {}

  void Run() {
    for (int k = 0; k < arabic_.GetCount();) {
      if (!IsNumberCode(sync_.ArabicCode(k))) {
        ++k;
        continue;
      }
      int end = k + 1;
      // A comma may continue a number but cannot begin one.
      while (end < arabic_.GetCount() && (IsNumberCode(sync_.ArabicCode(end)) || sync_.ArabicCode(end) == u',')) {
        ++end;
      }
      Judge(k, end);
      // The object at end has just failed the number test, so it can be passed over.
      k = end + 1;
    }
  }

 private:
  static bool IsNumberCode(char16_t code) { return code >= u'\u0660' && code <= u'\u066C'; }
  static bool IsSeparator(char16_t code) { return code >= u'\u066A' && code <= u'\u066C'; }

  // Votes over one run. A digit may vote for neither side, so latin and arabic need not add up to
  // the run's length.
  struct Evidence {
    int latin = 0, arabic = 0, quotes = 0, separators = 0;
    std::u16string latin_codes;
  };

  void Weigh(const CVoteObj& object, const PATCHSHAPE* arabic_set, const PATCHSHAPE* latin_set, Evidence& evidence) {
    ++(sync_.ArabicPatchWins(object, arabic_set, latin_set) ? evidence.arabic : evidence.latin);
  }

  void Collect(int k, Evidence& evidence) {
    const char16_t d = sync_.ArabicCode(k);
    const CVoteObj& a = arabic_[k];
    // Counted before the return below; otherwise a run made up of separators could miss the
    // comparison with its length in Judge.
    if (IsSeparator(d)) ++evidence.separators;
    const int linked = AraLatinSync::FirstLink(sync_.arabic_to_latin, k);
    if (linked >= 0 && sync_.Marked(linked)) return;
    const char16_t x = linked >= 0 ? sync_.LatinCode(linked) : u'~';
    evidence.latin_codes += x;
    const int baseline = a.letter.baseLine, line_height = a.letter.textSize;
    const bool wide_latin = x == u'M' || x == u'W' || x == u'w';
    if ((d == u'\u0660' || d == u'\u066B' || d == u'\u066C') && (x == u'\'' || x == u'"')) {
      // A real quote hangs at the top of the line. With the baseline at 100 and a text size of 30,
      // the bottom must be above 97 and the top at 72 or higher.
      if (a.Bottom() + 3 < baseline && a.Top() <= baseline - line_height + 2) ++evidence.quotes;
      return;
    }
    if (d == u'\u0662' && x == u'F') {
      ++evidence.latin;
    } else if (d == u'\u0668') {
      if (wide_latin) {
        ++evidence.latin;
      } else {
        Weigh(a, patches_digit_eight, patches_latin_a_upper, evidence);
      }
    } else if (d == u'\u066A') {
      ++(sync_.Matches(a, patches_percent) ? evidence.arabic : evidence.latin);
    } else if (wide_latin && (d == u'\u0661' || d == u'\u0667')) {
      ++evidence.latin;
    } else if (wide_latin && d != u'\u0664' && d != u'\u0666') {
      // Nothing: another digit under a wide Latin letter.
    } else if (d == u'\u0667') {
      Weigh(a, patches_digit_seven, patches_latin_nuvy, evidence);
    } else if (d == u'\u0664') {
      Weigh(a, patches_digit_four, patches_latin_cli, evidence);
    } else if (d == u'\u0666') {
      // Any Latin letter over a six speaks for Latin. The ink is compared only when the
      // counterpart is something else or is missing.
      if (ChrUIsAlpha(x)) {
        ++evidence.latin;
      } else {
        Weigh(a, patches_digit_six, patches_latin_one, evidence);
      }
    }
  }

  // k must be a valid index; Judge checks both ends of the text before it asks.
  bool ClosesGap(int k) const {
    const char16_t code = sync_.ArabicCode(k);
    return (code == u' ' && arabic_.GetObjLength(k) == 1) || arabic_[k].EndsLine();
  }

  void Judge(int first, int end) {
    Evidence evidence;
    for (int k = first; k < end; ++k) Collect(k, evidence);
    const int length = end - first;
    // Too little to go by: every vote is Latin, a quote was seen, the run is all separators, or it
    // is very short. Three digits over "rly" are the end of an English word.
    if ((evidence.latin > 0 && evidence.arabic == 0) || evidence.quotes != 0 || evidence.separators == length ||
        length == 1 || (length == 2 && evidence.arabic == 0) ||
        (length == 3 && evidence.latin_codes.find(u"rly") != std::u16string::npos)) {
      return;
    }
    const CVoteObj& f = arabic_[first];
    // The gap that sets a number apart is a quarter of its first digit's height, but at least 5
    // pixels: 10 at height 40, 5 at height 12.
    const int h = std::max(f.Height() / 4, 5);
    const bool open_before = first == 0 || ClosesGap(first - 1) || arabic_[first - 1].Right() <= f.Left() - h;
    bool mark = false;
    if (end >= arabic_.GetCount()) {
      // A run that is free on both sides is accepted without an Arabic vote; one that touches a
      // neighbour needs at least one.
      mark = open_before || evidence.arabic > 0;
    } else if (open_before) {
      mark = ClosesGap(end) || arabic_[end].Left() >= arabic_[end - 1].Right() + h || evidence.arabic > 0;
    } else {
      mark = evidence.arabic > 0;
    }
    if (mark) sync_.MarkArabicRunLatin(first, length, AraLatinSync::kDrop);
  }

  AraLatinSync& sync_;
  const CVoteRes& arabic_;
};

}  // namespace

void ScreenByArabicLookalikes(AraLatinSync& sync) { ArabicLookalikeScreen(sync).Run(); }

void DropIsolatedLatin(AraLatinSync& sync) { IsolatedLatinScreen(sync).Run(); }

// Walks the marked runs and lifts those that look like accidents inside good Latin text. Each run
// is weighed against the unmarked stretches on both sides of it.
void UndropShortRuns(AraLatinSync& sync) {
  const int count = std::ssize(sync.marks);
  constexpr int kWideMargin = 20;
  constexpr int kLongestRestored = 4;
  const auto stops_walk = [&](int k) { return sync.LatinCode(k) == u' ' || sync.latin[k].EndsLine(); };
  int unmarked_before = 0;
  for (int k = 0; k < count;) {
    if (!sync.Marked(k)) {
      ++unmarked_before, ++k;
      continue;
    }
    int end = k;
    while (end < count && sync.Marked(end)) ++end;
    int unmarked_after = 0;
    while (end + unmarked_after < count && !sync.Marked(end + unmarked_after)) ++unmarked_after;
    const auto unmark = [&](int from, int to) {
      for (int i = from; i < to; ++i) {
        // The total drops only for marks that are really lifted, so it stays equal to the number
        // of marked letters.
        if (sync.marks[i] != AraLatinSync::kKeep) --sync.mark_count;
        sync.marks[i] = AraLatinSync::kKeep;
      }
    };
    bool keeps = false;
    for (int i = k; i < end; ++i)
      keeps = keeps || sync.marks[i] == AraLatinSync::kDropBox || sync.LatinCode(i) == kSection;
    const char16_t code = sync.LatinCode(k);
    // A lone "L" or "J" is restored if no letter met on the walk through its word is marked for
    // dropping and the word is long enough.
    if (!keeps && end - k == 1 && (code == u'L' || code == u'J')) {
      bool marked_near = false;
      int back = k - 1;
      for (; back > 0 && !stops_walk(back); --back)
        marked_near = marked_near || sync.marks[back] == AraLatinSync::kDrop;
      int ahead = k + 1;
      for (; ahead < count && !stops_walk(ahead); ++ahead)
        marked_near = marked_near || sync.marks[ahead] == AraLatinSync::kDrop;
      // Both ends are the stops themselves: spaces at 10 and 14 differ by 4 and enclose three
      // letters. The maximum covers a letter at index 0, where back is -1.
      if (!marked_near && ahead - std::max(back, 0) >= 4) {
        unmark(k, end);
        keeps = true;
      }
    }
    if (!keeps) {
      // Up to four marked letters with at least 20 unmarked ones on each side are restored; with
      // 19 on either side they stay marked.
      if (unmarked_before >= kWideMargin && end - k <= kLongestRestored && unmarked_after >= kWideMargin) {
        unmark(k, end);
      } else if (end - k == 1 && code == u' ') {
        unmark(k, end);
      }
    }
    // A restored run still separates the stretches: its letters do not count towards the margin of
    // the next run.
    unmarked_before = 0;
    k = end;
  }
}

// Comes after UndropShortRuns in the order of the passes, so the marks set for numbers are not
// lifted again.
void ScreenArabicNumbers(AraLatinSync& sync) { NumberScreen(sync).Run(); }

void DropTinyArabicMarks(AraLatinSync& sync) {
  constexpr int kNarrow = 6, kLow = 5;
  const HASH* entries = sync.arabic_to_latin->Entries();
  // Goes backwards because deleting a letter shifts those after it; the lower indexes still agree
  // between the vote result and the letters.
  for (int k = sync.arabic.GetCount() - 1; k >= 0; --k) {
    const CVoteObj& object = sync.arabic[k];
    // Either measure is enough: a rejected blot 5 wide and 30 high qualifies, and so does one 30
    // wide and 5 high.
    if (!(object.Width() < kNarrow || object.Height() <= kLow) || sync.ArabicCode(k) != CODE_REJECTED) continue;
    const int linked = AraLatinSync::FirstLink(sync.arabic_to_latin, k);
    // Goes only when the Latin reading has nothing there or just a space; a blot facing a real
    // Latin letter stays.
    if ((entries[k].flags & kNoPartner) || (linked >= 0 && sync.LatinCode(linked) == u' ')) {
      if (k < sync.arabic_letters.Count()) sync.arabic_letters.DeleteLetter(k);
    }
  }
}

void DropJunkSegments(CLetterCont& latin) {
  constexpr std::u16string_view kJunk = u"IJijLl_\u2022";
  const auto junk = [&](const LETTER& letter) {
    return IsSpace(letter) || In(kJunk, letter.code) || ChrUIsPunct(letter.code);
  };
  std::vector<int> doomed;
  int start = 0;
  for (int i = 0; i < latin.Count(); ++i) {
    // A junk letter of zero width closes a segment. What follows the last of them forms no segment
    // and is left alone.
    if (!(junk(latin[i]) && latin[i].width == 0)) continue;
    bool all_junk = true;
    for (int j = start; j <= i; ++j) all_junk = all_junk && junk(latin[j]);
    if (all_junk) {
      for (int j = start; j <= i; ++j) doomed.push_back(j);
    } else if (start == 0 || EndsLine(latin[start - 1])) {
      for (int j = start; j <= i && IsSpace(latin[j]); ++j) doomed.push_back(j);
    }
    start = i + 1;
  }
  // The indexes were gathered in rising order, so deleting from the back keeps the remaining ones
  // valid.
  for (auto index = doomed.rbegin(); index != doomed.rend(); ++index) latin.DeleteLetter(*index);
}

}  // namespace velmora

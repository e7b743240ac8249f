#include "engine/arabic/letter_fixes.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/arabic/display_order.h"
#include "engine/arabic/letter_shapes.h"
#include "engine/arabic/number_fixes.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "imaging/patches/patch_bank.h"
#include "page/letters/letter.h"
#include "support/unicode.h"

namespace velmora {
namespace {

// The letters that the rules name.
constexpr char16_t kComma = u'\u060C', kSemicolon = u'\u061B', kQuestion = u'\u061F';
constexpr char16_t kWawHamza = u'\u0624';
constexpr char16_t kYehHamza = u'\u0626', kAlef = u'\u0627', kBeh = u'\u0628';
constexpr char16_t kTeh = u'\u062A', kTheh = u'\u062B', kHah = u'\u062D', kKhah = u'\u062E';
constexpr char16_t kDal = u'\u062F', kThal = u'\u0630', kReh = u'\u0631', kZain = u'\u0632', kSeen = u'\u0633';
constexpr char16_t kSheen = u'\u0634', kSad = u'\u0635', kDad = u'\u0636', kTah = u'\u0637', kZah = u'\u0638';
constexpr char16_t kAin = u'\u0639', kGhain = u'\u063A', kFeh = u'\u0641', kQaf = u'\u0642', kKaf = u'\u0643';
constexpr char16_t kLam = u'\u0644', kMeem = u'\u0645', kNoon = u'\u0646', kHeh = u'\u0647', kWaw = u'\u0648';
constexpr char16_t kAlefMaksura = u'\u0649', kYeh = u'\u064A', kFathatan = u'\u064B';
constexpr char16_t kZero = u'\u0660', kThree = u'\u0663';
constexpr char16_t kSeven = u'\u0667', kEight = u'\u0668', kNine = u'\u0669';
constexpr char16_t kDecimal = u'\u066B';
constexpr char16_t kDoubleQuote = u'"';

bool In(std::u16string_view set, char16_t code) { return set.find(code) != std::u16string_view::npos; }

class LetterFixer {
 public:
  explicit LetterFixer(AraFixContext& context) : context_(context), letters_(context.letters) {}

  void Run() {
    TurnMirroredDigitRuns(context_);
    if (letters_.Count() >= 2) {
      for (int i = letters_.Count() - 1; i >= 1; --i) {
        i = std::min(i, letters_.Count() - 1);
        if (i < 1) break;
        if (IsSpace(At(i))) continue;
        FixLetter(i);
      }
    }
    FixArabicNumbers(context_);
  }

 private:
  LETTER& At(int index) { return letters_[index]; }
  char16_t Code(int index) const { return context_.Code(index); }
  bool Exists(int index) const { return context_.Exists(index); }
  RECT UnionOf(std::initializer_list<int> indexes) {
    RECT box = Box(At(*indexes.begin()));
    for (const int index : indexes) box = Union(box, Box(At(index)));
    return box;
  }
  void Widen(int index, const RECT& box) { SetBox(At(index), Union(Box(At(index)), box)); }
  void SetBoxOf(int index, const RECT& box) { SetBox(At(index), box); }
  PATCHANSWER Classify(const RECT& box, const PATCHSHAPE* set) {
    PATCHANSWER answer;
    ClassifyRect(context_.image, box, set, answer);
    return answer;
  }
  uint16_t Distance(const RECT& box, const PATCHSHAPE* set) { return PatchDistance(context_.image, box, set); }
  uint16_t OwnDistance(int index, const PATCHSHAPE* set) { return Distance(Box(At(index)), set); }
  bool OwnMatch(int index, const PATCHSHAPE* set) { return OwnDistance(index, set) < kNoPatchDistance; }
  void Delete(int index) { letters_.DeleteLetter(index); }
  // A copy of the letter with another code, before it (the letter moves up one) or after it.
  void InsertBefore(int index, char16_t code) {
    LETTER copy = At(index);
    copy.code = code;
    letters_.InsertLetter(index, copy);
  }
  void InsertAfter(int index, char16_t code) {
    LETTER copy = At(index);
    copy.code = code;
    letters_.InsertLetter(index + 1, copy);
  }

  void FixLetter(int i) {
    using Rule = bool (LetterFixer::*)(int);
    static constexpr Rule kRules[] = {
        &LetterFixer::BracketOrAlef,
        &LetterFixer::LamAlefOrKaf,
        &LetterFixer::TwoLetterShape,
        &LetterFixer::MergeByShape,
        &LetterFixer::ThehIntoSheen,
        &LetterFixer::RebuildSeen,
        &LetterFixer::FehWithYeh,
        &LetterFixer::TahFromPieces,
        &LetterFixer::KhahOrYehHamza,
        &LetterFixer::BehOrYehWithQaf,
        &LetterFixer::FehFromComma,
        &LetterFixer::ShortLamIsDal,
        &LetterFixer::SeenPair,
        &LetterFixer::BehBeforeReh,
        &LetterFixer::Quotes,
        &LetterFixer::OwnShape,
        &LetterFixer::TehWaw,
        &LetterFixer::FehWaw,
        &LetterFixer::LookAlikesByDistance,
        &LetterFixer::KafPieces,
    };
    for (const Rule rule : kRules) {
      if ((this->*rule)(i)) return;
    }
    if (Code(i) == kSemicolon && joins_both_sides(context_, i)) {
      At(i).code = kYeh;
      return;
    }
    if (!SevenFromPieces(i)) BoxCharacter(i);
  }

  // Rule 1 of the chain: brackets and a "1" or alef that hangs below the line.
  bool BracketOrAlef(int i) {
    const LETTER& letter = At(i);
    if (!In(u"!()1\u0627", letter.code)) return false;
    if (Exists(i + 1) && Code(i + 1) == kFathatan) return true;
    if (letter.code == kAlef && BetweenLettersOfOneWord(i)) return false;
    if (Bottom(letter) <= letter.baseLine + letter.height / 4) return false;
    const PATCHANSWER answer = Classify(Box(letter), patches_brackets);
    if (!answer.Matched()) return false;
    // The patches answer the bracket that the page shows; a right-to-left line holds the one that it means, which
    // shows mirrored.
    const char16_t shown = answer.First();
    At(i).code = InRightToLeftLine(i) ? static_cast<char16_t>(mirror_uni(shown)) : shown;
    return true;
  }

  // A bracket stands at the edge of a word, beside a space or a stop; an alef with an Arabic letter on both sides is
  // a letter of the word, whose stroke some faces draw down below the line after a joined letter (as in "الزيارة").
  bool BetweenLettersOfOneWord(int i) {
    if (!Exists(i - 1) || !Exists(i + 1) || EndsLine(At(i - 1)) || EndsLine(At(i))) return false;
    return IsArabicLetterCode(Code(i - 1)) && IsArabicLetterCode(Code(i + 1));
  }

  bool InRightToLeftLine(int i) {
    int first = i;
    while (first > 0 && !EndsLine(At(first - 1))) --first;
    for (int j = first; j < letters_.Count(); ++j) {
      if (IsRightToLeftCode(At(j).code)) return true;
      if (EndsLine(At(j))) break;
    }
    return false;
  }

  bool LamAlefOrKaf(int i) {
    const char16_t c = Code(i);
    if (c != kLam && c != kAlef) return false;
    const int p = i - 1, q = i - 2;
    if (i >= 2) {
      const PATCHSHAPE* set = nullptr;
      if (Code(p) == kLam && In(u"\u0622\u0623\u0627", Code(q)) && SameBox(At(p), At(q))) {
        set = patches_lam_alef;
      } else if (In(u"\u0622\u0623\u0627", Code(p)) && (Code(q) == kAlef || Code(q) == kComma) &&
                 SameBox(At(i), At(p))) {
        set = patches_kaf;
      }
      if (set) {
        const RECT box = UnionOf({i, p, q});
        const PATCHANSWER answer = Classify(box, set);
        if (answer.Matched()) {
          SetBoxOf(p, box), SetBoxOf(q, box);
          At(p).code = answer.First();
          At(q).code = answer.Second();
          Delete(i);
          return true;
        }
      }
    }
    if (Code(p) == kAlefMaksura) return false;
    const LETTER& letter = At(i);
    if (Bottom(letter) > letter.baseLine + letter.height * 15 / 100) {
      const uint16_t to_maksura = OwnDistance(i, patches_lam_alef_maksura);
      if (to_maksura < kNoPatchDistance && to_maksura < OwnDistance(i, patches_lam_b)) {
        InsertBefore(i, kAlefMaksura);
        return true;
      }
    }
    if (In(u"\u0623\u0625\u062F\u0630\u0643\u0644\u0661)", Code(p))) {
      const RECT box = UnionOf({i, p});
      const PATCHANSWER answer = Classify(box, patches_lam_alef);
      if (answer.Matched()) {
        SetBoxOf(i, box), SetBoxOf(p, box);
        At(i).code = answer.First();
        At(p).code = answer.Second();
        return true;
      }
    }
    return false;
  }

  // A letter that the module read as one where the shape is two.
  bool TwoLetterShape(int i) {
    const char16_t c = Code(i);
    if (!In(u"\u0644\u0626\u060C\u0625\u0627\u0629\u063A\u0646\u0628\u0632\u0634\u0636", c)) return false;
    const LETTER& letter = At(i);
    const int p = i - 1;
    const PATCHSHAPE* set = nullptr;
    if (c == kLam) {
      if (i >= 2 && Code(p) == kAlefMaksura) return true;
      set = patches_lam_alef_maksura;
    }
    if (c == kYehHamza) set = patches_lam_alef_maksura;
    if (In(u"\u060C\u0625\u0627\u0629", c) && letter.width > letter.height / 4) set = patches_meem_lam;
    bool skip_hah_and_teh_reh = false, skip_lam_teh_reh = false;
    if (c == kGhain && letter.width < letter.height / 2) set = patches_meem_lam_one, skip_hah_and_teh_reh = true;
    if (!skip_hah_and_teh_reh && (c == kNoon || c == kBeh)) set = patches_hah_lam;
    if (!skip_hah_and_teh_reh && (c == kZain || c == kSheen)) set = patches_teh_reh, skip_lam_teh_reh = true;
    if (!skip_lam_teh_reh && c == kLam && i >= 1 && Code(p) == kAlef && letter.left == At(p).left) {
      set = patches_teh_reh;
    }
    if (c == kDad) set = patches_ain_noon;
    PATCHANSWER answer;
    // A box that reaches the top of a taller neighbour in its piece holds that neighbour's ink: classified whole, it
    // can look like two letters where the page shows one.
    if (set && SharesTopInItsPiece(i)) set = nullptr;
    if (set && (answer = Classify(Box(letter), set)).Matched()) {
      const char16_t lo = answer.First(), hi = answer.Second();
      if (In(u"\u062C\u062D\u062E\u0645", lo)) {
        At(i).code = hi;
        InsertBefore(i, lo);
        return true;
      }
      if (c == kLam && i >= 2) {
        const uint16_t to_lam = OwnDistance(i, patches_lam_b);
        if (to_lam < kNoPatchDistance && to_lam <= answer.distance[0]) return true;
        if (Code(p) == kAlef) {
          At(i).code = lo, At(p).code = hi;
          return true;
        }
      } else if (c == kLam && i == 1 && Code(p) == kAlef) {
        At(i).code = lo, At(p).code = hi;
        return true;
      }
      At(i).code = lo;
      InsertBefore(i, hi);
      return true;
    }
    if (c == kLam && Code(p) == kMeem && letter.left == At(p).left) {
      const PATCHANSWER own = Classify(Box(letter), patches_hah_lam);
      if (own.Matched() && own.Second() == kLam) {
        At(p).code = own.First();
        return true;
      }
    }
    return false;
  }

  // A letter that belongs to its neighbour.
  bool MergeByShape(int i) {
    const char16_t c = Code(i);
    if (c == kBeh && Exists(i + 1) &&
        In(u"\u061F\u0621\u0643"
           u"6",
           Code(i + 1))) {
      const RECT box = UnionOf({i, i + 1});
      const PATCHANSWER answer = Classify(box, patches_yeh);
      if (answer.Matched()) {
        SetBoxOf(i, box);
        At(i).code = answer.First();
        Delete(i + 1);
        return true;
      }
      return false;
    }
    const int p = i - 1;
    const char16_t before = Code(p);
    const LETTER& letter = At(i);
    const PATCHSHAPE* set = nullptr;
    if (c == kSemicolon && before == kAlef && Right(At(p)) >= letter.left && Right(At(p)) < Right(letter)) {
      set = patches_yeh;
    } else if ((c == kNoon && (before == kNoon || before == kAlefMaksura)) || c == kFeh ||
               (c == kKhah && before == kLam)) {
      set = patches_dad;
    } else if (In(u"\u062D\u0660\u0661-", c) && In(u"\u0627\u0660\u0661-", before)) {
      set = patches_dal;
    } else if (c == kMeem || c == kAin) {
      set = patches_sad;
    } else if (In(u"4\u062B\u062F\u0644", c) && (before == kAlef || before == kComma)) {
      set = patches_kaf;
    } else if (c == kNine && before == kComma) {
      set = patches_qaf_one;
    }
    if (!set) return false;
    const RECT box = UnionOf({p, i});
    const PATCHANSWER answer = Classify(box, set);
    if (!answer.Matched()) return false;
    SetBoxOf(p, box);
    At(p).code = answer.First();
    Delete(i);
    return true;
  }

  // The dots of a sheen read as a theh above its teeth.
  bool ThehIntoSheen(int i) {
    if (Code(i) != kTheh || !Exists(i + 1)) return false;
    const int p = i - 1, n = i + 1;
    if (Code(p) == kHeh && Code(n) == kLam && Code(n + 1) == kAlef) {
      At(i).code = kLam;
      return true;
    }
    const int third = At(i).top + At(i).height / 3;
    if (third > At(n).top || !In(u"\u060C\u0627\u0644\u0668", Code(n)) || third > At(p).top) return false;
    if (In(u"\u0627\u0639\u0644\u0645\u0647\u0660\u0668\u060C", Code(p))) {
      Widen(n, UnionOf({p, i, n}));
      At(n).code = kSheen;
      Delete(i);
      Delete(p);
      return true;
    }
    if (Code(p) == kReh) {
      Widen(n, UnionOf({i, n}));
      if (i + 3 < letters_.Count()) {
        const RECT box = UnionOf({p, i, n});
        Widen(n, box), Widen(p, box);
        At(n).code = kSheen;
      }
      Delete(i);
      return true;
    }
    return false;
  }

  // A seen that the module read as its teeth.
  bool RebuildSeen(int i) {
    const char16_t c = Code(i);
    if (!In(u"\u0627\u0644\u0645\u0660\u0663\u060C:", c) || i < 2) return false;
    const int p = i - 1, q = i - 2;
    const LETTER &letter = At(i), &before = At(p), &twice = At(q);
    if (letter.left == before.left || before.left == twice.left) return false;
    const char16_t x = Code(p), y = Code(q);
    if (c == kAlef && x == kLam && y == kLam) return false;
    if (c == kMeem) {
      if (Exists(i + 1) && At(i + 1).left == letter.left) return false;
      if (has_counter_band(context_, i)) {
        if (x == kComma && MatchesUnion({i, p}, patches_sad)) {
          Widen(i, Box(At(p)));
          At(i).code = kSad;
          Delete(p);
          return true;
        }
        return false;
      }
    }
    if (before.height + std::max(letter.height / 10, 5) < letter.height) return false;
    if (x == kMeem && has_counter_band(context_, p)) return false;
    if (y == kMeem && has_counter_band(context_, q)) {
      if (c != kMeem || has_counter_band(context_, i)) return false;
    } else if (c == kAlef && x == kAlef && y == kAlef) {
      const PATCHANSWER answer = Classify(UnionOf({i, p, q}), patches_alef_alef);
      if (answer.Matched() && answer.First() == kAlef && answer.Second() == kAlef) return false;
    }
    // A flat dal beside a meem is the tail of a seen only where the two together show a seen's shape: a face of wide,
    // flat letters sets the meem and dal of المدير so.
    if (c == kMeem && x == kDal && before.height * 3 / 2 < before.width) {
      if (!MatchesUnion({i, p}, patches_seen)) return false;
      Widen(i, Box(At(p)));
      At(i).code = kSeen;
      Delete(p);
      return true;
    }
    const bool pair = (c == kMeem && (x == kLam || x == kComma)) || (c == kThree && x == kAlef);
    constexpr std::u16string_view kTeeth = u"\u060C\u0627\u0644\u0645";
    const bool lam_comma_lam = c == kLam && x == kComma && y == kLam;
    const bool long_word =
        i >= 4 && In(u"\u0627\u0644\u0645", c) && In(kTeeth, x) && In(u"-\u0645\u062F", y) && Code(i - 3) == kHah;
    const bool evidence =
        pair || (In(kTeeth, x) && In(kTeeth, y)) || ((x == kLam || c == kAlef) && y == kReh) ||
        (c == kComma && (x == kZero || x == kComma) && In(u"\u060C\u0649\u0660", y)) || lam_comma_lam ||
        (c == kAlef &&
         ((x == kComma && (y == kEight || y == kHeh)) || (x == kLam && y == kZero) || (x == kMeem && y == kHeh))) ||
        long_word;
    if (!evidence) return false;
    const int third = letter.height / 3;
    if (std::abs(letter.top - before.top) <= third) {
      if (!(std::abs(letter.top - twice.top) <= third || pair || lam_comma_lam)) return false;
    } else if (!(pair || lam_comma_lam)) {
      return false;
    }
    const PATCHSHAPE* seen = long_word ? patches_seen_two : patches_seen;
    // The module gives the joined letters of one piece boxes that share their top, so the alignment above holds for
    // a correct article before meem or reh as well: only the merged shape tells a seen from its teeth.
    if (pair && !MatchesUnion({i, p}, seen)) return false;
    if (!pair && !MatchesUnion({i, p, q}, seen)) return false;
    const RECT all = UnionOf({i, p, q});
    Widen(i, Box(At(p)));
    At(i).code = kSeen;
    if (y == kReh) {
      if (i + 2 < letters_.Count()) Widen(i, all), Widen(q, all);
      Delete(p);
    } else if (!pair) {
      Widen(i, all);
      Delete(p);
      Delete(q);
    } else {
      Delete(p);
    }
    return true;
  }

  bool MatchesUnion(std::initializer_list<int> indexes, const PATCHSHAPE* set) {
    return Classify(UnionOf(indexes), set).Matched();
  }

  bool FehWithYeh(int i) {
    const char16_t c = Code(i);
    if ((c != kNoon && c != kFeh) || i < 2 || !Exists(i + 1) || Code(i - 1) != kYeh || At(i).left != At(i - 1).left) {
      return false;
    }
    const LETTER& letter = At(i);
    if (letter.height < letter.width * 3 / 2) return false;
    const int p = i - 1, q = i - 2, n = i + 1;
    const bool q_touches = !IsSpace(At(q)) && Right(At(q)) >= letter.left;
    const bool n_taken = !IsSpace(At(n)) && At(n).left >= letter.left && Right(letter) >= At(n).left;
    if (!q_touches && !n_taken) return false;
    RECT box = Box(letter);
    if (n_taken) box = Union(box, Box(At(n)));
    if (q_touches) box = Union(box, Box(At(q)));
    if (!Classify(box, patches_feh_yeh).Matched()) return false;
    Widen(i, box);
    Widen(p, Box(At(i)));
    At(i).code = kFeh;
    if (n_taken) {
      if (!q_touches && Exists(n + 1) && At(n + 1).left == At(n).left) Delete(n + 1);
      Delete(n);
    }
    if (q_touches) Delete(q);
    return true;
  }

  // A tah or a zah read in two pieces, its stem as a lam or an alef, its body as a feh, a meem or an ain, or as the
  // letter itself. Beside any other letter the stem is a letter of its own: a heh joined to a lam looks like a tah in a
  // Kufi face, and taking the two for one would lose the lam.
  bool TahFromPieces(int i) {
    constexpr std::u16string_view kBodies = u"\u0641\u0645\u0639\u0637\u0638";
    const int p = i - 1;
    if (!In(kBodies, Code(i)) || !In(u"!\u0644\u0627", Code(p)) || Right(At(p)) < At(i).left) return false;
    // The stem of a tah is its narrow part; a final lam joined to the letter before it runs its bowl under that
    // letter, and its box is the wider of the two.
    if (At(p).width >= At(i).width) return false;
    const RECT box = UnionOf({p, i});
    const uint16_t to_tah = Distance(box, patches_tah);
    if (to_tah == kNoPatchDistance || to_tah >= Distance(box, patches_meem_lam)) return false;
    SetBoxOf(i, Union(Box(At(i)), box));
    const char16_t c = Code(i);
    At(i).code = c == kFeh ? kZah : (c == kMeem || c == kAin) ? kTah : c;
    Delete(p);
    return true;
  }

  bool KhahOrYehHamza(int i) {
    const char16_t c = Code(i);
    if (c == kGhain) {
      const uint16_t to_khah = OwnDistance(i, patches_khah);
      if (to_khah == kNoPatchDistance) return false;
      if (!(OwnDistance(i, patches_ghain) < to_khah)) At(i).code = kKhah;
      return true;
    }
    if (c != kTheh) return false;
    if (OwnMatch(i, patches_teh)) {
      At(i).code = kTeh;
      return true;
    }
    const uint16_t to_yeh_hamza = OwnDistance(i, patches_yeh_hamza);
    if (to_yeh_hamza == kNoPatchDistance) return false;
    if (!(OwnDistance(i, patches_theh) < to_yeh_hamza)) At(i).code = kYehHamza;
    return true;
  }

  bool BehOrYehWithQaf(int i) {
    if (Code(i) != kYeh || Code(i - 1) != kNoon || At(i).left != At(i - 1).left) return false;
    const RECT box = UnionOf({i - 1, i});
    const uint16_t beh_qaf = Distance(box, patches_beh_qaf), yeh_qaf = Distance(box, patches_yeh_qaf);
    if (beh_qaf < kNoPatchDistance && beh_qaf < yeh_qaf) {
      At(i).code = kBeh, At(i - 1).code = kQaf;
      return true;
    }
    if (yeh_qaf < kNoPatchDistance) {
      At(i - 1).code = kQaf;
      return true;
    }
    return false;
  }

  bool FehFromComma(int i) {
    if (Code(i) != kNoon || Code(i - 1) != kComma) return false;
    if (At(i).left - Right(At(i - 1)) < At(i).width) return false;
    const RECT box = UnionOf({i - 1, i});
    if (!Classify(box, patches_feh_one).Matched()) return false;
    Widen(i, box);
    At(i).code = kFeh;
    Delete(i - 1);
    return true;
  }

  bool ShortLamIsDal(int i) {
    const LETTER& letter = At(i);
    if (letter.code != kLam || letter.height >= letter.textSize * 8 / 10) return false;
    if (Code(i - 1) == kComma && MatchesUnion({i - 1, i}, patches_dal)) {
      Widen(i, Box(At(i - 1)));
      At(i).code = kDal;
      Delete(i - 1);
      return true;
    }
    if (!OwnMatch(i, patches_dal)) return false;
    At(i).code = kDal;
    return true;
  }

  bool SeenPair(int i) {
    if (Code(i) != kSheen || !Exists(i + 1) || (Code(i - 1) != kMeem && Code(i - 1) != kHeh)) return false;
    const RECT box = UnionOf({i - 1, i});
    const uint16_t teh_seen = Distance(box, patches_teh_seen), noon_seen = Distance(box, patches_noon_seen);
    char16_t code = 0;
    if (teh_seen < kNoPatchDistance && teh_seen < noon_seen) {
      code = kTeh;
    } else if (noon_seen < teh_seen) {
      code = kNoon;
    } else {
      return false;
    }
    SetBoxOf(i, box), SetBoxOf(i - 1, box);
    At(i).code = code, At(i - 1).code = kSeen;
    return true;
  }

  bool BehBeforeReh(int i) {
    if (Code(i) != kYeh || Code(i + 1) != kReh) return false;
    const RECT box = UnionOf({i, i + 1});
    if (!Classify(box, patches_reh_beh).Matched()) return false;
    SetBoxOf(i, box), SetBoxOf(i + 1, box);
    At(i).code = kBeh;
    return true;
  }

  bool Quotes(int i) {
    if (!Exists(i + 1)) return false;
    const auto above_baseline = [&](int a, int b) {
      return Bottom(At(a)) + 5 < At(a).baseLine && Bottom(At(b)) + 5 < At(b).baseLine;
    };
    const auto same_size = [&](int a, int b) {
      return std::abs(At(a).height - At(b).height) <= 2 && std::abs(At(a).top - At(b).top) <= 2;
    };
    int partner = -1;
    if (Code(i) == kAlef && Code(i + 1) == kAlef && above_baseline(i, i + 1)) {
      partner = i + 1;
    } else if (Code(i) == kDecimal) {
      const int p = i - 1, n = i + 1;
      if (Code(p) == kAlef) {
        partner = same_size(i, p) ? p : -1;
      } else if (Code(n) == kDecimal) {
        partner = above_baseline(i, n) ? n : -1;
      } else if (Code(n) == kAlef) {
        partner = same_size(i, n) ? n : -1;
      } else if (Code(p) == kDecimal) {
        partner = above_baseline(i, p) ? p : -1;
      }
    }
    if (partner < 0) return false;
    Widen(i, Box(At(partner)));
    At(i).code = kDoubleQuote;
    Delete(partner);
    return true;
  }

  // The letter's own shape against the sets of its look-alikes.
  bool OwnShape(int i) {
    const char16_t c = Code(i);
    if (c == kTheh) {
      if (OwnMatch(i, patches_noon)) return At(i).code = kNoon, true;
      if (OwnMatch(i, patches_teh)) return At(i).code = kTeh, true;
    } else if (c == kMeem || c == kAin) {
      if (OwnMatch(i, patches_sad)) return At(i).code = kSad, true;
    } else if (c == kTah) {
      if (OwnDistance(i, patches_dad) < OwnDistance(i, patches_tah)) At(i).code = kDad;
      return true;
    } else if (c == kThal) {
      const PATCHANSWER answer = Classify(Box(At(i)), patches_teh_thal);
      if (answer.Matched()) At(i).code = answer.First();
    } else if (c == kQuestion) {
      const PATCHANSWER answer = Classify(Box(At(i)), patches_digit_nine);
      if (answer.Matched()) At(i).code = answer.First();
    }
    if (Code(i) == kGhain) {
      const PATCHANSWER answer = Classify(Box(At(i)), patches_digit_four);
      if (answer.Matched()) At(i).code = answer.First();
    }
    return RehWawDalZain(i);
  }

  // Whether the letter's box overlaps that of a letter beside it and starts on the same row: the recogniser gives the
  // joined letters of one piece boxes that share their top, so such a box reaches as high as the tallest letter of the
  // piece and holds its ink, whatever the letter's own height.
  bool SharesTopInItsPiece(int i) {
    const LETTER& letter = At(i);
    for (const int beside : {i - 1, i + 1}) {
      if (!Exists(beside) || IsSpace(At(beside)) || At(beside).top != letter.top) continue;
      if (std::min(Right(letter), Right(At(beside))) > std::max(letter.left, At(beside).left)) return true;
    }
    return false;
  }

  // Whether half the letter's box or more is shared with the box of the letter beside it, or half the box of that
  // letter lies within the letter's own. The recogniser's boxes of joined letters are estimates, and such a box may
  // hold the neighbour's ink rather than the letter's own: a waw's box that holds the dal before it, whose own box is a
  // sliver of its stroke, would make a second dal of the waw.
  bool SharesItsBox(int i) {
    const LETTER& letter = At(i);
    for (const int beside : {i - 1, i + 1}) {
      if (beside < 0 || beside >= letters_.Count() || IsSpace(At(beside))) continue;
      const int shared = std::min(Right(letter), Right(At(beside))) - std::max(letter.left, At(beside).left);
      if (2 * shared >= letter.width || (shared > 0 && 2 * shared >= At(beside).width)) return true;
    }
    return false;
  }

  // Reh, waw, dal and zain among themselves; a reh with a dot of its own above is a zain and no reh. These four differ
  // in little but their shape, so a letter whose box may hold its neighbour's ink keeps the recogniser's reading, and
  // a zain or a waw with hamza whose mark stands apart above its body keeps it too: the shapes of reh and waw, closer
  // to the body of a zain in some faces than those of the zain, took the dot of "جهاز" and "فاز" away.
  bool RehWawDalZain(int i) {
    const char16_t c = Code(i);
    if (!In(u"\u0624\u062F\u0630\u0631\u0632\u0648", c) || SharesItsBox(i)) return false;
    if ((c == kZain || c == kWawHamza) && HasMarkApartAbove(i)) return false;
    const RECT box = Box(At(i));
    const PATCHANSWER reh = Classify(box, patches_reh), reh_waw = Classify(box, patches_reh_waw_b);
    const PATCHANSWER zain = Classify(box, patches_zain);
    uint16_t dr = reh.distance[0];
    const uint16_t drw = reh_waw.distance[0], dz = zain.distance[0];
    if (reh.First() == kReh && HasDotAbove(i)) dr = kNoPatchDistance;
    char16_t code = c;
    if (c != kZain && c != kWawHamza) {
      const PATCHANSWER dal = Classify(box, patches_dal);
      const uint16_t dd = dal.distance[0];
      if (dd < drw && dd < dr) {
        code = dal.First();
      } else if (dr < drw && dr < dd) {
        code = kReh;
      } else if (drw < dr && drw < dd) {
        code = reh_waw.First();
      }
    } else if (dz < drw && dz < dr) {
      code = zain.First();
    } else if (dr < drw && dr < dz) {
      code = kReh;
    } else if (drw < dr && drw < dz) {
      code = reh_waw.First();
    }
    if (code == c) return false;
    At(i).code = code;
    return true;
  }

  // Over the upper half of the letter: rows of ink, a row of white under them and ink again, the letter's body under
  // a dot or a hamza of its own.
  bool HasMarkApartAbove(int i) {
    const LETTER& letter = At(i);
    RowRunFinder finder(context_.image);
    bool had_ink = false, had_white_under_ink = false;
    for (int y = letter.top; y < letter.top + letter.height / 2; ++y) {
      const bool ink = !finder.Runs(y, letter.left, Right(letter), 1).empty();
      if (ink && had_white_under_ink) return true;
      had_white_under_ink = had_white_under_ink || (had_ink && !ink);
      had_ink = had_ink || ink;
    }
    return false;
  }

  // Over the top third of the letter: a row of two runs below a row of one run that reached over both of them.
  bool HasDotAbove(int i) {
    const LETTER& letter = At(i);
    RowRunFinder finder(context_.image);
    bool had_single = false;
    PixelRun single{};
    for (int y = letter.top; y < letter.top + letter.height / 3; ++y) {
      const auto runs = finder.Runs(y, letter.left, Right(letter), 3);
      if (runs.empty() || runs.size() > 2) break;
      if (runs.size() == 1) {
        had_single = true, single = runs[0];
      } else if (had_single && single.start < runs[0].end && single.end > runs[1].start) {
        return true;
      }
    }
    return false;
  }

  // A wide letter that is a waw with a teh or a feh before it.
  bool LetterAndWaw(int i, std::u16string_view codes, const PATCHSHAPE* set, char16_t letter_before_waw) {
    const LETTER& letter = At(i);
    if (letter.width <= letter.height / 2 || !In(codes, letter.code) || !OwnMatch(i, set)) return false;
    At(i).code = kWaw;
    InsertAfter(i, letter_before_waw);
    return true;
  }
  bool TehWaw(int i) { return LetterAndWaw(i, u"\u0623\u0624\u062E\u0634\u0641", patches_teh_waw, kTeh); }
  bool FehWaw(int i) { return LetterAndWaw(i, u"\u0623\u0624\u0632\u0634\u0646", patches_feh_waw, kFeh); }

  bool LookAlikesByDistance(int i) {
    const char16_t c = Code(i);
    if (!In(u"\u062A\u0630\u0631\u0641\u0646", c)) return false;
    if (c == kNoon || c == kTeh) {
      const uint16_t df = OwnDistance(i, patches_feh);
      if (df < kNoPatchDistance) {
        const uint16_t dn = OwnDistance(i, patches_noon), dq = OwnDistance(i, patches_qaf);
        if (df < dn && df < dq) return At(i).code = kFeh, true;
        if (dq < df && dq < dn) return At(i).code = kQaf, true;
      }
    }
    if ((c == kThal || c == kReh) && !SharesItsBox(i)) {
      const uint16_t drw = OwnDistance(i, patches_reh_waw_b);
      if (drw < kNoPatchDistance && drw < OwnDistance(i, patches_reh)) At(i).code = kWaw;
      if (Code(i) == kReh && OwnMatch(i, patches_comma)) At(i).code = u',';
      return Code(i) != c;
    }
    if (c == kFeh) {
      const uint16_t dn = OwnDistance(i, patches_noon);
      if (dn < kNoPatchDistance && dn < OwnDistance(i, patches_feh)) return At(i).code = kNoon, true;
    }
    if (Code(i) == kTeh) {
      const uint16_t dq = OwnDistance(i, patches_qaf);
      if (dq < kNoPatchDistance && dq < OwnDistance(i, patches_teh)) return At(i).code = kQaf, true;
    }
    return false;
  }

  bool KafPieces(int i) {
    const char16_t c = Code(i);
    if (c == kKaf) {
      if (!OwnMatch(i, patches_reh_waw)) return false;
      At(i).code = kWaw;
      InsertAfter(i, kReh);
      return true;
    }
    if (c != kNine && c != kHeh) return false;
    const int p = i - 1;
    if (At(i).top >= At(p).top || (Code(p) != kAlef && Code(p) != kComma)) return false;
    const RECT box = UnionOf({p, i});
    const PATCHANSWER answer = Classify(box, patches_kaf);
    if (!answer.Matched()) return false;
    Widen(i, box);
    At(i).code = answer.First();
    Delete(p);
    return true;
  }

  bool SevenFromPieces(int i) {
    if (!Exists(i + 1) || !In(u"\u0623\u0625\u0627\u0661", Code(i)) || !In(u"\u0626/", Code(i + 1))) return false;
    const RECT box = UnionOf({i, i + 1});
    if (!Classify(box, patches_digit_seven).Matched()) return false;
    Widen(i, box);
    At(i).code = kSeven;
    Delete(i + 1);
    return true;
  }

  bool BoxCharacter(int i) {
    const LETTER& letter = At(i);
    if (!In(u"\u0644\u0648\u0665"
            u"7\"",
            letter.code) ||
        letter.height * 3 / 4 > letter.width)
      return false;
    const PATCHANSWER answer = Classify(Box(letter), patches_box);
    if (!answer.Matched()) return false;
    At(i).code = answer.First();
    if (At(i - 1).left == At(i).left && At(i - 1).width == At(i).width) Delete(i - 1);
    return true;
  }

  AraFixContext& context_;
  CLetterCont& letters_;
};

}  // namespace

RECERR FixArabicLetters(AraFixContext& context) {
  LetterFixer(context).Run();
  return REC_OK;
}

}  // namespace velmora

// The finishing of a merge result: spaces between words, the write-back into letters, and the passes that tidy the
// merged letters line by line.
#include <velmora/characters.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "recognition/pdfmerge/merge_steps.h"
#include "recognition/pdfmerge/word_tools.h"
#include "support/error.h"
#include "support/text.h"
#include "text/characters/classify.h"
#include "vote/results/vote_result.h"

namespace velmora {
namespace {

// The shortest width that a space between two letters gets.
constexpr int kMinSpaceWidth = 3;
// The orientation and direction bits that a space shares with the letter before it.
constexpr uint16_t kDirectionBits = 0x0700;

bool IsSpaceLetter(const LETTER& letter) { return letter.code == CODE_SPACE; }

// [first, end) of the line that starts at `first`: up to and including a letter that ends a line.
int LineEnd(const CLetterCont& letters, int first) {
  int end = first;
  while (end < letters.Count() && !EndsLine(letters[end])) ++end;
  return std::min(end + 1, letters.Count());
}

}  // namespace

void InsertWordSpaces(CVoteRes& res) {
  // All at once: a page of many short words would move its objects once per space.
  std::vector<int> word_ends;
  for (int i = 0; i + 1 < res.GetCount(); ++i) {
    const CVoteObj& obj = res[i];
    if (obj.EndsWord() && !obj.EndsLine() && !IsSpaceObject(res, i + 1)) word_ends.push_back(i);
  }
  res.InsertSpacesAfter(word_ends);
}

namespace {

// Whether the objects at i and i + 1 stand side by side on one line with no space between: apart, or with `touching`
// also edge to edge.
bool SideBySideUnspaced(const CVoteRes& res, int i, bool touching) {
  const CVoteObj& obj = res[i];
  if (obj.EndsLine() || IsSpaceObject(res, i + 1)) return false;
  return touching ? obj.Right() <= res[i + 1].Left() : obj.Right() < res[i + 1].Left();
}

// Whether a space may go in between the objects at i and i + 1: they stand apart on one line with none between.
bool StandApartUnspaced(const CVoteRes& res, int i) { return SideBySideUnspaced(res, i, false); }

// Whether the leader's dot at i and the same dot after it stand run together: the merge lost the word end between
// them (as it does between the last two dots before a page number), which the leader's pitch still shows. Two dots
// that are a word of their own within a leader ran together too, where the leader is short, or where the recogniser
// missed one of them and the text layer's two share the box of the dot it read, edge to edge.
bool LeaderDotsRunTogether(const CVoteRes& res, int i) {
  const std::u16string_view dot = res.GetObjText(i);
  if (dot.size() != 1 || res.GetObjText(i + 1) != dot) return false;
  if (StandApartUnspaced(res, i) && IsLeaderDot(res, i)) return true;
  return SideBySideUnspaced(res, i, true) && LeaderRunsThroughPair(res, i);
}

}  // namespace

void SpaceLeaderDots(CVoteRes& res) {
  // First the dots that ran together, so that the dots after them are seen as the leader's.
  for (int i = res.GetCount() - 2; i >= 0; --i) {
    if (res[i].EndsWord() || !LeaderDotsRunTogether(res, i)) continue;
    res.insertSPC(i + 1, res[i + 1].letter.left, res[i + 1].letter.top, false);
  }
  for (int i = res.GetCount() - 2; i >= 0; --i) {
    if (!res[i].EndsWord() || !StandApartUnspaced(res, i)) continue;
    if (!IsLeaderDot(res, i) && !IsLeaderDot(res, i + 1)) continue;
    res.insertSPC(i + 1, res[i + 1].letter.left, res[i + 1].letter.top, false);
  }
}

void WriteMergedLetters(CLetterCont& merged, CVoteRes& res) {
  int word_start = 0;
  bool suspect = false;
  for (int i = 0; i < res.GetCount(); ++i) {
    LETTER& letter = res[i].letter;
    SetInfo(letter, CHARINFO_IN_DICTIONARY, false);
    letter.cellIndex = 0;
    suspect = suspect || IsSuspect(letter);
    if (!EndsWord(letter)) continue;
    if (suspect) {
      int first = word_start;
      while (first < i && IsSpaceObject(res, first)) ++first;
      for (int k = first; k <= i; ++k) SetSuspect(res[k].letter, true);
    }
    word_start = i + 1;
    suspect = false;
  }
  merged.Free();
  res.write2Letters(&merged, false);
  ForgetGlyphOrigins(merged);
}

void ForgetGlyphOrigins(CLetterCont& letters) {
  for (LETTEREXT& ext : letters.Exts()) ext.origin = 0;
}

namespace {

// Whether `inner` lies within `outer`: their overlap in both directions is at least the smaller box's extent.
bool LiesWithin(const LETTER& inner, const LETTER& outer) {
  const int overlap_x = std::min(Right(inner), Right(outer)) - std::max<int>(inner.left, outer.left);
  const int overlap_y = std::min(Bottom(inner), Bottom(outer)) - std::max<int>(inner.top, outer.top);
  return overlap_x >= std::min(inner.width, outer.width) && overlap_y >= std::min(inner.height, outer.height);
}

// Folds the run of spaces [first, end) into its first space; `next` is the letter after the run, or null.
void FoldSpaceRun(CLetterCont& letters, int first, int end, const LETTER* next, bool vertical) {
  LETTER& kept = letters[first];
  int count = BlankCount(kept);
  uint16_t layout = kept.layout;
  for (int k = first + 1; k < end; ++k) {
    const LETTER& other = letters[k];
    if (!LiesWithin(other, kept)) count += BlankCount(other);
    layout |= other.layout;
  }
  kept.spaceCount = static_cast<uint16_t>(std::min(count, 0xFFFF));
  kept.layout = layout;
  if (!next) {
    (vertical ? kept.height : kept.width) = 0;
  } else if (vertical) {
    const int extent = next->top - kept.top;
    kept.height = static_cast<uint16_t>(extent <= kMinSpaceWidth ? kMinSpaceWidth : extent);
  } else {
    const int extent = next->left - kept.left;
    kept.width = static_cast<uint16_t>(extent <= kMinSpaceWidth ? kMinSpaceWidth : extent);
  }
  letters.DeleteLetters(first + 1, end - first - 1);
}

bool IsSymbolFontName(std::string_view name) {
  constexpr std::string_view kWords[] = {"symbol", "dingbat", "wingding", "webding"};
  const std::string lower = ToAsciiLower(name);
  return std::ranges::any_of(kWords, [&](std::string_view word) { return lower.find(word) != std::string::npos; });
}

// Whether letters of a face are of a symbol font; asked once per face for a pass.
class SymbolFaces {
 public:
  explicit SymbolFaces(const CLetterCont& letters) : letters_(letters) {}
  bool Of(const LETTER& letter) {
    if (letter.fontFace == 0) return false;
    const auto [place, added] = known_.try_emplace(letter.fontFace, false);
    if (added) place->second = IsSymbolFontName(letters_.GetFontFaceName(letter));
    return place->second;
  }

 private:
  const CLetterCont& letters_;
  std::map<uint16_t, bool> known_;
};

void TakeFontAttributes(LETTER& space, const LETTER& source) {
  space.textSize = source.textSize;
  space.fontSize = source.fontSize;
  space.baseLine = source.baseLine;
  space.style = source.style;
  space.fontFace = source.fontFace;
  space.layout = static_cast<uint16_t>((space.layout & ~kDirectionBits) | (source.layout & kDirectionBits));
}

// Returns the index after the line.
int NormalizeOneLine(CLetterCont& letters, int first, SymbolFaces& symbols) {
  int end = LineEnd(letters, first);
  int leading = first;
  while (leading < end && IsSpaceLetter(letters[leading])) ++leading;
  if (leading == end) {
    letters.DeleteLetters(first, end - first);
    return first;
  }
  if (leading > first) {
    letters.DeleteLetters(first, leading - first);
    end -= leading - first;
  }
  for (int i = first; i + 1 < end; ++i) {
    if (IsSpaceLetter(letters[i]) || !IsSpaceLetter(letters[i + 1])) continue;
    int run_end = i + 1;
    while (run_end < end && IsSpaceLetter(letters[run_end])) ++run_end;
    const bool vertical = IsVertical(letters[i]);
    if (run_end - (i + 1) >= 2) {
      const LETTER* next = run_end < end ? &letters[run_end] : nullptr;
      const LETTER next_copy = next ? *next : LETTER{};
      FoldSpaceRun(letters, i + 1, run_end, next ? &next_copy : nullptr, vertical);
      end -= run_end - (i + 2);
    }
    LETTER& space = letters[i + 1];
    const bool space_ends_line = i + 2 == end;
    if (space_ends_line && IsIn(merge_chars::kHyphens, letters[i].code) && i > first &&
        !IsSpaceLetter(letters[i - 1])) {
      // A hyphen at the line's end ends the line itself.
      letters[i].layout |= space.layout;
      letters.DeleteLetter(i + 1);
      --end;
      continue;
    }
    const LETTER* after = space_ends_line ? nullptr : &letters[i + 2];
    const bool from_after =
        after && after->fontFace != letters[i].fontFace && symbols.Of(letters[i]) && !symbols.Of(*after);
    TakeFontAttributes(space, from_after ? *after : letters[i]);
    if (space.spaceCount > 1) SetLayout(letters[i], POS_WORD_END);
  }
  return end;
}

}  // namespace

void NormalizeLineSpaces(CLetterCont& letters) {
  SymbolFaces symbols(letters);
  for (int first = 0; first < letters.Count();) first = NormalizeOneLine(letters, first, symbols);
}

void DropWordEndsWithoutSpaces(CLetterCont& letters) {
  for (int i = 0; i + 1 < letters.Count(); ++i) {
    LETTER& letter = letters[i];
    if (EndsWord(letter) && !EndsLine(letter) && !IsSpaceLetter(letter) && !IsSpaceLetter(letters[i + 1])) {
      ClearLayout(letter, POS_WORD_END);
    }
  }
}

void SpreadUnknownLanguage(CLetterCont& letters) {
  const int count = letters.Count();
  for (int first = 0; first < count;) {
    while (first < count && IsSpaceLetter(letters[first])) ++first;
    int end = first;
    bool unknown = false;
    while (end < count && !IsSpaceLetter(letters[end])) {
      unknown = unknown || letters[end].language == LETTER_NO_LANGUAGE;
      if (EndsWord(letters[end++])) break;
    }
    if (unknown) {
      for (int k = first; k < end; ++k) letters[k].language = LETTER_NO_LANGUAGE;
    }
    first = std::max(end, first + 1);
  }
}

namespace {

int64_t Covered(const LETTER& letter, const RECT& rect) {
  const int64_t height = std::min<int64_t>(Bottom(letter), rect.bottom) - std::max<int64_t>(letter.top, rect.top);
  if (height <= 0) return 0;
  if (letter.width == 0) return letter.left >= rect.left && letter.left < rect.right ? height : 0;
  const int64_t width = std::min<int64_t>(Right(letter), rect.right) - std::max<int64_t>(letter.left, rect.left);
  return width > 0 ? width * height : 0;
}

RECT Intersection(const RECT& a, const RECT& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

}  // namespace

void ClipLettersToZones(CLetterCont& letters, const CPage& page) {
  for (LETTER& letter : letters) {
    const CZone* zone = letter.zone < page.OCRZoneCount() ? page.OCRZone(letter.zone) : nullptr;
    if (!zone) continue;
    const std::span<const RECT> rects = zone->Rects();
    if (rects.empty()) continue;
    int64_t covered = 0;
    int64_t best_area = 0;
    const RECT* best = nullptr;
    for (size_t k = 0; k < rects.size(); ++k) {
      const int64_t area = Covered(letter, rects[k]);
      covered += area;
      if (area > best_area) {
        best_area = area;
        best = &rects[k];
      }
      // A rectangle that misses the letter shares none of it with another: a zone of many rectangles would otherwise
      // cost the square of their count for every letter.
      if (area == 0) continue;
      for (size_t other = k + 1; other < rects.size(); ++other) {
        covered -= Covered(letter, Intersection(rects[k], rects[other]));
      }
    }
    const int64_t own = letter.width == 0 ? letter.height : int64_t{letter.width} * letter.height;
    if (!best || covered == own) continue;
    RECT box = Box(letter);
    box.top = std::max(box.top, best->top);
    box.bottom = std::min(box.bottom, best->bottom);
    if (letter.width != 0) {
      box.left = std::max(box.left, best->left);
      box.right = std::min(box.right, best->right);
    }
    SetBox(letter, box);
  }
}

void SetLineAndZoneEnds(CLetterCont& letters, const CPage& page) {
  if (letters.Empty()) return;
  SetLayout(letters.Last(), POS_LINE_END | POS_ZONE_END | POS_PAGE_END);
  int zone_of_later_line_end = -1;
  for (int i = letters.Count() - 1; i >= 0; --i) {
    LETTER& letter = letters[i];
    if (!EndsLine(letter)) {
      ClearLayout(letter, POS_ZONE_END | POS_PAGE_END);
      continue;
    }
    if (letter.zone != zone_of_later_line_end) SetLayout(letter, POS_ZONE_END);
    zone_of_later_line_end = letter.zone;
    const LETTER* before = i > 0 ? &letters[i - 1] : nullptr;
    const bool vertical = before && IsVertical(*before);
    if (IsSpaceLetter(letter)) {
      const bool after_line_end = before && EndsLine(*before);
      if (vertical) {
        letter.height = 0;
        if (before && !after_line_end) letter.top = LetterCoordinate(Bottom(*before));
      } else {
        letter.width = 0;
        if (before && !after_line_end) letter.left = LetterCoordinate(Right(*before));
      }
      letter.spaceCount = 0;
      continue;
    }
    const int count = letters.Count();
    if (IsVertical(letter)) {
      letters.InsertAsianVerticalLineEnd(i);
    } else {
      letters.InsertLineEnd(i);
    }
    if (letters.Count() > count && i + 1 < letters.Count()) {
      const CZone* zone = letters[i].zone < page.OCRZoneCount() ? page.OCRZone(letters[i].zone) : nullptr;
      if (zone) {
        LETTER& space = letters[i + 1];
        RECT box = Box(space);
        box.top = std::max(box.top, zone->rect.top);
        box.bottom = std::min(box.bottom, zone->rect.bottom);
        if (box.bottom >= box.top) SetBox(space, box);
      }
    }
  }
}

namespace {

bool IsAlphabetic(char16_t code) { return (classifyUni(code) & kUniLetter) != 0; }

bool IsMergedSmallCapital(const LETTER& letter) {
  return HasStyle(letter, STY_SMALLCAPS) && HasInfo(letter, CHARINFO_PDF_SMALLCAPS) && ChrUIsUpper(letter.code);
}

// A letter that the merge turned into the capital that a small-capitals font draws for a small letter carries both
// small-capital marks: the capital stands for the small letter of the text layer. When the marks of its word are
// dropped and the word holds small letters beside it, the capital would stand alone in a word of small letters
// ("ZAżółć"), so such letters of letters [first, end) take their small letter back.
void ReturnUnconfirmedCapitals(CLetterCont& letters, int first, int end) {
  bool holds_small_letter = false;
  for (int k = first; k < end; ++k) {
    const LETTER& letter = letters[k];
    holds_small_letter = holds_small_letter || (IsAlphabetic(letter.code) && ChrUIsLower(letter.code));
  }
  if (!holds_small_letter) return;
  for (int k = first; k < end; ++k) {
    LETTER& letter = letters[k];
    if (!IsMergedSmallCapital(letter)) continue;
    WCHAR small = letter.code;
    if (!Failed(ChrUConv2Lower(&small)) && ChrUIsLower(small)) letter.code = small;
  }
}

// Makes the small-capital marks of letters [first, end) whole.
void FixSmallCapitalsOf(CLetterCont& letters, int first, int end) {
  int alphabetic = 0;
  int small = 0;
  int marked = 0;
  int first_alpha = -1;
  for (int k = first; k < end; ++k) {
    const LETTER& letter = letters[k];
    if (!IsAlphabetic(letter.code)) continue;
    if (first_alpha < 0) first_alpha = k;
    ++alphabetic;
    small += HasStyle(letter, STY_SMALLCAPS);
    marked += HasInfo(letter, CHARINFO_PDF_SMALLCAPS);
  }
  if (small == 0 && marked == 0) return;
  if (marked == 0 && small == alphabetic - 1 && !HasStyle(letters[first_alpha], STY_SMALLCAPS) &&
      ChrUIsUpper(letters[first_alpha].code)) {
    SetStyle(letters[first_alpha], STY_SMALLCAPS);
    SetInfo(letters[first_alpha], CHARINFO_PDF_SMALLCAPS);
    return;
  }
  if (small == alphabetic && marked != small) return;
  ReturnUnconfirmedCapitals(letters, first, end);
  for (int k = first; k < end; ++k) {
    SetStyle(letters[k], STY_SMALLCAPS, false);
    SetInfo(letters[k], CHARINFO_PDF_SMALLCAPS, false);
  }
}

}  // namespace

void FixSmallCapitals(CLetterCont& letters) {
  const int count = letters.Count();
  for (int first = 0; first < count;) {
    int end = first;
    bool after_word_end = false;
    int line_ends = 0;
    while (end < count) {
      const LETTER& letter = letters[end++];
      line_ends += EndsLine(letter);
      if (after_word_end && IsSpaceLetter(letter)) break;
      after_word_end = after_word_end || (!IsSpaceLetter(letter) && EndsWord(letter));
    }
    if (line_ends >= 2) {
      for (int part = first; part < end;) {
        int part_end = part;
        while (part_end < end && !EndsLine(letters[part_end])) ++part_end;
        part_end = std::min(part_end + 1, end);
        FixSmallCapitalsOf(letters, part, part_end);
        part = part_end;
      }
    } else {
      FixSmallCapitalsOf(letters, first, end);
    }
    while (end < count && IsSpaceLetter(letters[end])) ++end;
    first = end;
  }
}

void RejectControlCharacters(CLetterCont& letters) {
  // What the code analysis gives a PDF letter whose text is not to be trusted.
  constexpr uint8_t kUntrustedLetter = 127;
  for (LETTER& letter : letters) {
    const bool control = letter.code != 0 && (letter.code < u' ' || (letter.code >= 0x7F && letter.code <= 0x9F));
    if (!control) continue;
    letter.code = CODE_REJECTED;
    letter.uncertainty = kUntrustedLetter;
  }
}

}  // namespace velmora

// The parse of a PDF page's letters into clean lines and words of the page's zones, in reading order, with line
// ends, word ends, space letters and sure-space marks, so that they can be compared with what recognition read.
#include <velmora/languages.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <string>

#include "image/image.h"
#include "page/characters/page_scripts.h"
#include "page/letters/letter.h"
#include "page/letters/letter_file.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/table/table.h"
#include "page/zones/zone.h"
#include "recognition/pdfmerge/ligature_order.h"
#include "recognition/pdfmerge/merge_steps.h"
#include "recognition/pdfmerge/parse_context.h"
#include "support/file.h"
#include "support/format.h"
#include "support/unicode.h"
#include "text/characters/classify.h"
#include "vote/vote.h"

namespace velmora {

LETTEREXT& ParseContext::Ext(const LETTER& letter) const {
  const std::span<LETTEREXT> exts = parsed.Exts();
  static thread_local LETTEREXT spare;
  if (letter.ext == 0 || letter.ext >= exts.size()) return spare = LETTEREXT();
  return exts[letter.ext];
}

const CZone& ParseContext::Zone(int index) const { return *page.OCRZone(index); }

void MarkGap(const ParseContext& context, LETTER& left, int gap, int height) {
  const int64_t measure = int64_t{1000} * gap;
  if (measure > int64_t{WordEndPerMille(height)} * height) SetLayout(left, POS_WORD_END);
  if (measure > int64_t{SureSpacePerMille(height)} * height) context.Ext(left).extFlags |= kExtSureSpace;
}

void DropRemovedLetters(const ParseContext& context, Letters& letters, bool also_unzoned) {
  std::erase_if(letters, [&](const LETTER& letter) {
    return letter.zone == kRemovedLetter || (also_unzoned && !context.InZone(letter));
  });
}

namespace {

// The size of the page in the pixels of the image that the engines read.
SIZE PageSize(const CPage& page) {
  if (const CImage* image = page.GetImage(II_OCR)) return image->GetSize();
  return page.GetOriginalSize();
}

enum Orientation : int { kUpright = 0, kColumn = 1, kTurnedUp = 2, kTurnedDown = 3, kUpsideDown = 5 };
int OrientationOf(const LETTER& letter) {
  return IsUpsideDown(letter) ? kUpsideDown : (letter.layout & POS_VERTICAL_MASK) >> POS_DIR_SHIFT;
}

// Lines of text turned a quarter, in a margin or on a page shown turned, are cut and put in reading order only in
// the frame in which they read across: in the page's frame a page turned clockwise would give its last line first.
// So are lines that stand on their head, which in the page's frame would read backwards.
bool HasTurnedLetters(const Letters& letters) {
  return std::ranges::any_of(letters, [](const LETTER& letter) {
    const int orientation = OrientationOf(letter);
    return orientation == kTurnedUp || orientation == kTurnedDown || orientation == kUpsideDown;
  });
}

// Half a turn about the page's centre sets text that stands on its head upright; a second turn undoes the first.
void TurnHalf(SIZE size, LETTER& letter) {
  letter.left = LetterCoordinate(int64_t{size.cx} - letter.left - letter.width);
  letter.top = LetterCoordinate(int64_t{size.cy} - letter.top - letter.height);
  letter.baseLine = LetterCoordinate(int64_t{size.cy} - letter.baseLine);
}

}  // namespace

void RotateVerticalLetters(const ParseContext& context, std::span<LETTER> letters) {
  const SIZE size = PageSize(context.page);
  for (LETTER& letter : letters) {
    const int orientation = OrientationOf(letter);
    if (orientation == kUpright) continue;
    if (orientation == kUpsideDown) {
      TurnHalf(size, letter);
      continue;
    }
    const LETTER was = letter;
    if (orientation == kTurnedUp) {
      letter.left = LetterCoordinate(int64_t{size.cy} - was.top - was.height);
      letter.top = was.left;
    } else {
      letter.left = was.top;
      letter.top = LetterCoordinate(int64_t{size.cx} - was.left - was.width);
      letter.baseLine = LetterCoordinate(int64_t{size.cx} - was.baseLine);
    }
    letter.width = was.height;
    letter.height = was.width;
  }
}

void UnrotateVerticalLetters(const ParseContext& context, std::span<LETTER> letters) {
  const SIZE size = PageSize(context.page);
  for (LETTER& letter : letters) {
    const int orientation = OrientationOf(letter);
    if (orientation == kUpright) continue;
    if (orientation == kUpsideDown) {
      TurnHalf(size, letter);
      continue;
    }
    const LETTER was = letter;
    letter.width = was.height;
    letter.height = was.width;
    if (orientation == kTurnedUp) {
      letter.left = was.top;
      letter.top = LetterCoordinate(int64_t{size.cy} - was.left - letter.height);
    } else {
      letter.top = was.left;
      letter.left = LetterCoordinate(int64_t{size.cx} - was.top - letter.width);
      letter.baseLine = LetterCoordinate(int64_t{size.cx} - was.baseLine);
    }
  }
}

namespace {

// ---- Lines and words ----

// Whitespace characters that a PDF may state without a box.
bool IsBoxlessWhitespace(char16_t code) {
  return (code >= 0x2000 && code <= 0x200D) || code == 0x205F || code == 0x2060 || code == 0x3000 || code == 0x00A0 ||
         code == 0xFEFF;
}

constexpr uint16_t kDirectionBits = 0x0700;

void TakeLineAttributes(LETTER& space, const LETTER& before) {
  space.fontSize = before.fontSize;
  space.textSize = before.textSize;
  space.baseLine = before.baseLine;
  space.layout = static_cast<uint16_t>((space.layout & ~kDirectionBits) | (before.layout & kDirectionBits));
}

// Gives whitespace without a box the place after the letter before it.
void FillBoxlessWhitespace(std::span<LETTER> line) {
  for (size_t i = 1; i < line.size(); ++i) {
    LETTER& letter = line[i];
    const LETTER& before = line[i - 1];
    bool filled = false;
    if (IsBoxlessWhitespace(letter.code) && (letter.width == 0 || letter.height == 0)) {
      letter.left = LetterCoordinate(Right(before));
      if (i + 1 < line.size() && !EndsLine(letter)) {
        letter.width = LetterCoordinate(int64_t{line[i + 1].left} - letter.left);
      }
      letter.top = before.top;
      letter.height = before.height;
      filled = true;
    } else if (IsSpace(letter) && letter.left == 0 && letter.top == 0 && letter.width == 0) {
      letter.left = LetterCoordinate(Right(before));
      letter.top = before.top;
      letter.height = before.height;
      letter.textSize = 0;
      filled = true;
    }
    if (filled || (IsSpace(letter) && letter.textSize == 0)) TakeLineAttributes(letter, before);
  }
}

struct Word {
  int first = 0;
  int end = 0;
};

// A word runs from a non-space letter to a space or up to and including a word end; each space is a word.
std::vector<Word> CutWords(std::span<const LETTER> line) {
  std::vector<Word> words;
  for (int i = 0; i < static_cast<int>(line.size());) {
    if (IsSpace(line[i])) {
      words.push_back({i, i + 1});
      ++i;
      continue;
    }
    int end = i;
    while (end < static_cast<int>(line.size()) && !IsSpace(line[end])) {
      if (EndsWord(line[end++])) break;
    }
    words.push_back({i, end});
    i = end;
  }
  return words;
}

// A word whose letters come right to left is put in order, and its inner gaps may end words. True when new word
// ends appeared.
bool OrderReversedWord(const ParseContext& context, std::span<LETTER> word) {
  if (word.size() < 2 || word.front().left <= word.back().left) return false;
  constexpr uint16_t kEnds = POS_LINE_END | POS_WORD_END;
  const uint16_t ends = word.back().layout & kEnds;
  ClearLayout(word.back(), kEnds);
  context.Ext(word.back()).extFlags &= ~kExtSpaceAfter;
  std::ranges::stable_sort(word, {}, &LETTER::left);
  SetLayout(word.back(), ends);
  context.Ext(word.back()).extFlags &= ~kExtSpaceAfter;
  bool new_ends = false;
  for (size_t i = 0; i + 1 < word.size(); ++i) {
    const int height = std::max(word[i].textSize, word[i + 1].textSize);
    const bool had = EndsWord(word[i]);
    MarkGap(context, word[i], word[i + 1].left - Right(word[i]), height);
    new_ends = new_ends || (!had && EndsWord(word[i]));
  }
  return new_ends;
}

bool OverlapsMostly(const LETTER& a, const LETTER& b) {
  const int overlap = std::min(Right(a), Right(b)) - std::max(a.left, b.left);
  return 10 * overlap >= 8 * std::min(a.width, b.width);
}

bool IsRaised(const LETTER& letter) { return Bottom(letter) + letter.textSize / 2 < letter.baseLine; }

// An accent drawn before its base letter changes places with it.
void PlaceRaisedGlyphs(std::span<LETTER> line, std::vector<Word>& words) {
  for (size_t w = 0; w < words.size(); ++w) {
    Word& word = words[w];
    for (int i = word.first; i < word.end; ++i) {
      LETTER& raised = line[i];
      if (IsSpace(raised) || OrientationOf(raised) != kUpright || !IsRaised(raised)) continue;
      int run_end = i + 1;
      while (run_end < word.end && OverlapsMostly(raised, line[run_end])) ++run_end;
      int run_first = i + 1;
      if (run_end == run_first && i == word.first && w > 0) {
        Word& previous = words[w - 1];
        LETTER& last = line[previous.end - 1];
        if (!IsSpace(last) && OverlapsMostly(raised, last) && previous.end == i) {
          SetLayout(raised, last.layout & POS_WORD_END);
          ClearLayout(last, POS_WORD_END);
          previous.end = i + 1;
          word.first = i + 1;
          continue;
        }
      }
      if (run_end == run_first) {
        run_first = i;
        while (run_first > word.first && OverlapsMostly(raised, line[run_first - 1])) --run_first;
        if (run_first == i) continue;
        run_end = i;
      }
      // The tallest letter of the run takes the raised letter's place.
      int tallest = run_first;
      for (int k = run_first; k < run_end; ++k) {
        if (line[k].height > line[tallest].height) tallest = k;
      }
      const int lo = std::min(run_first, i);
      const int hi = std::max(run_end, i + 1);
      bool word_end = false;
      for (int k = lo; k < hi; ++k) {
        word_end = word_end || EndsWord(line[k]);
        ClearLayout(line[k], POS_WORD_END);
      }
      std::swap(line[i], line[tallest]);
      if (word_end) SetLayout(line[hi - 1], POS_WORD_END);
      if (tallest > i) i = tallest;
    }
  }
}

// A mark set small and high against the letter after it, as a footnote's number before the note's first word: its
// foot stands above the letter's by more than this share of the letter's size.
constexpr int kSuperscriptRisePerCent = 25;
// The most glyphs such a mark has: a number of three digits, or a few asterisks or daggers.
constexpr int kLongestLeadingMark = 3;

bool IsSuperscriptBefore(const LETTER& mark, const LETTER& next) {
  return !IsSpace(mark) && mark.textSize < next.textSize &&
         100 * (next.baseLine - mark.baseLine) > kSuperscriptRisePerCent * next.textSize;
}

// A line that opens with a small raised mark before a letter, as the lines of footnotes do, has the mark as a word of
// its own: the note's text follows it with no gap, and only its size and height part the two.
void PartLeadingMark(const ParseContext& context, std::span<LETTER> line, const std::vector<Word>& words) {
  if (words.empty()) return;
  const Word& first = words.front();
  int end = first.first;
  while (end < first.end && end - first.first < kLongestLeadingMark &&
         line[end].baseLine == line[first.first].baseLine) {
    ++end;
  }
  if (end == first.first || end >= first.end || OrientationOf(line[end]) != kUpright) return;
  const LETTER& next = line[end];
  if ((classifyUni(next.code) & kUniLetter) == 0) return;
  for (int k = first.first; k < end; ++k) {
    if (OrientationOf(line[k]) != kUpright || !IsSuperscriptBefore(line[k], next)) return;
  }
  LETTER& mark = line[end - 1];
  SetLayout(mark, POS_WORD_END);
  context.Ext(mark).extFlags |= kExtSureSpace;
}

bool IsClauseEnd(char16_t code) { return code == u'.' || code == u',' || code == u';'; }

// Punctuation after a closing bracket or a letter, measured from the letter before it.
bool IsTrailingPunctuation(std::span<const LETTER> line, int i) {
  return i > 0 && IsClauseEnd(line[i].code) &&
         (line[i - 1].code == u')' || (classifyUni(line[i - 1].code) & kUniLetter) != 0);
}

constexpr int kMinSpaceWidth = 3;

// Fits every space between its neighbours, marks the spaces that a letter covers for removal, and lets the gaps
// across spaces end words.
void FitSpaces(const ParseContext& context, std::span<LETTER> line) {
  const int count = static_cast<int>(line.size());
  for (int i = 1; i < count; ++i) {
    if (!IsSpace(line[i]) || IsSpace(line[i - 1])) continue;
    int run_end = i + 1;
    while (run_end < count && IsSpace(line[run_end]) && line[run_end].left == line[i].left) ++run_end;
    LETTER& before = line[i - 1];
    LETTER& space = line[i];
    const LETTER* next = run_end < count ? &line[run_end] : nullptr;
    const bool punctuation = IsTrailingPunctuation(line, i - 1);
    const LETTER& measured = punctuation && i >= 2 ? line[i - 2] : before;
    const int reach = Right(before) - space.left;
    if (space.width == 0 && !EndsWord(before) && context.mode.Has(SURE_SPC) &&
        (context.Ext(before).extFlags & kExtSpaceAfter) && SameBaseLine(before, space) &&
        3 * reach > 2 * before.width && !punctuation) {
      space.uncertainty |= kUncParseDropSpace;
    }
    if (4 * reach > before.width) {
      space.left = LetterCoordinate(Right(before));
      if (next && 2 * (next->left - Right(before)) < std::min(before.textSize, next->textSize)) {
        space.uncertainty |= kUncParseDropSpace;
      }
    }
    if (next && !IsSpace(*next)) {
      MarkGap(context, before, next->left - Right(measured), std::max(before.textSize, next->textSize));
    }
    const uint16_t left = LetterCoordinate(Right(before));
    for (int k = i; k < run_end; ++k) {
      LETTER& fitted = line[k];
      fitted.left = left;
      fitted.top = measured.top;
      fitted.height = measured.height;
      TakeLineAttributes(fitted, before);
      const int to_next = next ? next->left - left : 0;
      fitted.width = static_cast<uint16_t>(!next                      ? 0
                                           : to_next < kMinSpaceWidth ? kMinSpaceWidth
                                                                      : std::min<int>(to_next, before.textSize));
    }
    i = run_end - 1;
  }
}

// Gaps up to this share of the character height, in thousandths, are kerning: the letters on either side touch.
constexpr int kTouchingGapPerMille = 100;

// Two fallback letters of one line stand on its base line, within this many pixels, at its size, within this share.
constexpr int kSameBaseLinePixels = 1;
constexpr float kSameSizeShare = 0.05F;

// Whether two words may be runs of one line that touch inside one word: of two writing directions, or of two fonts
// of one size on one base line, as a fallback font's letters in a line of another.
bool RunsOfOneWord(const LETTER& left, const LETTER& right) {
  if (IsRightToLeftCharacter(left.code) != IsRightToLeftCharacter(right.code)) return true;
  return left.fontFace != right.fontFace && std::abs(left.baseLine - right.baseLine) <= kSameBaseLinePixels &&
         std::abs(left.fontSize - right.fontSize) <= kSameSizeShare * std::max(left.fontSize, right.fontSize);
}

// Producers draw Hebrew or Arabic and the Latin text beside it as runs of their own, and every run ends a word, even
// where the runs touch inside one word ("ב־Tel"). An office suite draws the letters that a line's font lacks in a
// fallback font, after the rest of the line and each apart from the next, so that the drawing order ends words
// inside "dựng" ("d", "ng" and "ự"). Where two such runs that the PDF did not store side by side touch, the run's end
// is no word end.
void JoinTouchingRuns(const ParseContext& context, LETTER& left, const LETTER& right) {
  if (!RunsOfOneWord(left, right)) return;
  const int height = std::max(left.textSize, right.textSize);
  if (int64_t{1000} * (right.left - Right(left)) > int64_t{kTouchingGapPerMille} * height) return;
  ClearLayout(left, POS_WORD_END);
  context.Ext(left).extFlags &= ~kExtSureSpace;
}

// A space glyph with a box of its own stands in the line as a letter, a placeholder.
bool IsShownSpace(const ParseContext& context, const LETTER& letter) {
  return (context.Ext(letter).extFlags & kExtSpacePlaceholder) != 0;
}

// The placeholder of a space glyph belongs to the word after it, whose letters the file may draw apart from the
// space: an office suite leaves room in a line for the letters that its font lacks and draws them after the line in a
// fallback font. A placeholder that opens a word with such room after it is a word of its own, placed by its own box,
// lest the sort by middles move it to the far end of the letters that fill the room.
//
// Where the fallback font draws all the letters of a line, the line's own font draws only its spaces and stops, each
// with room after it, and no word end parts them: each stop and each placeholder of such a word of no letters is
// placed by its own box, or the stops would be sorted with the word into the line's middle.
std::vector<Word> ApartFromShownSpaces(const ParseContext& context, std::span<const LETTER> line,
                                       const std::vector<Word>& words) {
  const auto room_follows = [&](int i) {
    const LETTER& space = line[i];
    const LETTER& next = line[i + 1];
    return IsShownSpace(context, space) && 2 * (next.left - Right(space)) > std::min(space.textSize, next.textSize);
  };
  const auto holds_letters = [&](const Word& word) {
    for (int i = word.first; i < word.end; ++i) {
      if (!IsShownSpace(context, line[i]) && (classifyUni(line[i].code) & kUniLetter) != 0) return true;
    }
    return false;
  };
  std::vector<Word> apart;
  apart.reserve(words.size());
  for (const Word& word : words) {
    const int last_cut = holds_letters(word) ? word.first + 1 : word.end;
    int first = word.first;
    for (int i = word.first; i < last_cut && i + 1 < word.end; ++i) {
      if (!room_follows(i)) continue;
      if (i > first) apart.push_back({first, i});
      apart.push_back({i, i + 1});
      first = i + 1;
    }
    apart.push_back({first, word.end});
  }
  return apart;
}

// One line: returns its letters in their new order.
Letters BuildLine(const ParseContext& context, std::span<LETTER> line) {
  size_t lead = 0;
  while (lead < line.size() && IsSpace(line[lead])) ++lead;
  line = line.subspan(lead);
  if (line.empty()) return {};
  FillBoxlessWhitespace(line);
  std::vector<Word> words = CutWords(line);
  bool recut = false;
  for (const Word& word : words) {
    recut = OrderReversedWord(context, line.subspan(word.first, word.end - word.first)) || recut;
  }
  if (recut) words = CutWords(line);
  PlaceRaisedGlyphs(line, words);
  PartLeadingMark(context, line, words);
  std::erase_if(words, [](const Word& word) { return word.end <= word.first; });
  const auto centre = [&](const Word& word) { return line[word.first].left + Right(line[word.end - 1]); };
  if (!std::ranges::is_sorted(words, {}, centre)) words = ApartFromShownSpaces(context, line, words);
  std::ranges::stable_sort(words, {}, centre);
  const auto is_space = [&](const LETTER& letter) { return IsSpace(letter) || IsShownSpace(context, letter); };
  for (size_t w = 0; w + 1 < words.size(); ++w) {
    LETTER& left = line[words[w].end - 1];
    const LETTER& right = line[words[w + 1].first];
    // The marks of the space after a letter speak of the letter that followed it in the PDF: they stay where the
    // sort kept that neighbour.
    if (words[w].end != words[w + 1].first) {
      context.Ext(left).extFlags &= ~kExtSpaceAfter;
      if (!is_space(left) && !is_space(right)) JoinTouchingRuns(context, left, right);
    }
    if (!IsSpace(left) && !IsSpace(right) && 2 * (right.left - Right(left)) > std::min(left.textSize, right.textSize)) {
      SetLayout(left, POS_WORD_END);
      context.Ext(left).extFlags |= kExtSureSpace;
    }
  }
  Letters out;
  out.reserve(line.size());
  for (const Word& word : words) out.insert(out.end(), line.begin() + word.first, line.begin() + word.end);
  for (LETTER& letter : out) ClearLayout(letter, POS_LINE_END);
  FitSpaces(context, out);
  if (out.empty()) return out;
  SetLayout(out.back(), POS_LINE_END);
  size_t last = out.size();
  while (last > 0 && IsSpace(out[last - 1])) --last;
  if (last > 0) SetLayout(out[last - 1], POS_WORD_END);
  return out;
}

}  // namespace

void BuildPdfLines(const ParseContext& context, Letters& letters) {
  if (letters.empty()) return;
  SetLayout(letters.back(), POS_LINE_END);
  Letters built;
  built.reserve(letters.size());
  for (size_t first = 0; first < letters.size();) {
    size_t end = first;
    while (end < letters.size() && !EndsLine(letters[end])) ++end;
    end = std::min(end + 1, letters.size());
    const Letters line = BuildLine(context, std::span(letters).subspan(first, end - first));
    built.insert(built.end(), line.begin(), line.end());
    first = end;
  }
  letters = std::move(built);
}

namespace {

// ---- Overlapping spaces ----

bool Overlaps(const LETTER& a, const LETTER& b) { return std::min(Right(a), Right(b)) > std::max(a.left, b.left); }

bool IsBoxlessSpace(const LETTER& letter) { return IsSpace(letter) && letter.width == 0 && letter.height == 0; }

// A boxless space inside the letter before it: the PDF put its word break there.
bool IsSpaceInsideLetter(const LETTER& before, const LETTER& space) {
  return IsBoxlessSpace(space) && SameBaseLine(before, space) && before.left < space.left &&
         space.left <= Right(before);
}

}  // namespace

void RepairOverlappingSpaces(const ParseContext& context, Letters& letters) {
  if (IsLanguageEnabled(context.page, LANG_ARA) || IsLanguageEnabled(context.page, LANG_HEB) || letters.size() < 2) {
    return;
  }
  int overlapping = 0;
  int inside = 0;
  for (size_t i = 0; i + 1 < letters.size(); ++i) {
    LETTER& a = letters[i];
    const LETTER& b = letters[i + 1];
    if (!IsSpace(a) && !IsSpace(b) && SameBaseLine(a, b) && Overlaps(a, b)) {
      ++overlapping;
      context.Ext(a).extFlags |= kExtOverlapsNext;
    }
    if (!IsSpace(a) && IsSpaceInsideLetter(a, b)) ++inside;
  }
  // Fewer than one such space in fifty letters: the PDF's spaces stand.
  constexpr int kRareSpaces = 100;
  constexpr int kSpaceShare = 10;
  constexpr int kOverlapPercent = 8;
  const int count = static_cast<int>(letters.size());
  if (2 * count > kRareSpaces * inside) return;
  const OverlapBreaks breaks = JudgeOverlapBreaks(context, letters);
  const int kept = static_cast<int>(breaks.kept.size());
  if (kSpaceShare * kept <= count || 100 * overlapping <= kOverlapPercent * count) return;
  // The real word breaks each become a visible placeholder between their neighbours, and the boxless spaces right
  // after them go; a space inside a word goes too.
  for (const size_t i : breaks.kept) {
    LETTER& space = letters[i];
    LETTER& before = letters[i - 1];
    const LETTER* next = i + 1 < letters.size() ? &letters[i + 1] : nullptr;
    context.Ext(before).extFlags &= ~kExtOverlapsNext;
    space.code = u'A';
    context.Ext(space).extFlags |= kExtSpacePlaceholder;
    space.left = LetterCoordinate(Right(before));
    const int gap = next ? next->left - space.left : 0;
    space.width = static_cast<uint16_t>(gap >= kMinSpaceWidth ? gap : kMinSpaceWidth);
    space.height = before.textSize;
    space.textSize = before.textSize;
    space.baseLine = before.baseLine;
    space.top = LetterCoordinate(int64_t{before.baseLine} - before.textSize);
    for (size_t k = i + 1; k < letters.size() && IsBoxlessSpace(letters[k]); ++k) letters[k].zone = kRemovedLetter;
  }
  for (const size_t i : breaks.dropped) letters[i].zone = kRemovedLetter;
  std::erase_if(letters, [](const LETTER& letter) { return letter.zone == kRemovedLetter; });
}

namespace {

// A zone of vertical text, or a table with vertical cells, asks for vertical handling.
bool HasVerticalText(const CPage& page) {
  for (int z = page.OCRZoneCount() - 1; z >= 0; --z) {
    const CZone& zone = *page.OCRZone(z);
    if (zone.type == ZT_VERTTEXT) return true;
    if (zone.type == ZT_TABLE && zone.table) {
      for (const auto& cell : zone.table->Cells()) {
        if (cell.type == ZT_VERTTEXT) return true;
      }
    }
  }
  return false;
}

// Runs a pass on lines with the vertical letters turned into the horizontal frame.
template <class Pass>
void InHorizontalFrame(const ParseContext& context, Letters& letters, Pass pass) {
  if (context.vertical) RotateVerticalLetters(context, letters);
  pass(context, letters);
  if (context.vertical) UnrotateVerticalLetters(context, letters);
}

// The letters as a letter file under the merge's dump folder, for study.
void DumpParse(const ParseContext& context, const Letters& letters, const char* folder, const char* dump_name,
               const char* suffix) {
  if (!dump_name) return;
  const std::string path = Format("%s%s/%s%s", SaveVotesPath(), folder, dump_name, suffix);
  if (const size_t slash = path.find_last_of('/'); slash != std::string::npos) (void)MakeFolder(path.substr(0, slash));
  CLetterCont dump;
  dump.CopyFrom(context.parsed);
  dump.Attach(letters);
  (void)OcrWriteLcs(&dump, path);
}

// The flags that the PDF letter carries for the parse move into its extension record; space glyphs with a visible
// box become placeholders that the line passes treat as letters.
void TakeOverPdfFlags(const ParseContext& context, Letters& letters) {
  for (LETTER& letter : letters) {
    LETTEREXT& ext = context.Ext(letter);
    ext.extFlags = letter.charInfo & kExtMovedFromInfo;
    if (letter.charInfo & kInfoPdfStatedText) ext.extFlags |= kExtStatedText;
    letter.charInfo &= ~(kExtMovedFromInfo | kInfoPdfStatedText);
    if (IsSpace(letter) && letter.width != 0 && letter.height != 0) {
      letter.code = u'A';
      ext.extFlags |= kExtSpacePlaceholder;
    }
  }
}

// A space glyph shows no room when the next glyph of its line starts within this share of its width from its start.
constexpr int kCancelledSpaceShare = 4;
// A space is narrowed when the next glyph of its line starts within this share of the type size from its start: a
// slanted space's box is wider than its advance, so that its width cannot tell.
constexpr int kNarrowedSpaceShare = 4;
// Glyph boxes are rounded outward to whole pixels, so that two glyphs set edge to edge overlap by up to a pixel from
// each side.
constexpr int kRoundedEdgesOverlap = 2;  // pixels

// A typesetter that fits a line to its measure by word spacing may take a drawn space's whole width back, so that the
// next glyph stands where the space begins: groff draws "mesur é" and "tr ois" so, and the page shows "mesuré" and
// "trois". A maker of Persian text may set two such spaces between the letters of a word, each taken back, where its
// letters join ("راه  ی" for "راهی"). Such spaces part no words. groff also kerns a table's "Two" by a space that
// negative word and letter spacing take back in part, "Tw o", so that the "o" touches the "w": a space narrowed to
// a sliver, whose next glyph stands where the glyph before it ends, parts no words either. A space of its full
// advance parts its words even where a slanted glyph before it reaches over it.
void DropCancelledSpaces(const ParseContext& context, Letters& letters) {
  const auto is_blank = [&](const LETTER& letter) { return IsSpace(letter) || IsShownSpace(context, letter); };
  // Whether the glyph after a space stands, on its base line, where the space begins, or where the glyph before the
  // space ends when the space is narrowed.
  const auto cancelled = [&](const LETTER& space, const LETTER& after, int end_before) {
    if (!IsShownSpace(context, space) || EndsLine(space) || OrientationOf(space) != kUpright) return false;
    if (!SameBaseLine(space, after) || after.left < space.left) return false;
    const int advance = after.left - space.left;
    const int room =
        kNarrowedSpaceShare * advance < space.textSize ? after.left - std::max<int>(space.left, end_before) : advance;
    return kCancelledSpaceShare * room < space.width;
  };
  bool dropped = false;
  for (size_t i = 1; i + 1 < letters.size(); ++i) {
    LETTER& before = letters[i - 1];
    if (!IsShownSpace(context, letters[i]) || EndsLine(before) || is_blank(before)) continue;
    if (!SameBaseLine(before, letters[i])) continue;
    size_t end = i;
    while (end + 1 < letters.size() && IsShownSpace(context, letters[end]) &&
           cancelled(letters[end], letters[end + 1], end == i ? Right(before) : letters[end].left)) {
      ++end;
    }
    // The letter spacing that pulls a space into the glyph before it pulls the next glyph as far, over a kerned
    // pair's overhang ("AV A", "To y").
    const int pulled_in = std::max(0, Right(before) - letters[i].left);
    const LETTER& next = letters[end];
    if (end == i || is_blank(next) || next.left + kRoundedEdgesOverlap + pulled_in < Right(before)) continue;
    for (size_t k = i; k < end; ++k) letters[k].zone = kRemovedLetter;
    context.Ext(before).extFlags &= ~kExtSpaceAfter;
    dropped = true;
    i = end;
  }
  if (dropped) std::erase_if(letters, [](const LETTER& letter) { return letter.zone == kRemovedLetter; });
}

// The placeholders are spaces again. The glyph origins stay for the merge, which measures from them where the boxes of
// slanted glyphs reach past their advance, and go with the letters that leave it.
void FinishParse(const ParseContext& context, Letters& letters) {
  for (LETTER& letter : letters) {
    LETTEREXT& ext = context.Ext(letter);
    if (ext.extFlags & kExtSpacePlaceholder) {
      letter.code = CODE_SPACE;
      ext.extFlags &= ~kExtSpacePlaceholder;
    }
  }
}

}  // namespace

RECERR pdf_parse(CLetterCont& parsed, CPage& page, void* check, const CLetterCont& pdf, bool vertical,
                 std::span<const RECT> horlines, const char* dump_name) {
  parsed.CopyFrom(pdf);
  parsed.CreateExts();
  Letters letters = parsed.Detach();
  ParseContext context{parsed, page, check, horlines, CurrentMergeMode(), false, page.OCRZoneCount()};

  order_ligature_letters(static_cast<int>(letters.size()), letters.data());
  TakeOverPdfFlags(context, letters);
  DropCancelledSpaces(context, letters);
  // Before any pass moves a letter: an accent drawn apart would otherwise stay a letter of its own beside its base,
  // on the road of the text layer alone as in the merge, where recognition seldom reads the pair as one letter.
  ComposeAccentGlyphs(context, letters);
  RepairOverlappingSpaces(context, letters);
  DumpParse(context, letters, "pdfz", dump_name, ".bs");
  context.vertical = vertical && (HasVerticalText(page) || HasTurnedLetters(letters));

  InHorizontalFrame(context, letters, BuildPdfLines);
  AssignPdfZones(context, letters);
  if (!horlines.empty()) MergeRuleLineDashes(context, letters);
  MarkLeaderWordEnds(context, letters);
  DropZoneLetterDuplicates(context, letters);
  InHorizontalFrame(context, letters, MergeSpaceRuns);
  DumpParse(context, letters, "pdfz", dump_name, "");
  if (context.vertical) RegroupVerticalText(context, letters);
  InHorizontalFrame(context, letters, RegroupPdfZones);
  ClipPdfLettersToImage(context, letters);
  DumpParse(context, letters, "spdf", dump_name, "");
  DropUnzonedPdfLetters(context, letters);
  RemoveShadowText(context, letters);
  DumpParse(context, letters, "spdf", dump_name, ".shdw");
  InHorizontalFrame(context, letters, JoinPdfLines);
  FinishParse(context, letters);
  DumpParse(context, letters, "shpdf", dump_name, "");
  parsed.Attach(std::move(letters));
  return REC_OK;
}

}  // namespace velmora

// Right-to-left lines in the merge: recognition keeps them in logical order, the PDF parse in visual order from
// left to right. The recognised letters are sorted left to right before merging, and the merged letters are put
// back into logical order afterwards.
#include <algorithm>
#include <vector>

#include "core/settings/keys/recognition.h"
#include "page/characters/page_scripts.h"
#include "page/letters/cell_order.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "recognition/pdfmerge/merge_records.h"
#include "recognition/pdfmerge/merge_steps.h"
#include "support/unicode.h"

namespace velmora {
namespace {

constexpr uint16_t kOrientation = POS_VERTICAL_MASK;

bool SameBox(const LETTER& a, const LETTER& b) {
  return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

int Centre(const LETTER& letter) { return letter.left + letter.width / 2; }

char16_t Mirrored(char16_t code) {
  const char32_t image = mirror_uni(code);
  return image <= 0xFFFF ? static_cast<char16_t>(image) : code;
}

void MirrorRightToLeft(std::span<LETTER> letters) {
  for (LETTER& letter : letters) {
    if (IsRightToLeft(letter) && ismirror_uni(letter.code)) letter.code = Mirrored(letter.code);
  }
}

// The word end of a right-to-left word moves from its first letter in the sorted order to its last.
void MoveWordEnds(std::span<LETTER> segment) {
  size_t word_first = 0;
  const auto settle = [&](size_t end) {
    size_t first = word_first;
    while (first < end && (IsSpace(segment[first]) || (IsRightToLeft(segment[first]) && first + 1 < end &&
                                                       SameBox(segment[first], segment[first + 1])))) {
      ++first;
    }
    if (first >= end || !IsRightToLeft(segment[first])) return;
    bool word_end = false;
    for (size_t k = first; k < end; ++k) {
      word_end = word_end || EndsWord(segment[k]);
      ClearLayout(segment[k], POS_WORD_END);
    }
    if (word_end) SetLayout(segment[end - 1], POS_WORD_END);
  };
  for (size_t k = 0; k < segment.size(); ++k) {
    if (!IsSpace(segment[k])) continue;
    settle(k);
    word_first = k + 1;
  }
  settle(segment.size());
}

// A line without a Hebrew or Arabic character, and without a letter that recognition read as right to left, reads from
// left to right: its letters stand in the same order in both directions.
bool HoldsRightToLeftText(std::span<const LETTER> line) {
  return std::ranges::any_of(line, [](const LETTER& letter) {
    return IsRightToLeftCharacter(letter.code) || (IsRightToLeft(letter) && !IsSpace(letter));
  });
}

}  // namespace

void ReverseSameBoxRuns(std::span<LETTER> letters) {
  for (size_t i = 1; i < letters.size(); ++i) {
    if (!SameBox(letters[i], letters[i - 1])) continue;
    size_t end = i + 1;
    while (end < letters.size() && SameBox(letters[end], letters[i - 1])) ++end;
    std::reverse(letters.begin() + static_cast<ptrdiff_t>(i - 1), letters.begin() + static_cast<ptrdiff_t>(end));
    i = end;
  }
}

void sort_RTL_to_LTR(CLetterCont& dst, CLetterCont& src) { sort_RTL_to_LTR(dst, src, true); }

void sort_RTL_to_LTR(CLetterCont& dst, CLetterCont& src, bool mirror) {
  if (src.Empty()) {
    dst.CopyFrom(src);
    return;
  }
  SetLayout(src.Last(), POS_LINE_END);
  dst.CopyFrom(src);
  std::span<LETTER> letters = dst.Letters();
  for (size_t first = 0; first < letters.size();) {
    size_t end = first;
    const uint16_t orientation = letters[first].layout & kOrientation;
    while (end < letters.size() && (letters[end].layout & kOrientation) == orientation) {
      if (EndsLine(letters[end++])) break;
    }
    std::span<LETTER> segment = letters.subspan(first, end - first);
    if (!HoldsRightToLeftText(segment)) {
      first = end;
      continue;
    }
    std::span<LETTER> sorted = segment;
    if (!sorted.empty() && IsSpace(sorted.back())) sorted = sorted.first(sorted.size() - 1);
    const bool ordered = std::ranges::is_sorted(sorted, {}, Centre);
    if (!ordered && !sorted.empty()) {
      const uint16_t line_end = sorted.back().layout & POS_LINE_END;
      ClearLayout(sorted.back(), POS_LINE_END);
      std::ranges::stable_sort(sorted, {}, Centre);
      SetLayout(sorted.back(), line_end);
      if (line_end) SetLayout(src[static_cast<int>(first + sorted.size() - 1)], POS_LINE_END);
      MoveWordEnds(segment);
    }
    for (size_t k = sorted.size(); k < segment.size() && k > 0; ++k) {
      segment[k].left = LetterCoordinate(Right(segment[k - 1]));
    }
    ReverseSameBoxRuns(segment);
    if (mirror) MirrorRightToLeft(segment);
    first = end;
  }
}

namespace {

bool IsNeutral(const LETTER& letter) {
  if (IsSpace(letter) || ismirror_uni(letter.code)) return true;
  const BidiClass kind = bidiclass_uni(letter.code);
  return kind == BidiClass::kEuropeanSeparator || kind == BidiClass::kCommonSeparator;
}

bool IsPartOfANumber(char16_t code) {
  const BidiClass kind = bidiclass_uni(code);
  return kind == BidiClass::kEuropeanNumber || kind == BidiClass::kArabicNumber;
}

void SetRtl(LETTER& letter, bool on) { on ? MarkRightToLeft(letter) : ClearRightToLeft(letter); }

// The code distance from a bracket to its partner: above 0 for an opening bracket, below 0 for a closing one.
int PairDistance(char16_t code) {
  if (!isbracket_uni(code)) return 0;
  return static_cast<int>(mirror_uni(code)) - static_cast<int>(code);
}

}  // namespace

void set_BiDi_RTL_in(std::span<LETTER> line, bool rtl_paragraph) {
  // In the stored order a Hebrew or Arabic character reads right to left whatever mark it came with: the merge takes
  // the marks of the recognised letters from the PDF letters that their boxes link them to, and where the recogniser's
  // boxes of a joined Arabic word stand a letter off, a letter can take the mark of a neighbour that is no letter. (In
  // the order shown the letters carry no mark and keep their order.)
  if (!sts_UseDisplayOrder) {
    for (LETTER& letter : line) {
      if (IsRightToLeftCharacter(letter.code)) MarkRightToLeft(letter);
    }
  }
  // A number reads from left to right inside right-to-left text, its Arabic-Indic digits as well as European ones:
  // marked right to left, "٢٠٢٤" would come out as "٤٢٠٢".
  for (LETTER& letter : line) {
    if (IsPartOfANumber(letter.code)) ClearRightToLeft(letter);
  }
  // In a left-to-right paragraph a neutral letter reads right to left only between two right-to-left letters.
  const auto between = [rtl_paragraph](bool before, bool after) {
    return rtl_paragraph ? before || after : before && after;
  };
  size_t i = 0;
  for (; i < line.size() && IsSpace(line[i]); ++i) SetRtl(line[i], rtl_paragraph);
  std::vector<size_t> mirrored;
  // Neutral letters at the line's left end stand before any anchor: like those at its right end they read in the
  // paragraph's direction unless the strong letter after them and the paragraph agree. Taken as their own anchor, a
  // bracket alone there would keep whatever mark it came with and never read right to left.
  int anchor = -1;
  const auto anchor_rtl = [&] {
    return anchor >= 0 ? IsRightToLeft(line[static_cast<size_t>(anchor)]) : rtl_paragraph;
  };
  size_t pending = i;  // the first neutral letter since the anchor
  for (; i < line.size(); ++i) {
    LETTER& letter = line[i];
    if (ismirror_uni(letter.code)) mirrored.push_back(i);
    const bool wide_space = IsSpace(letter) && letter.width > letter.textSize;
    if (wide_space) {
      for (size_t k = pending; k < i; ++k) SetRtl(line[k], anchor_rtl());
      SetRtl(letter, rtl_paragraph);
      anchor = static_cast<int>(i);
      pending = i + 1;
      continue;
    }
    if (IsNeutral(letter)) continue;
    const bool rtl = between(anchor_rtl(), IsRightToLeft(letter));
    for (size_t k = pending; k < i; ++k) SetRtl(line[k], rtl);
    anchor = static_cast<int>(i);
    pending = i + 1;
  }
  for (size_t k = pending; k < line.size(); ++k) SetRtl(line[k], rtl_paragraph);
  // Bracket pairs take one direction.
  for (bool found = true; found;) {
    found = false;
    for (size_t k = 0; k + 1 < mirrored.size(); ++k) {
      LETTER& open = line[mirrored[k]];
      LETTER& close = line[mirrored[k + 1]];
      const int distance = PairDistance(open.code);
      if (distance <= 0 || static_cast<int>(close.code) - static_cast<int>(open.code) != distance) continue;
      if (IsRightToLeft(open)) {
        MarkRightToLeft(close);
      } else if (IsRightToLeft(close)) {
        MarkRightToLeft(open);
      }
      mirrored.erase(mirrored.begin() + static_cast<ptrdiff_t>(k), mirrored.begin() + static_cast<ptrdiff_t>(k) + 2);
      found = true;
      break;
    }
  }
}

namespace {

// A letter of the output that was turned into its mirror image, with the code that the text layer stored.
struct MirroredLetter {
  size_t at;
  char16_t stored;
};

// What the codes of the brackets of right-to-left text stand for. Some producers store the code of each glyph's
// shape, which in right-to-left text is the mirror image of the character meant; others store the character meant at
// the glyph's place. A file holds one kind or the other.
enum class BracketCodes { kUndecided, kShapes, kLogical };

// The brackets of a text in reading order that do not pair with a partner: a closing one without its opening one
// before it, an opening one never closed.
int UnpairedBrackets(std::span<const LETTER> letters) {
  std::vector<char16_t> open;
  int unpaired = 0;
  for (const LETTER& letter : letters) {
    const int distance = PairDistance(letter.code);
    if (distance > 0) {
      open.push_back(letter.code);
    } else if (distance < 0) {
      if (!open.empty() && static_cast<int>(letter.code) - static_cast<int>(open.back()) == -distance) {
        open.pop_back();
      } else {
        ++unpaired;
      }
    }
  }
  return unpaired + static_cast<int>(open.size());
}

void KeepStoredCodes(std::vector<LETTER>& out, std::span<const MirroredLetter> mirrored) {
  for (const MirroredLetter& letter : mirrored) out[letter.at].code = letter.stored;
}

// A line in reading order whose right-to-left letters were mirrored: when their brackets pair better as stored, the
// codes were logical ones; when better mirrored, shapes. A line whose brackets do not tell says nothing.
BracketCodes BracketCodesOfLine(std::vector<LETTER>& out, size_t line_start, std::span<const MirroredLetter> mirrored) {
  const std::span<const LETTER> line(out.data() + line_start, out.size() - line_start);
  const int as_mirrored = UnpairedBrackets(line);
  KeepStoredCodes(out, mirrored);
  const int as_stored = UnpairedBrackets(line);
  for (const MirroredLetter& letter : mirrored) out[letter.at].code = Mirrored(letter.stored);
  if (as_stored < as_mirrored) return BracketCodes::kLogical;
  if (as_mirrored < as_stored) return BracketCodes::kShapes;
  return BracketCodes::kUndecided;
}

// The letters of a run in reading order, appended to the output: a left-to-right run as it stands, a right-to-left one
// turned round, its paired characters mirrored and each word's end on its last letter.
void AppendRun(std::span<LETTER> run, bool rtl, std::vector<LETTER>& out, std::vector<MirroredLetter>& mirrored) {
  if (!rtl) {
    out.insert(out.end(), run.begin(), run.end());
    return;
  }
  if (IsSpace(run.back()) && !out.empty() && !IsSpace(out.back())) SetLayout(out.back(), POS_WORD_END);
  const size_t at = out.size();
  out.insert(out.end(), run.rbegin(), run.rend());
  std::span<LETTER> appended(out.data() + at, run.size());
  ReverseSameBoxRuns(appended);
  for (size_t k = 0; k < appended.size(); ++k) {
    LETTER& letter = appended[k];
    if (!ismirror_uni(letter.code)) continue;
    mirrored.push_back({at + k, letter.code});
    letter.code = Mirrored(letter.code);
  }
  // Word ends move from each word's first letter to its last.
  for (size_t k = 0; k < appended.size();) {
    size_t word_end = k;
    while (word_end < appended.size() && !IsSpace(appended[word_end])) ++word_end;
    bool ends = false;
    for (size_t w = k; w < word_end; ++w) {
      ends = ends || EndsWord(appended[w]);
      ClearLayout(appended[w], POS_WORD_END);
    }
    if (ends && word_end > k) SetLayout(appended[word_end - 1], POS_WORD_END);
    k = word_end + 1;
  }
}

// The runs of one direction of the line's first `last` letters in reading order: from the right end of the line to
// its left in a right-to-left paragraph, from the left to the right in a left-to-right one.
void AppendRuns(std::span<LETTER> line, size_t last, bool rtl_paragraph, std::vector<LETTER>& out,
                std::vector<MirroredLetter>& mirrored) {
  const auto rtl_at = [&](size_t k) { return IsRightToLeft(line[k]); };
  if (rtl_paragraph) {
    for (size_t run_end = last; run_end > 0;) {
      size_t run_first = run_end - 1;
      const bool rtl = rtl_at(run_first);
      while (run_first > 0 && rtl_at(run_first - 1) == rtl) --run_first;
      AppendRun(line.subspan(run_first, run_end - run_first), rtl, out, mirrored);
      run_end = run_first;
    }
    return;
  }
  for (size_t run_first = 0; run_first < last;) {
    size_t run_end = run_first + 1;
    const bool rtl = rtl_at(run_first);
    while (run_end < last && rtl_at(run_end) == rtl) ++run_end;
    AppendRun(line.subspan(run_first, run_end - run_first), rtl, out, mirrored);
    run_first = run_end;
  }
}

}  // namespace

namespace {

// Puts the letters in logical order and returns what the brackets of their right-to-left lines tell of the codes, as
// they stand on the lines and, where no line tells, together.
BracketCodes PutInLogicalOrder(CLetterCont& letters, const CPage& page) {
  // On a page read in Hebrew or Arabic every line that holds such text is a right-to-left paragraph. A page read in
  // other languages whose text layer holds some is right to left line by line, where most of a line's letters are:
  // read as a right-to-left paragraph, an English line with one Hebrew word in it would come out with its words from
  // the last to the first.
  const bool rtl_page = IsArabicPage(page) || IsHebrewPage(page);
  std::vector<LETTER> all = letters.Detach();
  std::vector<LETTER> out;
  out.reserve(all.size());
  // Each line's mirrored letters and what its brackets tell of their codes; a line that does not tell follows the
  // lines of the page that do.
  std::vector<MirroredLetter> mirrored;
  struct MirroredLine {
    size_t first, end;            // of `mirrored`
    size_t line_start, line_end;  // of `out`
    BracketCodes codes;
  };
  std::vector<MirroredLine> mirrored_lines;
  int logical_lines = 0;
  int shape_lines = 0;
  for (size_t first = 0; first < all.size();) {
    size_t end = first;
    while (end < all.size() && !EndsLine(all[end])) ++end;
    end = std::min(end + 1, all.size());
    std::span<LETTER> line(all.data() + first, end - first);
    if (!HoldsRightToLeftText(line)) {
      out.insert(out.end(), line.begin(), line.end());
      first = end;
      continue;
    }
    const bool rtl_paragraph = rtl_page || IsRightToLeftText(line);
    set_BiDi_RTL_in(line, rtl_paragraph);
    size_t last = line.size();
    while (last > 0 && IsSpace(line[last - 1])) --last;
    const size_t line_start = out.size();
    if (last > 0) {
      const uint16_t line_end = line[last - 1].layout & POS_LINE_END;
      ClearLayout(line[last - 1], POS_LINE_END);
      const size_t mirrored_first = mirrored.size();
      AppendRuns(line, last, rtl_paragraph, out, mirrored);
      SetLayout(out[line_start + last - 1], line_end);
      const std::span<const MirroredLetter> of_line(mirrored.data() + mirrored_first, mirrored.size() - mirrored_first);
      const BracketCodes codes = BracketCodesOfLine(out, line_start, of_line);
      logical_lines += codes == BracketCodes::kLogical;
      shape_lines += codes == BracketCodes::kShapes;
      mirrored_lines.push_back({mirrored_first, mirrored.size(), line_start, out.size(), codes});
    }
    for (size_t k = last; k < line.size(); ++k) {
      LETTER space = line[k];
      const LETTER& before = out.empty() ? space : out.back();
      space.left = before.left;
      space.baseLine = before.baseLine;
      space.top = LetterCoordinate(int64_t{space.baseLine} - space.height);
      out.push_back(space);
    }
    if (last > 0 && rtl_paragraph) {
      const size_t p = line_start + last - 1;
      if (!IsRightToLeft(out[p])) {
        size_t last_rtl = SIZE_MAX;
        for (size_t k = line_start; k < p; ++k) {
          if (IsRightToLeft(out[k])) last_rtl = k;
        }
        if (last_rtl != SIZE_MAX && last_rtl + 1 < out.size()) out.back().left = out[last_rtl + 1].left;
      }
    }
    first = end;
  }
  // Lines whose brackets do not tell alone may tell together, as a bracket opened at the end of one line and closed on
  // the next; where they do not, they follow the lines that tell.
  std::vector<LETTER> undecided_text;
  std::vector<MirroredLetter> undecided_mirrored;
  for (const MirroredLine& line : mirrored_lines) {
    if (line.codes != BracketCodes::kUndecided) continue;
    const size_t shift = undecided_text.size();
    undecided_text.insert(undecided_text.end(), out.begin() + static_cast<ptrdiff_t>(line.line_start),
                          out.begin() + static_cast<ptrdiff_t>(line.line_end));
    for (size_t k = line.first; k < line.end; ++k) {
      undecided_mirrored.push_back({mirrored[k].at - line.line_start + shift, mirrored[k].stored});
    }
  }
  BracketCodes page_codes = BracketCodesOfLine(undecided_text, 0, undecided_mirrored);
  if (page_codes == BracketCodes::kUndecided && logical_lines != shape_lines) {
    page_codes = logical_lines > shape_lines ? BracketCodes::kLogical : BracketCodes::kShapes;
  }
  // Where no bracket of the page tells, the codes are taken for the characters meant, as browsers and office suites
  // write them and as readers of PDF text take them: turned, a lone bracket would face the wrong way.
  if (page_codes == BracketCodes::kUndecided) page_codes = BracketCodes::kLogical;
  for (const MirroredLine& line : mirrored_lines) {
    const BracketCodes codes = line.codes == BracketCodes::kUndecided ? page_codes : line.codes;
    if (codes == BracketCodes::kLogical) {
      KeepStoredCodes(out, std::span(mirrored).subspan(line.first, line.end - line.first));
    }
  }
  letters.Attach(std::move(out));
  return page_codes;
}

}  // namespace

void RestoreLogicalOrder(CLetterCont& letters, const CPage& page) { (void)PutInLogicalOrder(letters, page); }

bool StatesBracketShapes(const CLetterCont& letters, const CPage& page) {
  CLetterCont copy;
  copy.CopyFrom(letters);
  return PutInLogicalOrder(copy, page) != BracketCodes::kLogical;
}

}  // namespace velmora

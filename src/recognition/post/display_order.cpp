#include "recognition/post/display_order.h"

#include <algorithm>

#include "core/settings/keys/recognition.h"
#include "page/characters/page_scripts.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "support/log.h"
#include "support/unicode.h"

namespace velmora {
namespace {

constexpr char16_t kLeftToRightMark = u'\u200E';

bool IsBiDiPage(const CPage& page) { return IsArabicPage(page) || IsHebrewPage(page); }

// The letters of the line in their reading order, each marked with the direction of its run. Every writer takes the
// letters of a page as its text in reading order; ordered for display, with its runs from left to right, an Arabic
// line that holds a number or a Latin word came out with its parts in turn ("14 يتعلم الطلاب ... في" for "يتعلم
// الطلاب ... في 14"), wrong whichever way it is read.
std::vector<LETTER> MarkBiDiRuns(std::span<const LETTER> line) {
  std::u16string text;
  for (const LETTER& letter : line) text += letter.code;
  // A line without a right-to-left character is a left-to-right paragraph even on a Hebrew or Arabic page: its
  // closing full stop or bracket reads from the left with it.
  const bool right_to_left = std::ranges::any_of(text, IsRightToLeftCharacter);
  std::vector<LETTER> ordered(line.begin(), line.end());
  for (const BidiRun& run : BidiRuns(text, right_to_left)) {
    for (LETTER& letter : std::span(ordered).subspan(run.start, run.length)) {
      SetLayout(letter, POS_RTL, run.right_to_left);
    }
  }
  return ordered;
}

LETTER SpaceAfter(const LETTER& letter) {
  LETTER space = letter;
  space.code = CODE_SPACE;
  space.width = space.uncertainty = space.auxByte = space.cntChoices = space.cntSuggestions = 0;
  space.ext = space.choiceOffset = space.suggestionOffset = 0;
  ClearLayout(space, POS_WORD_END);
  return space;
}

// Which way a letter reads where runs meet: right-to-left letters one way, Latin letters and numbers the other; none
// for marks, punctuation and spaces.
enum class RunSide { kNone, kRightToLeft, kLeftToRight };

RunSide RunSideOf(char16_t code) {
  switch (bidiclass_uni(code)) {
    case BidiClass::kRightToLeft:
    case BidiClass::kArabicLetter: return RunSide::kRightToLeft;
    case BidiClass::kLeftToRight:
    case BidiClass::kEuropeanNumber:
    case BidiClass::kArabicNumber: return RunSide::kLeftToRight;
    default: return RunSide::kNone;
  }
}

// The line with a space letter at each word end that no space follows where a right-to-left word meets a Latin word
// or a number. A text layer may end a word there with the mark alone; the ordering knows the words apart by their
// spaces, and only a letter that a space follows keeps its word end, so the two words ran together where their runs
// meet. Inside a run the letters keep their order and the word end is left as it is.
std::vector<LETTER> WithSpacesWhereRunsMeet(std::span<const LETTER> line) {
  std::vector<LETTER> spaced;
  spaced.reserve(line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    spaced.push_back(line[i]);
    if (!EndsWord(line[i]) || HasLayout(line[i], POS_END_MASK) || i + 1 == line.size()) continue;
    const RunSide side = RunSideOf(line[i].code), next = RunSideOf(line[i + 1].code);
    if (side == RunSide::kNone || next == RunSide::kNone || side == next) continue;
    LETTER space = SpaceAfter(line[i]);
    space.left = LetterCoordinate(Right(line[i]));
    spaced.push_back(space);
  }
  return spaced;
}

// The marks that would turn a word of the script, or its place, to read from the left. The recogniser sets a mark
// that reads from the left after the words of a right-to-left line that it holds for other than right to left, and
// takes some pointed Hebrew words so, for their points; the mark then cuts the line's run in two and joins a number
// beside it to the run of the other way, which takes the spaces on the number's sides with it ("בְּשָׁעָה 7 וְיַחֲזֹר"
// came out as "וְיַחֲזֹר  7בְּשָׁעָה"). A mark after a letter of the script, its points or its punctuation, says nothing
// true of it and goes.
bool ContradictsItsWord(std::span<const LETTER> line, size_t index) {
  if (line[index].code != kLeftToRightMark) return false;
  for (size_t i = index; i > 0; --i) {
    const char16_t code = line[i - 1].code;
    if (IsSpace(line[i - 1])) return false;
    if (IsRightToLeftCharacter(code)) return true;
    const BidiClass kind = bidiclass_uni(code);
    if (kind != BidiClass::kNonSpacingMark && kind != BidiClass::kOtherNeutral && kind != BidiClass::kCommonSeparator)
      return false;
  }
  return false;
}

// The line without the marks that contradict their words; the line and word ends that such a mark carries go to the
// letter before it.
std::vector<LETTER> WithoutContradictingMarks(std::span<const LETTER> line) {
  std::vector<LETTER> kept;
  kept.reserve(line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    if (!ContradictsItsWord(line, i)) {
      kept.push_back(line[i]);
      continue;
    }
    SetLayout(kept.back(), line[i].layout & (POS_END_MASK | POS_WORD_END));
  }
  return kept;
}

void AppendLine(std::span<const LETTER> read, std::vector<LETTER>& result) {
  const std::vector<LETTER> spaced = WithSpacesWhereRunsMeet(WithoutContradictingMarks(read));
  const std::span<const LETTER> line = spaced;
  const bool ends_in_space = IsSpace(line.back());
  if (!ends_in_space)
    Log(LogModule::kRecognition, LogLevel::kWarning, "Oops: BiDi line without EOL space at %d", result.size());
  LETTER end = ends_in_space ? line.back() : SpaceAfter(line.back());
  std::vector<LETTER> ordered = MarkBiDiRuns(line.first(line.size() - ends_in_space));
  for (size_t i = 0; i < ordered.size(); ++i) {
    ClearLayout(ordered[i], POS_END_MASK);
    SetLayout(ordered[i], POS_WORD_END, i + 1 == ordered.size() || IsSpace(ordered[i + 1]));
  }
  const bool right_to_left = ordered.empty() || HasLayout(ordered.back(), POS_RTL);
  SetLayout(end, POS_RTL, right_to_left);
  if (ordered.empty()) {
    Log(LogModule::kRecognition, LogLevel::kWarning, "Oops: Empty BiDi line at %d", result.size());
  } else {
    end.left = LetterCoordinate(right_to_left ? ordered.back().left : Right(ordered.back()));
  }
  result.insert(result.end(), ordered.begin(), ordered.end());
  result.push_back(end);
}

}  // namespace

void DropDirectionMarks(CPage& page) {
  constexpr unsigned kEnds = POS_END_MASK | POS_WORD_END;
  CLetterCont& letters = page.GetLetters();
  for (int i = letters.Count() - 1; i >= 0; --i) {
    const LETTER& mark = letters[i];
    if (!IsDirectionMark(mark.code)) continue;
    // The line and zone ends that it carries go to the letter before it, and so does a word end, but not to a space.
    if (i > 0) SetLayout(letters[i - 1], mark.layout & (IsSpace(letters[i - 1]) ? unsigned{POS_END_MASK} : kEnds));
    letters.DeleteLetter(i);
  }
}

void FixBiDiLines(CPage& page) {
  if (!IsBiDiPage(page) || !sts_UseDisplayOrder) return;
  std::vector<LETTER> result;
  for (std::span<const LETTER> rest = page.GetLetters().Letters(); !rest.empty();) {
    const size_t length = std::min<size_t>(std::ranges::find_if(rest, EndsLine) - rest.begin() + 1, rest.size());
    AppendLine(rest.first(length), result);
    rest = rest.subspan(length);
  }
  page.GetLetters().Attach(std::move(result));
}

void MarkLineStartBullets(CPage& page) {
  constexpr std::u16string_view kBullets = u"-·•∎■▪◊";
  if (!IsBiDiPage(page)) return;
  for (bool starts_line = true; LETTER & letter : page.GetLetters()) {
    const bool is_bullet = starts_line && kBullets.find(letter.code) != kBullets.npos;
    SetInfo(letter, CHARINFO_BULLET, is_bullet);
    if (is_bullet) SetLayout(letter, POS_WORD_END);
    starts_line = EndsLine(letter);
  }
}

}  // namespace velmora

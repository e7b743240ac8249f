#include <algorithm>
#include <cstdlib>
#include <vector>

#include "recognition/post/letter_flags.h"
#include "recognition/post/letter_run.h"

namespace velmora {
namespace {

constexpr int kLevelTolerance = 15;  // base lines within this part of the size are the same

// The width of the space after the run. A run of no letters, as where a line begins with a space, has none of its
// own: its spaces stand before what follows.
int GapAfter(const LetterRun& run) {
  if (run.letters.empty()) return 0;
  const LETTER* after = run.letters.data() + run.letters.size();
  return after == run.rest.data() ? 0 : after->width;
}

bool Adjoins(const LetterRun& before, const LetterRun& run, int size) {
  if (before.ends_line || before.letters.empty() || run.letters.empty()) return false;
  return run.letters.front().left - Right(before.letters.back()) <= 3 * size;
}

bool StepsFrom(const LetterRun& run, const LetterRun& neighbour, const LetterRun& earlier) {
  const int size = std::min(run.Size(), neighbour.Size());
  return GapAfter(earlier) < 4 * size && 3 * std::abs(neighbour.base_line - run.base_line) > size;
}

// A short run that has one letter on its neighbours' base line takes that one.
bool IsUneven(const LetterRun& previous, LetterRun& run, const LetterRun& next) {
  constexpr size_t kShortRun = 4;
  if (run.ends_line) return !previous.ends_line && StepsFrom(run, previous, previous);
  if (!StepsFrom(run, next, run)) return false;
  if (run.letters.size() > kShortRun || previous.ends_line) return true;
  if (kLevelTolerance * std::abs(previous.base_line - next.base_line) > run.Size()) return true;

  const int level = (previous.base_line + next.base_line) / 2;
  const auto on_level = std::ranges::find_if(run.letters, [&](const LETTER& letter) {
    return std::abs(letter.baseLine - level) <= run.Size() / kLevelTolerance;
  });
  if (on_level != run.letters.end()) run.base_line = on_level->baseLine;
  return on_level == run.letters.end();
}

Shift Against(const LetterRun& run, const LetterRun& neighbour) {
  return run.base_line < neighbour.base_line ? Shift::kRaised : Shift::kLowered;
}

Shift ShiftBetween(const LetterRun& previous, const LetterRun& run, const LetterRun& next) {
  if (!previous.LooksLikeText() || !run.LooksLikeText() || !next.LooksLikeText()) return Shift::kNone;
  const auto [upper, lower] = std::minmax(previous.base_line, next.base_line);
  if (kLevelTolerance * (lower - upper) > previous.Size()) return Shift::kNone;
  const int distance = std::max({0, upper - run.base_line, run.base_line - lower});
  const bool is_index =
      run.Size() <= std::min(previous.Size(), next.Size()) && 7 * distance > std::max(previous.Size(), next.Size());
  return is_index ? Against(run, previous) : Shift::kNone;
}

// For a small run with text on one side only; it must be off by more than `twelfths` of that text's size.
Shift ShiftBeside(const LetterRun& run, const LetterRun& neighbour, int twelfths) {
  const bool is_index = run.punctuation < 4 && run.others == 0 && 3 * run.Size() < 2 * neighbour.Size() &&
                        neighbour.LooksLikeText() &&
                        12 * std::abs(neighbour.base_line - run.base_line) > twelfths * neighbour.Size();
  return is_index ? Against(run, neighbour) : Shift::kNone;
}

Shift ShiftOfRun(const LetterRun& previous, const LetterRun& run, const LetterRun& next, bool uneven) {
  const bool is_short = run.alphabetic + run.digits < 3;
  if (!Adjoins(previous, run, run.Size())) return uneven && is_short ? ShiftBeside(run, next, 5) : Shift::kNone;
  if (Adjoins(run, next, run.Size())) return ShiftBetween(previous, run, next);
  const bool is_number = run.alphabetic == 0 && run.digits < 5;
  return uneven && (is_short || is_number) ? ShiftBeside(run, previous, 3) : Shift::kNone;
}

// Walks the letters in runs, each judged against the runs beside it on its line.
void FlagRuns(std::span<LETTER> letters) {
  IndexLetterMarker marker;
  LetterRun previous, run = LetterRun::CutRun(letters);
  for (bool more = true; more;) {
    more = !run.rest.empty();
    const LetterRun next = LetterRun::CutRun(run.rest);
    const bool uneven = IsUneven(previous, run, next);
    if (run.alphabetic + run.digits > 0 && !IsBarcodeOrMark(run.letters[0])) {
      const bool has_context = !previous.letters.empty() && more && !HasStyle(run.letters[0], STY_DROPCAP);
      const Shift shift = has_context ? ShiftOfRun(previous, run, next, uneven) : Shift::kNone;
      run.Mark(shift);
      if (shift == Shift::kNone && !uneven && run.shifted == 0) marker.MarkIndexLetters(run);
    }
    previous = run;
    run = next;
  }
}

// The letter turned by half a turn within a frame that reaches `extent` both ways: a line upside down on the page
// then stands upright, its base line below the bodies of its letters and its reading running left to right.
void TurnByHalf(LETTER& letter, int extent) {
  const auto mirrored = [&](int coordinate) { return static_cast<uint16_t>(extent - coordinate); };
  letter.left = mirrored(Right(letter));
  letter.top = mirrored(Bottom(letter));
  letter.baseLine = mirrored(letter.baseLine);
}

}  // namespace

void FlagIndexLetters(std::span<LETTER> letters) {
  if (letters.empty() || IsBarcodeOrMark(letters[0])) return;
  if (std::ranges::none_of(letters, IsUpsideDown)) return FlagRuns(letters);

  // Whether a letter sits above or below its line is a matter of the line's own frame: the letters of lines upside
  // down are judged in a copy where they stand upright, and take the marks that they get there.
  int extent = 0;
  for (const LETTER& letter : letters) extent = std::max({extent, Right(letter), Bottom(letter), int{letter.baseLine}});
  std::vector<LETTER> upright(letters.begin(), letters.end());
  for (LETTER& letter : upright) {
    if (IsUpsideDown(letter)) TurnByHalf(letter, extent);
  }
  FlagRuns(upright);
  for (size_t i = 0; i < letters.size(); ++i) letters[i].style = upright[i].style;
}

}  // namespace velmora

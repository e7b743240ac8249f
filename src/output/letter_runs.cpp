/*
 * Selects and measures runs of letters without copying them. The runs are views, so the caller's
 * letters must outlive them. The Take functions also shorten the run they are given, which lets a
 * caller consume a page piece by piece until nothing is left.
 */
#include "output/letter_runs.h"

#include <algorithm>

#include "geometry/rect.h"
#include "support/unicode.h"
#include "text/utf16.h"

namespace velmora {
namespace {

LetterRun Take(LetterRun& run, size_t count) {
  const LetterRun taken = run.first(count);
  run = run.subspan(count);
  return taken;
}

LetterRun FirstRunWith(LetterRun letters, uint16_t LETTER::*field, int value) {
  // Gives only the first unbroken stretch: in zones 1 1 2 1, asking for 1 yields two letters. No
  // match yields an empty run.
  const auto first = std::ranges::find(letters, value, field);
  return {first, std::find_if(first, letters.end(), [&](const LETTER& letter) { return letter.*field != value; })};
}

}  // namespace

char16_t LeaderOf(const LETTER& letter) {
  switch (IsSpace(letter) ? letter.leaderKind : int{LEADER_BLANK}) {
    case LEADER_DOTS: return u'.';
    case LEADER_UNDERSCORES: return u'_';
    case LEADER_HYPHENS: return u'-';
    default: return 0;
  }
}

LetterRun LettersOfZone(LetterRun page, int zone) { return FirstRunWith(page, &LETTER::zone, zone); }

LetterRun LettersOfCell(LetterRun zone, int cell) { return FirstRunWith(zone, &LETTER::cellIndex, cell); }

LetterRun TakeThrough(LetterRun& run, unsigned end_flags) {
  // One letter is always taken, so a loop makes progress. The flagged letter is included; without
  // one the whole run goes.
  size_t count = 1;
  while (count < run.size() && !HasLayout(run[count - 1], end_flags)) ++count;
  return Take(run, count);
}

LetterRun TakeOneCharacter(LetterRun& run) {
  size_t count = run.size() > 1 && IsHighSurrogate(run[0].code) && IsLowSurrogate(run[1].code) ? 2 : 1;
  while (count < run.size() && bidiclass_uni(run[count].code) == BidiClass::kNonSpacingMark) ++count;
  return Take(run, count);
}

std::u16string CodesOf(LetterRun run) {
  std::u16string codes;
  for (const LETTER& letter : run) {
    if (letter.code) codes += letter.code;
  }
  return codes;
}

RECT BoundsOf(LetterRun run) {
  // Starts from a real box, as a zero rectangle could stretch the bounds to the origin.
  RECT bounds = run.empty() ? RECT{} : Box(run.front());
  for (const LETTER& letter : run) bounds = BoundingBox(bounds, Box(letter));
  return bounds;
}

int MeanBaseline(LetterRun run, bool with_spaces, int fallback) {
  int64_t sum = 0, count = 0;
  for (const LETTER& letter : run) {
    // A baseline of 0 counts as unknown.
    if (letter.baseLine && (with_spaces || !IsSpace(letter))) sum += letter.baseLine, ++count;
  }
  return count ? static_cast<int>(sum / count) : fallback;
}

}  // namespace velmora

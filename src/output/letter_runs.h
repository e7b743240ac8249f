// Cutting a page's letters into zones, cells, lines, words and characters.
#pragma once

#include <span>
#include <string>

#include "page/letters/letter.h"

namespace velmora {

using LetterRun = std::span<const LETTER>;

inline bool IsLineBreak(const LETTER& letter) { return letter.code == u'\r' || letter.code == u'\n'; }

// The character that fills a leader; 0 for any other letter.
char16_t LeaderOf(const LETTER& letter);

LetterRun LettersOfZone(LetterRun page, int zone);
LetterRun LettersOfCell(LetterRun zone, int cell);

// Take letters off the front of a run that is not empty: up to the first with one of `end_flags`, or one character
// with its second surrogate and its combining marks.
LetterRun TakeThrough(LetterRun& run, unsigned end_flags);
LetterRun TakeOneCharacter(LetterRun& run);

std::u16string CodesOf(LetterRun run);
RECT BoundsOf(LetterRun run);

// The mean of the baselines that are known; `fallback` when none is.
int MeanBaseline(LetterRun run, bool with_spaces, int fallback);

}  // namespace velmora

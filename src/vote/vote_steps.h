// The steps of the votes between engine results, for the entry points and their tests.
#pragma once

#include <velmora/types.h>

#include "vote/containers/vote_array.h"
#include "vote/decider/superior.h"
#include "vote/vote.h"

namespace velmora {

class CLetterCont;
class CPage;
class CVoteRes;
class CVSynchManager;
class CVoteSync;

// The word pre-pass: where the engines read a word differently, a record of the readings; where they read it alike
// (and no language claims it), an entry of the adaptive word list. C may be null.
void collectWordAlternatives(WordAlternRecords* records, CVArray<ADAPTWORD>* words, CVSynchManager* synchs, CVoteRes* a,
                             CVoteRes* b, CVoteRes* c);

// A new NUL-terminated copy of the text of objects [from, to), the area of the objects up to the first line end,
// and the number of word ends among from .. to - 2. Returns the length.
int getRangeText(char16_t** text, RECT* area, int* wordEnds, const CVoteRes* res, int from, int to);

// A record of up to three readings, which it takes over (their pointers become null); none when two areas do not
// overlap.
void addAlternatives(WordAlternRecords* records, int length1, char16_t** text1, const RECT& area1, int length2,
                     char16_t** text2, const RECT& area2, int length3, char16_t** text3, const RECT* area3);

// Carries font attributes between the results of the synchronisation: with which 1 its first result receives them.
void copyFontAttributes(CVoteSync* sync, int which);

void insertWordAlternatives(CLetterCont* cont, const WordAlternRecords& records);
void trimLineEndSpaces(CLetterCont* cont);
void repairZoneRuns(CLetterCont* cont, CPage* page);

// Marks the objects whose characters the zone's character set does not enable.
void markCharacterSets(CVoteRes* res);
// Keeps every letter's style word in its extension record, where the spell agent reads it back.
void saveStyleWords(CLetterCont* cont);

}  // namespace velmora

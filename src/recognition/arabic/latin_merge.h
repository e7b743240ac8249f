// The Latin words of an Arabic page. At the accurate setting the Latin engine reads the page too; its words that
// stand on Latin ink go into the Arabic module's reading, and the rest of its reading, garbage made of Arabic script,
// is dropped first.
#pragma once

#include "support/error.h"

namespace velmora {

class CLetterCont;
class ArabicLexicon;
class CPage;

// Merges the Latin run into `arabic`, both in display order; `latin` loses the letters that the screening drops.
// Nothing happens unless both hold letters and the page's clumps can be had; always REC_OK.
RECERR MergeArabicLatinRuns(CPage& page, CLetterCont& latin, CLetterCont& arabic);

// Puts each word of `latin` into the line of `arabic` that it stands on, at its place from the left; words on no
// line of theirs become lines of their own, but those that the Latin engine doubts and those read from the tops of
// strokes whose ink `clumps` shows going on below them. `target` receives the result. With a lexicon, a known Latin
// word also takes the place of Arabic letters that make no known word.
void MergeLetterRuns(CLetterCont& target, const CLetterCont& arabic, const CLetterCont& latin,
                     const CLetterCont& clumps, const ArabicLexicon* lexicon = nullptr);

// A space where the reading changes from one engine to the other across a gap as wide as the line's spaces.
void InsertRunChangeSpaces(CLetterCont& letters);
// Drops a single letter of the Arabic module between two Latin letters of the Latin engine.
void DropLoneModuleLetters(CLetterCont& letters);

// Makes the wrapper of the Arabic module merge through MergeArabicLatinRuns.
void InstallArabicMerge();

}  // namespace velmora

// The last passes over the letters of Arabic and Hebrew pages; they leave others alone.
#pragma once

namespace velmora {

class CPage;

// The recogniser gives the invisible marks that set the direction of a right-to-left line's Latin words and numbers as
// letters of their own, each with the box of a glyph beside it; no glyph of the page shows them, and in the text they
// would stick to the words and make them other words. They go once the display order, which they help to make, is
// made.
void DropDirectionMarks(CPage& page);
// Puts the runs of each line into display order, marks right-to-left letters, and ends each line with a space.
void FixBiDiLines(CPage& page);
void MarkLineStartBullets(CPage& page);

}  // namespace velmora

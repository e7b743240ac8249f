// The last passes over the letters of Arabic and Hebrew pages; they leave others alone.
#pragma once

namespace velmora {

class CPage;

// The recogniser gives the invisible marks that set the direction of a right-to-left line's Latin words and numbers as
// letters of their own, each with the box of a glyph beside it; no glyph of the page shows them, and in the text they
// would stick to the words and make them other words. They go once the lines' runs, which they help to find, are
// marked.
void DropDirectionMarks(CPage& page);
// Marks the letters of each right-to-left run, keeps every line in reading order, and ends each line with a space.
void FixBiDiLines(CPage& page);
void MarkLineStartBullets(CPage& page);

}  // namespace velmora

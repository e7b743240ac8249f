// The last passes over the letters of Arabic and Hebrew pages; they leave others alone.
#pragma once

namespace velmora {

class CPage;

// Marks the right-to-left letters of each line, which keeps its reading order, and ends each line with a space.
void FixBiDiLines(CPage& page);
void MarkLineStartBullets(CPage& page);

}  // namespace velmora

// The last passes over the letters of Arabic and Hebrew pages; they leave others alone.
#pragma once

namespace velmora {

class CPage;

// Puts the runs of each line into display order, marks right-to-left letters, and ends each line with a space.
void FixBiDiLines(CPage& page);
void MarkLineStartBullets(CPage& page);

}  // namespace velmora

// Makes one line of each rule, and no more than one rule of each line.
#pragma once

#include "imaging/lines/found_line.h"

namespace velmora {

class CImage;

// Joins lines that continue each other across a small gap.
void MergeCollinearLines(FoundLines& found);

// Splits lines whose gap lies between two lines of the other direction, as between two tables, and merges the lines
// whose ends do not meet such a line. The image is locked.
void FinishLineSearchPair(const CImage& image, FoundLines& horizontal, FoundLines& vertical);

}  // namespace velmora

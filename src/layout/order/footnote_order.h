#pragma once

#include <vector>

namespace velmora {

class CPage;

// Moves, in `order` (the index of the zone read at each place), the footnotes of a page with a text layer that stand
// under some of its columns only to after the columns beside them.
void ReadFootnotesAfterColumns(const CPage& page, std::vector<int>& order);

}  // namespace velmora

#pragma once

#include <vector>

namespace velmora {

class CPage;

// Moves, in `order` (the index of the zone read at each place), each note that stands in the page's margin beside a
// paragraph to right before that paragraph when it stands on its left, to right after it when it stands on its right.
void ReadMarginNotesBesideText(const CPage& page, std::vector<int>& order);

}  // namespace velmora

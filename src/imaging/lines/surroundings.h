#pragma once

namespace velmora {

class LineSearchContext;
struct FoundLine;

// Tells a rule from a straight stretch of a word or picture by how evenly the black ends on either side of it.
bool CheckLineSurroundings(const LineSearchContext& context, const FoundLine& line);

}  // namespace velmora

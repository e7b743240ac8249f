#pragma once

namespace velmora {

class LineTable;

// Gives punctuation, accents and other stray pieces to the lines that they belong to.
void FinishTextLines(LineTable& table);

}  // namespace velmora

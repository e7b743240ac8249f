#pragma once

#include <string>

namespace velmora {

class CPage;

// The page's lines on a grid of character cells, so that columns, indents and gaps survive in a monospaced view.
void AppendFormattedText(const CPage& page, std::u16string& text);

}  // namespace velmora

#pragma once

#include <string>

namespace velmora {

class CPage;

// The page's lines on a grid of character cells, so that columns, indents and gaps survive in a monospaced view.
// `unicode` tells whether the text goes out as UTF-16.
void AppendFormattedText(const CPage& page, bool unicode, std::u16string& text);

}  // namespace velmora

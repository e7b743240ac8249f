#pragma once

#include <velmora/letters.h>

#include <span>

namespace velmora {

// Marks the lines that end a paragraph, judging by spacing, indents and sizes, and the page's last letter.
void SetEndOfParagraphs(std::span<LETTER> letters);

}  // namespace velmora

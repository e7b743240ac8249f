#pragma once

#include <velmora/letters.h>

#include <span>
#include <string>

namespace velmora {

// The letters of one page, with the breaks and separators of the Kernel.DTxt.txt settings.
void AppendPlainText(std::span<const LETTER> letters, std::u16string& text);

}  // namespace velmora

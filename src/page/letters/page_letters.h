#pragma once

#include <velmora/image_types.h>

#include <span>

#include "page/letters/letter.h"

namespace velmora {

class CPage;

// Converts the boxes, base lines and sizes of letters from the pixels of the page's OCR image to those of another.
RECERR TransformLetters(const CPage& page, IMAGEINDEX target, std::span<LETTER> letters);

}  // namespace velmora

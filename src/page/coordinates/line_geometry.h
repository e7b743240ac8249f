// Rule lines and cells, with their thicknesses, between the OCR image and another image of the page.
#pragma once

#include <velmora/image_types.h>
#include <velmora/page.h>

namespace velmora {

class CPage;

enum class CellDirection { kOcrToImage, kImageToOcr };

// In place. Any image but the original, the black-and-white and the OCR image counts as the current one. No thickness
// shrinks to nothing.
RECERR TransformCellInfo(const CPage& page, IMAGEINDEX ii, CELL_INFO& cell, CellDirection direction);
RECERR TransformLineFromOcr(const CPage& page, IMAGEINDEX ii, RLINE& line);

}  // namespace velmora

/*
 * Construction and destruction are defined here because deleting the held image needs the full
 * CImage type.
 */
#include "forms/template/anchor_area.h"

#include "image/image.h"

namespace velmora {

AnchorOcrArea::AnchorOcrArea() = default;
AnchorOcrArea::~AnchorOcrArea() = default;

}  // namespace velmora

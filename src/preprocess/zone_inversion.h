#pragma once

#include <velmora/errors.h>

namespace velmora {

class CPage;

// Inverts the area of an OCR zone in the OCR image when it holds white print on black.
RECERR ImageAutoInvertZone(CPage* page, int zone);

}  // namespace velmora

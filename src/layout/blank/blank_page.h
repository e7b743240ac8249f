// Whether a sheet is empty.
#pragma once

#include <velmora/types.h>

namespace velmora {

class CImage;
class CPage;

// The thorough test: weighs the ink that is left without specks, edge shadows and border lines against a budget set by
// Kernel.Img.BlankPage.Sensitivity, inside Kernel.Img.BlankPage.Margin.*.
RECERR DetectBlankPage(CPage& page, bool& blank);

// The quick test: `percent` (80 to 100) of the rectangle of the current image (null: all of it) must be paper.
RECERR DetectBlankPageEx(CPage& page, int percent, const RECT* rect, bool& blank);

// Whether `percent` of the pixels lie in a narrow range of grays; on a rendered PDF page, whether all are alike.
RECERR HistogramIsFlat(const CImage& image, int percent, const RECT* rect, bool textual_pdf, bool& flat);

}  // namespace velmora

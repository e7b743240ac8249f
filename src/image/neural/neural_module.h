// The entries of neurox, the module that locates handwriting, removes lines, smooths and enlarges. Each returns 0 or a
// RECERR. The library calls them one at a time, and the two that quit even without a start.
#pragma once

#include <velmora/types.h>

namespace velmora {
class CImage;
}

extern "C" {

int NNEngineInit();
// `output` becomes a 1-bit image of the input's size with the handwritten ink alone. With `option` 0 only what is
// plainly handwriting is taken.
int ImgLocateHandwriting(velmora::CImage* input, unsigned char option, velmora::CImage* output);
void NNEngineQuit();

int NNEngineRLInit();
// Whitens the line between two points, and keeps the strokes that cross it.
int NNEngineRemoveLine(velmora::CImage* image, const POINT& start, const POINT& end);
void NNEngineRLQuit();

// Both work in place, in a square of `size` pixels. A size or a deviation that is not positive follows from the others.
int GaussF(velmora::CImage* image, int size, double sigma_x, double sigma_y);
int BilateralF(velmora::CImage* image, int size, double sigma_color, double sigma_space);

int ResizeImgLinearF(velmora::CImage* source, SIZE size, velmora::CImage* target);
}

// The outline or the box of the one object at a given point of an image. A null `area` is the whole image; pixels
// outside it are background. A wrong depth, a bad area, a point outside it or a refused lock is recorded and gives 0.
#pragma once

#include <span>

#include "image/contour/chain_code.h"

namespace velmora {

class CImage;
class PIXELS;

// Writes the outline of the black (ImageContur0: white) object from the top edge of the pixel at `start`, closed by
// ChainCode::End, and returns the number of moves. When they do not all fit, the leading ones are written and the
// number is negated. 0 when that edge is on no outline.
int ImageContur(const CImage* image, POINT start, std::span<ChainCode> chain, const RECT* area);
int ImageContur0(const CImage* image, POINT start, std::span<ChainCode> chain);

// The same, without a closing code, for the 4-connected region of `value` in an 8-bit image; with a 1-bit `mask` only
// its set pixels count. With kValueOnTheLeft the region is that of the pixel left of `start`, walked from its right
// edge down and without the mask's set pixels: from the first pixel of a hole, this outlines the hole.
inline constexpr int kValueOnTheLeft = -1;
int ImageConturC(const CImage* image, int value, POINT start, std::span<ChainCode> chain, const RECT* area,
                 const CImage* mask);
int ImageConturC(const PIXELS* pixels, int value, POINT start, std::span<ChainCode> chain, const RECT* area,
                 const PIXELS* mask);

// The box of the black (ImageSegment0: white) object whose run starts at `start`.
bool ImageSegment1(const CImage* image, POINT start, RECT* box, const RECT* area);
bool ImageSegment0(const CImage* image, POINT start, RECT* box);

// The box of the black object from any of its pixels. Returns its first column in that row, or -1 after a failure.
int ImageSegment1l(const CImage* image, POINT start, RECT* box, const RECT* area);

}  // namespace velmora

// Quarter turns and mirrors.
#pragma once

#include <velmora/page.h>

#include "image/image.h"

namespace velmora {

inline constexpr int kRotationMirrorBit = 0x80;

constexpr bool IsMirrored(IMG_ROTATE rotation) { return (rotation & kRotationMirrorBit) != 0; }
constexpr IMG_ROTATE WithoutMirror(IMG_ROTATE rotation) {
  return static_cast<IMG_ROTATE>(rotation & ~kRotationMirrorBit);
}
// True for the turns that exchange width and height.
constexpr bool IsQuarterTurn(IMG_ROTATE rotation) {
  return WithoutMirror(rotation) == ROT_RIGHT || WithoutMirror(rotation) == ROT_LEFT;
}
// The size after the turn; a quarter turn exchanges width and height, and turning back is the same.
constexpr SIZE Turned(SIZE size, IMG_ROTATE turn) { return IsQuarterTurn(turn) ? SIZE{size.cy, size.cx} : size; }
// False for ROT_AUTO and for what is no turn at all.
constexpr bool IsDefiniteTurn(IMG_ROTATE rotation) {
  return WithoutMirror(rotation) >= ROT_NO && WithoutMirror(rotation) <= ROT_LEFT;
}

constexpr bool CanBeTurned(int bits_per_pixel) {
  return bits_per_pixel == 1 || bits_per_pixel == 4 || bits_per_pixel == 8 || bits_per_pixel == 24;
}

// Turn an image in place. A failure leaves it as it was.
bool ImageRotateImg(CImage* image, IMG_ROTATE rotation);
bool RotateInPlace180(CImage* image);

// Turns a rectangle together with its page, which has `page_size` before the turn.
void ImgRotateRect(SIZE page_size, RECT* rect, IMG_ROTATE rotation);
// Likewise a rule line: a quarter turn makes a horizontal rule vertical and a vertical one horizontal.
RLINE ImgRotateLine(SIZE page_size, RLINE line, IMG_ROTATE rotation);

}  // namespace velmora

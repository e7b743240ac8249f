// Separator sheets: a fixed bar pattern across the page, and a code in a frame.
#pragma once

#include <velmora/image_types.h>

#include <span>

namespace velmora {

class CImage;
class CPage;

inline constexpr size_t kCoverCodeSize = 256;

// The turn that sets a sheet upright, ROT_NO or ROT_DOWN; ROT_AUTO for a 1-bit image without the pattern.
IMG_ROTATE FindCoverPattern(const CImage& image);

// Sets a sheet upright and writes its terminated code; the page is then left without zones and letters. Any other page,
// and a sheet without a frame, give success and leave `code` as it is.
RECERR RecognizeCoverPage(CPage& page, std::span<WCHAR, kCoverCodeSize> code);

}  // namespace velmora

// Turning the red pupils of a flash photograph gray.
#pragma once

#include <velmora/types.h>

namespace velmora {

class CImage;

// Finds round red blobs of plausible size in a rectangle of a 24-bit image (which must lie inside it) by a strict and
// a loose classification of their colours, grows them into the reddish pixels around them, and grays them.
// MEM_NOMEMORY_ERR when the masks cannot be made or locked.
RECERR RemoveRedEye(CImage& image, const RECT& rect);

}  // namespace velmora

// The image library that the recogniser stores its line pictures with writes each of them as a PNG file in memory,
// through pixWriteMem, and reads it back at once. The definitions here come before the image library's and the PNG
// library's in the recogniser's search order, as the reader is loaded with them, and so see each such call. On a
// thread that holds PlainPictures a PNG file in memory is written in the image library's own serialized form instead,
// a header and a copy of the raster, which it reads back as it reads a PNG file: the same size, depth and pixels, where
// even a stored PNG file cost a pass of the PNG library over every row each way. That form keeps no resolution, and
// the recogniser scales the picture for its network by its height alone. Where the PNG writer is still called there
// for a picture that asks for no compression of its own, deflate's stored blocks are asked for: the default level cost
// about two hundred instructions a pixel, and with no filter libpng no longer tries all five on each row. A host that
// brought these libraries in itself keeps their own, and the files stay as they were.
#include "engines/reader/plain_pictures.h"

#include <dlfcn.h>
#include <leptonica/allheaders.h>
#include <png.h>
#include <zlib.h>

#include <utility>

namespace velmora::reader {
namespace {

thread_local bool plain = false;

}  // namespace

PlainPictures::PlainPictures() : outer_(std::exchange(plain, true)) {}

PlainPictures::~PlainPictures() { plain = outer_; }

}  // namespace velmora::reader

extern "C" [[gnu::visibility("default")]] void png_set_compression_level(png_structrp png, int level) {
  using Entry = void(png_structrp, int);
  static Entry* const library = reinterpret_cast<Entry*>(dlsym(RTLD_NEXT, "png_set_compression_level"));
  if (!library) return;
  if (velmora::reader::plain && level == Z_DEFAULT_COMPRESSION) {
    library(png, Z_NO_COMPRESSION);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    return;
  }
  library(png, level);
}

extern "C" [[gnu::visibility("default")]] l_ok pixWriteMem(l_uint8** data, size_t* size, PIX* pix, l_int32 format) {
  using Entry = l_ok(l_uint8**, size_t*, PIX*, l_int32);
  static Entry* const library = reinterpret_cast<Entry*>(dlsym(RTLD_NEXT, "pixWriteMem"));
  if (!library) return 1;
  return library(data, size, pix, velmora::reader::plain && format == IFF_PNG ? IFF_SPIX : format);
}

// The image library that the recogniser stores its line pictures with sets the compression of each PNG file it writes
// through the PNG library's png_set_compression_level. The definition here comes before the PNG library's in the
// recogniser's search order, as the reader is loaded with it, and so sees each such call. On a thread that holds
// PlainPictures it asks for a stored file instead: deflate's stored blocks cost a copy to write and to read, where the
// default level cost about two hundred instructions a pixel, and with no filter libpng no longer tries all five on
// each row. A host that brought the PNG library in itself keeps that library's own, and the files stay compressed.
#include "engines/reader/plain_pictures.h"

#include <dlfcn.h>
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

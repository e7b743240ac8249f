// The saving entries of the PNG filter.
#include <cmath>

#include "png/png_calls.h"

namespace velmora::png {
namespace {

// Writes one image to a PNG file row by row through libpng, for a host that holds the object as an
// opaque handle. A save runs in a fixed order: IF_StartSave creates the file, IF_SaveHeader sets
// the row count, IF_SaveLine takes that many rows, and IF_CloseSave ends the file and frees the
// object. The counter rows_left_ keeps that order: after a failed row it turns to kUnusable, and
// later rows and the end are refused.
class Writer {
 public:
  ~Writer() { png_destroy_write_struct(&png_, &info_); }

  bool Open(const char* path) {
    if (Failed(file_.Open(path, OpenMode::kCreate))) return false;
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    info_ = png_create_info_struct(png_);
    // For a null png_ libpng gives a null info structure too, so this one test covers both.
    return info_ != nullptr;
  }

  bool WriteHeader(const IF_HEADER& header, const uint8_t* palette) {
    const bool colour = header.bits_per_pixel == 24;
    const int type = colour ? PNG_COLOR_TYPE_RGB : palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_GRAY;
    const bool written = Guarded(png_, [&] {
      // The empty flush function must stay: given null, libpng uses its own, which takes the io
      // pointer for a C FILE.
      png_set_write_fn(png_, &file_, WriteData, [](png_structp) {});
      png_set_IHDR(png_, info_, header.width, header.height, colour ? 8 : static_cast<int>(header.bits_per_pixel), type,
                   PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
      if (palette) png_set_PLTE(png_, info_, reinterpret_cast<png_const_colorp>(palette), header.palette);
      if (header.x_resolution != 0 && header.y_resolution != 0) {
        png_set_pHYs(png_, info_, PerMetre(header.x_resolution), PerMetre(header.y_resolution), PNG_RESOLUTION_METER);
      }
      png_write_info(png_, info_);
    });
    if (written) rows_left_ = header.height;
    return written;
  }

  bool WriteLine(const uint8_t* line) {
    const bool written = rows_left_ > 0 && Guarded(png_, [&] { png_write_row(png_, line); });
    // A height of 2 counts 2, 1, 0, and Finish writes the end only at 0; a third row would make it
    // -1.
    rows_left_ = written ? rows_left_ - 1 : kUnusable;
    return written;
  }

  bool Finish() {
    return rows_left_ == 0 && Guarded(png_, [&] { png_write_end(png_, info_); });
  }

 private:
  static constexpr int64_t kUnusable = -1;

  // 300 dpi gives 11811 pixels per metre.
  static uint32_t PerMetre(uint32_t dpi) { return std::min<long>(std::lround(dpi * kInchesPerMetre), PNG_UINT_31_MAX); }

  static void WriteData(png_structp png, png_bytep data, size_t size) {
    if (Failed(FileOf(png).Write(data, size))) png_error(png, "write");
  }

  File file_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  int64_t rows_left_ = kUnusable;
};

}  // namespace
}  // namespace velmora::png

using namespace velmora::png;

FILTER_ENTRY int IF_StartSave(const char* path, void** save) {
  return Entry([&] {
    auto writer = std::make_unique<Writer>();
    *save = writer->Open(path) ? writer.release() : nullptr;
    return *save != nullptr;
  });
}

FILTER_ENTRY int IF_SaveHeader(void* save, const IF_HEADER* header, int, const uint8_t* palette) {
  return Entry([&] { return static_cast<Writer*>(save)->WriteHeader(*header, palette); });
}

FILTER_ENTRY int IF_SaveLine(void* save, const uint8_t* line) {
  return Entry([&] { return static_cast<Writer*>(save)->WriteLine(line); });
}

FILTER_ENTRY int IF_CloseSave(void* save, const void*, int) {
  const std::unique_ptr<Writer> writer(static_cast<Writer*>(save));
  return Entry([&] { return writer->Finish(); });
}

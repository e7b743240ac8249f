// The loading entries of the PNG filter.
#include <algorithm>
#include <cmath>
#include <optional>

#include "png/png_calls.h"

namespace velmora::png {
namespace {

constexpr size_t kPaletteBytes = 768;
// Deflate codes no more than about a thousand bytes in each byte of its data; a little more room covers the rows of a
// small image, whose compressed form is mostly overhead.
constexpr uint64_t kMostDeflateExpansion = 1032;
constexpr uint64_t kRoomForSmallImages = 1 << 16;
// libpng reads the compressed stream through to its end before it hands over the last row, and a stream may go on for
// gigabytes past the image. The last row takes no more than a deflate coder may need for it at worst (its longest
// codes take under two bytes a byte), and a little room for the end of the stream and for the chunks around it.
constexpr uint64_t kMostCodedBytesPerRowByte = 2;
constexpr uint64_t kRoomForTheStreamEnd = 1 << 16;
constexpr unsigned kMost8 = 0xFF, kMost16 = 0xFFFF;

// A sample seen through its opacity over a white page, as a viewer shows it; both at `most`, the full value.
unsigned OverWhite(unsigned sample, unsigned opacity, unsigned most) {
  return static_cast<unsigned>((uint64_t{sample} * opacity + uint64_t{most} * (most - opacity) + most / 2) / most);
}

class Reader {
 public:
  ~Reader() { png_destroy_read_struct(&png_, &info_, nullptr); }

  bool Open(const char* path) {
    if (Failed(file_.Open(path, OpenMode::kRead))) return false;
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    info_ = png_create_info_struct(png_);
    return info_ != nullptr;
  }

  bool ReadHeader(IF_HEADER* header) {
    if (!Run([&] { StartReading(); })) return false;
    *header = {.width = png_get_image_width(png_, info_),
               .height = png_get_image_height(png_, info_),
               .x_resolution = DotsPerInch(png_get_x_pixels_per_meter(png_, info_)),
               .y_resolution = DotsPerInch(png_get_y_pixels_per_meter(png_, info_)),
               .bytes_per_line = static_cast<uint32_t>(png_get_rowbytes(png_, info_)),
               .palette = png_get_color_type(png_, info_) == PNG_COLOR_TYPE_PALETTE,
               .bits_per_pixel = uint32_t{png_get_bit_depth(png_, info_)} * png_get_channels(png_, info_)};
    source_bytes_ = header->bytes_per_line;
    if (with_alpha_) {
      // The samples of the colours alone, in 8 bits.
      header->bits_per_pixel = 8 * (png_get_channels(png_, info_) - 1u);
      header->bytes_per_line = header->width * (header->bits_per_pixel / 8);
    }
    header_ = *header;
    return true;
  }

  bool GetPalette(uint8_t* palette) const {
    png_colorp colours = nullptr;
    int count = 0;
    if (!png_get_PLTE(png_, info_, &colours, &count)) return false;
    std::memset(palette, 0, kPaletteBytes);
    std::memcpy(palette, colours, count * sizeof *colours);
    // Entries that the file makes see-through take the white of the page behind them.
    png_bytep opacities = nullptr;
    int opacity_count = 0;
    if (png_get_tRNS(png_, info_, &opacities, &opacity_count, nullptr)) {
      for (int i = 0; i < std::min(opacity_count, count); ++i) {
        for (int channel = 0; channel < 3; ++channel)
          palette[3 * i + channel] = static_cast<uint8_t>(OverWhite(palette[3 * i + channel], opacities[i], kMost8));
      }
    }
    return true;
  }

  bool ReadLine(uint8_t* line, size_t size) {
    const size_t line_bytes = header_.bytes_per_line;
    if (size < line_bytes || next_row_ >= header_.height) return false;
    const size_t row = next_row_++;
    if (passes_ == 1 && row + 1 == header_.height) LimitTheLastRow();
    if (passes_ == 1 && !with_alpha_) return Run([&] { png_read_row(png_, line, nullptr); }) || ran_on_past_the_image_;
    if (passes_ == 1) {
      row_.resize(source_bytes_);
      if (!Run([&] { png_read_row(png_, row_.data(), nullptr); }) && !ran_on_past_the_image_) return false;
      ShowOverWhite(row_.data(), line);
      return true;
    }
    if (row == 0) ReadAllPasses();
    if (failed_) return false;
    if (with_alpha_) {
      ShowOverWhite(&image_[row * source_bytes_], line);
    } else {
      std::memcpy(line, &image_[row * line_bytes], line_bytes);
    }
    return true;
  }

 private:
  static uint32_t DotsPerInch(uint32_t per_metre) { return std::lround(per_metre / kInchesPerMetre); }

  static void ReadData(png_structp png, png_bytep buffer, size_t size) {
    auto& self = *static_cast<Reader*>(png_get_io_ptr(png));
    if (self.last_row_budget_) {
      if (size > *self.last_row_budget_) {
        self.ran_on_past_the_image_ = self.AllRowsDecoded();
        png_error(png, "compressed data goes on past the image");
      }
      *self.last_row_budget_ -= size;
    }
    if (Failed(self.file_.Read(buffer, size))) png_error(png, "read");
  }

  // After a failure libpng must not be called again.
  template <class Calls>
  bool Run(const Calls& calls) {
    failed_ = failed_ || !Guarded(png_, calls);
    return !failed_;
  }

  // Lines come as 1, 4 or 8 bits of gray or palette, or as colour of 24 or 48 bits. Pixels that the file makes
  // see-through are shown over a white page, as a viewer shows them: a page drawn on a clear ground would otherwise
  // read as the colour that its clear pixels happen to hold, often black.
  void StartReading() {
    png_set_read_fn(png_, this, ReadData);
    png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_AS_DEFAULT, reinterpret_cast<png_const_bytep>("pHYs"), 1);
    png_read_info(png_, info_);
    stored_row_bytes_ = png_get_rowbytes(png_, info_);
    const int type = png_get_color_type(png_, info_), depth = png_get_bit_depth(png_, info_);
    if (depth == 2 && type == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(png_);
    if (depth == 2 && type == PNG_COLOR_TYPE_PALETTE) png_set_packing(png_);
    const bool clear_colour = type != PNG_COLOR_TYPE_PALETTE && png_get_valid(png_, info_, PNG_INFO_tRNS);
    if (clear_colour) png_set_tRNS_to_alpha(png_);
    with_alpha_ = clear_colour || (type & PNG_COLOR_MASK_ALPHA) != 0;
    if (depth == 16 && type != PNG_COLOR_TYPE_RGB && !with_alpha_) png_set_strip_16(png_);
    passes_ = png_set_interlace_handling(png_);
    png_read_update_info(png_, info_);
  }

  // One row of samples with opacity, of 8 or 16 bits, becomes the row of 8-bit samples without it.
  void ShowOverWhite(const uint8_t* from, uint8_t* to) const {
    const unsigned colours = png_get_channels(png_, info_) - 1u;
    const bool wide = png_get_bit_depth(png_, info_) == 16;
    const auto sample = [&](unsigned at) { return wide ? unsigned{from[2 * at]} << 8 | from[2 * at + 1] : from[at]; };
    const unsigned most = wide ? kMost16 : kMost8;
    for (uint32_t x = 0; x < header_.width; ++x, from += (wide ? 2 : 1) * (colours + 1)) {
      for (unsigned channel = 0; channel < colours; ++channel) {
        const unsigned shown = OverWhite(sample(channel), sample(colours), most);
        *to++ = static_cast<uint8_t>(wide ? (shown * kMost8 + kMost16 / 2) / kMost16 : shown);
      }
    }
  }

  // No line of an interlaced image is complete before the last pass, so the image is held whole; one whose stated
  // rows could not be coded in what is left of the file is not all there, and a few bytes must not hold gigabytes.
  void ReadAllPasses() {
    if (uint64_t{stored_row_bytes_} * header_.height >
        file_.Remaining() * kMostDeflateExpansion + kRoomForSmallImages) {
      failed_ = true;
      return;
    }
    image_.resize(source_bytes_ * header_.height);
    Run([&] {
      for (int pass = 0; pass < passes_; ++pass) {
        for (size_t y = 0; y < header_.height; ++y) {
          if (pass + 1 == passes_ && y + 1 == header_.height) LimitTheLastRow();
          png_read_row(png_, &image_[y * source_bytes_], nullptr);
        }
      }
    });
    if (ran_on_past_the_image_) failed_ = false;
  }

  // libpng has handed over the last row, and reads on only to find the end of the stream.
  bool AllRowsDecoded() const {
    constexpr png_uint_32 kInterlacePasses = 7;
    return passes_ == 1 ? png_get_current_row_number(png_) >= header_.height
                        : png_get_current_pass_number(png_) >= kInterlacePasses;
  }

  void LimitTheLastRow() {
    last_row_budget_ = kMostCodedBytesPerRowByte * (stored_row_bytes_ + 1) + kRoomForTheStreamEnd;
  }

  File file_;
  std::optional<uint64_t> last_row_budget_;  // the bytes that reading may still take, once the last row is read
  // The stream went on past a picture that was whole, and was left there: the picture stands.
  bool ran_on_past_the_image_ = false;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  IF_HEADER header_ = {};
  size_t source_bytes_ = 0;      // a row as libpng gives it, with its opacity
  size_t stored_row_bytes_ = 0;  // a row as the file codes it
  int passes_ = 1;
  uint32_t next_row_ = 0;
  bool with_alpha_ = false;
  bool failed_ = false;
  Bytes image_, row_;
};

}  // namespace
}  // namespace velmora::png

using namespace velmora::png;

FILTER_ENTRY int IF_SetFile(const char* path, void** file) {
  return Entry([&] {
    auto reader = std::make_unique<Reader>();
    *file = reader->Open(path) ? reader.release() : nullptr;
    return *file != nullptr;
  });
}

FILTER_ENTRY int IF_LoadHeader(void* file, int page, IF_HEADER* header) {
  return Entry([&] { return page == 0 && static_cast<Reader*>(file)->ReadHeader(header); });
}

FILTER_ENTRY int IF_GetPalette(void* file, uint8_t* palette) {
  return Entry([&] { return static_cast<Reader*>(file)->GetPalette(palette); });
}

FILTER_ENTRY int IF_LoadLine(void* file, uint8_t* line, unsigned long size) {
  return Entry([&] { return static_cast<Reader*>(file)->ReadLine(line, size); });
}

FILTER_ENTRY int IF_CloseFile(void* file) {
  delete static_cast<Reader*>(file);
  return kSucceeded;
}

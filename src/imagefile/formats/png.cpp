// CPNG: PNG files, through their filter module.
#include <optional>
#include <utility>

#include "core/tunables/tunable.h"
#include "imagefile/filter_module.h"
#include "imagefile/format_classes.h"
#include "imagefile/formats/single_page_file.h"
#include "imagefile/line_routines.h"

namespace velmora {
namespace {

// Bits of the tunable below; by default the module serves both directions.
enum ModuleUse { kForLoading = 1, kForSaving = 2 };
INT_THRESHOLD imf_UseLibPNG("imf_UseLibPNG", kForLoading | kForSaving);

constexpr uint32_t kWideColourBits = 48;

// Turns the module's convention, where 0 is success, into a RECERR. A function that the module
// does not provide is reported just like one that failed.
template <class Entry, class... Arguments>
RECERR Call(Entry* entry, Arguments... arguments) {
  return entry && entry(arguments...) == 0 ? REC_OK : IMF_NOTSUPPORTED_ERR;
}

class CPNG final : public SinglePageFile {
 public:
  CPNG() : SinglePageFile(FT_PNG, FF_PNG) {}
  // Closes what is still open while filter_ is alive; the members are destroyed only after this
  // body.
  ~CPNG() override {
    EndPage();
    AbandonPage();
  }

  RECERR LoadImageHeader(int, tagIMAGE* description) override {
    if (!(imf_UseLibPNG & kForLoading)) return REC_OK;
    EndPage();
    RETURN_IF_FAILED(GetPngFilter(&filter_));
    if (!bOwnFile) RETURN_IF_FAILED(CopyToStandIn());
    IF_HEADER header = {};
    RETURN_IF_FAILED(Call(filter_->set_file, Path(), &reading_));
    RETURN_IF_FAILED(Call(filter_->load_header, reading_, 0, &header));
    // An early return from here on leaves reading_ open; EndPage closes it, at the latest from the
    // destructor.
    if (header.width > kMaxSide || header.height > kMaxSide) return IMG_SIZE_ERR;
    // The full palette size is reserved whatever the number of colours, and entries that the
    // module does not fill stay zero.
    pPalette.assign(header.palette ? IMG_PALETTE_BYTES : 0, 0);
    if (IsPalette()) RETURN_IF_FAILED(Call(filter_->get_palette, reading_, pPalette.data()));

    wide_colour_ = header.bits_per_pixel == kWideColourBits;
    SetGeometry(header.width, header.height, wide_colour_ ? 24 : static_cast<int>(header.bits_per_pixel));
    // The module delivers lines at the file's depth. For 100 pixels of 48 bits that is 600 bytes,
    // though the page is described as 24-bit with 300, so the larger size has to count.
    nFileLineBytes = std::max(nFileLineBytes, header.bytes_per_line);
    SetResolution(header.x_resolution, header.y_resolution);
    nPhotometric = kMinIsBlack;
    Describe(description);
    return REC_OK;
  }

  RECERR LoadImgLine(uint8_t* line, size_t size) override {
    if (!reading_) return IMF_NOTSUPPORTED_ERR;
    RETURN_IF_FAILED(Call(filter_->load_line, reading_, line, size));
    // Reduces 16-bit samples to 8 bits in place; the length given is that of the wide line.
    if (wide_colour_) Gray16ToGray8(line, line, PackedBytes(nWidth, kWideColourBits));
    if (nBitsPerPixel == 32) {
      // Moves each pixel's fourth byte to the front: bytes 0 1 2 3 become 3 0 1 2.
      for (uint8_t* pixel = line; pixel < line + nInvertBytes; pixel += 4) std::rotate(pixel, pixel + 3, pixel + 4);
    }
    return REC_OK;
  }

  void EndPage() override {
    // The handle is cleared as it is passed on, so a repeated call does nothing and cannot close
    // it twice.
    if (reading_) Call(filter_->close_file, std::exchange(reading_, nullptr));
  }

  RECERR WriteImHeader(tagIMAGE* description, bool, IMF_FORMAT format) override {
    if (format != FF_PNG) return IMF_FILETYPE_ERR;
    if (!(imf_UseLibPNG & kForSaving)) return IMF_NOTSUPPORTED_ERR;
    // Closes a save that was begun and never ended, before its handle is overwritten.
    AbandonPage();
    RETURN_IF_FAILED(GetPngFilter(&filter_));
    const uint32_t depth = description->bits_per_pixel;
    // A palette of fewer than 256 colours goes with its image too, which would otherwise be saved as grays.
    const bool indexed = IsPalette() && depth <= 8;
    // The palette field is a count of colours, 16 for an indexed image of 4 bits, and 0 for gray
    // or true colour. An image of 32 bits is announced as 24, since WriteImLines drops the fourth
    // byte.
    const IF_HEADER header = {.width = static_cast<uint32_t>(description->size.cx),
                              .height = static_cast<uint32_t>(description->size.cy),
                              .x_resolution = static_cast<uint32_t>(description->resolution.cx),
                              .y_resolution = static_cast<uint32_t>(description->resolution.cy),
                              .bytes_per_line = nInvertBytes,
                              .palette = indexed ? 1u << depth : 0,
                              .bits_per_pixel = depth == 32 ? 24 : depth};
    // The module writes into memory, and the file receives the whole image through this class, so that a failed
    // write is reported as one and leaves the earlier file to the caller's rules.
    RETURN_IF_FAILED(Call(filter_->start_save, StandInPath(), &saving_));
    return Call(filter_->save_header, saving_, &header, 0, indexed ? pPalette.data() : nullptr);
  }

  RECERR WriteImLines(tagIMAGE* description, const uint8_t* lines, int count, IMF_FORMAT) override {
    for (int i = 0; i < count; ++i, lines += description->bytes_per_line) {
      // The changes below need a copy, because the caller's lines are const.
      line_.assign(lines, lines + nInvertBytes);
      if (nBitsPerPixel == 1) InvertBuffer(line_.data(), line_.size());
      if (nBitsPerPixel == 32) {
        // Keeps three of every four bytes, in reverse order: 10 20 30 99 becomes 30 20 10. Source
        // and target are different buffers, as reverse_copy requires.
        for (size_t x = 0; x < nInvertBytes / 4; ++x)
          std::reverse_copy(lines + 4 * x, lines + 4 * x + 3, &line_[3 * x]);
      }
      RETURN_IF_FAILED(Call(filter_->save_line, saving_, line_.data()));
    }
    return REC_OK;
  }

  RECERR WriteImEnd(tagIMAGE* description, IMF_FORMAT format) override {
    RETURN_IF_FAILED(Call(filter_->close_save, std::exchange(saving_, nullptr), description, format));
    Bytes content;
    RETURN_IF_FAILED(ReadWholeFile(StandInPath(), &content));
    return Write(content);
  }

  void AbandonPage() override {
    if (saving_) Call(filter_->close_save, std::exchange(saving_, nullptr), nullptr, FF_PNG);
  }

 private:
  // The module needs a name, so a memory file stands in for a caller's file, and for every file that is saved.
  const char* Path() { return bOwnFile ? szFileName.c_str() : StandInPath(); }
  // The memory file is created on first use and then kept, so every call returns the same name.
  const char* StandInPath() {
    if (!stand_in_) stand_in_.emplace();
    return stand_in_->Path().c_str();
  }

  RECERR CopyToStandIn() {
    Bytes content(hFile.Size());
    Seek(0);
    RETURN_IF_FAILED(Read(content.data(), content.size()));
    return ReplaceFile(Path(), content);
  }

  FilterModulePtr filter_;
  std::optional<MemFileName> stand_in_;
  void* reading_ = nullptr;
  void* saving_ = nullptr;
  bool wide_colour_ = false;
  // A line being prepared for saving, reused from one line to the next.
  Bytes line_;
};

}  // namespace

std::unique_ptr<CIMF> NewPngFile() { return std::make_unique<CPNG>(); }

}  // namespace velmora

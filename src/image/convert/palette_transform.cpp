// Making palette images: with the source's own colours where they fit, else with quantized ones.
#include <algorithm>
#include <optional>

#include "geometry/rect.h"
#include "image/convert/quantizer.h"
#include "image/convert/transform.h"
#include "image/image_rows.h"
#include "image/kernels/area_histogram.h"
#include "image/kernels/expand.h"
#include "image/kernels/line_transfer.h"
#include "image/kernels/nibbles.h"
#include "image/worker_pool.h"

namespace velmora {
namespace {

constexpr int kColorsOf4Bits = 16;
// Not a failure: with `exact_only` it is reported together with REC_OK and an empty result.
constexpr int kTooManyColors = -1;

// Collects the distinct colours of 24-bit pixels, as long as they are few.
class ExactColorTable {
 public:
  // The capacity limits both the colours and the probes per lookup, while the number of slots
  // stays the same.
  explicit ExactColorTable(int capacity) : capacity_(capacity) { slots_.fill(kFree); }

  // False at the first colour that does not fit.
  bool AddArea(ConstPixelRows rows, const RECT& area) {
    // After a false return the table holds only part of the area's colours and must not be used
    // for mapping.
    for (int y = area.top; y < area.bottom; ++y) {
      for (ptrdiff_t x = area.left; x < area.right; ++x) {
        const uint8_t* color = rows[y] + 3 * x;
        const std::optional<uint8_t> slot = SlotFor(color);
        if (!slot) return false;
        // SlotFor returns either a free slot or the one with this very colour, so an occupied slot
        // means that the colour is already counted.
        if (slots_[*slot] != kFree) continue;
        // The table has room for more colours than a 16-colour palette, which would then not be exact.
        if (++count_ > capacity_) return false;
        slots_[*slot] = Key(color);
      }
    }
    return true;
  }

  int Count() const { return count_; }

  // Numbers the colours in slot order. The entries beyond them repeat the last one.
  Palette MakePalette() {
    Palette palette{};
    int index = 0;
    for (size_t slot = 0; slot < slots_.size(); ++slot) {
      if (slots_[slot] == kFree) continue;
      for (int i = 0; i < 3; ++i) palette[3 * index + i] = static_cast<uint8_t>(slots_[slot] >> 8 * i);
      index_of_slot_[slot] = static_cast<uint8_t>(index++);
    }
    // Two colours fill bytes 0 to 5, and byte 6 on repeats bytes 3 to 5. The lower bound of 1
    // keeps an empty table from reading in front of the array.
    for (size_t i = 3 * std::max(index, 1); i < palette.size(); ++i) palette[i] = palette[i - 3];
    return palette;
  }

  // For pixels that were added, after MakePalette.
  void MapRow(const uint8_t* pixels, int count, uint8_t* indexes) const {
    // The slot is used without a test, which holds only for colours that AddArea took in. The
    // lookup changes nothing, so several threads can map rows at once.
    for (int x = 0; x < count; ++x, pixels += 3) indexes[x] = index_of_slot_[*SlotFor(pixels)];
  }

 private:
  // No colour can equal this, as a key fills only the lower 24 bits.
  static constexpr uint32_t kFree = UINT32_MAX;

  static uint32_t Key(const uint8_t* color) { return color[0] | color[1] << 8 | color[2] << 16; }

  // The slot that holds the colour or is to hold it.
  std::optional<uint8_t> SlotFor(const uint8_t* color) const {
    const uint32_t key = Key(color);
    uint8_t slot = color[0] ^ color[1] ^ color[2];
    // At most `capacity_` slots are taken. That many probes therefore find the colour, or a free
    // slot, unless the table is full and the colour is one too many. The slot is a byte, so the
    // search goes on from 255 to 0.
    for (int probes = 0; probes < capacity_; ++probes, ++slot) {
      if (slots_[slot] == key || slots_[slot] == kFree) return slot;
    }
    return std::nullopt;
  }

  int capacity_;
  int count_ = 0;
  std::array<uint32_t, IMG_PALETTE_COLORS> slots_;
  ByteTable index_of_slot_{};
};

// An image with its colour count. A null image comes with 0 after a failure, or with
// kTooManyColors when the colours did not fit and only exact ones were allowed.
struct Reduction {
  ImagePtr image;
  int colors = 0;  // 0 after a failure
  double mean_square_error = 0;
};

// A palette that was taken from the source's bytes becomes red, green, blue.
bool SetPaletteOfColors(CImage& image, Palette palette, const CImage& source) {
  if (source.IsBlueFirst()) SwapRedBlueLine(palette.data(), palette.data(), IMG_PALETTE_COLORS);
  return image.SetPalette(palette.data());
}

// Writes the indexes of the source's area into `target` from `origin` on.
template <class Mapper>
void MapArea(const Mapper& mapper, const CImage& source, const RECT& area, CImage& target, POINT origin) {
  // Rectangles clipped to the image can be empty, and then there are no rows to share out.
  if (IsEmpty(area)) return;
  ParallelFor(Height(area), ThreadsForArea(Width(area), Height(area)), [&](int y) {
    // Three source bytes become one index. Each call writes a target row of its own, so the
    // workers do not collide.
    mapper.MapRow(source.Row(area.top + y) + 3 * area.left, Width(area), target.Row(origin.y + y) + origin.x);
  });
}

// Works on copies of two rows, so the source stays as it is. What MapRowDithered leaves in
// `next_row` is carried into the next call by the swap, which is why the rows go in order and not
// through the worker pool. The area must not be empty.
void DitherArea(const QuantizedPalette& palette, const CImage& source, const RECT& area, CImage& target) {
  const auto copy_row = [&](int y, std::vector<uint8_t>& copy) {
    const uint8_t* row = source.Row(area.top + y);
    copy.assign(row + 3 * area.left, row + 3 * area.right);
  };
  std::vector<uint8_t> row;
  std::vector<uint8_t> next_row;
  copy_row(0, row);
  for (int y = 0; y < Height(area); ++y, row.swap(next_row)) {
    const bool last = y + 1 == Height(area);
    if (!last) copy_row(y + 1, next_row);
    palette.MapRowDithered(row.data(), last ? nullptr : next_row.data(), Width(area), target.Row(y));
  }
}

double MeanSquareError(const QuantizedPalette& palette, const CImage& source, const RECT& area, const CImage& mapped) {
  std::atomic<uint64_t> total = 0;
  ParallelFor(Height(area), ThreadsForArea(Width(area), Height(area)), [&](int y) {
    total += palette.SquareError(source.Row(area.top + y) + 3 * area.left, Width(area), mapped.Row(y));
  });
  // The mean is per channel: a total of 600 over 10 pixels gives 600 / 30 = 20.
  return static_cast<double>(total) / (3.0 * static_cast<double>(Area(area)));
}

// Makes an 8-bit image even when only 16 colours are wanted; Reduce packs it afterwards. An exact
// match is tried first, and only if it fails are colours chosen and, on request, dithered.
Reduction ImgQuantize24To8(const CImage& source, const RECT& area, const PaletteOptions& options, bool measure) {
  const int wanted = 1 << options.bits_per_pixel;
  const ImageReadLock reading(source);
  if (!reading) return {};
  ExactColorTable exact(wanted);
  const bool fits = exact.AddArea(RowsOf(source), area);
  if (!fits && options.exact_only) return {nullptr, kTooManyColors};

  auto image = std::make_unique<CImage>();
  if (!image->Create(SizeOf(area), source.GetResolution(), 8)) return {};
  const ImageWriteLock writing(*image);
  if (fits) {
    SetPaletteOfColors(*image, exact.MakePalette(), source);
    MapArea(exact, source, area, *image, {0, 0});
    // Moving the pointer leaves the image itself in place, so the write lock still refers to a
    // live object until it is released.
    return {std::move(image), exact.Count()};
  }
  const QuantizedPalette palette = QuantizeImage(RowsOf(source), area, wanted);
  SetPaletteOfColors(*image, palette.Colors(), source);
  if (options.dither) {
    DitherArea(palette, source, area, *image);
  } else {
    MapArea(palette, source, area, *image, {0, 0});
  }
  const double error = measure ? MeanSquareError(palette, source, area, *image) : 0;
  // The count given here is the size of a full palette, not the number of colours chosen.
  return {std::move(image), IMG_PALETTE_COLORS, error};
}

Reduction ImgReduce8To4(const CImage& source, const RECT& area) {
  const ImageReadLock reading(source);
  if (!reading) return {};
  uint32_t histogram[IMG_PALETTE_COLORS];
  AreaHistogram(histogram, {.rows = RowsOf(source), .weights = {}}, area);
  // Counts index values, not colours: two indexes with the same palette colour count as two.
  const int occurring = static_cast<int>(std::ranges::count_if(histogram, [](uint32_t pixels) { return pixels > 0; }));
  Palette old_palette = GrayRampPalette(8);
  if (source.IsPalette()) source.GetPalette(old_palette.data());

  Palette palette{};
  ByteTable new_index{};
  if (occurring <= kColorsOf4Bits) {
    // Numbers the occurring values in ascending order: 5, 9 and 200 become 0, 1 and 2, with their
    // colours unchanged.
    for (int value = 0, index = 0; value < IMG_PALETTE_COLORS; ++value) {
      if (histogram[value] == 0) continue;
      std::copy_n(&old_palette[3 * value], 3, &palette[3 * index]);
      new_index[value] = static_cast<uint8_t>(index++);
    }
  } else {
    const QuantizedPalette chosen = QuantizePalette(old_palette.data(), histogram, kColorsOf4Bits);
    palette = chosen.Colors();
    new_index = MakeByteTable([&](int value) {
      const auto distance = [&](int index) { return ColorDistance(&palette[3 * index], &old_palette[3 * value]); };
      int nearest = 0;
      // Only the entries really chosen are compared, not the unused ones behind them. On equal
      // distance the lower index stays.
      for (int index = 1; index < chosen.Count(); ++index) nearest = std::ranges::min(nearest, index, {}, distance);
      return nearest;
    });
  }

  auto image = std::make_unique<CImage>();
  if (!image->Create(SizeOf(area), source.GetResolution(), 4) || !image->SetPalette(palette.data())) return {};
  const ImageWriteLock writing(*image);
  for (int y = 0; y < Height(area); ++y) {
    const uint8_t* values = source.Row(area.top + y) + area.left;
    PackNibbles(image->Row(y), Width(area), [&](int x) { return new_index[values[x]]; });
  }
  // The count is that of the values found in the source, which is above 16 when colours had to be
  // merged. It is at least 1 for a non-empty area and so is not taken for a failure.
  return {std::move(image), occurring};
}

// The same indexes and palette at 8 bits.
ImagePtr WidenIndexes(const CImage& source) {
  const ImageReadLock reading(source);
  auto image = std::make_unique<CImage>();
  if (!reading || !image->Create(source.GetSize(), source.GetResolution(), 8)) return nullptr;
  image->SetPalette(source.GetPaletteAddress());
  const ImageWriteLock writing(*image);
  for (int y = 0; y < source.Height(); ++y) Line4To8Index(source.Row(y), image->Row(y), source.Width());
  return image;
}

// For a source whose values all fit the palette.
Reduction KeepValues(const CImage& source, const RECT& area, SIZE size, int bits_per_pixel) {
  // A palette image is cut and scaled with its indexes and palette, then widened if needed. Others
  // are converted to the new depth and given a gray palette.
  auto image = std::make_unique<CImage>();
  if (source.IsPalette()) {
    if (!image->GetImageArea(&source, &area, &size)) return {};
    if (source.GetBitsPerPixel() < bits_per_pixel) image = WidenIndexes(*image);
  } else if (ImgTransform(&source, &area, &size, bits_per_pixel, &image) != REC_OK || !image->SetGrayPalette()) {
    return {};
  }
  // The number of values the source depth allows, such as 16 for 4 bits, not a count of those in
  // use. If widening failed the image is null, and 0 passes the failure on.
  const int colors = image ? 1 << source.GetBitsPerPixel() : 0;
  return {std::move(image), colors};
}

// Picks the route by depth. A 32-bit source or a change of size first gives a prepared image of
// the final size, with which the function calls itself; its bounds then equal `size`, so neither
// step is repeated.
Reduction Reduce(const CImage& source, const RECT& area, SIZE size, const PaletteOptions& options, bool measure) {
  const int depth = source.GetBitsPerPixel();
  if (depth <= options.bits_per_pixel) return KeepValues(source, area, size, options.bits_per_pixel);
  if (depth == 32) {
    // Four-byte pixels always become an 8-bit palette image, mapped without dithering.
    const PaletteOptions bytes = {.bits_per_pixel = 8, .exact_only = options.exact_only, .dither = false};
    ImagePtr prepared;
    if (ImgTransform(&source, &area, &size, 24, &prepared) != REC_OK) return {};
    return Reduce(*prepared, prepared->Bounds(), size, bytes, measure);
  }
  // Scaling has to come first, because the reductions below copy the area pixel for pixel.
  if (size != SizeOf(area)) {
    auto prepared = std::make_unique<CImage>();
    if (!prepared->GetImageArea(&source, &area, &size)) return {};
    return Reduce(*prepared, prepared->Bounds(), size, options, measure);
  }
  if (depth == 8) return ImgReduce8To4(source, area);
  Reduction bytes = ImgQuantize24To8(source, area, options, measure);
  if (options.bits_per_pixel == 8 || !bytes.image) return bytes;
  // The palette was already limited to 16 colours, so this step mainly renumbers the indexes and
  // packs two into a byte. The error was measured against the 24-bit pixels in the step before and
  // is carried over.
  Reduction nibbles = ImgReduce8To4(*bytes.image, bytes.image->Bounds());
  nibbles.mean_square_error = bytes.mean_square_error;
  return nibbles;
}

}  // namespace

RECERR ImgTransformPalette(const CImage* source, const RECT* area, const SIZE* size, ImagePtr* result,
                           const PaletteOptions& options, int* color_count, double* mean_square_error) {
  if (options.bits_per_pixel != 4 && options.bits_per_pixel != 8) return SetImgErrorCode(API_PARAMETER_ERR);
  if (!source) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  RECT valid;
  if (!source->GetValidRect(area, &valid)) return GetImgErrorCode();
  // Set before the work starts, so that a later failure leaves this value and not a stale count.
  if (color_count) *color_count = kTooManyColors;
  const SIZE target = size ? *size : SizeOf(valid);
  if (target.cx < 1 || target.cy < 1) return SetImgErrorCode(API_PARAMETER_ERR);
  if (!RequireDepth(*source, {1, 4, 8, 24, 32})) return GetImgErrorCode();

  Reduction reduction = Reduce(*source, valid, target, options, mean_square_error != nullptr);
  // Only 0 is a failure. With too many colours for an exact palette the call goes on, empties
  // `result` and leaves `mean_square_error` untouched.
  if (reduction.colors == 0) return GetImgErrorCode();
  if (color_count) *color_count = reduction.colors;
  if (mean_square_error && reduction.image) *mean_square_error = reduction.mean_square_error;
  *result = std::move(reduction.image);
  return REC_OK;
}

// Gives all the rectangles one common palette and writes their indexes at the same positions in
// the target. Returns the number of colours, or 0 on failure.
int ImgConvertRegionPalette(const CImage* source, std::span<const RECT> rects, CImage* target) {
  if (!source || !target) return SetImgErrorCodeB(IMG_NOIMAGE_ERR);
  if (!RequireDepth(*source, {24}) || !RequireDepth(*target, {8})) return 0;
  if (!Inside(target->Bounds(), source->Bounds())) return SetImgErrorCodeB(API_PARAMETER_ERR);
  const ImageWriteLock writing(*target);
  if (!writing) return 0;
  const ImageReadLock reading(*source);
  if (!reading) return 0;

  std::vector<RECT> areas;
  for (const RECT& rect : rects) areas.push_back(Intersection(rect, source->Bounds()));
  const auto write = [&](const auto& mapper, const Palette& palette) {
    // Replaces the palette of the whole target. Pixels outside the rectangles keep their indexes,
    // which now refer to the new colours.
    SetPaletteOfColors(*target, palette, *source);
    for (const RECT& area : areas) MapArea(mapper, *source, area, *target, {area.left, area.top});
  };
  ExactColorTable exact(IMG_PALETTE_COLORS);
  // One table gathers the colours of all the rectangles and stops at the first that does not fit.
  // Nothing is written to the target before this is decided.
  if (std::ranges::all_of(areas, [&](const RECT& area) { return exact.AddArea(RowsOf(*source), area); })) {
    write(exact, exact.MakePalette());
    return exact.Count();
  }
  const QuantizedPalette palette = QuantizeRects(RowsOf(*source), areas, IMG_PALETTE_COLORS);
  write(palette, palette.Colors());
  return IMG_PALETTE_COLORS;
}

}  // namespace velmora

#include "vorn/reduced_pictures.h"

// Poppler's stream header must follow its object header.
#include <GfxState.h>
#include <Object.h>
#include <Stream.h>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <limits>
#include <tuple>

namespace velmora::vorn {
namespace {

constexpr int kRowsBetweenStopChecks = 64;
// Source pixels read along each side of a pixel of the reduced picture: enough for its mean colour, and few enough that
// what the picture costs follows its place on the page, not the size that its file declares.
constexpr int kSamplesAlongSide = 4;
constexpr int kChannels = 3;
constexpr int kBitsPerByte = 8;
// What a short row is filled with: the end-of-data mark, as Poppler's own image rows are.
constexpr uint8_t kMissingByte = 0xFF;

// The set bits of each byte. A table, since the portable instruction set has no instruction that counts them.
constexpr std::array<uint8_t, 256> kSetBits = [] {
  std::array<uint8_t, 256> counts{};
  for (int byte = 0; byte < 256; ++byte)
    counts[byte] = static_cast<uint8_t>(std::popcount(static_cast<unsigned>(byte)));
  return counts;
}();

// A reduced pixel sums at most kSamplesAlongSide squared samples of each channel.
using ChannelSum = uint16_t;
static_assert(kSamplesAlongSide * kSamplesAlongSide * UINT8_MAX <= std::numeric_limits<ChannelSum>::max());

// The mean of `count` samples that add up to `sum`; paper where no sample was read.
uint8_t MeanOf(int sum, int count) { return static_cast<uint8_t>(count ? (sum + count / 2) / count : UINT8_MAX); }

// The first of the source pixels, along a side of the given length, that fall on each of the reduced pixels.
int64_t FirstSourcePixel(int64_t reduced_pixel, int64_t source_length, int64_t reduced_length) {
  return (reduced_pixel * source_length + reduced_length - 1) / reduced_length;
}

// The source pixels along one side that are read for the reduced picture, in ascending order, each with the reduced
// pixel it falls on: at most kSamplesAlongSide of them, evenly spread, for each reduced pixel.
struct SidePixels {
  std::vector<int> source;
  std::vector<int> reduced;
  std::vector<int> per_reduced;  // how many fall on each reduced pixel
};

SidePixels SampledPixels(int source_length, int reduced_length) {
  SidePixels pixels;
  pixels.per_reduced.resize(reduced_length);
  for (int reduced = 0; reduced < reduced_length; ++reduced) {
    const int64_t first = FirstSourcePixel(reduced, source_length, reduced_length);
    const int64_t block = FirstSourcePixel(reduced + 1, source_length, reduced_length) - first;
    const int64_t taken = std::min<int64_t>(block, kSamplesAlongSide);
    for (int64_t i = 0; i < taken; ++i) {
      pixels.source.push_back(static_cast<int>(first + (2 * i + 1) * block / (2 * taken)));
      pixels.reduced.push_back(reduced);
    }
    pixels.per_reduced[reduced] = static_cast<int>(taken);
  }
  return pixels;
}

// The rows of a picture unpacked by Poppler, one byte for each sample. It unpacks every sample of a row that is read,
// so this serves only pictures whose rows are too long for the packed reading below.
class UnpackedRows {
 public:
  UnpackedRows(Stream* str, int width, int components, int bits) : image_(str, width, components, bits) {}
  void Reset() { image_.reset(); }
  void Close() { image_.close(); }
  void Skip() { image_.skipLine(); }
  const uint8_t* Read() { return image_.getLine(); }
  static uint8_t Sample(const uint8_t* row, int64_t index) { return row[index]; }

 private:
  ImageStream image_;
};

// The rows of a picture as its data packs them, samples of 1, 2, 4 or 8 bits from the high bits of each byte on, so
// that a row that is passed over is only copied, and of a row that is read only the samples wanted are taken out.
template <int kBits>
class PackedRows {
 public:
  static constexpr uint8_t kSampleMask = (1 << kBits) - 1;

  PackedRows(Stream* str, int width, int components) : str_(str), row_(static_cast<size_t>(Bytes(width, components))) {}
  void Reset() { str_->reset(); }
  void Close() { str_->close(); }
  void Skip() { str_->doGetChars(static_cast<int>(row_.size()), row_.data()); }
  const uint8_t* Read() {
    const int read = std::max(0, str_->doGetChars(static_cast<int>(row_.size()), row_.data()));
    std::fill(row_.begin() + std::min<size_t>(read, row_.size()), row_.end(), kMissingByte);
    return row_.data();
  }
  static uint8_t Sample(const uint8_t* row, int64_t index) {
    if constexpr (kBits == kBitsPerByte) return row[index];
    const int64_t bit = index * kBits;
    const int shift = kBitsPerByte - kBits - static_cast<int>(bit % kBitsPerByte);
    return static_cast<uint8_t>(row[bit / kBitsPerByte] >> shift & kSampleMask);
  }

  static int64_t Bytes(int width, int components) {
    return (int64_t{width} * components * kBits + kBitsPerByte - 1) / kBitsPerByte;
  }
  // Rows of half as many bits as Poppler takes into one buffer at most are read here; longer ones are left to it, as
  // is its answer to them.
  static bool Fit(int width, int components) {
    return width > 0 && components > 0 && Bytes(width, components) < INT_MAX / (2 * kBitsPerByte);
  }

 private:
  Stream* str_;
  std::vector<uint8_t> row_;
};

// What the reading of the rows builds, and how its sums become colours.
struct Grid {
  const SidePixels& columns;
  const SidePixels& rows;
  int width, height;
  std::vector<int> rows_in;  // rows read for each reduced row
};

// Sums the colours of the samples of each reduced pixel: the samples of a row are gathered and turned into colours
// by the picture's colour map.
template <class Rows>
class ColourSums {
 public:
  ColourSums(const Grid& grid, GfxImageColorMap* colours)
      : grid_(grid),
        colours_(colours),
        components_(colours->getNumPixelComps()),
        sums_(static_cast<size_t>(grid.width) * grid.height * kChannels),
        gathered_(grid.columns.source.size() * components_),
        gathered_rgb_(grid.columns.source.size() * kChannels) {}

  void AddRow(const uint8_t* line, int target_row) {
    const std::vector<int>& source = grid_.columns.source;
    for (size_t i = 0; i < source.size(); ++i) {
      for (int component = 0; component < components_; ++component) {
        gathered_[i * components_ + component] =
            Rows::Sample(line, static_cast<int64_t>(source[i]) * components_ + component);
      }
    }
    colours_->getRGBLine(gathered_.data(), gathered_rgb_.data(), static_cast<int>(source.size()));
    ChannelSum* row_sums = sums_.data() + static_cast<size_t>(target_row) * grid_.width * kChannels;
    for (size_t i = 0; i < source.size(); ++i) {
      ChannelSum* target = row_sums + kChannels * static_cast<size_t>(grid_.columns.reduced[i]);
      for (int channel = 0; channel < kChannels; ++channel) target[channel] += gathered_rgb_[kChannels * i + channel];
    }
  }

  void Colour(size_t pixel, int count, uint8_t* rgb) const {
    for (int channel = 0; channel < kChannels; ++channel)
      rgb[channel] = MeanOf(sums_[kChannels * pixel + channel], count);
  }

 private:
  const Grid& grid_;
  GfxImageColorMap* colours_;
  const int components_;
  std::vector<ChannelSum> sums_;
  std::vector<uint8_t> gathered_, gathered_rgb_;
};

// Of a picture of one bit a pixel, as stencils are, only the set samples of each reduced pixel are counted, a byte of
// the row at a time: its sums follow from the colours of the two values.
class BilevelCounts {
 public:
  BilevelCounts(const Grid& grid, GfxImageColorMap* colours)
      : grid_(grid), ones_(static_cast<size_t>(grid.width) * grid.height) {
    std::array<uint8_t, 2> values = {0, 1};
    std::array<uint8_t, 2 * kChannels> rgb{};  // of the values 0 and 1
    colours->getRGBLine(values.data(), rgb.data(), static_cast<int>(values.size()));
    for (int count = 0; count <= kMostSamples; ++count) {
      for (int ones = 0; ones <= count; ++ones) {
        for (int channel = 0; channel < kChannels; ++channel) {
          means_[count][ones][channel] = MeanOf((count - ones) * rgb[channel] + ones * rgb[kChannels + channel], count);
        }
      }
    }
    first_mask_.assign(grid.width + 1, 0);
    int last_reduced = -1;
    for (size_t i = 0; i < grid.columns.source.size(); ++i) {
      const int column = grid.columns.source[i], reduced = grid.columns.reduced[i];
      const int32_t byte = column / kBitsPerByte;
      const auto bit = static_cast<uint8_t>(0x80 >> (column % kBitsPerByte));
      if (reduced == last_reduced && masks_.back().byte == byte) {
        masks_.back().bits |= bit;
      } else {
        masks_.push_back({byte, bit});
      }
      last_reduced = reduced;
      first_mask_[reduced + 1] = static_cast<int>(masks_.size());
    }
    for (int reduced = 0; reduced < grid.width; ++reduced) {
      first_mask_[reduced + 1] = std::max(first_mask_[reduced + 1], first_mask_[reduced]);
    }
  }

  void AddRow(const uint8_t* line, int target_row) {
    ChannelSum* row_ones = ones_.data() + static_cast<size_t>(target_row) * grid_.width;
    for (int reduced = 0; reduced < grid_.width; ++reduced) {
      int ones = 0;
      for (int mask = first_mask_[reduced]; mask < first_mask_[reduced + 1]; ++mask) {
        ones += kSetBits[line[masks_[mask].byte] & masks_[mask].bits];
      }
      row_ones[reduced] = static_cast<ChannelSum>(row_ones[reduced] + ones);
    }
  }

  // Each sample adds the colour of its value, so that a pixel's colour follows from how many samples it has and how
  // many of them are set: it is looked up among those of all the counts that a pixel may have.
  void Colour(size_t pixel, int count, uint8_t* rgb) const {
    std::copy_n(&means_[count][ones_[pixel]][0], kChannels, rgb);
  }

 private:
  struct ByteMask {
    int32_t byte;
    uint8_t bits;
  };
  const Grid& grid_;
  std::vector<ByteMask> masks_;   // the sampled bits of each reduced column, by byte of the row
  std::vector<int> first_mask_;   // the masks of reduced column c are first_mask_[c] to first_mask_[c + 1]
  std::vector<ChannelSum> ones_;  // set samples of each reduced pixel
  // The colour of a pixel of so many samples, so many of them set.
  static constexpr int kMostSamples = kSamplesAlongSide * kSamplesAlongSide;
  std::array<std::array<std::array<uint8_t, kChannels>, kMostSamples + 1>, kMostSamples + 1> means_{};
};

// Reads the rows of the picture, summing those that are sampled and passing over the others; false when the job was
// told to stop.
template <class Rows, class Sums>
bool ReadRows(Rows& source, Sums& sums, Grid& grid, Stream* str, int height, StopCheck stop) {
  source.Reset();
  size_t next_row = 0;
  for (int y = 0; y < height && next_row < grid.rows.source.size(); ++y) {
    if (y % kRowsBetweenStopChecks == 0 && stop(nullptr)) return source.Close(), false;
    if (y != grid.rows.source[next_row]) {
      source.Skip();
    } else {
      const uint8_t* line = source.Read();
      if (!line) break;
      const int target_row = grid.rows.reduced[next_row++];
      ++grid.rows_in[target_row];
      sums.AddRow(line, target_row);
    }
    if (str->lookChar() == EOF) break;
  }
  source.Close();
  return true;
}

template <class Rows, class Sums>
std::optional<ReducedPicture> ReduceWith(Rows& source, Grid& grid, GfxImageColorMap* colours, Stream* str, int height,
                                         StopCheck stop) {
  Sums sums(grid, colours);
  if (!ReadRows(source, sums, grid, str, height, stop)) return std::nullopt;
  ReducedPicture reduced{.width = grid.width, .height = grid.height};
  reduced.rgb.resize(static_cast<size_t>(grid.width) * grid.height * kChannels);
  for (int y = 0; y < grid.height; ++y) {
    for (int x = 0; x < grid.width; ++x) {
      const size_t pixel = static_cast<size_t>(y) * grid.width + x;
      sums.Colour(pixel, grid.rows_in[y] * grid.columns.per_reduced[x], &reduced.rgb[kChannels * pixel]);
    }
  }
  return reduced;
}

template <int kBits>
bool Packable(GfxImageColorMap* colours, int width) {
  return colours->getBits() == kBits && PackedRows<kBits>::Fit(width, colours->getNumPixelComps());
}

template <int kBits>
std::optional<ReducedPicture> ReducePacked(Grid& grid, GfxImageColorMap* colours, Stream* str, int width, int height,
                                           StopCheck stop) {
  const int components = colours->getNumPixelComps();
  using Rows = PackedRows<kBits>;
  Rows source(str, width, components);
  if (kBits == 1 && components == 1) return ReduceWith<Rows, BilevelCounts>(source, grid, colours, str, height, stop);
  return ReduceWith<Rows, ColourSums<Rows>>(source, grid, colours, str, height, stop);
}

}  // namespace

std::pair<int, int> PlacedSize(const GfxState* state, int longest_side) {
  const double* matrix = state->getCTM();
  const double most = std::max(longest_side, 1);
  const auto pixels = [&](double x, double y) {
    return static_cast<int>(std::clamp(std::ceil(std::hypot(x, y)), 1.0, most));
  };
  return {pixels(matrix[0], matrix[1]), pixels(matrix[2], matrix[3])};
}

bool FarLargerThanItsPlace(const GfxState* state, int width, int height, int longest_side) {
  const int64_t source = int64_t{width} * height;
  const auto [placed_width, placed_height] = PlacedSize(state, longest_side);
  return source >= kLargePicturePixels && source >= kLargePictureExcess * placed_width * placed_height;
}

std::optional<ReducedPicture> Reduce(const GfxState* state, Stream* str, int width, int height,
                                     GfxImageColorMap* colours, int longest_side, StopCheck stop) {
  auto [reduced_width, reduced_height] = PlacedSize(state, longest_side);
  reduced_width = std::min(reduced_width, width);
  reduced_height = std::min(reduced_height, height);
  const SidePixels columns = SampledPixels(width, reduced_width), rows = SampledPixels(height, reduced_height);
  Grid grid{columns, rows, reduced_width, reduced_height, std::vector<int>(reduced_height)};
  const int components = colours->getNumPixelComps();
  if (Packable<1>(colours, width)) return ReducePacked<1>(grid, colours, str, width, height, stop);
  if (Packable<2>(colours, width)) return ReducePacked<2>(grid, colours, str, width, height, stop);
  if (Packable<4>(colours, width)) return ReducePacked<4>(grid, colours, str, width, height, stop);
  if (Packable<8>(colours, width)) return ReducePacked<8>(grid, colours, str, width, height, stop);
  UnpackedRows source(str, width, components, colours->getBits());
  return ReduceWith<UnpackedRows, ColourSums<UnpackedRows>>(source, grid, colours, str, height, stop);
}

}  // namespace velmora::vorn

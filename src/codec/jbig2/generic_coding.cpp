#include "codec/jbig2/generic_coding.h"

#include <algorithm>
#include <bit>

namespace velmora::jbig2 {
namespace {

// Where the pixels of a template go in its context word. The rows above are held in shift registers whose lowest bit
// is their rightmost pixel; the current row's register holds the pixels left of the coded one, the nearest lowest.
struct TemplateShape {
  int current_pixels;
  int above_right, above_pixels, above_shift;       // the row above
  int second_right, second_pixels, second_shift;    // the row above that; 0 pixels when unused
  std::array<int, kAdaptivePixels> adaptive_shift;  // -1 when unused
  uint16_t typical_context;                         // in which row typicality is coded
};

constexpr std::array<TemplateShape, kGenericTemplates> kShapes = {{
    {4, 2, 5, 5, 1, 3, 12, {4, 10, 11, 15}, 0x9B25},
    {3, 2, 5, 4, 2, 4, 9, {3, -1, -1, -1}, 0x0795},
    {2, 1, 4, 3, 1, 3, 7, {2, -1, -1, -1}, 0x00E5},
    {4, 1, 5, 5, 0, 0, 0, {4, -1, -1, -1}, 0x0195},
}};

// The adaptive pixels where the templates first put them, and where encoders leave them. There they lie in the rows
// above next to the template's fixed pixels, so that the row registers can be widened to take them in, and the
// context is formed from the registers alone.
struct NominalPixels {
  std::array<int32_t, kAdaptivePixels> x, y;
};
constexpr std::array<NominalPixels, kGenericTemplates> kNominal = {{
    {{3, -3, 2, -2}, {-1, -1, -2, -2}},
    {{3}, {-1}},
    {{2}, {-1}},
    {{2}, {-1}},
}};
// The templates with their adaptive pixels in the widened registers: the row above reaches one pixel further on one
// side (three for template 0, whose second adaptive pixel lies left of it), the row above that in template 0 too.
constexpr std::array<TemplateShape, kGenericTemplates> kNominalShapes = {{
    {4, 3, 7, 4, 2, 5, 11, {-1, -1, -1, -1}, 0x9B25},
    {3, 3, 6, 3, 2, 4, 9, {-1, -1, -1, -1}, 0x0795},
    {2, 2, 5, 2, 1, 3, 7, {-1, -1, -1, -1}, 0x00E5},
    {4, 2, 6, 4, 0, 0, 0, {-1, -1, -1, -1}, 0x0195},
}};

// The shortest run of white pixels that the interior rows take at once: shorter ones cost more to find than to decode.
constexpr uint32_t kShortestWhiteRun = 64;

// How often a long row looks whether the decoder has run far past its data.
constexpr uint32_t kOverrunCheckMask = 0xFFF;

inline uint32_t RowPixel(const uint32_t* row, int64_t x, int64_t width) {
  if (row == nullptr || x < 0 || x >= width) return 0;
  return row[x >> 5] >> (31 - (x & 31)) & 1;
}

uint32_t Register(const uint32_t* row, int64_t right, int pixels, int64_t width) {
  uint32_t bits = 0;
  for (int64_t x = right - pixels + 1; x <= right; ++x) bits = bits << 1 | RowPixel(row, x, width);
  return bits;
}

// The context words of one row, from pixel to pixel.
class RowContext {
 public:
  RowContext(const Bitmap& bitmap, const GenericParams& params, uint32_t y)
      : shape_(kShapes[params.template_id]),
        params_(params),
        width_(bitmap.Width()),
        above_(y >= 1 ? bitmap.Row(y - 1) : nullptr),
        second_(y >= 2 ? bitmap.Row(y - 2) : nullptr),
        above_mask_((1u << shape_.above_pixels) - 1),
        second_mask_((1u << shape_.second_pixels) - 1),
        current_mask_((1u << shape_.current_pixels) - 1) {
    above_bits_ = Register(above_, shape_.above_right, shape_.above_pixels, width_);
    second_bits_ = Register(second_, shape_.second_right, shape_.second_pixels, width_);
    for (int i = 0; i < kAdaptivePixels && shape_.adaptive_shift[i] >= 0; ++i) {
      const int64_t row = int64_t{y} + params.at_y[i];
      adaptive_rows_[i] = row >= 0 && row < bitmap.Height() ? bitmap.Row(static_cast<uint32_t>(row)) : nullptr;
      ++adaptive_pixels_;
    }
  }

  uint32_t Context(int64_t x) const {
    uint32_t context = current_bits_ | above_bits_ << shape_.above_shift | second_bits_ << shape_.second_shift;
    for (int i = 0; i < adaptive_pixels_; ++i) {
      context |= RowPixel(adaptive_rows_[i], x + params_.at_x[i], width_) << shape_.adaptive_shift[i];
    }
    return context;
  }

  void Advance(int64_t x, uint32_t pixel) {
    current_bits_ = (current_bits_ << 1 | pixel) & current_mask_;
    above_bits_ = (above_bits_ << 1 | RowPixel(above_, x + 1 + shape_.above_right, width_)) & above_mask_;
    second_bits_ = (second_bits_ << 1 | RowPixel(second_, x + 1 + shape_.second_right, width_)) & second_mask_;
  }

 private:
  const TemplateShape& shape_;
  const GenericParams& params_;
  const int64_t width_;
  const uint32_t* above_;
  const uint32_t* second_;
  const uint32_t above_mask_, second_mask_, current_mask_;
  uint32_t above_bits_ = 0, second_bits_ = 0, current_bits_ = 0;
  std::array<const uint32_t*, kAdaptivePixels> adaptive_rows_ = {};
  int adaptive_pixels_ = 0;
};

void CopyRowAbove(Bitmap& bitmap, uint32_t y) {
  if (y > 0) std::copy_n(bitmap.Row(y - 1), bitmap.WordsPerRow(), bitmap.Row(y));
}

// A pixel of a packed row whose column the caller knows to lie inside the row.
inline uint32_t InsidePixel(const uint32_t* row, int64_t x) { return row[x >> 5] >> (31 - (x & 31)) & 1; }

// The decoding of the rows where every row of the template and of its adaptive pixels lies inside the bitmap, written
// for each template so that its shape is known to the compiler. Each row is decoded in three spans: near the left edge
// the adaptive pixels' columns are checked, in the middle nothing is checked, and near the right edge every column
// that may lie beyond the row is checked.
template <int kTemplate, bool kAtNominal>
class InteriorRows {
 public:
  InteriorRows(Bitmap& target, const GenericParams& params, std::span<uint8_t> contexts, MqDecoder& decoder)
      : target_(target), params_(params), contexts_(contexts.data()), decoder_(decoder), width_(target.Width()) {
    int64_t leftmost = 0, rightmost = 0;
    for (int i = 0; i < kAdaptive; ++i) {
      leftmost = std::min<int64_t>(leftmost, params.at_x[i]);
      rightmost = std::max<int64_t>(rightmost, params.at_x[i]);
    }
    constexpr int64_t kFixedReach = std::max(kShape.above_right, kShape.second_right) + 1;
    left_end_ = std::min(-leftmost, width_);
    right_start_ = std::max(left_end_, width_ - std::max(kFixedReach, rightmost));
  }

  // Whether row `y` is one of those rows.
  bool Holds(uint32_t y) const {
    if (y < (kShape.second_pixels > 0 ? 2u : 1u)) return false;
    for (int i = 0; i < kAdaptive; ++i) {
      const int64_t row = int64_t{y} + params_.at_y[i];
      if (row < 0 || row >= target_.Height()) return false;
    }
    return true;
  }

  // False when the decoder ran far past its data.
  bool Decode(uint32_t y) {
    pixels_ = target_.Row(y);
    above_ = target_.Row(y - 1);
    second_ = kShape.second_pixels > 0 ? target_.Row(y - 2) : nullptr;
    for (int i = 0; i < kAdaptive; ++i) adaptive_rows_[i] = target_.Row(static_cast<uint32_t>(y + params_.at_y[i]));
    current_bits_ = 0;
    white_scan_from_ = 0;
    above_bits_ = Register(above_, kShape.above_right, kShape.above_pixels, width_);
    second_bits_ = Register(second_, kShape.second_right, kShape.second_pixels, width_);
    Span<true>(0, left_end_);
    for (int64_t x = left_end_; x < right_start_; x += kOverrunCheckMask + 1) {
      if (decoder_.Overrun()) return false;
      Span<false>(x, std::min<int64_t>(right_start_, x + kOverrunCheckMask + 1));
    }
    Span<true>(right_start_, width_);
    return true;
  }

 private:
  static constexpr TemplateShape kShape = kAtNominal ? kNominalShapes[kTemplate] : kShapes[kTemplate];
  static constexpr int kAdaptive = kAtNominal ? 0 : kTemplate == 0 ? kAdaptivePixels : 1;
  static constexpr uint32_t kCurrentMask = (1u << kShape.current_pixels) - 1;
  static constexpr uint32_t kAboveMask = (1u << kShape.above_pixels) - 1;
  static constexpr uint32_t kSecondMask = (1u << kShape.second_pixels) - 1;

  template <bool kChecked>
  uint32_t Pixel(const uint32_t* row, int64_t x) const {
    if constexpr (kChecked) {
      if (x < 0 || x >= width_) return 0;
    }
    return InsidePixel(row, x);
  }

  // The number of pixels from `x` on that come out white in the all-white context at once, the first of them
  // included: as many as the coder can take without renormalising and the template's rows stay white ahead. 0 when
  // the run would be too short to be worth looking for.
  int64_t WhiteRun(int64_t x, int64_t to) const {
    if (mq::MpsOf(contexts_[0]) != 0 || !decoder_.HasMpsRun(contexts_[0], kShortestWhiteRun)) return 0;
    const int64_t most = std::min<int64_t>(decoder_.MpsRunRoom(contexts_[0]), to - x);
    // The pixels that enter the template after the first of the run.
    int64_t run = 1 + ZerosFrom(above_, x + 1 + kShape.above_right, most - 1);
    if constexpr (kShape.second_pixels > 0) run = 1 + ZerosFrom(second_, x + 1 + kShape.second_right, run - 1);
    for (int i = 0; i < kAdaptive; ++i) run = 1 + ZerosFrom(adaptive_rows_[i], x + 1 + params_.at_x[i], run - 1);
    return run;
  }

  // The 0 pixels of a row from column `from` on, at most `most`; those beyond the row count as 0.
  int64_t ZerosFrom(const uint32_t* row, int64_t from, int64_t most) const {
    const int64_t end = std::min(from + most, width_);
    for (int64_t x = from; x < end; x = (x | 31) + 1) {
      const uint32_t ahead = row[x >> 5] << (x & 31);
      if (ahead != 0) return std::min<int64_t>(most, x - from + std::countl_zero(ahead));
    }
    return most;
  }

  template <bool kChecked>
  uint32_t ContextAt(int64_t x) const {
    uint32_t context = current_bits_ | above_bits_ << kShape.above_shift | second_bits_ << kShape.second_shift;
    for (int i = 0; i < kAdaptive; ++i) {
      context |= Pixel<kChecked>(adaptive_rows_[i], x + params_.at_x[i]) << kShape.adaptive_shift[i];
    }
    return context;
  }

  // Takes the white run that begins at `x` when there is one worth taking; the pixel after it.
  int64_t PassWhite(int64_t x, int64_t to) {
    if (x < white_scan_from_ || ContextAt<false>(x) != 0) return x;
    const int64_t run = WhiteRun(x, to);
    if (run < kShortestWhiteRun) {
      // The black pixel that ended this run ends those of the pixels before it sooner.
      white_scan_from_ = x + run;
      return x;
    }
    decoder_.TakeMpsRun(contexts_[0], static_cast<uint32_t>(run));
    x += run;
    above_bits_ = Register(above_, x + kShape.above_right, kShape.above_pixels, width_);
    second_bits_ = Register(second_, x + kShape.second_right, kShape.second_pixels, width_);
    return x;
  }

  template <bool kChecked>
  void Span(int64_t from, int64_t to) {
    for (int64_t x = from; x < to;) {
      int64_t stop = to;
      if constexpr (!kChecked) {
        // White areas, where every pixel is coded in the all-white context, are passed over in runs, looked for once
        // a word so that pixels elsewhere cost what they did.
        x = PassWhite(x, to);
        stop = std::min(to, (x | 31) + 1);
      }
      for (; x < stop; ++x) {
        const auto pixel = static_cast<uint32_t>(decoder_.Decode(contexts_[ContextAt<kChecked>(x)]));
        pixels_[x >> 5] |= pixel << (31 - (x & 31));
        current_bits_ = (current_bits_ << 1 | pixel) & kCurrentMask;
        above_bits_ = (above_bits_ << 1 | Pixel<kChecked>(above_, x + 1 + kShape.above_right)) & kAboveMask;
        if constexpr (kShape.second_pixels > 0) {
          second_bits_ = (second_bits_ << 1 | Pixel<kChecked>(second_, x + 1 + kShape.second_right)) & kSecondMask;
        }
      }
    }
  }

  Bitmap& target_;
  const GenericParams& params_;
  uint8_t* contexts_;
  MqDecoder& decoder_;
  const int64_t width_;
  int64_t left_end_ = 0, right_start_ = 0;
  uint32_t* pixels_ = nullptr;
  const uint32_t* above_ = nullptr;
  const uint32_t* second_ = nullptr;
  std::array<const uint32_t*, kAdaptivePixels> adaptive_rows_ = {};
  uint32_t current_bits_ = 0, above_bits_ = 0, second_bits_ = 0;
  int64_t white_scan_from_ = 0;  // where a run of white pixels may next be worth looking for
};

// Any row, with every pixel's columns checked: rows near the top, and every row when pixels are skipped. It is also
// the plain form beside which the interior rows are tested.
bool DecodeRowChecked(Bitmap& target, const GenericParams& params, uint8_t* contexts, MqDecoder& decoder,
                      const Bitmap* skip, uint32_t y) {
  RowContext row(target, params, y);
  uint32_t* pixels = target.Row(y);
  for (uint32_t x = 0; x < target.Width(); ++x) {
    if ((x & kOverrunCheckMask) == kOverrunCheckMask && decoder.Overrun()) return false;
    uint32_t pixel = 0;
    if (skip == nullptr || !skip->Pixel(x, y)) {
      pixel = static_cast<uint32_t>(decoder.Decode(contexts[row.Context(x)]));
      pixels[x >> 5] |= pixel << (31 - (x & 31));
    }
    row.Advance(x, pixel);
  }
  return true;
}

bool AtNominal(const GenericParams& params) {
  const NominalPixels& nominal = kNominal[params.template_id];
  for (int i = 0; i < AdaptivePixelCount(params.template_id); ++i) {
    if (params.at_x[i] != nominal.x[i] || params.at_y[i] != nominal.y[i]) return false;
  }
  return true;
}

template <int kTemplate, bool kAtNominal>
void DecodeRows(Bitmap& target, const GenericParams& params, std::span<uint8_t> contexts, MqDecoder& decoder,
                const Bitmap* skip, bool interior_allowed) {
  InteriorRows<kTemplate, kAtNominal> interior(target, params, contexts, decoder);
  int typical = 0;
  for (uint32_t y = 0; y < target.Height() && !decoder.Overrun(); ++y) {
    if (params.typical_prediction) {
      typical ^= decoder.Decode(contexts[kShapes[kTemplate].typical_context]);
      if (typical) {
        CopyRowAbove(target, y);
        continue;
      }
    }
    const bool decoded = skip == nullptr && interior_allowed && interior.Holds(y)
                             ? interior.Decode(y)
                             : DecodeRowChecked(target, params, contexts.data(), decoder, skip, y);
    if (!decoded) return;
  }
}

bool RowIsTypical(const Bitmap& bitmap, uint32_t y) {
  const uint32_t* row = bitmap.Row(y);
  const uint32_t words = bitmap.WordsPerRow();
  if (y == 0) return std::all_of(row, row + words, [](uint32_t word) { return word == 0; });
  return std::equal(row, row + words, bitmap.Row(y - 1));
}

}  // namespace

size_t jb2GenRegNumContexts(int template_id) {
  constexpr size_t kCounts[] = {1 << 16, 1 << 13, 1 << 10, 1 << 10};
  return template_id >= 0 && template_id < kGenericTemplates ? kCounts[template_id] : 1;
}

int AdaptivePixelCount(int template_id) { return template_id == 0 ? kAdaptivePixels : 1; }

bool AdaptivePixelsValid(const GenericParams& params) {
  for (int i = 0; i < AdaptivePixelCount(params.template_id); ++i) {
    if (params.at_y[i] > 0 || (params.at_y[i] == 0 && params.at_x[i] >= 0)) return false;
  }
  return true;
}

void jb2ArithDecodeImagePacked(Bitmap& target, const GenericParams& params, std::span<uint8_t> contexts,
                               MqDecoder& decoder, const Bitmap* skip) {
  DecodeGenericRows(target, params, contexts, decoder, skip, true);
}

void DecodeGenericRows(Bitmap& target, const GenericParams& params, std::span<uint8_t> contexts, MqDecoder& decoder,
                       const Bitmap* skip, bool interior_allowed) {
  if (params.template_id >= kGenericTemplates || contexts.size() < jb2GenRegNumContexts(params.template_id)) return;
  const bool nominal = AtNominal(params);
  switch (params.template_id * 2 + (nominal ? 1 : 0)) {
    case 0: return DecodeRows<0, false>(target, params, contexts, decoder, skip, interior_allowed);
    case 1: return DecodeRows<0, true>(target, params, contexts, decoder, skip, interior_allowed);
    case 2: return DecodeRows<1, false>(target, params, contexts, decoder, skip, interior_allowed);
    case 3: return DecodeRows<1, true>(target, params, contexts, decoder, skip, interior_allowed);
    case 4: return DecodeRows<2, false>(target, params, contexts, decoder, skip, interior_allowed);
    case 5: return DecodeRows<2, true>(target, params, contexts, decoder, skip, interior_allowed);
    case 6: return DecodeRows<3, false>(target, params, contexts, decoder, skip, interior_allowed);
    default: return DecodeRows<3, true>(target, params, contexts, decoder, skip, interior_allowed);
  }
}

void jb2ArithEncodeImagePacked(const Bitmap& source, const GenericParams& params, std::span<uint8_t> contexts,
                               MqEncoder& encoder) {
  if (params.template_id >= kGenericTemplates || contexts.size() < jb2GenRegNumContexts(params.template_id)) return;
  const uint16_t typical_context = kShapes[params.template_id].typical_context;
  int previous_typical = 0;
  for (uint32_t y = 0; y < source.Height(); ++y) {
    if (params.typical_prediction) {
      const int typical = RowIsTypical(source, y) ? 1 : 0;
      encoder.Encode(contexts[typical_context], typical ^ previous_typical);
      previous_typical = typical;
      if (typical) continue;
    }
    RowContext row(source, params, y);
    const uint32_t* pixels = source.Row(y);
    for (uint32_t x = 0; x < source.Width(); ++x) {
      const uint32_t pixel = pixels[x >> 5] >> (31 - (x & 31)) & 1;
      encoder.Encode(contexts[row.Context(x)], static_cast<int>(pixel));
      row.Advance(x, pixel);
    }
  }
}

size_t jb2GenRefRegNumContexts(int template_id) { return template_id == 0 ? 1 << 13 : 1 << 10; }

namespace {

// The refinement context of target pixel (x, y), whose reference pixel is (rx, ry).
uint32_t RefinementContext(const Bitmap& target, const Bitmap& reference, int64_t x, int64_t y, int64_t rx, int64_t ry,
                           const RefinementParams& params) {
  const auto t = [&](int dx, int dy) { return static_cast<uint32_t>(target.Pixel(x + dx, y + dy)); };
  const auto r = [&](int dx, int dy) { return static_cast<uint32_t>(reference.Pixel(rx + dx, ry + dy)); };
  if (params.template_id == 0) {
    return r(1, 1) | r(0, 1) << 1 | r(-1, 1) << 2 | r(1, 0) << 3 | r(0, 0) << 4 | r(-1, 0) << 5 | t(-1, 0) << 6 |
           r(1, -1) << 7 | r(0, -1) << 8 |
           static_cast<uint32_t>(reference.Pixel(rx + params.at_x[1], ry + params.at_y[1])) << 9 | t(1, -1) << 10 |
           t(0, -1) << 11 | static_cast<uint32_t>(target.Pixel(x + params.at_x[0], y + params.at_y[0])) << 12;
  }
  return r(1, 1) | r(0, 1) << 1 | r(1, 0) << 2 | r(0, 0) << 3 | r(-1, 0) << 4 | t(-1, 0) << 5 | r(0, -1) << 6 |
         t(1, -1) << 7 | t(0, -1) << 8 | t(-1, -1) << 9;
}

// 0 or 1 when the 3 x 3 block of reference pixels around (rx, ry) is of one colour, else -1.
int UniformBlock(const Bitmap& reference, int64_t rx, int64_t ry) {
  int ones = 0;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) ones += reference.Pixel(rx + dx, ry + dy);
  }
  constexpr int kBlock = 9;
  return ones == 0 ? 0 : ones == kBlock ? 1 : -1;
}

}  // namespace

void jb2ArithDecodeRefinementPacked(Bitmap& target, const Bitmap& reference, int32_t dx, int32_t dy,
                                    const RefinementParams& params, std::span<uint8_t> contexts, MqDecoder& decoder) {
  if (contexts.size() < jb2GenRefRegNumContexts(params.template_id)) return;
  const uint32_t typical_context = params.template_id == 0 ? 0x0010 : 0x0008;
  int typical = 0;
  for (uint32_t y = 0; y < target.Height() && !decoder.Overrun(); ++y) {
    if (params.typical_prediction) typical ^= decoder.Decode(contexts[typical_context]);
    const int64_t ry = int64_t{y} - dy;
    uint32_t* pixels = target.Row(y);
    for (uint32_t x = 0; x < target.Width(); ++x) {
      if ((x & kOverrunCheckMask) == kOverrunCheckMask && decoder.Overrun()) return;
      const int64_t rx = int64_t{x} - dx;
      int pixel = typical ? UniformBlock(reference, rx, ry) : -1;
      if (pixel < 0) pixel = decoder.Decode(contexts[RefinementContext(target, reference, x, y, rx, ry, params)]);
      pixels[x >> 5] |= static_cast<uint32_t>(pixel) << (31 - (x & 31));
    }
  }
}

}  // namespace velmora::jbig2

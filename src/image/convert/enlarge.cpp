// Each enlargement widens the source's rows into their places in the result, and then fills the rows between them.
#include "image/convert/enlarge.h"

#include <algorithm>
#include <cstring>

#include "geometry/rect.h"
#include "image/convert/row_converter.h"
#include "image/convert/transform.h"
#include "image/image_rows.h"
#include "image/kernels/resolution.h"
#include "image/kernels/row_arithmetic.h"
#include "image/worker_pool.h"

namespace velmora {
namespace {

// A smaller image has too few pixels for the four-tap filters.
constexpr int kSmallestFilteredSide = 4;

// Saturates, which Create then refuses.
int Enlarged(int value, Enlargement factor) {
  // Works in 64 bits so that tripling a large value cannot overflow. A value of 5 becomes 7, 10 or
  // 15, the half being rounded down; kNone leaves it alone.
  int64_t result = value;
  if (factor == Enlargement::kOneAndHalf) result += value / 2;
  if (factor == Enlargement::kDouble) result *= 2;
  if (factor == Enlargement::kTriple) result *= 3;
  return static_cast<int>(std::min<int64_t>(result, INT32_MAX));
}

SIZE Enlarged(SIZE size, Enlargement factor) { return {Enlarged(size.cx, factor), Enlarged(size.cy, factor)}; }

// Works in two passes over the source rows: Widen puts each one at its full width in its place in
// the result, then FillBeside makes the missing rows out of those. Run sets source_size_ and
// bytes_ before either pass, as both depend on them. `linear` is meant to go with kDouble, since
// Widen then ignores the factor.
class Enlarger {
 public:
  // `linear` doubles with plain means.
  Enlarger(CImage& result, Enlargement factor, unsigned mode, bool linear = false)
      : result_(result), factor_(factor), mode_(mode), linear_(linear) {}

  // With `to_gray` the result is gray whatever the source.
  RECERR Run(const CImage& source, const RECT& area, const GrayWeights* to_gray = nullptr) {
    const ImageReadLock reading(source);
    if (!reading || !result_.Create16(Enlarged(SizeOf(area), factor_), Enlarged(source.GetResolution(), factor_),
                                      to_gray ? 8 : source.GetBitsPerPixel())) {
      return GetImgErrorCode();
    }
    result_.SetFormat(TOP_DOWN, source.IsBlueFirst() && !to_gray ? COLOR_BGR : COLOR_RGB);
    const ImageWriteLock writing(result_);
    if (!writing) return GetImgErrorCode();
    source_size_ = SizeOf(area);
    // The rows between are mixed byte by byte, so gray and colour need no separate code there.
    bytes_ = static_cast<int>(result_.RowBytes());

    const int threads = ThreadsForArea(result_.Width(), result_.Height());
    ParallelBands(source_size_.cy, threads, [&](int begin, int end) {
      RowConverter converter(source, area.left, source_size_.cx, 8, false, to_gray ? *to_gray : GetRGB());
      std::vector<uint8_t> gray(source_size_.cx);
      for (int y = begin; y < end; ++y) {
        if (to_gray) converter.Convert(area.top + y, gray.data());
        // This pointer is used only without `to_gray`; otherwise the converted gray row takes its
        // place.
        const uint8_t* own = source.Row(area.top + y) + PackedBytes(area.left, source.GetBitsPerPixel());
        Widen(to_gray ? gray.data() : own, Widened(y));
      }
    });
    // A separate pass, because a row between needs widened rows up to two away, which may belong
    // to another band. All rows must be widened before it starts.
    ParallelBands(source_size_.cy, threads, [&](int begin, int end) {
      for (int y = begin; y < end; ++y) FillBeside(y);
    });
    return REC_OK;
  }

 private:
  // Where source row y goes; beyond the edges, the nearest one.
  uint8_t* Widened(int y) const {
    // Lets the filters ask for rows such as -1 or one past the end and get the edge row again.
    y = std::clamp(y, 0, source_size_.cy - 1);
    switch (factor_) {
      // Rows 0, 1, 2, 3, 4 go to 0, 2, 3, 5, 6, which leaves a gap after each even row that has a
      // successor.
      case Enlargement::kOneAndHalf: return result_.Row(y + (y + 1) / 2);
      case Enlargement::kDouble: return result_.Row(2 * y);
      // The row goes to the middle of its three, and FillBeside makes the ones above and below it.
      case Enlargement::kTriple: return result_.Row(3 * y + 1);
      default: return result_.Row(y);
    }
  }

  void Widen(const uint8_t* source, uint8_t* row) const {
    const bool color = result_.GetBitsPerPixel() == 24;
    const int width = source_size_.cx;
    if (linear_) return (color ? DoubleLine24Linear : DoubleLine8Linear)(row, source, width);
    switch (factor_) {
      case Enlargement::kOneAndHalf: (color ? ResFilterLine24B : ResFilterLine8B)(row, source, width, mode_); break;
      case Enlargement::kDouble: (color ? ResFilterLine24 : ResFilterLine8)(row, source, width, mode_); break;
      case Enlargement::kTriple: (color ? TripleLine24 : TripleLine8)(row, source, width); break;
      default: std::memcpy(row, source, bytes_); break;
    }
  }

  // Makes the new rows that adjoin source row y from the widened rows.
  void FillBeside(int y) const {
    const auto at = [&](int offset) { return Widened(y + offset); };
    uint8_t* below = at(0) + result_.Stride();
    const bool last = y + 1 == source_size_.cy;
    // The four-row filters need one row before y and two after it. Without them, the new row is
    // the mean of its two neighbours.
    const bool at_edge = y == 0 || y + 2 >= source_size_.cy;
    if (factor_ == Enlargement::kTriple) {
      constexpr auto kWeights = GetTripleFilterWeights();
      for (const int side : {-1, 1}) {
        // The same weights serve both sides in mirror image, with kWeights[3] going to the row
        // farthest out on the side being filled. Near an edge the clamped rows stand in for the
        // missing ones, so no special case is needed.
        WeightedMean4Rows8(at(-side), kWeights[0], at(0), kWeights[1], at(side), kWeights[2], at(2 * side), kWeights[3],
                           bytes_, at(0) + side * result_.Stride());
      }
    } else if (factor_ == Enlargement::kOneAndHalf && y % 2 == 0 && !last) {
      // Only even rows have a gap below them. An even last row has none, and `below` would then
      // lie past the result.
      if (at_edge) return AverageLines(at(0), below, at(1), bytes_);
      ResFilter4RowsA(at(-1), at(0), below, at(1), at(2), bytes_, mode_);
    } else if (factor_ == Enlargement::kDouble) {
      if (linear_) return AverageLines(at(0), below, at(1), bytes_);
      if (!at_edge) return ResFilter4RowsB(at(-1), at(0), below, at(1), at(2), bytes_, mode_);
      // The mean rounds half up: 10 and 13 give 12. For the last source row at(1) is the same row
      // again, so the bottom row of the result repeats it.
      std::transform(at(0), at(0) + bytes_, at(1), below, [](int a, int b) { return (a + b + 1) / 2; });
    }
  }

  CImage& result_;
  Enlargement factor_;
  unsigned mode_;
  bool linear_;
  SIZE source_size_ = {};
  int bytes_ = 0;
};

RECERR EnlargeArea(CImage* result, const CImage* source, const RECT* area, Enlargement factor, unsigned mode,
                   bool linear = false) {
  if (!result || !source) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  RECT valid;
  if (!RequireDepth(*source, {8, 24}) || !source->GetValidRect(area, &valid)) return GetImgErrorCode();
  // The indexes of a palette cannot be interpolated, but their gray levels can.
  const GrayWeights neutral = GetRGB();
  // The result is built apart and attached only on success, so a failure leaves `result` as it
  // was. By then the source is no longer read, so both may be the same image.
  CImage enlarged;
  RETURN_IF_FAILED(
      Enlarger(enlarged, factor, mode, linear).Run(*source, valid, source->IsPalette() ? &neutral : nullptr));
  return ImgResult(result->Attach(enlarged));
}

}  // namespace

RECERR ImgDup(CImage* result, const CImage* source, const RECT* area) {
  return EnlargeArea(result, source, area, Enlargement::kDouble, kFilterDefault);
}

RECERR ImgDup_old(CImage* result, const CImage* source, const RECT* area) {
  return EnlargeArea(result, source, area, Enlargement::kDouble, kFilterDefault, true);
}

RECERR Img3_2_Res(CImage* result, const CImage* source, const RECT* area, bool filter) {
  // Without `filter` the same steps run with plain means.
  return EnlargeArea(result, source, area, Enlargement::kOneAndHalf, filter ? kFilterDefault : kFilterPlainMean);
}

RECERR ImgConvert2GrayResEnh(const CImage* source, ImagePtr* result, Enlargement factor, unsigned filter_mode,
                             GrayWeights weights) {
  if (!source) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  const int depth = source->GetBitsPerPixel();
  // 4-bit sources are accepted here, unlike in EnlargeArea, because the rows are always turned
  // into gray before they are widened.
  if (depth != 4 && depth != 8 && depth != 24) return SetImgErrorCode(API_PARAMETER_ERR);
  // Without enlargement no filter runs, so small images need this detour only for a real factor. A
  // 3 x 100 image at kDouble is resized to 6 x 200 by ImgTransform, without `weights` or
  // `filter_mode`.
  if (factor != Enlargement::kNone && std::min(source->Width(), source->Height()) < kSmallestFilteredSide) {
    const SIZE size = Enlarged(source->GetSize(), factor);
    return ImgTransform(source, nullptr, &size, 8, result);
  }
  // `result` is assigned only after the run succeeds, so an error leaves the caller's image in
  // place.
  auto gray = std::make_unique<CImage>();
  RETURN_IF_FAILED(Enlarger(*gray, factor, filter_mode).Run(*source, source->Bounds(), &weights));
  *result = std::move(gray);
  return REC_OK;
}

}  // namespace velmora

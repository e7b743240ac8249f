/*
 * Runs the halftone analysis on a rectangle and returns only its code, or appends one line of 4 x
 * 4 pattern frequencies to a file. Either way the rectangle is cut out first and then treated as a
 * whole image. For the line, codes are counted, gathered under their canonical code and scaled to
 * the mixed windows.
 */
#include "image/image_rows.h"
#include "imaging/despeckle/halftone.h"
#include "imaging/despeckle/patterns4x4.h"
#include "imaging/despeckle/work_images.h"
#include "imaging/filters/custom_filters.h"
#include "imaging/filters/table3x3.h"
#include "support/file.h"
#include "support/format.h"

namespace velmora {
namespace {

constexpr double kFrequencyUnit = 10000;  // mixed windows

// A 4 x 4 code holds four 3 x 3 windows, so one lone pixel can be counted under several codes.
bool HasInnerWindow(unsigned code, unsigned window) {
  return InnerWindow(code, 0, 0) == window || InnerWindow(code, 1, 0) == window || InnerWindow(code, 0, 1) == window ||
         InnerWindow(code, 1, 1) == window;
}

std::string PatternFields(const CImage& image) {
  const std::span<const uint16_t> canonical = CanonicalPatterns();
  std::vector<uint32_t> counts = CountCodes16(image);
  int64_t dots = 0, holes = 0;
  for (unsigned code = 0; code < kPatternCodes; ++code) {
    if (HasInnerWindow(code, Window3x3::kCentre)) dots += counts[code];
    if (HasInnerWindow(code, Window3x3::kRing)) holes += counts[code];
    // The folding is done in place, after the code's own count has gone into dots and holes. This
    // needs a canonical code to be no greater than the codes folded into it.
    if (canonical[code] != code) counts[canonical[code]] += counts[code];
  }
  const int64_t pixels = Area(image.Bounds()), mixed = pixels - counts[kWhitePattern] - counts[kBlackPattern];
  std::string fields = Format(",%d,%d,%d,%d,%d", pixels - CountBlack(image, image.Bounds()), counts[kWhitePattern],
                              counts[kBlackPattern], dots, holes);
  for (unsigned code = 0; code < kPatternCodes; ++code) {
    if (canonical[code] == code) fields += Format(",%f", mixed > 0 ? counts[code] * kFrequencyUnit / mixed : 0.0);
  }
  return fields;
}

}  // namespace

RECERR ProcessHalftone(const CImage* image, const RECT* rect, const char* path, const char* label, int tag,
                       bool statistics) {
  const RECT area = rect ? *rect : image->Bounds();
  CImage part;
  if (area != image->Bounds()) {
    if (!part.GetImageArea(image, rect)) return GetImgErrorCode();
    image = &part;
  }
  HalftoneFindings findings;
  if (!statistics) return AnalyseHalftone(*image, &findings);
  if (!HoldsWindow(*image, kSmallestHalftoneSide)) return REC_OK;
  const auto locked = LockArea(image, nullptr, {1});
  if (!locked) return GetImgErrorCode();
  // A negative tag ends here, before path and label are required.
  if (tag < 0) return REC_OK;
  if (!path || !label) return SetImgErrorCode(API_PARAMETER_ERR);
  File file;
  RETURN_IF_FAILED(file.Open(path, OpenMode::kAppend));
  return file.Write(Format("%s, %d, %d,%d,%d,%d", label, tag, area.left, area.top, area.right, area.bottom) +
                    PatternFields(*image) + '\n');
}

}  // namespace velmora

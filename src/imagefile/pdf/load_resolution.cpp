#include "imagefile/pdf/load_resolution.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>

#include "core/settings/keys/image.h"
#include "core/settings/keys/image_file.h"
#include "core/settings/keys/pdf.h"
#include "core/settings/keys/recognition.h"
#include "imagefile/pdf/pdf_access.h"
#include "imagefile/render/vorn_bridge.h"
#include "page/pdf/page_content.h"
#include "page/pdf/pdf_settings.h"
#include "support/log.h"

namespace velmora {

namespace {

// Bit 0 of Kernel.Imf.PDF.LoadFlags: pages are loaded without their text.
constexpr int kLoadWithoutText = 0x1;
// A page of more bitmaps than this is drawn from pieces, not scanned.
constexpr size_t kMostScanBitmaps = 63;
// A page's only bitmap that covers less than this share of the page is an illustration.
constexpr int kLeastScanShareInverse = 80;
// Scans of this resolution or more are not loaded at it; above the ordinary limit only when the original is asked for.
constexpr int kFinestScanDpi = 611;
constexpr int kOrdinaryMostScanDpi = 310;
// A fax of standard resolution: about 200 dpi across and half that down.
constexpr int kFaxFinerLeast = 200, kFaxFinerMost = 206;
constexpr int kFaxCoarserLeast = 96, kFaxCoarserMost = 100;
// The tolerance, in pixels, within which an edge of a placed bitmap counts as horizontal or vertical.
constexpr int kEdgeSlack = 1;

// Letters are sized by their font size, in points: medium print from the first, large print from the second on.
constexpr int kMediumTextPoints = 11;
constexpr int kLargeTextPoints = 17;
// A page of no more letters than this says too little of its print to choose a resolution for it.
constexpr int kFewestLettersToSize = 100;
// The print of a page is of a size when at least this share of its letters is of it or smaller.
constexpr int kPrintShareNumerator = 2, kPrintShareDenominator = 3;
// The resolutions offered for print that is not large, finest last.
constexpr std::array kTextResolutions = {300, 450, 600};
// Print just below a size limit, loaded at a resolution, looks as large as this many points would at the default
// resolution: the least that a resolution must give it.
constexpr int kLeastApparentPoints = 24;
// When no offered resolution gives small print that size, the default is enlarged by a fixed factor, and the result
// rounded up to a multiple of this.
constexpr int kResolutionStep = 50;

// The print below a size limit and how much the default resolution is enlarged for it when no offered one fits.
struct PrintSize {
  int limit_points;
  int enlargement_numerator, enlargement_denominator;
};
constexpr PrintSize kSmallPrint = {kMediumTextPoints, 2, 1};
constexpr PrintSize kMediumPrint = {kLargeTextPoints, 4, 3};

bool IsShareOfPrint(int letters, int all) { return kPrintShareDenominator * letters >= kPrintShareNumerator * all; }

// The size of most of the page's print, when the page has enough letters and most of them are not large.
std::optional<PrintSize> PrintSizeOf(const CLetterCont& letters) {
  const int count = letters.Count();
  if (count <= kFewestLettersToSize) return std::nullopt;
  int small = 0, medium = 0;
  for (int i = 0; i < count; ++i) {
    const float points = letters[i].fontSize;
    if (points < kMediumTextPoints) {
      ++small;
    } else if (points < kLargeTextPoints) {
      ++medium;
    }
  }
  if (IsShareOfPrint(small, count)) return kSmallPrint;
  if (IsShareOfPrint(small + medium, count)) return kMediumPrint;
  return std::nullopt;
}

// The first offered resolution finer than the default at which the print looks large enough. Figured in 64 bits, as
// the default is the host's to set.
int ResolutionForPrint(const PrintSize& print, int64_t default_dpi) {
  for (const int dpi : kTextResolutions) {
    if (default_dpi < dpi && default_dpi * kLeastApparentPoints <= int64_t{print.limit_points} * dpi) return dpi;
  }
  const int64_t enlarged = print.enlargement_numerator * default_dpi / print.enlargement_denominator;
  const int64_t rounded = (enlarged + kResolutionStep - 1) / kResolutionStep * kResolutionStep;
  return static_cast<int>(std::min<int64_t>(rounded, std::numeric_limits<int32_t>::max()));
}

// The finest resolution, a multiple of the rounding step, at which the page stays within the largest image that may be
// loaded: finer print on a large sheet (A3 at 600 dpi is 9925 pixels high) would otherwise make the page refused for
// a size that the library chose itself. A page of unknown size, or a limit of 0, allows any resolution.
int FinestFittingResolution(const PDFINFO& info) {
  int finest = std::numeric_limits<int32_t>::max();
  const auto fit = [&finest](int64_t pixels, int64_t pixels_per_inch, int64_t most) {
    if (pixels <= 0 || pixels_per_inch <= 0 || most <= 0) return;
    // `pixels` of the page at `pixels_per_inch`: the page stays within `most` up to most x ppi / pixels.
    const int64_t fitting = most * pixels_per_inch / pixels / kResolutionStep * kResolutionStep;
    finest = static_cast<int>(std::min<int64_t>(finest, fitting));
  };
  fit(info.image_size.cx, info.resolution.cx, sts_ImgMaxPixX);
  fit(info.image_size.cy, info.resolution.cy, sts_ImgMaxPixY);
  return finest;
}

bool IsTextOnlyMode() {
  const auto mode = static_cast<PdfProcessingMode>(sts_PdfProcMode.Get());
  return mode == PdfProcessingMode::kTextOnly || mode == PdfProcessingMode::kTextOnlyExt;
}

bool HasLetterOtherThanSpace(const CLetterCont& letters) {
  for (int i = 0; i < letters.Count(); ++i) {
    if (letters[i].code != u' ') return true;
  }
  return false;
}

// Many filled shapes of one size are the strokes of drawn text, which is not read at a scan's resolution.
bool HasDrawnTextShapes(const PDFINFO& info) {
  const int fewest = pdfinfo_numberof_filled_shapes_min_to_text;
  if (std::ssize(info.filled_shapes) <= fewest) return false;
  std::map<int64_t, int> frequency;
  int64_t largest = 0;
  for (const RECT& shape : info.filled_shapes) {
    const int64_t size = (int64_t{shape.right} - shape.left) + (int64_t{shape.bottom} - shape.top);
    ++frequency[size];
    largest = std::max(largest, size);
  }
  int64_t most_frequent = 0;
  int count = 0;
  for (const auto& [size, times] : frequency) {
    if (times > count) most_frequent = size, count = times;
  }
  const int64_t band = (largest + 1) / 5;
  int near = 0;
  for (const auto& [size, times] : frequency) {
    if (size >= most_frequent - band && size <= most_frequent + band) near += times;
  }
  return near > fewest;
}

// The distance of two coordinates, in 64 bits: a picture placed far off the page has corners at the ends of the
// 32-bit range.
int64_t Apart(int32_t a, int32_t b) { return std::abs(int64_t{a} - b); }

bool IsAxisParallel(const PDBITMAP& bitmap) {
  for (int i = 0; i < 4; ++i) {
    const POINT from = bitmap.corners[i], to = bitmap.corners[(i + 1) % 4];
    if (Apart(from.x, to.x) > kEdgeSlack && Apart(from.y, to.y) > kEdgeSlack) return false;
  }
  return true;
}

double Distance(POINT a, POINT b) { return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y); }

// The bitmap's own pixels per inch along the page's horizontal and vertical, from where the page, rendered at
// `rendered`, places it. The corners run from the bitmap's top left along its top edge.
SIZE BitmapResolution(const PDBITMAP& bitmap, SIZE rendered) {
  const double across = Distance(bitmap.corners[0], bitmap.corners[1]);
  const double down = Distance(bitmap.corners[0], bitmap.corners[3]);
  if (across <= 0 || down <= 0 || bitmap.size.cx <= 0 || bitmap.size.cy <= 0) return {0, 0};
  const bool turned = Apart(bitmap.corners[0].x, bitmap.corners[1].x) <= kEdgeSlack;
  // Figured in floating point: the rows or columns that a bitmap states, times the rendered size, can pass 32 bits.
  const double horizontal = static_cast<double>(bitmap.size.cx) * (turned ? rendered.cy : rendered.cx) / across;
  const double vertical = static_cast<double>(bitmap.size.cy) * (turned ? rendered.cx : rendered.cy) / down;
  const SIZE own = {static_cast<int32_t>(std::lround(horizontal)), static_cast<int32_t>(std::lround(vertical))};
  return turned ? SIZE{own.cy, own.cx} : own;
}

bool IsFaxPair(SIZE pair) {
  const int coarser = std::min(pair.cx, pair.cy), finer = std::max(pair.cx, pair.cy);
  return coarser >= kFaxCoarserLeast && coarser <= kFaxCoarserMost && finer >= kFaxFinerLeast && finer <= kFaxFinerMost;
}

// The resolution of the scan that the page's bitmaps make up: the finest of them, on both axes; a fax of unequal
// resolution keeps its own pair, which the loader corrects.
SIZE ScanResolution(const PDFINFO& info) {
  if (info.resolution.cx <= 0 || info.resolution.cy <= 0) return {0, 0};
  std::optional<SIZE> finest, coarsest;
  int64_t largest_area = 0;
  for (const PDBITMAP& bitmap : info.bitmaps) {
    if (!IsAxisParallel(bitmap)) continue;
    const RECT box = bitmap.Box();
    largest_area = std::max(largest_area, (int64_t{box.right} - box.left) * (int64_t{box.bottom} - box.top));
    const SIZE own = BitmapResolution(bitmap, info.resolution);
    if (own.cx <= 0 || own.cy <= 0) continue;
    if (!finest || own.cx > finest->cx || own.cy > finest->cy) finest = own;
    if (!coarsest || own.cx < coarsest->cx || own.cy < coarsest->cy) coarsest = own;
  }
  const int64_t page_area = static_cast<int64_t>(info.image_size.cx) * info.image_size.cy;
  if (info.bitmaps.size() == 1 && largest_area * kLeastScanShareInverse < page_area) return {0, 0};
  if (!finest) return {0, 0};
  const bool fax = finest->cx == coarsest->cx && finest->cy == coarsest->cy && IsFaxPair(*finest);
  const int dpi = std::max(finest->cx, finest->cy);
  const SIZE scan = fax ? *finest : SIZE{dpi, dpi};
  const int most = std::max(scan.cx, scan.cy);
  if (most >= kFinestScanDpi || (!sts_bPDFLoadOriginalDPI && most > kOrdinaryMostScanDpi)) return {0, 0};
  return scan;
}

}  // namespace

SIZE GetTextBasedDPI(const PDFINFO& info) {
  const std::optional<PrintSize> print = PrintSizeOf(info.Layer(PDF_GTLAYER::kVisible));
  if (!print) return {0, 0};
  const int dpi = std::min(ResolutionForPrint(*print, sts_ImfDefaultDPI), FinestFittingResolution(info));
  // A large sheet that only fits at the default, or not even there, is loaded as it would be without small print.
  if (dpi <= sts_ImfDefaultDPI) return {0, 0};
  return {dpi, dpi};
}

bool HoldsScaledBitmap(const PDFINFO& info) {
  constexpr double kHalfPixel = 0.5, kThousandths = 1000;
  for (const PDBITMAP& bitmap : info.bitmaps) {
    const double larger = std::max(bitmap.size.cx, bitmap.size.cy);
    const double smaller = std::min(bitmap.size.cx, bitmap.size.cy);
    if (smaller <= 0) continue;
    const double scale = Distance(bitmap.corners[0], bitmap.corners[2]) / std::hypot(larger, smaller);
    // A tolerance of half a pixel of the longer side unless one is set, less for a long, thin bitmap.
    const double limit = imf_PdfResampleLimit < 1 ? kHalfPixel / larger : imf_PdfResampleLimit / kThousandths;
    const double tolerance = limit / std::sqrt(smaller / larger + 1);
    if (std::abs(scale - 1) >= tolerance && std::abs(scale) >= tolerance) return true;
  }
  return false;
}

SIZE GetPdfLoadDPI(const PDFINFO& info, bool* no_image) {
  *no_image = false;
  const bool without_text = (sts_imfLoadPdfFlags & kLoadWithoutText) != 0;
  if (sts_ImfPDFLoadNULL && !without_text && (info.HasPageText() || IsTextOnlyMode())) {
    *no_image = true;
    return {0, 0};
  }
  if ((sts_nPDFResolution != 0 && !sts_bPDFLoadOriginalDPI) || IsTextOnlyMode()) return {0, 0};
  if (HasDrawnTextShapes(info)) return {0, 0};
  // A page of text, or of no scan, is rendered at the resolution that its print needs.
  if (info.bitmaps.empty() || info.bitmaps.size() > kMostScanBitmaps) return GetTextBasedDPI(info);
  const CLetterCont& visible = info.Layer(PDF_GTLAYER::kVisible);
  const bool graphics_only = static_cast<PdfProcessingMode>(sts_PdfProcMode.Get()) == PdfProcessingMode::kGraphicsOnly;
  if ((without_text || !graphics_only) && HasLetterOtherThanSpace(visible) &&
      !(PdfInfoOnlyHeaderFooterTxt(info, visible, false) && !PdfInfoConcatenateBitmaps(info).empty())) {
    return GetTextBasedDPI(info);
  }
  const SIZE scan = ScanResolution(info);
  Trace(LogModule::kImageFile, "GetPdfLoadDPI: {%i,%i}", scan.cx, scan.cy);
  return scan;
}

}  // namespace velmora

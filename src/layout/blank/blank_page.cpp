#include "layout/blank/blank_page.h"

#include <cmath>
#include <optional>

#include "core/settings/keys/image.h"
#include "core/tunables/tunable.h"
#include "geometry/rect.h"
#include "image/components/segmentation.h"
#include "imaging/binarize/histograms.h"
#include "imaging/binarize/threshold.h"
#include "imaging/despeckle/despeckle.h"
#include "layout/blank/edge_cleaning.h"
#include "layout/decomp/decomp.h"
#include "page/page.h"
#include "preprocess/conversion.h"
#include "preprocess/derived_images.h"
#include "support/settings/collection.h"

namespace velmora {
namespace {

CIntSetting sensitivity_setting("Kernel.Img.BlankPage.Sensitivity", 0, 50);
CIntSetting margin_left("Kernel.Img.BlankPage.Margin.Left", 0, 0);
CIntSetting margin_right("Kernel.Img.BlankPage.Margin.Right", 0, 0);
CIntSetting margin_top("Kernel.Img.BlankPage.Margin.Top", 0, 0);
CIntSetting margin_bottom("Kernel.Img.BlankPage.Margin.Bottom", 0, 0);

INT_THRESHOLD keep_evidence("img_blankpagetest", 0, "the image in which ink was found becomes the black-and-white one");
INT_THRESHOLD display_text_lines("img_dcmpsegm_displaytextlines", 0);

constexpr int kLeastResolution = 100, kMostResolution = 600;
constexpr int kLeastFlatPercent = 93;
constexpr int kFaintInkThreshold = 150;  // plus the sensitivity
constexpr int kNegativeRatio = 9;        // of black to white, beyond which the page is a negative
constexpr int kInkedRatio = 19;          // of white to black, up to which it is surely written on
constexpr int kSparsePart = 500;         // of the page, below which the ink must also make a zone
constexpr int kElongation = 5;           // of an object that counts although it is thin
constexpr int kThinnestInBand = 4;       // pixels; thinner objects along an edge are shadows
constexpr int kLeastBandDepth = 4;

int Sensitivity() { return std::clamp(sensitivity_setting.Get(), 0, 100); }

// No margin takes more than a quarter of the image.
RECT InsideMargins(SIZE size) {
  const auto far_edge = [](int extent, int margin) { return std::max(3 * extent / 4, extent - std::max(margin, 0)); };
  return {std::clamp(margin_left.Get(), 0, size.cx / 4), std::clamp(margin_top.Get(), 0, size.cy / 4),
          far_edge(size.cx, margin_right), far_edge(size.cy, margin_bottom)};
}

// The test on a private black-and-white image, which it cleans as it goes.
class InkTest {
 public:
  InkTest(CPage& page, CImage& image, const RECT& margins, bool high_resolution)
      : page_(page), image_(image), margins_(Intersection(margins, image.Bounds())), high_resolution_(high_resolution) {
    const auto plausible = [](int dpi) { return std::clamp(dpi, kLeastResolution, kMostResolution); };
    const SIZE dpi = {plausible(image.GetResolution().cx), plausible(image.GetResolution().cy)};
    image.SetResolution(dpi);
    if (image.Width() > dpi.cx && image.Height() > dpi.cy) band_ = {dpi.cx / 3, dpi.cy / 3};

    // The budget is a ten-thousandth of the page at the middle sensitivity, and changes faster below than above it.
    const int percent = Sensitivity();
    const double share = percent / 100.0;
    const double divisor = share <= 0.5 ? 10 * std::pow(10, 6 * share) : 1000 * std::pow(10, 2 * share);
    budget_ = std::max<int64_t>(1, static_cast<int64_t>(Area(image.Bounds()) / divisor));
    // The smallest object that counts is a whole part of an inch.
    const int inch_part = percent <= 50 ? 15 + 30 * percent / 100 : 30 + 60 * (percent - 50) / 100;
    least_object_ = {dpi.cx / inch_part, dpi.cy / inch_part};
  }

  RECERR Run(bool& blank) {
    const RECT inner = Intersection(Inflate(image_.Bounds(), -band_.cx, -band_.cy), margins_);
    blank = true;
    if (IsEmpty(inner)) return REC_OK;
    PixelCounts counts;
    RETURN_IF_FAILED(Count(inner, counts));
    if (counts.black > kNegativeRatio * counts.white) {
      if (!image_.InvertRect(nullptr)) return GetImgErrorCode();
    } else if (counts.white <= kInkedRatio * counts.black) {
      blank = false;
      return REC_OK;
    }
    RETURN_IF_FAILED(Count(image_.Bounds(), counts));
    if (std::min(counts.black, counts.white) <= budget_ / 4) return REC_OK;
    if (counts.black < Area(image_.Bounds()) / kSparsePart && YieldsNoZone()) return REC_OK;

    EraseBorderLines(image_);
    blank = !ExceedsBudget(image_, inner, std::nullopt);
    return blank && band_.cx > 0 ? TestBands(blank) : REC_OK;
  }

 private:
  struct PixelCounts {
    int64_t white = 0, black = 0;
  };

  RECERR Count(const RECT& area, PixelCounts& counts) const {
    uint32_t histogram[2] = {};
    if (!ImageHistogram(&image_, &area, histogram)) return GetImgErrorCode();
    counts = {histogram[0], histogram[1]};
    return REC_OK;
  }

  // A decomposition that fails proves nothing.
  bool YieldsNoZone() const {
    const SavedError saved;
    TemporaryCollection collection;
    collection.SilenceProgress();
    sts_imgDespeckleMode = false;
    CPage page;
    if (!page.Attach(II_CURRENT, image_.Copy())) return false;
    return !Failed(DecompLocate(&page, false, nullptr)) && page.OCRZoneCount() == 0;
  }

  bool IsNegligible(SIZE size, std::optional<PageEdge> edge) const {
    if (size.cx < least_object_.cx && size.cy < kElongation * least_object_.cy) return true;
    if (size.cy < least_object_.cy && size.cx < kElongation * least_object_.cx) return true;
    return edge && (edge == PageEdge::kTop || edge == PageEdge::kBottom ? size.cy : size.cx) < kThinnestInBand;
  }

  bool ExceedsBudget(const CImage& image, const RECT& area, std::optional<PageEdge> edge) const {
    int64_t ink = 0;
    ImageSegmentation(&image, &area, [&](const ImageObject& object) {
      if (!IsNegligible(SizeOf(object.box), edge)) ink += Area(object.box);
      return ink < budget_;
    });
    if (ink >= budget_ && keep_evidence) page_.Attach(II_BW, image.Copy());
    return ink >= budget_;
  }

  void ClearMargins() {
    const auto [width, height] = image_.GetSize();
    for (const RECT& margin : {RECT{0, 0, width, margins_.top}, RECT{0, margins_.bottom, width, height},
                               RECT{0, 0, margins_.left, height}, RECT{margins_.right, 0, width, height}}) {
      if (!IsEmpty(margin)) image_.ClearRect(&margin);
    }
  }

  // Page numbers and notes lie near the edges, but so do shadows and dirt.
  RECERR TestBands(bool& blank) {
    ClearMargins();
    const auto [width, height] = image_.GetSize();
    const std::pair<PageEdge, RECT> bands[] = {{PageEdge::kTop, {0, 0, width, band_.cy}},
                                               {PageEdge::kBottom, {0, height - band_.cy, width, height}},
                                               {PageEdge::kLeft, {0, 0, band_.cx, height}},
                                               {PageEdge::kRight, {width - band_.cx, 0, width, height}}};
    for (const auto& [edge, area] : bands) {
      const RECT counted = Offset(Intersection(area, margins_), -area.left, -area.top);
      if (std::min(Width(counted), Height(counted)) <= kLeastBandDepth) continue;
      CImage band;
      if (!band.GetImageArea(&image_, &area)) return GetImgErrorCode();
      RETURN_IF_FAILED(EraseEdgeObjects(band, edge, high_resolution_, page_.GetDithering()));
      blank = !ExceedsBudget(band, counted, edge);
      if (!blank) break;
    }
    return REC_OK;
  }

  CPage& page_;
  CImage& image_;
  RECT margins_;
  bool high_resolution_;
  SIZE band_ = {};  // along the edges; none on a small image
  int64_t budget_;  // the area of the objects' boxes from which a page is not blank
  SIZE least_object_;
};

RECERR TestPage(CPage& page, bool may_rebinarize, bool& blank);

// The page's own binarization found nothing to go by and may have made ink of the paper's grain.
RECERR TestWithFixedThreshold(CPage& page, const CImage& current, bool& blank) {
  ImagePtr image;
  RETURN_IF_FAILED(
      ImgConvert2BW(&current, CNV_SET, kNeutralBrightness, kFaintInkThreshold + Sensitivity(), RE_NO, &image));
  CPage thresholded;
  if (!thresholded.Attach(II_CURRENT, std::move(image))) return LastError();
  RETURN_IF_FAILED(TestPage(thresholded, false, blank));
  if (blank) return ImgResult(page.GetImage(II_BW)->ClearRect(nullptr));
  page.DropImage(II_BW);
  return REC_OK;
}

RECERR TestPage(CPage& page, bool may_rebinarize, bool& blank) {
  const CImage* current = page.GetImage(II_CURRENT);
  if (!current) return SetError(IMG_NOIMAGE_ERR);
  RECT margins = InsideMargins(current->GetSize());
  const int depth = current->GetBitsPerPixel();
  if (depth == 8 || depth == 24 || page.isTextualPdf()) {
    RETURN_IF_FAILED(
        HistogramIsFlat(*current, kLeastFlatPercent + Sensitivity() / 25, &margins, page.isTextualPdf(), blank));
    if (!blank) return REC_OK;
  }

  bool high_resolution = false;
  const bool despeckle_here = IsDespeckleResolution(*current, false, &high_resolution) && depth == 1;
  const CImage* source = current;
  if (!despeckle_here) {
    bool made = true;
    source = GetBWImg(&page, &made);
    if (!source) return GetImgErrorCode();
    if (!made && may_rebinarize) return TestWithFixedThreshold(page, *current, blank);
    RETURN_IF_FAILED(page.TransPre2Ocr(margins, margins));
  }
  CImage image;
  if (!image.GetImageArea(source, nullptr)) return GetImgErrorCode();
  if (despeckle_here) RETURN_IF_FAILED(DespeckleImg(&image));
  return InkTest(page, image, margins, high_resolution).Run(blank);
}

}  // namespace

RECERR DetectBlankPage(CPage& page, bool& blank) {
  const RECERR result = TestPage(page, true, blank);
  if (Failed(result)) blank = false;  // a host that overlooks the code must not throw the sheet away
  return result;
}

}  // namespace velmora

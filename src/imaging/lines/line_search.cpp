#include "imaging/lines/line_search.h"

#include <mutex>

#include "core/settings/keys/recognition.h"
#include "core/tunables/tunable.h"
#include "image/image_rows.h"
#include "image/worker_pool.h"
#include "imaging/binarize/histograms.h"
#include "imaging/binarize/inverse_print.h"
#include "imaging/lines/line_display.h"
#include "imaging/lines/line_merging.h"
#include "imaging/lines/search_context.h"
#include "imaging/lines/tracking.h"
#include "support/log.h"

namespace velmora {
namespace {

CIntSetting parallel_sensitivity("Kernel.Decomp.LineDetection.Sensitivity", STS_HIDDEN, 5);

INT_THRESHOLD forced_min_length("img_prcalgor_minsizePix", 0);
INT_THRESHOLD unused_line_width("img_linewith", 0);
// Halves of 64-bit counts: the work after which a search gives up, and the most that any has done.
INT_THRESHOLD work_limit_low("img_prcalgor_linedetection_complexity_cntthrlo", 0x1FFFFFFF);
INT_THRESHOLD work_limit_high("img_prcalgor_linedetection_complexity_cntthrhi", 0);
INT_THRESHOLD most_work_low("img_prcalgor_linedetection_complexity_cntmaxlo", 0);
INT_THRESHOLD most_work_high("img_prcalgor_linedetection_complexity_cntmaxhi", 0);

uint64_t FromHalves(int low, int high) {
  return uint64_t{static_cast<uint32_t>(high)} << 32 | static_cast<uint32_t>(low);
}

void RecordWork(uint64_t work) {
  static std::mutex mutex;
  const std::lock_guard lock(mutex);
  if (work <= FromHalves(most_work_low, most_work_high)) return;
  most_work_low = static_cast<int>(work);
  most_work_high = static_cast<int>(work >> 32);
}

// The gray of a scan says little about the ink, but that of a rendered page is exact.
bool ShowsLineColours(const CImage& image, bool text_layer) {
  return image.GetBitsPerPixel() == 24 || (image.GetBitsPerPixel() == 8 && (image.IsPalette() || text_layer));
}

RECT Scaled(const RECT& rect, float scale) {
  if (scale == 1) return rect;
  const auto scaled = [scale](int value) { return static_cast<int>(std::clamp(value * scale, -1e9f, 1e9f)); };
  return {scaled(rect.left), scaled(rect.top), scaled(rect.right), scaled(rect.bottom)};
}

// A band thinner than an inch divided by this cannot hold a row of print, however small.
constexpr int kThinnestPrintBandParts = 15;

// The pixels of the image that a found line covers.
RECT BandOf(const FoundLine& line, bool vertical) {
  const int half = line.thickness / 2;
  const RECT band{line.start.x, std::min(line.start.y, line.end.y) - half, line.end.x + 1,
                  std::max(line.start.y, line.end.y) - half + line.thickness};
  return vertical ? Transposed(band) : band;
}

// A band of print is never more than an inch thick.
constexpr int kThickestPrintBandInches = 1;

// A row across a black band stays more than a quarter black even where it cuts a row of bold white capitals; the row
// of paper beside a rule, or one through black print, is not.
constexpr int kBandRowBlackParts = 4;

bool PartOfBand(const CImage& image, const RECT& strip) {
  uint32_t pixels[2];
  return !IsEmpty(strip) && ImageHistogram(&image, &strip, pixels) &&
         int64_t{pixels[1]} * kBandRowBlackParts > int64_t{pixels[0]} + pixels[1];
}

// The black band that `band` lies in, grown across the line's length for as long as its rows stay part of a band. The
// line search may take the solid black above or below a row of white letters for a line of its own: that part holds no
// letters, and only the band as a whole shows the print in it.
RECT BlackBandAround(const CImage& image, RECT band, bool vertical, int dpi) {
  const RECT bounds = image.Bounds();
  const int most = kThickestPrintBandInches * dpi;
  const auto thickness = [&] { return vertical ? Width(band) : Height(band); };
  const auto before = [&] {
    return vertical ? RECT{band.left - 1, band.top, band.left, band.bottom}
                    : RECT{band.left, band.top - 1, band.right, band.top};
  };
  const auto after = [&] {
    return vertical ? RECT{band.right, band.top, band.right + 1, band.bottom}
                    : RECT{band.left, band.bottom, band.right, band.bottom + 1};
  };
  for (bool grown = true; grown && thickness() < most;) {
    grown = false;
    if (const RECT strip = Intersection(before(), bounds); PartOfBand(image, strip)) {
      (vertical ? band.left : band.top) -= 1;
      grown = true;
    }
    if (const RECT strip = Intersection(after(), bounds); thickness() < most && PartOfBand(image, strip)) {
      (vertical ? band.right : band.bottom) += 1;
      grown = true;
    }
  }
  return band;
}

// A black band that holds white letters, such as a running head, a table's header row or a label set white on black,
// is print to be read, not a rule: taken for one, it would be erased with the letters in it. A thick rule is solid,
// or speckled only, and stays.
void DropBandsOfWhitePrint(const CImage& image, FoundLines& found) {
  const int thinnest = found.dpi.cy / kThinnestPrintBandParts;
  std::erase_if(found.lines, [&](const FoundLine& line) {
    RECT band = Intersection(BandOf(line, found.vertical), image.Bounds());
    if (IsEmpty(band)) return false;
    band = BlackBandAround(image, band, found.vertical, found.dpi.cy);
    if ((found.vertical ? Width(band) : Height(band)) < thinnest) return false;
    bool white_print = false;
    return ImageIsInverse(&image, &band, &white_print) && white_print;
  });
}

RECERR Guarded(FunctionRef<RECERR()> search) {
  try {
    return search();
  } catch (...) {
    LogError(LogModule::kImage, "ImgSearchLine exception\n");
    return SetImgErrorCode(CodeOfCurrentException());
  }
}

}  // namespace

RECERR LineSearchContext::Start(const LineSource& given, const RECT* rect, const LineRequest& wanted) {
  source = given;
  request = wanted;
  const CImage& image = *source.image;
  if (!RequireDepth(image, {1})) return GetImgErrorCode();
  if (const int forced = forced_min_length) request.min_length = forced;
  relaxed = request.min_length < 0;
  request.min_length = std::abs(std::max(request.min_length, -kNoLineLimit));
  retain_colour = sts_RetainColor;
  sensitivity = parallel_sensitivity;

  if (source.colour_image && !ShowsLineColours(*source.colour_image, source.text_layer)) source.colour_image = nullptr;
  if (source.colour_image) {
    colour_lock_ = ImageReadLock(*source.colour_image);
    if (!colour_lock_) return GetImgErrorCode();
  }

  const RECT searched = rect ? Scaled(*rect, source.scale) : image.Bounds();
  const auto in_frame = [&](SIZE size) { return request.vertical ? SIZE{size.cy, size.cx} : size; };
  area = request.vertical ? Transposed(searched) : searched;
  image_size = in_frame(image.GetSize());
  dpi = in_frame(image.GetResolution());
  if (Width(area) == 0 || Height(area) == 0) return REC_OK;
  if (!image.RectValidate(&searched)) return GetImgErrorCode();
  reader_ = image.StartRead(&searched, nullptr, request.vertical ? ROT_LEFT_FLIPPED : ROT_NO);
  return ImgResult(reader_ != nullptr);
}

FoundLines LineSearchContext::Run() {
  LineTracker tracker(*this);
  if (reader_) RecordWork(tracker.Track(*reader_, FromHalves(work_limit_low, work_limit_high)));
  return {.lines = tracker.TakeLines(), .vertical = request.vertical, .dpi = dpi, .no_merge = !tracker.BridgesGaps()};
}

bool LineSearchContext::IsBlack(POINT point) const {
  if (!Contains(RectOfSize(image_size), point)) return false;
  const POINT pixel = InImage(point, request.vertical);
  return IsBitSet(source.image->Row(pixel.y), pixel.x);
}

RECERR SearchLinesInImage(const LineSource& source, const RECT* rect, const LineRequest& request,
                          std::vector<RECLINE>& lines) {
  lines.clear();
  return Guarded([&]() -> RECERR {
    LineSearchContext context;
    RETURN_IF_FAILED(context.Start(source, rect, request));
    FoundLines found = context.Run();
    DropBandsOfWhitePrint(*source.image, found);
    if (!context.relaxed) MergeCollinearLines(found);
    ShowFoundLines(found);
    lines = LinesToRecLines(found);
    return REC_OK;
  });
}

RECERR SearchLinePair(const LineSource& source, const RECT* rect, const LineRequest& horizontal_request,
                      const LineRequest& vertical_request, std::vector<RECLINE>& horizontal,
                      std::vector<RECLINE>& vertical) {
  horizontal.clear();
  vertical.clear();
  return Guarded([&]() -> RECERR {
    LineSearchContext contexts[2];
    FoundLines found[2];
    RETURN_IF_FAILED(contexts[0].Start(source, rect, vertical_request));
    RETURN_IF_FAILED(contexts[1].Start(source, rect, horizontal_request));
    RETURN_IF_FAILED(ImgStartFunctionsParallel(2, [&](int i) {
      return Guarded([&]() -> RECERR {
        found[i] = contexts[i].Run();
        return REC_OK;
      });
    }));
    auto& [verticals, horizontals] = found;
    for (FoundLines& lines : found) DropBandsOfWhitePrint(*source.image, lines);
    FinishLineSearchPair(*source.image, horizontals, verticals);
    ShowFoundLines(horizontals);
    ShowFoundLines(verticals);
    horizontal = LinesToRecLines(horizontals);
    vertical = LinesToRecLines(verticals);
    return REC_OK;
  });
}

RECERR ImgSearchLine2(const CImage& image, const RECT* rect, const LineRequest& request, std::vector<RECLINE>& lines,
                      int join_tolerance) {
  return SearchLinesInImage({.image = &image, .join_tolerance = join_tolerance}, rect, request, lines);
}

RECERR DecompSearchLinesHV(const CImage& image, bool solid_check, const RECT* rect, std::vector<RECLINE>& horizontal,
                           std::vector<RECLINE>& vertical) {
  const SIZE fifth = {image.GetResolution().cx / 5, image.GetResolution().cy / 5};
  return SearchLinePair(
      {.image = &image}, rect, {.min_length = fifth.cx, .max_thickness = fifth.cy, .solid_check = solid_check},
      {.vertical = true, .min_length = fifth.cy, .max_thickness = fifth.cx, .solid_check = solid_check}, horizontal,
      vertical);
}

}  // namespace velmora

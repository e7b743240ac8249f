/*
 * Takes a conversion from start to stop. StartConv checks the setup, brings it into range and lets
 * Init pick one of four methods, which fixes the path of the lines that follow. LineConv sends a
 * line through the decoder, the enlarger if there is one, and the thresholder if lines are cut on
 * arrival, into the store. The stages pass lines on through callbacks, where false ends the
 * conversion and the image error holds the reason. StopConv must follow the last line, to flush
 * what the stages still hold.
 */
#include "imaging/binarize/line_converter.h"

#include <bit>

#include "core/tools/live_handles.h"
#include "image/kernels/resolution.h"
#include "image/kernels/threshold.h"
#include "imaging/binarize/automatic_method.h"
#include "imaging/binarize/cell_thresholder.h"
#include "imaging/binarize/line_decoder.h"
#include "imaging/binarize/line_enlarger.h"
#include "imaging/binarize/line_store.h"
#include "imaging/binarize/threshold_trace.h"
#include "imaging/progress.h"

namespace velmora {
namespace {

constexpr unsigned kPlanarFlags = ConvFlag::kPlanesByLine | ConvFlag::kPlanesByImage;
constexpr int kAssumedPageInches = 11;  // for the progress of an image whose height is not known
constexpr int64_t kBytesBetweenReports = 1 << 20;

RECERR CheckSetup(const LineConvSetup& setup) {
  RETURN_IF_FAILED(CheckBinarizableSize(setup.size, setup.resolution));
  if (setup.mode < CNV_AUTO || setup.mode > CNV_GRAY) return SetImgErrorCode(API_PARAMETER_ERR);
  const unsigned depth = setup.bits_per_pixel;
  // Admits 1, 2, 4, 8, 16, 32 and 64: zero has no set bit, and a negative depth is far above 64
  // once unsigned. Layout flags are checked for 24 bits only.
  if (depth != 24) return std::has_single_bit(depth) && depth <= 64 ? REC_OK : SetImgErrorCode(IMG_BITSPERPIXEL_ERR);
  const bool two_layouts = std::popcount(setup.flags & (kPlanarFlags | ConvFlag::kBlueFirst)) > 1;
  const bool interlaced_planes = (setup.flags & kPlanarFlags) && (setup.flags & ConvFlag::kInterlaced);
  return two_layouts || interlaced_planes ? SetImgErrorCode(API_PARAMETER_ERR) : REC_OK;
}

// Later code relies on these ranges and tests the planar flags without looking at the depth.
// Interlaced rows arrive without their neighbours, so the enhancement asked for is dropped.
LineConvSetup Normalized(LineConvSetup setup) {
  setup.threshold = std::clamp(setup.threshold, 0, 255);
  setup.brightness = std::clamp(setup.brightness, 0, 100);
  if (setup.auto_method < 0) setup.auto_method = kCellHistogramMethod;
  if (setup.bits_per_pixel != 24) setup.flags &= ~kPlanarFlags;
  if (setup.flags & ConvFlag::kInterlaced) setup.res_enh = RE_NO;
  return setup;
}

// Where flags contradict each other the last test wins: kDouble with kNoEnlargement doubles, and
// kFilter1 beats kFilter2.
BinarizeOptions OptionsOf(const LineConvSetup& setup) {
  BinarizeOptions options = {.weights = setup.weights,
                             .fast = setup.fast ? *setup.fast : BinarizeOptionsFromSettings().fast};
  if (setup.flags & ConvFlag::kNoEnlargement) options.enlargement = Enlargement::kNone;
  if (setup.flags & ConvFlag::kOneAndHalf) options.enlargement = Enlargement::kOneAndHalf;
  if (setup.flags & ConvFlag::kDouble) options.enlargement = Enlargement::kDouble;
  if (setup.flags & ConvFlag::kFilter2) options.filter = kFilterSet2;
  if (setup.flags & ConvFlag::kFilter1) options.filter = kFilterSet1;
  return options;
}

LineWriteOptions PlaneOptions(const LineConvSetup& setup) {
  LineWriteOptions options;
  if (!(setup.flags & kPlanarFlags)) return options;
  options.planes =
      setup.flags & ConvFlag::kPlanesByLine ? LineWriteOptions::Planes::kByLine : LineWriteOptions::Planes::kByImage;
  // The decoder passes planes on unweighted, so the gray weights go to the store instead.
  if (setup.mode != CNV_NO) options.to_gray = setup.mode == CNV_GRAY ? GetRGB() : setup.weights;
  return options;
}

}  // namespace

// The stages are decoding, enlarging, thresholding and storing. A conversion that needs the whole image stores it in
// gray and binarizes it at the end.
class CLineConv {
 public:
  explicit CLineConv(const LineConvSetup& setup) : setup_(setup), options_(OptionsOf(setup)), decoder_(setup) {}

  RECERR Init() {
    ChooseMethod();
    const Enlargement step = ChooseEnlargement();
    // The larger step doubles, so 1073741823 is the highest resolution that still fits an int.
    if (step != Enlargement::kNone && std::max(setup_.resolution.cx, setup_.resolution.cy) > INT32_MAX / 2) {
      return SetImgErrorCode(API_PARAMETER_ERR);
    }
    size_ = Enlarged(setup_.size, step);
    const SIZE resolution = Enlarged(setup_.resolution, step);
    if (step != Enlargement::kNone) enlarger_.emplace(setup_.size.cx, step, options_.filter);
    if (method_ == Method::kCells) {
      cells_.emplace(CellThresholder::Setup{setup_.size.cx, step, setup_.brightness, setup_.fallback_threshold,
                                            Has(ConvFlag::kFullResolution), setup_.map});
      trace_.emplace(size_.cx);
    }

    const bool thresholds_lines = method_ == Method::kCells || method_ == Method::kFixed;
    if (thresholds_lines) bits_.resize(PackedBytes(size_.cx, 1));
    const int depth = thresholds_lines ? 1 : decoder_.BitsPerPixel();
    const bool started = Has(ConvFlag::kInterlaced) ? store_.StartInterlaced(size_, resolution, depth)
                                                    : store_.Start(size_, resolution, depth, PlaneOptions(setup_));
    if (!started) return GetImgErrorCode();
    // Comes after the store has started, as it reads the bytes per line of the store's image.
    PlanProgress(resolution);
    return ImgResult(Report(0));
  }

  // The first failure stays in status_, so the stages get no more lines. The decoded line is used
  // before the next Decode can overwrite it.
  RECERR PutLine(const uint8_t* line) {
    if (status_ != REC_OK) return status_;
    const uint8_t* decoded = decoder_.Decode(line);
    const auto sink = [this](const uint8_t* enlarged) { return SinkLine(enlarged); };
    return status_ = ImgResult(enlarger_ ? enlarger_->PutLine(decoded, sink) : SinkLine(decoded));
  }

  // The order matters: held lines are flushed before the image is finished, and `target` gets it
  // only once both have worked.
  RECERR Stop(CImage* target) {
    if (status_ != REC_OK) return status_;
    return ImgResult(Flush() && Finish() && (!target || target->Attach(store_.Image())) && Report(100));
  }

  bool MapComplete() const { return !cells_ || cells_->MapComplete(); }

 private:
  // kStore keeps lines as decoded, kFixed cuts them at one threshold, kCells at thresholds found
  // by cells, and kDeferred keeps them for BinarizeStored.
  enum class Method { kStore, kFixed, kCells, kDeferred };

  bool Has(unsigned flags) const { return (setup_.flags & flags) != 0; }

  void ChooseMethod() {
    const bool by_cells = setup_.mode == CNV_AUTO && setup_.auto_method == kCellHistogramMethod;
    if (setup_.mode == CNV_NO || setup_.mode == CNV_GRAY || decoder_.BitsPerPixel() == 1) {
      // Planes and interlaced rows give no finished gray lines in page order, so even CNV_SET and
      // the cell method wait for the whole image here.
      method_ = Method::kStore;
    } else if (Has(kPlanarFlags | ConvFlag::kInterlaced) || (!by_cells && setup_.mode != CNV_SET)) {
      method_ = Method::kDeferred;
    } else {
      method_ = by_cells ? Method::kCells : Method::kFixed;
    }
  }

  // Only gray lines that come in order are enlarged here; others may be when they are binarized at the end.
  Enlargement ChooseEnlargement() {
    const int depth = setup_.bits_per_pixel;
    const bool kept_as_it_is = setup_.mode == CNV_NO && (depth == 24 || (setup_.palette && depth <= 8));
    if (depth == 1 || depth >= 32 || kept_as_it_is) return Enlargement::kNone;
    const Enlargement step = LineConvEnhStep(setup_.size, setup_.resolution, setup_.res_enh, options_);
    if (setup_.mode != CNV_GLOBAL && !Has(kPlanarFlags | ConvFlag::kInterlaced)) return step;
    // The stored image is enlarged while it is binarized. Other automatic methods are deferred
    // too, but lines enlarged on arrival leave RE_NO here, so they are not enlarged twice.
    if (step != Enlargement::kNone) deferred_res_enh_ = RE_YES;
    return Enlargement::kNone;
  }

  void PlanProgress(SIZE resolution) {
    expected_lines_ = size_.cy > 0 ? size_.cy : int64_t{kAssumedPageInches} * resolution.cy;
    if (Has(kPlanarFlags)) expected_lines_ *= 3;
    // The added 1 keeps the divisor above zero. With 3300 lines of 2480 bytes, 1048576 / 2481
    // gives 422, which the clamp raises to 825, so reports come at 25, 50, 75 and 100 percent. The
    // outer maximum keeps the modulus in SinkLine from being 0.
    const int64_t by_bytes = kBytesBetweenReports / (int64_t{store_.Image().GetBytesPerLine()} + 1);
    lines_between_reports_ = std::max<int64_t>(std::clamp(by_bytes, expected_lines_ / 4, expected_lines_ / 2), 1);
  }

  // A page longer than guessed would pass 100 percent, hence the cap. An answer other than REC_OK
  // becomes the image error and ends the conversion like a failed stage.
  bool Report(int64_t percent) const {
    if (!setup_.progress) return true;
    const RECERR answer = ImgCallback(static_cast<int>(std::min<int64_t>(percent, 100)), PID_IMGINPUT);
    return answer == REC_OK || SetImgErrorCodeB(answer);
  }

  bool SinkLine(const uint8_t* line) {
    if (!ThresholdAndStore(line)) return false;
    // Counts lines after enlarging, and each plane's line by itself, as expected_lines_ does.
    return ++lines_received_ % lines_between_reports_ != 0 || Report(lines_received_ * 100 / expected_lines_);
  }

  bool ThresholdAndStore(const uint8_t* line) {
    if (cells_) {
      return cells_->PutLine(line, [this](const uint8_t* gray, const uint8_t* cuts) { return StoreCut(gray, cuts); });
    }
    if (method_ != Method::kFixed) return store_.Write(line);
    ThresholdAreaToBits(bits_.data(), 0, line, 0, setup_.threshold, 0, 0, size_.cx, 1, 8, 0, 0, {}, nullptr);
    return store_.Write(bits_.data());
  }

  // The trace must see the gray line and its thresholds now, since only the bits go to the store.
  bool StoreCut(const uint8_t* line, const uint8_t* thresholds) {
    trace_->AddLine(line, thresholds);
    Line8To1BlockThresholds(bits_.data(), line, size_.cx, thresholds);
    return store_.Write(bits_.data());
  }

  bool Flush() {
    // The enlarger goes first because its last lines still have to pass through the cells; the
    // store is stopped when nothing more can arrive.
    if (enlarger_ && !enlarger_->Flush([this](const uint8_t* line) { return SinkLine(line); })) return false;
    if (cells_ && !cells_->Flush([this](const uint8_t* gray, const uint8_t* cuts) { return StoreCut(gray, cuts); })) {
      return false;
    }
    return store_.Stop() && (!cells_ || store_.LinesWritten() > 0 || SetImgErrorCodeB(API_PARAMETER_ERR));
  }

  // Binarizing replaces the image, so it precedes the rest. The trace gets lines in the order of
  // arrival and is finished before a flip moves them.
  bool Finish() {
    CImage& image = store_.Image();
    if (method_ == Method::kDeferred && !BinarizeStored(image)) return false;
    if (trace_ && !trace_->Finish(image)) return false;
    if (decoder_.KeptPalette() && !image.SetPalette(decoder_.KeptPalette())) return false;
    if (Has(ConvFlag::kBottomUp) && !image.FlipVertical()) return false;
    return !Has(ConvFlag::kMirrored) || image.FlipHorizontal();
  }

  bool BinarizeStored(CImage& image) const {
    CImage result;
    const BinarizeOptions options = {.filter = options_.filter, .fast = options_.fast};
    // The cell method gets here only with planes or interlaced rows, and then goes through
    // ImgConvert2BW_1 like the remaining modes. The gray image is replaced only if the code is no
    // failure.
    const RECERR code = setup_.mode == CNV_AUTO && setup_.auto_method != kCellHistogramMethod
                            ? BinarizeByMethod(&image, setup_.auto_method, setup_.brightness, setup_.threshold,
                                               deferred_res_enh_, options, &result)
                            : ImgConvert2BW_1(&image, setup_.mode, setup_.brightness, setup_.threshold,
                                              deferred_res_enh_, options, &result);
    return Failed(code) ? SetImgErrorCodeB(code) : image.Attach(result);
  }

  LineConvSetup setup_;
  BinarizeOptions options_;
  Method method_ = Method::kStore;
  IMG_RESENH deferred_res_enh_ = RE_NO;
  SIZE size_ = {};  // after the enlargement
  RECERR status_ = REC_OK;

  LineDecoder decoder_;
  std::optional<LineEnlarger> enlarger_;
  std::optional<CellThresholder> cells_;
  std::optional<ThresholdTrace> trace_;
  std::vector<uint8_t> bits_;
  LineStore store_;
  // A converter is a host's handle between kRecStartWriteImgEx and kRecStopWriteImgEx.
  LiveHandle<CLineConv> live_{this};

  int64_t lines_received_ = 0;
  int64_t expected_lines_ = 1;
  int64_t lines_between_reports_ = 1;
};

// Defined here, where CLineConv is a complete type; callers see only its declaration.
void LineConvDeleter::operator()(CLineConv* converter) const { delete converter; }

RECERR StartConv(const LineConvSetup& setup, LineConvPtr* converter) {
  RETURN_IF_FAILED(CheckSetup(setup));
  LineConvPtr started(new CLineConv(Normalized(setup)));
  const RECERR code = started->Init();
  if (code == REC_OK) *converter = std::move(started);
  return code;
}

RECERR LineConv(CLineConv* converter, const uint8_t* line) {
  return converter ? converter->PutLine(line) : SetImgErrorCode(IMG_MATCHHANDLE_ERR);
}

// The call owns the converter and destroys it on return, even after a failure. The map is asked
// after Stop, since flushing can still cut lines.
RECERR StopConv(LineConvPtr converter, CImage* target, bool* map_complete) {
  if (!converter) return SetImgErrorCode(IMG_MATCHHANDLE_ERR);
  const RECERR code = converter->Stop(target);
  if (map_complete) *map_complete = converter->MapComplete();
  return code;
}

}  // namespace velmora

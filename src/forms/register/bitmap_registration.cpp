/*
 * Looks for the template's anchor images in the page's black-and-white image and returns the
 * centres of those found, paired with their centres on the template. BitmapRegistration goes
 * through the anchors in order: an accepted one refits the transform, which predicts where the
 * next should lie and at what scale, so early anchors steer later ones. Run may add a second pass
 * that starts from the positions of the first, and Output collects what is left in found_rects_.
 * One mode compares pixels; the other matches runs of pixels through FindScaledAnchor, which also
 * works without the class.
 */
#include "forms/register/bitmap_registration.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <memory>

#include "core/settings/keys/form_registration.h"
#include "forms/register/anchor_log.h"
#include "forms/template/form_template.h"
#include "geometry/rect.h"
#include "geometry/transform/transform.h"
#include "image/image.h"
#include "imaging/anchors/anchor_area.h"
#include "imaging/anchors/bitmap_position.h"
#include "imaging/anchors/run_matching.h"
#include "imaging/binarize/histograms.h"
#include "imaging/filters/morphology.h"
#include "page/anchors/anchor.h"
#include "page/page.h"
#include "support/log.h"
#include "support/system.h"

namespace velmora {
namespace {

enum RegisterMode : int { kExhaustiveSearch = 0, kScaledRunSearch = 1 };

// The scales tried for the first anchors, in percent, nearest to the template's first.
constexpr std::array<int, 11> kScales = {100, 102, 98, 104, 96, 106, 94, 108, 92, 110, 90};
constexpr int kNoScaleLeft = static_cast<int>(kScales.size());
constexpr int kFullScale = 100;
constexpr int kPerMille = 1000;
constexpr int kUnmeasurablePenalty = 500;  // per mille above the limit for an anchor that is all white or all black
constexpr int kFirstWindow = 200;          // pixels: the least search window of a first pass
constexpr int kLaterWindow = 100;          // and of a second pass
constexpr int kLaterWindowParts = 6;
constexpr int kFewPatternPixels = 500;     // below this, erosion and dilation leave too little to match
constexpr unsigned kPlainLimit = 650;      // per mille, with the pattern's own runs
constexpr unsigned kMorphedLimit = 700;    // with its eroded black and dilated white runs
constexpr double kMaxShear = 0.04;         // of four anchors that agree
constexpr double kConsistentShear = 0.02;  // of three that agree better than the four
constexpr int kCheckedAnchors = 4;

INT_THRESHOLD* const kConfidenceOutputs[kCheckedAnchors] = {&QTM_confidence_0, &QTM_confidence_1, &QTM_confidence_2,
                                                            &QTM_confidence_3};

struct PixelCounts {
  int64_t white = 0, black = 0;
  int64_t Least() const { return std::min(white, black); }
};

PixelCounts CountPixels(const CImage& image) {
  uint32_t histogram[2] = {};
  ImageHistogram(&image, nullptr, histogram);
  return {histogram[0], histogram[1]};
}

ImagePtr LeftHalf(const CImage& image) {
  auto half = std::make_unique<CImage>();
  const RECT area = {0, 0, image.Width() / 2, image.Height()};
  // An anchor one pixel wide has no left half: 1 / 2 is 0.
  if (area.right < 1 || !half->Create(SizeOf(area), image.GetResolution(), image.GetBitsPerPixel())) return nullptr;
  const RECT target = {0, 0, area.right, area.bottom};
  if (!half->nsW32_CopyRect(&target, &image, &area)) return nullptr;
  return half;
}

// The image that the coarse search looks for: the anchor's left half when that alone is distinctive enough.
ImagePtr CoarsePattern(const CImage& anchor, double surroundings) {
  if (ImagePtr half = LeftHalf(anchor)) {
    int usable = 0;
    RECT shrunk;
    if (!Failed(TestBitmapAnchorArea(half.get(), half->Bounds(), &usable, &shrunk, false, surroundings)) && usable) {
      return half;
    }
  }
  return anchor.Copy();
}

CTPoint Centre(const RECT& rect) { return CTPoint((rect.left + rect.right) * 0.5, (rect.top + rect.bottom) * 0.5); }

double ShearMeasure(const CTransform& transform) {
  const double* m = transform.GetMatrix();
  // Zero for a turn with an even scale, as both quotients are then the same tangent; it grows as
  // the axes leave the right angle. m[1] = 0.05 with m[0] = m[4] = 1 and m[3] = 0 gives 0.05,
  // above kMaxShear.
  return std::abs((-m[3] / m[4]) - (m[1] / m[0]));
}

int ScaleFromFit(const CTransform& transform, int scale) {
  const double* m = transform.GetMatrix();
  // The mean of the two axis scales, rounded: 1.02 and 1.04 at scale 100 give 103.
  return static_cast<int>((m[0] + m[4]) * scale * 0.5 + 0.5);
}

struct SearchResult {
  POINT position = {0, 0};
  int64_t value = -1;  // the difference (exhaustive) or the score (scaled runs)
};

class BitmapRegistration {
 public:
  // The vectors have one element more than there are anchors, because Accept writes the prediction
  // for anchor i + 1 even after the last. Members are initialised in the order they are declared,
  // so n_ has to stay above the vectors sized by it.
  BitmapRegistration(CPage& page, const CPageAnchorMng& anchors, const CImage& image)
      : page_(page),
        anchors_(anchors),
        image_(image),
        n_(anchors.count),
        mode_(QTM_register_mode),
        surroundings_(FindAnchorSurroundings()),
        resolution_(image.GetResolution().cx),
        found_rects_(n_ + 1, RECT{0, 0, 0, 0}),
        template_points_(n_ + 1),
        page_points_(n_ + 1) {
    for (int i = 0; i < n_; ++i) template_points_[i] = page_points_[i] = TopLeft(i);
    if (mode_ == kExhaustiveSearch) {
      for (int i = 0; i < n_; ++i) coarse_.push_back(Anchor(i) ? CoarsePattern(*Anchor(i), surroundings_) : nullptr);
    }
  }

  void Run() {
    const int found = Pass(0);
    // Exactly four found anchors are checked for agreement, and that check decides; another number
    // is searched again when it is more than half. Of 6 anchors, 5 lead to a second pass and 3 do
    // not.
    const bool again = found == kCheckedAnchors ? FourAnchorsNeedSecondPass() : found > n_ / 2;
    if (again) Pass(1);
  }

  void Output(std::vector<CTPoint>& template_points, std::vector<CTPoint>& page_points, int& count) const {
    count = 0;
    for (int i = 0; i < n_; ++i) {
      // A zero bottom marks an anchor that was not found. The caller's vectors must already have
      // room for the found anchors, as the points are stored by index.
      if (found_rects_[i].bottom == 0) continue;
      template_points[count] = Centre(anchors_.rects[i]);
      page_points[count] = Centre(found_rects_[i]);
      ++count;
    }
  }

  // Lines for the diagnostic anchor files, when they are wanted.
  void Note(std::string_view text) const {
    if (QTM_log == 1) AppendToExistingFile(AnchorLogPath(page_), text);
    if (!save_anchor.empty()) AppendToFile(std::string(save_anchor.text()), text);
  }

  bool LastFound() const { return last_found_; }
  int Scale() const { return scale_; }

 private:
  const CImage* Anchor(int i) const { return anchors_.images[i]; }
  CTPoint TopLeft(int i) const { return CTPoint(anchors_.rects[i].left, anchors_.rects[i].top); }

  static void AppendToFile(const std::string& path, std::string_view text) {
    if (FILE* file = std::fopen(path.c_str(), "a")) {
      std::fwrite(text.data(), 1, text.size(), file);
      std::fclose(file);
    }
  }

  // Visits the anchors in order while enough of them may still be found; returns how many were.
  int Pass(int pass) {
    int found = 0;
    // Stops once more than half can no longer be reached: of 5 anchors, three misses at the start
    // leave 0 + 2, which is not above 2. Anchors after that point keep the rectangle they had.
    for (int i = 0; i < n_ && found + (n_ - i) > n_ / 2; ++i) {
      const POINT expected = {static_cast<int>(page_points_[i].x), static_cast<int>(page_points_[i].y)};
      const SearchResult result = Anchor(i) ? Search(i, expected, pass, found) : SearchResult{};
      if (i < kCheckedAnchors)
        *kConfidenceOutputs[i] = static_cast<int>(std::clamp<int64_t>(result.value, INT32_MIN, INT32_MAX));
      if (Accepted(i, result)) {
        Accept(i, result.position, found);
        ++found;
      } else {
        last_found_ = false;
        // Clears a rectangle that the first pass may have left, so a miss in the second pass takes
        // the anchor out of the result.
        found_rects_[i] = {0, 0, 0, 0};
      }
    }
    return found;
  }

  SearchResult Search(int i, POINT expected, int pass, int found) {
    if (mode_ == kExhaustiveSearch) return SearchExhaustively(i, expected);
    return SearchScaled(i, expected, pass, found);
  }

  SearchResult SearchExhaustively(int i, POINT expected) {
    unsigned coarse = UINT32_MAX;
    POINT at = {-1, -1};
    const CImage& pattern = coarse_[i] ? *coarse_[i] : *Anchor(i);
    SearchAnchorWindowParallel(image_, pattern, expected, last_found_, surroundings_, coarse, at);
    // The window is searched at every second pixel: the whole anchor decides among the positions around the best.
    unsigned best = UINT32_MAX;
    SIZE best_position = {at.x, at.y};
    // A best place of (40, 60) is tried from (39, 59) to (41, 61); at the page's left or top edge
    // the block starts at 0 instead.
    const int x0 = std::max(0, static_cast<int>(at.x) - 1), y0 = std::max(0, static_cast<int>(at.y) - 1);
    auto* page = const_cast<CImage*>(&image_);
    auto* anchor = const_cast<CImage*>(Anchor(i));
    for (int k = 0; k < 9; ++k) {
      unsigned diff = 0;
      Mtestpos(page, anchor, {x0 + k % 3, y0 + k / 3}, &best, &best_position, &diff);
    }
    return {{best_position.cx, best_position.cy}, best};
  }

  int Margin(int pass, int found) const {
    // With a window under the minimum, a first pass gives 100 pixels to each side, 75 once one
    // anchor is found and 66 from two on; a second pass gives 100 / 6 = 16. The more anchors back
    // the prediction, the narrower the search.
    const double window = surroundings_ * resolution_;
    if (pass > 0) return static_cast<int>(std::max<double>(kLaterWindow, window)) / kLaterWindowParts;
    int margin = static_cast<int>(std::max<double>(kFirstWindow, window)) / 2;
    if (found == 1) margin = margin * 3 / 4;
    if (found >= 2) margin = margin * 2 / 3;
    return margin;
  }

  SearchResult SearchScaled(int i, POINT expected, int pass, int found) {
    const CImage& anchor = *Anchor(i);
    const int margin = Margin(pass, found);
    // A prediction may fall off the page; it is pulled back so that the window still overlaps the
    // page.
    const int x = std::clamp<int>(expected.x, 0, image_.Width() - 1);
    const int y = std::clamp<int>(expected.y, 0, image_.Height() - 1);
    // The window bounds the whole anchor, so the anchor's size is added on the far sides: its
    // corner can then move by the margin either way.
    RECT window = {x - margin, y - margin, x + margin + anchor.Width(), y + margin + anchor.Height()};
    const RECT bounds = image_.Bounds();
    GetOverlapRect(window, bounds, window);
    auto search = [&](int scale) {
      const ScaledAnchorMatch match = FindScaledAnchor(image_, window, anchor, scale);
      return SearchResult{match.position, match.score};
    };
    // From two found anchors on, the scale comes from the fit in Accept and no others are tried.
    if (found >= 2) return search(scale_);
    const int first = found == 0 ? 0 : scale_index_;
    SearchResult result;
    int index = first;
    for (; index < kNoScaleLeft; ++index) {
      scale_ = kScales[index];
      result = search(scale_);
      // The first scale that matches is taken, not the best of them, so the order of kScales
      // matters.
      if (result.value != ScaledAnchorMatch::kNotFound) break;
    }
    scale_index_ = index;
    return result;
  }

  bool Accepted(int i, const SearchResult& result) const {
    if (!Anchor(i)) return false;
    if (mode_ == kExhaustiveSearch) {
      const int64_t least = CountPixels(*Anchor(i)).Least();
      const int64_t difference = result.value < 0 ? int64_t{UINT32_MAX} : result.value;
      // The differing pixels per mille of the rarer colour: 120 against 4000 are 30. A one-colour
      // anchor gets an error above the limit and is refused, and a negative value counts as the
      // largest difference.
      const int64_t error = least == 0 ? QTM_formregsim + kUnmeasurablePenalty : difference * kPerMille / least;
      Log(LogModule::kImage, LogLevel::kInfo, "%d. anchor %d error\n", i,
          static_cast<int>(std::min<int64_t>(error, INT32_MAX)));
      return error < QTM_formregsim;
    }
    Log(LogModule::kImage, LogLevel::kInfo, "%d. anchor %d error\n", i, static_cast<int>(result.value));
    return mode_ == kScaledRunSearch && result.value != ScaledAnchorMatch::kNotFound;
  }

  void Accept(int i, POINT at, int found_before) {
    const CImage& anchor = *Anchor(i);
    found_rects_[i] = {at.x, at.y, at.x + anchor.Width() * scale_ / kFullScale,
                       at.y + anchor.Height() * scale_ / kFullScale};
    page_points_[i] = CTPoint(at.x, at.y);
    RescaleTemplatePoints(scale_);
    CTransform fit;
    // Anchors 0 to i take part, a missed one with its expected place. The template points were
    // brought to the current scale just before, so the fit shows what that scale leaves over.
    fit.SetAnchorCoords(std::span(template_points_.data(), i + 1), std::span(page_points_.data(), i + 1));
    page_points_[i + 1] = fit.XY2UV(template_points_[i + 1]);
    last_found_ = true;
    // One found anchor shows a shift but no scale. The fit's scale is relative, so it multiplies
    // the present one: 1.01 at 102 gives 103.
    if (found_before > 0) scale_ = ScaleFromFit(fit, scale_);
  }

  void RescaleTemplatePoints(int scale) {
    // Computed from the template's own rectangles, so that the fractions cut off do not add up
    // over repeated calls: 333 at 102 percent is 339.
    for (int k = 0; k < n_; ++k) {
      template_points_[k] =
          CTPoint(anchors_.rects[k].left * scale / kFullScale, anchors_.rects[k].top * scale / kFullScale);
    }
  }

  // Four anchors found: when they disagree and three of them agree well, the others are searched again around where
  // those three put them.
  bool FourAnchorsNeedSecondPass() {
    std::vector<CTPoint> template_centres, page_centres;
    for (int i = 0; i < n_ && static_cast<int>(template_centres.size()) < kCheckedAnchors; ++i) {
      if (found_rects_[i].bottom == 0) continue;
      template_centres.push_back(Centre(anchors_.rects[i]));
      page_centres.push_back(Centre(found_rects_[i]));
    }
    CTransform all;
    all.SetAnchorCoords(CTransform::kAffine, page_centres, template_centres);
    if (ShearMeasure(all) <= kMaxShear) return false;
    CTransform kept;
    double least = 0;
    for (int left_out = 0; left_out < kCheckedAnchors; ++left_out) {
      std::vector<CTPoint> object, image;
      for (int k = 0; k < kCheckedAnchors; ++k) {
        if (k == left_out) continue;
        object.push_back(template_centres[k]);
        image.push_back(page_centres[k]);
      }
      CTransform fit;
      // An affine transform passes exactly through three points that are not on one line, so a
      // misplaced anchor shows as shear and not as a leftover distance. The fit with the least
      // shear is kept.
      fit.SetAnchorCoords(CTransform::kAffine, object, image);
      const double measure = ShearMeasure(fit);
      if (left_out == 0 || measure < least) least = measure, kept = fit;
    }
    // When even the best three disagree, there is nothing better to search from and the first pass
    // stands.
    if (least >= kConsistentShear) return false;
    scale_ = ScaleFromFit(kept, kFullScale);
    RescaleTemplatePoints(scale_);
    for (int k = 0; k < n_; ++k) page_points_[k] = kept.XY2UV(template_points_[k]);
    return kCheckedAnchors > n_ / 2;
  }

  CPage& page_;
  const CPageAnchorMng& anchors_;
  const CImage& image_;
  const int n_;
  const int mode_;
  const double surroundings_;
  const int resolution_;
  std::vector<ImagePtr> coarse_;
  std::vector<RECT> found_rects_;
  // Top-left corners, not centres: the template's as RescaleTemplatePoints last set them, the
  // page's as found or, until then, as expected.
  std::vector<CTPoint> template_points_, page_points_;
  int scale_ = kFullScale;
  int scale_index_ = 0;
  // Whether the last anchor visited was accepted; the coarse search takes it and the caller gets
  // it.
  bool last_found_ = false;
};

struct PatternRuns {
  RunTable black, white;
  unsigned limit = kPlainLimit;
};

// The runs to match: of the pattern eroded for its black and dilated for its white, so that a stroke printed a little
// thinner or thicker still counts; of the pattern itself when that leaves too few pixels.
bool PreparePattern(const CImage& pattern, PatternRuns& runs) {
  ImagePtr eroded = pattern.Copy(), dilated = pattern.Copy();
  if (eroded && dilated && !Failed(ImgErosion4(eroded.get())) && !Failed(ImgDilatation4(dilated.get())) &&
      CountPixels(*eroded).black >= kFewPatternPixels && CountPixels(*dilated).white >= kFewPatternPixels &&
      ExtractRuns(*eroded, eroded->Bounds(), runs.black) && ExtractRuns(*dilated, dilated->Bounds(), runs.white)) {
    runs.limit = kMorphedLimit;
    return true;
  }
  runs.limit = kPlainLimit;
  if (!ExtractRuns(pattern, pattern.Bounds(), runs.black)) return false;
  runs.white = runs.black;
  return true;
}

}  // namespace

ScaledAnchorMatch FindScaledAnchor(const CImage& page, const RECT& window, const CImage& pattern, int scale_percent) {
  ScaledAnchorMatch best;
  // The pattern at its full size has to be smaller than the window in both directions; otherwise
  // the result is the untouched default.
  if (!(window.left + pattern.Width() < window.right && window.top + pattern.Height() < window.bottom)) return best;
  PatternRuns runs;
  RunTable page_runs;
  if (!PreparePattern(pattern, runs) || !ExtractRuns(page, window, page_runs)) return best;
  const std::vector<RunMatch> matches =
      MatchScaledRuns(pattern.GetSize(), runs.black, runs.white, window, page_runs, scale_percent, runs.limit);
  for (const RunMatch& match : matches) {
    // Strictly greater, so the earlier of two equal scores wins.
    if (match.score > best.score) best = {{match.x, match.y}, match.score};
  }
  return best;
}

RECERR RegisterFormBitmap(CPage& page, const CPageAnchorMng& anchors, std::vector<CTPoint>& template_points,
                          std::vector<CTPoint>& page_points, int& found_count, bool& recognised, bool& last_found) {
  // The outputs are set before the first return. The returns all give REC_OK, so the caller has to
  // learn from found_count whether there is something to fit.
  found_count = 0;
  recognised = true;
  last_found = false;
  const CImage* image = page.CreateImage(II_BW);
  if (!image || anchors.count <= 0) return REC_OK;
  const ImageReadLock reading(*image);
  if (!reading) return REC_OK;
  const int64_t start = RecGetTime();
  BitmapRegistration registration(page, anchors, *image);
  const char* path = page.GetPathName();
  if (!save_anchor.empty()) registration.Note(std::string(path ? path : "") + "\n");
  registration.Run();
  QTM_registration_time = static_cast<int>(RecGetTime() - start);
  QTM_registration_rate = registration.Scale();
  registration.Output(template_points, page_points, found_count);
  last_found = registration.LastFound();
  // Goes by the last anchor visited, so it can be written although others were found.
  if (!registration.LastFound()) registration.Note("\nAncor point not found!\n");
  if (QTM_log == 1 && found_count <= 2) {
    AppendToExistingFile(kBadLog,
                         std::string(path ? path : "") + "\t,good anchor nuber:" + std::to_string(found_count) + "\n");
  }
  return REC_OK;
}

}  // namespace velmora

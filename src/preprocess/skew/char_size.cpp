/*
 * Judges from the heights of collected letters how large a page's text is and whether its stated
 * resolution can be right. EstimateCharSize classes the stated resolution, counts the heights in a
 * HeightHistogram and finds the tall height there, from which both the fragment test and the body
 * height start. The settings go straight to the page, while a better resolution is only returned,
 * for the caller to apply. SubstituteResolution needs no letters.
 */
#include "preprocess/skew/char_size.h"

#include <algorithm>
#include <numeric>
#include "core/settings/keys/image.h"
#include "image/image.h"
#include "image/image_settings.h"
#include "page/images/page_geometry.h"
#include "page/page.h"
#include "preprocess/skew/skew_detection.h"

namespace velmora {

INT_THRESHOLD img_incorrectdpi("img_incorrectdpi", 50);

namespace {

// Body heights in pixels of the current image: by default 16 is doubled, 17 to 24 enlarged by
// half, and 25 left alone.
INT_THRESHOLD height_for_double("img_bin_resEnhCharSizeX2p0", 17),
    height_for_half_again("img_bin_resEnhCharSizeX1p5", 25);
// Pixels of body height per dpi: a height of 25 gives 25 / 0.083 = 301 dpi, or 25 / 0.106 = 235
// for Asian text, which UsualResolutionFor turns into 300 and 200.
DOUBLE_THRESHOLD height_per_dpi("img_bin_resEnhCharSizeFactor", 0.083),
    asian_height_per_dpi("img_bin_resEnhCharSizeFactor_Asian", 0.106);
INT_THRESHOLD tall_percentile("img_bin_resEnhCharSizePercent", 85),
    body_percentile("img_bin_resEnhCharSizePercent2", 30);
INT_THRESHOLD res_filter_type_thr("res_filter_type_thr", 1), res_hill_stop("res_hill_stop", 5);
DOUBLE_THRESHOLD res_hill3("res_hill3", 1.0), res_hill4("res_hill4", 2.0), res_hill_space("res_hill_space", 0.55);
DOUBLE_THRESHOLD res_filter_var("res_filter_var", 3.0);  // read by nothing, but threshold files may name it

constexpr int kAssumedResolution = 200;

enum class Resolution { kCredible, kTooLow, kTooHigh, kOfScreen, kOfCamera };

bool IsTooLow(SIZE resolution) { return std::min(resolution.cx, resolution.cy) < img_incorrectdpi; }
bool IsTooHigh(SIZE resolution) {
  constexpr int kHighest = 19200;
  return std::max(resolution.cx, resolution.cy) > kHighest;
}

// An axis above the highest resolution outweighs one below the lowest.
Resolution Judge(SIZE resolution) {
  if (IsTooHigh(resolution)) return Resolution::kTooHigh;
  if (IsTooLow(resolution)) return Resolution::kTooLow;
  const auto [lower, higher] = std::minmax(resolution.cx, resolution.cy);
  return lower == 72 || lower == 96 || higher == 72 || higher == 96 ? Resolution::kOfScreen : Resolution::kCredible;
}

// The heights of the letters, counted from `lowest` up.
struct HeightHistogram {
  // Heights outside the range are left out of `total` too, so percentages refer to the counted
  // letters only.
  HeightHistogram(const SkewLetters& letters, int lowest, int highest) : lowest(lowest), bins(highest - lowest + 1) {
    for (const SkewLetter& letter : letters) {
      if (letter.height >= lowest && letter.height <= highest) ++bins[letter.height - lowest], ++total;
    }
  }

  // Bins off either end count as empty, so Sum and the hill test need no range checks.
  int At(int bin) const { return bin >= 0 && bin < std::ssize(bins) ? bins[bin] : 0; }
  int Sum(int first, int last) const {
    int sum = 0;
    for (int bin = first; bin <= last; ++bin) sum += At(bin);
    return sum;
  }
  // The highest bin that has `count` letters in and above it.
  int FromTop(int count) const {
    // With 1, 2 and 4 letters in the top bins, a count of 6 falls to 5, 3 and -1 and stops at the
    // third.
    int bin = static_cast<int>(bins.size()) - 1;
    while (bin > 0 && (count -= bins[bin]) > 0) --bin;
    return bin;
  }

  // Small objects are broken letters, unless they have a size of their own.
  bool HasFragments(int tall) const {
    // The share applies to heights, not bins: bin 34 over a lowest of 6 is height 40, and 0.55 of
    // that is 22, which is bin 16.
    const int small = static_cast<int>(res_hill_space * (tall + lowest) - lowest);
    for (int bin = small; bin > std::max(res_hill_stop.Get(), 2); --bin) {
      // Counts of 2, 9, 8, 3 make a hill, as 17 > 2 * 5. The comparisons are strict, so a run of
      // empty bins makes none.
      if (At(bin - 2) + At(bin - 1) > res_hill4 * (At(bin - 3) + At(bin)) ||
          At(bin - 1) > res_hill3 * (At(bin - 2) + At(bin)))
        return false;
    }
    return 100 * Sum(4, small) / total > res_filter_type_thr;
  }

  int BodyHeight(int tall) const {
    const int letters = total - Sum(0, static_cast<int>(0.55 * tall - 0.45 * lowest));
    // By default this is the height that 70 percent of the remaining letters reach: of 90, the
    // 63rd from the top. It stays at least one bin below the tall height.
    return lowest + std::min(tall - 1, FromTop((100 - body_percentile) * letters / 100));
  }

  int lowest, total = 0;
  std::vector<int> bins;
};

int UsualResolutionFor(double estimate) {
  return estimate < 175 ? 150 : estimate < 250 ? 200 : estimate < 350 ? 300 : estimate < 500 ? 400 : 600;
}

}  // namespace

// An axis below the lowest resolution makes the page 100 dpi, which leaves no axis above the highest.
std::optional<int> SubstituteResolution(SIZE resolution) {
  if (IsTooLow(resolution)) return 100;
  return IsTooHigh(resolution) ? std::optional(300) : std::nullopt;
}

std::optional<int> EstimateCharSize(CPage& page, const CImage& image, const SkewLetters& letters, bool asian) {
  const CImage* current = page.GetImage(II_CURRENT);
  const int measured_at = image.GetResolution().cx;
  if (!current || measured_at <= 0) return {};
  const SIZE stated = current->GetResolution();
  const bool is_default = page.GetPreprocFlags(Preproc::kDefaultResolution);
  const bool is_photo = is_default && page.Has(PageFlag::kCameraImage) && sts_ImgCameraEstimateResolution;
  const Resolution kind = is_photo ? Resolution::kOfCamera : Judge(stated);

  const int inch = is_default || kind != Resolution::kCredible ? kAssumedResolution : measured_at;
  const int known = page.GetXHeight();
  // A known x-height between one and four inches raises the upper limit: at 200 dpi, 300 widens
  // the range from 6-200 to 6-305.
  const HeightHistogram heights(letters, inch / 30, known > inch && known < 4 * inch ? known + 5 : inch);
  // This must precede HasFragments, which divides by the total, and the first change to the page.
  if (heights.total < (kind == Resolution::kTooLow || kind == Resolution::kOfScreen ? 22 : 30)) return {};
  const int tall = heights.FromTop((100 - tall_percentile) * heights.total / 100);
  page.SetFilterType(heights.HasFragments(tall) ? Preproc::kFilterType2 : Preproc::kFilterType1);

  const auto height_at = [&](int resolution) {
    return static_cast<int>(1.0 * heights.BodyHeight(tall) * resolution / measured_at + 0.5);
  };
  SIZE black_and_white = image.GetResolution();
  GetImgDPI(page, II_BW, black_and_white);
  page.SetXHeight(static_cast<uint16_t>(height_at(black_and_white.cx)));

  const int height = height_at(stated.cx), depth = current->GetBitsPerPixel();
  const bool enlargeable =
      (depth == 8 || depth == 24) && (is_default || std::max(stated.cx, stated.cy) <= ImgGetEnhRes().upper);
  page.SetOcrRes(!enlargeable                     ? Preproc::kOcrResSame
                 : height < height_for_double     ? Preproc::kOcrResDouble
                 : height < height_for_half_again ? Preproc::kOcrResOneAndHalf
                                                  : Preproc::kOcrResSame);

  const double estimate = height / (asian ? asian_height_per_dpi : height_per_dpi);
  // The smallest answer is 150, so a low stated value stays when the estimate lies nearer to it:
  // for 96 the middle is 123, so 120 changes nothing and 132 gives 150.
  if (kind == Resolution::kCredible || (stated.cx < 150 && estimate < (stated.cx + 150) / 2)) return {};
  return UsualResolutionFor(estimate);
}

}  // namespace velmora

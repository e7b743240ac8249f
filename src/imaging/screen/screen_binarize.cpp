/*
 * Turns a colour screen capture into a black-and-white image of three times the size. A labelling
 * pass sorts the pixels into flat regions and leftovers; the leftovers, less rules and frames,
 * form a mask at source size. Each horizontal run of that mask is then thresholded in a tripled
 * gray image against the levels just beside it, so dark and light text both come out black. The
 * stages share one CScreenImage, which refers to the locked source and gathers labels, rules,
 * frames and zigzags, so they must run in the given order. The outputs are attached only after
 * every stage has succeeded.
 */
#include "imaging/screen/screen_binarize.h"

#include <algorithm>
#include <optional>

#include "core/tunables/tunable.h"
#include "image/convert/transform.h"
#include "image/kernels/bit_words.h"
#include "image/kernels/runs.h"
#include "imaging/binarize/threshold.h"
#include "imaging/screen/screen_image.h"

namespace velmora {
namespace screen {
namespace {

// Between two sides of one colour, cut halfway to the extreme.
INT_THRESHOLD screen_avarage_thr("screen_avarage_thr", 0);

// Threshold files may name these; the library has no display for them to switch on.
INT_THRESHOLD display_switches[] = {
    {"screen_display_ID", 0},    {"screen_display_mask", 0},         {"screen_display_thr", 0},
    {"screen_display_rects", 0}, {"screen_display_zigzags", 0},      {"screen_display_frames", 0},
    {"screen_display_rules", 0}, {"screen_display_largeletters", 0}, {"screen_save", 0},
    {"screen_use_Otcu", 0}};

// MakeGray3() writes three pixels across and three rows down for each source pixel by hand, so
// this number cannot change alone.
constexpr int kScale = 3;

void Create(CImage& target, const CImage& source, int scale, int bits_per_pixel) {
  const auto scaled = [scale](SIZE size) {
    // Checked before multiplying, as a side or resolution above INT32_MAX / scale would overflow.
    if (std::max(size.cx, size.cy) > INT32_MAX / scale) throw SetImgErrorCode(IMG_SIZE_ERR);
    return SIZE{size.cx * scale, size.cy * scale};
  };
  if (!target.CreateCleared(scaled(source.GetSize()), scaled(source.GetResolution()), bits_per_pixel)) {
    throw GetImgErrorCode();
  }
}

// A gray pixel for each colour stripe of the screen, which keeps the detail of text that was rendered on them.
void MakeGray3(const CScreenImage& screen, CImage& gray) {
  Create(gray, screen.image, kScale, 8);
  // This pass fills only the middle row of each three. The outer rows blend the middle rows of two
  // source lines, and lines are handled in parallel, so they must wait for a second pass.
  screen.ForEachRow([&](int y) {
    uint8_t* out = gray.Row(kScale * y + 1);
    for (int x = 0; x < screen.width; ++x) {
      // In the last column the next pixel is the pixel itself, so its three grays are equal.
      const Color own = screen.Pixel(x, y), next = screen.Pixel(std::min(x + 1, screen.width - 1), y);
      // Red is the lowest byte, so the three masks take nothing, the red, and the red and green
      // from the next pixel. The window thus slides right by one stripe at a time.
      for (const Color of_next : {0x0000u, 0x00FFu, 0xFFFFu}) {
        *out++ = static_cast<uint8_t>(Luma((next & of_next) | (own & ~of_next)));
      }
    }
  });
  screen.ForEachRow([&](int y) {
    const uint8_t* middle = gray.Row(kScale * y + 1);
    for (const int side : {-1, 1}) {
      // At the top and bottom the neighbour is the middle row itself, so the outer row equals it.
      // Elsewhere a gray of 90 beside one of 30 gives (180 + 30) / 3 = 70.
      const uint8_t* neighbour = gray.Row(kScale * std::clamp(y + side, 0, screen.height - 1) + 1);
      std::transform(middle, middle + gray.Width(), neighbour, gray.Row(kScale * y + 1 + side),
                     [](int near, int far) { return static_cast<uint8_t>((2 * near + far) / 3); });
    }
  });
}

void MakeScreenMask(const CScreenImage& screen, CImage& mask) {
  Create(mask, screen.image, 1, 1);
  screen.ForEachRow([&](int y) {
    for (int x = 0; x < screen.width; ++x) {
      if (!IsLabelled(screen.labels[y][x])) SetRowBit(mask.Row(y), x);
    }
  });
}

// The four sides overlap at the corners, which does no harm as clearing twice changes nothing.
void ClearFrames(const CScreenImage& screen, CImage& mask) {
  for (const auto& [outer, inner] : screen.frames) {
    for (const RECT& side : {RECT{outer.left, outer.top, outer.right, inner.top},
                             RECT{outer.left, inner.bottom, outer.right, outer.bottom},
                             RECT{outer.left, outer.top, inner.left, outer.bottom},
                             RECT{inner.right, outer.top, outer.right, outer.bottom}}) {
      if (!IsEmpty(side)) mask.ClearRect(&side);
    }
  }
}

// The gray levels on the two sides of a run of foreground.
struct Sides {
  int dark;
  int light;
  bool one_background;  // the regions there are alike, and at least one side shows its region's own colour
};

// Needs run.start to be at least 1, since the pixel on its left is read. The label lookups may go
// one pixel beyond the image, where the margin of the label image takes them.
Sides SidesOf(const CScreenImage& screen, PixelRun run, int y) {
  // A rule or a frame may lie between the run and its region.
  const auto region_luma = [&](int x, int outward) -> std::optional<int> {
    for (const Label label : {screen.labels[y][x], screen.labels[y][x + outward]}) {
      if (IsLabelled(label)) return screen.RegionLuma(label);
    }
    return std::nullopt;
  };
  const int left = Luma(screen.Pixel(run.start - 1, y));
  // A run that reaches the right edge has no pixel after it, so the left level serves for both
  // sides.
  const int right = run.end < screen.width ? Luma(screen.Pixel(run.end, y)) : left;
  const std::optional<int> left_region = region_luma(run.start - 1, -1), right_region = region_luma(run.end, 1);
  const bool pure =
      (left_region && LevelsClose(left, *left_region)) || (right_region && LevelsClose(right, *right_region));
  // With both regions known their levels are compared; with neither, the levels of the two
  // adjacent pixels are.
  const bool alike = LevelsClose(right_region.value_or(left), left_region.value_or(right_region.value_or(right)));
  return {std::min(left, right), std::max(left, right), pure && alike};
}

// None when no pixel stands out from the sides.
std::optional<int> RunThreshold(std::span<const uint8_t> grays, const Sides& sides) {
  // The extremes start at the opposite sides, so one that no gray passes stays at a side's level
  // and yields no contrast of its own when both sides are alike.
  int sum = 0, count = 0, lowest = sides.light, highest = sides.dark;
  for (const int gray : grays) {
    if (LevelsClose(gray, sides.dark) || LevelsClose(gray, sides.light)) continue;
    sum += gray;
    ++count;
    if (gray < lowest) {
      lowest = gray;
    } else {
      highest = std::max(highest, gray);
    }
  }
  if (count == 0) return std::nullopt;

  // Dark text on white, with sides of 255 and grays of 100 and 0: the mean is 50 and the lowest 0.
  // Halfway to the extreme is 127 and halfway to the mean 152, so the threshold is 139 and both
  // grays turn black.
  const int mean = sum / count;
  const int darker_by = std::abs(sides.dark - lowest), lighter_by = std::abs(highest - sides.light);
  const int halfway_to_extreme = (lighter_by > darker_by ? highest + sides.light : lowest + sides.dark) / 2;
  const int halfway_to_mean = (mean + (std::abs(mean - sides.light) > darker_by ? sides.light : sides.dark)) / 2;
  const int threshold = (halfway_to_extreme + halfway_to_mean) / 2;
  // A threshold between two different sides does not tell dark text from light. Only here can
  // screen_avarage_thr, which is off by default, drop the mean from the result.
  const bool undecided = threshold > sides.dark && threshold <= sides.light;
  return undecided && screen_avarage_thr && sides.one_background && darker_by != lighter_by ? halfway_to_extreme
                                                                                            : threshold;
}

void ThresholdScreenRuns(const CScreenImage& screen, const CImage& mask, const CImage& gray, CImage& result) {
  Create(result, screen.image, kScale, 1);
  RunReader reader(0, screen.width);
  for (int y = 0; y < screen.height; ++y) {
    for (const PixelRun run : reader.Black(mask.Row(y))) {
      // Such a run has no pixel on its left to compare with, so nothing of it reaches the result.
      if (run.start == 0) continue;
      const Sides sides = SidesOf(screen, run, y);
      // Starts one source pixel early, because the grays of that pixel already contain stripes of
      // the run's first one. A run from 5 to 8 covers the gray columns 12 to 23.
      const int begin = kScale * (run.start - 1), end = std::min(kScale * run.end, gray.Width() - 1);
      for (int line = kScale * y; line < kScale * (y + 1); ++line) {
        const uint8_t* grays = gray.Row(line);
        // Each of the three lines gets its own threshold, as the outer two are blended with
        // different neighbours.
        const std::optional<int> threshold = RunThreshold({grays + begin, grays + end}, sides);
        if (!threshold) continue;
        // Above both sides the text is the lighter part; otherwise the darker grays are kept, also
        // when the threshold falls between the sides.
        const bool light_text = *threshold > sides.light;
        for (int x = begin; x < end; ++x) {
          if (light_text ? grays[x] > *threshold : grays[x] < *threshold) SetRowBit(result.Row(line), x);
        }
      }
    }
  }
}

// Keeps of each band only what stays black when the underline's colour is dropped out.
void EraseZigzags(const CScreenImage& screen, CImage& result) {
  for (const auto& [band, weights] : screen.zigzags) {
    CImage kept;
    int threshold = 0;
    if (!ImageCutGlobal(&kept, &screen.image, &threshold, &band, weights)) continue;
    RunReader reader(0, kept.Width());
    for (int y = band.top; y < band.bottom; ++y) {
      for (const PixelRun run : reader.White(kept.Row(y - band.top))) {
        const RECT faded = {kScale * (band.left + run.start), kScale * y, kScale * (band.left + run.end),
                            kScale * (y + 1)};
        result.ClearRect(&faded);
      }
    }
  }
}

// Returns false before the mask is made when too little of the image is flat. The rules are sought
// after the raw runs are filled, since they are read from the labels, and the mask must exist
// before rules and frames can be cleared from it.
bool FindForeground(CScreenImage& screen, CImage& mask) {
  LabelFlatRegions(screen);
  if (!GrowRegions(screen)) return false;
  FindRectsAndZigzags(screen);
  FindFramesAndLetters(screen);
  RestoreLargeLetters(screen);
  FillRawRuns(screen);
  FindScreenRules(screen);
  MakeScreenMask(screen, mask);
  ClearScreenRules(screen, mask);
  ClearFrames(screen, mask);
  return true;
}

}  // namespace
}  // namespace screen

RECERR ScreenBinarize(const CImage& source, CImage& result, CImage* gray, CImage* mask) try {
  if (source.GetBitsPerPixel() == 1) return REC_OK;
  // Stays null when the source is already 24-bit with red first; the source is then read directly,
  // without a copy.
  ImagePtr converted;
  if (source.GetBitsPerPixel() != 24 || source.IsBlueFirst()) {
    RETURN_IF_FAILED(ImgTransform(&source, nullptr, nullptr, 24, &converted));
  }
  const CImage& colors = converted ? *converted : source;
  ImageReadLock reading(colors);
  if (!reading) return GetImgErrorCode();

  screen::CScreenImage record(colors);
  CImage foreground, stripes, bits;
  if (!screen::FindForeground(record, foreground)) return REC_OK;
  screen::MakeGray3(record, stripes);
  screen::ThresholdScreenRuns(record, foreground, stripes, bits);
  screen::EraseZigzags(record, bits);
  // EraseZigzags() is the last stage to read the source's pixels, so the lock has to last until
  // here.
  reading.Release();
  // The by-products go first, so if one of them cannot be attached, `result` is not touched.
  return ImgResult((!gray || gray->Attach(stripes)) && (!mask || mask->Attach(foreground)) && result.Attach(bits));
} catch (RECERR error) {
  return error;
}

RECERR BinarizeScreenImage(const CImage* source, CImage* result) {
  return ScreenBinarize(*source, *result, nullptr, nullptr);
}

}  // namespace velmora

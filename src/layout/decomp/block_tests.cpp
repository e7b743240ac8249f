/*
 * Scores how text-like a rectangle is, and compares rectangles with the rules and frames already
 * held in the state. The projection test rates a strip near the left edge, one near the right and
 * one at the centre, and adds the scores. StripScanner keeps the last single text line seen in any
 * of them, and a sum of zero sends that band on to the ink-run score. The rule and frame checks
 * work on coordinates alone.
 */
#include "layout/decomp/block_tests.h"

#include <algorithm>
#include <optional>

#include "image/image.h"
#include "imaging/binarize/histograms.h"
#include "layout/segment/projection_peaks.h"
#include "support/error.h"

namespace velmora {
namespace {

// Rates upright strips of a rectangle by their row projections, and remembers the last single text line that it met.
class StripScanner {
 public:
  StripScanner(const CImage& image, const RECT& rect) : image_(image), rect_(rect) {}

  // From one edge toward `limit`, over empty strips, to the first that says something. `direction` is 1 or -1.
  int ScanInward(int edge, int limit, int width, int direction) {
    int score = 0;
    // An empty strip moves the edge one width inward, while tall lines double the width once and
    // rate again from the same edge. A limit equal to the edge still allows a first strip.
    for (bool widened = false; direction * (limit - edge) >= 0;) {
      const auto [left, right] = std::minmax({edge, edge + direction * width});
      if (left < 0) break;
      score = Rate(left, right);
      if (peaks_.kind == ProjectionKind::kEmpty) {
        edge += direction * width;
      } else if (peaks_.kind == ProjectionKind::kTallLines && !widened) {
        width *= 2;
        widened = true;
      } else {
        break;
      }
    }
    return score;
  }

  int Rate(int left, int right) {
    constexpr int kMaxPeaks = 256;
    const int score =
        HistAnal(image_, {left, rect_.top, std::min(right, image_.Width()), rect_.bottom}, kMaxPeaks, peaks_);
    if (peaks_.kind == ProjectionKind::kSingleLine && !peaks_.peaks.empty()) {
      // The peak is measured from the top of the rectangle; the band takes its rows but the full
      // width of the rectangle, not just the strip's.
      band_ = RECT{rect_.left, rect_.top + peaks_.peaks[0].top, rect_.right, rect_.top + peaks_.peaks[0].bottom};
    }
    return score;
  }

  const std::optional<RECT>& Band() const { return band_; }

 private:
  const CImage& image_;
  const RECT rect_;
  ProjectionPeaks peaks_;
  std::optional<RECT> band_;
};

}  // namespace

int DecompProjectionTest(DECOMPSTATE&, CImage& image, const RECT& rect) {
  constexpr int kMaxScore = 10;
  const SIZE inch = image.GetResolution();
  if (Width(rect) < 3 * inch.cx / 4 || Height(rect) < inch.cy / 2) return 0;
  // At 300 dots per inch a rectangle 2000 wide gets strips of 300, the inch being the cap; one 800
  // wide gets 200, a quarter of its width.
  const int strip = std::max(1, std::min({inch.cx, Width(rect), std::max(inch.cx / 2, Width(rect) / 4)}));
  const int centre = Center(rect).x, middle = centre - strip / 2;

  StripScanner scanner(image, rect);
  // A strip starting at this limit ends where the centre strip begins: with centre 1000 and strip
  // 300 it covers 550 to 850, and `middle` is 850.
  int score = scanner.ScanInward(rect.left, std::max(rect.left, centre - 3 * strip / 2), strip, 1);
  score += scanner.ScanInward(rect.right, std::min(rect.right, centre + 3 * strip / 2), strip, -1);
  score += scanner.Rate(std::max(middle, rect.left), std::min(middle + strip, rect.right));
  if (score == 0 && scanner.Band()) score = DecompInkRunScore(image, *scanner.Band());
  return std::clamp(score, -kMaxScore, kMaxScore);
}

int DecompInkRunScore(CImage& image, const RECT& band) {
  constexpr int kInkPixels = 2;
  if (IsEmpty(band)) return 0;
  const int width = Width(band), height = Height(band);
  std::vector<uint16_t> counts(width);
  if (Failed(ImageRowHist(&image, &band, counts.data()))) return 0;

  const auto is_ink = [](int count) { return count >= kInkPixels; };
  int characters = 0, blank = 0;
  for (auto white = counts.begin(); white != counts.end();) {
    const auto ink = std::find_if(white, counts.end(), is_ink);
    const auto end = std::find_if_not(ink, counts.end(), is_ink);
    const int white_width = static_cast<int>(ink - white), ink_width = static_cast<int>(end - ink);
    if (white_width > 4 * height) blank += white_width;
    // In a band 40 high, a character is a run of 3 to 79 columns after a gap of at least 1; gaps
    // over 160 count as blank.
    characters += white_width >= height / 32 && ink_width > height / 16 && ink_width < 2 * height;
    white = end;
  }
  if (blank >= width - width / 8) return 0;
  // The yardstick is how many height-sized squares the unblanked width holds. With 20 squares, 21
  // or more characters score 3, 11 to 20 score 2, 6 to 10 score 0, 3 to 5 score -2, and fewer -3.
  const int squares = (width - blank) / height;
  if (characters > squares) return 3;
  if (characters > squares / 2) return 2;
  if (characters <= squares / 8) return -3;
  return characters > squares / 4 ? 0 : -2;
}

LineSnap DecompSnapToHLine(DECOMPSTATE& state, const CImage& image, RECT& rect) {
  constexpr int kCellMask = ~3;
  if (Height(rect) >= Width(rect)) return LineSnap::kIsLine;
  const SIZE inch = image.GetResolution();
  const RECT around = Inflate(rect, inch.cx / 50, inch.cy / 50);
  const auto rule = std::ranges::find_if(state.hLines, [&](const DECOMPRULE& tried) {
    return tried.left > around.left && tried.right < around.right && tried.y > around.top && tried.y < around.bottom;
  });
  if (rule == state.hLines.end()) return LineSnap::kNoLine;

  // The rule's extent is widened outward to multiples of 4: top 101, bottom 102 and width 4 give
  // 96 and 104. `rect` changes only when it overshoots this by more than a hundredth of an inch.
  const int top = std::max((std::min(rule->top, rule->bottom) - rule->width / 2) & kCellMask, 0);
  const int bottom = std::min((std::max(rule->top, rule->bottom) + 3 + rule->width / 2) & kCellMask, image.Height());
  if (rect.top >= top - inch.cy / 100 && rect.bottom <= bottom + inch.cy / 100) return LineSnap::kIsLine;
  rect.top = top;
  rect.bottom = bottom;
  return LineSnap::kTrimmed;
}

bool DecompRectMatchesFrame(const DECOMPSTATE& state, const RECT& rect) {
  // At 300 dots per inch the frame may stand about 9 pixels outside the rectangle or 59 inside it.
  const RECT outer = Inflate(rect, state.inchX / 30 - 1, state.inchY / 30 - 1);
  const RECT inner = Inflate(rect, 1 - state.inchX / 5, 1 - state.inchY / 5);
  return std::ranges::any_of(
      state.frames, [&](const DECOMPFRAME& frame) { return Inside(outer, frame.rect) && Inside(frame.rect, inner); });
}

}  // namespace velmora

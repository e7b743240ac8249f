#include "engines/reader/scan_noise.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "image/image.h"

namespace velmora::reader {
namespace {

// How far short of a whole factor an enlargement may fall from rounding the resolution.
constexpr double kEnlargementRounding = 0.05;
// The paper around a spot is measured on a ring of this many pixels of the scan.
constexpr int kRingWidth = 1;
// A pixel belongs to a spot where it is darker than the paper by this share of the depth of the spot's darkest
// pixel: the optics spread a dot of print over the pixels beside it by more than that, a pixel of noise not at all.
constexpr double kShareOfTheSpot = 0.25;

// A pixel of noise is fainter than the print near it where it lies below the paper by less than this share of the
// print's depth; a dot of print is about as dark as the strokes beside it.
constexpr double kLeastShareOfInk = 0.6;
// The print near a spot lies within this share of an inch of it, as the letters that a dot stands by do.
constexpr int kInkReachPerInch = 25;

// The side, in pixels of the blobs' image, of one pixel of the scan: enlarged, a pixel spreads into the row and the
// column beside it.
int EnlargedPixelSide(double enlargement) {
  const int pixel = std::max(static_cast<int>(std::ceil(enlargement - kEnlargementRounding)), 1);
  return pixel > 1 ? pixel + 1 : 1;
}

// The scan's pixels under a box of the blobs' image, with the ring around them: inclusive bounds.
struct ScanWindow {
  int left, top, right, bottom;
};

ScanWindow WindowOf(const RECT& box, double scale, const CImage& scan) {
  const auto first = [&](int at) { return static_cast<int>(std::floor(at * scale)) - kRingWidth; };
  const auto last = [&](int at) { return static_cast<int>(std::ceil(at * scale)) - 1 + kRingWidth; };
  return {std::max(first(box.left), 0), std::max(first(box.top), 0), std::min(last(box.right), scan.Width() - 1),
          std::min(last(box.bottom), scan.Height() - 1)};
}

int GrayAt(const CImage& scan, int x, int y) { return scan.Row(y)[x]; }

// A spot of the scan: its darkest pixel and the paper around it, the median of its window, for the spot holds few of
// the window's pixels.
struct Spot {
  int darkest, paper;
};

Spot SpotIn(const CImage& scan, const ScanWindow& window) {
  std::vector<int> grays;
  for (int y = window.top; y <= window.bottom; ++y) {
    for (int x = window.left; x <= window.right; ++x) grays.push_back(GrayAt(scan, x, y));
  }
  const int darkest = std::ranges::min(grays);
  std::ranges::nth_element(grays, grays.begin() + grays.size() / 2);
  return {darkest, grays[grays.size() / 2]};
}

// Whether the darkest pixel of the window is the only one of its spot: no other pixel is darker than the paper by a
// share of the spot's depth.
bool IsLonePixel(const CImage& scan, const ScanWindow& window, const Spot& spot) {
  if (spot.paper <= spot.darkest) return false;
  const double limit = spot.paper - kShareOfTheSpot * (spot.paper - spot.darkest);
  int count = 0;
  for (int y = window.top; y <= window.bottom; ++y) {
    for (int x = window.left; x <= window.right; ++x) count += GrayAt(scan, x, y) < limit;
  }
  return count == 1;
}

// The darkest pixel of the print about a spot, within a small letter's reach of it; the spot's own where none is
// darker.
int DarkestInkNear(const CImage& scan, const ScanWindow& window) {
  const int reach = std::max(static_cast<int>(scan.GetResolution().cx / kInkReachPerInch), 1);
  int darkest = UINT8_MAX;
  for (int y = std::max(window.top - reach, 0); y <= std::min(window.bottom + reach, scan.Height() - 1); ++y) {
    for (int x = std::max(window.left - reach, 0); x <= std::min(window.right + reach, scan.Width() - 1); ++x)
      darkest = std::min(darkest, GrayAt(scan, x, y));
  }
  return darkest;
}

}  // namespace

void SiftScanNoise(std::vector<Blob>& blobs, const GraySource& gray) {
  if (!gray.image || gray.image->GetBitsPerPixel() != 8 || gray.scale <= 0 || gray.scale >= 1) return;
  const CImage& scan = *gray.image;
  const int widest = EnlargedPixelSide(1 / gray.scale);
  std::vector<Blob> kept;
  for (Blob& blob : blobs) {
    if (std::max(Width(blob.box), Height(blob.box)) <= widest) {
      const ScanWindow window = WindowOf(blob.box, gray.scale, scan);
      const Spot spot = SpotIn(scan, window);
      if (IsLonePixel(scan, window, spot)) {
        const int ink = DarkestInkNear(scan, window);
        if (spot.paper - spot.darkest < kLeastShareOfInk * (spot.paper - ink)) continue;
        blob.lone_scan_pixel = true;
      }
    }
    kept.push_back(std::move(blob));
  }
  blobs = std::move(kept);
}

}  // namespace velmora::reader

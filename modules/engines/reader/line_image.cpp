#include "engines/reader/line_image.h"

#include <algorithm>
#include <cmath>

#include "engines/reader/lines.h"
#include "image/image.h"

namespace velmora::reader {
namespace {

constexpr int kBorder = 8;  // pixels of white around the ink
constexpr double kRescaledWidth = 1.0;
constexpr double kRescaledHeight = 0.87;
constexpr int kEdgeReach = 2;       // pixels around the ink in which its gray edge lies
constexpr int kLeastContrast = 24;  // gray levels between ink and paper

// Draws the line's ink, each pixel grown by `before` to the left and up and by `after` to the right and down.
void DrawInk(const TextLine& line, int top, int before, int after, LineImage& image) {
  for (const Blob& blob : line.blobs) {
    for (const InkRun& run : blob.runs) {
      for (int y = run.y - before; y <= run.y + after; ++y) {
        std::fill_n(image.Row(y - top) + run.left - before - image.left, run.right - run.left + before + after, 0);
      }
    }
  }
}

// Where a drop capital would stand as an ordinary capital at the start of its line.
RECT PlaceOfInitial(const TextLine& line) {
  const RECT& box = line.drop_capital->box;
  const int baseline = line.BaselineAt(line.box.left), height = line.Ascent();
  const int right = line.box.left - std::max(height / 10, 1);
  return {right - std::max(Width(box) * height / Height(box), 1), baseline - height, right, baseline};
}

void DrawInitial(const Blob& initial, const RECT& place, int top, LineImage& image) {
  const auto column = [&](int x) { return place.left + (x - initial.box.left) * Width(place) / Width(initial.box); };
  for (const InkRun& run : initial.runs) {
    const int y = place.top + (run.y - initial.box.top) * Height(place) / Height(initial.box);
    std::fill_n(image.Row(y - top) + column(run.left) - image.left, std::max(column(run.right) - column(run.left), 1),
                0);
  }
}

int GrayAt(const GraySource& gray, int x, int y) {
  const CImage& image = *gray.image;
  const int column = std::clamp(static_cast<int>((x + 0.5) * gray.scale), 0, image.Width() - 1);
  const uint8_t* row = image.Row(std::clamp(static_cast<int>((y + 0.5) * gray.scale), 0, image.Height() - 1));
  if (image.GetBitsPerPixel() == 8) return row[column];
  const uint8_t* pixel = row + 3 * column;
  return (pixel[0] + 2 * pixel[1] + pixel[2]) / 4;
}

// Replaces each blob's hard edge by the gray image's soft one. Ink and paper are measured around every blob, which
// evens out shading and turns light print on dark paper round.
void DrawFromGray(const TextLine& line, const GraySource& gray, int top, LineImage& image) {
  LineImage near_ink(image.width, image.height);
  near_ink.left = image.left;
  DrawInk(line, top, kEdgeReach, kEdgeReach, near_ink);

  for (const Blob& blob : line.blobs) {
    const RECT around = Inflate(blob.box, kEdgeReach + 1, kEdgeReach + 1);
    int64_t ink_sum = 0, paper_sum = 0, paper_count = 0;
    for (const InkRun& run : blob.runs) {
      for (int x = run.left; x < run.right; ++x) ink_sum += GrayAt(gray, x, run.y);
    }
    for (int y = around.top; y < around.bottom; ++y) {
      for (int x = around.left; x < around.right; ++x) {
        if (near_ink.Row(y - top)[x - image.left]) paper_sum += GrayAt(gray, x, y), ++paper_count;
      }
    }
    if (paper_count == 0) continue;
    const int ink = static_cast<int>(ink_sum / blob.ink), paper = static_cast<int>(paper_sum / paper_count);
    if (std::abs(paper - ink) < kLeastContrast) continue;
    for (int y = around.top; y < around.bottom; ++y) {
      for (int x = around.left; x < around.right; ++x) {
        if (near_ink.Row(y - top)[x - image.left]) continue;
        image.Row(y - top)[x - image.left] = std::clamp(255 * (GrayAt(gray, x, y) - ink) / (paper - ink), 0, 255);
      }
    }
  }
}

LineImage Resampled(const LineImage& source, double x_scale, double y_scale) {
  LineImage target(static_cast<int>(source.width * x_scale), static_cast<int>(source.height * y_scale));
  target.bilevel = false;
  target.left = source.left;
  target.x_scale = x_scale;
  for (int y = 0; y < target.height; ++y) {
    const double v = std::clamp((y + 0.5) / y_scale - 0.5, 0.0, source.height - 1.001);
    const uint8_t *upper = source.Row(static_cast<int>(v)), *lower = upper + source.width;
    const double down = v - static_cast<int>(v);
    for (int x = 0; x < target.width; ++x) {
      const double u = std::clamp((x + 0.5) / x_scale - 0.5, 0.0, source.width - 1.001);
      const int column = static_cast<int>(u);
      const auto across = [&](const uint8_t* row) {
        return row[column] + (row[column + 1] - row[column]) * (u - column);
      };
      target.Row(y)[x] = static_cast<uint8_t>(across(upper) + (across(lower) - across(upper)) * down + 0.5);
    }
  }
  return target;
}

}  // namespace

LineImage RenderLine(const TextLine& line, Rendering rendering, const GraySource& gray) {
  const RECT initial = line.drop_capital ? PlaceOfInitial(line) : RECT{};
  const RECT frame = Inflate(Union(line.box, initial), kBorder, kBorder);
  LineImage image(Width(frame), Height(frame));
  image.left = frame.left;
  DrawInk(line, frame.top, 0, rendering == Rendering::kHeavier ? 1 : 0, image);
  if (line.drop_capital) DrawInitial(*line.drop_capital, initial, frame.top, image);
  if (rendering != Rendering::kRescaled) return image;

  if (gray.image) DrawFromGray(line, gray, frame.top, image);
  return Resampled(image, kRescaledWidth, kRescaledHeight);
}

}  // namespace velmora::reader

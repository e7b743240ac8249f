// The picture of one line that the recogniser is shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "geometry/rect.h"

namespace velmora {
class CImage;
}

namespace velmora::reader {

struct Blob;
struct TextLine;

// Each engine shows the line in another way, so that they do not all make the same mistakes.
enum class Rendering {
  kPlain,     // the ink as it is
  kRescaled,  // smoothed and drawn wider, from the gray image where there is one
  kHeavier,   // with thicker strokes, which closes broken letters and joins the dots of a matrix printer
};

struct LineImage {
  LineImage(int width, int height) : width(width), height(height), pixels(static_cast<size_t>(width) * height, 255) {}
  uint8_t* Row(int y) { return pixels.data() + static_cast<size_t>(y) * width; }
  const uint8_t* Row(int y) const { return pixels.data() + static_cast<size_t>(y) * width; }

  // The page's column that the picture shows at `x`.
  int PageColumn(int x) const { return left + static_cast<int>(lead + x / x_scale); }

  int width;
  int height;
  std::vector<uint8_t> pixels;  // gray; 0 is black
  bool bilevel = true;
  int left = 0;
  double x_scale = 1;
  double lead = 0;  // the page columns left of the first pixel's, where a scaled picture starts within one
  // The page column where the columns of a scaled picture begin: that of the whole line's picture for a piece of it,
  // so that a piece's columns are those of its line.
  int grid_left = 0;
};

// The page before binarization: a locked 8- or 24-bit image, with `scale` of its pixels to one of the OCR image.
// `enlargement` is how many pixels of the OCR image stand for one of the scanned page each way, where the OCR image
// was enlarged from a bilevel scan of low resolution.
struct GraySource {
  const CImage* image = nullptr;
  double scale = 1;
  double enlargement = 1;
  bool bilevel_scan = false;  // the page was scanned in black and white, as a fax is
  bool levels_bends = true;   // a line that bends is shown levelled, where the page is not bilevel
};

// Blobs of a line that the recogniser is shown together, from left to right.
struct Stretch {
  std::vector<const Blob*> blobs;
  RECT box{};            // of their ink
  bool initial = false;  // the line's drop capital leads them
  // Framed by their own ink alone, not by the height of the line's letters.
  bool own_height = false;
};

// The recogniser reads a wide gap as letters, so a line is cut where words stand far apart.
std::vector<Stretch> StretchesOf(const TextLine& line);

// The frame of the picture of each stretch of the line.
std::vector<RECT> FramesOf(const TextLine& line);

LineImage RenderLine(const TextLine& line, const Stretch& stretch, Rendering rendering, const GraySource& gray);

// Draws the ink of the blobs into a picture whose first row shows page row `top`, each pixel grown by `before` to the
// left and up and by `after` to the right and down.
void DrawInk(std::span<const Blob* const> blobs, int top, int before, int after, LineImage& image);

// The picture in gray, blurred by a Gaussian of `sigma` pixels.
LineImage Smoothed(const LineImage& image, double sigma);

// The picture scaled down to `height` in gray, each pixel the mean of the area it covers; nothing when it is no taller.
// Sharper filters (a tent, Catmull-Rom or Lanczos kernel widened to the scale) and the recogniser's own scaling of the
// full picture each read some books better but others worse: the 1 beside another figure on a short line came and
// went with every one of them, and the two thin strokes of a double quote often came out as one when sharper.
std::optional<LineImage> AtMostHigh(const LineImage& image, int height);

}  // namespace velmora::reader

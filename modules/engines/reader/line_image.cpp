#include "engines/reader/line_image.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <span>
#include <utility>

#include "engines/reader/lines.h"
#include "image/image.h"

namespace velmora::reader {
namespace {

// White around the ink. The recogniser is shown the line as it is framed here, and reads it better with these margins
// than with tighter ones. It scales the line to its own height, so the white above and below sets how large the
// letters come out: it follows the size of the print, in x-heights of the line (the median height of its letters),
// or small print came out smaller than large and lost its full stops. At the sides, in pixels.
constexpr int kSideBorder = 8;
constexpr double kBorderPerXHeight = 0.5;
// The recogniser's own layout of a line: the descenders reach half an x-height below the baseline, and the ascenders
// as far above the x-height, so the descent is a third of the ascent.
constexpr double kDescentPerAscent = 1.0 / 3;
// How far from the baseline the ink of a line reaches at most, up or down, in ascents: brackets, accented capitals and
// the descenders of italics stay well within it.
constexpr double kFarthestInkPerAscent = 2;
// How many blobs of a line may reach beyond the rest of its ink as blots: at least so many, or one of so many blobs.
constexpr size_t kBlotsPerLine = 2;
constexpr size_t kBlobsPerBlot = 20;
// The white around a stretch framed by its own ink, in heights of that ink: above and below, and at the sides.
// Old-style figures alone, shown in the line's rows with the white of its capitals above them and its descent below,
// came out small in a wide frame, and the recogniser lost one of two 9s; at the fixed margin of the sides, it lost them
// as well in small print.
constexpr double kBorderPerInkHeight = 0.25;
constexpr double kSidePerInkHeight = 0.2;
// The recogniser reads a wide gap as letters. In heights of the line.
constexpr double kWidestGap = 2;
constexpr double kRescaledWidth = 1.0;
constexpr double kRescaledHeight = 0.87;
constexpr int kEdgeReach = 2;  // pixels around the ink in which its gray edge lies
// Binarized at a larger size than it was scanned, a gray page loses thin strokes of a light face that the gray still
// shows: the crossbar of an e, the tail of a y or of a comma. They lie this far from the ink that was kept, in scanned
// pixels.
constexpr double kLostStrokeReach = 3;
// and no further than this share of the x-height, or small print runs together.
constexpr double kLostStrokeReachPerXHeight = 0.2;
// Of the gray from ink (0) to paper (255), what is darker than this is a lost stroke.
constexpr int kLostStrokeLevel = 192;
// What a line's picture takes from the gray image.
enum class GrayDrawing {
  kEdges,        // the soft edges of the ink, and the lost strokes
  kLostStrokes,  // the lost strokes alone, and the soft edges of commas
};
// A comma of small print spans a few pixels of a gray scan. Binarized at a larger size, it keeps its head and loses the
// soft end of its tail, and the recogniser reads the dot as a full stop. The gray keeps its shape, so the engines that
// keep their own ink for the letters draw commas from the gray: a blob no taller and no wider than this share of the
// x-height
constexpr double kCommaPerXHeight = 0.75;
// that reaches below the baseline by more than this share of the x-height, as a full stop does not.
constexpr double kCommaTailPerXHeight = 0.05;
// The feet of worn letters break off below their stems, as small as a comma and as low. A piece of ink whose top comes
// within this share of the x-height of the foot of a taller blob over it is such a foot.
constexpr double kFootGapPerXHeight = 0.15;
constexpr int kLeastContrast = 24;  // gray levels between ink and paper
// An enlarged bilevel scan keeps the staircase edges of its coarse pixels, and the network takes their corners for
// marks of their own: the tail of a comma, the hook of an f, the ends of a crossbar. Blurred over about the width of a
// scanned pixel, the edges come out as soft as a finer scan draws them. In scanned pixels.
constexpr double kSmoothingPerScannedPixel = 0.6;
// The Gaussian's weights reach this many standard deviations, and are whole numbers summing to about this.
constexpr double kSmoothingReach = 3;
constexpr double kSmoothingWeightSum = 1024;

// The page area that a picture whose first row shows page row `top` covers.
RECT AreaOf(const LineImage& image, int top) { return {image.left, top, image.left + image.width, top + image.height}; }

// Blackens the page columns [left, right) of page row y, where the picture shows them. Grown ink and the gray edges
// around it reach past a tight frame: that of a speck or a mark in small print is only a pixel or two above and below.
void FillInk(LineImage& image, int top, int y, int left, int right) {
  const RECT area = AreaOf(image, top);
  if (y < area.top || y >= area.bottom) return;
  left = std::max(left, area.left), right = std::min(right, area.right);
  if (left < right) std::fill_n(image.Row(y - top) + (left - image.left), right - left, 0);
}

// Takes the window of grown rows one row down as it blackens the picture's row under it: the count of each column gains
// the row that enters and, once the picture's row is drawn, loses the one that leaves.
void BlackenInked(const uint8_t* __restrict entering, const uint8_t* __restrict leaving, uint16_t* __restrict inked,
                  int width, uint8_t* __restrict row) {
  for (int x = 0; x < width; ++x) {
    const uint16_t count = static_cast<uint16_t>(inked[x] + entering[x]);
    row[x] = count ? 0 : row[x];
    inked[x] = static_cast<uint16_t>(count - leaving[x]);
  }
}

void AddRow(const uint8_t* __restrict entering, uint16_t* __restrict inked, int width) {
  for (int x = 0; x < width; ++x) inked[x] = static_cast<uint16_t>(inked[x] + entering[x]);
}

// Grown ink: each run's row is grown to the sides once, into a picture of the rows that reach the image's, and then
// each pixel of the image is ink where a row within the growth has ink in its column, counted as the window of those
// rows moves down. Filling each run's grown rows one by one costs a call for every row of every run, many times the few
// instructions that a pass over a row of the picture takes for each pixel, many pixels at a time.
void DrawGrownInk(std::span<const Blob* const> blobs, int top, int before, int after, LineImage& image) {
  const RECT area = AreaOf(image, top);
  const int reach = before + after, first_row = area.top - after;
  const int rows = image.height + reach;
  const int width = image.width;
  std::vector<uint8_t> grown(static_cast<size_t>(width) * rows, 0);
  for (const Blob* blob : blobs) {
    for (const InkRun& run : blob->runs) {
      const int row = run.y - first_row;
      if (row < 0 || row >= rows) continue;
      const int left = std::max(run.left - before, area.left), right = std::min(run.right + after, area.right);
      if (left < right)
        std::fill_n(grown.data() + static_cast<size_t>(row) * width + (left - image.left), right - left, 1);
    }
  }
  const auto grown_row = [&](int row) { return grown.data() + static_cast<size_t>(row) * width; };
  std::vector<uint16_t> inked(static_cast<size_t>(width), 0);
  for (int row = 0; row < reach; ++row) AddRow(grown_row(row), inked.data(), width);
  for (int y = 0; y < image.height; ++y)
    BlackenInked(grown_row(y + reach), grown_row(y), inked.data(), width, image.Row(y));
}

}  // namespace

void DrawInk(std::span<const Blob* const> blobs, int top, int before, int after, LineImage& image) {
  if (before + after > 0) return DrawGrownInk(blobs, top, before, after, image);
  for (const Blob* blob : blobs) {
    for (const InkRun& run : blob->runs) FillInk(image, top, run.y, run.left, run.right);
  }
}

namespace {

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

// The gray image's pixels that stand for the OCR image's within `area`: which source row and column each of its rows
// and columns falls in, worked out once for the picture rather than again for every pixel that a blob's surroundings
// share with its neighbours'.
class GrayWindow {
 public:
  GrayWindow(const GraySource& gray, const RECT& area)
      : image_(*gray.image), scale_(gray.scale), left_(area.left), top_(area.top) {
    if (IsEmpty(area)) return;
    const bool colour = image_.GetBitsPerPixel() != 8;
    // A colour page's pixels are made gray once, for the source columns that the area takes from each source row.
    const int first_column = colour ? Nearest(area.left, image_.Width()) : 0;
    for (int x = area.left; x < area.right; ++x) offsets_.push_back(Nearest(x, image_.Width()) - first_column);
    if (!colour) {
      for (int y = area.top; y < area.bottom; ++y) rows_.push_back(image_.Row(Nearest(y, image_.Height())));
      return;
    }
    const size_t columns = static_cast<size_t>(offsets_.back()) + 1;
    const int first_row = Nearest(area.top, image_.Height());
    grays_.resize(static_cast<size_t>(Nearest(area.bottom - 1, image_.Height()) - first_row + 1) * columns);
    for (size_t row = 0; row < grays_.size() / columns; ++row) {
      const uint8_t* pixel = image_.Row(first_row + static_cast<int>(row)) + 3 * first_column;
      for (size_t column = 0; column < columns; ++column, pixel += 3)
        grays_[row * columns + column] = ColourGray(pixel);
    }
    for (int y = area.top; y < area.bottom; ++y)
      rows_.push_back(grays_.data() + static_cast<size_t>(Nearest(y, image_.Height()) - first_row) * columns);
  }

  // The gray at page column x of page row y.
  int At(int x, int y) const {
    const size_t column = static_cast<size_t>(x - left_), row = static_cast<size_t>(y - top_);
    return column < offsets_.size() && row < rows_.size() ? rows_[row][offsets_[column]] : GrayOutside(x, y);
  }

  // The grays of page row y, which lies within the area, for the columns within it: read along a row, the row's
  // source is looked up once.
  class Row {
   public:
    Row(const GrayWindow& window, int y)
        : source_(window.rows_[static_cast<size_t>(y - window.top_)]),
          offsets_(window.offsets_.data()),
          left_(window.left_) {}
    int operator[](int x) const { return source_[offsets_[x - left_]]; }

   private:
    const uint8_t* source_;
    const int* offsets_;
    int left_;
  };
  Row RowAt(int y) const { return Row(*this, y); }

 private:
  static uint8_t ColourGray(const uint8_t* pixel) {
    return static_cast<uint8_t>((pixel[0] + 2 * pixel[1] + pixel[2]) / 4);
  }
  int Nearest(int at, int size) const { return std::clamp(static_cast<int>((at + 0.5) * scale_), 0, size - 1); }
  // Outside the area, which few pixels are: out of line, so that the lookup within it is inlined where it is asked.
  [[gnu::noinline]] int GrayOutside(int x, int y) const {
    const uint8_t* row = image_.Row(Nearest(y, image_.Height()));
    if (image_.GetBitsPerPixel() == 8) return row[Nearest(x, image_.Width())];
    return ColourGray(row + 3 * Nearest(x, image_.Width()));
  }

  const CImage& image_;
  double scale_;
  int left_, top_;
  std::vector<int> offsets_;  // for each column of the area, in its source row
  std::vector<const uint8_t*> rows_;
  std::vector<uint8_t> grays_;  // a colour page's source rows, made gray
};

// The pixels around the ink of a line of `x_height` that are drawn from the gray image: its gray edge, and where the
// gray image is coarser than the OCR image, the strokes that binarizing at the finer size lost.
int GrayReach(const GraySource& gray, int x_height) {
  if (gray.scale >= 1) return kEdgeReach;
  const int reach =
      static_cast<int>(std::lround(std::min(kLostStrokeReach / gray.scale, kLostStrokeReachPerXHeight * x_height)));
  return std::max(kEdgeReach, reach);
}

// Whether a blob stands under a taller one, as the broken foot of a worn letter stands under its stem.
bool StandsUnderAStem(const RECT& box, std::span<const Blob* const> blobs, int x_height) {
  const double gap = kFootGapPerXHeight * x_height;
  return std::ranges::any_of(blobs, [&](const Blob* blob) {
    const RECT& over = blob->box;
    return over.left < box.right && over.right > box.left && Height(over) > Height(box) && over.bottom <= box.top &&
           over.bottom >= box.top - gap;
  });
}

// Which of the blobs of the line may be commas: small marks that reach below the baseline, and no feet of letters.
std::vector<bool> CommasOf(const TextLine& line, std::span<const Blob* const> blobs) {
  const int x_height = line.x_height ? line.x_height : line.size;
  const double most = kCommaPerXHeight * x_height, tail = kCommaTailPerXHeight * x_height;
  std::vector<bool> commas(blobs.size());
  for (size_t i = 0; i < blobs.size(); ++i) {
    const RECT& box = blobs[i]->box;
    commas[i] = Height(box) <= most && Width(box) <= most && box.bottom > line.BaselineAt(Center(box).x) + tail &&
                !StandsUnderAStem(box, blobs, x_height);
  }
  return commas;
}

// Replaces each blob's hard edge by the gray image's soft one, or keeps the ink as drawn, and adds the strokes beyond
// the edge that binarizing lost. Ink and paper are measured around every blob, which evens out shading and turns light
// print on dark paper round.
void DrawFromGray(std::span<const Blob* const> blobs, const GraySource& gray, int top, int x_height,
                  GrayDrawing drawing, const std::vector<bool>& commas, LineImage& image) {
  const int reach = GrayReach(gray, x_height);
  LineImage near_ink(image.width, image.height);
  near_ink.left = image.left;
  DrawInk(blobs, top, kEdgeReach, kEdgeReach, near_ink);
  std::optional<LineImage> near_lost;
  if (reach > kEdgeReach) {
    near_lost.emplace(image.width, image.height);
    near_lost->left = image.left;
    DrawInk(blobs, top, reach, reach, *near_lost);
  }
  if (drawing == GrayDrawing::kLostStrokes && !near_lost && std::ranges::none_of(commas, std::identity())) return;

  RECT inked{};
  for (const Blob* blob : blobs) inked = Union(inked, blob->box);
  const RECT picture = AreaOf(image, top);
  const GrayWindow window(gray, Union(Intersection(Inflate(inked, reach + 1, reach + 1), picture), inked));
  for (size_t i = 0; i < blobs.size(); ++i) {
    const Blob* blob = blobs[i];
    const RECT around = Intersection(Inflate(blob->box, kEdgeReach + 1, kEdgeReach + 1), picture);
    int64_t ink_sum = 0, paper_sum = 0, paper_count = 0;
    for (const InkRun& run : blob->runs) {
      for (int x = run.left; x < run.right; ++x) ink_sum += window.At(x, run.y);
    }
    for (int y = around.top; y < around.bottom; ++y) {
      const uint8_t* near = near_ink.Row(y - top) - image.left;
      const GrayWindow::Row grays = window.RowAt(y);
      for (int x = around.left; x < around.right; ++x) {
        if (near[x]) paper_sum += grays[x], ++paper_count;
      }
    }
    if (paper_count == 0) continue;
    const int ink = static_cast<int>(ink_sum / blob->ink), paper = static_cast<int>(paper_sum / paper_count);
    if (std::abs(paper - ink) < kLeastContrast) continue;
    const auto drawn_gray = [&](int gray) { return std::clamp(255 * (gray - ink) / (paper - ink), 0, 255); };
    const auto drawn = [&](int x, int y) { return drawn_gray(window.At(x, y)); };
    // A comma whose tail binarizing cut short shows the rest of it in the gray under its ink; a full stop, round,
    // shows only paper there, and drawn with the soft edges of a coarse scan it looks no rounder.
    const auto tail_lost = [&] {
      const RECT& box = blob->box;
      for (int y = box.bottom; y < std::min(box.bottom + kEdgeReach, picture.bottom); ++y) {
        for (int x = box.left; x < box.right; ++x) {
          if (drawn(x, y) < kLostStrokeLevel) return true;
        }
      }
      return false;
    };
    if (drawing == GrayDrawing::kEdges || (commas[i] && tail_lost())) {
      for (int y = around.top; y < around.bottom; ++y) {
        const uint8_t* near = near_ink.Row(y - top) - image.left;
        uint8_t* out = image.Row(y - top) - image.left;
        const GrayWindow::Row grays = window.RowAt(y);
        for (int x = around.left; x < around.right; ++x) {
          if (!near[x]) out[x] = static_cast<uint8_t>(drawn_gray(grays[x]));
        }
      }
    }
    if (!near_lost) continue;
    // A lost stroke adds to the picture and clears nothing, so that the grain of the paper and the ink of a neighbour
    // stay as they were.
    const RECT beyond = Intersection(Inflate(blob->box, reach, reach), picture);
    for (int y = beyond.top; y < beyond.bottom; ++y) {
      const uint8_t* near = near_ink.Row(y - top) - image.left;
      const uint8_t* lost = near_lost->Row(y - top) - image.left;
      uint8_t* out = image.Row(y - top) - image.left;
      const GrayWindow::Row grays = window.RowAt(y);
      for (int x = beyond.left; x < beyond.right; ++x) {
        if (!near[x] || lost[x]) continue;
        if (const int value = drawn_gray(grays[x]); value < kLostStrokeLevel)
          out[x] = std::min(out[x], static_cast<uint8_t>(value));
      }
    }
  }
}

// Where each column of a picture resampled to `width` columns by `scale` takes its two source pixels from, and how far
// it lies towards the second. The same for every row, so worked out once.
struct Taps {
  std::vector<int> columns;
  std::vector<double> fractions;
};

Taps TapsOf(int width, double scale, int source_width) {
  Taps taps;
  taps.columns.reserve(static_cast<size_t>(width));
  taps.fractions.reserve(static_cast<size_t>(width));
  for (int x = 0; x < width; ++x) {
    const double u = std::clamp((x + 0.5) / scale - 0.5, 0.0, source_width - 1.001);
    taps.columns.push_back(static_cast<int>(u));
    taps.fractions.push_back(u - taps.columns.back());
  }
  return taps;
}

LineImage Resampled(const LineImage& source, double x_scale, double y_scale) {
  LineImage target(static_cast<int>(source.width * x_scale), static_cast<int>(source.height * y_scale));
  target.bilevel = false;
  target.left = source.left;
  target.grid_left = source.grid_left;
  target.x_scale = x_scale;
  const Taps taps = TapsOf(target.width, x_scale, source.width);
  for (int y = 0; y < target.height; ++y) {
    const double v = std::clamp((y + 0.5) / y_scale - 0.5, 0.0, source.height - 1.001);
    const uint8_t *upper = source.Row(static_cast<int>(v)), *lower = upper + source.width;
    const double down = v - static_cast<int>(v);
    uint8_t* out = target.Row(y);
    for (int x = 0; x < target.width; ++x) {
      const int column = taps.columns[x];
      const double fraction = taps.fractions[x];
      const double above = upper[column] + (upper[column + 1] - upper[column]) * fraction;
      const double below = lower[column] + (lower[column + 1] - lower[column]) * fraction;
      out[x] = static_cast<uint8_t>(above + (below - above) * down + 0.5);
    }
  }
  return target;
}

// What a picture shows of the page, and the page column where the columns of its scaled form begin.
struct Framing {
  RECT frame;
  int grid_left;
};

// How far above and below its baseline a line's own ink reaches.
struct InkReach {
  int up;
  int down;
};

// Within two ascents of the baseline, or as far as a few of the line's blobs reach, up and down apart: a blot joined to
// a letter is one blob that stands alone beyond the line's letters, and a line of a foxed page holds one or two of
// them, while the tall letters and the marks of a script reach as far as one another. Where the line finder took the
// dots and marks of a script for its letters, the ascent is theirs, and the letters reach several ascents from it.
InkReach ReachOf(const TextLine& line, int ascent) {
  const int least = static_cast<int>(std::lround(kFarthestInkPerAscent * ascent));
  if (line.blobs.empty()) return {INT_MAX / 2, INT_MAX / 2};
  std::vector<int> ups, downs;
  ups.reserve(line.blobs.size());
  downs.reserve(line.blobs.size());
  for (const Blob& blob : line.blobs) {
    const int baseline = line.BaselineAt((blob.box.left + blob.box.right) / 2);
    ups.push_back(baseline - blob.box.top);
    downs.push_back(blob.box.bottom - baseline);
  }
  const size_t beyond = std::max<size_t>(kBlotsPerLine, line.blobs.size() / kBlobsPerBlot);
  const auto reach_of_letters = [&](std::vector<int>& reaches) {
    if (reaches.size() <= beyond) return least;
    const auto letters_reach = reaches.end() - static_cast<std::ptrdiff_t>(beyond) - 1;
    std::ranges::nth_element(reaches, letters_reach);
    return std::max(*letters_reach, least);
  };
  return {reach_of_letters(ups), reach_of_letters(downs)};
}

// Where the line is a piece of a longer one, the frame of the picture of that line that shows most of `frame`.
const RECT* WholeFrameOf(const TextLine& line, const RECT& frame) {
  const auto overlap = [&](const RECT& whole) {
    return std::min(whole.right, frame.right) - std::max(whole.left, frame.left);
  };
  const auto whole = std::ranges::max_element(line.frames, {}, overlap);
  return whole == line.frames.end() ? nullptr : &*whole;
}

// The ink, and at least the height that the line's letters take, so that a line without ascenders or descenders
// shows its letters in their usual size.
Framing FramingOf(const TextLine& line, const Stretch& stretch, const RECT& initial,
                  std::optional<int> level = std::nullopt) {
  RECT frame = Union(stretch.box, initial);
  if (stretch.own_height) {
    const auto share_of_height = [&](double share) {
      return std::max(static_cast<int>(std::lround(share * Height(frame))), 1);
    };
    frame = Inflate(frame, share_of_height(kSidePerInkHeight), share_of_height(kBorderPerInkHeight));
    return {frame, frame.left};
  }
  const int baseline = level ? *level : line.BaselineAt(Center(frame).x), ascent = line.Ascent();
  frame.top = std::min(frame.top, baseline - ascent);
  frame.bottom = std::max(frame.bottom, baseline + static_cast<int>(std::lround(kDescentPerAscent * ascent)));
  // A blot of foxing or a stroke of a picture that touches a letter is one blob with it and reaches far above or below
  // the line, over the lines beside it: framed with it, the line is scaled down to the recogniser's height with the
  // white of those lines, and comes out too small to read. Only its part within the line's reach is shown.
  const InkReach reach = ReachOf(line, ascent);
  frame.top = std::max(frame.top, baseline - reach.up);
  frame.bottom = std::min(frame.bottom, baseline + reach.down);
  const int x_height = line.x_height ? line.x_height : line.size;
  const int border = std::max(static_cast<int>(std::lround(kBorderPerXHeight * x_height)), 1);
  frame = Inflate(frame, kSideBorder, border);
  int grid_left = frame.left;
  // A piece of a line is shown in the rows of the whole line's picture: the picture is scaled to the network's height,
  // and a frame only a row higher or lower moves and resizes every letter by a fraction of a pixel, which on the soft
  // edges of an enlarged scan is enough to read a letter otherwise.
  if (const RECT* whole = WholeFrameOf(line, frame)) {
    frame.top = std::min(frame.top, whole->top);
    frame.bottom = std::max(frame.bottom, whole->bottom);
    grid_left = whole->left;
  }
  return {frame, grid_left};
}

// How much of each source pixel from `first` on lies within the span [from, to) of source coordinates.
struct Coverage {
  int first;
  std::vector<double> shares;
};

// Writes the shares of the span into `shares` and gives how many there are.
size_t WriteShares(double from, double to, int size, int first, std::span<double> shares) {
  size_t count = 0;
  for (int i = first; i < size && i < to; ++i)
    shares[count++] = std::min<double>(i + 1, to) - std::max<double>(i, from);
  return count;
}

Coverage CoverageOf(double from, double to, int size) {
  Coverage coverage{static_cast<int>(from), {}};
  coverage.shares.resize(static_cast<size_t>(std::max(std::min<double>(size, std::ceil(to)) - coverage.first, 0.0)));
  coverage.shares.resize(WriteShares(from, to, size, coverage.first, coverage.shares));
  return coverage;
}

constexpr uint8_t kPaper = 255;

// The first column from `from` on that is not paper, or `width`: eight columns at a time where the machine keeps the
// first byte of a word lowest.
size_t NextInk(const uint8_t* row, size_t from, size_t width) {
  constexpr uint64_t kPaperWord = ~uint64_t{0};
  size_t x = from;
  if constexpr (std::endian::native == std::endian::little) {
    for (; x + sizeof(uint64_t) <= width; x += sizeof(uint64_t)) {
      uint64_t word;
      std::memcpy(&word, row + x, sizeof word);
      if (word != kPaperWord) return x + static_cast<size_t>(std::countr_zero(~word)) / 8;
    }
  }
  while (x < width && row[x] == kPaper) ++x;
  return x;
}

bool IsBlank(const uint8_t* row, int width) {
  return NextInk(row, 0, static_cast<size_t>(width)) == static_cast<size_t>(width);
}

// The coverages of all columns of a narrowed picture, laid out flat with as many shares for each column as the widest
// has, so that the loop over a column's pixels runs the same count everywhere and the columns of a row overlap in the
// processor. The shares beyond a column's own are zero, and adding nothing leaves a sum of paper and ink as it was:
// the means come out as the sum over a column's own shares gives them, to the last bit. Each column's share sum is
// taken once for all rows, in the same order. Most columns of a framed line cover only paper in a row, and their mean
// is the one worked out once for a row of paper.
class ColumnCoverages {
 public:
  ColumnCoverages(int width, double scale, double lead, int source_width) : source_width_(source_width) {
    const auto from = [&](int x) { return lead + x / scale; };
    // No column covers more source pixels than its span's width rounded up, and one more where it starts mid-pixel.
    std::vector<double> scratch(static_cast<size_t>(std::ceil(1 / scale)) + 2);
    for (int x = 0; x < width; ++x) {
      firsts_.push_back(static_cast<int>(from(x)));
      count_ = std::max(count_, WriteShares(from(x), from(x + 1), source_width, firsts_.back(), scratch));
    }
    shares_.resize(static_cast<size_t>(width) * count_);
    for (int x = 0; x < width; ++x) {
      const std::span<double> own(shares_.data() + static_cast<size_t>(x) * count_, count_);
      const size_t count = WriteShares(from(x), from(x + 1), source_width, firsts_[x], own);
      double share_sum = 0;
      for (size_t i = 0; i < count; ++i) share_sum += own[i];
      share_sums_.push_back(share_sum);
    }
    // From `inside_` on, a column's zero shares may reach past the row's end, and it reads a copy of the row's end.
    inside_ = firsts_.size();
    while (inside_ > 0 && firsts_[inside_ - 1] + count_ > static_cast<size_t>(source_width_)) --inside_;
    tail_first_ = inside_ < firsts_.size() ? std::min(firsts_[inside_], source_width_) : source_width_;
    tail_size_ =
        static_cast<size_t>(std::max(firsts_.empty() ? 0 : firsts_.back(), source_width_) - tail_first_) + count_;
    const std::vector<uint8_t> paper(count_, kPaper);
    for (size_t x = 0; x < firsts_.size(); ++x)
      paper_means_.push_back(MeanOver<0>(&shares_[x * count_], paper.data(), count_, share_sums_[x]));
  }

  // The mean of each column's span of `row`; paper where a column covers nothing. `tail` is scratch.
  void Narrow(const uint8_t* row, std::vector<uint8_t>& tail, float* out) const {
    tail.assign(row + tail_first_, row + source_width_);
    tail.resize(tail_size_, kPaper);
    switch (count_) {
      case 2: return NarrowBy<2>(row, tail.data(), out);
      case 3: return NarrowBy<3>(row, tail.data(), out);
      case 4: return NarrowBy<4>(row, tail.data(), out);
      case 5: return NarrowBy<5>(row, tail.data(), out);
      case 6: return NarrowBy<6>(row, tail.data(), out);
      case 7: return NarrowBy<7>(row, tail.data(), out);
      case 8: return NarrowBy<8>(row, tail.data(), out);
      default: return NarrowBy<0>(row, tail.data(), out);
    }
  }

 private:
  // The mean of the `count` pixels from `source` by their shares; `kCount` is the count, or 0 where that is known only
  // at run time.
  template <size_t kCount>
  static float MeanOver(const double* shares, const uint8_t* source, size_t count, double share_sum) {
    double sum = 0;
    if constexpr (kCount > 0) {
      // Written out in the same order, without the loop's count.
      [&]<size_t... j>(std::index_sequence<j...>) { ((sum += shares[j] * source[j]), ...); }
      (std::make_index_sequence<kCount>{});
    } else {
      for (size_t j = 0; j < count; ++j) sum += shares[j] * source[j];
    }
    return static_cast<float>(share_sum > 0 ? sum / share_sum : kPaper);
  }

  // Whether the `count` pixels from `source` are all paper: only paper, all bits set, leaves all bits set when they are
  // ANDed together, which takes no branch for each pixel.
  template <size_t kCount>
  static bool AllPaper(const uint8_t* source, size_t count) {
    uint8_t all = kPaper;
    for (size_t j = 0; j < (kCount ? kCount : count); ++j) all &= source[j];
    return all == kPaper;
  }

  // `kCount` is the number of shares for each column, or 0 where that is known only at run time.
  // The columns that read the row itself come first, then those that read the copy of its end.
  template <size_t kCount>
  void NarrowBy(const uint8_t* row, const uint8_t* tail, float* out) const {
    const size_t count = kCount ? kCount : count_;
    const int* firsts = firsts_.data();
    const double* shares = shares_.data();
    const double* share_sums = share_sums_.data();
    const float* paper_means = paper_means_.data();
    const auto narrow = [&](size_t x, const uint8_t* source) {
      out[x] = AllPaper<kCount>(source, count) ? paper_means[x]
                                               : MeanOver<kCount>(shares + x * count, source, count, share_sums[x]);
    };
    for (size_t x = 0; x < inside_; ++x) narrow(x, row + firsts[x]);
    for (size_t x = inside_; x < firsts_.size(); ++x) narrow(x, tail + (firsts[x] - tail_first_));
  }

  int source_width_;
  size_t count_ = 0;
  size_t inside_ = 0;     // the columns before it read the row itself
  int tail_first_ = 0;    // the source column where the copy of the row's end begins
  size_t tail_size_ = 0;  // of the copy, with paper beyond the row's end
  std::vector<int> firsts_;
  std::vector<double> shares_;  // `count_` for each column
  std::vector<double> share_sums_;
  std::vector<float> paper_means_;
};

// The weights of a Gaussian of `sigma` pixels, from the farthest left to the farthest right. Each side mirrors the
// other exactly, which the passes below rely on.
std::vector<int> GaussianWeights(double sigma) {
  const int reach = std::max(static_cast<int>(std::ceil(kSmoothingReach * sigma)), 1);
  std::vector<double> shares(2 * reach + 1);
  for (int i = 0; i <= reach; ++i) shares[reach - i] = shares[reach + i] = std::exp(-0.5 * i * i / (sigma * sigma));
  const double sum = std::accumulate(shares.begin(), shares.end(), 0.0);
  std::vector<int> weights;
  for (const double share : shares) weights.push_back(static_cast<int>(std::lround(kSmoothingWeightSum * share / sum)));
  return weights;
}

// Divides the convolution sums by their weights' sum with a multiplication and a shift, which runs many pixels at
// once where a division runs one. Exact for every sum a picture can give: 255 times the weights, and the half added
// for rounding.
class WeightDivider {
 public:
  explicit WeightDivider(int32_t divisor)
      : multiplier_(((uint64_t{1} << kShift) + static_cast<uint64_t>(divisor) - 1) / static_cast<uint64_t>(divisor)) {}
  uint8_t operator()(int32_t sum) const {
    return static_cast<uint8_t>((static_cast<uint64_t>(sum) * multiplier_) >> kShift);
  }

 private:
  static constexpr int kShift = 40;
  uint64_t multiplier_;
};

// A framed line is mostly paper above and below its ink, and a blur over paper gives paper exactly: the weighted sum
// of white, with the half added for rounding, divides back to white. Such rows are filled rather than summed. The two
// mirrored taps of the Gaussian are added before they are weighted, which halves the multiplications; whole numbers
// keep the result the same.
struct Passes {
  explicit Passes(std::span<const int> weights)
      : weights(weights),
        reach(static_cast<int>(weights.size()) / 2),
        divide(std::accumulate(weights.begin(), weights.end(), 0)),
        rounding(std::accumulate(weights.begin(), weights.end(), 0) / 2) {}

  std::span<const int> weights;
  int reach;
  WeightDivider divide;
  int32_t rounding;
};

// A row of ink and paper alone, as a line is drawn, blurs to values that depend only on which pixels within the blur's
// reach are ink: a table over those bits gives each pixel's value, the sum over the window worked out once for each
// pattern of ink, in place of the taps summed for every pixel. Blurs of a wider reach would need too large a table.
class InkPatternBlur {
 public:
  explicit InkPatternBlur(const Passes& passes) : window_(2 * passes.reach + 1) {
    if (window_ > kWidestWindow) return;
    table_.resize(size_t{1} << window_);
    for (uint32_t pattern = 0; pattern < table_.size(); ++pattern) {
      int32_t sum = passes.rounding;
      for (int i = 0; i < window_; ++i) sum += passes.weights[i] * (pattern >> (window_ - 1 - i) & 1 ? 0 : kPaper);
      table_[pattern] = passes.divide(sum);
    }
  }

  // False, with nothing written, when the row holds gray. Beyond the row the nearest pixel repeats.
  bool Blur(const uint8_t* row, int width, uint8_t* out) const {
    if (table_.empty()) return false;
    // Paper and ink, 255 and 0, are the two values that one more wraps to 0 and 1; any other leaves a higher bit.
    uint8_t gray = 0;
    for (int x = 0; x < width; ++x) gray |= static_cast<uint8_t>(row[x] + 1) & 0xFE;
    if (gray) return false;
    const int reach = window_ / 2;
    const uint32_t all = static_cast<uint32_t>(table_.size()) - 1;
    const auto ink = [&](int x) { return uint32_t{row[std::clamp(x, 0, width - 1)] == 0}; };
    uint32_t pattern = 0;
    for (int x = -2 * reach; x < 0; ++x) pattern = (pattern << 1 | ink(x + reach)) & all;
    const int inside = std::max(width - reach, 0);
    for (int x = 0; x < inside;) {
      // Where the window holds only paper, the pixels stay paper until the next ink comes within reach.
      if (pattern == 0) {
        const int ink = static_cast<int>(NextInk(row, static_cast<size_t>(x + reach), static_cast<size_t>(width)));
        if (const int paper_to = std::min(ink - reach, inside); paper_to > x) {
          std::fill(out + x, out + paper_to, table_[0]);
          x = paper_to;
          continue;
        }
      }
      pattern = (pattern << 1 | uint32_t{row[x + reach] == 0}) & all;
      out[x] = table_[pattern];
      ++x;
    }
    for (int x = inside; x < width; ++x) {
      pattern = (pattern << 1 | ink(x + reach)) & all;
      out[x] = table_[pattern];
    }
    return true;
  }

 private:
  static constexpr int kWidestWindow = 11;  // pixels
  int window_;
  std::vector<uint8_t> table_;
};

// Beyond the picture the nearest pixel repeats, which is paper in a framed line. The sums run along whole rows, where
// the compiler can take many pixels at once. Gives which rows are blank.
std::vector<bool> ConvolveRows(const Passes& passes, const LineImage& source, LineImage& target) {
  const int reach = passes.reach, width = source.width;
  const InkPatternBlur patterns(passes);
  std::vector<uint8_t> padded(width + 2 * reach);
  std::vector<int32_t> sums(width);
  std::vector<bool> blank(source.height);
  for (int y = 0; y < source.height; ++y) {
    const uint8_t* row = source.Row(y);
    uint8_t* out = target.Row(y);
    if (IsBlank(row, width)) {
      blank[y] = true;
      std::fill_n(out, width, kPaper);
      continue;
    }
    if (patterns.Blur(row, width, out)) continue;
    std::fill_n(padded.begin(), reach, row[0]);
    std::copy_n(row, width, padded.begin() + reach);
    std::fill_n(padded.end() - reach, reach, row[width - 1]);
    const uint8_t* centre = padded.data() + reach;
    const int32_t centre_weight = passes.weights[reach];
    for (int x = 0; x < width; ++x) sums[x] = passes.rounding + centre_weight * centre[x];
    for (int k = 1; k <= reach; ++k) {
      const uint8_t *before = centre - k, *after = centre + k;
      const int32_t weight = passes.weights[reach + k];
      for (int x = 0; x < width; ++x) sums[x] += weight * (before[x] + after[x]);
    }
    for (int x = 0; x < width; ++x) out[x] = passes.divide(sums[x]);
  }
  return blank;
}

// The sums down the columns are whole numbers far below the 2^24 that a float holds exactly, and a float division of
// one by the weights' sum, cut to a whole number, gives what the division of whole numbers gives: the quotient lies at
// least one part in the weights' sum away from the next whole number, far more than the float's rounding. Floats are
// multiplied many at a time on every processor, where some multiply whole 32-bit numbers only one or two at a time.
void ConvolveColumns(const Passes& passes, const std::vector<bool>& blank, const LineImage& source, LineImage& target) {
  const int reach = passes.reach, width = source.width, last = source.height - 1;
  const float divisor = static_cast<float>(std::accumulate(passes.weights.begin(), passes.weights.end(), 0));
  std::vector<float> sums(width);
  for (int y = 0; y < source.height; ++y) {
    uint8_t* out = target.Row(y);
    bool all_blank = true;
    for (int k = -reach; k <= reach && all_blank; ++k) all_blank = blank[std::clamp(y + k, 0, last)];
    if (all_blank) {
      std::fill_n(out, width, kPaper);
      continue;
    }
    const uint8_t* centre = source.Row(y);
    const float centre_weight = static_cast<float>(passes.weights[reach]),
                rounding = static_cast<float>(passes.rounding);
    for (int x = 0; x < width; ++x) sums[x] = rounding + centre_weight * static_cast<float>(centre[x]);
    for (int k = 1; k <= reach; ++k) {
      const uint8_t *above = source.Row(std::max(y - k, 0)), *below = source.Row(std::min(y + k, last));
      const float weight = static_cast<float>(passes.weights[reach + k]);
      for (int x = 0; x < width; ++x) sums[x] += weight * static_cast<float>(above[x] + below[x]);
    }
    for (int x = 0; x < width; ++x) out[x] = static_cast<uint8_t>(sums[x] / divisor);
  }
}

}  // namespace

LineImage Smoothed(const LineImage& image, double sigma) {
  const std::vector<int> weights = GaussianWeights(sigma);
  const Passes passes(weights);
  LineImage across = image, result = image;
  const std::vector<bool> blank = ConvolveRows(passes, image, across);
  ConvolveColumns(passes, blank, across, result);
  result.bilevel = false;
  return result;
}

std::optional<LineImage> AtMostHigh(const LineImage& image, int height) {
  if (image.height <= height) return std::nullopt;
  const double scale = 1.0 * height / image.height;
  // The columns begin where those of a picture from `grid_left` would: the few columns of paper before are left out.
  const double from_grid = (image.left - image.grid_left) * image.x_scale;
  const double lead = from_grid > 0 ? std::ceil(from_grid * scale) / scale - from_grid : 0;
  const int width = std::max(static_cast<int>((image.width - lead) * scale), 1);
  LineImage target(width, height);
  target.bilevel = false;
  target.left = image.left;
  target.grid_left = image.grid_left;
  target.x_scale = image.x_scale * scale;
  target.lead = image.lead + lead / image.x_scale;
  // The mean over a rectangle is the mean over its rows of the means along them, so the picture is first narrowed
  // row by row, then lowered column by column. The frame leaves rows of paper above and below the ink, and their
  // means are paper: any sum of shares of paper, divided by the shares' sum, comes out as paper to the last bit.
  const ColumnCoverages columns(width, scale, lead, image.width);
  // Every row is written below, so the rows are not cleared first: that took as long as narrowing most of them.
  const auto narrowed = std::make_unique_for_overwrite<float[]>(static_cast<size_t>(width) * image.height);
  std::vector<bool> paper_rows(image.height);
  std::vector<uint8_t> tail;
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* row = image.Row(y);
    float* out = narrowed.get() + static_cast<size_t>(y) * width;
    paper_rows[y] = IsBlank(row, image.width);
    if (paper_rows[y]) {
      std::fill_n(out, width, float{kPaper});
    } else {
      columns.Narrow(row, tail, out);
    }
  }
  std::vector<double> sums(width);
  for (int y = 0; y < height; ++y) {
    const Coverage rows = CoverageOf(y / scale, (y + 1) / scale, image.height);
    const auto covered = paper_rows.begin() + rows.first;
    if (std::all_of(covered, covered + static_cast<std::ptrdiff_t>(rows.shares.size()), std::identity())) {
      std::fill_n(target.Row(y), width, kPaper);
      continue;
    }
    // The first row's products start the sums: added to zero, as they were, they would come out the same.
    const float* first_row = narrowed.get() + static_cast<size_t>(rows.first) * width;
    for (int x = 0; x < width; ++x) sums[x] = rows.shares[0] * first_row[x];
    double share_sum = rows.shares[0];
    for (size_t i = 1; i < rows.shares.size(); ++i) {
      const float* row = narrowed.get() + static_cast<size_t>(rows.first + i) * width;
      for (int x = 0; x < width; ++x) sums[x] += rows.shares[i] * row[x];
      share_sum += rows.shares[i];
    }
    // The bytes written may alias anything, so the sums are read through a pointer of their own. A mean lies within
    // the bytes' range, so going through a whole number first cuts it as a direct conversion would, and lets the
    // compiler divide and convert many at a time.
    uint8_t* out = target.Row(y);
    const double* sum = sums.data();
    if (share_sum > 0) {
      for (int x = 0; x < width; ++x) out[x] = static_cast<uint8_t>(static_cast<int32_t>(sum[x] / share_sum + 0.5));
    } else {
      std::fill_n(out, width, kPaper);
    }
  }
  return target;
}

std::vector<Stretch> StretchesOf(const TextLine& line) {
  std::vector<const Blob*> blobs;
  for (const Blob& blob : line.blobs) blobs.push_back(&blob);
  std::ranges::stable_sort(blobs, {}, [](const Blob* blob) { return blob->box.left; });
  const int widest_gap = static_cast<int>(kWidestGap * (1 + kDescentPerAscent) * line.Ascent());
  std::vector<Stretch> stretches;
  // A list item's mark is read with the item's text: alone, the recogniser reads a bullet as a stop, and a stretch of
  // marks alone at the start of a line is left out as a speck.
  const auto leads_list_item = [&] {
    return stretches.size() == 1 && stretches.front().blobs.size() == 1 &&
           StandsAsListMark(*stretches.front().blobs.front(), line);
  };
  for (const Blob* blob : blobs) {
    if (stretches.empty() || (blob->box.left - stretches.back().box.right > widest_gap && !leads_list_item()))
      stretches.emplace_back();
    stretches.back().blobs.push_back(blob);
    stretches.back().box = Union(stretches.back().box, blob->box);
  }
  if (line.drop_capital && !stretches.empty()) stretches.front().initial = true;
  return stretches;
}

namespace {

// The ink of a stretch drawn into a picture that shows the page's rows from `frame.top` on.
LineImage DrawStretch(const TextLine& line, const Stretch& stretch, Rendering rendering, const GraySource& gray,
                      const RECT& frame, int grid_left, const RECT& initial) {
  LineImage image(Width(frame), Height(frame));
  image.left = frame.left;
  image.grid_left = grid_left;
  DrawInk(stretch.blobs, frame.top, 0, rendering == Rendering::kHeavier ? 1 : 0, image);
  if (stretch.initial) DrawInitial(*line.drop_capital, initial, frame.top, image);
  if (!gray.image && gray.enlargement > 1) image = Smoothed(image, kSmoothingPerScannedPixel * gray.enlargement);
  // The rescaling engine draws the gray edges; the others keep their own ink, so that the engines still read the line
  // in different ways, and the gray edges of a coarse scan of old print read worse in them ("u" for a worn "n").
  if (gray.image) {
    DrawFromGray(stretch.blobs, gray, frame.top, line.x_height ? line.x_height : line.size,
                 rendering == Rendering::kRescaled ? GrayDrawing::kEdges : GrayDrawing::kLostStrokes,
                 CommasOf(line, stretch.blobs), image);
  }
  return image;
}

// A line that curls toward the gutter of a bound book, photographed or scanned open, rises or sinks at its end. Shown
// as it lies, its first letters stand higher or lower in the picture than the rest, and the recogniser, which tells a
// small letter from its capital by where it stands against the others, read "not" as "Not" and "Software" as
// "software". Where the baseline under the stretch moves by this share of the x-height or more, each column of the
// picture is shifted so that the baseline runs level.
constexpr double kLeastBendPerXHeight = 0.2;
constexpr int kLeastBend = 2;  // pixels

// How far the baseline under each page column of a stretch lies below (positive) or above its level at the middle.
struct Bend {
  int level = 0;
  int left = 0;
  std::vector<int> drops;  // from page column `left` on

  int DropAt(int x) const { return drops[std::clamp(x - left, 0, static_cast<int>(drops.size()) - 1)]; }
};

// The letters of the spine nearest column x.
constexpr size_t kLettersOfACourse = 7;
// Feet further from the line's baseline than this share of the x-height are those of descenders and commas.
constexpr double kFarthestFootPerXHeight = 0.25;
constexpr size_t kFewestFeet = 3;

// The baseline under column x, as a straight line fitted to the feet of the letters nearest it: where the line bends,
// it follows the bend past the last of them to the line's ends, where the baseline of the nearest letters stands still.
double CourseAt(const TextLine& line, int x, int x_height) {
  const size_t count = std::min(kLettersOfACourse, line.spine.size());
  const auto next = std::ranges::lower_bound(line.spine, x, {}, &RECT::left) - line.spine.begin();
  const auto first = std::clamp<std::ptrdiff_t>(next - static_cast<std::ptrdiff_t>(count / 2), 0,
                                                static_cast<std::ptrdiff_t>(line.spine.size() - count));
  const int baseline = line.BaselineAt(x);
  const double farthest = kFarthestFootPerXHeight * x_height;
  double n = 0, sum_x = 0, sum_y = 0, sum_xx = 0, sum_xy = 0;
  for (const RECT& letter : std::span(line.spine).subspan(static_cast<size_t>(first), count)) {
    if (std::abs(letter.bottom - baseline) > farthest) continue;
    const double column = Center(letter).x - x, foot = letter.bottom;
    n += 1, sum_x += column, sum_y += foot, sum_xx += column * column, sum_xy += column * foot;
  }
  const double spread = n * sum_xx - sum_x * sum_x;
  if (n < kFewestFeet || spread <= 0) return baseline;
  const double slope = (n * sum_xy - sum_x * sum_y) / spread;
  return (sum_y - slope * sum_x) / n;
}

// The bend is measured on the letters of the spine within the columns of the stretch's picture, and levelled to the
// baseline at their middle.
std::optional<Bend> BendOf(const TextLine& line, const Stretch& stretch) {
  if (stretch.own_height || stretch.initial || stretch.blobs.empty() || line.spine.size() < kLettersOfACourse)
    return std::nullopt;
  const RECT columns = Inflate(stretch.box, kSideBorder, 0);
  const int x_height = line.x_height ? line.x_height : line.size;
  const int least = std::max(kLeastBend, static_cast<int>(std::lround(kLeastBendPerXHeight * x_height)));
  const auto course = [&](int x) { return static_cast<int>(std::lround(CourseAt(line, x, x_height))); };
  const int level = course(Center(columns).x);
  int highest = level, lowest = level;
  for (const RECT& letter : line.spine) {
    if (Center(letter).x < columns.left || Center(letter).x >= columns.right) continue;
    const int baseline = course(Center(letter).x);
    highest = std::min(highest, baseline), lowest = std::max(lowest, baseline);
  }
  if (lowest - highest < least) return std::nullopt;
  Bend bend{level, columns.left, {}};
  bend.drops.reserve(static_cast<size_t>(Width(columns)));
  for (int x = columns.left; x < columns.right; ++x) bend.drops.push_back(course(x) - level);
  return bend;
}

// The stretch's box as its ink stands once each column is shifted to the level.
RECT LevelledBox(const Stretch& stretch, const Bend& bend) {
  RECT box{};
  for (const Blob* blob : stretch.blobs) {
    const int drop = bend.DropAt(Center(blob->box).x);
    box = Union(box, {blob->box.left, blob->box.top - drop, blob->box.right, blob->box.bottom - drop});
  }
  return box;
}

// The picture of a bent stretch, its columns shifted so that its baseline runs level, framed as a level line is.
LineImage LevelledPicture(const TextLine& line, const Stretch& stretch, const Bend& bend, Rendering rendering,
                          const GraySource& gray) {
  Stretch levelled = stretch;
  levelled.box = LevelledBox(stretch, bend);
  const auto [frame, grid_left] = FramingOf(line, levelled, RECT{}, bend.level);
  // Every column's rows, shifted, lie within the rows drawn.
  const auto [least_drop, most_drop] = std::ranges::minmax(bend.drops);
  const RECT drawn{frame.left, frame.top + std::min(least_drop, 0), frame.right, frame.bottom + std::max(most_drop, 0)};
  const LineImage bent = DrawStretch(line, stretch, rendering, gray, drawn, grid_left, RECT{});
  LineImage image(Width(frame), Height(frame));
  image.left = frame.left;
  image.grid_left = grid_left;
  image.bilevel = bent.bilevel;
  for (int x = 0; x < image.width; ++x) {
    const int from = frame.top + bend.DropAt(frame.left + x) - drawn.top;
    for (int y = 0; y < image.height; ++y) image.Row(y)[x] = bent.Row(from + y)[x];
  }
  return image;
}

}  // namespace

std::vector<RECT> FramesOf(const TextLine& line) {
  std::vector<RECT> frames;
  for (const Stretch& stretch : StretchesOf(line))
    frames.push_back(FramingOf(line, stretch, stretch.initial ? PlaceOfInitial(line) : RECT{}).frame);
  return frames;
}

LineImage RenderLine(const TextLine& line, const Stretch& stretch, Rendering rendering, const GraySource& gray) {
  std::optional<LineImage> image;
  // Only the lines of a page photographed or scanned in gray or colour are levelled: at a fax's resolution the
  // baseline of small print steps by a whole row of the fax from letter to letter, and levelled, its letters broke
  // ("neced" for "need"). A piece shown in the frames of its whole line, as on a bilevel scan enlarged for reading,
  // shows the pixels of those plain frames.
  std::optional<Bend> bend;
  if (gray.levels_bends && !gray.bilevel_scan && line.frames.empty()) bend = BendOf(line, stretch);
  if (bend) {
    image = LevelledPicture(line, stretch, *bend, rendering, gray);
  } else {
    const RECT initial = stretch.initial ? PlaceOfInitial(line) : RECT{};
    const auto [frame, grid_left] = FramingOf(line, stretch, initial);
    image = DrawStretch(line, stretch, rendering, gray, frame, grid_left, initial);
  }
  if (rendering != Rendering::kRescaled) return std::move(*image);
  return Resampled(*image, kRescaledWidth, kRescaledHeight);
}

}  // namespace velmora::reader

#include "imaging/lines/streaks.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "geometry/connected_piece.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "image/kernels/bit_rects.h"

namespace velmora {
namespace {

constexpr int kLeastInches = 1;    // shorter lines are the stems of large letters as often as not
constexpr int kBandsPerInch = 3;   // a band holds about one line of print
constexpr int kCloseParts = 25;    // print within a 25th of an inch of the line stands against it
constexpr int kWaver = 6;          // pixels that a streak may stray from the straight line fitted to it
constexpr int kEdgeParts = 150;    // a 150th of an inch beside the line may be its own ragged edge
constexpr int kSolidShare = 85;    // percent of a band's rows: a column inked over more is the line's own
constexpr int kPrintedShare = 50;  // percent of the bands with print against both sides
constexpr int kDustParts = 20;     // of an inch: marks lower than this are dust, not letters

bool IsInk(const CImage& image, int x, int y) { return (image.Row(y)[x >> 3] & (0x80 >> (x & 7))) != 0; }

bool IsSolid(int inked, int rows) { return inked * 100 >= kSolidShare * rows; }

// The columns of the band that the line itself inks from top to bottom, near where the fit puts it; empty where the
// line breaks off in the band.
std::optional<std::pair<int, int>> LineColumns(const CImage& image, int x, int half_width, int top, int bottom) {
  const int from = std::max(0, x - half_width - kWaver), to = std::min(image.Width(), x + half_width + kWaver + 1);
  std::optional<std::pair<int, int>> columns;
  for (int column = from; column < to; ++column) {
    int inked = 0;
    for (int y = top; y < bottom; ++y) inked += IsInk(image, column, y);
    if (!IsSolid(inked, bottom - top)) continue;
    if (!columns) columns = {column, column};
    columns->second = column;
  }
  return columns;
}

// The pixels of the strip that are dust: blots that fit, with white all round them, in a square lower than a letter. A
// scan of a gray page sprinkles them on both sides of any line, a table's rules as much as a streak.
std::vector<bool> DustIn(const CImage& image, const RECT& strip) {
  const int dust = std::max(1, image.GetResolution().cy / kDustParts);
  const RECT around = Intersection(Inflate(strip, dust, dust), image.Bounds());
  const int width = Width(around);
  std::vector<bool> seen(static_cast<size_t>(width) * Height(around)), in_dust(seen.size());
  const auto at = [&](int x, int y) { return static_cast<size_t>(y - around.top) * width + (x - around.left); };
  std::vector<POINT> blot, pending;
  for (int y = strip.top; y < strip.bottom; ++y) {
    for (int x = strip.left; x < strip.right; ++x) {
      if (seen[at(x, y)] || !IsInk(image, x, y)) continue;
      seen[at(x, y)] = true;
      const auto take = [&](int nx, int ny) {
        if (nx < around.left || nx >= around.right || ny < around.top || ny >= around.bottom) return false;
        if (seen[at(nx, ny)] || !IsInk(image, nx, ny)) return false;
        seen[at(nx, ny)] = true;
        return true;
      };
      const RECT box = GatherConnectedPiece({x, y}, take, blot, pending);
      const bool enclosed =
          box.left > around.left && box.top > around.top && box.right < around.right && box.bottom < around.bottom;
      if (enclosed && Width(box) < dust && Height(box) < dust) {
        for (const POINT& p : blot) in_dust[at(p.x, p.y)] = true;
      }
    }
  }
  std::vector<bool> mask(static_cast<size_t>(Width(strip)) * Height(strip));
  for (int y = strip.top; y < strip.bottom; ++y) {
    for (int x = strip.left; x < strip.right; ++x)
      mask[static_cast<size_t>(y - strip.top) * Width(strip) + (x - strip.left)] = in_dust[at(x, y)];
  }
  return mask;
}

int EdgeWidth(const CImage& image) { return std::max(1, image.GetResolution().cx / kEdgeParts); }

// Whether print stands in the strip over some of its rows, and not over nearly all of them: a second rule beside the
// line inks every row. A row inked from side to side is a rule that meets or crosses the line, as in a table's grid,
// and the rows within its ragged edge, which a scan inks over part of the strip, are that rule's too. Dust is no
// print.
bool HoldsPrint(const CImage& image, const RECT& strip) {
  const RECT inside = Intersection(strip, image.Bounds());
  if (IsEmpty(inside)) return false;
  const std::vector<bool> dust = DustIn(image, inside);
  std::vector<bool> crossed(Height(inside));
  for (int y = inside.top; y < inside.bottom; ++y) {
    const uint32_t ink = CountBitsInRect(image.Row(0), image.Stride(), inside.left, y, Width(inside), 1);
    crossed[y - inside.top] = ink == static_cast<uint32_t>(Width(inside));
  }
  const int edge = EdgeWidth(image);
  const auto near_crossing = [&](int row) {
    for (int near = std::max(0, row - edge); near <= std::min(Height(inside) - 1, row + edge); ++near) {
      if (crossed[near]) return true;
    }
    return false;
  };
  int inked = 0;
  for (int y = inside.top; y < inside.bottom; ++y) {
    if (near_crossing(y - inside.top)) continue;
    int print = 0;
    for (int x = inside.left; x < inside.right; ++x) {
      print += IsInk(image, x, y) && !dust[static_cast<size_t>(y - inside.top) * Width(inside) + (x - inside.left)];
    }
    inked += print > 0;
  }
  return inked > 0 && !IsSolid(inked, Height(inside));
}

// Calls `visit(top, bottom, x)` for each band of rows down the line, with `x` where the fit puts the line in the
// band's middle row. False when the line is too short to be a streak.
template <typename Visit>
bool ForEachBand(const CImage& image, const RECLINE& line, Visit visit) {
  const SIZE inch = image.GetResolution();
  const int band = std::max(1, inch.cy / kBandsPerInch);
  const int top = std::max(0, std::min(line.y1, line.y2));
  const int bottom = std::min(image.Height(), std::max(line.y1, line.y2)), height = bottom - top;
  const int x_top = line.y1 <= line.y2 ? line.x1 : line.x2, x_bottom = line.y1 <= line.y2 ? line.x2 : line.x1;
  if (height < kLeastInches * inch.cy) return false;
  for (int y = top; y < bottom; y += band) {
    const int end = std::min(y + band, bottom), middle = (y + end) / 2;
    visit(y, end, x_top + static_cast<int>(int64_t{x_bottom - x_top} * (middle - top) / height));
  }
  return true;
}

}  // namespace

bool IsStreakThroughPrint(const CImage& image, const RECLINE& line) {
  if (image.GetBitsPerPixel() != 1) return false;
  const int reach = std::max(1, image.GetResolution().cx / kCloseParts), edge = EdgeWidth(image);
  int bands = 0, printed = 0;
  const bool long_enough = ForEachBand(image, line, [&](int top, int bottom, int x) {
    ++bands;
    const std::optional<std::pair<int, int>> columns = LineColumns(image, x, line.width / 2, top, bottom);
    if (!columns) return;
    const RECT left{columns->first - edge - reach, top, columns->first - edge, bottom};
    const RECT right{columns->second + 1 + edge, top, columns->second + 1 + edge + reach, bottom};
    printed += HoldsPrint(image, left) && HoldsPrint(image, right);
  });
  return long_enough && bands > 0 && printed * 100 >= kPrintedShare * bands;
}

std::vector<RECT> StreakCourse(const CImage& image, const RECLINE& line) {
  std::vector<RECT> strips;
  if (image.GetBitsPerPixel() != 1) return strips;
  const int half_width = line.width / 2, edge = EdgeWidth(image);
  ForEachBand(image, line, [&](int top, int bottom, int x) {
    const std::optional<std::pair<int, int>> columns = LineColumns(image, x, half_width, top, bottom);
    const auto [left, right] = columns.value_or(std::pair{x - half_width, x + half_width});
    strips.push_back({left - edge, top, right + 1 + edge, bottom});
  });
  return strips;
}

}  // namespace velmora

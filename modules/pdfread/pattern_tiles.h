// How many tiles of a tiling pattern a device is asked to draw.
#pragma once

#include <cstdint>
#include <vector>

namespace velmora::pdfread {

// Whether a tiling pattern spans more tiles, columns x0 to x1 and rows y0 to y1, than the page has pixels. Not one of
// them could be seen, and where a device does not tile a pattern itself Poppler draws each tile in turn: a pattern a
// thousandth of a point wide held a page for hours.
inline bool MoreTilesThanPixels(int x0, int y0, int x1, int y1, double page_pixels) {
  return (static_cast<double>(x1) - x0) * (static_cast<double>(y1) - y0) > page_pixels;
}

// Where Poppler draws the tiles of a pattern one by one, a pattern inside its tile is drawn once for each of them, and
// patterns nested a few deep multiply into more tiles than any page has: 3 KB of them held a page to its time-out. The
// tiles of patterns drawn inside such tiles are counted, and those patterns are left out beyond what a page needs.
// Nesting is told by the depth of the saved graphics states, which each tile drawn adds to.
class TileNesting {
 public:
  static constexpr int64_t kMostNestedTiles = int64_t{1} << 14;

  // Whether a pattern of `tiles` tiles, filled at state depth `depth`, is to be left out.
  bool LeaveOut(int depth, double tiles) {
    while (!tiled_at_.empty() && tiled_at_.back() >= depth) tiled_at_.pop_back();
    if (tiled_at_.empty()) return false;
    nested_tiles_ += tiles;
    return nested_tiles_ > kMostNestedTiles;
  }
  // The pattern filled at `depth` has its tiles drawn one by one.
  void TiledOneByOne(int depth) { tiled_at_.push_back(depth); }

 private:
  std::vector<int> tiled_at_;
  double nested_tiles_ = 0;
};

}  // namespace velmora::pdfread

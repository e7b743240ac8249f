// The state of one shape-based script detection, which every glyph test reads and writes.
#pragma once

#include <velmora/languages.h>

#include <array>
#include <span>
#include <string>
#include <vector>

#include "image/contour/chain_code.h"
#include "imaging/script/shape_pass.h"

namespace velmora {

class CImage;

// The longest outline that a glyph may have, in moves, and the room for its closing code.
inline constexpr int kLongestChain = 2056;
inline constexpr int kLongestTracedChain = 2054;
inline constexpr int kShortestTracedChain = 4;
inline constexpr int kMostSegments = 63;
inline constexpr int kMostRuns = 255;
inline constexpr int kOrientations = 4;

// Sides of a glyph outline. The values are those of the segment records: 4 + the chain code.
enum SegmentDirection : int { kSegUp = 4, kSegRight = 5, kSegDown = 6, kSegLeft = 7 };

// One straight side of a glyph outline: its ends, and its extreme points on either side of the direction of travel.
struct Segment {
  int sx = 0, sy = 0, ex = 0, ey = 0;
  int ax = 0, ay = 0, bx = 0, by = 0;
  int direction = kSegUp;
};

// A length with the integer fractions that the tests compare against.
struct SizeBlock {
  int full = 0, half = 0, third = 0, quarter = 0, fifth = 0, sixth = 0, eighth = 0, tenth = 0;
  static SizeBlock Of(int size) {
    return {size, size / 2, size / 3, size / 4, size / 5, size / 6, size / 8, size / 10};
  }
};

using PerOrientation = std::array<int, kOrientations>;

// The counters that the glyph tests vote into, one per orientation of the page.
struct VoteBlock {
  PerOrientation latin_cyrillic{}, cyrillic{}, greek{}, strong_greek{};
  PerOrientation form2{}, form3{}, form_b{};
  PerOrientation paired_boxes{};
  PerOrientation japanese{}, japanese_box{}, japanese_b{}, japanese_c{};
  PerOrientation chinese{}, strong_chinese{};
  PerOrientation hooks{};
  PerOrientation arabic{}, arabic_loops{}, contour{};
  PerOrientation hebrew{}, hebrew_a{}, hebrew_b{}, hebrew_c{}, hebrew_d{};
  PerOrientation upright{};
  int cross_shapes = 0;
  // Maxima over the orientations, filled before the decision.
  int latin_cyrillic_max = 0, paired_box_max = 0, japanese_max = 0, japanese_box_total = 0, japanese_b_total = 0;
  int japanese_c_max = 0, chinese_max = 0, arabic_total = 0, hebrew_max = 0, cyrillic_max = 0, greek_max = 0;
  int upright_max = 0;
};

// Heights of the glyphs that matched Cyrillic forms, per orientation.
using SizeHistogram = std::array<int, 256>;

// A glyph box waiting for its partner in a Korean syllable.
struct PendingGlyph {
  RECT box{};
  int orientation = 0;
  int height = 0;
};

// A coordinate and the number of small components whose edge lies within 20 pixels of it.
struct EdgeCount {
  int coordinate = 0;
  int count = 0;
};

// The sides of glyph boxes whose edges are clustered, and the clusters kept for each.
enum BoxSide : int { kSideBottom, kSideLeft, kSideTop, kSideRight, kBoxSides };
inline constexpr int kEdgeClustersPerSide = 12;

// Box edges that lie close together: their first position (-1 while empty) and how many there are.
struct EdgeCluster {
  int position = -1;
  int count = 0;
};
using SideClusters = std::array<EdgeCluster, kEdgeClustersPerSide>;

// Components that follow each other closely, as a row or as touching neighbours.
struct ComponentGroup {
  RECT box{};
  int big = 0, small = 0;
};

// A group of outlines that touch.
struct EmbracedObject {
  RECT box{};
  int members = 0;
};

// An element of a text line or column: a box, perhaps merged from several.
struct LineElement {
  RECT box{};
  int parts = 0;
  int previous = -1, next = -1;
  int height = 0;
  int value = 0;
};

// The glyphs of one horizontal text line, linked in reading order; element 0 is the line itself.
struct LineBuilder {
  int origin_x = 0;
  int width = 0, height = 0;
  std::vector<LineElement> elements;
  int head = 0, last = 0;
  std::vector<int> heights, widths;
  double height_sum = 0, width_sum = 0, value_sum = 0;
  std::vector<int> buckets;  // the first element of each 128-pixel stripe, -1 for none
  double slope = 0;

  int NextId() const { return static_cast<int>(elements.size()); }
  int Boxes() const { return NextId() - 1; }
};

// A column of glyphs: element 0 is the column, its height the sum of its members' heights.
struct Column {
  std::vector<LineElement> elements;
};

// The vertical text lines of a zone, linked left to right; node 0 is the sentinel whose `previous` is the last.
struct LineSet {
  struct Node {
    Column column;
    int previous = -1, next = -1;
  };
  double height_sum = 0;
  std::vector<Node> nodes;
  int head = -1;
  std::vector<int> buckets;  // per 128-pixel stripe of the page width
};

struct CLangShapeDetector {
  CLangShapeDetector(const LANG_ENA candidates, int script_mask);

  // ---- Context
  std::array<int, LANG_SIZE> candidates{};
  int script_mask = 0;
  RECT zone_box{};

  // ---- The current glyph
  std::string raw_string, dir_string;  // letters u r d l
  std::array<Segment, kMostSegments + 1> raw_segments{}, segments{};
  int segment_count = 0;
  std::vector<ChainCode> chain;  // image orientation, closed by a repeat of its first code
  POINT chain_start{};
  int chain_length = 0;
  std::vector<ChainCode> rotated_chain;  // the current orientation, closed likewise
  POINT rotated_start{};
  RECT image_box{}, box{};  // the glyph in image coordinates and in the current orientation
  SizeBlock image_h, image_w, h, w;
  double aspect = 0;
  int run_count = 0;

  // ---- The page image
  const CImage* image = nullptr;
  int page_width = 0, page_height = 0;
  int dpi_x = 0, dpi_y = 0;
  int px50x = 0, px100x = 0, px100y = 0, px20x = 0, px20y = 0, px30x = 0, px30y = 0;

  // ---- Pending boxes
  std::array<std::vector<RECT>, kOrientations> orientation_boxes;
  std::vector<PendingGlyph> lead, follow_j, follow_f2, follow_f3;

  // ---- Votes and page statistics, cleared by every pass
  VoteBlock votes;
  std::array<int, 64> run_lengths{};
  std::array<int, 256> segment_counts{};
  SizeHistogram heights{}, widths{};
  std::array<int, 5> aspect_classes{};
  std::array<SizeHistogram, kOrientations> cyrillic_heights_a{}, cyrillic_heights_b{};
  int components = 0, wide_complex = 0, tall_complex = 0, tiny = 0;
  int segment_total = 0, run_total = 0, traced = 0;
  int complex_glyphs = 0, square_complex_glyphs = 0;
  int japanese_tally = 0;

  // ---- Layout groups
  std::vector<LineBuilder> lines;
  LineSet columns;
  std::vector<LineCandidate> selected_lines;
  std::vector<EdgeCount> top_edges, left_edges;
  std::array<SideClusters, kBoxSides> edge_clusters{};
  std::array<std::vector<ComponentGroup>, 2> groups;  // 0 touch groups, 1 row groups
  RECT previous_component{};
  bool has_previous_component = false;

  bool IsCandidate(LANGUAGES language) const { return candidates[language] != 0; }
  bool HasScript(SCRIPT_GROUP group) const { return (script_mask & group) != 0; }
  // Row y of the page image, 1 bit per pixel, black set.
  const uint8_t* Row(int y) const;
  // The chain of the current orientation.
  std::span<const ChainCode> Chain() const { return {rotated_chain.data(), static_cast<size_t>(chain_length)}; }
};

// Walks the outline of the current orientation from its start; each walk goes on from where the last one stopped.
class ChainWalker {
 public:
  explicit ChainWalker(const CLangShapeDetector& detector) : chain_(detector.Chain()), point_(detector.rotated_start) {}

  // Moves until `arrived(point)` holds or the chain is used up, handing each move to `step`. False when it ran out.
  template <class Arrived, class Step>
  bool WalkUntil(Arrived arrived, Step step) {
    while (!arrived(point_)) {
      if (index_ >= std::ssize(chain_)) return false;
      const ChainCode code = chain_[index_++];
      point_ = Moved(point_, code);
      step(code);
    }
    return true;
  }
  template <class Arrived>
  bool WalkUntil(Arrived arrived) {
    return WalkUntil(arrived, [](ChainCode) {});
  }
  bool WalkTo(POINT target) {
    return WalkUntil([&](POINT point) { return point.x == target.x && point.y == target.y; });
  }
  bool WalkToRow(int y) {
    return WalkUntil([&](POINT point) { return point.y == y; });
  }
  // Moves up to, not over, the next move of `code`.
  bool WalkBefore(ChainCode code) {
    while (index_ < std::ssize(chain_) && chain_[index_] != code) point_ = Moved(point_, chain_[index_++]);
    return index_ < std::ssize(chain_);
  }

  POINT Point() const { return point_; }
  int Index() const { return static_cast<int>(index_); }
  int Remaining() const { return static_cast<int>(std::ssize(chain_) - index_); }
  bool Ended() const { return index_ >= std::ssize(chain_); }
  ChainCode Peek(int ahead = 0) const { return chain_[index_ + ahead]; }
  void Step() { point_ = Moved(point_, chain_[index_++]); }

 private:
  std::span<const ChainCode> chain_;
  POINT point_;
  ptrdiff_t index_ = 0;
};

// Helpers shared by the glyph tests.
bool StringAt(const std::string& text, size_t position, std::string_view pattern);

// The index of the first largest value; 0 for none.
int ArgMaxIndex(std::span<const int> values);
// 0, 1 or 2: the kind of size distribution that the components show, with its main and second peak.
int ClassifySizeHistogram(const CLangShapeDetector& detector, std::span<const int> histogram, int* main_peak,
                          int* second_peak);

}  // namespace velmora

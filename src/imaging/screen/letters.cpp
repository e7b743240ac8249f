// Thin frames, which are no foreground, and large letters, whose flat inside is.
#include <algorithm>
#include <map>

#include "imaging/screen/component_tree.h"
#include "imaging/screen/screen_image.h"

namespace velmora::screen {
namespace {

constexpr SIZE kLargestLetter = {200, 180};
constexpr SIZE kSmallestLetter = {5, 9};
constexpr unsigned kFewestLetterPixels = 64;
constexpr int kWidestBarLetter = 15;
constexpr size_t kMostLetterParts = 4;
constexpr SIZE kSmallestRaggedLetter = {50, 20};
constexpr int kMostWiggles = 60;

// The moves of a closed outline that are taken back within a few steps.
int CountWiggles(std::span<const ChainCode> contour) {
  constexpr size_t kWindow = 5;
  if (contour.size() < kWindow) return 0;
  int wiggles = 0;
  for (size_t first = 0; first <= contour.size(); ++first) {
    const auto moves = [&](ChainCode code) {
      int count = 0;
      // The modulo carries the window over the seam of the closed outline. A notch of Up, Right,
      // Down in a straight run lies whole in three successive windows, and so adds 3.
      for (size_t i = first; i < first + kWindow; ++i) count += contour[i % contour.size()] == code;
      return count;
    };
    wiggles += std::min(moves(ChainCode::Up), moves(ChainCode::Down)) +
               std::min(moves(ChainCode::Right), moves(ChainCode::Left));
  }
  return wiggles;
}

class StructureSearch {
 public:
  explicit StructureSearch(CScreenImage& screen)
      : screen_(screen), tree_(screen.MapLabels([&](Label label) {
          // The clamp keeps a labelled black pixel apart from 0, which stands for no region.
          // Regions of equal luma share a value, so one node can span several of them.
          return static_cast<uint8_t>(IsLabelled(label) ? std::clamp(screen.RegionLuma(label), 1, 254) : 0);
        })) {}

  void FindFrames() {
    for (const ScreenComponent& node : tree_.Nodes()) {
      if (IsFrame(node)) screen_.frames.push_back({tree_.FullBox(node), tree_.FullBox(*node.children.front())});
    }
  }

  // Areas over the letter size are searched further, those under it are dropped with all they
  // enclose. A hole whose parts could form a letter ends the descent, whether or not it passes
  // IsSolidLetter. When KeepLetterParts refuses a hole, the walk goes on through the children it
  // has left there.
  void FindLetters() {
    tree_.Walk(nullptr, [this](ScreenComponent& node) {
      if (Width(node.box) > kLargestLetter.cx || Height(node.box) > kLargestLetter.cy) return true;
      if (Width(node.box) < kSmallestLetter.cx || Height(node.box) < kSmallestLetter.cy) return false;
      if (node.count < kFewestLetterPixels) return false;
      if (!node.IsHole() || !KeepLetterParts(node)) return true;
      if (IsSolidLetter(node)) screen_.letters.push_back({tree_.FullBox(node), BackgroundOf(node)});
      return false;
    });
  }

 private:
  struct ColorMatch {
    int same = 0;
    int other = 0;
  };

  // Judges the node by its first pixel alone. The result 0 means no region, and ColorOfNode then
  // takes entry 0 of the regions, so all such nodes count as one colour.
  Label StartRegion(const ScreenComponent& node) const {
    const Label label = screen_.labels.At(node.start);
    return IsLabelled(label) ? label : 0;
  }
  Color ColorOfNode(const ScreenComponent* node) const { return screen_.regions[StartRegion(*node)]; }

  // Climbs to the nearest enclosing node that starts in a region, and stops at the root, the one
  // node without a parent. The result is 0 if there is none.
  Label BackgroundOf(const ScreenComponent& letter) const {
    for (const ScreenComponent* node = letter.parent; node->parent; node = node->parent) {
      if (const Label region = StartRegion(*node)) return region;
    }
    return 0;
  }

  // A frame is an area without a region that holds exactly one hole, which in turn holds exactly
  // one area, each of the three filling its box. For a box of 100 by 50, it must have fewer than 6
  // * 150 = 900 pixels of its own. FindFrames relies on the single child when it takes the inner
  // box.
  bool IsFrame(const ScreenComponent& node) const {
    constexpr int kThickestFrame = 3;
    const bool thin = node.count < 2u * kThickestFrame * (Width(node.box) + Height(node.box));
    if (node.IsHole() || StartRegion(node) != 0 || !thin || !node.FillsBox() || node.children.size() != 1) return false;
    const ScreenComponent& hole = *node.children.front();
    return hole.FillsBox() && hole.children.size() == 1 && hole.children.front()->FillsBox();
  }

  // Counts the outline's steps that end within about two pixels of each side. At a width of 100,
  // 85 steps along the top and 90 along the bottom fail, as their sum must exceed 180; 90 and 95
  // pass if the left and right sides are followed as well. For a bar, one long side is enough if
  // the width is over four times the height.
  bool IsBoxOrBar(ScreenComponent& node) {
    constexpr int kNear = 2;
    constexpr double kMostOfSide = 0.8, kMostOfBothSides = 1.8;
    if (node.FillsBox()) return true;
    const RECT& box = node.box;
    int left = 0, right = 0, top = 0, bottom = 0;
    POINT corner = node.start;
    for (const ChainCode code : tree_.Contour(node)) {
      corner = Moved(corner, code);
      corner.x<box.left + kNear ? ++left : right += corner.x> box.right - kNear;
      corner.y<box.top + kNear ? ++top : bottom += corner.y> box.bottom - kNear;
    }
    const int width = Width(box), height = Height(box);
    const bool is_box = std::min(top, bottom) > kMostOfSide * width && top + bottom > kMostOfBothSides * width &&
                        std::min(left, right) > kMostOfSide * height;
    return is_box || (std::max(top, bottom) > kMostOfSide * width && 4 * height < width);
  }

  // Leaves a hole the children of its main colour, and tells whether these may make up a letter.
  bool KeepLetterParts(ScreenComponent& hole) {
    std::map<Color, int64_t> areas;
    for (const ScreenComponent* child : hole.children) areas[ColorOfNode(child)] += child->count;
    // Without children there would be no largest entry to read below.
    if (areas.empty()) return false;
    const auto main = std::ranges::max_element(areas, {}, [](const auto& entry) { return entry.second; });
    std::erase_if(hole.children, [&](const ScreenComponent* child) { return ColorOfNode(child) != main->first; });
    // The main colour needs more than two thirds of the hole: over 200 pixels of 300. The other
    // children are gone by now, even if the answer is no.
    if (main->second <= 2 * int64_t{hole.count} / 3) return false;
    // Narrow holes are exempt, since a letter that is a plain upright stroke fills its box too.
    if (Width(hole.box) > kWidestBarLetter && IsBoxOrBar(hole)) return false;
    // Sorting by size first makes the cut below keep the largest parts.
    std::ranges::stable_sort(hole.children, std::greater(), [](const ScreenComponent* child) { return child->count; });
    hole.children.resize(std::min(hole.children.size(), kMostLetterParts));
    return true;
  }

  // Counts the labelled pixels inside the part's outline by whether they have its colour.
  void MatchInside(ScreenComponent& part, ColorMatch& match) {
    std::vector<std::pair<int, int>> edges;  // row and column
    POINT corner = part.start;
    for (const ChainCode code : tree_.Contour(part)) {
      const POINT next = Moved(corner, code);
      // Each vertical step crosses one pixel row, and the smaller y names that row.
      if (IsVertical(code)) edges.emplace_back(std::min(corner.y, next.y), corner.x);
      corner = next;
    }
    std::ranges::sort(edges);
    // A closed outline crosses a row an even number of times, so sorted edges pair up as the start
    // and end of a run. A lone pixel in row 2, column 4 gives (2, 4) and (2, 5), which covers x =
    // 4. Holes in the part are covered too, so their pixels are compared as well.
    for (size_t i = 0; i + 1 < edges.size(); i += 2) {
      const int y = edges[i].first;
      for (int x = edges[i].second; x < edges[i + 1].second; ++x) {
        if (!IsLabelled(screen_.labels[y][x])) continue;
        ++(ColorsClose(screen_.Pixel(x, y), ColorOfNode(&part)) ? match.same : match.other);
      }
    }
  }

  // A letter is of one colour and has a calm outline; a patch of background with small text on it has neither.
  bool IsSolidLetter(ScreenComponent& letter) {
    ColorMatch match;
    size_t outer_length = 0, inner_length = 0;
    int wiggles = 0;
    for (ScreenComponent* part : letter.children) {
      MatchInside(*part, match);
      outer_length += tree_.Contour(*part).size();
      // The contour is read directly here, which works because the call to Contour just above has
      // filled it.
      wiggles += CountWiggles(part->contour);
      for (ScreenComponent* counter : part->children) {
        inner_length += tree_.Contour(*counter).size();
        wiggles += CountWiggles(counter->contour);
      }
    }
    const bool small = Width(letter.box) < kSmallestRaggedLetter.cx && Height(letter.box) < kSmallestRaggedLetter.cy;
    // With 100 pixels of other colours, more than 150 must match. If no outline could be traced,
    // both counts are 0 and the letter is refused. Wiggles matter just for boxes below both small
    // limits, where small text would make the outline restless.
    return match.same > 3 * match.other / 2 && inner_length <= outer_length && !(small && wiggles > kMostWiggles);
  }

  CScreenImage& screen_;
  ComponentTree tree_;
};

}  // namespace

void FindFramesAndLetters(CScreenImage& screen) {
  StructureSearch search(screen);
  // Frames come first: the search for letters removes children from the shared tree, and IsFrame
  // depends on their number.
  search.FindFrames();
  search.FindLetters();
}

}  // namespace velmora::screen

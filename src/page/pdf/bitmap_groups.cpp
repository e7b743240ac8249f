/*
 * Sorts the bitmaps of a PDF page into a background group and numbered figures. Bitmaps that look
 * like background are joined first, then touching bitmaps are united, so whatever touches the
 * background falls into it. Last, small groups made only of glyph-sized images are moved to the
 * background, which can be judged only once the groups are complete. The result refers to the
 * bitmaps of the PDF information, which must therefore outlive it.
 */
#include "page/pdf/bitmap_groups.h"

#include <algorithm>
#include <numeric>

#include "geometry/rect.h"

namespace velmora {
namespace {

constexpr int kLettersOverBackground = 101;
constexpr int kPageSizeTolerance = 9;  // pixels
constexpr int kLargestGlyphImage = 75;
constexpr size_t kBitmapsOfSparsePage = 50;
constexpr size_t kGlyphsInSwarm = 40;
constexpr int kTouchingGap = 3;

bool IsGlyphSized(const PDBITMAP& bitmap) {
  return bitmap.size.cx <= kLargestGlyphImage && bitmap.size.cy <= kLargestGlyphImage;
}

// Hidden letters count as well as visible ones. A letter belongs to the box that holds its centre,
// so one that merely reaches over the edge is not counted.
int CountLettersIn(const RECT& box, const PDFINFO& info) {
  int count = 0;
  for (const PDF_GTLAYER layer : {PDF_GTLAYER::kHidden, PDF_GTLAYER::kVisible}) {
    for (const LETTER& letter : info.Layer(layer)) count += Contains(box, Center(Box(letter)));
  }
  return count;
}

// A single bitmap may differ from the page by up to 9 pixels each way: 2472 by 3500 still fits a
// page of 2480 by 3508. On a page with no text and more than 50 bitmaps, each glyph-sized one is
// background.
bool IsBackground(const PDBITMAP& bitmap, const PDFINFO& info) {
  const auto near = [](int64_t a, int64_t b) { return std::abs(a - b) <= kPageSizeTolerance; };
  const bool sparse = info.character_boxes.empty() && !info.HasPageText() && info.bitmaps.size() > kBitmapsOfSparsePage;
  const bool page_sized = near(bitmap.size.cx, info.image_size.cx) && near(bitmap.size.cy, info.image_size.cy);
  return (info.bitmaps.size() == 1 && page_sized) || (sparse && IsGlyphSized(bitmap)) ||
         CountLettersIn(bitmap.Box(), info) >= kLettersOverBackground;
}

// `upper` does not start below `lower`.
bool Touch(const RECT& upper, const RECT& lower) {
  // The order of the two is known only vertically, so left and right are tried both ways but only
  // one vertical gap is tested.
  const auto near = [](int a, int b) { return std::abs(a - b) <= kTouchingGap; };
  return IsOverlapRects(upper, lower) ||
         (HorizontalMatch(upper, lower) && (near(lower.right, upper.left) || near(upper.right, lower.left))) ||
         (VerticalMatch(upper, lower) && near(upper.bottom, lower.top));
}

// A union-find forest, one of whose trees may be the background.
class Groups {
 public:
  explicit Groups(size_t count) : parents_(count), ranks_(count) { std::iota(parents_.begin(), parents_.end(), 0); }

  void Unite(size_t a, size_t b) {
    a = Root(a);
    b = Root(b);
    if (a == b) return;
    if (ranks_[a] > ranks_[b]) std::swap(a, b);
    // The tree of lower rank goes under the other, which keeps the paths short; the rank grows
    // only when both were equal.
    parents_[a] = b;
    if (ranks_[a] == ranks_[b]) ++ranks_[b];
  }

  // Remembers a member, not the root, because a later Unite can put the background's tree under
  // another root.
  void AddToBackground(size_t node) {
    if (!background_) background_ = node;
    Unite(node, *background_);
  }

  // Roots are numbered from 1 in index order, and the background's root keeps 0. If 0 and 3 of
  // five bitmaps are united and 1 is background, the result is 2, 0, 1, 2, 3.
  std::vector<uint32_t> Numbers() {
    std::vector<uint32_t> numbers(parents_.size());
    uint32_t last = 0;
    for (size_t node = 0; node < numbers.size(); ++node) {
      if (Root(node) == node && !(background_ && Root(*background_) == node)) numbers[node] = ++last;
    }
    for (size_t node = 0; node < numbers.size(); ++node) numbers[node] = numbers[Root(node)];
    return numbers;
  }

 private:
  // Points each visited node straight at the root, so later searches are short.
  size_t Root(size_t node) { return parents_[node] == node ? node : parents_[node] = Root(parents_[node]); }

  std::vector<size_t> parents_;
  std::vector<int> ranks_;
  std::optional<size_t> background_;
};

void UniteNeighbours(std::span<const PDBITMAP> bitmaps, Groups& groups) {
  std::vector<std::pair<RECT, size_t>> boxes;
  // The size before the insertion is the bitmap's index, which stays with its box through the
  // sort.
  for (const PDBITMAP& bitmap : bitmaps) boxes.emplace_back(bitmap.Box(), boxes.size());
  std::ranges::sort(boxes);
  for (auto upper = boxes.begin(); upper != boxes.end(); ++upper) {
    // The sweep needs the boxes in order of their tops. With a bottom at 100 the reach is 104, and
    // the first box that starts at 105 or lower down the page ends the search.
    const int reach = upper->first.bottom + kTouchingGap + 1;
    for (auto lower = upper + 1; lower != boxes.end() && lower->first.top <= reach; ++lower) {
      if (Touch(upper->first, lower->first)) groups.Unite(upper->second, lower->second);
    }
  }
}

// A few glyph images together are no figure, though very many may be one.
void DissolveSmallGroups(std::span<const PDBITMAP> bitmaps, Groups& groups) {
  // The numbers are a snapshot, so moving one member to the background does not alter the counts
  // for the rest. A group of 39 glyph images dissolves; one of 40, or one with a single larger
  // bitmap, stays.
  const std::vector<uint32_t> numbers = groups.Numbers();
  std::vector<size_t> members(numbers.size() + 1), glyphs(numbers.size() + 1);
  for (size_t i = 0; i < numbers.size(); ++i) {
    ++members[numbers[i]];
    glyphs[numbers[i]] += IsGlyphSized(bitmaps[i]);
  }
  for (size_t i = 0; i < numbers.size(); ++i) {
    const size_t count = members[numbers[i]];
    if (count < kGlyphsInSwarm && glyphs[numbers[i]] == count) groups.AddToBackground(i);
  }
}

}  // namespace

PdfBitmapTagInfo CreatePdfBitmapTagInfoFromPdfInfo(const PDFINFO& info) {
  Groups groups(info.bitmaps.size());
  for (size_t i = 0; i < info.bitmaps.size(); ++i) {
    if (IsBackground(info.bitmaps[i], info)) groups.AddToBackground(i);
  }
  UniteNeighbours(info.bitmaps, groups);
  DissolveSmallGroups(info.bitmaps, groups);
  return {info.bitmaps, groups.Numbers()};
}

RECERR GetPdfBitmapUserSpaceRect(const PdfBitmapTagInfo& info, unsigned index, RECT& rect) {
  rect = {};
  if (index >= info.bitmaps.size()) return API_PARAMETER_ERR;
  // A temporary bitmap with only its corners set lets Box work on the user-space corners.
  rect = PDBITMAP{.corners = info.bitmaps[index].user_space_corners}.Box();
  std::swap(rect.top, rect.bottom);
  return REC_OK;
}

}  // namespace velmora

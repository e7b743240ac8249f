#include "imaging/binarize/inverse_print.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "core/tunables/tunable.h"
#include "geometry/rect.h"
#include "image/components/segmentation.h"
#include "image/image_rows.h"
#include "image/kernels/bit_words.h"
#include "image/worker_pool.h"
#include "imaging/binarize/histograms.h"

namespace velmora {
namespace {

INT_THRESHOLD img_autoinv_old("img_autoinv_old", 0);
INT_THRESHOLD img_autoinv_mt("img_autoinv_mt", 1);
// Written for diagnosis: the black percentage, and the two counts.
INT_THRESHOLD img_autoinv_p1("img_autoinv_p1", 0);
INT_THRESHOLD img_autoinv_p2("img_autoinv_p2", 0);
INT_THRESHOLD img_autoinv_db1("img_autoinv_db1", 0);
INT_THRESHOLD img_autoinv_db2("img_autoinv_db2", 0);

constexpr int kSmallestLettersPerInch = 30;
constexpr double kDensestLetter = 0.95;
constexpr int kSpeckSize = 3;
constexpr int kMostSpecksInLetter = 5;
constexpr int kLargeAreaInches = 3;
constexpr double kBlackEdge = 0.9;

int Plausible(int dpi) { return dpi == 72 || dpi <= 50 || dpi > 2400 ? kDefaultResolution.cx : dpi; }

// The black objects of an image that look like letters.
class LetterCensus {
 public:
  // With `ground_is_black`, what touches the edge of the image is black ground cut off by the edge of the tested area,
  // not a letter.
  LetterCensus(const CImage& image, bool ground_is_black)
      : image_(image),
        inch_{Plausible(image.GetResolution().cx), Plausible(image.GetResolution().cy)},
        ground_is_black_(ground_is_black) {}

  bool Take() {
    const ImageReadLock reading(image_);
    if (!reading) return false;
    WorkerTeam team(img_autoinv_mt == 1 ? ThreadsForArea(image_.Width(), image_.Height()) : 1);
    return ImageSegmentationStepMT(&image_, nullptr, inch_.cy / kSmallestLettersPerInch, 0, team,
                                   [&](const SampledObject& object, int) {
                                     Judge(object);
                                     return true;
                                   });
  }

  int Letters() const { return letters_; }
  // The counters of letters such as "o", "e" or "8", which pass for letters themselves in the other polarity. Every
  // counter of letter size counts, not only those wider and higher than half their letter: the two of an "8" or a "B"
  // are smaller than that, and would otherwise outnumber the letters of short black print once inverted.
  int Holes() const { return holes_; }

 private:
  void Judge(const SampledObject& object) {
    if (ground_is_black_ && TouchesEdge(object.box)) return;
    const SIZE size = SizeOf(object.box);
    if (!LetterSized(size)) return;
    if (object.area > kDensestLetter * size.cx * size.cy) return;
    int specks = 0;
    SegmWhiteRowLoop(RowsOf(image_), object.box, [&](const ImageObject& region) {
      if (!Inside(Inflate(object.box, -1, -1), region.box)) return true;
      specks += Width(region.box) < kSpeckSize && Height(region.box) < kSpeckSize;
      if (LetterSized(SizeOf(region.box))) ++holes_;
      return true;
    });
    if (specks <= kMostSpecksInLetter) ++letters_;
  }

  bool LetterSized(const SIZE& size) const {
    return size.cx >= inch_.cx / kSmallestLettersPerInch && size.cx <= inch_.cx &&
           size.cy >= inch_.cy / kSmallestLettersPerInch && size.cy <= inch_.cy;
  }

  bool TouchesEdge(const RECT& box) const {
    const RECT area = image_.Bounds();
    return box.left == area.left || box.top == area.top || box.right == area.right || box.bottom == area.bottom;
  }

  const CImage& image_;
  SIZE inch_;
  bool ground_is_black_;
  std::atomic<int> letters_ = 0;
  std::atomic<int> holes_ = 0;
};

// Whether the edge of `area` is black all round but for a few pixels, as when the area lies within a black band.
bool EdgeBlack(const CImage& area) {
  const int width = area.Width(), height = area.Height();
  const RECT edges[] = {
      {0, 0, width, 1}, {0, height - 1, width, height}, {0, 1, 1, height - 1}, {width - 1, 1, width, height - 1}};
  int64_t white = 0, black = 0;
  for (const RECT& edge : edges) {
    uint32_t pixels[2];
    if (IsEmpty(edge) || !ImageHistogram(&area, &edge, pixels)) continue;
    white += pixels[0];
    black += pixels[1];
  }
  return black > kBlackEdge * (white + black);
}

// Whether `image` is mostly black in a frame as wide as the smallest letter around `rect`: the area then lies within a
// black band or box even when it is drawn so tight around white print that its own edge is largely white, as are the
// text lines of a form. Beside black print the frame is page ground, and where the image holds nothing around the
// area, as the OCR image outside its zones, the frame is white and the area's own edge decides.
bool SurroundedByBlack(const CImage& image, const RECT& rect) {
  const int dx = Plausible(image.GetResolution().cx) / kSmallestLettersPerInch;
  const int dy = Plausible(image.GetResolution().cy) / kSmallestLettersPerInch;
  const RECT inner = Intersection(rect, image.Bounds());
  const RECT outer = Intersection(Inflate(inner, dx, dy), image.Bounds());
  uint32_t all[2], within[2];
  if (!ImageHistogram(&image, &outer, all) || !ImageHistogram(&image, &inner, within)) return false;
  return all[1] - within[1] > all[0] - within[0];
}

// Above 1 for a mostly white area, below it for a mostly black one; `damping` draws it towards 1.
double WhitenessBias(double white, double black, int damping) {
  if (white > black) return (white / black - 1) / damping + 1;
  return white == 0 ? 0 : 1 / ((black / white - 1) / damping + 1);
}

// Visits the 8-connected object of open pixels that holds `seed`, a row run at a time: `mark` closes each run of row y
// from column left to right (exclusive), so that no pixel is visited twice.
template <typename Open, typename Mark>
void VisitObject(SIZE size, POINT seed, Open&& is_open, Mark&& mark) {
  std::vector<POINT> pending{seed};
  while (!pending.empty()) {
    const POINT at = pending.back();
    pending.pop_back();
    if (!is_open(at.x, at.y)) continue;
    int left = at.x, right = at.x + 1;
    while (left > 0 && is_open(left - 1, at.y)) --left;
    while (right < size.cx && is_open(right, at.y)) ++right;
    mark(at.y, left, right);
    for (const int y : {at.y - 1, at.y + 1}) {
      if (y < 0 || y >= size.cy) continue;
      bool in_run = false;
      for (int x = std::max(left - 1, 0); x < std::min(right + 1, size.cx); ++x) {
        const bool open = is_open(x, y);
        if (open && !in_run) pending.push_back({x, y});
        in_run = open;
      }
    }
  }
}

// The white of `image` around an area: which white regions reach further than a letter, as the paper of the page does,
// and which are letters, such as white letters that the area's edge cuts.
class WhiteAround {
 public:
  WhiteAround(const CImage& image, const RECT& area, SIZE inch)
      : inch_(inch),
        window_(Intersection(Inflate(area, inch.cx, inch.cy), image.Bounds())),
        offset_{area.left - window_.left, area.top - window_.top} {
    ready_ = white_.GetImageArea(&image, &window_) && white_.InvertRect(nullptr);
    labels_.assign(static_cast<size_t>(Width(window_)) * Height(window_), 0);
  }

  bool Ready() const { return ready_; }

  // Whether the white region of the image at `point` of the area reaches further than an inch.
  bool IsPaper(POINT point) {
    const POINT at{point.x + offset_.x, point.y + offset_.y};
    const int width = Width(window_);
    const ImageReadLock reading(white_);
    if (!reading || !IsBlackPixel(white_, at.x, at.y)) return false;
    if (const uint16_t label = labels_[static_cast<size_t>(at.y) * width + at.x]) return paper_[label - 1];
    if (paper_.size() >= kMostRegions) return false;
    const auto label = static_cast<uint16_t>(paper_.size() + 1);
    RECT reach{at.x, at.y, at.x + 1, at.y + 1};
    VisitObject(
        white_.GetSize(), at,
        [&](int x, int y) { return IsBlackPixel(white_, x, y) && labels_[static_cast<size_t>(y) * width + x] == 0; },
        [&](int y, int left, int right) {
          std::fill_n(labels_.begin() + static_cast<ptrdiff_t>(y) * width + left, right - left, label);
          reach = Union(reach, RECT{left, y, right, y + 1});
        });
    paper_.push_back(Width(reach) > inch_.cx || Height(reach) > inch_.cy);
    return paper_.back();
  }

 private:
  static constexpr size_t kMostRegions = 0xFFFF;

  SIZE inch_;
  RECT window_;
  POINT offset_;
  CImage white_;  // the window inverted: its white is black here
  std::vector<uint16_t> labels_;
  std::vector<bool> paper_;
  bool ready_ = false;
};

}  // namespace

bool InvertPrintArea(const CImage& image, const RECT& rect, CImage* inverted) {
  if (!RequireDepth(image, {1}) || !inverted->GetImageArea(&image, &rect) || !inverted->InvertRect(nullptr)) {
    return false;
  }
  // The black along the edge of the turned area was white before: paper where it reaches on beyond the area further
  // than a letter, or white letters that the edge cuts.
  const SIZE inch{Plausible(image.GetResolution().cx), Plausible(image.GetResolution().cy)};
  const RECT bounds = inverted->Bounds();
  std::vector<POINT> at_edge;
  const bool searched = ImageSegmentation(inverted, nullptr, [&](const ImageObject& object) {
    const RECT& box = object.box;
    if (box.left == bounds.left || box.top == bounds.top || box.right == bounds.right || box.bottom == bounds.bottom)
      at_edge.push_back(object.start);
    return true;
  });
  if (!searched) return false;
  if (at_edge.empty()) return true;
  WhiteAround around(image, rect, inch);
  if (!around.Ready()) return false;
  std::erase_if(at_edge, [&](POINT seed) { return !around.IsPaper(seed); });
  const ImageWriteLock writing(*inverted);
  if (!writing) return false;
  for (const POINT seed : at_edge) {
    VisitObject(
        inverted->GetSize(), seed, [&](int x, int y) { return IsBlackPixel(*inverted, x, y); },
        [&](int y, int left, int right) {
          for (int x = left; x < right; ++x) ClearRowBit(inverted->Row(y), x);
        });
  }
  return true;
}

bool CountLetterLikeObjects(const CImage* image, const RECT* rect, LetterCounts* counts) {
  CImage area;
  if (!RequireDepth(*image, {1}) || !area.GetImageArea(image, rect)) return false;
  // What touches the edge of the area is its ground as the edge cuts it: white, as on a page, unless the edge is black
  // almost all round or the area lies within black. In a zone drawn tight around black print, the bits of white
  // between the letters and the edge would otherwise pass for letters once inverted, and so would the counters of the
  // letters; tight around white print the same holds the other way round.
  const bool edge_black = EdgeBlack(area) || (rect && SurroundedByBlack(*image, *rect));
  LetterCensus normal(area, edge_black), inverted(area, !edge_black);
  if (!normal.Take() || !area.InvertRect(nullptr) || !inverted.Take()) return false;
  img_autoinv_db1 = counts->normal = std::max(normal.Letters() - inverted.Holes(), 0);
  img_autoinv_db2 = counts->inverted = std::max(inverted.Letters() - normal.Holes(), 0);
  return true;
}

bool ImageIsInverse(const CImage* image, const RECT* rect, bool* inverse) {
  *inverse = false;
  uint32_t pixels[2];
  if (!RequireDepth(*image, {1}) || !ImageHistogram(image, rect, pixels)) return false;
  const int64_t white = pixels[0], black = pixels[1], total = white + black;
  img_autoinv_db1 = img_autoinv_db2 = img_autoinv_p2 = 0;
  img_autoinv_p1 = total == 0 ? 0 : static_cast<int>(black * 100 / total);

  // A large area may hold pictures and dark margins, so its blackness says less.
  const SIZE size = rect ? SizeOf(*rect) : image->GetSize();
  const SIZE inch = image->GetResolution();
  const bool large = size.cx / double{kLargeAreaInches} > inch.cx && size.cy / double{kLargeAreaInches} > inch.cy;
  if (black <= total / (large ? 10 : 4)) return true;

  LetterCounts counts;
  if (!CountLetterLikeObjects(image, rect, &counts)) return false;
  const double bias = img_autoinv_old ? 1 : WhitenessBias(white, black, large ? 10 : 1);
  *inverse = counts.normal * bias < counts.inverted;
  return true;
}

}  // namespace velmora

#include "imaging/binarize/inverse_print.h"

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

// Whitens the 8-connected black object of `image` that holds `seed`, a row run at a time.
void ClearObject(CImage& image, POINT seed) {
  const int width = image.Width(), height = image.Height();
  std::vector<POINT> pending{seed};
  while (!pending.empty()) {
    const POINT at = pending.back();
    pending.pop_back();
    uint8_t* row = image.Row(at.y);
    if (!IsBitSet(row, at.x)) continue;
    int left = at.x, right = at.x + 1;
    while (left > 0 && IsBitSet(row, left - 1)) --left;
    while (right < width && IsBitSet(row, right)) ++right;
    for (int x = left; x < right; ++x) ClearRowBit(row, x);
    for (const int y : {at.y - 1, at.y + 1}) {
      if (y < 0 || y >= height) continue;
      const uint8_t* next = image.Row(y);
      bool in_run = false;
      for (int x = std::max(left - 1, 0); x < std::min(right + 1, width); ++x) {
        const bool black = IsBitSet(next, x);
        if (black && !in_run) pending.push_back({x, y});
        in_run = black;
      }
    }
  }
}

}  // namespace

bool InvertPrintArea(const CImage& image, const RECT& rect, CImage* inverted) {
  if (!RequireDepth(image, {1}) || !inverted->GetImageArea(&image, &rect) || !inverted->InvertRect(nullptr)) {
    return false;
  }
  // No letter reaches further than an inch; the paper beside a band runs along the edge of the area.
  const SIZE inch{Plausible(image.GetResolution().cx), Plausible(image.GetResolution().cy)};
  const RECT bounds = inverted->Bounds();
  std::vector<POINT> paper;
  const bool searched = ImageSegmentation(inverted, nullptr, [&](const ImageObject& object) {
    const RECT& box = object.box;
    const bool at_edge =
        box.left == bounds.left || box.top == bounds.top || box.right == bounds.right || box.bottom == bounds.bottom;
    if (at_edge && (Width(box) > inch.cx || Height(box) > inch.cy)) paper.push_back(object.start);
    return true;
  });
  if (!searched) return false;
  if (paper.empty()) return true;
  const ImageWriteLock writing(*inverted);
  if (!writing) return false;
  for (const POINT seed : paper) ClearObject(*inverted, seed);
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

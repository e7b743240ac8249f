/*
 * Turns the objects of a bilevel image, or the boxes that the installed engine finds in Asian
 * text, into letters with a centre and a size. CollectLetters chooses the source, and LetterFilter
 * drops boxes whose size, shape or place does not suit a letter. SkewScale supplies the limits in
 * pixels for each axis, so a page with unequal resolutions is judged by its real proportions.
 */
#include "preprocess/skew/skew_letters.h"

#include <algorithm>
#include <numeric>
#include "geometry/rect.h"
#include "image/components/segmentation.h"
#include "image/image.h"
#include "page/page.h"
#include "preprocess/skew/ports.h"
#include "support/error.h"
#include "text/languages/language_table.h"

namespace velmora {
namespace {

constexpr size_t kMostLetters = 32767;

class LetterFilter {
 public:
  LetterFilter(const CImage& image, const RECT& area) : scale_(image.GetResolution()), area_(area) {}

  void AddLetterBox(const RECT& box, SkewLetters& letters) const {
    constexpr int kSlimmest = 4;
    const int width = Width(box), height = Height(box);
    // A side may measure from a fiftieth of an inch, but at least 3 pixels, up to an inch: 6 to
    // 300 pixels at 300 dpi.
    if (width < std::max(scale_.x / 50, 3) || height < std::max(scale_.y / 50, 3) || width > scale_.x ||
        height > scale_.y)
      return;
    // The factors undo unequal resolutions: at 200 by 100 dpi, ax is 2 and ay is 1, so a box 20
    // wide may be 40 high, but not 41.
    if (height * scale_.ax > kSlimmest * width * scale_.ay || width * scale_.ay > kSlimmest * height * scale_.ax)
      return;
    if (Contains(area_, box) && box.right <= INT16_MAX && box.bottom <= INT16_MAX && letters.size() < kMostLetters) {
      letters.push_back(SkewLetter::Of(box));
    }
  }

  // The dots must come from top to bottom. A dot that has joined a cluster reaches as high as that cluster, and
  // clusters that end below its new top may still join it.
  void MergeDotComponent(RECT dot, std::vector<RECT>& clusters, SkewLetters& letters) const {
    constexpr size_t kMostClusters = 4000;
    const int gap_x = scale_.x / 60, gap_y = scale_.y / 60;
    std::erase_if(clusters, [&](const RECT& cluster) {
      // Since dots arrive from top to bottom, no later one can reach a cluster that ends this far
      // above.
      const bool complete = cluster.bottom < dot.top - gap_y;
      const bool joins = !complete && cluster.right > dot.left - gap_x && cluster.left < dot.right + gap_x;
      if (complete) AddLetterBox(cluster, letters);
      if (joins) dot = BoundingBox(dot, cluster);
      return complete || joins;
    });
    // Joining removes at least one cluster and so makes room: at the limit, only a dot that joined
    // nothing is dropped.
    if (clusters.size() < kMostClusters) clusters.insert(clusters.begin(), dot);
  }

 private:
  const SkewScale scale_;
  const RECT area_;
};

int Believable(int resolution) { return resolution <= 50 || resolution > 2400 ? kDefaultResolution.cx : resolution; }

}  // namespace

const SkewEnginePort*& InstalledSkewEngines() {
  static const SkewEnginePort* port = nullptr;
  return port;
}

SkewLetter SkewLetter::Of(const RECT& box) {
  return {(box.left + box.right) / 2, (box.top + box.bottom) / 2, Width(box), Height(box)};
}

void SkewLetter::Transpose() {
  std::swap(x, y);
  std::swap(width, height);
}

// The ratio is reduced until both parts are at most 32: 204 by 196 gives 51 and 49, then 25 and
// 24.
SkewScale::SkewScale(SIZE resolution)
    : x(Believable(resolution.cx)), y(Believable(resolution.cy)), ax(x / std::gcd(x, y)), ay(y / std::gcd(x, y)) {
  while (ax > 32 || ay > 32) ax /= 2, ay /= 2;
  // Halving can bring the smaller part to 0: 2400 by 51 ends at 25 and 0, which becomes 25 and 1.
  ax = std::max(ax, 1);
  ay = std::max(ay, 1);
}

PageScripts::PageScripts(const CPage& page, bool ignore_asian) {
  constexpr size_t kMostLanguages = 4;
  const int* enabled = page.GetEnabledLanguages();
  for (int language = 0; enabled && language < LANG_SIZE; ++language) {
    const SCRIPT_GROUP script = LanguageRows()[language].script;
    if (enabled[language] != 1 || (ignore_asian && (script == SCRIPT_ASIAN || language == LANG_HEB))) continue;
    polish |= language == LANG_POL;
    cyrillic |= script == SCRIPT_CYRILLIC;
    greek |= script == SCRIPT_GREEK;
    hebrew |= language == LANG_HEB;
    thai |= language == LANG_THA;
    asian |= script == SCRIPT_ASIAN && language != LANG_THA;
    // The list stops at four languages, but the script flags above still take in every later one.
    if (languages.size() < kMostLanguages) languages.push_back(static_cast<LANGUAGES>(language));
  }
  if (languages.empty()) languages.push_back(LANG_ENG);
}

// An empty result means that collecting failed; a page without letters gives empty sets instead.
// Dot matrix takes precedence over Asian text.
std::optional<LetterSets> CollectLetters(const CImage& image, const RECT& area, bool dot_matrix, bool asian) {
  const LetterFilter filter(image, area);
  LetterSets sets;
  if (asian && !dot_matrix) {
    const auto add = [&](const RECT& box, bool vertical) {
      filter.AddLetterBox(box, vertical ? sets.vertical : sets.horizontal);
    };
    if (!InstalledSkewEngines() || Failed(InstalledSkewEngines()->SegmentLetters(image, add))) return {};
    // With the axes exchanged, lines that run down the page lie along x, as the linking of letters
    // expects.
    for (SkewLetter& letter : sets.vertical) letter.Transpose();
    return sets;
  }

  std::vector<RECT> clusters;
  const bool complete = ImageSegmentation(&image, nullptr, [&](const ImageObject& object) {
    dot_matrix ? filter.MergeDotComponent(object.box, clusters, sets.horizontal)
               : filter.AddLetterBox(object.box, sets.horizontal);
    return true;
  });
  if (!complete) return {};
  // Clusters still open after the last object have no later dot to complete them, so they are
  // added here.
  for (const RECT& cluster : clusters) filter.AddLetterBox(cluster, sets.horizontal);
  return sets;
}

}  // namespace velmora

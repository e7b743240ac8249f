#include "preprocess/skew/skew_letters.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include "core/tunables/tunable.h"
#include "imaging/skew/slope.h"

namespace velmora {
namespace {

// What the decisions saw, for test programs to read: the first four, and more of the first and the last.
struct DecisionStatistics {
  INT_THRESHOLD across, down, tall, wide;
};
#define DECISION_STATISTICS(n)                                                  \
  {                                                                             \
    {"img_deskew_landscapedet_xs" #n, 0}, {"img_deskew_landscapedet_ys" #n, 0}, \
        {"img_deskew_landscapedet_nportrait" #n, 0}, {                          \
      "img_deskew_landscapedet_nlandscape" #n, 0                                \
    }                                                                           \
  }
DecisionStatistics decisions[] = {DECISION_STATISTICS(0), DECISION_STATISTICS(1), DECISION_STATISTICS(2),
                                  DECISION_STATISTICS(3)};
#undef DECISION_STATISTICS
INT_THRESHOLD decision_index("img_deskew_index", 0);
INT_THRESHOLD first_by_ratios("img_deskew_landscape", 0), first_decision("img_deskew_landscapeBayes", 0);
INT_THRESHOLD mean_row_offset("img_deskew_landscapedet_ccx", 0), mean_column_offset("img_deskew_landscapedet_ccy", 0);

// Evidence that the lines run along the x axis of a set of letters.
struct AxisEvidence {
  int tall_letters = 0;
  int nearest_neighbours = 0;
  int offsets = 0;  // of neighbours from each other's middle

  int Score() const { return tall_letters + 3 * nearest_neighbours; }
  int MeanOffset() const {
    return nearest_neighbours ? (100 * offsets + nearest_neighbours / 2) / nearest_neighbours : 10000;
  }
};

void Publish(const AxisEvidence& across, const AxisEvidence& down) {
  mean_row_offset = across.MeanOffset();
  mean_column_offset = down.MeanOffset();
  const int index = decision_index;
  if (index < 0 || index >= std::ssize(decisions)) return;
  decision_index = index + 1;
  decisions[index].across = across.nearest_neighbours;
  decisions[index].down = down.nearest_neighbours;
  decisions[index].tall = across.tall_letters;
  decisions[index].wide = down.tall_letters;
  if (index > 0) return;
  const double neighbours = (across.nearest_neighbours + 1.0) / (down.nearest_neighbours + 1);
  const double shapes = (across.tall_letters + 1.0) / (down.tall_letters + 1);
  first_by_ratios = (shapes >= 1 ? neighbours * (1 + (shapes - 1) / 7) : neighbours / (1 + (1 / shapes - 1) / 7)) < 1;
  first_decision = across.Score() < down.Score();
}

SkewScale Transposed(SkewScale scale) {
  std::swap(scale.x, scale.y);
  std::swap(scale.ax, scale.ay);
  return scale;
}

// Links letters sorted by x along a slope per 1000. Letters linked down a page, with the axes exchanged, also take a
// line that passes half a pixel before the middle of an odd-sized letter.
void LinkAlong(SkewLetters& letters, const SkewScale& scale, int slope, LinkReach reach, bool transposed) {
  std::vector<bool> taken(letters.size());
  for (size_t i = 0; i < letters.size(); ++i) {
    SkewLetter& letter = letters[i];
    const int limit = letter.x + (scale.ax * letter.height / scale.ay + letter.width) * static_cast<int>(reach) / 2;
    for (size_t j = i + 1; j < letters.size() && letters[j].x <= limit; ++j) {
      const SkewLetter& other = letters[j];
      const int signed_offset = other.y - letter.y - (other.x - letter.x) * slope / kSlopeUnit;
      const int before = transposed ? (other.height + 1) / 2 : other.height / 2;
      if (signed_offset > other.height / 2 || -signed_offset > before || 3 * letter.height < other.height ||
          3 * other.height < letter.height)
        continue;
      const int offset = std::abs(signed_offset), half = (other.x - letter.x) / 2;
      if (offset * scale.ax > (half < letter.width ? 2 * half : half) * scale.ay) continue;
      if (!taken[j]) letter.next = static_cast<int>(j);
      taken[j] = true;
      break;
    }
  }
}

// The letters linked along one axis.
struct LinkedLetters {
  LinkedLetters(SkewLetters source, SkewScale page_scale, bool transposed)
      : scale(transposed ? Transposed(page_scale) : page_scale), place(source.size()) {
    for (SkewLetter& letter : source) {
      if (transposed) letter.Transpose();
      letter.next = kNoLetter;
    }
    std::vector<int> order(source.size());
    std::iota(order.begin(), order.end(), 0);
    std::ranges::stable_sort(order, {}, [&](int i) { return std::pair(source[i].x, source[i].y); });
    for (const int i : order) {
      place[i] = static_cast<int>(letters.size());
      letters.push_back(source[i]);
    }
    LinkAlong(letters, scale, 0, LinkReach::kLetters, transposed);
  }

  // In units that are the same along both axes.
  std::optional<int> DistanceToNext(int index) const {
    const SkewLetter& letter = letters[place[index]];
    return letter.next == kNoLetter ? std::nullopt : std::optional((letters[letter.next].x - letter.x) * scale.ay);
  }

  AxisEvidence Against(const LinkedLetters& other) const {
    AxisEvidence evidence;
    for (int i = 0; i < std::ssize(letters); ++i) {
      const SkewLetter& letter = letters[place[i]];
      const bool of_text_size = letter.width >= scale.x / 23 && letter.width <= scale.x / 4 &&
                                letter.height >= scale.y / 23 && letter.height <= scale.y / 4;
      const int width = letter.width * scale.ay, height = letter.height * scale.ax;
      evidence.tall_letters += of_text_size && height > 5 * width / 4 && width > height / 4;

      const std::optional<int> distance = DistanceToNext(i), crosswise = other.DistanceToNext(i);
      if (!distance) continue;
      evidence.offsets += std::abs(letters[letter.next].y - letter.y);
      evidence.nearest_neighbours += !crosswise || 3 * *distance < 2 * *crosswise;
    }
    return evidence;
  }

  SkewScale scale;
  SkewLetters letters;
  std::vector<int> place;  // of each letter of the source
};

// The evidence for one axis is clear when it outweighs that for the other by more than a quarter. Text lines give
// far more: nearly every letter has its nearest neighbour along its line.
constexpr int kClearParts = 4, kClearShare = 5;

bool IsClose(const AxisEvidence& one, const AxisEvidence& other) {
  const int larger = std::max(one.Score(), other.Score()), smaller = std::min(one.Score(), other.Score());
  return kClearParts * larger <= kClearShare * smaller;
}

}  // namespace

void LinkLettersHorizontal(SkewLetters& letters, const SkewScale& scale, int slope, LinkReach reach) {
  LinkAlong(letters, scale, slope, reach, false);
}

bool DetectLandscape(SkewLetters& letters, const SkewScale& scale, IMG_ROTATE rotation, bool* is_close) {
  if (is_close) *is_close = false;
  if (rotation != ROT_AUTO) {
    const bool landscape = rotation == ROT_RIGHT || rotation == ROT_LEFT;
    letters = LinkedLetters(std::move(letters), scale, landscape).letters;
    return landscape;
  }
  LinkedLetters across(letters, scale, false), down(letters, scale, true);
  const AxisEvidence for_portrait = across.Against(down), for_landscape = down.Against(across);
  Publish(for_portrait, for_landscape);
  if (is_close) *is_close = IsClose(for_portrait, for_landscape);
  const bool landscape = for_portrait.Score() < for_landscape.Score();
  letters = std::move(landscape ? down : across).letters;
  return landscape;
}

}  // namespace velmora

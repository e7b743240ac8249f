/*
 * Tells from a character's outline whether it is a bracket or a slash. IsBracketOrSlash records
 * where the ink begins and ends in each row of the box, then tests these two profiles first
 * against a slanted band and then for a single bend. For the bend, the profiles are reduced to
 * their turning points and small wiggles are pruned away.
 */
#include "preprocess/skew/up_down.h"

#include <algorithm>
#include <cstdlib>
#include "geometry/rect.h"
#include "image/image.h"
#include "image/kernels/bit_words.h"

namespace velmora {
namespace {

struct Turn {
  int row;
  bool falling;  // the profile, from here on
};

// Lists the rows where the profile changes direction, closed by its last row. For 5, 5, 3, 3, 6
// these are rows 0, 3 and 4; a flat profile gives none.
std::vector<Turn> BuildProfileTurns(const std::vector<int>& profile) {
  std::vector<Turn> turns;
  const int rows = static_cast<int>(profile.size());
  for (int row = 1; row < rows; ++row) {
    if (profile[row] == profile[row - 1]) continue;
    const bool falling = profile[row] < profile[row - 1];
    if (turns.empty() || turns.back().falling != falling) turns.push_back({turns.empty() ? 0 : row - 1, falling});
  }
  if (!turns.empty()) turns.push_back({rows - 1, !turns.back().falling});
  return turns;
}

// Leaves the turns between which the profile moves by `threshold` or more.
std::vector<Turn> PrunedProfileTurns(const std::vector<int>& profile, int threshold) {
  std::vector<Turn> turns = BuildProfileTurns(profile);
  const auto step = [&](size_t i) { return std::abs(profile[turns[i + 1].row] - profile[turns[i].row]); };
  for (size_t i = 0; turns.size() >= 3 && i + 1 < turns.size();) {
    const bool is_last = i + 2 == turns.size();
    // The smaller of two neighbouring moves goes first, so the larger is passed over for now.
    if (step(i) >= threshold || (!is_last && step(i) > step(i + 1))) {
      ++i;
      continue;
    }
    const auto first = turns.begin() + static_cast<ptrdiff_t>(i);
    // Inside the profile both ends of the move go, which keeps falling and rising in alternation.
    // With levels 0, 10, 9, 20 and a threshold of 3, the move from 10 to 9 vanishes and 0, 20
    // remain. At either end one turn goes.
    turns.erase(first, first + (i == 0 || is_last ? 1 : 2));
    i = 0;
  }
  return turns;
}

// The profiles count from the box's first column, which lies at `origin` in the image: the line of a slash is placed
// in image columns.
bool IsSlashShape(const std::vector<int>& left, const std::vector<int>& right, int origin, int width, bool mirrored) {
  for (size_t row = 0; row < left.size(); ++row) {
    // The band slides by one width from top to bottom. At width 20 and height 40 it starts at
    // column 15 in row 0 and at column 5 in row 20. Rows without ink pass.
    const double inset = (0.75 - static_cast<double>(row) / static_cast<double>(left.size())) * width;
    const int from = mirrored ? static_cast<int>(origin + width - inset) - origin - width / 2
                              : static_cast<int>(origin + inset) - origin;
    if (left[row] < from || right[row] > from + width / 2 + 2) return false;
  }
  return true;
}

}  // namespace

bool IsBracketOrSlash(const CImage& image, const RECT& box, bool landscape, int min_width) {
  constexpr int kLowest = 8, kHighest = 99;
  const int width = Width(box), height = Height(box);
  if (height < kLowest || height > kHighest || width < min_width || 2 * width > height) return false;

  std::vector<int> left(height, width), right(height, 0);
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const int x = box.left + column, y = box.top + row;
      // In landscape the box has its axes swapped: its x counts image rows and its y counts pixels
      // along them.
      if (!(landscape ? IsBitSet(image.Row(x), y) : IsBitSet(image.Row(y), x))) continue;
      left[row] = std::min(left[row], column);
      right[row] = column + 1;
    }
  }
  if (IsSlashShape(left, right, landscape ? 0 : box.left, width, landscape)) return true;
  // Brackets must be slimmer than slashes: a width of 10 needs a height of 25 here, but only 20
  // above.
  if (5 * width > 2 * height) return false;
  const std::vector<Turn> outer = PrunedProfileTurns(left, min_width), inner = PrunedProfileTurns(right, min_width);
  // Three turns mean one bend. Both edges of "(" first fall and then rise, while those of "0" part
  // in opposite directions and are refused.
  return outer.size() == 3 && inner.size() == 3 && outer[0].falling == inner[0].falling;
}

}  // namespace velmora

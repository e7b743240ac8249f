/*
 * Carries single points through the model by blending between whole mapped rows. Curved reads two
 * neighbouring rows, which Row maps on demand and keeps; Straightened has no table of its own and
 * inverts Curved by repeated correction.
 */
#include "geometry/page_shape/point_maps.h"

#include <algorithm>
#include <cmath>

namespace velmora {
namespace {

constexpr int kMostSteps = 30;
constexpr double kSettled = 0.01;  // pixels
constexpr size_t kMostKeptRows = 512;

}  // namespace

const ShapePointMap::MappedRow& ShapePointMap::Row(int row) {
  if (const auto found = rows_.find(row); found != rows_.end()) return found->second;
  // The whole store is emptied at the limit, which ends any reference that an earlier call
  // returned.
  if (rows_.size() >= kMostKeptRows) rows_.clear();
  MapDestRow(model_, row, scratch_);
  MappedRow& mapped = rows_[row];
  // The spans of the scratch record last only until its next use, so the values are copied.
  mapped.x.assign(scratch_.x.begin(), scratch_.x.end());
  mapped.y.assign(scratch_.y.begin(), scratch_.y.end());
  return mapped;
}

CTPoint ShapePointMap::Curved(CTPoint straight) {
  const int length = model_.straightLength;
  if (length < 2) return straight;
  const double x = std::clamp(straight.x, 0.0, length - 1.0);
  // The cap keeps column + 1 inside the row. With a length of 100, x = 250 is clamped to 99 and
  // gives column 98, a share of 1 and 151 pixels beyond.
  const int column = std::min(static_cast<int>(x), length - 2);
  // floor, unlike a cast, keeps the share below within 0 to 1 above the page as well: -0.25 gives
  // row -1 and a share of 0.75.
  const int row = static_cast<int>(std::floor(straight.y));
  const double across = x - column, down = straight.y - row;
  const auto blend = [&](const MappedRow& mapped) {
    const size_t i = static_cast<size_t>(column);
    return CTPoint(mapped.x[i] + (mapped.x[i + 1] - mapped.x[i]) * across,
                   mapped.y[i] + (mapped.y[i + 1] - mapped.y[i]) * across);
  };
  // The first row is blended to a value before the second is asked for, since that call may empty
  // the store.
  const CTPoint upper = blend(Row(row));
  const CTPoint lower = blend(Row(row + 1));
  // Beyond the ends of the rows the page goes on as it was straightened at their ends.
  const double beyond = straight.x - x;
  return {upper.x + (lower.x - upper.x) * down + beyond, upper.y + (lower.y - upper.y) * down};
}

CTPoint ShapePointMap::Straightened(CTPoint curved) {
  CTPoint guess = curved;
  for (int step = 0; step < kMostSteps; ++step) {
    const CTPoint reached = Curved(guess);
    const double dx = curved.x - reached.x, dy = curved.y - reached.y;
    // If the maps add 3 to y, the target 100 is first guessed as 100 and reaches 103; the guess
    // becomes 97, which reaches 100 and ends the walk.
    guess.x += dx, guess.y += dy;
    if (std::abs(dx) < kSettled && std::abs(dy) < kSettled) break;
  }
  return guess;
}

}  // namespace velmora

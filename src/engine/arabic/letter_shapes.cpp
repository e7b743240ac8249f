/*
 * Answers yes-or-no shape questions about one letter of the context by scanning its box row by row
 * for ink runs. The two tests that care about neighbours scan one pixel wider, so ink reaching the
 * outer column means contact.
 */
#include "engine/arabic/letter_shapes.h"

#include <algorithm>

#include "page/letters/letter.h"

namespace velmora {
namespace {

constexpr int kCounterRows = 4;

// The letter's columns widened by a pixel on each side, inside the image: the columns [from, to).
struct Bounds {
  int from, to;
};
Bounds Widened(const LETTER& letter, int image_width) {
  // Right() is exclusive: columns 5 to 9 give [4, 11), but at the image's right edge nothing is
  // added.
  const int from = letter.left > 0 ? letter.left - 1 : 0;
  // The column right of the letter, when the image has it.
  const int last = Right(letter) < image_width ? Right(letter) : Right(letter) - 1;
  return {from, last + 1};
}

}  // namespace

bool has_counter_band(AraFixContext& context, int index) {
  const LETTER& letter = context[index];
  RowRunFinder finder(context.image);
  int y = letter.top;
  const int bottom = Bottom(letter);
  while (y < bottom && finder.Runs(y, letter.left, Right(letter)).size() <= 1) ++y;
  // Fails when the top row is already split, or no row splits.
  if (y == letter.top || y >= bottom) return false;
  int band = 0;
  while (y < bottom && finder.Runs(y, letter.left, Right(letter)).size() == 2) ++band, ++y;
  // At least two rows must remain below the band: with bottom 22, a band may end at row 19 but not
  // 20.
  return band >= kCounterRows && y < bottom - 1;
}

bool joins_both_sides(AraFixContext& context, int index) {
  const LETTER& letter = context[index];
  if (letter.height < 3) return false;
  RowRunFinder finder(context.image);
  const Bounds bounds = Widened(letter, finder.ImageWidth());
  bool left = false, right = false;
  const int first = letter.top + letter.height / 3;
  for (int y = first; y < first + letter.height / 3; ++y) {
    const auto runs = finder.Runs(y, bounds.from, bounds.to, RowRunFinder::kMostRuns);
    if (runs.empty()) continue;
    // The two sides may be touched in different rows of the middle third.
    left = left || runs.front().start == bounds.from;
    right = right || runs.back().end == bounds.to;
    if (left && right) return true;
  }
  return false;
}

bool is_simple_blob(AraFixContext& context, int index, bool* free) {
  const LETTER& letter = context[index];
  RowRunFinder finder(context.image);
  const Bounds bounds = Widened(letter, finder.ImageWidth());
  int split_rows = 0;
  bool touches = false;
  for (int y = letter.top; y < Bottom(letter); ++y) {
    const auto runs = finder.Runs(y, bounds.from, bounds.to, RowRunFinder::kMostRuns);
    // A blank row returns before *free is written, leaving the caller's value unchanged.
    if (runs.empty()) return false;
    split_rows += runs.size() >= 2;
    touches = touches || runs.front().start == bounds.from || runs.back().end == bounds.to;
  }
  if (free) *free = !touches;
  // One split row is tolerated.
  return split_rows < 2;
}

}  // namespace velmora

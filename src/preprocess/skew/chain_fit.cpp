/*
 * Measures the slope of text lines from letters that are linked into chains. MeasureSkewFromChains
 * counts the chains, fits a line to each long one, averages the fits without the extremes, refines
 * the average by pairs of letters and checks whether it holds across the page. LineSkewdetect uses
 * the same fit for a single line of characters. The links are indices into the letter list, so the
 * list must not be reordered between these steps.
 */
#include "preprocess/skew/skew_letters.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include "imaging/skew/slope.h"
#include "preprocess/skew/skew_detection.h"

namespace velmora {
namespace {

constexpr int kShortestFit = 5;

// Letters of like height have their centres on the line itself, which makes for a finer estimate.
double RefineSlopeByPairs(const SkewLetters& letters, double estimate) {
  constexpr int kReach = 5, kFewestPairs = 11;
  constexpr double kTolerance = 0.05;
  double sum = 0;
  int pairs = 0;
  std::vector<const SkewLetter*> chain;
  const auto pair_up = [&](int position, int first, int direction) {
    const SkewLetter& letter = *chain[position];
    for (int i = first; i != first + kReach * direction && i >= 0 && i < std::ssize(chain); i += direction) {
      const SkewLetter& partner = *chain[i];
      // A clearly shorter partner ends the search, while a clearly taller one is passed over. For
      // a height of 20, partners of 16 to 25 are accepted.
      if ((letter.height - partner.height) * 5 > letter.height) return;
      if ((partner.height - letter.height) * 5 > partner.height || partner.x == letter.x) continue;
      const double slope = static_cast<double>(partner.y - letter.y) / (partner.x - letter.x);
      if (std::abs(slope - estimate) >= kTolerance) continue;
      sum += slope;
      ++pairs;
      return;
    }
  };
  for (int head = 0; head < std::ssize(letters); ++head) {
    if (letters[head].count < 3) continue;
    chain.clear();
    for (int i = head; i != kNoLetter; i = letters[i].next) chain.push_back(&letters[i]);
    for (int position = 0; position < std::ssize(chain); ++position) {
      pair_up(position, position + 1, 1);
      // Starts two back, because the adjacent pair has already been looked at from its other end.
      pair_up(position, position - 2, -1);
    }
  }
  // Too few pairs would make the mean less steady than the estimate it is to improve.
  return pairs >= kFewestPairs ? sum / pairs : estimate;
}

// Compares each third of the text's width with the whole.
bool IsSlopeNonUniform(std::span<const SkewChainFit> fits, double estimate) {
  constexpr int kBin = 8;
  constexpr double kTolerance = 0.01;
  // Needs at least one fit, which the caller has made sure of. Positions are counted in bins of 8
  // pixels.
  const int first = std::ranges::min(fits, {}, &SkewChainFit::left).left / kBin;
  const int last = (std::ranges::max(fits, {}, &SkewChainFit::right).right + kBin - 1) / kBin - 1;
  const int bounds[] = {first, (last + 2 * first) / 3, (first + 2 * last) / 3, last};
  for (int third = 0; third < 3; ++third) {
    double sum = 0, weight = 0;
    for (const SkewChainFit& fit : fits) {
      // The number of bins that the fit shares with this third serves as its weight; without
      // overlap it is 0.
      const int bins = std::max(
          0, std::min(bounds[third + 1], (fit.right + kBin - 1) / kBin) - std::max(bounds[third], fit.left / kBin));
      sum += bins * fit.slope;
      weight += bins;
    }
    if (std::abs((weight > 0 ? sum / weight : 0) - estimate) >= kTolerance) return true;
  }
  return false;
}

}  // namespace

void CountChains(SkewLetters& letters) {
  // A link always leads to a later letter.
  for (auto letter = letters.rbegin(); letter != letters.rend(); ++letter) {
    letter->count = letter->next == kNoLetter ? 1 : letters[letter->next].count + 1;
  }
  // Leaves a count on the heads alone. For a chain 0, 2, 5 the counts 3, 2, 1 become 3, 0, 0, and
  // callers find chains by looking for large counts.
  for (const SkewLetter& letter : letters) {
    if (letter.next != kNoLetter) letters[letter.next].count = 0;
  }
}

std::optional<SkewChainFit> FitLetterChain(std::span<const SkewLetter> letters, int head) {
  double n = 0, sum_x = 0, sum_y = 0, sum_xx = 0, sum_xy = 0;
  int right = 0;
  for (int i = head; i != kNoLetter; i = letters[i].next, ++n) {
    const double x = right = letters[i].x, y = letters[i].y;
    sum_x += x;
    sum_y += y;
    sum_xx += x * x;
    sum_xy += x * y;
  }
  // Zero when all letters share one x, where no slope exists. For x of 0, 10, 20, 30, 40 and y of
  // 0 to 4 it is 5 * 3000 - 100 * 100 = 5000, and the slope is (5 * 300 - 100 * 10) / 5000 = 0.1.
  const double spread = n * sum_xx - sum_x * sum_x;
  if (n < kShortestFit || std::abs(spread) < 0.001) return {};
  return SkewChainFit{(n * sum_xy - sum_x * sum_y) / spread, letters[head].x, right};
}

MeasuredSkew MeasureSkewFromChains(SkewLetters& letters) {
  constexpr double kTrimmed = 0.13, kLargestVariance = 0.0005;
  CountChains(letters);
  std::vector<SkewChainFit> fits;
  size_t chained = 0;
  for (int head = 0; head < std::ssize(letters); ++head) {
    if (letters[head].count < kShortestFit) continue;
    chained += letters[head].count;
    if (const auto fit = FitLetterChain(letters, head)) fits.push_back(*fit);
  }
  // Fewer than four fits are enough only if their chains hold about half of the letters.
  if (fits.empty() || (fits.size() < 4 && chained < letters.size() / 2)) return {};

  std::ranges::sort(fits, std::greater(), &SkewChainFit::slope);
  // Taken off at both ends of the sorted slopes: 1 of 3 fits, leaving the middle one, or 3 of 20,
  // leaving 14. One or two fits are all kept.
  const size_t trim =
      fits.size() < 3 ? 0 : std::max<size_t>(1, std::lround(kTrimmed * static_cast<double>(fits.size())));
  double weight = 0, sum = 0, squares = 0;
  for (const SkewChainFit& fit : std::span(fits).subspan(trim, fits.size() - 2 * trim)) {
    // Longer chains fix the slope better, so they weigh more.
    const double extent = fit.right - fit.left;
    weight += extent;
    sum += extent * fit.slope;
    squares += extent * fit.slope * fit.slope;
  }
  const double mean = sum / weight, refined = RefineSlopeByPairs(letters, mean);
  MeasuredSkew measured = {{}, IsSlopeNonUniform(fits, refined)};
  // If the slopes scatter too widely no slope is given, but the uniformity answer still is.
  if (squares / weight - mean * mean <= kLargestVariance) measured.slope = static_cast<int>(kSlopeUnit * refined);
  return measured;
}

void DeskewLetterCentres(SkewLetters& letters, int slope) {
  for (SkewLetter& letter : letters) {
    // Keeps the measured height before levelling. A second call would overwrite it with a levelled
    // one.
    letter.raw_y = letter.y;
    // Widened to 64 bits because the product of position and slope may not fit an int.
    letter.y -= static_cast<int>(int64_t{letter.x} * slope / kSlopeUnit);
  }
}

double LineSkewdetect(std::span<const RECT> characters) {
  if (characters.empty()) return 0;
  const RECT &first = characters.front(), &last = characters.back();
  const bool vertical = std::abs(last.right - first.left) <= std::abs(last.bottom - first.top);
  SkewLetters letters;
  for (const RECT& box : characters) {
    if (!letters.empty()) letters.back().next = static_cast<int>(letters.size());
    letters.push_back(SkewLetter::Of(box));
    // A line that runs downwards has its axes swapped, so that the fit still has a spread in x.
    if (vertical) letters.back().Transpose();
  }
  const std::optional<SkewChainFit> fit = FitLetterChain(letters, 0);
  // Lines of fewer than five characters have no fit and count as level.
  return fit ? fit->slope : 0;
}

}  // namespace velmora

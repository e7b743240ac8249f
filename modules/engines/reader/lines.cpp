#include "engines/reader/lines.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <numeric>
#include <optional>
#include <ranges>
#include <tuple>

#include "geometry/regions/dinkus.h"

namespace velmora::reader {
namespace {

constexpr int kSmallestLetter = 6;  // pixels
constexpr int kNeighbours = 7;      // letters over which a line's course is measured
constexpr int kSizesInAZone = 3;    // body text, headings and notes

// In units of the typical letter's height.
constexpr double kShortestLetter = 0.75;  // commas and quotation marks are shorter
constexpr double kTallestLetter = 2.2;    // letters of two lines that touch are taller
constexpr double kSmallestPrint = 0.45;   // beside the zone's main text
constexpr double kFarthestMark = 1.25;    // from the middle of its line
constexpr double kFarthestPiece = 0.6;    // of a line, from its middle
constexpr double kSmallestPiece = 0.7;    // of a line, beside the line's size
constexpr double kWidestMarkGap = 2.5;    // between a mark and the end of its line
// A running head, a footer or a page number that the layout zones with a large title beside it: 7 pt beside 24 pt.
constexpr double kSmallestNotePrint = 0.25;
// Between a list item's mark and its text: a lone mark, and one of a column of marks down a list's items, set some
// four tenths of an inch before their text. Dust in a margin stands anywhere, as far from the lines as a list's
// bullets, but seldom at one x down several of them.
constexpr double kWidestListIndent = 4;
constexpr double kWidestColumnedListIndent = 6;
// A dash is at least this many times as wide as it is high, and this share of the height of the letters wide: a
// hyphen is about half as wide as they are high, and in a heavy face two and a half times as wide as its stroke.
constexpr double kDashElongation = 2.5;
constexpr double kShortestDash = 0.4;
// A bullet is a round or square dot from a quarter of the letters' height to their full height.
constexpr double kSmallestBullet = 0.25;
constexpr double kWidestBulletShape = 1.5;  // the longer side over the shorter
constexpr double kSpeck = 0.12;
// A full stop is a solid dot no larger than this share of the height of its line's letters.
constexpr double kLargestStopDot = 0.3;
// A dot that fills at least this part of its box is round or square, not a hairline.
constexpr double kSolidDot = 0.6;
// A row of solid dots that stand far apart is dust with as many clumps of two specks among them as this.
constexpr size_t kMostClumpsInARowOfDust = 1;
// The widest gap between a dot over a letter and the letter's top.
constexpr double kWidestDotGap = 0.35;
// Binarizing a dot of the strokes' width may leave it this many pixels narrower.
constexpr int kPixelsCutOffADot = 1;
// Binarizing a thin stroke may cut it across by this many rows of white. A hairline thinner than a pixel, as the tail
// of a comma of a thin serif face at 200 dpi, breaks into single pixels as far apart as this share of the letters'
// size, where that is more.
constexpr int kBrokenTailGap = 2;
constexpr double kBrokenHairlineGap = 0.2;
// A piece of a hairline broken off a mark runs a pixel wide, slanting or not: its ink is no more than its longer side
// and half again, where a blot of dust as large is solid.
constexpr double kMostHairlineInkPerSide = 1.5;
// The head of a comma or a full stop: no wider or taller than this share of the letters' size, no longer one way than
// this many times the other, and filled to this share of its box.
constexpr double kWidestStopHead = 0.35;
constexpr double kMostStopHeadElongation = 1.5;
constexpr double kLeastStopHeadFill = 0.6;
constexpr double kShortestRule = 6;
// The white between the text of a line and a stroke of a rule beside it, at the least.
constexpr double kRuleGap = 2.5;
// A stroke of a rule is no wider than this many strokes of the letters, and this many times as high as it is wide.
constexpr int kWidestRuleStroke = 2;
constexpr int kRuleStrokeElongation = 3;
// A face of fixed pitch sets a hyphen or a stop, narrow in its wide cell, this share of the letters' height from the
// next one of a row ("--", "...").
constexpr double kWidestFixedPitchGap = 1;
// A row of ink less than this share of the highest line of an area high holds marks, not letters.
constexpr double kLeastLetterLineShare = 0.5;

std::span<const RECT> SpineNear(const std::vector<RECT>& spine, int x) {
  const int count = std::min<int>(kNeighbours, spine.size());
  const int next = std::ranges::lower_bound(spine, x, {}, &RECT::left) - spine.begin();
  return std::span(spine).subspan(std::clamp<int>(next - count / 2, 0, spine.size() - count), count);
}

// A dot leader between the entries of a price list or a table of contents and their numbers: a row of at least this
// many solid dots on one baseline, at an even pitch of no more than this many of their widths. Its dots outnumber the
// letters of the zone, and taken for letters they would make its print as small as a full stop. A book sets the dots
// a full stop and a word space apart, which in a face of wide spaces, or where binarizing thins the dots, is more than
// four of their widths.
constexpr size_t kLeastLeaderDots = 6;
constexpr int kWidestLeaderPitch = 6;
constexpr double kLeaderPitchSpread = 0.35;  // of the row's first pitch, by which another pitch may differ
// A book sets its leaders' dots a blank apart, which in a face of small letters is more than their height: up to this
// many letter sizes between the centres of two dots.
constexpr double kWidestSpacedLeaderPitch = 1.5;
constexpr int kLeaderBaselineSlack = 1;  // pixels
// A leader's dots are no taller than this share of the letters beside them.
constexpr double kLargestLeaderDot = 0.4;

bool IsSolidDot(const Blob& blob, double least_fill = kSolidDot) {
  const int length = std::max(Width(blob.box), Height(blob.box)), breadth = std::min(Width(blob.box), Height(blob.box));
  return breadth > 0 && length <= kWidestBulletShape * breadth && blob.ink >= least_fill * Area(blob.box);
}

// How a row of dots is told: at least `fewest` dots, and a pitch of no more than `widest_pitch` pixels, or where that
// is 0, no more than `kWidestLeaderPitch` of their widths; each dot fills at least `least_fill` of its box.
struct DotRow {
  size_t fewest = kLeastLeaderDots;
  int widest_pitch = 0;
  double least_fill = kSolidDot;
};

// The rows of dots that may be leaders, each its blobs from left to right. Each row is followed from its leftmost dot
// to the nearest dot on its right whose foot stands level with it, at the pitch of the row's first two dots.
std::vector<std::vector<size_t>> LeaderRows(const std::vector<Blob>& blobs, const DotRow& shape = {}) {
  // The solid dots whose feet stand on each pixel row, by their centres from left to right.
  std::map<int, std::vector<std::pair<int, size_t>>> feet;
  for (size_t i = 0; i < blobs.size(); ++i) {
    if (IsSolidDot(blobs[i], shape.least_fill)) feet[blobs[i].box.bottom].emplace_back(Center(blobs[i].box).x, i);
  }
  for (auto& [bottom, dots] : feet) std::ranges::sort(dots);
  std::vector<std::vector<size_t>> rows;
  std::vector<bool> taken(blobs.size(), false);
  const auto next_dot = [&](size_t last, int pitch) -> std::optional<size_t> {
    const RECT& box = blobs[last].box;
    const int centre = Center(box).x;
    std::optional<std::pair<int, size_t>> nearest;
    for (int bottom = box.bottom - kLeaderBaselineSlack; bottom <= box.bottom + kLeaderBaselineSlack; ++bottom) {
      const auto row = feet.find(bottom);
      if (row == feet.end()) continue;
      const auto right = std::ranges::upper_bound(row->second, std::pair(centre, SIZE_MAX));
      if (right != row->second.end() && (!nearest || right->first < nearest->first)) nearest = *right;
    }
    if (!nearest || taken[nearest->second]) return std::nullopt;
    const int step = nearest->first - centre;
    const int widest = shape.widest_pitch > 0 ? shape.widest_pitch : kWidestLeaderPitch * Width(box);
    if (step > widest || (pitch > 0 && std::abs(step - pitch) > kLeaderPitchSpread * pitch)) return std::nullopt;
    return nearest->second;
  };
  // The rows are started from the left: a leader on a page scanned a little askew climbs or falls a pixel every few
  // dots, and a row started at its highest foot took the dots of its end, too few for a leader, which the rest of the
  // row then lacked.
  std::vector<std::pair<int, size_t>> starts;
  for (const auto& [bottom, dots] : feet) starts.insert(starts.end(), dots.begin(), dots.end());
  std::ranges::stable_sort(starts, {}, [](const auto& start) { return start.first; });
  for (const auto& [centre, start] : starts) {
    if (taken[start]) continue;
    std::vector<size_t> row{start};
    taken[start] = true;
    int pitch = 0;
    while (const std::optional<size_t> next = next_dot(row.back(), pitch)) {
      if (pitch == 0) pitch = Center(blobs[*next].box).x - Center(blobs[row.back()].box).x;
      row.push_back(*next);
      taken[*next] = true;
    }
    if (row.size() >= shape.fewest) rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<bool> DotsOfRows(const std::vector<std::vector<size_t>>& rows, size_t blobs) {
  std::vector<bool> dots(blobs, false);
  for (const std::vector<size_t>& row : rows) {
    for (const size_t dot : row) dots[dot] = true;
  }
  return dots;
}

// Which of the blobs are dots of a leader.
std::vector<bool> LeaderDots(const std::vector<Blob>& blobs, const DotRow& shape = {}) {
  return DotsOfRows(LeaderRows(blobs, shape), blobs.size());
}

// Whether a row of dots leads from print to print, as a leader does from an entry to its number: letters stand beside
// both of its ends at the height of its dots, and none stands just over them. The dots of a dotted table rule
// that the cleaning left run along the top or the foot of a row of cells, over or under their letters, and lead
// nowhere: taken for a leader, they had a table's letters sized by its small ones.
bool LeadsBetweenPrint(const std::vector<Blob>& blobs, const std::vector<bool>& dots, const std::vector<size_t>& row,
                       int letters) {
  constexpr double kShortestLetterBeside = 0.5;  // of the letters' height, below which a blob is a speck or a mark
  constexpr double kWidestGapToThePrint = 2;     // letter heights between an end of the row and the print beside it
  // A leader's dots may hang below the baseline by a comma's depth: the letters beside it may end this high over the
  // foot of its dots.
  constexpr double kHighestFootBeside = 0.45;
  // Letters whose feet stand this near over the dots stand on them, as a row's letters over the rule under it; the
  // line above a leader stands farther off.
  constexpr double kClearanceOverALeader = 0.75;
  RECT span = blobs[row.front()].box;
  for (const size_t dot : row) span = Union(span, blobs[dot].box);
  bool before = false, after = false;
  for (size_t i = 0; i < blobs.size(); ++i) {
    const RECT& box = blobs[i].box;
    if (dots[i] || Height(box) < kShortestLetterBeside * letters) continue;
    const bool across = box.left < span.right && box.right > span.left;
    if (across && box.bottom <= span.top && span.top - box.bottom <= kClearanceOverALeader * letters) return false;
    const bool level = box.top < span.bottom && box.bottom >= span.top - kHighestFootBeside * letters;
    if (across || !level) continue;
    before |= box.right <= span.left && span.left - box.right <= kWidestGapToThePrint * letters;
    after |= box.left >= span.right && box.left - span.right <= kWidestGapToThePrint * letters;
  }
  return before && after;
}

// How much a blob counts among the zone's letters: specks little, and a picture no more than a letter.
int LetterWeight(const Blob& blob) {
  constexpr int kGreatestWeight = 40;
  return std::min({Width(blob.box), Height(blob.box), kGreatestWeight});
}

// The height below which half of the weight of the blobs lies, leaving out those that `skip` names.
int WeightedMedianHeight(const std::vector<Blob>& blobs, int smallest, const std::vector<bool>& skip) {
  std::vector<std::pair<int, int>> weighted;
  int64_t total = 0;
  for (size_t i = 0; i < blobs.size(); ++i) {
    const Blob& blob = blobs[i];
    if (Height(blob.box) < smallest || skip[i]) continue;
    weighted.emplace_back(Height(blob.box), LetterWeight(blob));
    total += weighted.back().second;
  }
  std::ranges::sort(weighted);
  int64_t below = 0;
  for (const auto& [height, weight] : weighted) {
    if (2 * (below += weight) >= total) return height;
  }
  return 0;
}

// The height of the small letters of a list whose entries lead by rows of dots to their numbers: a contents page, a
// list of figures, a price list. Its short entries are full of capitals and figures, and half of its width may lie in
// letters as tall as the capitals, so that its median stood on their height. Where the blobs clearly lower than the
// median, and no lower than the small letters of a Latin face stand beside its capitals, hold a good share of the
// width, their own median is the zone's letter size.
int SmallLetterHeight(const std::vector<Blob>& blobs, int smallest, int median, const std::vector<bool>& skip) {
  constexpr double kLowestSmallLetter = 0.5;      // of the capitals' height
  constexpr double kSmallLetterMargin = 0.08;     // of it, below which the small letters stand
  constexpr int kLeastSmallLetterMargin = 2;      // pixels, for the overshoot of round letters
  constexpr double kLeastSmallLetterShare = 0.3;  // of the width of the zone's letters
  // A sign broken into pieces, a star's arms, is no line of small letters.
  constexpr int kLeastSmallLetters = 4;
  const int lowest = std::max(smallest, static_cast<int>(std::ceil(kLowestSmallLetter * median)));
  const int highest =
      median - std::max(kLeastSmallLetterMargin, static_cast<int>(std::ceil(kSmallLetterMargin * median)));
  std::vector<bool> not_small = skip;
  int64_t total = 0, small = 0;
  int small_letters = 0;
  for (size_t i = 0; i < blobs.size(); ++i) {
    const int height = Height(blobs[i].box);
    if (skip[i] || height < lowest) continue;
    const int weight = LetterWeight(blobs[i]);
    total += weight;
    if (height <= highest) {
      small += weight;
      ++small_letters;
    } else {
      not_small[i] = true;
    }
  }
  if (small_letters < kLeastSmallLetters || small < kLeastSmallLetterShare * static_cast<double>(total)) return median;
  return WeightedMedianHeight(blobs, lowest, not_small);
}

bool IsRuleOrFrame(const Blob& blob, int size) {
  const int length = std::max(Width(blob.box), Height(blob.box)), breadth = std::min(Width(blob.box), Height(blob.box));
  if (length < kShortestRule * size) return false;
  const bool thin = blob.ink < length * size / 4 || (breadth < size / 2 && blob.ink > Area(blob.box) / 2);
  const bool hollow = breadth > kTallestLetter * size && blob.ink < Area(blob.box) / 12;
  return (thin && (breadth < 0.8 * size || Height(blob.box) == length)) || hollow;
}

// Sweeps from left to right; each letter joins the line whose recent letters it matches best in height and place.
void ChainLetters(std::vector<Blob> letters, int round, std::vector<TextLine>& lines) {
  constexpr double kInertia = 0.7;
  constexpr double kLeastDropBelowASign = 0.25;  // of the sign's height, by which a letter's foot reaches below it
  constexpr size_t kStrokesOfADoubleQuote = 2;
  constexpr double kWidestDoubleQuote = 1.5;  // of its height
  // A word space is well under a letter's height; a sign this close after the letters of a line stands in it.
  constexpr double kWidestGapBeforeAMark = 1.0;  // in heights of the line's band
  struct Chain {
    double top, bottom;
    TextLine line;
    // Its first blob stands before any line's letters on its rows. A sign raised among them takes no letters: its band,
    // over the line's small letters, matched the ascenders after it better than the line's own, pulled down by the
    // descenders, and drew them off their line.
    bool opens_line = true;
  };
  std::vector<Chain> chains;
  std::ranges::stable_sort(letters, {}, [](const Blob& blob) { return blob.box.left; });
  for (Blob& letter : letters) {
    const double top = letter.box.top, bottom = letter.box.bottom;
    Chain* best = nullptr;
    double best_match = 0;
    for (Chain& chain : chains) {
      if (!chain.opens_line) continue;
      const double shared = std::min(bottom, chain.bottom) - std::max(top, chain.top);
      if (shared < 0.45 * std::min(bottom - top, chain.bottom - chain.top)) continue;
      const double match = shared / (std::max(bottom, chain.bottom) - std::min(top, chain.top));
      if (match > best_match) best = &chain, best_match = match;
    }
    if (!best) {
      // A sign raised after a word of a line, as a footnote's mark is in the text, stands over that line's band and
      // close after its last letter.
      const bool among_letters = std::ranges::any_of(chains, [&](const Chain& chain) {
        const double height = chain.bottom - chain.top;
        return chain.opens_line && chain.top < bottom && chain.bottom > bottom &&
               letter.box.left - chain.line.spine.back().right <= kWidestGapBeforeAMark * height;
      });
      best = &chains.emplace_back(Chain{top, bottom, {}, !among_letters});
    }
    // A chain's first blob may be a sign raised over the letters, as a footnote's mark is before its note, or its
    // first two the strokes of an opening double quotation mark, together no wider than half as much again as high. Its
    // band would hold the chain up among the ascenders, and the small letters after them would start a second line on
    // the same rows; the band is given up to the first taller letter that reaches down below the sign.
    const double first_height = best->bottom - best->top;
    const std::vector<RECT>& opening = best->line.spine;
    const bool one_sign =
        opening.size() == 1 || (opening.size() == kStrokesOfADoubleQuote &&
                                opening.back().right - opening.front().left <= kWidestDoubleQuote * first_height);
    const bool after_raised_sign =
        one_sign && bottom - top > first_height && bottom - best->bottom > kLeastDropBelowASign * first_height;
    best->top = after_raised_sign ? top : std::lerp(top, best->top, kInertia);
    best->bottom = after_raised_sign ? bottom : std::lerp(bottom, best->bottom, kInertia);
    best->line.spine.push_back(letter.box);
    best->line.Add(std::move(letter));
  }
  for (Chain& chain : chains) {
    std::vector<int> heights;
    for (const RECT& box : chain.line.spine) heights.push_back(Height(box));
    chain.line.size = Median(std::move(heights));
    chain.line.round = round;
    lines.push_back(std::move(chain.line));
  }
}

// How far `part` lies from the middle of `line`, in units of the line's size.
double DistanceFrom(const TextLine& line, const TextLine& part) {
  std::vector<int> distances;
  for (const RECT& box : part.spine) distances.push_back(std::abs(Center(box).y - line.MiddleAt(box.left)));
  return 1.0 * Median(std::move(distances)) / line.size;
}

// Whether `part` is a piece of the same line, or a sparse chain of its quotes, commas and broken-off descenders. A
// chain of much smaller letters that is no sparser is a line of smaller print: the text inside a framed box, whose
// frame's upright stroke, found alone as a line of its height, stands beside it on the same row.
bool RunsAlong(const TextLine& part, const TextLine& line) {
  if (OverlapHeight(part.box, Inflate(line.box, 0, line.size)) <= 0) return false;
  const bool smaller = part.size < kSmallestPiece * line.size;
  if (smaller && part.spine.size() >= line.spine.size()) return false;
  const bool marks = smaller || 2 * part.spine.size() < line.spine.size();
  return DistanceFrom(line, part) <= (marks ? kFarthestMark : kFarthestPiece);
}

void MergeFragments(std::vector<TextLine>& lines) {
  const auto weight = [](const TextLine& line) { return int64_t{line.size} * line.size * std::ssize(line.spine); };
  std::ranges::stable_sort(lines, std::greater(), weight);
  std::vector<TextLine> kept;
  for (TextLine& part : lines) {
    const auto line = std::ranges::find_if(kept, [&](const TextLine& other) { return RunsAlong(part, other); });
    if (line == kept.end()) {
      kept.push_back(std::move(part));
      continue;
    }
    if (part.size >= kShortestLetter * line->size && DistanceFrom(*line, part) <= kFarthestPiece) {
      line->spine.insert(line->spine.end(), part.spine.begin(), part.spine.end());
      std::ranges::stable_sort(line->spine, {}, &RECT::left);
    }
    for (Blob& blob : part.blobs) line->Add(std::move(blob));
    line->round = std::min(line->round, part.round);
  }
  lines = std::move(kept);
}

// The lines whose middle passes through `box`, from top to bottom.
std::vector<TextLine*> LinesThrough(const RECT& box, std::vector<TextLine>& lines) {
  std::vector<TextLine*> crossed;
  for (TextLine& line : lines) {
    if (!IsOverlapRects(Inflate(box, Height(box), 0), line.box)) continue;
    if (const int middle = line.MiddleAt(box.left); middle >= box.top && middle < box.bottom) crossed.push_back(&line);
  }
  std::ranges::sort(crossed, {}, [&](const TextLine* line) { return line->MiddleAt(box.left); });
  return crossed;
}

// The pieces of the line that lie within the box of a tall letter: where a hairline of a large capital breaks, the
// foot of its stem is a blob of its own, letter high, and was taken into the line on whose baseline the capital stands.
// Its serif may reach a pixel or two past the rest of the letter: most of its box lies within the letter's.
constexpr int kPieceWithinParts = 4, kPieceWithinShare = 3;

bool IsPieceOf(const RECT& tall, const Blob& piece) {
  return kPieceWithinParts * Area(Intersection(tall, piece.box)) >= kPieceWithinShare * Area(piece.box);
}

// Where the line's text begins beside a tall letter: its first blob that is no piece of the letter.
int TextLeftBeside(const TextLine& line, const RECT& tall) {
  int left = INT_MAX;
  for (const Blob& piece : line.blobs) {
    if (!IsPieceOf(tall, piece)) left = std::min(left, piece.box.left);
  }
  return left == INT_MAX ? line.box.left : left;
}

bool IsDropCapital(const Blob& blob, const std::vector<TextLine*>& crossed) {
  constexpr size_t kDeepestInitial = 6;  // lines
  const RECT& box = blob.box;
  return crossed.size() <= kDeepestInitial && 5 * Width(box) > Height(box) && Width(box) < 2 * Height(box) &&
         Width(box) > crossed.front()->size && !crossed.front()->drop_capital &&
         std::ranges::all_of(crossed,
                             [&](const TextLine* line) { return TextLeftBeside(*line, box) > Center(box).x; }) &&
         TextLeftBeside(*crossed.back(), box) >= box.right;
}

// Gives the drop capital back the pieces of it that the lines beside it took in, and fits their boxes and spines to
// the letters left.
void TakeBackPieces(Blob& capital, const std::vector<TextLine*>& crossed) {
  const RECT box = capital.box;
  for (TextLine* line : crossed) {
    const auto pieces = std::ranges::partition(line->blobs, [&](const Blob& piece) { return !IsPieceOf(box, piece); });
    if (pieces.begin() == line->blobs.end() || pieces.begin() == line->blobs.begin()) continue;
    for (const Blob& piece : pieces) {
      for (const InkRun& run : piece.runs) capital.Add(run);
      std::erase_if(line->spine, [&](const RECT& letter) { return letter == piece.box; });
    }
    line->blobs.erase(pieces.begin(), pieces.end());
    line->box = {};
    for (const Blob& piece : line->blobs) line->box = Union(line->box, piece.box);
    if (line->spine.empty()) line->spine.push_back(line->blobs.front().box);
  }
}

// The first line of the paragraph that a drop capital opens. The capital stands on the baseline of a later line, and
// a capital of a small size, or one of a face whose capitals are short, may not rise to the middle of the first line:
// its top lies under that line, less than a line's pitch below it, and the line begins beside the capital as the lines
// that it crosses do. Given to the line that it crosses first, the capital began that line's first word, and the
// paragraph's first word lost its initial.
TextLine* LineOpenedBy(const RECT& capital, TextLine* first_crossed, std::vector<TextLine>& lines) {
  TextLine* above = nullptr;
  for (TextLine& line : lines) {
    if (line.box.bottom > first_crossed->box.top || OverlapWidth(line.box, first_crossed->box) <= 0) continue;
    if (!above || line.box.bottom > above->box.bottom) above = &line;
  }
  if (!above || above->drop_capital) return first_crossed;
  const bool beside =
      above->box.left >= capital.right && std::abs(above->box.left - first_crossed->box.left) <= first_crossed->size;
  const int pitch = first_crossed->box.top - above->box.top;
  const bool just_over = capital.top >= above->MiddleAt(capital.left) && capital.top - above->box.bottom < pitch;
  return beside && just_over ? above : first_crossed;
}

// Letters of neighbouring lines that touch are cut apart halfway between the lines.
void ShareOut(const Blob& blob, const std::vector<TextLine*>& crossed) {
  std::vector<int> middles;
  for (const TextLine* line : crossed) middles.push_back(line->MiddleAt(Center(blob.box).x));
  std::vector<Blob> parts(crossed.size());
  for (const InkRun& run : blob.runs) {
    const auto nearest = std::ranges::min_element(middles, {}, [&](int middle) { return std::abs(middle - run.y); });
    parts[nearest - middles.begin()].Add(run);
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].ink) crossed[i]->Add(std::move(parts[i]));
  }
}

// A box drawn around a word or a figure, as a form frames a quantity or a tick box its mark: an outline thinner than
// this share of its area, round letters of the line it crosses. Shown with them, its sides read as brackets and bars.
constexpr double kMostBoxInk = 0.25;

// Whether the outline's ink passes above and below the letter in its columns, and beside it on its rows on both
// sides. The tail of a capital Q that sweeps under the letter after it, as in "Queen", lies in a box that takes in that
// letter too, but it runs below it alone.
bool Encloses(const Blob& outline, const RECT& letter) {
  bool above = false, below = false, left = false, right = false;
  for (const InkRun& run : outline.runs) {
    const bool in_columns = run.left < letter.right && letter.left < run.right;
    const bool in_rows = run.y >= letter.top && run.y < letter.bottom;
    above = above || (in_columns && run.y < letter.top);
    below = below || (in_columns && run.y >= letter.bottom);
    left = left || (in_rows && run.right <= letter.left);
    right = right || (in_rows && run.left >= letter.right);
  }
  return above && below && left && right;
}

// A blob up to this many times as tall as the line's letters may be a letter with a sweeping tail, which must enclose
// the letters in its box to be taken for a box round them; a taller one is the frame of a figure or a picture.
constexpr int kTallestSweepInSizes = 3;

bool IsBoxAroundLettersOf(const Blob& blob, const TextLine& line) {
  const bool letter_high = Height(blob.box) <= kTallestSweepInSizes * line.size;
  const auto inside = [&](const Blob& letter) {
    return Contains(blob.box, letter.box) && !(letter.box == blob.box) && (!letter_high || Encloses(blob, letter.box));
  };
  return blob.ink <= kMostBoxInk * static_cast<double>(Area(blob.box)) && std::ranges::any_of(line.blobs, inside);
}

// False when the blob belongs to none of the lines.
bool PlaceTall(Blob& blob, std::vector<TextLine>& lines) {
  constexpr size_t kMostTouchingLines = 3;
  std::vector<TextLine*> crossed = LinesThrough(blob.box, lines);
  // Beside a much larger letter, a short chain is its punctuation rather than a line.
  std::erase_if(crossed,
                [&](const TextLine* line) { return line->spine.size() < 3 && 3 * line->size < Height(blob.box); });
  if (crossed.empty()) return false;
  if (crossed.size() == 1) {
    if (!IsBoxAroundLettersOf(blob, *crossed.front())) crossed.front()->Add(std::move(blob));
  } else if (IsDropCapital(blob, crossed)) {
    TakeBackPieces(blob, crossed);
    LineOpenedBy(blob.box, crossed.front(), lines)->drop_capital = std::move(blob);
  } else if (crossed.size() <= kMostTouchingLines) {
    ShareOut(blob, crossed);
  }
  return true;
}

// The strokes of the line's letters: the length of their typical row of ink, the median of its runs' lengths. It is
// asked for each mark placed beside the line, several times over: the lengths of a stroke's width are counted in a
// table, and only where the median lies beyond them are all the lengths gathered and sorted.
int StrokeWidth(const TextLine& line) {
  constexpr int kCountedLengths = 64;
  std::array<int, kCountedLengths> counts{};
  size_t total = 0, shorter = 0, counted = 0;
  for (const Blob& blob : line.blobs) {
    for (const InkRun& run : blob.runs) {
      const int length = run.right - run.left;
      ++total;
      if (length < 0) {
        ++shorter;
      } else if (length < kCountedLengths) {
        ++counts[length];
        ++counted;
      }
    }
  }
  if (total == 0) return 1;
  // The length that the median takes: the one at this place among all of them in order.
  const size_t middle = total / 2;
  if (middle >= shorter && middle < shorter + counted) {
    size_t before = shorter;
    for (int length = 0;; ++length) {
      before += counts[length];
      if (middle < before) return length;
    }
  }
  std::vector<int> lengths;
  lengths.reserve(total);
  for (const Blob& blob : line.blobs) {
    for (const InkRun& run : blob.runs) lengths.push_back(run.right - run.left);
  }
  return Median(std::move(lengths));
}

// Whether a blob is a letter of the line that a dot may stand over. On a short line of capitals, cedillas and
// descenders ("Çiçek sokağı") the line's size is theirs, and its x-height letters, shorter than a letter of that size,
// stand on the baseline all the same, which no comma or quotation mark does.
bool IsLetterUnderDot(const Blob& letter, const TextLine& line) {
  const int height = Height(letter.box);
  if (height >= kShortestLetter * line.size) return true;
  const int foot = std::abs(letter.box.bottom - line.BaselineAt(Center(letter.box).x));
  return height >= kSmallestPrint * line.size && foot <= kSpeck * line.size;
}

// Whether a dot stands just over one of the line's letters, above its top, as the dots of a ё or an ü do.
bool StandsOverLetter(const Blob& dot, const TextLine& line) {
  const int widest_gap = static_cast<int>(std::ceil(kWidestDotGap * line.size));
  return std::ranges::any_of(line.blobs, [&](const Blob& letter) {
    return dot.box.left >= letter.box.left && dot.box.right <= letter.box.right && dot.box.bottom <= letter.box.top &&
           letter.box.top - dot.box.bottom <= widest_gap && IsLetterUnderDot(letter, line);
  });
}

bool IsSpeckSized(const Blob& blob, const TextLine& line) {
  return std::max(Width(blob.box), Height(blob.box)) <= kSpeck * line.size;
}

// Whether a mark is shaped as a full stop, the dot of an i or of a colon, or a bullet: a speck, or a solid round or
// square dot shorter than a letter. Dust is strewn in such dots, as large as the stops of the print or larger, and
// only where a dot stands tells it from print.
bool IsDotShaped(const Blob& blob, const TextLine& line) {
  return IsSpeckSized(blob, line) ||
         (IsSolidDot(blob) && std::max(Width(blob.box), Height(blob.box)) < kShortestLetter * line.size);
}

// A dot no thinner than the line's strokes, measured by its box, whose sides binarizing may cut by a pixel each way
// more than a stroke's.
bool IsSolidDot(const Blob& blob, const TextLine& line) {
  return blob.ink >= kSolidDot * static_cast<double>(Area(blob.box)) &&
         std::min(Width(blob.box), Height(blob.box)) + kPixelsCutOffADot >= StrokeWidth(line);
}

bool RestsOnTheBaseline(const Blob& blob, const TextLine& line) {
  return std::abs(blob.box.bottom - line.BaselineAt(Center(blob.box).x)) <= kSpeck * line.size;
}

enum class Toward { kLeft, kRight };

// The nearest solid dot of the line beside `dot` on one side, its foot level with the dot's and of about its size;
// null where there is none.
const Blob* DotBeside(const Blob& dot, const TextLine& line, Toward side) {
  const Blob* nearest = nullptr;
  const int size = std::max(Width(dot.box), Height(dot.box));
  const auto beside = [&](const RECT& box) {
    return side == Toward::kLeft ? box.right <= dot.box.left : box.left >= dot.box.right;
  };
  const auto nearer = [&](const RECT& box, const RECT& than) {
    return side == Toward::kLeft ? box.left > than.left : box.left < than.left;
  };
  for (const Blob& other : line.blobs) {
    if (&other == &dot || !beside(other.box) || !IsSolidDot(other)) continue;
    if (std::abs(other.box.bottom - dot.box.bottom) > kLeaderBaselineSlack ||
        std::abs(std::max(Width(other.box), Height(other.box)) - size) > 2 * kPixelsCutOffADot) {
      continue;
    }
    if (!nearest || nearer(other.box, nearest->box)) nearest = &other;
  }
  return nearest;
}

// Whether a dot goes on with a leader of the line on one side: level with the two dots next to it there and at their
// pitch, no more than a letter size apart.
bool ContinuesALeaderToward(const Blob& dot, const TextLine& line, Toward side) {
  const Blob* next = DotBeside(dot, line, side);
  const Blob* after_next = next ? DotBeside(*next, line, side) : nullptr;
  if (!after_next) return false;
  const int pitch = std::abs(Center(after_next->box).x - Center(next->box).x);
  const int step = std::abs(Center(next->box).x - Center(dot.box).x);
  return pitch > 0 && pitch <= line.size && step <= line.size && std::abs(step - pitch) <= kLeaderPitchSpread * pitch;
}

// Whether a dot goes on with the leader of the line: level with the two dots before it and at their pitch, no more
// than a letter size apart. Binarizing may leave one dot of a leader a pixel smaller than the others, and so as small
// as a speck; where the leader hangs below the baseline, as some faces set it, that dot was left out as dirt, and the
// row, a dot short, was no longer even: read as letters, or cut into groups of dots.
bool ContinuesALeaderOf(const Blob& dot, const TextLine& line) {
  return ContinuesALeaderToward(dot, line, Toward::kLeft);
}

// Binarizing small print at a high threshold thins the dot of an i or a j to a pixel, thinner than the strokes and
// farther from the stem by the rows it lost, and the recogniser, shown the stem without it, read "is" as "ts" or "1s"
// and "li" or "fi" as "h". A speck centred over a stem no wider than one with its serifs and no taller than the small
// letters, and no farther above it than a dot stands plus the stroke's width, is that dot. A speck of dirt seldom lands
// so, and a capital I, an l or a t, which rise higher, takes no dot.
bool IsThinnedDotOverStem(const Blob& dot, const TextLine& line) {
  constexpr int kWidestStem = 3;        // strokes, with the serifs either side
  constexpr double kTallestStem = 0.8;  // of the line's ascent: the x-height of a Latin face is lower
  const double tallest = kTallestStem * line.Ascent();
  const int widest_dot_gap = static_cast<int>(std::ceil(kWidestDotGap * line.size));
  const int centre = Center(dot.box).x;
  // The strokes are measured over the whole line, and only for a speck that stands over a small letter.
  std::optional<int> stroke;
  return std::ranges::any_of(line.blobs, [&](const Blob& stem) {
    const int height = line.BaselineAt(Center(stem.box).x) - stem.box.top;
    if (centre < stem.box.left || centre >= stem.box.right || dot.box.bottom > stem.box.top || height > tallest ||
        !IsLetterUnderDot(stem, line)) {
      return false;
    }
    if (!stroke) stroke = StrokeWidth(line);
    return Width(stem.box) <= kWidestStem * *stroke && 2 * std::abs(centre - Center(stem.box).x) <= *stroke &&
           stem.box.top - dot.box.bottom <= widest_dot_gap + *stroke;
  });
}

// Whether a dot stands on the baseline just after a letter of the line, as a full stop does.
bool StandsAsStopAfterLetter(const Blob& dot, const TextLine& line) {
  if (!RestsOnTheBaseline(dot, line)) return false;
  const int widest_gap = static_cast<int>(std::ceil(kWidestDotGap * line.size));
  return std::ranges::any_of(line.blobs, [&](const Blob& letter) {
    return letter.box.right <= dot.box.left && dot.box.left - letter.box.right <= widest_gap &&
           IsLetterUnderDot(letter, line);
  });
}

// A pixel of a gray scan's noise, enlarged for reading, is as large as the dots of small print, and it is no more
// solid than theirs: taken for print, it joined a line's start or end, or the white between words, and was read as a
// stroke, a dash or a quotation mark ("the post -", "Hollis, |"). It is print only where it stands as a dot of print
// does: over a stem or just over a letter, on the baseline just after a letter, or on with a leader.
bool StandsAsDotOfPrint(const Blob& dot, const TextLine& line) {
  return IsThinnedDotOverStem(dot, line) || StandsOverLetter(dot, line) || StandsAsStopAfterLetter(dot, line) ||
         ContinuesALeaderOf(dot, line);
}

// A bullet set between words, or a middle dot, stands halfway up the small letters, and is larger than a stop.
bool StandsAmidTheSmallLetters(const Blob& dot, const TextLine& line) {
  constexpr double kMiddleOfTheLetters = 0.5;
  const int rise = line.BaselineAt(Center(dot.box).x) - Center(dot.box).y;
  return std::max(Width(dot.box), Height(dot.box)) > kLargestStopDot * line.size &&
         std::abs(rise - kMiddleOfTheLetters * line.size) <= kSpeck * line.size;
}

// A piece that binarizing broke off a letter, as the arm of an r or a foot of an m: a dot no farther than the width of
// a stroke, and the pixel that binarizing cuts off either side of the break, from the box of one of the letters along
// the line, or of another piece of a letter that is no dot. Small print set light falls into several pieces: the e of
// a light face at 7 and 9 points lost the shoulder of its bowl, where the stroke thins, and shown the arc alone the
// recogniser read "c" ("mcan", "Objcet").
bool IsPieceOfALetter(const Blob& dot, const TextLine& line) {
  const int reach = StrokeWidth(line) + 2 * kPixelsCutOffADot;
  const auto beside = [&](const RECT& piece) { return IsOverlapRects(dot.box, Inflate(piece, reach, reach)); };
  return std::ranges::any_of(line.spine, beside) || std::ranges::any_of(line.blobs, [&](const Blob& piece) {
           return &piece != &dot && !IsDotShaped(piece, line) && beside(piece.box);
         });
}

// Whether a mark stands on the baseline as a full stop does, or hangs from it through the baseline as a comma does.
bool StandsOnOrHangsFromTheBaseline(const Blob& mark, const TextLine& line) {
  const int baseline = line.BaselineAt(Center(mark.box).x);
  return RestsOnTheBaseline(mark, line) || (mark.box.top < baseline && mark.box.bottom > baseline);
}

enum class Placing { kOver, kUnder };

// A dot over or under a letter of the line that stands on the baseline, centred on its columns, as the dot of an i, an
// accent or the dot below a Vietnamese vowel stands: a dot of a stop's size may be wider than the stem it stands over.
bool StandsCentredOnALetter(const Blob& dot, const TextLine& line, Placing placing) {
  const int widest_gap = static_cast<int>(std::ceil(kWidestDotGap * line.size));
  const int centre = Center(dot.box).x;
  return std::ranges::any_of(line.blobs, [&](const Blob& letter) {
    const int gap = placing == Placing::kOver ? letter.box.top - dot.box.bottom : dot.box.top - letter.box.bottom;
    return centre >= letter.box.left && centre < letter.box.right && gap >= 0 && gap <= widest_gap &&
           IsLetterUnderDot(letter, line) && (placing == Placing::kOver || RestsOnTheBaseline(letter, line));
  });
}

// Whether a mark is two strokes side by side, as a double quotation mark is where its heads ran together: most of its
// rows cross two runs of ink, and none more.
bool IsTwoStrokesSideBySide(const Blob& mark) {
  std::map<int, int> runs_in_row;
  for (const InkRun& run : mark.runs) ++runs_in_row[run.y];
  constexpr int kRunsOfTwoStrokes = 2;
  int split = 0;
  for (const auto& [y, runs] : runs_in_row) {
    if (runs > kRunsOfTwoStrokes) return false;
    split += runs == kRunsOfTwoStrokes;
  }
  return 2 * split > Height(mark.box);
}

// The height of the line's small letters. Small print binarized from gray runs its letters together into blobs that
// hold an ascender, and where most of a line's letters are so joined its size is the height of its ascenders: there
// its shorter letters, the lower quarter of its spine, stand clearly lower, and give the small letters' height.
int SmallLettersHeight(const TextLine& line) {
  constexpr size_t kFewestLettersToMeasure = 8;
  constexpr double kClearlyLower = 0.85;  // of the line's size
  if (line.x_height > 0) return line.x_height;
  if (line.spine.size() < kFewestLettersToMeasure) return line.size;
  std::vector<int> heights;
  heights.reserve(line.spine.size());
  for (const RECT& letter : line.spine) heights.push_back(Height(letter));
  const auto quarter = heights.begin() + static_cast<std::ptrdiff_t>(heights.size() / 4);
  std::ranges::nth_element(heights, quarter);
  return *quarter <= kClearlyLower * line.size ? *quarter : line.size;
}

// A dot beside a letter of the line, no farther from it than the letters' height: at its foot as a full stop or a
// decimal point stands, between the baseline and the foot, or a little under the foot, as the stop of a face of
// Korean or Chinese stands at the foot of the square that holds the letter; or level with the top of a capital or an
// ascender as a quotation mark hangs. The letter beside
// it tells the height where the line's course, measured over several letters, strays from it on a page scanned askew.
// A quotation mark beside a small letter, or after a comma, has no such top beside it ("‘a woman’s", "eyelids,’"):
// it is a stroke taller than wide, or two such strokes side by side whose heads ran together ("trouble,”"), and at
// least about a third as tall as the small letters, that rises over them, no higher than the line's ascenders, and
// hangs down no lower than their middle, where dust seldom lies so shaped.
bool StandsLevelWithALetterBeside(const Blob& dot, const TextLine& line) {
  constexpr double kLeastQuoteElongation = 1.25;  // its height over its width
  constexpr double kShortestQuote = 0.3;          // of the small letters' height
  const int slack = static_cast<int>(kSpeck * line.size) + kPixelsCutOffADot;
  const int baseline = line.BaselineAt(Center(dot.box).x), small_letters_top = baseline - line.size;
  const int quote_rises_over = baseline - SmallLettersHeight(line);
  const bool quote_shaped = Height(dot.box) >= kLeastQuoteElongation * Width(dot.box) || IsTwoStrokesSideBySide(dot);
  const bool hangs_as_a_quote = quote_shaped && Height(dot.box) >= kShortestQuote * line.size &&
                                dot.box.top >= baseline - line.Ascent() - slack &&
                                dot.box.top < quote_rises_over - slack && 2 * (baseline - dot.box.bottom) > line.size;
  return std::ranges::any_of(line.blobs, [&](const Blob& letter) {
    const int gap = std::max(letter.box.left - dot.box.right, dot.box.left - letter.box.right);
    if (gap < 0 || gap > line.size || Height(letter.box) < kShortestLetter * line.size) return false;
    const bool at_the_foot = dot.box.bottom >= std::min(baseline, letter.box.bottom) - slack &&
                             dot.box.bottom <= letter.box.bottom + kWidestDotGap * line.size;
    return at_the_foot || hangs_as_a_quote ||
           (letter.box.top < small_letters_top - slack && std::abs(dot.box.top - letter.box.top) <= slack);
  });
}

// Old-style figures stand at the height of the small letters, and the 3, 4, 5, 7 and 9 hang below the baseline: in a
// column of amounts such as "574.74", whose figures all hang, the line's course runs along their feet, and the point,
// which stands at the foot of the figures that do not hang, rises clearly off it. A solid dot of a stop's size between
// two figures of the line, close to both, whose foot lies in the lower half of each and no lower than their feet, is
// that point: dust would have to fall into the narrow gap between two letters of a line as short as an amount, at the
// height where a point stands. At 200 dpi the point of small print is no larger than a speck, two pixels each way,
// and stands so too, where a single pixel of noise is none.
bool StandsAsPointBetweenHangingFigures(const Blob& dot, const TextLine& line) {
  constexpr double kWidestFigureGap = 0.5;  // of the letters' height, on either side of the point
  constexpr size_t kMostFiguresOfAnAmount = 8;
  // A figure that does not hang is as tall as the small letters, about two thirds of one that hangs.
  constexpr double kShortestFigure = 0.5;  // of the line's size
  if (line.blobs.size() > kMostFiguresOfAnAmount || dot.lone_scan_pixel ||
      std::max(Width(dot.box), Height(dot.box)) > kLargestStopDot * line.size ||
      std::min(Width(dot.box), Height(dot.box)) <= kPixelsCutOffADot || !IsSolidDot(dot, line)) {
    return false;
  }
  const auto beside = [&](Toward side) {
    return std::ranges::any_of(line.blobs, [&](const Blob& figure) {
      const int gap = side == Toward::kLeft ? dot.box.left - figure.box.right : figure.box.left - dot.box.right;
      const int middle = (figure.box.top + figure.box.bottom) / 2;
      return gap >= 0 && gap <= kWidestFigureGap * line.size && Height(figure.box) >= kShortestFigure * line.size &&
             Height(figure.box) <= kTallestLetter * line.size && dot.box.bottom > middle &&
             dot.box.bottom <= figure.box.bottom + kPixelsCutOffADot;
    });
  };
  return beside(Toward::kLeft) && beside(Toward::kRight);
}

// A dot over, under or in a letter of the line, or within a stroke's width beside it: the tone marks that Thai stacks
// over its letters, the accents of Greek and the short strokes of Korean stand there, as well as the dots and accents
// of Latin letters and the pieces that binarizing breaks off them.
bool StandsInTheColumnsOfALetter(const Blob& dot, const TextLine& line) {
  const int reach = StrokeWidth(line);
  return std::ranges::any_of(line.blobs, [&](const Blob& letter) {
    return Height(letter.box) >= kShortestLetter * line.size &&
           OverlapWidth(dot.box, Inflate(letter.box, reach, 0)) > 0;
  });
}

// The bar of a Cyrillic "т", a hairline in a face of high contrast, may be lost in binarizing but for the pixel or two
// of one end, which stands as a speck level with the top of the small letters, a little apart from the stem that
// carried the bar. Shown the stem without it, the recogniser read the "т" as a "г" ("сгановигь" for "становить"). Such
// an end is a speck whose top is level with that of the small letters, no farther from a lone stem than the stem is
// wide nor than half the small letters' height: a letter no wider than a stroke with its serifs, as high as the small
// letters and resting on the baseline.
bool EndsABrokenBarBesideAStem(const Blob& dot, const TextLine& line) {
  constexpr double kWidestHalfBar = 0.5;  // of the small letters' height
  constexpr int kWidestStem = 3;          // strokes, with the serifs either side
  const int slack = static_cast<int>(kSpeck * line.size) + kPixelsCutOffADot;
  const int small_letters_top = line.BaselineAt(Center(dot.box).x) - line.size;
  if (!IsSpeckSized(dot, line) || std::abs(dot.box.top - small_letters_top) > slack) return false;
  std::optional<int> stroke;
  return std::ranges::any_of(line.blobs, [&](const Blob& stem) {
    const int gap = std::max(stem.box.left - dot.box.right, dot.box.left - stem.box.right);
    if (&stem == &dot || gap < 0 || gap > std::min<double>(kWidestHalfBar * line.size, Width(stem.box)) ||
        Height(stem.box) < kShortestLetter * line.size || std::abs(stem.box.top - small_letters_top) > slack ||
        !RestsOnTheBaseline(stem, line)) {
      return false;
    }
    if (!stroke) stroke = StrokeWidth(line);
    return Width(stem.box) <= kWidestStem * *stroke;
  });
}

// Specks of dirt are left out, but in a light face the full stop and the dots over letters are as small as they are,
// and the dust of a scan is as large as the stops of its print. A dot is print where it stands as a dot of the text
// does: a speck where it is the thinned dot over a stem; a bullet before the text or amid the letters; a dot larger
// than a speck where it is a piece of a letter, stands centred over or under a letter, rests on the baseline or hangs
// from it as the head of a comma, or stands level with the foot or the top of a letter beside it; and a solid dot of
// the strokes' width where it rests on the baseline, stands just over a letter or goes on with a leader. Elsewhere
// among the letters, read as text, a dot of dust came out as a stop, a quote, a dash or a letter glued to a word, and a
// row of dust between two lines as a line of its own.
bool IsPrint(const Blob& blob, const TextLine& line) {
  if (blob.lone_scan_pixel) return StandsAsDotOfPrint(blob, line);
  // A line of a single letter, such as each letter of a line turned upright makes, shows no course by which a dot's
  // place could be told: there a dot larger than a speck is print, as a mark of any other shape is.
  constexpr size_t kFewestLettersToPlaceADot = 2;
  if (line.spine.size() < kFewestLettersToPlaceADot && !IsSpeckSized(blob, line)) return true;
  if (!IsSpeckSized(blob, line) && StandsInTheColumnsOfALetter(blob, line)) return true;
  if (!IsDotShaped(blob, line)) return true;
  if (IsThinnedDotOverStem(blob, line) || StandsAsBullet(blob, line) || StandsAmidTheSmallLetters(blob, line)) {
    return true;
  }
  if (!IsSpeckSized(blob, line) &&
      (IsPieceOfALetter(blob, line) || StandsCentredOnALetter(blob, line, Placing::kOver) ||
       StandsCentredOnALetter(blob, line, Placing::kUnder) || StandsOnOrHangsFromTheBaseline(blob, line) ||
       StandsLevelWithALetterBeside(blob, line) || StandsAsPointBetweenHangingFigures(blob, line))) {
    return true;
  }
  return IsSolidDot(blob, line) && (RestsOnTheBaseline(blob, line) || StandsOverLetter(blob, line) ||
                                    ContinuesALeaderOf(blob, line) || StandsAsPointBetweenHangingFigures(blob, line));
}

// The upper dot of a colon or a semicolon stands over the lower one, as high as the small letters: a solid dot, or a
// dot of a gray scan as small as one of its pixels, over a dot of the line that rests on the baseline or a comma that
// hangs from it, in its column and no higher than the small letters. A dot as small as a speck stands farther from the
// stop than it is high, where a pixel of a scan's noise that touches a full stop's top stands closer; a semicolon's
// dot may stand nearer its comma. A pixel of a gray scan's noise is an upper dot over a full stop alone: over a
// comma, which stands taller, it made a semicolon of the comma after a name ("Dear Mr. Hollis;"). An italic face leans
// its colons and semicolons as it leans its stems: the upper dot stands to the right of the lower one by as much as
// the slant carries it over the rows between them, its centre beyond the columns of a small comma's head though it
// still overhangs them, and it was left out, the semicolon read as a comma and the colon lost ("almost; as" read
// "almost, as").
bool StandsOverAStop(const Blob& dot, const TextLine& line) {
  constexpr double kSteepestLean = 0.3;  // of an italic face's stems: columns to the right over each row up
  if (!dot.lone_scan_pixel && (!IsDotShaped(dot, line) || !IsSolidDot(dot, line))) return false;
  const int centre = Center(dot.box).x;
  // In a face of a large x-height the dots stand farther apart than half the letters' height, the upper one as high as
  // they are.
  const int highest = line.BaselineAt(centre) - line.size - kPixelsCutOffADot;
  const int least_gap = dot.lone_scan_pixel || IsSpeckSized(dot, line) ? Height(dot.box) : 0;
  return dot.box.top >= highest && std::ranges::any_of(line.blobs, [&](const Blob& stop) {
           const int lean = dot.lone_scan_pixel ? 0 : static_cast<int>(kSteepestLean * (stop.box.top - dot.box.top));
           return Height(stop.box) < kShortestLetter * line.size && stop.box.left <= centre &&
                  centre < stop.box.right + std::max(lean, 0) && dot.box.left < stop.box.right &&
                  stop.box.top - dot.box.bottom >= least_gap &&
                  (dot.lone_scan_pixel ? RestsOnTheBaseline(stop, line) : StandsOnOrHangsFromTheBaseline(stop, line));
         });
}

// How high the line's print reaches over its baseline: its capitals, or its ascenders where they stand taller. A face
// whose ascenders stand far over its capitals has them taller than any letter chained into the line, and they joined
// it as tall blobs that stand on its baseline. Such blobs are ascenders where there are several, and they reach their
// median height: a lone one, or one of a few, may be a blot of dust on the baseline.
int InkAscent(const TextLine& line) {
  constexpr size_t kFewestTallAscenders = 2;
  std::vector<int> ascents;
  for (const Blob& blob : line.blobs) {
    if (Height(blob.box) > kTallestLetter * line.size && RestsOnTheBaseline(blob, line)) {
      ascents.push_back(line.BaselineAt(Center(blob.box).x) - blob.box.top);
    }
  }
  if (ascents.size() < kFewestTallAscenders) return line.Ascent();
  return std::max(line.Ascent(), Median(std::move(ascents)));
}

// Whether a mark hangs over the small letters of a line whose print reaches `ascent` over its baseline, farther over
// its middle than a mark reaches, as the ascenders of a face that stand far over its capitals do: above the small
// letters and no higher than the tops of that print, where the quotation marks and apostrophes of such a face hang. In
// a face of shorter ascenders every mark there lies within reach, and specks of dust just over their tops are no marks.
bool HangsOverTheSmallLetters(const Blob& mark, const TextLine& line, int ascent) {
  const int slack = static_cast<int>(kSpeck * line.size) + kPixelsCutOffADot;
  const int x = Center(mark.box).x;
  const int baseline = line.BaselineAt(x), print_top = baseline - ascent;
  const bool beyond_reach = print_top < line.MiddleAt(x) - kFarthestMark * line.size;
  const int small_letters_top = baseline - (line.x_height > 0 ? line.x_height : line.size);
  return beyond_reach && mark.box.bottom <= small_letters_top + slack && mark.box.top + kPixelsCutOffADot >= print_top;
}

// A mark over the line's middle, as high as the tops of its print, that hangs over its small letters is the line's.
// Only such a mark is measured against the line's ascenders.
bool HangsOverTheAscendersOf(const Blob& mark, const TextLine& line, int middle) {
  return mark.box.bottom < middle && mark.box.top + kPixelsCutOffADot >= line.box.top &&
         HangsOverTheSmallLetters(mark, line, InkAscent(line));
}

// The line whose middle lies nearest to a mark, within its reach; null where none does. A list item's dash may stand
// farther from its text than a mark's reach: left out, it vanished from the start of the item. The dot of a capital
// (the Turkish İ) stands higher over the line than any other mark, and in a face of small x-height beyond that reach:
// it is the line's all the same where it stands just over one of its letters, or "İzmir" was read "Izmir".
TextLine* NearestLineTo(const Blob& blob, std::vector<TextLine>& lines) {
  const POINT centre = Center(blob.box);
  TextLine* nearest = nullptr;
  int least_distance = INT32_MAX;
  for (TextLine& line : lines) {
    const bool letter_sized = 2 * Height(blob.box) >= line.size;
    const int reach = letter_sized ? INT16_MAX : static_cast<int>(kWidestMarkGap * line.size);
    if (!IsOverlapRects(blob.box, Inflate(line.box, reach, line.size)) && !StandsAsListMark(blob, line)) continue;
    const int middle = line.MiddleAt(centre.x), distance = std::abs(centre.y - middle);
    const bool within_reach = distance <= kFarthestMark * line.size ||
                              (!letter_sized && StandsOverLetter(blob, line)) ||
                              HangsOverTheAscendersOf(blob, line, middle);
    if (within_reach && distance < least_distance) nearest = &line, least_distance = distance;
  }
  return nearest;
}

// False when the mark lies beside no line. The boxes of the marks given to a line are added to `placed`; a dot that is
// not print beside its line goes to `floating`. A dot of a leader larger than a speck is print wherever it stands:
// some faces hang their leaders below the baseline. A speck in a row of them is print where it goes on with the
// leader's dots placed before it, for the noise of a scan lines up in short rows of specks.
bool PlaceMark(Blob& blob, bool leader_dot, std::vector<TextLine>& lines, std::vector<RECT>& placed,
               std::vector<Blob>& floating) {
  TextLine* nearest = NearestLineTo(blob, lines);
  if (!nearest) return false;
  if ((leader_dot && !IsSpeckSized(blob, *nearest)) || IsPrint(blob, *nearest)) {
    placed.push_back(blob.box);
    nearest->Add(std::move(blob));
  } else {
    floating.push_back(std::move(blob));
  }
  return true;
}

// The first dots of a leader that binarizing left as small as specks: the marks are placed from left to right, and
// such a dot, before the row's larger dots were placed, went on with no leader and was left out, so that the leader
// came out a few dots short. Once the line holds every mark, a solid dot that the leader goes on from on its right is
// print, and so, from right to left, are the specks before it. The dots taken are moved out of `floating`.
void LeadIntoLeaders(std::vector<Blob>& floating, std::vector<TextLine>& lines, std::vector<RECT>& placed) {
  std::ranges::stable_sort(floating, std::greater(), [](const Blob& blob) { return blob.box.left; });
  std::vector<Blob> left;
  for (Blob& dot : floating) {
    TextLine* nearest = NearestLineTo(dot, lines);
    if (nearest && IsSolidDot(dot, *nearest) && ContinuesALeaderToward(dot, *nearest, Toward::kRight)) {
      placed.push_back(dot.box);
      nearest->Add(std::move(dot));
    } else {
      left.push_back(std::move(dot));
    }
  }
  floating = std::move(left);
}

// The two strokes of a double quotation mark in small print are dots, which stand side by side over the small letters,
// no higher than the capitals and the ascenders: a dot there whose top is level with that of another mark of the line,
// or of another such dot, no farther from it than twice its width. Dust seldom lands so in pairs; the noise of a scan
// does, in specks smaller than the strokes of a quotation mark. Those taper, and may be thinner than the stems.
bool PairsAsAQuote(const Blob& dot, std::span<const RECT> floating, const TextLine& line) {
  constexpr int kWidestQuoteGap = 2;  // widths of the dot
  const int slack = static_cast<int>(kSpeck * line.size) + kPixelsCutOffADot;
  const int baseline = line.BaselineAt(Center(dot.box).x);
  const bool over_the_small_letters =
      Center(dot.box).y < baseline - line.size && dot.box.top >= baseline - line.Ascent() - slack;
  if (!over_the_small_letters || IsSpeckSized(dot, line)) return false;
  const int widest_gap = kWidestQuoteGap * Width(dot.box);
  const auto pairs = [&](const RECT& other) {
    const int gap = std::max(other.left - dot.box.right, dot.box.left - other.right);
    return other != dot.box && Height(other) < kShortestLetter * line.size &&
           std::max(Width(other), Height(other)) > kSpeck * line.size && std::abs(other.top - dot.box.top) <= slack &&
           gap >= 0 && gap <= widest_gap;
  };
  return std::ranges::any_of(floating, pairs) ||
         std::ranges::any_of(line.blobs, [&](const Blob& mark) { return pairs(mark.box); });
}

// The dots that stood over nothing when they were placed, once the line holds every mark: the upper dot of a colon
// comes before the lower one, and the strokes of a double quotation mark may both be dots. The others are left out as
// specks of the line nearest to them, apart from its print.
void PlaceFloatingDots(std::vector<Blob>& floating, std::vector<TextLine>& lines, std::vector<RECT>& placed) {
  LeadIntoLeaders(floating, lines, placed);
  std::vector<RECT> floating_boxes;
  for (const Blob& dot : floating) floating_boxes.push_back(dot.box);
  std::vector<std::pair<TextLine*, size_t>> takers, specks;
  for (size_t at = 0; at < floating.size(); ++at) {
    TextLine* nearest = NearestLineTo(floating[at], lines);
    if (!nearest) continue;
    if (StandsOverAStop(floating[at], *nearest) || PairsAsAQuote(floating[at], floating_boxes, *nearest)) {
      takers.emplace_back(nearest, at);
    } else {
      specks.emplace_back(nearest, at);
    }
  }
  for (auto& [line, at] : takers) {
    placed.push_back(floating[at].box);
    line->Add(std::move(floating[at]));
  }
  for (auto& [line, at] : specks) line->specks.push_back(std::move(floating[at]));
}

// The lines of a zone's main print are found before those of smaller print, and a mark goes to the nearest line found
// when it is placed: the bar of a T or the bowl of a P that broke off its stem in a line of small capitals under a
// heading went to the heading, and the letters came out as "I". Once all lines are found, a mark that lies nearer to a
// line found after its own, which takes it as print and whose letters it is smaller than, moves there: specks that
// chained into a line of their own stay where they were. `placed` are the boxes of the marks.
void MoveMarksToNearestLines(std::vector<TextLine>& lines, std::vector<RECT> placed) {
  const auto before = [](const RECT& one, const RECT& other) {
    return std::tie(one.left, one.top, one.right, one.bottom) <
           std::tie(other.left, other.top, other.right, other.bottom);
  };
  std::ranges::sort(placed, before);
  const auto is_mark = [&](const Blob& blob) { return std::ranges::binary_search(placed, blob.box, before); };
  const auto nearer_line = [&](const Blob& blob, const TextLine& owner) -> TextLine* {
    if (!is_mark(blob)) return nullptr;
    TextLine* nearest = NearestLineTo(blob, lines);
    if (!nearest || nearest->round <= owner.round || Height(blob.box) >= kShortestLetter * nearest->size)
      return nullptr;
    return IsPrint(blob, *nearest) ? nearest : nullptr;
  };
  std::vector<std::pair<TextLine*, Blob>> moves;
  for (TextLine& line : lines) {
    std::vector<Blob> kept;
    for (Blob& blob : line.blobs) {
      if (TextLine* nearer = nearer_line(blob, line)) {
        moves.emplace_back(nearer, std::move(blob));
      } else {
        kept.push_back(std::move(blob));
      }
    }
    const bool lost_marks = kept.size() < line.blobs.size();
    line.blobs = std::move(kept);
    if (!lost_marks) continue;
    line.box = {};
    for (const Blob& blob : line.blobs) line.box = Union(line.box, blob.box);
  }
  for (auto& [line, blob] : moves) line->Add(std::move(blob));
}

// A thin face printed light, or a scan at a high threshold, breaks the tail of a comma or a semicolon off its head,
// and the piece, smaller than a speck, was left out as dirt: the recogniser, shown the head alone, read a full stop.
// A speck that hangs from a mark, no more than the gap that binarizing cuts into a stroke below it and in its columns,
// is a piece of that mark. Under a solid square head, so is a speck that hangs so from such a piece: a hairline tail
// breaks into a dotted row of single pixels. Under any other mark the gap is measured from the mark itself, for the
// crumbs of a dithered rule stand one under another down its columns, each a pixel or two under the last, and a chain
// of them from a crumb of the rule across made a stroke as tall as a letter. `marks` are sorted by their left sides;
// a speck joins the first such mark from the left.
void JoinBrokenTails(std::vector<Blob>& marks, int size) {
  const int widest_speck = static_cast<int>(kSpeck * size);
  const int widest_hairline_gap = std::max(kBrokenTailGap, static_cast<int>(std::lround(kBrokenHairlineGap * size)));
  const auto is_speck = [&](const Blob& blob) { return std::max(Width(blob.box), Height(blob.box)) <= widest_speck; };
  // The piece of a slanting tail broken off below a comma's head is larger than a speck at times, but a hairline no
  // wider or taller than the head, under its columns. The head is a solid dot of a stop's size, as a piece of a worn
  // letter seldom is.
  const int widest_stop = static_cast<int>(kWidestStopHead * size);
  const auto is_stop_head = [&](const Blob& head) {
    const int longer = std::max(Width(head.box), Height(head.box));
    const int shorter = std::min(Width(head.box), Height(head.box));
    return longer <= widest_stop && kMostStopHeadElongation * shorter >= longer &&
           head.ink >= kLeastStopHeadFill * Area(head.box);
  };
  const auto is_hairline_piece = [&](const Blob& piece, const Blob& head) {
    const int longer = std::max(Width(piece.box), Height(piece.box));
    return OverlapWidth(piece.box, head.box) > 0 && Width(piece.box) <= Width(head.box) &&
           Height(piece.box) <= Height(head.box) && piece.ink <= kMostHairlineInkPerSide * longer &&
           2 * piece.ink <= head.ink && is_stop_head(head);
  };
  // The pieces are joined once all are found, so that the heads keep the order of their left sides meanwhile.
  std::vector<bool> joined(marks.size(), false);
  std::vector<std::pair<size_t, size_t>> pieces_of_heads;
  for (size_t head = 0; head < marks.size(); ++head) {
    if (is_speck(marks[head])) continue;
    const RECT box = marks[head].box;
    // A piece in the head's columns starts at most its own width before the head, a speck's or the head's.
    const int widest_piece = std::max(widest_speck, Width(box));
    const auto first = std::ranges::lower_bound(marks, box.left - widest_piece - kPixelsCutOffADot, {},
                                                [](const Blob& blob) { return blob.box.left; });
    std::vector<size_t> pieces;
    for (auto piece = first; piece != marks.end() && piece->box.left <= box.right + kPixelsCutOffADot; ++piece) {
      const size_t index = static_cast<size_t>(piece - marks.begin());
      if (!joined[index] && (is_speck(*piece) || is_hairline_piece(*piece, marks[head])) &&
          piece->box.right + kPixelsCutOffADot >= box.left && piece->box.top >= box.bottom) {
        pieces.push_back(index);
      }
    }
    // From the head down, each piece no farther below the head, or below the ink joined so far under a solid square
    // head, than the gap of a broken stroke. A hairline tail hangs from the head of a thin face's comma, a solid square
    // dot as its full stop is.
    std::ranges::stable_sort(pieces, {}, [&](size_t index) { return marks[index].box.top; });
    const bool hairline_head = Width(box) == Height(box) && marks[head].ink == Area(box);
    int bottom = box.bottom;
    for (const size_t index : pieces) {
      const bool pixel = hairline_head && Area(marks[index].box) == 1;
      if (marks[index].box.top - bottom > (pixel ? widest_hairline_gap : kBrokenTailGap)) break;
      pieces_of_heads.emplace_back(head, index);
      joined[index] = true;
      if (hairline_head) bottom = std::max(bottom, marks[index].box.bottom);
    }
  }
  for (const auto& [head, piece] : pieces_of_heads) {
    for (const InkRun& run : marks[piece].runs) marks[head].Add(run);
  }
  std::vector<Blob> kept;
  for (size_t i = 0; i < marks.size(); ++i) {
    if (!joined[i]) kept.push_back(std::move(marks[i]));
  }
  marks = std::move(kept);
}

bool StandsBeforeTheText(const Blob& mark, const TextLine& line, double indent);
bool IsRingShaped(const Blob& mark, const TextLine& line);

// A white bullet of a small gray scan, enlarged for reading, breaks into arcs where its thin ring runs diagonally, and
// each arc, smaller than a speck of the letters' size, was left out as dust: the item lost its mark. Pieces that lie
// within the gap of a broken stroke of each other make one ring where together they frame a round box of a bullet's
// size, touch its four sides, leave its middle white and hold ink enough for half its rim, and where that ring stands
// as a list item's mark before a line; they then join one mark. Specks of dust elsewhere, in a word space or a margin,
// stay apart. A group that grows past a ring's size is a part of something larger and stays as it is. `marks` are
// sorted by their left sides.
void JoinBrokenRings(std::vector<Blob>& marks, int size, const std::vector<TextLine>& lines) {
  constexpr double kLargestRing = 0.8;  // of the letters' size, as for a whole ring
  constexpr int kLeastArcs = 2;
  constexpr int kInnerShare = 3;  // the middle third of the box across and down is white
  const int largest = static_cast<int>(kLargestRing * size);
  const auto near = [](const RECT& box, const RECT& other) {
    return IsOverlapRects(Inflate(box, kBrokenTailGap, kBrokenTailGap), other);
  };
  std::vector<bool> joined(marks.size(), false);
  std::vector<std::vector<size_t>> rings;
  for (size_t seed = 0; seed < marks.size(); ++seed) {
    if (joined[seed] || std::max(Width(marks[seed].box), Height(marks[seed].box)) > largest) continue;
    std::vector<size_t> arcs = {seed};
    RECT box = marks[seed].box;
    bool too_large = false;
    for (bool grew = true; grew && !too_large;) {
      grew = false;
      for (size_t other = seed + 1; other < marks.size() && marks[other].box.left <= box.right + kBrokenTailGap;
           ++other) {
        if (joined[other] || std::ranges::find(arcs, other) != arcs.end() || !near(box, marks[other].box)) continue;
        arcs.push_back(other);
        box = Union(box, marks[other].box);
        too_large = std::max(Width(box), Height(box)) > largest;
        grew = true;
      }
    }
    if (too_large || std::ssize(arcs) < kLeastArcs) continue;
    const int length = std::max(Width(box), Height(box)), breadth = std::min(Width(box), Height(box));
    if (breadth < kSmallestBullet * size || length > kWidestBulletShape * breadth) continue;
    const RECT inside = Inflate(box, -Width(box) / kInnerShare, -Height(box) / kInnerShare);
    int ink = 0;
    bool left = false, top = false, right = false, bottom = false, white_middle = true;
    for (const size_t arc : arcs) {
      const Blob& piece = marks[arc];
      ink += piece.ink;
      left |= piece.box.left == box.left;
      top |= piece.box.top == box.top;
      right |= piece.box.right == box.right;
      bottom |= piece.box.bottom == box.bottom;
      white_middle &= std::ranges::none_of(piece.runs, [&](const InkRun& run) {
        return run.y >= inside.top && run.y < inside.bottom && run.left < inside.right && run.right > inside.left;
      });
    }
    if (!(left && top && right && bottom && white_middle) || 2 * ink < Width(box) + Height(box)) continue;
    Blob ring;
    for (const size_t arc : arcs) {
      for (const InkRun& run : marks[arc].runs) ring.Add(run);
    }
    // The column of the list's marks, which may set them farther before their items, is found once they are whole.
    if (std::ranges::none_of(lines, [&](const TextLine& line) {
          return !line.spine.empty() && StandsBeforeTheText(ring, line, kWidestColumnedListIndent) &&
                 IsRingShaped(ring, line);
        })) {
      continue;
    }
    for (const size_t arc : arcs) joined[arc] = true;
    rings.push_back(std::move(arcs));
  }
  for (const std::vector<size_t>& arcs : rings) {
    for (size_t arc = 1; arc < arcs.size(); ++arc) {
      for (const InkRun& run : marks[arcs[arc]].runs) marks[arcs.front()].Add(run);
    }
    joined[arcs.front()] = false;
  }
  std::vector<Blob> kept;
  for (size_t i = 0; i < marks.size(); ++i) {
    if (!joined[i]) kept.push_back(std::move(marks[i]));
  }
  marks = std::move(kept);
}

// Which of the marks of a zone whose letters are `size` high are dots of a leader, which are print wherever they
// stand: some faces hang their leaders below the baseline, and on a page scanned a little askew a long leader strays
// from the baseline that the letters at its ends give. Binarizing may leave one dot a pixel smaller than the others,
// which breaks the row there, and a book sets its dots a blank apart: each piece of such a leader is a row of a few
// dots at least. A typesetter may set them wider still, as wide as a regular leader's, and a row of that pitch is a
// leader where it holds as many dots as a whole one: dust seldom lines up in so long an even row. A dot of a gray page
// binarized at twice its size may fill no more than half its box; where it was no dot, it cut the row, and the dots
// before it, too few for a row, were lost.
std::vector<bool> DotsOfLeaders(const std::vector<Blob>& marks, int size) {
  constexpr size_t kFewestDotsOfAPiece = 3;
  constexpr double kWidestSetLeaderPitch = 3;  // letter sizes
  constexpr double kLeastLeaderDotFill = 0.5;
  std::vector<bool> dots = LeaderDots(marks, {.fewest = kFewestDotsOfAPiece,
                                              .widest_pitch = static_cast<int>(kWidestSpacedLeaderPitch * size),
                                              .least_fill = kLeastLeaderDotFill});
  const std::vector<bool> widely_set =
      LeaderDots(marks, {.fewest = kLeastLeaderDots,
                         .widest_pitch = static_cast<int>(kWidestSetLeaderPitch * size),
                         .least_fill = kLeastLeaderDotFill});
  for (size_t at = 0; at < dots.size(); ++at) dots[at] = dots[at] || widely_set[at];
  return dots;
}

// Whether a blob too short for a letter of `size` may be a letter of smaller print on a line of its own: as high as
// such print, and wholly under the baseline of the line nearest to it or wholly over its capitals. A line of small
// print set tight under a heading, as a letterhead's address is under the firm's name, has its capitals and ascenders
// within a mark's reach of the heading; taken as marks of the heading, they were lost from their own line, which was
// found later on its short letters alone ("oun ry reet" for "Foundry Street"). Such a blob is left for the later
// rounds, where it is a letter; a lone one, that makes no line, still joins the heading as one of its marks. Commas,
// quotation marks and the tails of descenders are shorter than small print.
bool MayBeLetterOfSmallerPrint(const Blob& blob, int size, std::vector<TextLine>& lines) {
  if (Height(blob.box) < kSmallestPrint * size) return false;
  const TextLine* nearest = NearestLineTo(blob, lines);
  if (!nearest) return false;
  const int x = Center(blob.box).x, baseline = nearest->BaselineAt(x);
  return blob.box.top >= baseline || blob.box.bottom <= baseline - nearest->Ascent();
}

// Whether `blob` may be two specks fallen against each other: a blot that fills at least half its box and is no
// longer than two round specks side by side. A thick letter of small print may be shaped so too: where the blob
// stands, and what stands beside it, tells them apart.
bool IsClumpOfSpecks(const Blob& blob) {
  constexpr double kLeastClumpFill = 0.5;
  constexpr double kLongestClumpShape = 2.5;  // the longer side over the shorter
  const int length = std::max(Width(blob.box), Height(blob.box)), breadth = std::min(Width(blob.box), Height(blob.box));
  return breadth > 0 && length <= kLongestClumpShape * breadth && blob.ink >= kLeastClumpFill * Area(blob.box);
}

// Between most letters of a line of print, whose gaps are letter and word spaces, less than this many of its letter
// heights stand blank.
constexpr double kWidestGapOfPrint = 1.0;
// A row smaller than the smallest print read beside the main text is a line of print where it chains at least this
// many letters, and no more than this share of them are solid dots: a running head or a page number beside a large
// title, whose letters come out at four tenths of the title's.
constexpr size_t kFewestLettersOfSmallPrint = 5;
constexpr double kMostDotsOfSmallPrint = 0.5;

// The blob of `line` whose box is a letter of its spine, or null.
const Blob* BlobOfLetter(const TextLine& line, const RECT& letter) {
  const auto blob = std::ranges::find_if(line.blobs, [&](const Blob& blob) { return blob.box == letter; });
  return blob == line.blobs.end() ? nullptr : &*blob;
}

// The median white between two letters of the line's spine that follow each other.
int MedianLetterGap(const TextLine& line) {
  std::vector<int> gaps;
  for (size_t at = 1; at < line.spine.size(); ++at) gaps.push_back(line.spine[at].left - line.spine[at - 1].right);
  return Median(std::move(gaps));
}

// Whether a row lower than the smallest print read beside the main text is set as print all the same: many letters,
// most of them no solid dots, set close. Specks that line up stand several of their heights apart, and the dots of a
// halftone, however close, are solid.
bool IsSetAsSmallPrint(const TextLine& line) {
  if (line.spine.size() < kFewestLettersOfSmallPrint) return false;
  size_t dots = 0;
  for (const RECT& letter : line.spine) {
    const Blob* blob = BlobOfLetter(line, letter);
    if (!blob || IsSolidDot(*blob)) ++dots;
  }
  return dots <= kMostDotsOfSmallPrint * static_cast<double>(line.spine.size()) &&
         MedianLetterGap(line) <= kWidestGapOfPrint * line.size;
}

// Whether a row of blobs chained in a later round is a row of dust between the lines of the main print rather than a
// line of smaller print. The specks between a dusty page's lines line up now and then over a line's length, and read
// as a line of their own they came out as rows of stray marks ("oo -e o eo"). Such a row is dust where its letters,
// measured along its spine, stand lower than the smallest print that is read beside the main text, `least_size` high,
// unless they are set as print; and where every blob taken for a letter is a solid dot, a clump of specks, and the
// dots stand far apart: a line of print sets its letters close, a word space at most between most of them, even where
// small print binarized thick fills its letters solid, while specks that happen to line up stand several of their
// heights apart. Two specks that fell against each other make one clump, longer than a dot and with the white of their
// round sides in its box; one such clump among the dots leaves the row dust. A lone sign in a table cell is no row.
bool IsRowOfDust(const TextLine& line, double least_size) {
  if (line.size < least_size) return !IsSetAsSmallPrint(line);
  if (line.spine.size() < 2) return false;
  size_t clumps = 0;
  for (const RECT& letter : line.spine) {
    const Blob* blob = BlobOfLetter(line, letter);
    if (!blob) return false;
    if (IsSolidDot(*blob)) continue;
    if (!IsClumpOfSpecks(*blob) || ++clumps > kMostClumpsInARowOfDust) return false;
  }
  if (clumps == line.spine.size()) return false;
  return MedianLetterGap(line) > kWidestGapOfPrint * line.size;
}

// Whether `line` is a lone dot or clump of specks that stands in the white between two lines of print, `chained` in
// this round or found in an earlier one, above and below it: chained alone as a line, it gathered the specks around
// it into a line of stray marks ("tee ee on . o o"). A sign on a line of its own stands farther from the print, and
// a letter that the chaining left apart from its line stands level with the line, beside its end.
bool IsClumpBetweenLines(const TextLine& line, const std::vector<TextLine>& chained,
                         const std::vector<TextLine>& lines) {
  // A line of print has at least this many letters; the white between it and a clump under or over it is less than
  // its size.
  constexpr size_t kFewestLettersOfPrint = 3;
  // A letter left apart from its line stands no farther from the line's end than this many of its letter heights.
  constexpr double kFarthestLetterApart = 2.0;
  if (line.spine.size() != 1 || line.blobs.size() != 1) return false;
  const Blob& blob = line.blobs.front();
  if (!IsSolidDot(blob) && !IsClumpOfSpecks(blob)) return false;
  const int x = Center(blob.box).x;
  bool above = false, below = false, level = false;
  const auto look = [&](const TextLine& print) {
    if (&print == &line || print.spine.size() < kFewestLettersOfPrint) return;
    // Marks and specks given to a line grow its box; its letters keep their rows.
    const int gap = std::max(print.box.left - blob.box.right, blob.box.left - print.box.right);
    if (2 * std::abs(Center(blob.box).y - print.MiddleAt(x)) < print.size && gap < kFarthestLetterApart * print.size) {
      level = true;
    }
    if (x < print.box.left || x >= print.box.right) return;
    if (print.box.bottom <= blob.box.top && blob.box.top - print.box.bottom < print.size) above = true;
    // The clump may reach in among the ascenders of the line below, which widen its box, and stay clear of its small
    // letters; where it reaches in among the descenders of the line above, it may be a piece of one of them.
    if (print.MiddleAt(x) - print.size / 2 >= blob.box.bottom && print.box.top - blob.box.bottom < print.size) {
      below = true;
    }
  };
  std::ranges::for_each(chained, look);
  std::ranges::for_each(lines, look);
  return above && below && !level;
}

// Marks each of `marks` that stands before the text of one of `lines` as a list item's mark, at one x with a like mark
// before another line whose text starts at one x with its own: the bullets of a list down its items. Such a mark may
// stand farther from its text than a lone one. So may the one mark before a line alone.
void FindColumnsOfListMarks(std::vector<Blob>& marks, const std::vector<TextLine>& lines);

// Rows of dust among the lines of the main print, found in the first round once the pieces of lines have joined them:
// blots of dust as large as the letters line up in the white between two lines now and then, and read as a line of
// their own they came out as rows of stray marks ("o . o .ae . ."). A row of pieces that belongs to a line, as the
// loops of the descenders of its g's that binarizing a small gray scan cut off, joins that line first, and its letters
// stay whole. The blobs of a row of dust are left with the others.
void LeaveOutRowsOfDust(std::vector<TextLine>& lines, std::vector<Blob>& blobs) {
  const auto dust = std::ranges::stable_partition(lines, [](const TextLine& line) { return !IsRowOfDust(line, 0); });
  for (TextLine& line : dust) std::ranges::move(line.blobs, std::back_inserter(blobs));
  lines.erase(dust.begin(), dust.end());
}

// Makes lines of the blobs of about `size`, gives them the blobs that belong to them, and leaves the others. The boxes
// of the marks given to lines are added to `placed_marks`. Rows of dust are no lines, nor in the rounds after the first
// rows of blobs lower than `least_size`, nor in any round a lone blot between two lines: their blobs are left with the
// others.
void FindLinesOfSize(int size, int round, double least_size, std::vector<Blob>& blobs, std::vector<TextLine>& lines,
                     std::vector<RECT>& placed_marks) {
  std::vector<Blob> letters, tall, marks;
  for (Blob& blob : blobs) {
    if (IsRuleOrFrame(blob, size)) continue;
    const int height = Height(blob.box);
    (height > kTallestLetter * size    ? tall
     : height < kShortestLetter * size ? marks
                                       : letters)
        .push_back(std::move(blob));
  }
  std::vector<TextLine> chained;
  ChainLetters(std::move(letters), round, chained);
  blobs.clear();
  std::vector<TextLine> kept;
  for (TextLine& line : chained) {
    if (round > 0 && IsRowOfDust(line, least_size)) {
      std::ranges::move(line.blobs, std::back_inserter(blobs));
    } else {
      kept.push_back(std::move(line));
    }
  }
  std::vector<bool> clumps(kept.size());
  for (size_t at = 0; at < kept.size(); ++at) clumps[at] = IsClumpBetweenLines(kept[at], kept, lines);
  for (size_t at = 0; at < kept.size(); ++at) {
    if (clumps[at]) {
      std::ranges::move(kept[at].blobs, std::back_inserter(blobs));
    } else {
      lines.push_back(std::move(kept[at]));
    }
  }
  MergeFragments(lines);
  if (round == 0) LeaveOutRowsOfDust(lines, blobs);

  for (Blob& blob : tall) {
    if (!PlaceTall(blob, lines)) blobs.push_back(std::move(blob));
  }
  // From left to right and back, so that a row of dots leads a line on in either direction.
  std::ranges::stable_sort(marks, {}, [](const Blob& blob) { return blob.box.left; });
  JoinBrokenTails(marks, size);
  JoinBrokenRings(marks, size, lines);
  FindColumnsOfListMarks(marks, lines);
  const std::vector<bool> leader_dots = DotsOfLeaders(marks, size);
  std::vector<std::pair<Blob, bool>> unplaced;
  std::vector<Blob> floating;
  for (size_t at = 0; at < marks.size(); ++at) {
    Blob& mark = marks[at];
    if (round + 1 < kSizesInAZone && MayBeLetterOfSmallerPrint(mark, size, lines)) {
      blobs.push_back(std::move(mark));
    } else if (!PlaceMark(mark, leader_dots[at], lines, placed_marks, floating)) {
      unplaced.emplace_back(std::move(mark), leader_dots[at]);
    }
  }
  for (auto mark = unplaced.rbegin(); mark != unplaced.rend(); ++mark) {
    if (!PlaceMark(mark->first, mark->second, lines, placed_marks, floating)) blobs.push_back(std::move(mark->first));
  }
  PlaceFloatingDots(floating, lines, placed_marks);
}

// A face whose ascenders stand far over its capitals hangs its quotation marks and apostrophes, level with the tops of
// the ascenders, farther over the middle of their line than a mark reaches. Left over, they chained into a row of
// their own above their words, read as a line of stray signs ("2 ee 2"), and the words without them. A row sparser
// than a line, whose letters all hang over the small letters of a line in its columns and are print beside it, has
// no ink of a line's own height: it is that line's. Of its other blobs, those that hang so too go with the letters,
// and the others, specks that no line took as print, are left over.
void JoinMarksToTheirLines(std::vector<TextLine>& lines, std::vector<Blob>& left_over) {
  std::vector<int> ascents;
  for (const TextLine& line : lines) ascents.push_back(InkAscent(line));
  const auto hangs_over = [&](const RECT& box, const Blob& mark, size_t owner) {
    const TextLine& line = lines[owner];
    const RECT columns = Inflate(line.box, line.size, 0);
    return box.left >= columns.left && box.right <= columns.right &&
           HangsOverTheSmallLetters(mark, line, ascents[owner]) && IsPrint(mark, line);
  };
  const auto is_letter = [](const Blob& blob, const TextLine& row) {
    return std::ranges::any_of(row.spine, [&](const RECT& letter) { return letter == blob.box; });
  };
  const auto takes = [&](size_t owner, const TextLine& row) {
    const TextLine& line = lines[owner];
    if (line.blobs.empty() || 2 * row.spine.size() >= line.spine.size()) return false;
    const RECT letters = {row.spine.front().left, row.box.top, row.spine.back().right, row.box.bottom};
    return std::ranges::all_of(
        row.blobs, [&](const Blob& blob) { return !is_letter(blob, row) || hangs_over(letters, blob, owner); });
  };
  for (size_t at = 0; at < lines.size(); ++at) {
    TextLine& row = lines[at];
    if (row.blobs.empty() || row.drop_capital) continue;
    for (size_t owner = 0; owner < lines.size(); ++owner) {
      if (owner == at || !takes(owner, row)) continue;
      for (Blob& blob : row.blobs) {
        if (is_letter(blob, row) || hangs_over(blob.box, blob, owner)) {
          lines[owner].Add(std::move(blob));
        } else {
          left_over.push_back(std::move(blob));
        }
      }
      row.blobs.clear();
      break;
    }
  }
  std::erase_if(lines, [](const TextLine& line) { return line.blobs.empty() && !line.drop_capital; });
}

// A dash set after the end of a line as a form sets a blank answer after its label ("Floor --") stands too far off
// for a mark, and would be lost. It goes to the nearest line on its row once every other blob has found its line, for
// the line's box, grown to the dash, would take in the specks between.
void PlaceEntryDashes(std::vector<Blob>& blobs, std::vector<TextLine>& lines) {
  // From left to right, so that the dashes of "--" stand side by side.
  std::ranges::stable_sort(blobs, {}, [](const Blob& blob) { return blob.box.left; });
  // A bar too stubby for a dash alone is one where it makes a row of dashes with the bar before or after it.
  const auto row_with = [&](size_t at, size_t other, const TextLine& line) {
    const std::array<const Blob*, 2> row{&blobs[std::min(at, other)], &blobs[std::max(at, other)]};
    return IsRowOfDashes(row, line);
  };
  const auto in_a_row = [&](size_t at, const TextLine& line) {
    return (at > 0 && row_with(at, at - 1, line)) || (at + 1 < blobs.size() && row_with(at, at + 1, line));
  };
  // The dashes stand after the line of their entry. Two or three in a row stand before the figures of a line too, as a
  // nil amount in the column before them that the table finder joined to theirs; a dash alone far before a line may
  // be a mark beyond a list's indent. Either way the nearer line along the row takes them, as the lines stand before
  // any dash joins them.
  std::vector<TextLine*> takers(blobs.size(), nullptr);
  for (size_t at = 0; at < blobs.size(); ++at) {
    const Blob& blob = blobs[at];
    int least_gap = INT_MAX;
    for (TextLine& line : lines) {
      const bool after = blob.box.left >= line.box.right, before = blob.box.right <= line.box.left;
      if (!after && !before) continue;
      const int gap = after ? blob.box.left - line.box.right : line.box.left - blob.box.right;
      const int distance = std::abs(Center(blob.box).y - line.MiddleAt(after ? line.box.right : line.box.left));
      const bool dash = after ? IsDashOf(blob, line) || in_a_row(at, line) : in_a_row(at, line);
      if (gap < least_gap && distance <= kFarthestMark * line.size && dash) takers[at] = &line, least_gap = gap;
    }
  }
  std::vector<Blob> unplaced;
  for (size_t at = 0; at < blobs.size(); ++at) {
    if (takers[at]) {
      takers[at]->Add(blobs[at]);
    } else {
      unplaced.push_back(blobs[at]);
    }
  }
  blobs = std::move(unplaced);
}

enum class Side { kStart, kEnd };

// The blobs at one end of the line that make a thin upright stroke standing apart from the line's text, as a piece of
// a rule beside the text does: the outermost blob and those in its columns, for a faint stroke breaks up. Empty
// otherwise.
std::vector<int> LoneStrokeAt(const TextLine& line, Side side) {
  if (line.blobs.size() < 2) return {};
  const auto outer = [&](const Blob& blob) { return side == Side::kEnd ? blob.box.left : -blob.box.right; };
  const RECT outermost = std::ranges::max_element(line.blobs, {}, outer)->box;
  std::vector<int> pieces;
  RECT stroke{};
  for (int i = 0; i < std::ssize(line.blobs); ++i) {
    if (OverlapWidth(line.blobs[i].box, outermost) <= 0) continue;
    pieces.push_back(i);
    stroke = Union(stroke, line.blobs[i].box);
  }
  // The stroke width of the line's letters, which takes all their runs, is asked for last: most lines end in a letter,
  // which is too short or too wide to be a stroke of a rule.
  if (pieces.size() == line.blobs.size() || Height(stroke) < kRuleStrokeElongation * Width(stroke) ||
      Height(stroke) < kShortestLetter * line.size || Width(stroke) > kWidestRuleStroke * StrokeWidth(line)) {
    return {};
  }
  const int gap = static_cast<int>(kRuleGap * line.size);
  for (int i = 0; i < std::ssize(line.blobs); ++i) {
    if (std::ranges::find(pieces, i) != pieces.end()) continue;
    const RECT& box = line.blobs[i].box;
    if ((side == Side::kEnd ? stroke.left - box.right : box.left - stroke.right) < gap) return {};
  }
  return pieces;
}

RECT BoxOf(const TextLine& line, const std::vector<int>& blobs) {
  RECT box{};
  for (const int blob : blobs) box = Union(box, line.blobs[blob].box);
  return box;
}

// Takes the blobs, from the last to the first, out of the line.
void Remove(TextLine& line, const std::vector<int>& blobs) {
  for (auto blob = blobs.rbegin(); blob != blobs.rend(); ++blob) {
    const RECT box = line.blobs[*blob].box;
    line.blobs.erase(line.blobs.begin() + *blob);
    const auto place = std::ranges::find(line.spine, box);
    if (place != line.spine.end() && line.spine.size() > 1) line.spine.erase(place);
  }
  line.box = {};
  for (const Blob& other : line.blobs) line.box = Union(line.box, other.box);
}

// A rule that the scan broke into pieces, such as the shadow of the binding or a line ruled in the margin, leaves a
// thin stroke beyond the ends of the lines beside it, which the recogniser reads as a bar. A lone stroke of one line
// may be its last character; where the stroke of the next line stands in the same columns, the two are a rule.
void DropBrokenRules(std::vector<TextLine>& lines) {
  for (const Side side : {Side::kStart, Side::kEnd}) {
    std::vector<std::vector<int>> strokes;
    for (const TextLine& line : lines) strokes.push_back(LoneStrokeAt(line, side));
    std::vector<bool> ruled(lines.size(), false);
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
      if (strokes[i].empty() || strokes[i + 1].empty()) continue;
      if (OverlapWidth(BoxOf(lines[i], strokes[i]), BoxOf(lines[i + 1], strokes[i + 1])) > 0) {
        ruled[i] = ruled[i + 1] = true;
      }
    }
    for (size_t i = 0; i < lines.size(); ++i) {
      if (ruled[i]) Remove(lines[i], strokes[i]);
    }
  }
}

// The columns of ink of the blobs: the boxes of those that stand in each other's columns, joined, from left to right.
std::vector<RECT> ColumnsOf(std::vector<RECT> boxes) {
  std::ranges::stable_sort(boxes, {}, &RECT::left);
  std::vector<RECT> columns;
  for (const RECT& box : boxes) {
    if (!columns.empty() && OverlapWidth(columns.back(), box) > 0) {
      columns.back() = Union(columns.back(), box);
    } else {
      columns.push_back(box);
    }
  }
  return columns;
}

std::vector<RECT> BoxesOf(const TextLine& line) {
  std::vector<RECT> boxes;
  for (const Blob& blob : line.blobs) boxes.push_back(blob.box);
  return boxes;
}

// Print so light that its figures broke apart across their hairlines, as a lone page number scanned at a low
// resolution may be, falls into two rows of pieces: the upper halves of the figures chain into one line and the lower
// into another. The rows are short, touch or nearly touch, where two lines of text stand apart by the white between
// lines, and each piece stands in the columns of a piece of the other row, where the specks of a stamp or a picture
// fall anywhere.
bool ArePiecesOfOneLine(const TextLine& upper, const TextLine& lower) {
  constexpr size_t kMostPieces = 4;         // letters of each row's spine
  constexpr double kWidestPieceGap = 0.25;  // of the smaller row's size
  if (upper.spine.size() > kMostPieces || lower.spine.size() > kMostPieces || upper.drop_capital ||
      lower.drop_capital || Center(upper.box).y >= Center(lower.box).y ||
      lower.box.top - upper.box.bottom > kWidestPieceGap * std::min(upper.size, lower.size)) {
    return false;
  }
  std::vector<RECT> both = BoxesOf(upper), lower_boxes = BoxesOf(lower);
  both.insert(both.end(), lower_boxes.begin(), lower_boxes.end());
  return ColumnsOf(std::move(both)).size() <=
         std::max(ColumnsOf(BoxesOf(upper)).size(), ColumnsOf(std::move(lower_boxes)).size());
}

// The pieces of both rows in one line, whose letters are their columns.
TextLine JoinedRows(TextLine& upper, TextLine& lower) {
  TextLine line;
  for (TextLine* row : {&upper, &lower}) {
    for (Blob& blob : row->blobs) line.Add(std::move(blob));
    std::ranges::move(row->specks, std::back_inserter(line.specks));
  }
  line.spine = ColumnsOf(BoxesOf(line));
  std::vector<int> heights;
  for (const RECT& letter : line.spine) heights.push_back(Height(letter));
  line.size = Median(std::move(heights));
  return line;
}

// A fax line that lost a few scan lines, or a scanner that skipped them, leaves a straight band of white across a line
// of text, and the letters fall into two rows: their upper parts end on the band's top edge and their lower parts
// start on its bottom edge, each in the columns of the other. Two lines of text do not stand so: the lower line's
// letters start at several heights, the upper line's descenders and commas reach below its baseline, and the two
// stand further apart than their letters are wide, where the parts of one line make letters no higher than that.
bool AreRowsCutByAWhiteBand(const TextLine& upper, const TextLine& lower) {
  constexpr int kEdgeSlack = 1;             // pixels by which a part may end short of the band
  constexpr double kLeastOnEdge = 2.0 / 3;  // of each row's parts
  constexpr double kLeastPaired = 2.0 / 3;  // of the upper row's parts, with a part of the lower row below
  constexpr double kTallestJoined = 2;      // the joined height in widths of the upper parts
  const int gap = lower.box.top - upper.box.bottom;
  if (upper.drop_capital || lower.drop_capital || upper.blobs.empty() || lower.blobs.empty() || gap < 1 ||
      gap > std::min(upper.size, lower.size) || OverlapWidth(upper.box, lower.box) <= 0) {
    return false;
  }
  const auto share = [](const std::vector<Blob>& blobs, auto test) {
    return static_cast<double>(std::ranges::count_if(blobs, test)) / static_cast<double>(blobs.size());
  };
  const bool upper_cut = share(upper.blobs, [&](const Blob& blob) {
                           return upper.box.bottom - blob.box.bottom <= kEdgeSlack;
                         }) >= kLeastOnEdge;
  const bool lower_cut =
      share(lower.blobs, [&](const Blob& blob) { return blob.box.top - lower.box.top <= kEdgeSlack; }) >= kLeastOnEdge;
  if (!upper_cut || !lower_cut) return false;
  const bool paired = share(upper.blobs, [&](const Blob& part) {
                        return std::ranges::any_of(lower.blobs, [&](const Blob& below) {
                          return 2 * OverlapWidth(part.box, below.box) >= Width(part.box);
                        });
                      }) >= kLeastPaired;
  std::vector<int> widths;
  for (const Blob& part : upper.blobs) widths.push_back(Width(part.box));
  return paired && lower.box.bottom - upper.box.top <= kTallestJoined * Median(std::move(widths));
}

bool IsCloseDinkus(const std::vector<RECT>& marks);

// Binarizing may cut the upper arms of a dinkus's small asterisks from their lower ones at the thin middle where they
// cross, and the line finder takes the two rows of pieces for two lines of small print ("ale ale ale" over "ft ft").
// Joined, each mark holds pieces of both rows, and the marks are a dinkus of asterisks: each about as wide as it is
// high and shaped as a star. The cells of two rows of a table of three or more short columns, set evenly, group into
// marks as alike and as evenly set, a word over a word in each column: joined, the head row and the first row were
// read as one line of junk ("σσ ν -ν").
bool AreHalvesOfADinkus(const TextLine& upper, const TextLine& lower) {
  constexpr size_t kMostPieces = 48;           // a few marks of a few pieces each
  constexpr double kMostAsteriskSpread = 1.5;  // of its box's shorter side, its longer one
  if (upper.blobs.size() + lower.blobs.size() > kMostPieces || OverlapWidth(upper.box, lower.box) <= 0) return false;
  std::vector<RECT> boxes;
  std::vector<const Blob*> pieces;
  for (const TextLine* row : {&upper, &lower}) {
    for (const Blob& blob : row->blobs) {
      boxes.push_back(blob.box);
      pieces.push_back(&blob);
    }
  }
  std::vector<RECT> marks;
  for (const Mark& mark : GroupIntoMarks(boxes)) {
    if (mark.box.top >= lower.box.top || mark.box.bottom <= upper.box.bottom) return false;
    const int longer = std::max(Width(mark.box), Height(mark.box)),
              shorter = std::min(Width(mark.box), Height(mark.box));
    if (longer > kMostAsteriskSpread * shorter) return false;
    std::vector<const Blob*> arms;
    for (const size_t piece : mark.blobs) arms.push_back(pieces[piece]);
    if (!IsStarShaped(arms, mark.box)) return false;
    marks.push_back(mark.box);
  }
  return IsCloseDinkus(marks);
}

// Lines sorted from top to bottom.
void JoinRowsOfPieces(std::vector<TextLine>& lines) {
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    if (!ArePiecesOfOneLine(lines[i], lines[i + 1]) && !AreRowsCutByAWhiteBand(lines[i], lines[i + 1]) &&
        !AreHalvesOfADinkus(lines[i], lines[i + 1]))
      continue;
    lines[i] = JoinedRows(lines[i], lines[i + 1]);
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1);
  }
}

}  // namespace

// The height of the text's letters: that below which half of the text's width lies, where a leader's dots count for
// nothing, and in a list led by leaders that of its small letters. A row of solid blocks as tall as the other print is
// no leader.
int TypicalHeight(const std::vector<Blob>& blobs, int smallest) {
  const std::vector<std::vector<size_t>> rows = LeaderRows(blobs);
  std::vector<bool> leader = DotsOfRows(rows, blobs.size());
  if (rows.empty()) return WeightedMedianHeight(blobs, smallest, leader);
  const int letters = WeightedMedianHeight(blobs, smallest, leader);
  for (size_t i = 0; i < blobs.size(); ++i) {
    if (leader[i] && Height(blobs[i].box) > kLargestLeaderDot * letters) leader[i] = false;
  }
  const int median = WeightedMedianHeight(blobs, smallest, leader);
  if (median == 0 || std::ranges::none_of(leader, std::identity{})) return median;
  // Only a list whose leaders lead from its entries to their numbers is sized by its small letters: most of the
  // zone's dots lie in such rows.
  size_t leading = 0, all = 0;
  for (const std::vector<size_t>& row : rows) {
    const size_t dots = std::ranges::count_if(row, [&](size_t dot) { return leader[dot]; });
    all += dots;
    if (dots > 0 && LeadsBetweenPrint(blobs, leader, row, median)) leading += dots;
  }
  if (2 * leading < all) return median;
  return SmallLetterHeight(blobs, smallest, median, leader);
}

int Median(std::vector<int> values) {
  std::ranges::nth_element(values, values.begin() + values.size() / 2);
  return values[values.size() / 2];
}

bool IsPrintFor(const Blob& blob, const TextLine& line) { return IsPrint(blob, line); }

void TextLine::Add(Blob blob) {
  box = Union(box, blob.box);
  blobs.push_back(std::move(blob));
}

int TextLine::BaselineAt(int x) const {
  const std::span<const RECT> near = SpineNear(spine, x);
  std::array<int, kNeighbours> bottoms;
  std::ranges::transform(near, bottoms.begin(), &RECT::bottom);
  // Descenders lie below the baseline and little above it, so the value is taken short of the middle.
  std::sort(bottoms.begin(), bottoms.begin() + near.size());
  return bottoms[(near.size() - 1) * 2 / 5];
}

int TextLine::MiddleAt(int x) const {
  const std::span<const RECT> near = SpineNear(spine, x);
  int sum = 0;
  for (const RECT& letter : near) sum += letter.top + letter.bottom;
  return sum / (2 * static_cast<int>(near.size()));
}

int TextLine::Ascent() const {
  std::vector<int> ascents;
  for (const RECT& letter : spine) ascents.push_back(BaselineAt(letter.left) - letter.top);
  std::ranges::sort(ascents);
  return std::max(ascents[ascents.size() * 9 / 10], 1);
}

void TextLine::ReleaseInk() {
  std::vector<Blob>().swap(blobs);
  std::vector<Blob>().swap(specks);
  drop_capital.reset();
}

// A row of dust touching a line: specks strewn in a row along its baseline, under its letters and between its words,
// which the line takes as the full stops of its print where they rest on its baseline, and which came out as rows of
// stops ("of......the"). Print sets no more than an ellipsis of stops in a row, and a leader sets its dots at one
// pitch, while the specks of a row of dust stand at any pitch, closer than a letter's width. Such a row of specks no
// larger than full stops, not a leader, is left out of the line with the other specks.
void LeaveOutDustAlongTheBaselines(std::vector<TextLine>& lines, std::vector<Blob>& left_over) {
  // More stops in a row than an ellipsis sets, each closer to the next than this share of the letters' height.
  constexpr size_t kFewestSpecksInARow = 5;
  constexpr double kWidestSpeckPitch = 0.6;
  // The specks lie this share of the letters' height over the baseline at most, or under it.
  constexpr double kHighestSpeck = 0.25;
  constexpr double kLowestSpeck = 0.4;
  for (TextLine& line : lines) {
    if (line.size <= 0 || line.lone_dash || line.stops) continue;
    const std::vector<bool> leader = LeaderDots(line.blobs);
    std::vector<size_t> specks;
    for (size_t at = 0; at < line.blobs.size(); ++at) {
      const Blob& blob = line.blobs[at];
      const POINT centre = Center(blob.box);
      const int rise = line.BaselineAt(centre.x) - centre.y;
      const bool stop_sized = std::max(Width(blob.box), Height(blob.box)) <= kLargestStopDot * line.size;
      if (!leader[at] && stop_sized && rise <= kHighestSpeck * line.size && -rise <= kLowestSpeck * line.size) {
        specks.push_back(at);
      }
    }
    std::ranges::stable_sort(specks, {}, [&](size_t at) { return line.blobs[at].box.left; });
    std::vector<bool> dust(line.blobs.size(), false);
    const double widest_pitch = kWidestSpeckPitch * line.size;
    for (size_t first = 0, end = 0; first < specks.size(); first = end) {
      for (end = first + 1;
           end < specks.size() &&
           Center(line.blobs[specks[end]].box).x - Center(line.blobs[specks[end - 1]].box).x <= widest_pitch;) {
        ++end;
      }
      if (end - first < kFewestSpecksInARow) continue;
      for (size_t k = first; k < end; ++k) dust[specks[k]] = true;
    }
    if (std::ranges::none_of(dust, std::identity())) continue;
    std::vector<Blob> kept;
    for (size_t at = 0; at < line.blobs.size(); ++at) {
      (dust[at] ? left_over : kept).push_back(std::move(line.blobs[at]));
    }
    line.blobs = std::move(kept);
  }
}

namespace {

// A dinkus is a few marks set a few spaces apart; a row of dust between two lines, or specks strewn across them, may
// be as even, but holds more of them or stands wider apart.
bool IsCloseDinkus(const std::vector<RECT>& marks) {
  constexpr size_t kMostMarks = 5;
  constexpr int kWidestSpan = 8;  // in the marks' heights from one to the next
  if (marks.size() > kMostMarks || !IsDinkus(marks)) return false;
  const int height = std::ranges::max(marks | std::views::transform([](const RECT& mark) { return Height(mark); }));
  const int span = std::ranges::max(marks, {}, &RECT::right).right - std::ranges::min(marks, {}, &RECT::left).left;
  return span <= kWidestSpan * height * static_cast<int>(marks.size() - 1);
}

// A dinkus beside print is framed as a lone sign is, at the size of the print.
void FrameAsDinkus(TextLine& line, int size) {
  line.spine = {{line.box.left, line.box.top, line.box.right, line.box.top + size}};
  line.size = size;
}

// Whether a line is a dinkus whose marks binarizing cut into pieces at their thin joins: the pieces of each mark look
// like the letters of a line of small print, and the line finder takes them for one.
bool IsDinkusOfPieces(const TextLine& line) {
  constexpr size_t kMostPieces = 48;  // a few marks of a few pieces each
  if (line.blobs.size() > kMostPieces) return false;
  std::vector<RECT> boxes;
  for (const Blob& blob : line.blobs) boxes.push_back(blob.box);
  const std::vector<Mark> marks = GroupIntoMarks(boxes);
  if (marks.size() == boxes.size()) return false;
  std::vector<RECT> mark_boxes;
  for (const Mark& mark : marks) mark_boxes.push_back(mark.box);
  return IsCloseDinkus(mark_boxes);
}

// The rows of `blobs` that stand clear of every one of `lines` and are the marks of a dinkus become lines of their own;
// their blobs leave `blobs`. Beside print `size` high they must be lower than its letters, and are framed as a lone
// sign is, at that size; alone, each mark is a letter of the line, as the line finder frames a row of letters.
void TakeDinkusLines(std::vector<Blob>& blobs, std::optional<int> size, std::vector<TextLine>& lines) {
  const auto clear_of_lines = [&](const RECT& box) {
    return std::ranges::none_of(lines, [&](const TextLine& line) { return HorizontalMatch(line.box, box); });
  };
  std::vector<RECT> boxes_of_blobs;
  for (const Blob& blob : blobs) boxes_of_blobs.push_back(blob.box);
  std::vector<Mark> marks = GroupIntoMarks(boxes_of_blobs);
  std::ranges::stable_sort(marks, {}, [](const Mark& mark) { return mark.box.left; });
  // Each mark is judged with the whole row that it opens, from its left end.
  std::vector<bool> taken(blobs.size()), judged(marks.size());
  std::vector<TextLine> found;
  for (size_t first = 0; first < marks.size(); ++first) {
    if (judged[first] || !clear_of_lines(marks[first].box)) continue;
    std::vector<size_t> row;
    std::vector<RECT> boxes;
    RECT box = marks[first].box;
    for (size_t at = first; at < marks.size(); ++at) {
      if (judged[at] || !HorizontalMatch(marks[at].box, marks[first].box)) continue;
      judged[at] = true;
      row.push_back(at);
      boxes.push_back(marks[at].box);
      box = Union(box, marks[at].box);
    }
    if ((size && Height(box) >= kShortestLetter * *size) || !clear_of_lines(box) || !IsCloseDinkus(boxes)) continue;
    TextLine& line = found.emplace_back();
    std::vector<int> heights;
    for (const size_t at : row) {
      heights.push_back(Height(marks[at].box));
      std::vector<size_t> members = marks[at].blobs;
      std::ranges::sort(members, {}, [&](size_t blob) { return blobs[blob].box.left; });
      for (const size_t blob : members) {
        taken[blob] = true;
        line.Add(std::move(blobs[blob]));
      }
    }
    line.spine = boxes;
    line.size = Median(std::move(heights));
    if (size) FrameAsDinkus(line, *size);
  }
  if (found.empty()) return;
  std::vector<Blob> left;
  for (size_t at = 0; at < blobs.size(); ++at) {
    if (!taken[at]) left.push_back(std::move(blobs[at]));
  }
  blobs = std::move(left);
  std::ranges::move(found, std::back_inserter(lines));
}

// The marks of a dinkus stand evenly set in a row, as the dots of a leader do, which the line finder takes for no
// letters; beside the lines of a zone they are smaller than its letters, and stand too far from the lines above and
// below to be placed as marks of theirs. Left over, they were lost: they are a line of their own, at the size of the
// print around them where there is any.
void FindDinkusLines(std::vector<Blob>& left_over, std::vector<TextLine>& lines) {
  std::vector<int> sizes;
  for (const TextLine& line : lines) {
    if (!IsDinkusOfPieces(line)) sizes.push_back(line.size);
  }
  const std::optional<int> size = sizes.empty() ? std::nullopt : std::optional(Median(std::move(sizes)));
  if (size) {
    for (TextLine& line : lines) {
      if (IsDinkusOfPieces(line)) FrameAsDinkus(line, *size);
    }
  }
  if (left_over.empty()) return;
  TakeDinkusLines(left_over, size, lines);
}

// The rounds of the smaller print size it by the blobs no lower than the smallest print read beside the main text. The
// small letters of a running head or a page number that the layout zones with a large title stand lower still, and
// sized by its capitals and ascenders alone the head made a row of scattered letters, taken for dust, and was lost.
// What the rounds left is sized once more with those letters in, and its rows are lines only where they are set as
// print.
void FindLinesOfNotePrint(int main_size, double least_size, std::vector<Blob>& blobs, std::vector<TextLine>& lines,
                          std::vector<RECT>& placed_marks) {
  if (main_size == 0 || blobs.empty()) return;
  const int smallest = std::max(kSmallestLetter, static_cast<int>(kSmallestNotePrint * main_size));
  const int size = TypicalHeight(blobs, smallest);
  if (size == 0 || size >= least_size) return;
  FindLinesOfSize(size, kSizesInAZone, least_size, blobs, lines, placed_marks);
}

}  // namespace

// A line's blobs set fewer letter gaps apart than this tell no usual gap.
constexpr size_t kFewestGaps = 8;
// After the last word of a line nothing shows the space: a speck stands a word space or so from the word, farther
// than a stop of a face of fixed pitch stands from its word. In shares of the letters' height.
constexpr double kLeastSpaceBeforeALastDot = 0.6;

// The usual gap between the line's blobs from left to right, leaving out those `aside`, which is that between the
// letters of a word; none where the line has too few blobs to tell.
template <typename Aside>
std::optional<int> LetterGapOf(const TextLine& line, Aside aside) {
  if (line.blobs.size() < kFewestGaps) return std::nullopt;
  std::vector<size_t> order(line.blobs.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::ranges::stable_sort(order, {}, [&](size_t at) { return line.blobs[at].box.left; });
  std::vector<int> gaps;
  int reach = INT_MIN;
  for (const size_t at : order) {
    if (aside(at)) continue;
    const RECT& box = line.blobs[at].box;
    if (reach != INT_MIN) gaps.push_back(box.left - reach);
    reach = std::max(reach, box.right);
  }
  if (gaps.size() < kFewestGaps) return std::nullopt;
  return Median(std::move(gaps));
}

// A speck of dust that fell in a word space on the baseline is shaped and placed as a full stop, and read as one, or
// as a comma, after the word before it or before the next ("of. the", "use.of"); by its size alone it cannot be told
// from the stops of small print. Where it stands tells it: a stop is set after its word as close as the word's letters
// stand to each other, and the word space follows it, while a speck stands anywhere in the space. A dot on the
// baseline that stands clearly farther from the ink before it than the line's letters stand apart, and no nearer to
// that ink than a good share of its distance to the next letter, is dust. A stop of a face of fixed pitch stands in
// the middle of its cell: after a word the space after it is a whole cell wider still, and between two letters
// ("modes.pdf") it stands as far from both, farther than a speck in a word space of small print can. The space after
// a stop is measured to the next letter, for a closing quote kerned close after it stands over the baseline. Dots of
// a row, as of an ellipsis or a leader, a dot beside a narrow figure one ("1. Up"), and dots with ink over them, as
// the lower dot of a colon, stay. So does a dot set close before the letter after it that stands only a little
// farther from the ink before it than the letters do: the point of "1.470.073" after a figure one whose foot serif
// makes it wide; a speck close before the next word stands a word space from the word before.
void LeaveOutSpecksInWordSpaces(std::vector<TextLine>& lines, std::vector<Blob>& left_over) {
  // The specks lie this share of the letters' height over the baseline at most, or under it.
  constexpr double kHighestSpeck = 0.25;
  constexpr double kLowestSpeck = 0.4;
  // How much farther than the line's letters a speck stands from the ink before it: this share of the letters'
  // height, and at least this many pixels.
  constexpr double kLeastSpaceBefore = 0.2;
  constexpr int kLeastPixelsBefore = 2;
  // A stop of a face of fixed pitch stands a third as far from its word as from the word after it.
  constexpr double kLeastShareOfTheSpaceAfter = 0.6;
  // The dots of an ellipsis or of a leader set wide stand level, their feet this share of the letters' height apart at
  // most, and no farther apart than this many times that height.
  constexpr double kLevelDots = 0.15;
  constexpr double kWidestGapInARow = 3;
  // A letter before the dot no wider than this share of the letters' height is a narrow stroke, as a figure one is.
  constexpr double kNarrowestLetterBeside = 0.5;
  // A stop of a face of fixed pitch stands at least this share of the letters' height from the letters beside it, and
  // its two gaps differ by this share of the larger at most.
  constexpr double kFixedPitchStopGap = 0.4;
  constexpr double kCentredInItsCell = 0.3;
  // The 3, 4, 5, 7 and 9 of old-style figures hang below the baseline by this share of the letters' height at least.
  constexpr double kLeastHangOfAFigure = 0.2;
  // The stops of a zone's print are of one size, and a speck set close after a word is mostly smaller: a dot of less
  // than this share of the ink of the zone's usual stop there is dust, where the zone sets at least this many stops.
  constexpr double kLeastShareOfAStop = 0.45;
  constexpr size_t kFewestStops = 8;
  std::vector<std::vector<bool>> dust_of(lines.size());
  // The dots set close after a word, each by its line and its place in it, and its ink over the line's size squared.
  struct CloseDot {
    size_t line, at;
    double ink;
  };
  std::vector<CloseDot> close_dots;
  for (size_t line_at = 0; line_at < lines.size(); ++line_at) {
    TextLine& line = lines[line_at];
    if (line.size <= 0 || line.lone_dash || line.stops) continue;
    const std::vector<bool> leader = LeaderDots(line.blobs);
    // Dots on the baseline no larger than stops, and those of them that are no leader's.
    const auto on_the_baseline = [&](size_t at) {
      const Blob& blob = line.blobs[at];
      const POINT centre = Center(blob.box);
      const int rise = line.BaselineAt(centre.x) - centre.y;
      return std::max(Width(blob.box), Height(blob.box)) <= kLargestStopDot * line.size &&
             rise <= kHighestSpeck * line.size && -rise <= kLowestSpeck * line.size;
    };
    const auto is_dot = [&](size_t at) { return !leader[at] && on_the_baseline(at); };
    const std::optional<int> gap_of_letters = LetterGapOf(line, is_dot);
    if (!gap_of_letters) continue;
    const int letter_gap = *gap_of_letters;
    const int least_before =
        letter_gap + std::max(kLeastPixelsBefore, static_cast<int>(std::lround(kLeastSpaceBefore * line.size)));
    std::vector<bool> dot(line.blobs.size(), false), any_dot(line.blobs.size(), false);
    for (size_t at = 0; at < line.blobs.size(); ++at) {
      dot[at] = is_dot(at);
      any_dot[at] = on_the_baseline(at);
    }
    const int level = std::max(kLeaderBaselineSlack + 1, static_cast<int>(std::lround(kLevelDots * line.size)));
    std::vector<bool> dust(line.blobs.size(), false);
    for (size_t at = 0; at < line.blobs.size(); ++at) {
      if (!dot[at]) continue;
      const RECT& speck = line.blobs[at].box;
      int before = INT_MAX, after = INT_MAX;
      const RECT *letter_before = nullptr, *letter_after = nullptr;
      bool covered = false, in_a_row = false;
      for (size_t other = 0; other < line.blobs.size(); ++other) {
        if (other == at) continue;
        const RECT& box = line.blobs[other].box;
        const bool across = box.right > speck.left && box.left < speck.right;
        const int gap = box.right <= speck.left ? speck.left - box.right : box.left - speck.right;
        if (any_dot[other]) {
          in_a_row |= !across && gap <= kWidestGapInARow * line.size && std::abs(box.bottom - speck.bottom) <= level;
          continue;
        }
        if (across) {
          covered = true;
        } else if (box.right <= speck.left) {
          if (gap < before) letter_before = &box;
          before = std::min(before, gap);
        } else if (box.bottom >= line.BaselineAt(Center(box).x) - kHighestSpeck * line.size) {
          if (gap < after) letter_after = &box;
          after = std::min(after, gap);
        }
      }
      if (covered || in_a_row || (before == INT_MAX && after == INT_MAX)) continue;
      // A narrow upright letter, a figure one above all, sets a wide side beside a stop ("1. Up").
      if (letter_before != nullptr && Width(*letter_before) <= kNarrowestLetterBeside * line.size) continue;
      // A stop of a face of fixed pitch between two letters ("modes.pdf") stands in the middle of its cell, far from
      // both, where a speck in a word space of small print stands near one of them.
      const bool centred = before != INT_MAX && after != INT_MAX &&
                           std::abs(before - after) <= kCentredInItsCell * std::max(before, after);
      if (centred && before >= kFixedPitchStopGap * line.size) continue;
      // The point of an amount in old-style figures, "14.5", stands in the middle between two figures that hang below
      // the baseline, and at 200 dpi its side bearings make gaps as wide as a word space of the print.
      const auto hangs = [&](const RECT* letter) {
        return letter && letter->bottom - line.BaselineAt(Center(*letter).x) >= kLeastHangOfAFigure * line.size;
      };
      if (centred && hangs(letter_before) && hangs(letter_after)) continue;
      if (after == INT_MAX) {
        dust[at] = before >= letter_gap + kLeastSpaceBeforeALastDot * line.size;
      } else if (before == INT_MAX) {
        dust[at] = after >= least_before;
      } else {
        // A dot close before the next letter is dust only where it stands twice as clearly apart from the ink before.
        const int clearly_before = after >= least_before ? least_before : 2 * least_before - letter_gap;
        dust[at] = before >= clearly_before && before >= kLeastShareOfTheSpaceAfter * after;
      }
      if (!dust[at] && before < least_before) {
        close_dots.push_back({line_at, at, line.blobs[at].ink / (static_cast<double>(line.size) * line.size)});
      }
    }
    dust_of[line_at] = std::move(dust);
  }
  if (close_dots.size() >= kFewestStops) {
    std::vector<double> inks;
    for (const CloseDot& dot : close_dots) inks.push_back(dot.ink);
    std::ranges::nth_element(inks, inks.begin() + static_cast<std::ptrdiff_t>(inks.size() / 2));
    const double usual = inks[inks.size() / 2];
    for (const CloseDot& dot : close_dots) {
      if (dot.ink < kLeastShareOfAStop * usual) dust_of[dot.line][dot.at] = true;
    }
  }
  for (size_t line_at = 0; line_at < lines.size(); ++line_at) {
    const std::vector<bool>& dust = dust_of[line_at];
    if (std::ranges::none_of(dust, std::identity())) continue;
    TextLine& line = lines[line_at];
    std::vector<Blob> kept;
    for (size_t at = 0; at < line.blobs.size(); ++at) {
      (dust[at] ? left_over : kept).push_back(std::move(line.blobs[at]));
    }
    line.blobs = std::move(kept);
  }
}

// Dust in a margin or a gutter beside the ends of a column's lines, within the zone that reaches to the cut, stands a
// word space or more before a line's first letter or after its last, and was read as a lone mark there ("status ~",
// "* of the"). What print sets at a line's end stands close to its word, and a list's dash or bullet before its item
// is judged by the list's own rules; a dash after a space, an ellipsis and a leader are print too, and so are the
// upright strokes of quotes and the stacked dots of colons, which old books set a space from their words. One or two
// marks smaller than a letter that stand so far apart from the letters, shaped as none of those, are left out.
void LeaveOutStrayMarksAtTheEnds(std::vector<TextLine>& lines, std::vector<Blob>& left_over) {
  constexpr size_t kMostStrayMarks = 2;
  // A quotation mark, an apostrophe, a comma or the stroke of an exclamation mark is this many times as high as wide
  // at least, where a speck is round or a smear wider than high.
  constexpr double kUprightStroke = 1.5;
  for (TextLine& line : lines) {
    if (line.size <= 0 || line.lone_dash || line.stops || line.drop_capital) continue;
    const auto small = [&](size_t at) {
      const RECT& box = line.blobs[at].box;
      return std::max(Width(box), Height(box)) < kShortestLetter * line.size;
    };
    const std::optional<int> letter_gap = LetterGapOf(line, small);
    if (!letter_gap) continue;
    const int least_gap = *letter_gap + static_cast<int>(std::lround(kLeastSpaceBeforeALastDot * line.size));
    int first = INT_MAX, last = INT_MIN;
    for (size_t at = 0; at < line.blobs.size(); ++at) {
      if (small(at)) continue;
      first = std::min(first, line.blobs[at].box.left);
      last = std::max(last, line.blobs[at].box.right);
    }
    if (first == INT_MAX) continue;
    const std::vector<bool> leader = LeaderDots(line.blobs);
    // The marks past the letters at one end, nearest first; those set close to the letters, or to the marks close to
    // them, as a comma and a closing quote after a word are, are print beside the word, and the rest may be dust.
    const auto beyond = [&](bool opening) {
      std::vector<size_t> marks;
      for (size_t at = 0; at < line.blobs.size(); ++at) {
        const RECT& box = line.blobs[at].box;
        if (opening ? box.right <= first : box.left >= last) marks.push_back(at);
      }
      std::ranges::stable_sort(
          marks, {}, [&](size_t at) { return opening ? -line.blobs[at].box.right : line.blobs[at].box.left; });
      int reach = opening ? first : last;
      size_t close = 0;
      while (close < marks.size()) {
        const RECT& box = line.blobs[marks[close]].box;
        if ((opening ? reach - box.right : box.left - reach) >= least_gap) break;
        reach = opening ? std::min(reach, box.left) : std::max(reach, box.right);
        ++close;
      }
      marks.erase(marks.begin(), marks.begin() + static_cast<std::ptrdiff_t>(close));
      return std::pair(std::move(marks), reach);
    };
    const auto [before, start] = beyond(true);
    const auto [after, end] = beyond(false);
    const auto stray = [&](const std::vector<size_t>& marks, bool opening) {
      if (marks.empty() || marks.size() > kMostStrayMarks) return false;
      int gap = INT_MAX;
      for (const size_t at : marks) {
        const Blob& mark = line.blobs[at];
        if (leader[at] || IsDashOf(mark, line) || mark.in_a_column_of_marks ||
            Height(mark.box) >= kUprightStroke * Width(mark.box) ||
            (opening && (StandsAsListMark(mark, line) || StandsAsBullet(mark, line)))) {
          return false;
        }
        gap = std::min(gap, opening ? start - mark.box.right : mark.box.left - end);
      }
      // Two marks one over the other are a colon, a semicolon or an exclamation mark, which old books set after a
      // space.
      if (marks.size() == kMostStrayMarks &&
          OverlapWidth(line.blobs[marks.front()].box, line.blobs[marks.back()].box) > 0) {
        return false;
      }
      return gap >= least_gap;
    };
    std::vector<bool> dust(line.blobs.size(), false);
    if (stray(before, true)) {
      for (const size_t at : before) dust[at] = true;
    }
    if (stray(after, false)) {
      for (const size_t at : after) dust[at] = true;
    }
    if (std::ranges::none_of(dust, std::identity())) continue;
    std::vector<Blob> kept;
    for (size_t at = 0; at < line.blobs.size(); ++at) {
      (dust[at] ? left_over : kept).push_back(std::move(line.blobs[at]));
    }
    line.blobs = std::move(kept);
  }
}

std::vector<TextLine> FindLines(std::vector<Blob> blobs) {
  std::vector<TextLine> lines;
  int smallest = kSmallestLetter;
  double least_size = 0;
  std::vector<RECT> placed_marks;
  int main_size = 0;
  for (int round = 0; round < kSizesInAZone; ++round) {
    const int size = TypicalHeight(blobs, smallest);
    if (size == 0) break;
    FindLinesOfSize(size, round, least_size, blobs, lines, placed_marks);
    if (round == 0) {
      main_size = size;
      least_size = kSmallestPrint * size;
      smallest = std::max(smallest, static_cast<int>(least_size));
    }
  }
  FindLinesOfNotePrint(main_size, least_size, blobs, lines, placed_marks);
  MoveMarksToNearestLines(lines, std::move(placed_marks));
  JoinMarksToTheirLines(lines, blobs);
  LeaveOutDustAlongTheBaselines(lines, blobs);
  LeaveOutSpecksInWordSpaces(lines, blobs);
  LeaveOutStrayMarksAtTheEnds(lines, blobs);
  PlaceEntryDashes(blobs, lines);
  FindDinkusLines(blobs, lines);

  RECT all{};
  for (const TextLine& line : lines) all = Union(all, line.box);
  std::ranges::stable_sort(lines, {}, [&](const TextLine& line) { return line.MiddleAt(Center(all).x); });
  JoinRowsOfPieces(lines);
  DropBrokenRules(lines);
  return lines;
}

void KeepEndsOfBrokenBars(TextLine& line) {
  const auto ends = std::ranges::stable_partition(
      line.specks, [&](const Blob& speck) { return !EndsABrokenBarBesideAStem(speck, line); });
  std::vector<Blob> kept(std::make_move_iterator(ends.begin()), std::make_move_iterator(ends.end()));
  line.specks.erase(ends.begin(), ends.end());
  for (Blob& end : kept) line.Add(std::move(end));
}

namespace {

// How a bar that is taken for a dash is shaped: at least `elongation` times as wide as it is high, and its middle no
// higher over the baseline than `highest` of the letters' height.
struct DashShape {
  double elongation;
  double highest;
};
constexpr DashShape kDashAlone{.elongation = kDashElongation, .highest = 0.6};
// Binarizing a short hyphen of a light face may leave it a row thicker, and stubbier than a dash alone is taken for,
// and the baseline is drawn out over a leader or a wide gap to a cell at the end of its line; two or three bars level
// and evenly set are dashes still, where dots would be as high as they are wide, and a bar above them an overline. So
// is a bar set close before a figure: a minus, which stands higher than a hyphen.
constexpr DashShape kDashInARow{.elongation = 2, .highest = 0.75};

bool IsBarOf(const Blob& mark, const TextLine& line, const DashShape& shape) {
  // In heights of the letters: a hyphen of a light face is a third as wide as they are high, a two-em dash three
  // times, and the stroke is a fraction of their height.
  constexpr double kShortestEntryDash = 0.3;
  constexpr double kLongestDash = 3;
  constexpr double kThickestDash = 0.3;
  constexpr double kLowestDash = 0.1;  // the middle, over the baseline
  const RECT& box = mark.box;
  const int width = Width(box), height = Height(box);
  const bool dash = width >= shape.elongation * height && width >= kShortestEntryDash * line.size &&
                    width <= kLongestDash * line.size && height <= kThickestDash * line.size &&
                    mark.ink >= kSolidDot * static_cast<double>(Area(box));
  const int rise = line.BaselineAt(Center(box).x) - Center(box).y;
  return dash && rise >= kLowestDash * line.size && rise <= shape.highest * line.size;
}

}  // namespace

bool IsDashOf(const Blob& mark, const TextLine& line) { return IsBarOf(mark, line, kDashAlone); }

bool IsMinusOf(const Blob& mark, const TextLine& line) { return IsBarOf(mark, line, kDashInARow); }

bool IsRowOfDashes(std::span<const Blob* const> marks, const TextLine& line) {
  // A row of a few dashes ("--") is set no farther apart than the dashes are long, or in a face of fixed pitch a cell
  // apart.
  constexpr size_t kMostDashes = 3;
  if (marks.empty() || marks.size() > kMostDashes) return false;
  if (marks.size() == 1) return IsDashOf(*marks.front(), line);
  for (size_t i = 1; i < marks.size(); ++i) {
    const RECT &before = marks[i - 1]->box, &dash = marks[i]->box;
    const int widest_gap =
        std::max(std::min(Width(before), Width(dash)), static_cast<int>(kWidestFixedPitchGap * line.size));
    if (dash.left - before.right > widest_gap || OverlapHeight(before, dash) <= 0) return false;
  }
  return std::ranges::all_of(marks, [&](const Blob* dash) { return IsBarOf(*dash, line, kDashInARow); });
}

std::vector<TextLine> LineOfLoneDash(const std::vector<Blob>& blobs, int size, const RECT& bounds) {
  // A dash stands about a third of the letters' height over the baseline.
  constexpr double kDashRise = 1.0 / 3;
  if (size <= 0) return {};
  const auto is_speck = [&](const Blob& blob) { return std::max(Width(blob.box), Height(blob.box)) <= kSpeck * size; };
  // The last dots of a leader may stand in the cell of the dashes that end it: they are left to the leader.
  const auto is_leader_dot = [&](const Blob& blob) {
    return IsSolidDot(blob) && std::max(Width(blob.box), Height(blob.box)) <= kLargestLeaderDot * size;
  };
  std::vector<const Blob*> dashes, dots;
  for (const Blob& blob : blobs) {
    if (!is_speck(blob)) (is_leader_dot(blob) ? dots : dashes).push_back(&blob);
  }
  if (dashes.empty()) return {};
  std::ranges::sort(dashes, {}, [](const Blob* dash) { return dash->box.left; });
  if (std::ranges::any_of(dots, [&](const Blob* dot) { return dot->box.right > dashes.front()->box.left; })) return {};
  RECT box{};
  for (const Blob* dash : dashes) box = Union(box, dash->box);
  const int height = Height(box);
  if (box.top - bounds.top < height || bounds.bottom - box.bottom < height) return {};
  TextLine line;
  for (const Blob* dash : dashes) line.Add(*dash);
  const int baseline = Center(box).y + static_cast<int>(std::lround(kDashRise * size));
  line.spine.push_back({box.left, baseline - size, box.right, baseline});
  line.size = size;
  line.lone_dash = true;
  if (!IsRowOfDashes(dashes, line)) return {};
  return {std::move(line)};
}

std::vector<TextLine> LineOfStops(const std::vector<Blob>& blobs, int size, const RECT& bounds) {
  constexpr size_t kFewestStops = 2, kMostStops = 3;
  constexpr double kLargestStop = 0.3;  // of the letters' height
  constexpr int kWidestStopGap = 3;     // stops apart, or in a face of fixed pitch, a cell apart
  if (size <= 0) return {};
  const auto is_speck = [&](const Blob& blob) { return std::max(Width(blob.box), Height(blob.box)) <= kSpeck * size; };
  std::vector<const Blob*> stops;
  for (const Blob& blob : blobs) {
    if (!is_speck(blob)) stops.push_back(&blob);
  }
  if (stops.size() < kFewestStops || stops.size() > kMostStops) return {};
  std::ranges::sort(stops, {}, [](const Blob* stop) { return stop->box.left; });
  const auto is_stop = [&](const Blob& blob) {
    const int length = std::max(Width(blob.box), Height(blob.box)),
              breadth = std::min(Width(blob.box), Height(blob.box));
    return IsSolidDot(blob) && length <= kLargestStop * size && length <= kWidestBulletShape * breadth;
  };
  RECT box = stops.front()->box;
  for (size_t i = 0; i < stops.size(); ++i) {
    const RECT& stop = stops[i]->box;
    if (!is_stop(*stops[i]) || std::abs(stop.bottom - stops.front()->box.bottom) > Height(stops.front()->box) / 2)
      return {};
    if (i > 0) {
      const RECT& before = stops[i - 1]->box;
      const int widest_gap = std::max(kWidestStopGap * Width(before), static_cast<int>(kWidestFixedPitchGap * size));
      if (stop.left - before.right > widest_gap) return {};
    }
    box = Union(box, stop);
  }
  const int height = Height(box);
  if (box.top - bounds.top < height || bounds.bottom - box.bottom < height) return {};
  TextLine line;
  for (const Blob* stop : stops) line.Add(*stop);
  line.spine.push_back({box.left, box.bottom - size, box.right, box.bottom});
  line.size = size;
  line.stops = true;
  return {std::move(line)};
}

std::vector<TextLine> FramedAsLoneSign(std::vector<TextLine> lines, int size) {
  // A sign is no wider than the letters are high; an asterisk may be printed in several strokes.
  constexpr double kWidestSign = 1;
  if (lines.size() != 1 || size <= 0) return lines;
  TextLine& line = lines.front();
  const RECT sign = line.box;
  if (line.drop_capital || Height(sign) >= kShortestLetter * size || Width(sign) > kWidestSign * size) return lines;
  line.spine = {{sign.left, sign.top, sign.right, sign.top + size}};
  line.size = size;
  line.x_height = 0;
  return lines;
}

std::vector<TextLine> JoinRowsOfOneLine(std::vector<TextLine> lines) {
  // Two lines of text stand at least a letter's height apart, middle to middle.
  const auto one_line = [](const TextLine& upper, const TextLine& lower) {
    return !upper.drop_capital && !lower.drop_capital && OverlapWidth(upper.box, lower.box) > 0 &&
           std::abs(Center(lower.box).y - Center(upper.box).y) < std::min(upper.size, lower.size);
  };
  for (size_t i = 0; i + 1 < lines.size();) {
    if (!one_line(lines[i], lines[i + 1])) {
      ++i;
      continue;
    }
    const int round = std::min(lines[i].round, lines[i + 1].round);
    lines[i] = JoinedRows(lines[i], lines[i + 1]);
    lines[i].round = round;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1);
  }
  return lines;
}

namespace {

// Whether a mark stands where a list item's mark does: before the line's first letter, on its letters, and apart from
// the text by no more than `indent` letter heights.
// The white between a list's mark and its item's text is measured in the height of the item's print: its capitals and
// ascenders, which nearly every item's first word holds. The line's median letter is a small one in a short item of
// small letters ("Tar still", "Iron") and a tall one in the next ("Glass only"), two thirds of it or less, and the
// marks of one list, set one distance before their items, were kept before some items and left out as dust before
// others.
bool StandsBeforeTheText(const Blob& mark, const TextLine& line, double indent) {
  const RECT& box = mark.box;
  const int first_letter = line.spine.front().left;
  if (box.right > first_letter) return false;
  const int white = first_letter - box.right;
  if (white > indent * line.size && white > indent * line.Ascent()) return false;
  const int baseline = line.BaselineAt(first_letter), middle = Center(box).y;
  return middle >= baseline - line.size && middle < baseline;
}

double ListIndent(const Blob& mark) {
  return mark.in_a_column_of_marks ? kWidestColumnedListIndent : kWidestListIndent;
}

bool IsBulletShaped(const Blob& mark, const TextLine& line) {
  const RECT& box = mark.box;
  const int length = std::max(Width(box), Height(box)), breadth = std::min(Width(box), Height(box));
  return mark.ink >= kSolidDot * static_cast<double>(Area(box)) && breadth >= kSmallestBullet * line.size &&
         length <= line.size && length <= kWidestBulletShape * breadth;
}

// A white bullet is a small round loop, as wide as a solid one, with white inside it: its middle row holds its two
// sides apart. It stays smaller than the line's "o", a letter that a line's spine holds in any case.
bool IsRingShaped(const Blob& mark, const TextLine& line) {
  constexpr double kLargestRing = 0.8;  // of the x-height
  const RECT& box = mark.box;
  const int x_height = line.x_height > 0 ? line.x_height : line.size;
  const int length = std::max(Width(box), Height(box)), breadth = std::min(Width(box), Height(box));
  if (breadth < kSmallestBullet * line.size || length > kLargestRing * x_height ||
      length > kWidestBulletShape * breadth) {
    return false;
  }
  return HoldsItsSidesApart(mark);
}

bool IsListMarkShaped(const Blob& mark, const TextLine& line) {
  const RECT& box = mark.box;
  const bool dash = Width(box) >= kDashElongation * Height(box) && Width(box) >= kShortestDash * line.size;
  return dash || IsBulletShaped(mark, line) || IsRingShaped(mark, line);
}

void FindColumnsOfListMarks(std::vector<Blob>& marks, const std::vector<TextLine>& lines) {
  // In letter heights: the bullets of one list stand this near one x, and as high over their baselines; their items
  // start as near one x; an item of several lines sets the next bullet as far down as this.
  constexpr double kColumnSlack = 0.2;
  constexpr double kFarthestNextItem = 12;
  constexpr int kSizeRatio = 2;  // the bullets of one list are alike
  struct Candidate {
    Blob* mark;
    const TextLine* line;
    int rise;  // of the mark's middle over the line's baseline
  };
  std::vector<Candidate> candidates;
  for (Blob& mark : marks) {
    mark.in_a_column_of_marks = false;
    const TextLine* owner = nullptr;
    int least_distance = INT32_MAX;
    const POINT centre = Center(mark.box);
    for (const TextLine& line : lines) {
      if (line.spine.empty() || !StandsBeforeTheText(mark, line, kWidestColumnedListIndent) ||
          !IsListMarkShaped(mark, line)) {
        continue;
      }
      const int distance = std::abs(centre.y - line.MiddleAt(centre.x));
      if (distance < least_distance) owner = &line, least_distance = distance;
    }
    if (owner) candidates.push_back({&mark, owner, owner->BaselineAt(owner->spine.front().left) - centre.y});
  }
  // A list item has one mark; a margin strewn with dust has several specks before a line.
  std::map<const TextLine*, int> marks_before;
  for (const Candidate& candidate : candidates) ++marks_before[candidate.line];
  const auto alone_before_its_line = [&](const Candidate& one) { return marks_before[one.line] == 1; };
  const auto alike = [](int one, int other) { return kSizeRatio * one >= other && kSizeRatio * other >= one; };
  for (const Candidate& one : candidates) {
    if (!alone_before_its_line(one)) continue;
    // A line alone shows no column: the layout gives an item of a list a zone of its own only with its mark.
    if (lines.size() == 1) {
      one.mark->in_a_column_of_marks = true;
      continue;
    }
    const int size = one.line->size, slack = std::max(1, static_cast<int>(kColumnSlack * size));
    const RECT& box = one.mark->box;
    one.mark->in_a_column_of_marks = std::ranges::any_of(candidates, [&](const Candidate& other) {
      const RECT& mate = other.mark->box;
      return other.line != one.line && alone_before_its_line(other) && alike(other.line->size, size) &&
             alike(Width(mate), Width(box)) && alike(Height(mate), Height(box)) &&
             std::abs(mate.left - box.left) <= slack && std::abs(other.rise - one.rise) <= slack &&
             std::abs(other.line->spine.front().left - one.line->spine.front().left) <= slack &&
             std::abs(Center(mate).y - Center(box).y) <= kFarthestNextItem * size;
    });
  }
}

}  // namespace

bool StandsAsListMark(const Blob& mark, const TextLine& line) {
  return StandsBeforeTheText(mark, line, ListIndent(mark)) && IsListMarkShaped(mark, line);
}

bool StandsAsBullet(const Blob& mark, const TextLine& line) {
  // A full stop sits on the baseline; a bullet stands up among the letters, its middle about half their height above
  // it, and a lower one still clear of it by a quarter of their height.
  constexpr double kLeastRise = 0.25;
  if (!StandsBeforeTheText(mark, line, ListIndent(mark)) || !IsBulletShaped(mark, line)) return false;
  const int baseline = line.BaselineAt(line.spine.front().left);
  return baseline - Center(mark.box).y >= kLeastRise * line.size;
}

bool IsWithin(const TextLine& line, const RECT& area) {
  const int middle = line.MiddleAt(Center(line.box).x);
  return middle >= area.top && middle < area.bottom;
}

std::vector<TextLine> LinesWithin(std::vector<TextLine> lines, const RECT& area) {
  std::erase_if(lines, [&](const TextLine& line) { return !IsWithin(line, area); });
  return lines;
}

std::vector<TextLine> LinesOfLettersWithin(std::vector<TextLine> lines, const RECT& area) {
  lines = LinesWithin(std::move(lines), area);
  int highest = 0, largest_letters = 0;
  for (const TextLine& line : lines) {
    highest = std::max(highest, Height(line.box));
    largest_letters = std::max(largest_letters, line.size);
  }
  const int least = static_cast<int>(kLeastLetterLineShare * highest);
  const int least_letters = static_cast<int>(kLeastLetterLineShare * largest_letters);
  std::erase_if(lines, [&](const TextLine& line) {
    return Height(line.box) < least && (line.size < least_letters || Height(line.box) < largest_letters);
  });
  return lines;
}

}  // namespace velmora::reader

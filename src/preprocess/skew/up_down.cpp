/*
 * Judges whether lines stand upright by counting the letters that rise above and drop below the
 * common height of their line. DetectUpsideDown walks each chain of letters, lets GlyphsOf turn it
 * into glyphs, drops runs of identical ones and hands the rest to a Tally, whose Decide weighs
 * ascenders against descenders. The chains must already be linked, counted and deskewed. Lines
 * unfit for counting may still be stored in the evidence, from which the test by recognition takes
 * its samples.
 */
#include "preprocess/skew/up_down.h"

#include <algorithm>
#include "core/tunables/tunable.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "image/kernels/bit_words.h"
#include "page/page.h"

namespace velmora {
namespace {

INT_THRESHOLD img_deskew_protrudingthr("img_deskew_protrudingthr", 6);
// What the last detection counted, for test programs to read.
INT_THRESHOLD counted_ascenders("img_deskew_testrec_ftop", 0), counted_descenders("img_deskew_testrec_fbot", 0);
INT_THRESHOLD counted_letters("img_deskew_testrec_nor", 0), considered_letters("img_deskew_testrec_ntot", 0);
INT_THRESHOLD counted_lines("img_deskew_testrec_nsor", 0), good_lines("img_deskew_testrec_nsorjo", 0);
INT_THRESHOLD last_sense("img_deskew_testrec_revdet", 0);

constexpr int kShortestLine = 5;
constexpr size_t kLettersSampled = 26, kLettersJudged = 16, kMostLines = 400;

struct Glyph {
  RECT level;   // deskewed
  RECT pixels;  // where it lies in the image, transposed on a landscape page
};

std::vector<Glyph> GlyphsOf(const MeasuredPage& page, int head) {
  const RECT bounds = page.landscape ? Transposed(page.image.Bounds()) : page.image.Bounds();
  std::vector<Glyph> glyphs;
  for (int i = head; i != kNoLetter && glyphs.size() < kLettersSampled; i = page.letters[i].next) {
    const SkewLetter& letter = page.letters[i];
    // Width and height are brought to one scale by the resolution's ratio. Anything over twice as
    // wide as high, such as a dash, is passed over and does not use up the sample.
    if (letter.width * page.scale.ay > 2 * letter.height * page.scale.ax) continue;
    const RECT level =
        RectOfSize({letter.width, letter.height}, {letter.x - letter.width / 2, letter.y - letter.height / 2});
    // Deskewing moved the centre in y, so the difference between raw_y and y leads back to the
    // letter's bits. Clipping can leave this box smaller than the level one.
    const RECT pixels = Intersection(Offset(level, 0, letter.raw_y - letter.y), bounds);
    if (page.scripts.asian || !IsBracketOrSlash(page.image, pixels, page.landscape, std::max(page.scale.x / 100, 3))) {
      glyphs.push_back({level, pixels});
    }
  }
  return glyphs;
}

bool LookAlike(const MeasuredPage& page, RECT a, RECT b) {
  if (SizeOf(a) != SizeOf(b)) return false;
  // The rows are read from the image as it is stored, so the boxes of a landscape page are
  // transposed back first.
  if (page.landscape) a = Transposed(a), b = Transposed(b);
  for (int y = 0; y < Height(a); ++y) {
    for (int x = 0; x < Width(a); ++x) {
      if (IsBitSet(page.image.Row(a.top + y), a.left + x) != IsBitSet(page.image.Row(b.top + y), b.left + x))
        return false;
    }
  }
  return true;
}

// Leaders and ornaments.
void RemoveRepeatedGlyphs(const MeasuredPage& page, std::vector<Glyph>& glyphs) {
  constexpr int kShortestRun = 7;
  for (int i = 0; i + kShortestRun <= std::ssize(glyphs); ++i) {
    const auto first = glyphs.begin() + i;
    const auto end = std::find_if(first + 1, glyphs.end(),
                                  [&](const Glyph& glyph) { return !LookAlike(page, first->pixels, glyph.pixels); });
    if (end - first >= kShortestRun) glyphs.erase(first, end);
  }
}

// The level between the two groups that an edge of the glyphs falls into, if it does.
std::optional<int> SplitTwoLevels(std::span<const Glyph> glyphs, int32_t RECT::*edge) {
  // Splits the edges at their mean, then moves the level midway between the two groups' means
  // until it settles. With 12 tops at 100 and 4 at 90, the level goes from 97 to 95, and the
  // separation is 100 * 4 * 12 / 256 = 18, enough for a split. Equal edges give 0 and no level.
  // The glyphs must not be empty, as their count is a divisor.
  constexpr int kRounds = 10, kClearSeparation = 3;
  const auto count = std::ssize(glyphs);
  int64_t total = 0, separation = 0;
  for (const Glyph& glyph : glyphs) total += glyph.level.*edge;
  int64_t level = total / count;
  for (int round = 0; round < kRounds; ++round) {
    int64_t low_sum = 0, low_count = 0;
    for (const Glyph& glyph : glyphs) {
      if (glyph.level.*edge < level) low_sum += glyph.level.*edge, ++low_count;
    }
    const int64_t high_count = count - low_count;
    const int64_t low = low_count ? low_sum / low_count : level,
                  high = high_count ? (total - low_sum) / high_count : level;
    // Rounded up because the low group lies strictly below the level: for means of 100 and 101 it
    // must be 101, or the 100s would join the high group.
    level = (low + high + 1) / 2;
    separation = (high - low) * (high - low) * low_count * high_count / (count * count);
  }
  return separation >= kClearSeparation ? std::optional(static_cast<int>(level)) : std::nullopt;
}

// A long run of protruding letters is a word in capitals, and only its beginning counts.
struct Protrusions {
  int all = 0, counted = 0, run = 0;

  void Add(bool protrudes) {
    all += protrudes;
    counted += protrudes && run < img_deskew_protrudingthr;
    run = protrudes ? run + 1 : 0;
  }
  // Of 16 letters, at most 13 may protrude and at most 7 may be counted; otherwise Tally drops the
  // line's protrusions on both sides.
  bool AreFewAmong(int letters) const { return all < letters - 2 && counted < letters / 2; }
};

struct Tally {
  int ascenders = 0, descenders = 0, letters = 0, lines = 0;

  void Add(std::span<const Glyph> glyphs, const RECT& line) {
    ++lines;
    if (glyphs.empty()) return;
    // Without two levels the line's own edge is used, and as no glyph reaches past it, nothing
    // protrudes on that side.
    const int top = SplitTwoLevels(glyphs, &RECT::top).value_or(line.top);
    const int bottom = SplitTwoLevels(glyphs, &RECT::bottom).value_or(line.bottom);
    Protrusions up, down;
    for (const Glyph& glyph : glyphs) {
      // A glyph at least three times as high as wide, such as an l or a bar, is not counted as
      // protruding, and it ends a run.
      const bool is_stroke = 3 * Width(glyph.level) <= Height(glyph.level);
      up.Add(!is_stroke && glyph.level.top < top);
      down.Add(!is_stroke && glyph.level.bottom > bottom);
    }
    const int count = static_cast<int>(glyphs.size());
    letters += count;
    if (up.AreFewAmong(count) && down.AreFewAmong(count)) ascenders += up.counted, descenders += down.counted;
  }

  Sense Decide(bool camera) const {
    const int total = ascenders + descenders;
    const bool plenty = total > 150;
    if (!plenty && (camera || total <= 8 || 10 * total < letters)) return Sense::kUndecided;
    // With 23 ascenders and 17 descenders the bar is 5 * 17 / 4 = 21, so the text is upright; 22
    // against 18 only meets its bar of 22 and stays undecided. Small totals of 9 to 15 need more
    // than four times the other count.
    const auto bar = [&](int other) {
      return plenty ? (camera ? 8 : 6) * other / 5 : total <= 15 ? 4 * other : 5 * other / 4;
    };
    return descenders > bar(ascenders)   ? Sense::kUpsideDown
           : ascenders > bar(descenders) ? Sense::kUpright
                                         : Sense::kUndecided;
  }
};

}  // namespace

UpDownEvidence DetectUpsideDown(const MeasuredPage& page) {
  UpDownEvidence evidence;
  const ImageReadLock lock(page.image);
  Tally tally;
  for (int head = 0; lock && head < std::ssize(page.letters); ++head) {
    // A letter that is not the head of a chain has a count of 0, so this also skips the insides of
    // lines.
    if (page.letters[head].count < kShortestLine) continue;
    std::vector<Glyph> glyphs = GlyphsOf(page, head);
    if (glyphs.size() < kShortestLine) continue;
    RECT line = kInvertedRect;
    for (const Glyph& glyph : glyphs) line = BoundingBox(line, glyph.level);
    if (evidence.lines.size() < kMostLines) evidence.lines.push_back({line, page.letters[head]});
    if (Width(line) < 5 * Height(line) || Height(line) < page.scale.y / 15 || Height(line) > page.scale.y / 4) continue;
    RemoveRepeatedGlyphs(page, glyphs);
    tally.Add(std::span(glyphs).first(std::min(glyphs.size(), kLettersJudged)), line);
  }
  std::ranges::stable_sort(evidence.lines, {}, [](const SkewLine& line) { return line.box.bottom; });
  const auto [fewer, more] = std::minmax(tally.ascenders, tally.descenders);
  // Grows with both the number of protrusions and their imbalance: 30 against 5 gives 31 * 35 / 6
  // = 180, while 12 against 10 gives 13 * 22 / 11 = 26. The added ones keep a count of zero from
  // dividing.
  evidence.strength = (more + 1) * (more + fewer) / (fewer + 1);
  evidence.sense = tally.Decide(page.page.Has(PageFlag::kCameraImage));

  counted_ascenders = tally.ascenders;
  counted_descenders = tally.descenders;
  counted_letters = static_cast<int>(page.letters.size());
  considered_letters = tally.letters;
  counted_lines = static_cast<int>(evidence.lines.size());
  good_lines = tally.lines;
  last_sense = static_cast<int>(evidence.sense);
  return evidence;
}

}  // namespace velmora

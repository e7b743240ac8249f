/*
 * Finds the text lines within a rectangle of an image and returns a zone for each. SegmentCard
 * collects the character boxes, has BuildRawLines grow lines from seeds, hands them to
 * CardFinishLines and turns the lines still valid into zones. Each run of characters is cut at
 * wide gaps, trimmed to common rows and rid of a second line stacked above it before it enters the
 * table. The two public functions differ only in the kind of writing they pass on.
 */
#include "imaging/text_lines/text_segmentation.h"

#include <tuple>

#include "image/components/segmentation.h"
#include "image/image_rows.h"
#include "imaging/text_lines/card_finishing.h"
#include "imaging/text_lines/line_table.h"

namespace velmora {
namespace {

constexpr int kMinStackedRun = 19;  // characters
constexpr int kLargePrintHeight = 128;
constexpr int kLargePrintChars = 3;

std::vector<SEGCHAR> CollectCharacters(const LockedArea& area) {
  std::vector<SEGCHAR> chars;
  SegmRowLoop(area.rows, area.rect, [&](const ImageObject& object) {
    if (std::max(Width(object.box), Height(object.box)) >= kSmallestCharacter) chars.push_back({object.box});
    return true;
  });
  // LineTable relies on this order by bottom edge for its binary search and early stops.
  std::ranges::stable_sort(chars, {}, [](const SEGCHAR& c) { return std::tuple(c.box.bottom, c.box.top); });
  return chars;
}

// The stretch of the band, between wide gaps, that holds the seed.
CharRun RunAround(const LineTable& table, const CharRun& band, int seed) {
  // Reads the character before `c`, so `c` must not be the first of the band. The loops below keep
  // to that: one tests for begin(), the other starts just after the seed.
  const auto gap_before = [&](CharRun::const_iterator c) {
    return table.CharBox(c[0]).left - table.CharBox(c[-1]).right > table.Dpi().cx / 5;
  };
  auto first = std::ranges::find(band, seed);
  auto last = first + 1;
  while (first != band.begin() && !gap_before(first)) --first;
  while (last != band.end() && !gap_before(last)) ++last;
  return {first, last};
}

// Leaves the run as it is when nothing would remain.
template <class Predicate>
void KeepIf(CharRun& run, Predicate keep) {
  CharRun kept;
  for (size_t i = 0; i < run.size(); ++i) {
    if (keep(i)) kept.push_back(run[i]);
  }
  if (!kept.empty()) run = std::move(kept);
}

// Drops what sticks far out of the rows that the tallest quarter of the characters reach.
void TrimToCommonRows(const LineTable& table, CharRun& run) {
  std::vector<int> tops, bottoms;
  for (const int c : run) {
    tops.push_back(table.CharBox(c).top);
    bottoms.push_back(table.CharBox(c).bottom);
  }
  // Of 12 characters the third-highest top and third-lowest bottom count; below 8 characters it is
  // the outermost ones. For common rows 100 to 140 the slack is 20, so a character must start
  // below row 80 and end above row 160.
  const size_t rank = std::max<size_t>(run.size() / 4, 1) - 1;
  std::ranges::nth_element(tops, tops.begin() + rank);
  std::ranges::nth_element(bottoms, bottoms.begin() + rank, std::greater());
  const int top = tops[rank], bottom = bottoms[rank];
  const int slack = (bottom - top) / 2;
  KeepIf(run, [&](size_t i) {
    const RECT& box = table.CharBox(run[i]);
    return box.top < bottom && box.bottom > top && box.top > top - slack && box.bottom < bottom + slack;
  });
}

// A tall seed can gather two lines of small print; then only the lower one is kept.
void KeepLowerOfStackedLines(const LineTable& table, CharRun& run) {
  if (run.size() < kMinStackedRun) return;
  std::vector<bool> covered(run.size()), underlaid(run.size());
  size_t pairs = 0;
  for (size_t a = 0; a < run.size(); ++a) {
    const RECT& box = table.CharBox(run[a]);
    for (size_t b = a + 1; b < run.size() && table.CharBox(run[b]).left < box.right; ++b) {
      if (HorizontalMatch(box, table.CharBox(run[b]))) continue;
      const bool a_is_upper = box.top < table.CharBox(run[b]).top;
      underlaid[a_is_upper ? a : b] = true;
      covered[a_is_upper ? b : a] = true;
      ++pairs;
    }
  }
  // A run of 20 needs at least 11 overlying pairs. What stays has something above it and nothing
  // beneath. Dropped characters remain free, and if the seed is among them, BuildRawLines gathers
  // another run for it.
  if (pairs > run.size() / 2) KeepIf(run, [&](size_t i) { return covered[i] && !underlaid[i]; });
}

// False once the table is full: a page with so many lines keeps them unrefined.
bool BuildRawLines(LineTable& table, bool exclude_border_objects) {
  for (int seed = 0; seed < table.CharCount(); ++seed) {
    const RECT& box = table.CharBox(seed);
    if (!table.HasLetterShape(box, table.Dpi().cy / 25)) continue;
    if (exclude_border_objects && !table.CannotBeBorderObject(box)) continue;
    while (table.IsFree(seed)) {  // the filters may leave the seed itself out of its line
      // Each round ends even if the seed is left out: CollectBand skips assigned characters and
      // the filters return no empty run, so at least one more character is assigned, until the
      // seed is too.
      CharRun run = RunAround(table, table.CollectBand(seed), seed);
      TrimToCommonRows(table, run);
      KeepLowerOfStackedLines(table, run);
      table.AddSegLine(std::move(run));
      if (table.LineCount() == kMaxCardLines) return false;
    }
  }
  return true;
}

ZONE ZoneOf(const LineTable& table, const SEGLINE& line) {
  // This height is in pixels and does not scale with the resolution.
  const auto is_large = [&](int c) { return Height(table.CharBox(c)) >= kLargePrintHeight; };
  ZONE zone = {};
  zone.rect = line.box;
  zone.type = line.Count() >= kLargePrintChars && std::ranges::any_of(line.chars, is_large) ? ZT_TABLE : ZT_FLOW;
  return zone;
}

bool SegmentCard(const CImage& image, const RECT* rect, std::vector<ZONE>& zones, bool exclude_border_objects,
                 Writing writing) {
  zones.clear();
  const std::optional<LockedArea> area = LockArea(&image, rect, {1});
  if (!area) return false;
  try {
    // A resolution of zero or less becomes 1, which keeps the division by the vertical resolution
    // in CardSplitAt defined.
    const SIZE dpi = {std::max(1, image.GetResolution().cx), std::max(1, image.GetResolution().cy)};
    LineTable table(CollectCharacters(*area), image.GetSize(), dpi);
    if (exclude_border_objects) table.ExcludeBorderObjects();
    if (BuildRawLines(table, exclude_border_objects)) CardFinishLines(table, writing);
    // Room for all lines is reserved before the first zone is added, so running out of memory
    // leaves `zones` empty.
    zones.reserve(table.LineCount());
    for (const SEGLINE& line : table.Lines()) {
      if (line.valid) zones.push_back(ZoneOf(table, line));
    }
    return true;
  } catch (const std::bad_alloc&) {
    return SetImgErrorCodeB(MEM_NOMEMORY_ERR);
  }
}

}  // namespace

bool TextSegmentation(const CImage& image, const RECT* rect, std::vector<ZONE>& zones, bool exclude_border_objects) {
  return SegmentCard(image, rect, zones, exclude_border_objects, Writing::kPrint);
}

bool TextSegmentationHW(const CImage& image, const RECT* rect, std::vector<ZONE>& zones, bool exclude_border_objects) {
  return SegmentCard(image, rect, zones, exclude_border_objects, Writing::kHand);
}

}  // namespace velmora

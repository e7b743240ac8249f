/*
 * Settles how the lines of a horizontal and a vertical search relate, and joins lines that
 * continue each other. Lines are first split at gaps between two crossings, then their ends on
 * crossings or rounded corners are flagged, and last collinear lines are merged. The flags carry
 * the control between these stages: an end on a crossing is not merged across. Crossings are in
 * the frame of the other search, so their x compares with a line's y and the reverse.
 */
#include "imaging/lines/line_merging.h"

#include "geometry/rect.h"
#include "image/contour/kontur.h"
#include "image/image_rows.h"

namespace velmora {
namespace {

constexpr int kMaxSlopeDifference = 5;  // per cent
constexpr int kCornerGap = 5;           // by which both lines must miss their corner
constexpr int kCrossingTolerance = 3;

// Truncated to whole per cent: a rise of 7 over 200 gives 3. A line without length is treated as
// one pixel long.
int SlopePercent(const Stretch& line) { return (line.end.y - line.start.y) * 100 / std::max(1, line.Length()); }

// `before` is the line as it was when the search for its continuations began: one walk does not creep on from merge to
// merge.
bool Continues(const FoundLine& line, const Stretch& before, const FoundLine& next, SIZE dpi) {
  if (next.thickness > dpi.cy / 30 || (next.flags & FoundLine::kStartOnCrossing)) return false;
  // Only lines that fade out towards each other may be far apart.
  const bool fading = (line.flags & FoundLine::kEndTapers) && (next.flags & FoundLine::kStartTapers);
  const bool hairlines = std::max(line.thickness, next.thickness) <= dpi.cy / 200;
  // At 300 dpi fading lines may be 25 pixels apart, and 85 if neither is thicker than 1; others 1
  // pixel.
  const int reach = fading ? dpi.cx / 12 + (hairlines ? dpi.cx / 5 : 0) : 1;
  const POINT step = next.start - before.end;
  // The lines may also overlap, by up to a quarter of the earlier line or of an inch, whichever is
  // less.
  if (step.x > reach || step.x < -std::min(dpi.cx, before.Length()) / 4) return false;
  if (std::abs(step.y) > line.thickness + dpi.cy / 15 || line.end.x > next.start.x + next.Length() / 4) return false;

  const Stretch course = {{before.start.x, line.start.y}, line.end};
  const int deviation = std::abs(next.start.y - course.CoarseAcrossAt(next.start.x));
  // Grows with the length, as a long line drifts further: at 300 dpi a length of 600 gives 2 + 10
  // = 12.
  const int64_t tolerance = int64_t{dpi.cy} * before.Length() / (int64_t{std::max(1, dpi.cx)} * 300) + dpi.cy / 30;
  const bool mostly_overlap = line.end.x > next.end.x || next.start.x < before.start.x + before.Length() / 4;
  if (deviation > (mostly_overlap ? tolerance : 2 * tolerance)) return false;

  const POINT gap = next.start - line.end;
  // Judges the gap to the line as grown so far. A gap of 60 allows a deviation of 6 and a step of
  // 30 across, and needs one line at least 360 long.
  return deviation <= std::max(gap.x / 10, 4) && gap.x <= std::max(before.Length(), next.Length()) / 6 &&
         2 * std::abs(gap.y) <= std::abs(gap.x) &&
         std::abs(SlopePercent(before) - SlopePercent(next)) <= kMaxSlopeDifference;
}

void Absorb(FoundLine& line, const FoundLine& other) {
  // The sections go in front or behind by the starts of the lines, as SplitBetweenCrossings takes
  // neighbouring sections for the two sides of a gap.
  const bool comes_first = other.start.x < line.start.x;
  line.sections.insert(comes_first ? line.sections.begin() : line.sections.end(), other.sections.begin(),
                       other.sections.end());
  if (comes_first) line.start = other.start;
  if (other.end.x > line.end.x) line.end = other.end;
}

// One round over all pairs. Returns whether lines were absorbed; as that shortens the list,
// repeating until false comes to an end.
bool MergePass(std::vector<FoundLine>& lines, SIZE dpi) {
  constexpr int kAbsorbed = 0;  // as a thickness
  for (FoundLine& line : lines) {
    if (line.thickness == kAbsorbed || line.thickness > dpi.cy / 30 || (line.flags & FoundLine::kEndOnCrossing))
      continue;
    const Stretch before = line;
    for (FoundLine& next : lines) {
      if (&next == &line || next.thickness == kAbsorbed || !Continues(line, before, next, dpi)) continue;
      Absorb(line, next);
      // Only marked here: erasing it now would invalidate the references that both loops hold.
      next.thickness = kAbsorbed;
    }
  }
  return std::erase_if(lines, [](const FoundLine& line) { return line.thickness == kAbsorbed; }) > 0;
}

// The line of the other direction that passes nearest to one end of a gap, or null.
const FoundLine* CrossingNear(const FoundLines& crossings, POINT gap_end, int gap_across, int dpi) {
  const FoundLine* nearest = nullptr;
  int least = INT32_MAX;
  for (const FoundLine& crossing : crossings.lines) {
    // At 300 dpi a crossing may end up to 4 pixels short of the gap's height, and its middle must
    // lie less than 10 pixels from the gap's end.
    if (crossing.start.x >= gap_across + dpi / 60 || crossing.end.x <= gap_across - dpi / 60) continue;
    if (std::abs((crossing.start.y + crossing.end.y) / 2 - gap_end.x) >= dpi / 30) continue;
    const int distance = std::abs(crossing.AcrossAt(gap_end.y) - gap_end.x);
    if (distance >= least) continue;
    least = distance;
    nearest = &crossing;
  }
  return nearest;
}

void AverageSectionColour(FoundLine& line) {
  ColourMean mean;
  // Weighted by length, so that a short section hardly shifts the colour of a long line.
  for (const LineSection& section : line.sections) mean.Add(section.colour, section.Length());
  line.colour = mean.Get(REC_NO_COLOR);
}

// The line keeps the sections before `first`; returns the line of the others.
FoundLine SplitLineAtSection(FoundLine& line, size_t first) {
  FoundLine rest = line;
  rest.sections.erase(rest.sections.begin(), rest.sections.begin() + first);
  rest.start = rest.sections.front().start;
  // Assigned, not added: the flags of the unsplit line are discarded for both parts. The marking
  // of ends must therefore come after the splitting.
  rest.flags = FoundLine::kStartOnCrossing;
  line.sections.resize(first);
  line.end = line.sections.back().end;
  line.flags = FoundLine::kEndOnCrossing;
  AverageSectionColour(line);
  AverageSectionColour(rest);
  return rest;
}

void SplitBetweenCrossings(FoundLines& found, const FoundLines& crossings) {
  std::vector<FoundLine>& lines = found.lines;
  // By index and with the size read anew, because the loop appends to the list it walks through.
  for (size_t i = 0; i < lines.size(); ++i) {
    for (size_t next = 1; next < lines[i].sections.size(); ++next) {
      const POINT from = lines[i].sections[next - 1].end, to = lines[i].sections[next].start;
      const int across = (from.y + to.y) / 2;
      const FoundLine* first = CrossingNear(crossings, from, across, found.dpi.cx);
      const FoundLine* second = first ? CrossingNear(crossings, to, across, found.dpi.cx) : nullptr;
      // Two different crossings must bound the gap; a break at a single one leaves the line whole.
      // After a split this line has no further gaps, and the rest is examined when `i` reaches it.
      if (second && second != first) lines.push_back(SplitLineAtSection(lines[i], next));
    }
  }
}

// Whether ink leads from the end of a horizontal line to that of a vertical one, as round the corner of a rounded box.
bool IsJoinedCorner(const CImage& image, POINT horizontal_end, POINT vertical_end, bool at_left, bool at_top) {
  const POINT apart = vertical_end - horizontal_end;
  // Both are positive if the vertical end lies outward of the horizontal one and on the inner side
  // of the corner. At 300 dpi they must be 5 to 37.
  const int dx = at_left ? -apart.x : apart.x, dy = at_top ? apart.y : -apart.y;
  const SIZE dpi = image.GetResolution();
  if (dx < kCornerGap || dx > dpi.cx / 8 || dy < kCornerGap || dy > dpi.cy / 8) return false;

  // The contour starts a little inside the horizontal line, where ink must be found.
  const POINT probe = horizontal_end + POINT{at_left ? kCornerGap : -kCornerGap, 0};
  const RECT between = BoundingBox(RectOfSize({}, probe), RectOfSize({}, vertical_end));
  const RECT window = Intersection(Inflate(between, 1, 1), image.Bounds());
  // The window is clipped to the image, so this test must come before the pixel is read.
  if (!Contains(window, probe) || !IsBitSet(image.Row(probe.y), probe.x)) return false;
  RECT ink;
  Kontur1l(RowsOf(image), probe.x, probe.y, window, ink);
  // The ink has to reach the vertical end in both directions within the window.
  return (at_left ? ink.left <= vertical_end.x : ink.right >= vertical_end.x) &&
         (at_top ? ink.bottom >= vertical_end.y : ink.top <= vertical_end.y);
}

void MarkJoinedCorners(const CImage& image, FoundLine& horizontal, FoundLine& vertical) {
  const auto joined_flags = [](bool at_start) {
    // A joined end also counts as lying on a crossing, which keeps it from being merged further.
    return at_start ? FoundLine::kStartOnCrossing | FoundLine::kStartJoined
                    : FoundLine::kEndOnCrossing | FoundLine::kEndJoined;
  };
  for (const bool at_left : {true, false}) {
    for (const bool at_top : {true, false}) {
      const POINT vertical_end = InImage(at_top ? vertical.start : vertical.end, true);
      if (!IsJoinedCorner(image, at_left ? horizontal.start : horizontal.end, vertical_end, at_left, at_top)) continue;
      horizontal.flags |= joined_flags(at_left);
      vertical.flags |= joined_flags(at_top);
    }
  }
}

void MarkLineEndsOnCrossings(FoundLines& found, const FoundLines& crossings) {
  const auto lies_on_crossing = [&](POINT end) {
    return std::ranges::any_of(crossings.lines, [&](const FoundLine& crossing) {
      // Up to 2 pixels off are accepted, both from the crossing's start and from its course at
      // this height, so a crossing that has drifted further there does not count.
      return std::abs(crossing.start.y - end.x) < kCrossingTolerance && crossing.start.x <= end.y &&
             end.y <= crossing.end.x && std::abs(crossing.CoarseAcrossAt(end.y) - end.x) < kCrossingTolerance;
    });
  };
  for (FoundLine& line : found.lines) {
    // Flags are added, so those set for joined corners remain.
    if (lies_on_crossing(line.start)) line.flags |= FoundLine::kStartOnCrossing;
    if (lies_on_crossing(line.end)) line.flags |= FoundLine::kEndOnCrossing;
  }
}

}  // namespace

void MergeCollinearLines(FoundLines& found) {
  if (found.no_merge) return;
  while (MergePass(found.lines, found.dpi)) continue;
}

void FinishLineSearchPair(const CImage& image, FoundLines& horizontal, FoundLines& vertical) {
  // This order is needed: splitting resets flags, and merging reads them. Merging first could
  // close the gaps at crossings that the split and the flags are to keep open.
  SplitBetweenCrossings(vertical, horizontal);
  SplitBetweenCrossings(horizontal, vertical);
  for (FoundLine& upright : vertical.lines) {
    for (FoundLine& level : horizontal.lines) MarkJoinedCorners(image, level, upright);
  }
  MarkLineEndsOnCrossings(vertical, horizontal);
  MarkLineEndsOnCrossings(horizontal, vertical);
  MergeCollinearLines(horizontal);
  MergeCollinearLines(vertical);
}

}  // namespace velmora

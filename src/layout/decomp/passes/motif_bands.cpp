// Head-pieces and other bands of one ornament repeated along a row. Their motifs are as large as letters and stand in a
// row as letters do, so the scan takes the band for a line of text, and its reading is a string of capitals and
// brackets. What sets a motif apart is that its copies are one picture: the same ink pixel for pixel, within the
// scan's noise, at one even pitch. Letters of one face differ in their ink even where their boxes match, as the
// lowercase of a fixed-pitch face does, and a word does not repeat one letter eight times at even steps. A band may
// also set two motifs in turn, each a copy of the one two steps before it; no word alternates two letters three
// times over at even steps. A band of one motif runs across its column for inches, where a line of text may repeat one
// digit or sign with spaces between, as a diagram set in type numbers its places; two motifs in turn make an ornament
// however short the row.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "image/components/segmentation.h"
#include "image/image_rows.h"
#include "layout/decomp/passes/steps.h"

namespace velmora {
namespace {

constexpr int kMinCopies = 8;         // a band repeats its motif more often than a word repeats a letter
constexpr int kSizeParts = 12;        // a twelfth of the width or height, and a pixel, between two copies' boxes
constexpr int kInkMismatchParts = 8;  // an eighth of the ink may differ between two copies
constexpr int kPitchParts = 8;        // and an eighth of the pitch between two steps
constexpr int kTallParts = 3;         // the leading motif fills at least a third of the band's height
constexpr int kMaxAspect = 3;         // and is no rule or dash: neither side three times the other
constexpr int kMinTurns = 3;          // copies of each of two motifs set in turn: ABABAB at the least
constexpr int kLeastBandInches = 2;   // from its first copy to its last

struct Piece {
  RECT box;
  int ink = 0;
};

int CentreX(const RECT& box) { return (box.left + box.right) / 2; }

bool SameSize(const RECT& a, const RECT& b) {
  const auto near = [](int x, int y) { return std::abs(x - y) <= std::max(x, y) / kSizeParts + 1; };
  return near(Width(a), Width(b)) && near(Height(a), Height(b));
}

bool BlackAt(const ConstPixelRows& rows, const RECT& area, int x, int y) {
  return x >= area.left && x < area.right && y >= area.top && y < area.bottom && IsBitSet(rows[y], x);
}

// Whether some black pixel lies within one pixel of (x, y): the scan moves an edge by a pixel either way.
bool BlackNear(const ConstPixelRows& rows, const RECT& area, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (BlackAt(rows, area, x + dx, y + dy)) return true;
    }
  }
  return false;
}

// The pixels of one box that have no ink near the same place of the other, both ways, with the boxes laid over each
// other at the best of the shifts by a pixel.
bool SameInk(const ConstPixelRows& rows, const RECT& area, const Piece& a, const Piece& b) {
  const int limit = std::max(a.ink, b.ink) / kInkMismatchParts;
  const int width = std::min(Width(a.box), Width(b.box)), height = std::min(Height(a.box), Height(b.box));
  for (int sy = -1; sy <= 1; ++sy) {
    for (int sx = -1; sx <= 1; ++sx) {
      int differing = 0;
      for (int y = 0; y < height && differing <= limit; ++y) {
        for (int x = 0; x < width && differing <= limit; ++x) {
          const int ax = a.box.left + x, ay = a.box.top + y, bx = b.box.left + x + sx, by = b.box.top + y + sy;
          const bool in_a = BlackAt(rows, area, ax, ay), in_b = BlackAt(rows, area, bx, by);
          if (in_a != in_b) differing += !(in_a ? BlackNear(rows, area, bx, by) : BlackNear(rows, area, ax, ay));
        }
      }
      if (differing <= limit) return true;
    }
  }
  return false;
}

// The longest run of pieces, in the order of their centres, that stand in one row on the steps of one pitch: the
// commonest step between neighbours. A copy lost to the scan, run into a rule by a speck, leaves a step of two or
// three pitches.
std::vector<int> EvenRun(const std::vector<Piece>& pieces, std::vector<int> members) {
  constexpr int kMaxPitches = 4;
  std::ranges::sort(members, {}, [&](int m) { return CentreX(pieces[m].box); });
  const auto in_row = [&](int a, int b) {
    return pieces[a].box.top < pieces[b].box.bottom && pieces[b].box.top < pieces[a].box.bottom;
  };
  std::vector<int> steps;
  for (size_t k = 1; k < members.size(); ++k) {
    const int step = CentreX(pieces[members[k]].box) - CentreX(pieces[members[k - 1]].box);
    if (step > 0 && in_row(members[k], members[k - 1])) steps.push_back(step);
  }
  if (steps.empty()) return {};
  std::ranges::nth_element(steps, steps.begin() + steps.size() / 2);
  const int pitch = steps[steps.size() / 2];
  const auto on_pitch = [&](int step) {
    const int pitches = (step + pitch / 2) / pitch;
    return pitches >= 1 && pitches <= kMaxPitches &&
           std::abs(step - pitches * pitch) <= pitches * (pitch / kPitchParts + 1);
  };
  std::vector<int> best, run;
  for (const int m : members) {
    if (!run.empty() &&
        !(in_row(run.back(), m) && on_pitch(CentreX(pieces[m].box) - CentreX(pieces[run.back()].box)))) {
      run.clear();
    }
    run.push_back(m);
    if (run.size() > best.size()) best = run;
  }
  return best;
}

// The width from the first of the run's pieces to the last.
int SpanOf(const std::vector<Piece>& pieces, const std::vector<int>& run) {
  int left = INT32_MAX, right = INT32_MIN;
  for (const int m : run) {
    left = std::min(left, pieces[m].box.left);
    right = std::max(right, pieces[m].box.right);
  }
  return run.empty() ? 0 : right - left;
}

bool IsCompact(const RECT& box) {
  return Width(box) <= kMaxAspect * Height(box) && Height(box) <= kMaxAspect * Width(box);
}

bool IsTallMotif(const RECT& box, const RECT& extent) {
  return IsCompact(box) && kTallParts * Height(box) >= Height(extent);
}

// The tall pieces that stand in one row at one pitch, when there are enough of them to hold two motifs in turn.
std::vector<int> TallRow(const std::vector<Piece>& pieces, const RECT& extent) {
  std::vector<int> tall;
  for (int p = 0; p < std::ssize(pieces); ++p) {
    if (IsTallMotif(pieces[p].box, extent)) tall.push_back(p);
  }
  if (std::ssize(tall) < 2 * kMinTurns) return {};
  std::vector<int> row = EvenRun(pieces, std::move(tall));
  if (std::ssize(row) < 2 * kMinTurns) return {};
  return row;
}

// Whether the row sets two motifs in turn: each piece a copy of the one two steps before it, and not of its
// neighbour, whose copies the single-motif test counts.
bool SetsTwoMotifsInTurn(const ConstPixelRows& rows, const RECT& area, const std::vector<Piece>& pieces,
                         const std::vector<int>& row) {
  const auto copies = [&](int a, int b) {
    return SameSize(pieces[a].box, pieces[b].box) && SameInk(rows, area, pieces[a], pieces[b]);
  };
  if (copies(row[0], row[1])) return false;
  for (size_t k = 2; k < row.size(); ++k) {
    if (!copies(row[k - 2], row[k])) return false;
  }
  return true;
}

// Whether most of the objects of the area are copies of motifs, each repeated at an even pitch, one of them tall; or
// copies of two tall motifs set in turn along one row.
bool HoldsRepeatedMotif(const CImage& image, const RECT& area, int noise, int least_span) {
  std::vector<ImageObject> objects;
  if (!SegmCollectBands(&image, &area, objects)) return false;
  std::vector<Piece> pieces;
  RECT extent{};
  for (const ImageObject& object : objects) {
    if (Width(object.box) <= noise && Height(object.box) <= noise) continue;
    pieces.push_back({object.box});
    extent = pieces.size() == 1 ? object.box : Union(extent, object.box);
  }
  if (std::ssize(pieces) < std::min(kMinCopies, 2 * kMinTurns)) return false;

  // Boxes of one size first, as cheaply as they come; the ink then decides within a row that steps evenly.
  std::vector<std::vector<int>> by_size;
  for (int p = 0; p < std::ssize(pieces); ++p) {
    const auto group =
        std::ranges::find_if(by_size, [&](const auto& g) { return SameSize(pieces[g[0]].box, pieces[p].box); });
    if (group == by_size.end()) {
      by_size.push_back({p});
    } else {
      group->push_back(p);
    }
  }
  std::vector<std::vector<int>> rows_of_size;
  for (auto& group : by_size) {
    if (std::ssize(group) < kMinCopies) continue;
    std::vector<int> run = EvenRun(pieces, group);
    if (std::ssize(run) >= kMinCopies && SpanOf(pieces, run) >= least_span) rows_of_size.push_back(std::move(run));
  }
  const std::vector<int> tall_row = TallRow(pieces, extent);
  if (rows_of_size.empty() && tall_row.empty()) return false;

  const auto locked = LockArea(&image, &area, {1});
  if (!locked) return false;
  const ConstPixelRows& rows = locked->rows;
  if (!Inside(locked->rect, area)) return false;
  for (Piece& piece : pieces) {
    for (int y = piece.box.top; y < piece.box.bottom; ++y) {
      for (int x = piece.box.left; x < piece.box.right; ++x) piece.ink += BlackAt(rows, area, x, y);
    }
  }
  int copies = 0;
  bool tall = false;
  for (const std::vector<int>& run : rows_of_size) {
    std::vector<int> alike;
    for (const int m : run) {
      if (SameInk(rows, area, pieces[run[run.size() / 2]], pieces[m])) alike.push_back(m);
    }
    const std::vector<int> motif = EvenRun(pieces, alike);
    if (std::ssize(motif) < kMinCopies || SpanOf(pieces, motif) < least_span) continue;
    copies += static_cast<int>(std::ssize(alike));
    tall |= IsTallMotif(pieces[motif[0]].box, extent);
  }
  if (tall && 2 * copies > std::ssize(pieces)) return true;
  return !tall_row.empty() && 2 * std::ssize(tall_row) > std::ssize(pieces) &&
         SetsTwoMotifsInTurn(rows, area, pieces, tall_row);
}

}  // namespace

void DecompTakeMotifBands(DECOMPSTATE& state, const CImage& image) {
  // No band spans more pixels than an int holds, whatever resolution the page states.
  const int noise = std::max(1, state.unitDiv50);
  const int least_span =
      static_cast<int>(std::min<int64_t>(int64_t{kLeastBandInches} * state.inchX, std::numeric_limits<int>::max()));
  const RECT page = RectOfSize(image.GetSize());
  std::vector<int> bands;
  for (auto [i, block] : LiveOpen(state)) {
    if (Height(block) >= state.unit || IsTable(block) || block.type == BlockKind::kCaption) continue;
    if (HoldsRepeatedMotif(image, Intersection(block.rect, page), noise, least_span)) bands.push_back(i);
  }
  // Making a block fixed moves only the open blocks before it, so the later indices stay valid.
  for (const int i : bands) {
    state.blocks[i].type = BlockKind::kGraphic;
    DecompMakeFixed(state, i);
  }
}

}  // namespace velmora

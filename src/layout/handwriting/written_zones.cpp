/*
 * Turns an image of handwriting into a few rectangles that cover its ink. Decompose runs the page
 * decomposition on a scratch page to get words, lines and graphics, and Seed makes candidates of
 * these and of large ink they leave over. The candidates are then merged where they overlap, and
 * small and medium pieces are joined to taller ones or dropped. A merged candidate stays in the
 * list as inactive, so each step has to skip those, and GroupWrittenZones returns the active rest.
 */
#include "layout/handwriting/written_zones.h"

#include <algorithm>

#include "core/tunables/tunable.h"
#include "geometry/rect.h"
#include "image/components/segmentation.h"
#include "layout/decomp/decomp.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "support/log.h"
#include "support/settings/collection.h"

namespace velmora {
namespace {

// In pixels: the widest gap within a zone, the size above which stray ink counts, and that of a zone too small to stand
// alone.
INT_THRESHOLD word_distance("img_handwr_worddistance", 90);
INT_THRESHOLD big_object_size("img_handwr_bigobjectsize", 20);
INT_THRESHOLD small_size("img_handwr_smallzones", 15);

constexpr int kTouchingGap = 2;
// Serves twice in AttachMedium: as the size limit of a medium piece, 6 * 15 = 90 pixels by
// default, and as the ratio of heights that a taller candidate must exceed.
constexpr int kMediumInSmalls = 6;

// Absorbing marks the other candidate inactive instead of erasing it, so the loops that walk the
// list keep valid references and iterators.
struct Candidate {
  void Absorb(Candidate& other) {
    box = Union(box, other.box);
    other.active = false;
  }

  RECT box;
  bool active = true;
};
using Candidates = std::vector<Candidate>;

// Both sides must exceed the limit, so a long thin stroke of 200 by 15 is not big.
bool IsBig(const RECT& box) { return Width(box) > big_object_size && Height(box) > big_object_size; }

// Whether more than so many tenths of `part` lie in `other`.
bool LiesIn(const RECT& part, const RECT& other, int tenths) {
  return 10 * Area(Intersection(part, other)) > tenths * Area(part);
}

// Appends a line whole, or the groups of its words between wide gaps.
void AddLine(const RECT& line, std::vector<RECT> words, Candidates& candidates) {
  std::ranges::stable_sort(words, {}, &RECT::left);
  std::vector<RECT> groups;
  for (const RECT& word : words) {
    // The gap runs from the right end of the group so far. At the default of 90, a gap of 90 joins
    // and 91 splits; a setting of 0 still joins words 1 pixel apart.
    if (groups.empty() || word.left - groups.back().right > std::max<int>(word_distance, kTouchingGap - 1)) {
      groups.push_back(word);
    } else {
      groups.back() = Union(groups.back(), word);
    }
  }
  // A line with one group, or without words, keeps its own box instead of the union of its words.
  if (groups.size() < 2) groups = {line};
  for (const RECT& group : groups) candidates.push_back({group});
}

Candidates Seed(const CImage& handwriting, const WrittenLayout& layout) {
  // Ink that a word or graphic accounts for is wiped from this copy, so that the segmentation at
  // the end finds just what neither covers.
  const ImagePtr leftover = handwriting.Copy();
  if (!leftover) throw GetImgErrorCode();
  const auto account_for = [&](const RECT& rect) {
    if (const RECT area = Intersection(rect, leftover->Bounds()); !IsEmpty(area)) leftover->ClearRect(&area);
  };

  Candidates candidates;
  for (const RECT& line : layout.lines) {
    std::vector<RECT> words;
    std::ranges::copy_if(layout.words, std::back_inserter(words),
                         [&](const RECT& word) { return LiesIn(word, line, 8); });
    // The words are wiped, not the whole line, so large ink between them can still become a
    // candidate of its own.
    std::ranges::for_each(words, account_for);
    AddLine(line, std::move(words), candidates);
  }
  for (const RECT& graphic : layout.graphics) {
    if (!IsBig(graphic)) continue;
    candidates.push_back({graphic});
    account_for(graphic);
  }
  ImageSegmentation(leftover.get(), nullptr, [&](const ImageObject& object) {
    if (IsBig(object.box)) candidates.push_back({object.box});
    return true;
  });
  return candidates;
}

void MergeOverlapping(Candidates& candidates) {
  for (Candidate& own : candidates) {
    // After growing, the box may overlap candidates it has already passed, so the scan repeats
    // until nothing is absorbed. It ends because each merge uses up a candidate.
    for (bool grown = own.active; std::exchange(grown, false);) {
      for (Candidate& other : candidates) {
        // Testing both ways catches a small box that lies in a large one, though it covers little
        // of it.
        if (&other == &own || !other.active || !(LiesIn(other.box, own.box, 3) || LiesIn(own.box, other.box, 3)))
          continue;
        own.Absorb(other);
        grown = true;
      }
    }
  }
}

RECT Grown(const RECT& box, int margin, SIZE image) {
  return Intersection(Inflate(box, margin, margin), RectOfSize({image.cx - 1, image.cy - 1}));
}

// A small piece joins the tall candidate before or after it that it touches, or is dropped.
void AttachSmall(Candidates& candidates, SIZE image) {
  constexpr int kApart = 100000;
  const auto is_tall = [](const Candidate& candidate) {
    return candidate.active && Height(candidate.box) > 2 * small_size;
  };
  for (auto own = candidates.begin(); own != candidates.end(); ++own) {
    // One short side is enough: at a limit of 15, a stroke of 200 by 12 counts as small.
    if (!own->active || (Width(own->box) > small_size && Height(own->box) > small_size)) continue;
    const auto contact = [&](const Candidate& neighbour) {
      const RECT common = Intersection(Grown(own->box, small_size, image), neighbour.box);
      return IsEmpty(common) ? kApart : std::max(Width(common), Height(common));
    };
    // The reverse iterator starts at the element before `own`. Previous and next go by the order
    // of the list, not by distance on the page.
    const auto previous = std::find_if(std::make_reverse_iterator(own), candidates.rend(), is_tall);
    const auto next = std::find_if(own + 1, candidates.end(), is_tall);
    const int before = previous != candidates.rend() ? contact(*previous) : kApart;
    const int after = next != candidates.end() ? contact(*next) : kApart;
    // A contact below kApart proves that the chosen neighbour exists, so neither end iterator is
    // dereferenced. An equal contact goes to the previous one.
    if (std::min(before, after) < kApart) (after < before ? *next : *previous).Absorb(*own);
    own->active = false;
  }
}

// A medium piece joins every much taller candidate that it touches.
void AttachMedium(Candidates& candidates, SIZE image) {
  const int medium = kMediumInSmalls * small_size;
  for (Candidate& own : candidates) {
    const int height = Height(own.box);
    if (!own.active || height <= 0 || std::min(height, Width(own.box)) > medium) continue;
    for (Candidate& tall : candidates) {
      // The quotient is whole, so the other must be at least 7 times as high: a piece 20 high
      // needs one of 140. This also keeps a piece from joining itself.
      if (!tall.active || Height(tall.box) <= medium || Height(tall.box) / height <= kMediumInSmalls) continue;
      // The loop goes on after a match, so several tall candidates may grow over the same piece
      // and end up overlapping.
      if (IsOverlapRects(Grown(own.box, small_size / 3, image), tall.box)) tall.Absorb(own);
    }
  }
}

RECERR Decompose(const CImage& handwriting, WrittenLayout& layout) {
  CPage page;
  if (!page.Attach(II_CURRENT, handwriting.Copy()) || !page.Attach(II_BW, page.GetImage(II_CURRENT)))
    return LastError();
  const TemporaryCollection collection;
  DecompLayout found;
  const RECERR result = DecompLegacy(&page, kDefaultPageDescriptor, found, kWithoutGrids);
  layout = {std::move(found.words), std::move(found.lines), {}};
  for (const auto& zone : page.OCRZones()) {
    if (zone->type == ZT_GRAPHIC || zone->type == ZT_IGNORE) layout.graphics.push_back(zone->rect);
  }
  // Finding no zones is no failure here; it leads to an empty result.
  return result == ZONE_NOTFOUND_WARN ? REC_OK : result;
}

}  // namespace

std::vector<RECT> GroupWrittenZones(const CImage& handwriting, const WrittenLayout& layout) {
  // Without a text line there are no zones, even if graphics were found.
  if (layout.lines.empty()) return {};
  Candidates candidates = Seed(handwriting, layout);
  // A lone candidate skips these steps, since AttachSmall would drop a small one that has no tall
  // neighbour.
  if (candidates.size() > 1) {
    MergeOverlapping(candidates);
    AttachSmall(candidates, handwriting.GetSize());
    AttachMedium(candidates, handwriting.GetSize());
  }
  std::vector<RECT> zones;
  for (const Candidate& candidate : candidates) {
    if (candidate.active) zones.push_back(candidate.box);
  }
  return zones;
}

RECERR CreateZonesFromTextLines(const CImage& handwriting, std::vector<RECT>& zones) {
  Trace(LogModule::kImage, "CreateZonesFromTextLines...");
  WrittenLayout layout;
  const RECERR result = Decompose(handwriting, layout);
  // On failure the caller's list is emptied, not left with old zones.
  zones = result == REC_OK ? GroupWrittenZones(handwriting, layout) : std::vector<RECT>();
  Trace(LogModule::kImage, "CreateZonesFromTextLines returns:%d", result);
  return result;
}

}  // namespace velmora

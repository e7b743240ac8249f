#include "layout/pdfzones/pdf_zones.h"

#include <algorithm>
#include <iterator>

#include "geometry/rect.h"

namespace velmora {
namespace {

// ---- Growing

// Blocks and zones wider than this take a margin on both sides before a rule between them counts.
constexpr int kWideBlock = 50;       // pixels
constexpr int kRuleMargin = 20;      // pixels
constexpr int kDoubleRuleStyle = 2;  // RLSTYLE of a double rule

class ZoneGrower {
 public:
  ZoneGrower(const PdfZoneContext& context, std::span<PdfBlock* const> ordered) : context_(context), blocks_(ordered) {}

  PdfZoneList Run() {
    const size_t n = blocks_.size();
    for (size_t i = 0; i < n;) {
      const PdfBlock* start = blocks_[i];
      RECT zone = start->box;
      const PdfBlock* last = start;
      size_t j = i + 1;
      for (; j < n; ++j) {
        const PdfBlock& candidate = *blocks_[j];
        if (!Joins(*start, zone, *last, candidate)) break;
        zone = BoundingBox(zone, candidate.box);
        last = &candidate;
      }
      AddZone(zone, i, j);
      i = j;
    }
    return std::move(zones_);
  }

 private:
  bool Joins(const PdfBlock& start, const RECT& zone, const PdfBlock& last, const PdfBlock& candidate) const {
    const RECT& y = candidate.box;
    const RECT& l = last.box;
    if (y.top <= l.top) return false;
    const int reach = std::max(2 * std::min(Height(y), Height(l)), context_.units.y10);
    if (y.top >= zone.bottom + reach) return false;
    if (!(y.left < l.right && y.right > l.left)) return false;
    if (candidate.zone != last.zone) return false;
    if (RuleParts(zone, last, y)) return false;
    return !IsBlocked(start, zone, y);
  }

  // A rule between the zone and the block parts them, unless it is the underline of the zone's last line.
  bool RuleParts(const RECT& zone, const PdfBlock& last, const RECT& y) const {
    const int margin = Width(y) > kWideBlock && Width(zone) > kWideBlock ? kRuleMargin : 0;
    const int common_left = std::max(y.left, zone.left), common_right = std::min(y.right, zone.right);
    if (common_left + margin >= common_right - margin || context_.lines.Horizontal().empty() || y.top <= zone.bottom) {
      return false;
    }
    const std::span<const RLINE* const> between = context_.lines.HorizontalBetween(zone.bottom, y.top);
    const auto first = std::ranges::find_if(between, [&](const RLINE* line) {
      return line->x1 < common_right - margin && line->x2 > common_left + margin;
    });
    const int left = common_left + kRuleMargin, right = common_right - kRuleMargin;
    const int dpi = context_.units.dpiX;
    return std::any_of(first, between.end(), [&](const RLINE* line) {
      if (!(line->x1 < right && line->x2 > left)) return false;
      const int half = line->style == kDoubleRuleStyle ? line->width / 4 : line->width / 2;
      return line->width == 0 || line->y1 - half > last.baseline + last.letterHeight / 4 ||
             (line->x1 < last.box.left - dpi && line->x2 > last.box.right + dpi);
    });
  }

  // A third block that the grown zone would swallow ends it.
  bool IsBlocked(const PdfBlock& start, const RECT& zone, const RECT& y) const {
    const RECT grown = BoundingBox(zone, y);
    return std::ranges::any_of(blocks_, [&](const PdfBlock* other) {
      if (other == &start) return false;
      const RECT& k = other->box;
      return !IsOverlapRects(k, zone) && !IsOverlapRects(k, y) && IsOverlapRects(k, grown);
    });
  }

  void AddZone(const RECT& box, size_t first, size_t end) {
    const RECT clamped{std::max(box.left, 0), std::max(box.top, 0), std::min(box.right, context_.pageSize.cx),
                       std::min(box.bottom, context_.pageSize.cy)};
    if (IsEmpty(clamped)) return;
    PdfZone& zone = zones_.emplace_back();
    zone.box = clamped;
    zone.blocks.assign(blocks_.begin() + static_cast<ptrdiff_t>(first), blocks_.begin() + static_cast<ptrdiff_t>(end));
    zone.blockCount = static_cast<int>(end - first);
  }

  const PdfZoneContext& context_;
  std::span<PdfBlock* const> blocks_;
  PdfZoneList zones_;
};

// ---- Merging

using ZoneIt = PdfZoneList::iterator;

void Absorb(PdfZoneList& zones, ZoneIt into, ZoneIt other, int block_count) {
  into->box = BoundingBox(into->box, other->box);
  into->blocks.insert(into->blocks.end(), other->blocks.begin(), other->blocks.end());
  into->blockCount = block_count;
  zones.erase(other);
}

bool ThirdOverlaps(const PdfZoneList& zones, const PdfZone& a, const PdfZone& b) {
  const RECT both = BoundingBox(a.box, b.box);
  return std::ranges::any_of(
      zones, [&](const PdfZone& other) { return &other != &a && &other != &b && IsOverlapRects(other.box, both); });
}

void MergeContained(PdfZoneList& zones) {
  for (auto zone = zones.begin(); zone != zones.end(); ++zone) {
    for (auto other = zones.begin(); other != zones.end();) {
      const auto next = std::next(other);
      if (other != zone && Inside(zone->box, other->box)) {
        Absorb(zones, zone, other, zone->blockCount + other->blockCount);
      }
      other = next;
    }
  }
}

void MergeOverlapping(PdfZoneList& zones) {
  for (auto a = zones.begin(); a != zones.end(); ++a) {
    for (auto n = std::next(a); n != zones.end();) {
      const auto next = std::next(n);
      if (IsOverlapRects(a->box, n->box) && !ThirdOverlaps(zones, *a, *n)) {
        Absorb(zones, a, n, a->blockCount + n->blockCount);
      }
      n = next;
    }
  }
}

void MergeSideBySide(PdfZoneList& zones, const PdfUnits& units) {
  for (auto a = zones.begin(); a != zones.end();) {
    const auto n = std::next(a);
    if (n == zones.end()) return;
    const bool pair = a->blockCount == 1 && n->blockCount == 1 && a->box.right <= n->box.left &&
                      n->box.left < a->box.right + units.x10 && !ThirdOverlaps(zones, *a, *n);
    if (!pair) {
      a = n;
      continue;
    }
    constexpr int kPairedLines = 2;
    Absorb(zones, a, n, kPairedLines);
    ++a;
  }
}

// The zone of the line right above the text beside a large initial, when that line begins where the text beside the
// initial does and lies no further above the initial's top than a line of it is high: a drop capital set lower than
// the first line of its paragraph stands beside the second, and the first, indented for it all the same, is the line
// whose word it opens.
ZoneIt FirstLineOverInitial(PdfZoneList& zones, ZoneIt initial, const LETTER& first, std::span<const LETTER> letters) {
  for (auto m = zones.begin(); m != zones.end(); ++m) {
    if (m == initial || m->blocks.empty()) continue;
    const LETTER& opening = letters[m->blocks.front()->first];
    const int gap = initial->box.top - m->box.bottom;
    if (std::abs(m->box.left - first.left) <= first.height && gap >= 0 && gap < opening.height &&
        m->box.left >= initial->box.left) {
      return m;
    }
  }
  return zones.end();
}

// Whether the text beside a large initial is a paragraph that ends above the initial's base line, as a paragraph of
// two lines beside a drop capital of three does: the text begins no further above the initial's top than two of its
// lines and goes on down beside the initial over a line or more of the initial's height.
bool OpensShortParagraph(const LETTER& initial, const PdfZone& text, const LETTER& first) {
  return text.box.top <= initial.top && initial.top - text.box.top < 2 * first.height &&
         text.box.bottom > initial.top + first.height;
}

void MergeLargeInitials(PdfZoneList& zones, std::span<const LETTER> letters) {
  for (auto a = zones.begin(); a != zones.end(); ++a) {
    if (a->blockCount != 1 || a->blocks.size() != 1) continue;
    const PdfBlock& initial = *a->blocks.front();
    if (initial.end - initial.first != 1) continue;
    const LETTER& big = letters[initial.first];
    for (auto n = zones.begin(); n != zones.end();) {
      const auto next = std::next(n);
      if (n == a || a->box.right > n->box.left || n->blocks.empty()) {
        n = next;
        continue;
      }
      const LETTER& first = letters[n->blocks.front()->first];
      // The initial's base line, not the descent of its box, lies within the text beside it, or the text is a
      // paragraph shorter than the initial is high.
      const bool within = std::min<int>(a->box.bottom, big.baseLine) <= n->box.bottom;
      if (n->box.left < a->box.right + 2 * first.width && first.height < big.height &&
          (within || OpensShortParagraph(big, *n, first)) && !ThirdOverlaps(zones, *a, *n)) {
        const ZoneIt above = FirstLineOverInitial(zones, a, first, letters);
        Absorb(zones, a, n, n->blockCount + 1);
        if (above != zones.end() && above != n) Absorb(zones, a, above, a->blockCount + above->blockCount);
        break;
      }
      n = next;
    }
  }
}

// Whether a zone stands beside a drop capital that opens a block of another: it begins right of the capital's
// middle, no further from it than the text beside a capital does, and begins within the height of the capital's
// font: the paragraph beside the capital, which may go on below it. The lines above the capital's own, which the text
// layer sets apart from it, are the first lines of its paragraph; the capital's font, taller than its ink, may reach
// into the heading above them, and no third zone may then part them.
constexpr int kBesideInitialReach = 3;  // letter heights

bool StandsBesideInitial(const PdfBlock& block, const PdfZone& zone, std::span<const LETTER> letters) {
  const RECT& capital = block.initial;
  const RECT& box = zone.box;
  const int height = letters[zone.blocks.front()->first].height;
  return box.left >= capital.right - Width(capital) / 2 && box.left <= capital.right + kBesideInitialReach * height &&
         box.top >= capital.top && box.top < capital.bottom;
}

void MergeLinesBesideInitials(PdfZoneList& zones, std::span<const LETTER> letters) {
  for (auto a = zones.begin(); a != zones.end(); ++a) {
    for (size_t b = 0; b < a->blocks.size(); ++b) {
      const PdfBlock& block = *a->blocks[b];
      if (IsEmpty(block.initial)) continue;
      for (auto n = zones.begin(); n != zones.end();) {
        const auto next = std::next(n);
        if (n != a && !n->blocks.empty() && StandsBesideInitial(block, *n, letters)) {
          Absorb(zones, a, n, a->blockCount + n->blockCount);
        }
        n = next;
      }
    }
  }
}

// ---- Shapes

// The rows of a zone: blocks side by side share one, and blocks below open a new one.
std::vector<RECT> RowsOf(const PdfZone& zone) {
  std::vector<RECT> rows;
  for (const PdfBlock* block : zone.blocks) {
    const RECT& box = block->box;
    if (rows.empty() || box.top >= rows.back().bottom) {
      rows.push_back(box);
      continue;
    }
    auto above = rows.end();
    for (auto row = rows.end(); row != rows.begin();) {
      --row;
      if (row->top < box.bottom) {
        above = row;
        break;
      }
    }
    if (above == rows.end()) {
      rows.insert(rows.begin(), box);
    } else if (above->bottom <= box.top) {
      rows.insert(std::next(above), box);
    } else {
      *above = BoundingBox(*above, box);
    }
  }
  return rows;
}

std::vector<RECT> WithGaps(const std::vector<RECT>& rows) {
  std::vector<RECT> shape;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i > 0 && rows[i - 1].bottom < rows[i].top) {
      const RECT& a = rows[i - 1];
      const RECT& b = rows[i];
      RECT gap{std::max(a.left, b.left), a.bottom, std::min(a.right, b.right), b.top};
      if (gap.right <= gap.left) {
        gap.left = (a.left + b.left) / 2;
        gap.right = (a.right + b.right) / 2;
      }
      shape.push_back(gap);
    }
    shape.push_back(rows[i]);
  }
  return shape;
}

void CollapseSameColumns(std::vector<RECT>& shape) {
  std::vector<RECT> collapsed;
  for (const RECT& rect : shape) {
    if (!collapsed.empty() && SameColumns(collapsed.back(), rect)) {
      collapsed.back().bottom = rect.bottom;
    } else {
      collapsed.push_back(rect);
    }
  }
  shape = std::move(collapsed);
}

void StretchToUnderline(PdfZone& zone, const PdfRuleLines& lines) {
  constexpr int kNearestDrop = 5, kDropFraction = 5, kBaselineFraction = 15, kAboveBottom = 3;
  constexpr int kReachFraction = 10, kLeastReach = 30;
  const PdfBlock& last = *zone.blocks.back();
  const int height = last.letterHeight;
  const int drop = height / kDropFraction <= 4 ? kNearestDrop : height / kDropFraction;
  const int limit = std::max(last.box.bottom + drop, last.baseline + height / kBaselineFraction + drop);
  const RLINE* underline = nullptr;
  for (const RLINE* line : lines.HorizontalBetween(last.box.bottom - kAboveBottom, limit)) {
    const int reach = std::max((line->x2 - line->x1) / kReachFraction, kLeastReach);
    if (line->kind != PdfRuleLines::kMadeUpKind && line->x1 > last.box.left - reach &&
        line->x2 < last.box.right + reach) {
      underline = line;
    }
  }
  if (!underline || zone.shape.empty()) return;
  const int bottom = underline->y1 + underline->width / 2;
  if (zone.shape.back().bottom < bottom) zone.shape.back().bottom = zone.box.bottom = bottom;
}

void GiveFlatZonesHeight(PdfZoneList& zones, SIZE page) {
  constexpr int kFlat = 8, kGrowth = 4;  // pixels
  for (PdfZone& zone : zones) {
    if (Height(zone.box) >= kFlat) continue;
    int up = std::max(zone.box.top, kGrowth) - kGrowth;
    int down = std::min(zone.box.bottom + kGrowth, page.cy);
    for (const PdfZone& other : zones) {
      if (&other == &zone || !(other.box.left < zone.box.right && zone.box.left < other.box.right)) continue;
      if (other.box.bottom < zone.box.top) up = std::max(up, other.box.bottom);
      if (other.box.top > zone.box.bottom) down = std::min(down, other.box.top);
    }
    if (up < zone.box.top) {
      zone.box.top = up;
      if (!zone.shape.empty()) zone.shape.front().top = up;
    }
    if (down > zone.box.bottom) {
      zone.box.bottom = down;
      if (!zone.shape.empty()) zone.shape.back().bottom = down;
    }
  }
}

}  // namespace

PdfZoneList GrowPdfZones(const PdfZoneContext& context, std::span<PdfBlock* const> ordered) {
  PdfZoneList zones = ZoneGrower(context, ordered).Run();
  MergeContained(zones);
  MergeOverlapping(zones);
  MergeSideBySide(zones, context.units);
  MergeLargeInitials(zones, context.letters);
  MergeLinesBesideInitials(zones, context.letters);
  return zones;
}

void ShapePdfZones(const PdfZoneContext& context, PdfZoneList& zones) {
  for (PdfZone& zone : zones) {
    zone.shape = WithGaps(RowsOf(zone));
    CollapseSameColumns(zone.shape);
  }
  if (!context.lines.Horizontal().empty()) {
    for (PdfZone& zone : zones) {
      if (!zone.blocks.empty()) StretchToUnderline(zone, context.lines);
    }
  }
  GiveFlatZonesHeight(zones, context.pageSize);
}

bool ShapeStacks(std::span<const RECT> shape) {
  for (size_t i = 0; i + 1 < shape.size(); ++i) {
    const RECT& a = shape[i];
    const RECT& b = shape[i + 1];
    if (a.bottom != b.top || a.right <= b.left || a.left >= b.right) return false;
  }
  return true;
}

}  // namespace velmora

// The working state of the reading-order engine. A block's `rect` is stretched at will to steer the order, while
// `rect2` keeps what it really covers.
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "geometry/rect.h"
#include "layout/decomp/records.h"
#include "layout/decomp/rend/rend.h"

namespace velmora {

// Within the engine, DECOMPBLOCK::level has these values.
enum RendLevel : uint8_t { kRendLive = 0, kRendGone = 1, kRendReturned = 3 };

// The blocks of a column, from top to bottom.
using RendColumn = std::vector<DECOMPBLOCK*>;

struct RENDSTATE : RendOptions {
  bool Near(int a, int b, int multiple = 1) const { return std::abs(a - b) < multiple * tol; }
  // The engine unit, an inch on ordinary pages: the alignment tolerance is a fifth of it.
  int Unit() const { return 5 * tol; }
  int ColumnCount() const { return static_cast<int>(columns.size()); }
  // Whether the rectangle meets a live block other than `hidden`; for HitsAny, or a graphic or a caption.
  bool HitsBlock(const RECT& rect, std::initializer_list<const DECOMPBLOCK*> hidden = {}) const;
  bool HitsAny(const RECT& rect, std::initializer_list<const DECOMPBLOCK*> hidden = {}) const;
  // The same as HitsBlock, with rules and the bottom sides of frames aside.
  bool HitsText(const RECT& rect, const DECOMPBLOCK* hidden = nullptr) const;
  bool SidesAreFree(const RECT& rect) const;
  void DropEmptyColumns() { std::erase(columns, RendColumn()); }

  std::vector<DECOMPBLOCK> blocks;
  std::vector<DECOMPBLOCK> graphics, captions, crossBlocks, vRules;  // set aside
  std::vector<RendColumn> columns;
  int minLeft = 0, maxRight = 0;
  bool fourColumnFix = false;
};

// False for a rectangle without area.
inline bool Meets(const RECT& rect, const RECT& other) { return !IsEmpty(rect) && IsOverlapRects(rect, other); }
bool MeetsAny(const RECT& rect, const std::vector<DECOMPBLOCK>& blocks);
inline bool IsSide(const DECOMPBLOCK& block, BlockSubKind side) {
  return block.type == BlockKind::kFrameSide && block.subKind == side;
}
inline bool IsTopOrBottomSide(const DECOMPBLOCK& block) { return IsSide(block, kSubTop) || IsSide(block, kSubBottom); }

void RendPrepass(RENDSTATE& rend);
void RendWidenFullWidth(RENDSTATE& rend);
// Returns stretched blocks to their columns, and joins the rows at the top and the bottom of the page.
void RendRepairColumns(RENDSTATE& rend);
// Moves the columns under a spanning head behind that head.
void RendJoinArticles(RENDSTATE& rend);
void RendMarkHeaderFooter(RENDSTATE& rend);
void RendPullHangingBlocks(RENDSTATE& rend);
void RendMarkLastFooter(RENDSTATE& rend);

}  // namespace velmora

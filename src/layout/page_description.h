// The page descriptions (LZ_* words) that zoning treats specially.
#pragma once

#include <velmora/zoning.h>

namespace velmora {

inline constexpr unsigned kLayoutBits = LZ_COLUMN_MASK | LZ_TABLE_MASK | LZ_GRAPHICS_MASK;

inline constexpr unsigned kFindNothing = LZ_COLUMN_NO | LZ_TABLE_NO | LZ_GRAPHICS_NO;
inline constexpr unsigned kFindEverything = LZ_COLUMN_AUTO | LZ_TABLE_AUTO | LZ_GRAPHICS_AUTO;
inline constexpr unsigned kFindInOneColumn = LZ_COLUMN_ONE | LZ_TABLE_AUTO | LZ_GRAPHICS_AUTO;
inline constexpr unsigned kFindAllButGraphics = LZ_COLUMN_AUTO | LZ_TABLE_AUTO | LZ_GRAPHICS_NO;
// Text alone, in the columns it stands in: how the form searches read the areas where their anchors lie.
inline constexpr unsigned kFindTextOnly = LZ_COLUMN_AUTO | LZ_TABLE_NO | LZ_GRAPHICS_NO;
inline constexpr unsigned kPageIsOneGraphic = LZ_COLUMN_NO | LZ_TABLE_NO | LZ_GRAPHICS_ONE;

}  // namespace velmora

// The difference kinds of an object in a synchronisation, a bit set in the flags of its link entry.
#pragma once

#include <cstdint>

namespace velmora {

enum differin_t : uint32_t {
  DIFF_NONE = 0,
  DIFF_TEXT = 0x0001,       // the text differs from the joined text of the partners
  DIFF_ORDER = 0x0002,      // part of a crossing of the two reading orders
  DIFF_MULTI = 0x0004,      // with DIFF_ORDER: one of the crossing objects has several partners
  DIFF_SKIPPED = 0x0008,    // inside the span of a crossing
  DIFF_UNLINKED = 0x0010,   // no partner
  DIFF_WORDEND = 0x0020,    // ends a word where its last partner does not
  DIFF_REGION = 0x1000,     // in a difference region, closed over the links
  DIFF_WORDREGION = 0x2000  // in a word that lies in a difference region, closed over words and links
};

inline constexpr uint32_t DIFF_ORDER_MULTI = DIFF_ORDER | DIFF_MULTI;
inline constexpr uint32_t DIFF_CROSSING = DIFF_ORDER | DIFF_MULTI | DIFF_SKIPPED;
inline constexpr uint32_t DIFF_OBJECT_KINDS = 0x003F;
inline constexpr uint32_t DIFF_ANY_OBJECT_OR_REGION = DIFF_OBJECT_KINDS | DIFF_REGION;

}  // namespace velmora

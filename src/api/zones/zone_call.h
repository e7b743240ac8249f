// What the exported zone and table calls share.
#pragma once

#include <vector>

#include "api/page_call.h"
#include "page/images/image_slots.h"
#include "page/zones/zone.h"
#include "page/zones/zone_lists.h"
#include "support/memory.h"
#include "support/text.h"

namespace velmora {

inline constexpr int kLastZone = -1;

inline int ResolveZone(const CPage& page, ZoneList list, int index) {
  return index == kLastZone ? ZoneCount(page, list) - 1 : index;
}
inline int ResolveUserZone(const CPage& page, int index) { return ResolveZone(page, ZoneList::kUser, index); }

// These throw their refusal, which the frame returns: after its own checks, as the calls promise.
inline CZone& RequireZone(const CPage& page, ZoneList list, int index) {
  CZone* zone = ZoneAt(page, list, index);
  if (!zone) ThrowError(ZONE_INDEX_ERR);
  return *zone;
}
// The image in whose coordinates the host gives or reads a zone or a cell. An index that names no image would be taken
// for the current image and its answer read in the wrong space.
inline void RequireImageSlot(IMAGEINDEX ii) {
  if (!IsImageSlot(ii)) ThrowError(ApiCall::Refused(API_PARAMETER_ERR));
}

// Tells an empty list from a bad index.
inline CZone& RequireListedZone(const CPage& page, ZoneList list, int index) {
  if (ZoneCount(page, list) == 0) ThrowError(ZONE_NOTFOUND_ERR);
  return RequireZone(page, list, index);
}

// Outputs that hold nothing until HandOut fills them.
template <class Item>
void ClearArray(Item** array, int* count) {
  RequirePointers(array, count);
  *array = nullptr;
  *count = 0;
}

// No items leave the outputs cleared.
template <class Item>
RECERR HandOut(const std::vector<Item>& items, Item** array, int* count) {
  if (items.empty()) return REC_OK;
  *array = CopyForCaller(std::span(items));
  if (!*array) return SetError(MEM_NOMEMORY_ERR);
  *count = static_cast<int>(items.size());
  return REC_OK;
}

// A text in the caller's form; null for the empty one.
template <class Char, class Stored>
RECERR HandOutText(std::basic_string_view<Stored> text, Char** copy) {
  *copy = nullptr;
  if (text.empty()) return REC_OK;
  if constexpr (std::is_same_v<Char, Stored>) {
    *copy = TextForCaller(text);
  } else if constexpr (std::is_same_v<Char, char>) {
    *copy = TextForCaller(ToUtf8(text));
  } else {
    *copy = TextForCaller(ToUtf16(text));
  }
  return *copy ? REC_OK : SetError(MEM_NOMEMORY_ERR);
}

}  // namespace velmora

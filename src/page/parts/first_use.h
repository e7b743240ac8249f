// The bookkeeping of the parts that a page file stores.
#pragma once

#include "page/page_state.h"

namespace velmora {

// Reads a part that is still only in the page file. That is no change of it, though the loader uses the setters.
inline void LoadOnFirstUse(const CPage& page, uint32_t not_loaded, uint32_t changed, RECERR (*load)(CPage&)) {
  if (!page.GetLoaded(not_loaded) || !page.IsOpened()) [[likely]]
    return;
  const PageLock lock(page);
  if (!page.GetLoaded(not_loaded)) return;
  const uint32_t marks = Changed::kPage | changed;
  const uint32_t before = page.GetChanged(marks);
  load(const_cast<CPage&>(page));
  page.SetChanged(marks, before);
}

// What the page file holds of a part is out of date.
inline void OnPartReplaced(const CPage& page, uint32_t not_loaded, uint32_t changed) {
  page.State().parts.not_loaded.Clear(not_loaded);
  page.State().parts.changed.Raise(Changed::kPage | changed);
}

}  // namespace velmora

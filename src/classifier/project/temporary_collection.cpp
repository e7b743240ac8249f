/*
 * Makes the copy current on construction and undoes this in the opposite order on destruction.
 */
#include "classifier/project/temporary_collection.h"

#include <velmora/settings.h>

#include "support/error.h"

namespace velmora::DC {

TemporaryCollection::TemporaryCollection(int sid) : original_(sid < 0 ? RmGetSID() : sid) {
  const SavedError keep;
  copy_ = kRecCreateSettingsCollection(original_);
  previous_ = RmSetSID(Sid());
}

TemporaryCollection::~TemporaryCollection() {
  // Switching back comes first, so the thread's current collection is not the copy being deleted.
  RmSetSID(previous_);
  if (copy_ >= 0) {
    const SavedError keep;
    (void)kRecDeleteSettingsCollection(copy_);
  }
}

}  // namespace velmora::DC

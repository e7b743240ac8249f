// Small marks in right-to-left text. An engine that reads a dot or a hamza as a letter of its own puts it where a
// left-to-right reading order puts it, while the right-to-left engine reads the large letter that holds it in its own
// order; so the geometric links of such pairs cross the reading orders. Re-linking pairs them up again in order.
#pragma once

namespace velmora {

class CVoteSync;
class CVSynchManager;

// For every crossing of old (not one of several objects) in which objects of old's B, each linked to one object
// only, are small marks inside a large object of A: the marks are linked to the large objects one to one in the
// order of both results. The new synchronisation is marked, registered in synchs (which destroys old) and returned;
// null, with old untouched, when no crossing holds such pairs.
CVoteSync* relinkInnerMarks(CVSynchManager& synchs, CVoteSync& old);

}  // namespace velmora

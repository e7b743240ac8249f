// The time statistics that the library collects under the settings node Kernel.Statistics.Times, printed as an
// indented tree and reset, with the maxima of what was printed kept in TestStatistics.
#pragma once

#include <velmora/test_tools.h>

namespace velmora::testtools {

// Walks the children of `node_name`: prints them while `print` is set, and resets every value to its default.
void WalkTimesTree(int sid, int indent, const char* node_name, bool print);

}  // namespace velmora::testtools

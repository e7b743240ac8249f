// Pages that the form searches have read as a host would have them read.
#pragma once

#include <velmora/errors.h>

namespace velmora {

class CPage;

// Recognises the page in collection `sid`, by the same road as a host's recognition call, without output.
RECERR RecognizeInCollection(int sid, CPage& page);

}  // namespace velmora

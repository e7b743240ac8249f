// Files that the host keeps itself, behind its table of stream functions.
#pragma once

#include <velmora/streams.h>

#include "support/file.h"

namespace velmora {

// Null removes the table; streams that are open go on with the one that opened them.
RECERR RmSetStreamCB(const IOSTREAM_FUNCS* functions);

// Null when there is no table, or the host leaves the name to the file system.
std::shared_ptr<FileStorage> OpenHostStream(const std::string& name, OpenMode mode);

}  // namespace velmora

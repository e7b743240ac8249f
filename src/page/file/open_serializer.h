#pragma once

#include <velmora/types.h>

#include <string>

namespace velmora {

class CPage;

enum class PageFileMode {
  kOpen,    // reads the directory, the header and the letters
  kCreate,  // starts an empty file
  kReopen,  // as kOpen, but the page keeps the properties that it has
};

// Gives the page a serializer for `path` (PageState::file), for reading only if the page is marked so. A failure leaves
// it without one: IMF_FILETYPE_ERR for a file that is no page file.
RECERR OpenSerializer(CPage& page, const std::string& path, PageFileMode mode);

}  // namespace velmora

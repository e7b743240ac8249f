// The file names of the diagnostic dumps, which the _save_* tunables give as patterns.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// Expands a pattern for page `page_number` of the file `page_path`; empty for an empty pattern.
//   *      the file's name without extension; after a dot its extension, and before a slash its folder
//   %...%  the page number. Within: /text/ to put before it, digits to add to it (as many as it is to have), + for a
//          process-wide counter in its place, and * for the file's name
std::string ExpandDebugFileName(std::string_view pattern, std::string_view page_path, int page_number);

}  // namespace velmora

// The anchor logs that a registration appends to when asked, for a developer who keeps such files: nothing is ever
// created, only files that already exist receive lines.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

class CPage;

// "anchor.log" in the folder of the page's image file, or in the fixed diagnostics folder for a page without one.
std::string AnchorLogPath(const CPage& page);
inline constexpr const char* kBadAnchorLog = "c:\\temp\\bad_anchor.log";
inline constexpr const char* kBadLog = "c:\\temp\\bad.log";

// Appends the text to the file when it exists.
void AppendToExistingFile(const std::string& path, std::string_view text);

}  // namespace velmora

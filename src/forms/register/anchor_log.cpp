/*
 * Works out where a page's anchor log lies and appends text to logs that already exist; a failed
 * write goes unreported.
 */
#include "forms/register/anchor_log.h"

#include <cstdio>
#include <filesystem>

#include "page/page.h"

namespace velmora {

std::string AnchorLogPath(const CPage& page) {
  const char* path = page.GetPathName();
  const std::string_view image_file = path ? path : "";
  const size_t folder_end = image_file.rfind('\\');
  if (folder_end == std::string_view::npos) return "c:\\temp\\anchor.log";
  // The backslash is kept: c:\scans\a.tif gives c:\scans\anchor.log.
  return std::string(image_file.substr(0, folder_end + 1)) + "anchor.log";
}

void AppendToExistingFile(const std::string& path, std::string_view text) {
  std::error_code failed;
  // With the error code argument, a path that cannot be examined counts as no file instead of
  // throwing.
  if (!std::filesystem::is_regular_file(path, failed)) return;
  if (FILE* file = std::fopen(path.c_str(), "a")) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
}

}  // namespace velmora

// Memory-layout records at fixed points of a page's life (loading, preprocessing, zoning, page files, deletion), for
// a developer who looks for what a run keeps in memory. The tunable log_memory_layout decides whether anything is
// written: 1 logs only pages whose current image is large, 2 and more every page.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

class CPage;

// True when the current image holds more than 50 MiB of pixels.
bool IsLargePageImage(const CPage* page);

// The four-character label of a page-file operation: the first two characters of the operation, then what stands
// between the last "e" of the file's folder and the separator before the file's name.
std::string PageFileLabel(std::string_view operation, std::string_view path);

extern "C" {
int LogMemoryLayout(const char* label, const CPage* page);
int LogMemoryLayoutHPAGE(const CPage* page);
int LogMemoryLayoutQVL(const char* operation, const CPage* page, const char* path);
// The private memory of the process is not measured on this platform.
int GetPrivateBytes();
}

}  // namespace velmora

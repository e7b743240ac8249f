/*
 * Hands a page and a label to the functions that write memory-layout records, after telling them
 * whether such records are wanted. EnableLog passes on the tunable and whether the page is large,
 * so it runs before each record: the answer can differ from page to page. Page-file operations
 * build their label from the operation and the folder, and only once logging is known to be on.
 */
#include "page/diagnostics/memory_layout.h"

#include <algorithm>

#include "core/tunables/tunable.h"
#include "image/image.h"
#include "page/page.h"
#include "support/diagnostics.h"

namespace velmora {

namespace {

INT_THRESHOLD log_memory_layout("_log_memory_layout", 0, "memory-layout records: 1 large pages, 2 all");

constexpr uint32_t kLargeImageBytes = 50u << 20;
constexpr size_t kLabelLength = 4;
constexpr size_t kOperationLength = 2;

bool EnableLog(const CPage* page) { return RmLogMemoryLayoutEnable(log_memory_layout, IsLargePageImage(page)); }

}  // namespace

bool IsLargePageImage(const CPage* page) {
  const CImage* image = page ? page->GetImage(II_CURRENT) : nullptr;
  // A null page, one without a current image and one whose current image has no pixels all count
  // as small.
  if (!image || !image->HasPixels()) return false;
  // The product is taken in 32 bits, as the size of one bitmap block.
  return static_cast<uint32_t>(image->Height()) * static_cast<uint32_t>(image->GetBytesPerLine()) > kLargeImageBytes;
}

std::string PageFileLabel(std::string_view operation, std::string_view path) {
  std::string label(operation.substr(0, kOperationLength));
  label.resize(kOperationLength, ' ');
  std::string_view tail;
  const size_t separator = path.find_last_of('/');
  if (separator != std::string_view::npos && separator > 0) {
    const std::string_view folder = path.substr(0, separator);
    const size_t e = folder.find_last_of('e');
    if (e != std::string_view::npos) tail = folder.substr(e + 1);
  }
  // Padding goes before a short tail: "save" with "/tmp/page7/a" gives "sa 7". A longer tail loses
  // its end, so "/tmp/page123/a" gives "sa12".
  if (tail.size() < kOperationLength) label.append(kOperationLength - tail.size(), ' ');
  label.append(tail);
  return label.substr(0, kLabelLength);
}

extern "C" int LogMemoryLayout(const char* label, const CPage* page) {
  EnableLog(page);
  return RmLogMemoryLayout(label, page);
}

extern "C" int LogMemoryLayoutHPAGE(const CPage* page) {
  EnableLog(page);
  return RmLogMemoryLayoutHPAGE(page);
}

extern "C" int LogMemoryLayoutQVL(const char* operation, const CPage* page, const char* path) {
  if (!EnableLog(page)) return 0;
  return RmLogMemoryLayout(PageFileLabel(operation ? operation : "", path ? path : "").c_str(), page);
}

extern "C" int GetPrivateBytes() { return 0; }

}  // namespace velmora

// Zone files, binary and XML, loaded onto a blank page.
#include <velmora/velmora.h>

#include <cstdlib>
#include <memory>

#include "geometry/rect.h"
#include "page/images/new_page.h"
#include "page/page.h"
#include "page/table/table.h"
#include "page/zones/zone.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<velmora::CPage> page = [] {
    std::unique_ptr<velmora::CPage> blank;
    velmora::ImgNewPage({1200, 1600}, {300, 300}, 1, &blank);
    return blank;
  }();
  const velmora::fuzz::InputFile input(data, size);
  kRecLoadZonesU8(page.get(), input.Path());
  // Whatever a file says, a grid that loads keeps its cells apart and inside the table.
  for (const auto& zone : page->UserZones()) {
    const velmora::CTable* table = zone ? zone->table.get() : nullptr;
    if (!table) continue;
    const RECT bound = velmora::RectOfSize(table->GetTableSize());
    for (const velmora::CTableCell& cell : table->Cells()) {
      if (!velmora::Inside(bound, cell.rect)) std::abort();
    }
    if (table->CellsOverlap()) std::abort();
  }
  return 0;
}

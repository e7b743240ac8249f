// The search for tables without ruling, which runs on every recognised page: on prose and on a page with a table.
#include <benchmark/benchmark.h>
#include <velmora/zoning.h>

#include "layout/tables/table_zones.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "tests/support/hand_letters.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

constexpr unsigned kAutoPage = LZ_COLUMN_AUTO | LZ_TABLE_AUTO | LZ_GRAPHICS_AUTO;

// A table of 12 rows and 5 columns without any ruling, between two paragraphs. Columns stand 380
// pixels apart and rows 100: row 2, column 3 holds 1000 + 37 * 2 * 4 = 1296 at (1440, 1400).
test::PagePainter TablePage() {
  test::PagePainter painter = test::PagePainter::A4(300);
  painter.Paragraph({250, 300, 2230, 1000}, test::Prose(250, 1));
  for (int row = 0; row < 12; ++row) {
    for (int column = 0; column < 5; ++column) {
      painter.Line(300 + column * 380, 1200 + row * 100, std::to_string(1000 + 37 * row * (column + 1)));
    }
  }
  painter.Paragraph({250, 2500, 2230, 3200}, test::Prose(250, 2));
  return painter;
}

void Search(benchmark::State& state, const test::PagePainter& painter) {
  const test::StartedLibrary library;
  const auto page = test::RecognisedPage(painter);
  // The letters and the first zone are copied before the loop, as the starting state to which each
  // pass returns the page.
  const std::vector<LETTER> letters(page->GetLetters().begin(), page->GetLetters().end());
  const CZone zone = *page->OCRZone(0);
  for (auto _ : state) {
    // Puts back the single zone and the letters, so that a search does not work on what the one
    // before it left. This restoring is counted in the time.
    page->FreeOCRZoneBuffer();
    page->InsertOCRZone(0, zone);
    page->GetLetters().Attach(letters);
    benchmark::DoNotOptimize(FindNonGriddedTables(*page, kAutoPage));
  }
  state.counters["letters"] = static_cast<double>(letters.size());
}

void BM_TwoColumnsOfProse(benchmark::State& state) { Search(state, test::ColumnPage(2, 300).painter); }
void BM_PageWithATable(benchmark::State& state) { Search(state, TablePage()); }

BENCHMARK(BM_TwoColumnsOfProse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageWithATable)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora

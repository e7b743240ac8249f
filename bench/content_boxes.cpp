#include <benchmark/benchmark.h>
#include <velmora/velmora.h>

#include <string>

#include "font/select/font_substitution.h"
#include "support/paths.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {
namespace {

// A text box of about 300 words laid out on an A4 page, and a table of 20 cells beside it.
void ComposeAPage(benchmark::State& state) {
  const TempFolder home;
  RmSetSandboxHomePath(home.Path());
  const StartedLibrary library;
  const std::string text = "<p align=\"justify\">" + Prose(300) + "</p>";
  std::string table = "<table>";
  for (int row = 0; row < 5; ++row) {
    table += "<tr>";
    for (int column = 0; column < 4; ++column) table += "<td>cell " + std::to_string(row * 4 + column) + "</td>";
    table += "</tr>";
  }
  table += "</table>";
  for (auto _ : state) {
    HPAGE page = nullptr;
    kRecCreateImg(0, 2480, 3508, 300, 300, 1, &page);
    RECT text_box = {200, 200, 2280, 2000}, table_box = {200, 2200, 2280, 3000};
    kRecAddTextBoxU8(0, page, &text_box, 0, text.c_str());
    kRecAddTableBoxU8(0, page, &table_box, 0, table.c_str());
    kRecFreeImg(page);
  }
}
BENCHMARK(ComposeAPage)->Unit(benchmark::kMillisecond);

// One substitution of a standard font, once the installed-font table is built.
void SubstituteAStandardFont(benchmark::State& state) {
  const TempFolder home;
  RmSetSandboxHomePath(home.Path());
  FontSpecification spec{};
  spec.fontType = kType1;
  spec.baseFontName = "Times-Bold";
  spec.baseFontNameLength = 10;
  substituteFont(&spec);
  for (auto _ : state) benchmark::DoNotOptimize(substituteFont(&spec));
}
BENCHMARK(SubstituteAStandardFont)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora::test

#include <benchmark/benchmark.h>

#include <string>

#include "font/installed/cache_location.h"
#include "font/installed/font_table.h"
#include "font/select/font_substitution.h"
#include "support/paths.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {
namespace {

const SF_FONT* InstalledFonts() {
  const SF_FONT* table = nullptr;
  int count = 0;
  (void)GetSysFontInfoTable(table, &count, kAllFonts);
  return table;
}

// What a searchable PDF of pages without a recognised language asks first: the installed file for a text font that
// it names and that is seldom installed.
bool FindTextFont() {
  std::string file;
  int member = 0;
  return FindInstalledFontFile("MS Mincho", 0, file, member);
}

// A script TrueType font whose name is only a separator: every installed face stays a candidate to the end, and few
// or none has the style asked for.
int SubstituteANameThatFitsEveryFace(bool with_widths) {
  static constexpr uint16_t kWidths[62] = {
      556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667,
      556, 833, 722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 556, 556, 500, 556, 556, 278,
      556, 556, 222, 222, 500, 222, 833, 556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500};
  FontSpecification spec{};
  spec.fontType = kTrueType;
  spec.baseFontName = ",";
  spec.baseFontNameLength = 1;
  constexpr unsigned kScriptDescriptor = 8;
  spec.descriptorFlags = kScriptDescriptor;
  if (with_widths) {
    spec.latinWidths = kWidths;
    spec.latinWidthCount = 62;
  }
  return substituteFont(&spec);
}

// Each iteration is the first use of the installed fonts in a process whose font-list cache is already written.
template <typename Use>
void AsFirstUse(benchmark::State& state, Use use) {
  const TempFolder home;
  RmSetSandboxHomePath(home.Path());
  TearDownFontList();
  InstalledFonts();
  for (auto _ : state) {
    TearDownFontList();
    benchmark::DoNotOptimize(use());
  }
  TearDownFontList();
  RmSetSandboxHomePath("");
}

void InstalledFontsFromCache(benchmark::State& state) { AsFirstUse(state, InstalledFonts); }
BENCHMARK(InstalledFontsFromCache)->Unit(benchmark::kMillisecond);

// The table of a process that finds no cache: every font file is opened and the cache written.
void InstalledFontsWithoutCache(benchmark::State& state) {
  const TempFolder home;
  RmSetSandboxHomePath(home.Path());
  for (auto _ : state) {
    TearDownFontList();
    DeleteFontCache();
    benchmark::DoNotOptimize(InstalledFonts());
  }
  TearDownFontList();
  RmSetSandboxHomePath("");
}
BENCHMARK(InstalledFontsWithoutCache)->Unit(benchmark::kMillisecond);

// The first substitutions of a process, the table from the cache included.
void FirstTextFontOfAPdf(benchmark::State& state) { AsFirstUse(state, FindTextFont); }
BENCHMARK(FirstTextFontOfAPdf)->Unit(benchmark::kMillisecond);

void FirstNameThatFitsEveryFace(benchmark::State& state) {
  AsFirstUse(state, [] { return SubstituteANameThatFitsEveryFace(false); });
}
BENCHMARK(FirstNameThatFitsEveryFace)->Unit(benchmark::kMillisecond);

// With widths, every candidate's advances are compared, and they come with its glyph boxes.
void FirstNameThatFitsEveryFaceWithWidths(benchmark::State& state) {
  AsFirstUse(state, [] { return SubstituteANameThatFitsEveryFace(true); });
}
BENCHMARK(FirstNameThatFitsEveryFaceWithWidths)->Unit(benchmark::kMillisecond);

// A substitution once the fonts that it reaches are read.
void LaterTextFontOfAPdf(benchmark::State& state) {
  const TempFolder home;
  RmSetSandboxHomePath(home.Path());
  TearDownFontList();
  FindTextFont();
  for (auto _ : state) benchmark::DoNotOptimize(FindTextFont());
  TearDownFontList();
  RmSetSandboxHomePath("");
}
BENCHMARK(LaterTextFontOfAPdf)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora::test

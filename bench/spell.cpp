// Word checks over the installed English dictionary, from one thread and from several, each with a check handle of
// its own: a page's words as the vote checks them.
#include <benchmark/benchmark.h>

#include <velmora/library.h>

#include <fstream>
#include <string>
#include <vector>

#include "spell/spell.h"
#include "support/text.h"

namespace velmora {
namespace {

struct Service {
  Service() {
    kRecInitPart(INIT_CHARACTERS);
    SpellInit();
    LANG_ENA english{};
    english[LANG_ENG] = 1;
    ChkAddEnabledLangDicts(english, &handle);
    std::ifstream file("/usr/share/hunspell/en_US.dic");
    std::string line;
    std::getline(file, line);
    for (int i = 0; std::getline(file, line) && words.size() < 2000; ++i) {
      std::u16string word = ToUtf16(line.substr(0, line.find('/')));
      if (i % 3 == 0 && word.size() > 3) std::swap(word[1], word[2]);  // a typo now and then
      words.push_back(word);
    }
  }
  HCHK handle = nullptr;
  std::vector<std::u16string> words;
};

Service& TheService() {
  static Service service;
  return service;
}

// Words checked per second; repeated words come from the verdict cache.
void CheckWords(benchmark::State& state) {
  Service& service = TheService();
  HCHK own = nullptr;
  ChkAttachDictSet(service.handle, &own);
  for (auto _ : state) {
    for (const std::u16string& word : service.words) {
      int verdict = 0;
      ChkLangWord(own, LANG_ENG, word.c_str(), &verdict, nullptr);
      benchmark::DoNotOptimize(verdict);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(service.words.size()));
  ChkFreeCheckHandle(own);
}
BENCHMARK(CheckWords)->ThreadRange(1, 8)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora

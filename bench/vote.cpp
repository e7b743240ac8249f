// The votes between engine results on a page of text: a vote runs under one lock for the whole library, so it must
// take a small share of a page's time.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "tests/support/library.h"
#include "vote/align/vote_sync.h"
#include "vote/results/vote_result.h"
#include "vote/vote.h"

namespace velmora::test {
namespace {

// A page of `lines` lines of `words` words, read by one engine; with `errors` every so many letters is misread.
CLetterCont Page(int lines, int module, unsigned seed, int errors, int words = 10) {
  std::mt19937 random(seed);
  std::mt19937 misreading(static_cast<unsigned>(module));
  CLetterCont letters;
  for (int line = 0; line < lines; ++line) {
    int x = 100;
    const int top = 100 + 50 * line;
    for (int word = 0; word < words; ++word) {
      const int length = 3 + static_cast<int>(random() % 6);
      for (int k = 0; k < length; ++k) {
        LETTER letter = MakeLetter(static_cast<char16_t>(u'a' + random() % 26));
        if (errors > 0 && misreading() % errors == 0) letter.code = u'#';
        SetBox(letter, {x, top, x + 18, top + 30});
        letter.baseLine = static_cast<uint16_t>(top + 30);
        letter.textSize = 30;
        SetModuleId(letter, module);
        if (k + 1 == length) SetLayout(letter, POS_WORD_END);
        letters.AddLetter(letter);
        x += 20;
      }
      LETTER space = MakeLetter(u' ');
      SetBox(space, {x, top, x + (word + 1 == words ? 0 : 12), top + 30});
      if (word + 1 == words) SetLayout(space, POS_LINE_END);
      SetModuleId(space, module);
      letters.AddLetter(space);
      x += 12;
    }
  }
  return letters;
}

// The argument is the number of lines; the readings share their text and differ in one letter of fifty.
void ThreeEngines(benchmark::State& state) {
  const StartedLibrary library;
  const int lines = static_cast<int>(state.range(0));
  CLetterCont strong = Page(lines, 15, 1, 50);
  CLetterCont medium = Page(lines, 2, 1, 50);
  CLetterCont weak = Page(lines, 12, 1, 50);
  for (auto _ : state) {
    CLetterCont voted;
    benchmark::DoNotOptimize(VoteUltoB(&voted, nullptr, nullptr, &strong, &medium, &weak));
  }
  _VoteQuit();
}
BENCHMARK(ThreeEngines)->Arg(10)->Arg(60)->Unit(benchmark::kMillisecond);

// The alignment of two readings of a page of 60 lines; the argument is the number of words in a line, so that the
// cost of the longer lines shows.
void Alignment(benchmark::State& state) {
  const StartedLibrary library;
  const int words = static_cast<int>(state.range(0));
  const CLetterCont strong = Page(60, 15, 1, 50, words);
  const CLetterCont weak = Page(60, 12, 1, 50, words);
  CVoteRes a;
  CVoteRes b;
  a.readLetters(strong);
  b.readLetters(weak);
  for (auto _ : state) {
    CVoteSync sync;
    sync.Syncronize(&a, &b);
    benchmark::DoNotOptimize(sync.GetLinksA());
  }
}
BENCHMARK(Alignment)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::test

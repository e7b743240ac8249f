#include <gmock/gmock.h>

#include <velmora/languages.h>
#include <velmora/velmora.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/settings/keys/recognition.h"
#include "core/tunables/by_name.h"
#include "geometry/rect.h"
#include "page/letters/letter.h"
#include "page/letters/letter_file.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "recognition/combined/combined_engines.h"
#include "recognition/combined/pass_choice.h"
#include "support/error.h"
#include "tests/support/edit_distance.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {
namespace {

class PassChoice : public ::testing::Test {
 protected:
  PassChoice() {
    page.ChrStrucInit();
    for (int language = 0; language < LANG_SIZE; ++language) page.GetEnabledLanguages()[language] = 0;
    page.GetEnabledLanguages()[LANG_ENG] = 1;
  }
  void Enable(std::initializer_list<LANGUAGES> languages) {
    for (const LANGUAGES language : languages) page.GetEnabledLanguages()[language] = 1;
  }
  StartedLibrary library;
  CPage page;
};

TEST_F(PassChoice, EnglishPagesRunAllThreeEnginesAndVote) {
  EXPECT_EQ(SelectUltoPasses(nullptr, &page, TO_ACCURATE, true), 0x31A);
  EXPECT_EQ(SelectUltoPasses(nullptr, &page, TO_BALANCED, true), 0x31A | kPassPass2);
  EXPECT_EQ(SelectUltoPasses(nullptr, &page, TO_ACCURATE, false), 0x1C);
  EXPECT_EQ(SelectUltoOrder(page), 0x4321);
  EXPECT_TRUE(WillZeltoRun(page, RM_PLIXFONT_ULTO3W));
  EXPECT_FALSE(WillZeltoRun(page, RM_PLIXFONT_TND));
}

// Every trade-off of a scanned page runs the engines and the vote; the faster ones read the third engine as a second
// pass, and the two-way engine leaves out its second engine unless the page is read accurately.
TEST_F(PassChoice, TradeOffsChooseThePassesOfAScan) {
  struct Case {
    RMTRADEOFF trade_off;
    bool three_way;
    bool russian;
    bool prefer_fast;
    int mask;
  };
  const Case cases[] = {
      {TO_ACCURATE, true, false, false, 0x31A}, {TO_BALANCED, true, false, false, 0x431A},
      {TO_FAST, true, false, false, 0x431A},    {TO_FAST, true, true, false, 0x431A},
      {TO_ACCURATE, false, false, false, 0x1C}, {TO_ACCURATE, false, true, false, 0x16},
      {TO_BALANCED, false, false, false, 0x16}, {TO_FAST, false, false, false, 0x4016},
      {TO_FAST, false, true, false, 0x4016},    {TO_ACCURATE, false, false, true, 0x16},
      {TO_ACCURATE, true, false, true, 0x31A},  {TO_FAST, false, false, true, 0x4016},
  };
  for (const Case& c : cases) {
    page.GetEnabledLanguages()[LANG_RUS] = c.russian ? 1 : 0;
    sts_PreferFastEngine = c.prefer_fast;
    EXPECT_EQ(SelectUltoPasses(nullptr, &page, c.trade_off, c.three_way), c.mask)
        << c.trade_off << " three-way " << c.three_way << " Russian " << c.russian << " fast " << c.prefer_fast;
  }
  sts_PreferFastEngine = false;
  page.GetEnabledLanguages()[LANG_RUS] = 0;
  sts_ocrTradeoff.Set(TO_FAST);
  EXPECT_TRUE(WillZeltoRun(page, RM_PLIXFONT_ULTO3W));
  EXPECT_FALSE(WillZeltoRun(page, RM_PLIXFONT_ULTO2W));
  sts_ocrTradeoff.SetToDefault();
}

TEST_F(PassChoice, LanguagesChooseTheOrder) {
  struct Case {
    std::initializer_list<LANGUAGES> languages;
    int twoWayMask;
    int order;
  };
  for (const Case& c :
       {Case{{LANG_RUS}, 0x16, 0x4213}, Case{{LANG_TUR}, 0x16, 0x4213}, Case{{LANG_POL}, 0x1C, 0x4321},
        Case{{LANG_GER}, 0x1C, 0x4321}, Case{{LANG_GER, LANG_FRE}, 0x1C, 0x4312}, Case{{LANG_GRE}, 0x16, 0x4213}}) {
    PassChoice::SetUp();
    for (int language = 1; language < LANG_SIZE; ++language) page.GetEnabledLanguages()[language] = 0;
    Enable(c.languages);
    EXPECT_EQ(SelectUltoPasses(nullptr, &page, TO_ACCURATE, false), c.twoWayMask) << *c.languages.begin();
    EXPECT_EQ(SelectUltoOrder(page), c.order) << *c.languages.begin();
  }
  page.GetEnabledLanguages()[LANG_GRE] = 1;
  EXPECT_FALSE(WillZeltoRun(page, RM_PLIXFONT_ULTO2W));
}

TEST(UltoResults, PickTheBestSlotsInOrder) {
  UltoResultSet set;
  set.Init(nullptr, 0x4321);
  const auto letters = [] {
    auto cont = std::make_unique<CLetterCont>();
    cont->AddLetter(MakeLetter(u'a'));
    return cont;
  };
  set.Set(UltoResultSet::kTindral, letters());
  set.Set(UltoResultSet::kZelto, letters());
  set.Set(UltoResultSet::kSumbrak, letters());
  set.Set(UltoResultSet::kOrlet, std::make_unique<CLetterCont>());  // empty: not kept
  set.RankPresent();
  EXPECT_EQ(set.PickBest(), UltoResultSet::kZelto);
  EXPECT_EQ(set.PickBest(), UltoResultSet::kSumbrak);
  EXPECT_EQ(set.PickBest(), UltoResultSet::kTindral);
  EXPECT_EQ(set.PickBest(), -1);
  const std::unique_ptr<CLetterCont> taken = set.Take(UltoResultSet::kZelto);
  EXPECT_EQ(taken->Count(), 1);
  EXPECT_FALSE(set.Holds(UltoResultSet::kZelto));
}

TEST(CombinedEngines, DropATallOneOnARuleLine) {
  StartedLibrary library;
  CPage page;
  RLINE rule{};
  rule.x1 = rule.x2 = 125;
  rule.y1 = 90;
  rule.y2 = 160;
  rule.flags = RL_VERTICAL;
  ASSERT_TRUE(page.InsertLine(0, rule));
  CLetterCont letters;
  const auto add = [&](char16_t code, int left, int top, int width, int height) {
    LETTER letter = MakeLetter(code);
    SetBox(letter, {left, top, left + width, top + height});
    letters.AddLetter(letter);
  };
  add(u'5', 100, 110, 10, 20);
  add(u'7', 111, 110, 10, 20);
  add(u'1', 123, 90, 4, 70);
  SetLayout(letters.Last(), POS_WORD_END);
  DropTallOnes(page, letters);
  ASSERT_EQ(letters.Count(), 2);
  EXPECT_TRUE(EndsWord(letters[1]));
}

// ---- The readings before the vote, judged by what was drawn ----

using WordList = std::vector<std::u16string>;

WordList WordsOf(const CLetterCont& letters) {
  WordList words(1);
  for (const LETTER& letter : letters) {
    if (letter.code != u' ') words.back() += letter.code;
    if ((letter.code == u' ' || EndsWord(letter)) && !words.back().empty()) words.emplace_back();
  }
  if (words.back().empty()) words.pop_back();
  return words;
}

// For each true word, the word that the reading holds in its place (empty where it holds none), by the least number
// of words to change, drop or add; *errors receives that number.
WordList AlignedToTruth(const WordList& read, const WordList& truth, int* errors) {
  const size_t n = truth.size();
  const size_t m = read.size();
  std::vector<std::vector<int>> cost(n + 1, std::vector<int>(m + 1));
  for (size_t i = 0; i <= n; ++i) cost[i][0] = static_cast<int>(i);
  for (size_t j = 0; j <= m; ++j) cost[0][j] = static_cast<int>(j);
  for (size_t i = 1; i <= n; ++i)
    for (size_t j = 1; j <= m; ++j)
      cost[i][j] =
          std::min({cost[i - 1][j - 1] + (truth[i - 1] != read[j - 1]), cost[i - 1][j] + 1, cost[i][j - 1] + 1});
  *errors = cost[n][m];
  WordList aligned(n);
  for (size_t i = n, j = m; i > 0;) {
    if (j > 0 && cost[i][j] == cost[i - 1][j - 1] + (truth[i - 1] != read[j - 1])) {
      aligned[--i] = read[--j];
    } else if (cost[i][j] == cost[i - 1][j] + 1) {
      --i;
    } else {
      --j;
    }
  }
  return aligned;
}

// An exception that an earlier call recorded does not make a clean reading answer that errors happened.
TEST(CombinedEngines, AnswersForTheirOwnReadingNotForAnEarlierCall) {
  const StartedLibrary library;
  PagePainter painter(1200, 300, 200);
  painter.Paragraph({60, 60, 1140, 240}, "Plain words on a page", {.points = 12});
  const auto page = PageWith(ToImage(painter.Pixels(), 8, 200));
  for (const RECERR earlier : {REC_OK, API_EXCEPTION_ERR}) {
    SetError(earlier);
    EXPECT_EQ(kRecRecognizeU8(0, page.get(), nullptr), REC_OK) << earlier;
  }
}

// The host hears which pass of the three is reading: each engine's progress counts as the next recognition step.
TEST(CombinedEngines, ReportEachPassAsItsOwnRecognitionStep) {
  const StartedLibrary library;
  PagePainter painter(1200, 300, 200);
  painter.Paragraph({60, 60, 1140, 240}, "Plain words on a page", {.points = 12});
  const auto page = PageWith(ToImage(painter.Pixels(), 8, 200));
  std::set<int> steps;
  const auto record = [](PROGRESSMONITOR* report, void* context) -> RECERR {
    if (report->ProcessId >= PID_RECOGNITION1 && report->ProcessId <= PID_RECOGNITION3)
      static_cast<std::set<int>*>(context)->insert(report->ProcessId);
    return REC_OK;
  };
  kRecSetCBProgMon(0, record, &steps);
  EXPECT_EQ(kRecRecognizeU8(0, page.get(), nullptr), REC_OK);
  kRecSetCBProgMon(0, nullptr, nullptr);
  EXPECT_THAT(steps, ::testing::ElementsAre(PID_RECOGNITION1, PID_RECOGNITION2, PID_RECOGNITION3));
}

class ReadingsBeforeTheVote : public ::testing::Test {
 protected:
  // The letter dumps of the three engines' passes and of the vote.
  static constexpr const char* kDumps[] = {"save_lcs1T", "save_lcs1Z", "save_lcs2", "save_lcs3"};

  ReadingsBeforeTheVote() {
    for (const char* dump : kDumps) EXPECT_TRUE(set_value(dump, ('"' + DumpPath(dump) + '"').c_str())) << dump;
  }
  ~ReadingsBeforeTheVote() override {
    for (const char* dump : kDumps) set_value(dump, "");
  }

  // The words of the three readings and of the vote, in the order of kDumps.
  std::vector<WordList> Readings(CPage& page) {
    EXPECT_EQ(kRecRecognizeU8(0, &page, nullptr), REC_OK);
    std::vector<WordList> readings;
    for (const char* dump : kDumps) {
      CLetterCont letters;
      EXPECT_EQ(OcrReadLcs(letters, DumpPath(dump)), REC_OK) << dump;
      std::filesystem::remove(DumpPath(dump));  // so that a pass left out on the next page shows
      readings.push_back(WordsOf(letters));
    }
    return readings;
  }

  std::string DumpPath(const char* dump) const { return folder.Path(std::string(dump) + ".lcs"); }

  StartedLibrary library;
  TempFolder folder;
};

// Small gray print with noise: the engines, each reading in its own way, do not agree on every word, and the vote
// of their readings has no more word errors than the best of them.
TEST_F(ReadingsBeforeTheVote, EnginesDisagreeOnSomeWordsAndTheVoteIsNoWorseThanTheBest) {
  constexpr int kPages = 3;
  int disputed = 0;
  int words = 0;
  std::array<int, 4> errors{};
  for (int seed = 0; seed < kPages; ++seed) {
    PagePainter painter(2000, 1000, 200);
    painter.Paragraph({60, 60, 1940, 940}, Prose(260, static_cast<unsigned>(seed)), {.points = 7});
    WordList truth;
    for (const DrawnWord& word : painter.Words()) truth.emplace_back(word.text.begin(), word.text.end());
    const auto page = PageWith(ToImage(WithNoise(Blurred(painter.Pixels()), 30, static_cast<unsigned>(seed)), 8, 200));
    const std::vector<WordList> readings = Readings(*page);
    std::vector<WordList> aligned;
    for (size_t k = 0; k < readings.size(); ++k) {
      int wrong = 0;
      aligned.push_back(AlignedToTruth(readings[k], truth, &wrong));
      errors[k] += wrong;
    }
    for (size_t w = 0; w < truth.size(); ++w)
      disputed += aligned[0][w] != aligned[1][w] || aligned[0][w] != aligned[2][w];
    words += static_cast<int>(truth.size());
  }
  RecordProperty("words", words);
  RecordProperty("disputed", disputed);
  RecordProperty("errors", std::to_string(errors[0]) + " " + std::to_string(errors[1]) + " " +
                               std::to_string(errors[2]) + " voted " + std::to_string(errors[3]));
  EXPECT_GT(disputed, 0);
  EXPECT_LE(errors[3], std::min({errors[0], errors[1], errors[2]}));
}

// A light wash of mottled tones, as the plate of a photograph or a stained sheet has, across a band of the picture:
// gray levels from 150 to 240, a random grid of `cell` pixels smoothly interpolated, with grain over it.
void Wash(Picture& picture, const RECT& band, int cell, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> level(0, 1);
  std::normal_distribution<double> grain(0, 10);
  const int columns = Width(band) / cell + 2, rows = Height(band) / cell + 2;
  std::vector<double> grid(static_cast<size_t>(columns) * rows);
  for (double& value : grid) value = level(random);
  const auto at = [&](int column, int row) { return grid[static_cast<size_t>(row) * columns + column]; };
  for (int y = band.top; y < band.bottom; ++y) {
    for (int x = band.left; x < band.right; ++x) {
      const double gx = 1.0 * (x - band.left) / cell, gy = 1.0 * (y - band.top) / cell;
      const int column = static_cast<int>(gx), row = static_cast<int>(gy);
      const double fx = gx - column, fy = gy - row;
      const double smooth = (at(column, row) * (1 - fx) + at(column + 1, row) * fx) * (1 - fy) +
                            (at(column, row + 1) * (1 - fx) + at(column + 1, row + 1) * fx) * fy;
      picture.At(x, y) = static_cast<uint8_t>(std::clamp(150 + 90 * smooth + grain(random), 0.0, 255.0));
    }
  }
}

// Two paragraphs with a light textured wash between them, scanned in gray: the wash breaks into specks in black and
// white, which the engines take for doubtful letters, but none of it reads as text, and the paragraphs read whole.
TEST(CombinedEngines, ReadNothingOfALightWashBetweenParagraphs) {
  const StartedLibrary library;
  for (const unsigned seed : {7u, 8u}) {
    PagePainter painter(1600, 1500, 200);
    painter.Paragraph({100, 60, 1500, 400}, Prose(70, seed), {.points = 10});
    Wash(painter.Pixels(), {100, 460, 1500, 1040}, 20, seed);
    painter.Paragraph({100, 1100, 1500, 1440}, Prose(70, seed + 10), {.points = 10});
    std::string truth;
    for (const DrawnWord& word : painter.Words()) truth += word.text + " ";
    const auto page = PageWith(ToImage(WithNoise(Blurred(painter.Pixels()), 5, seed), 8, 200));
    const std::string read = RecognizedWords(*page);
    EXPECT_LE(read.size(), Squeezed(truth).size() + 2) << read;
    EXPECT_LE(EditDistance(read, Squeezed(truth)), 10u) << read;
  }
}

}  // namespace
}  // namespace velmora::test

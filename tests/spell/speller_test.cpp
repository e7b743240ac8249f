// Word checks and suggestions over the installed Hunspell dictionary, judged by the hunspell command.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "spell/spell.h"
#include "support/format.h"
#include "support/text.h"
#include "tests/support/environment_scope.h"
#include "tests/support/library.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

constexpr const char* kEnglishDictionary = "/usr/share/hunspell/en_US.dic";

class SpellService : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SpellInit(), REC_OK);
    LANG_ENA english{};
    english[LANG_ENG] = 1;
    ASSERT_EQ(ChkAddEnabledLangDicts(english, &handle_), REC_OK);
    ASSERT_FALSE(ChkIsEmptyDictSet(handle_)) << "no English dictionary was found";
  }
  void TearDown() override {
    ChkFreeCheckHandle(handle_);
    SpellQuit();
  }

  const test::StartedLibrary library_{INIT_CHARACTERS};
  HCHK handle_ = nullptr;
};

// Words of the installed dictionary, plain letters only, and each with one typo of a seeded kind.
struct WordList {
  std::vector<std::string> words;
  std::vector<std::string> originals;  // the word a typo came from; empty for a correct word
};

WordList MakeWordList(size_t count) {
  std::ifstream file(kEnglishDictionary);
  std::vector<std::string> known;
  std::string line;
  std::getline(file, line);  // the count
  while (std::getline(file, line)) {
    const std::string word = line.substr(0, line.find('/'));
    if (word.size() >= 4 && word.size() <= 12 &&
        std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
      known.push_back(word);
    }
  }
  std::mt19937 random(1234);
  std::shuffle(known.begin(), known.end(), random);
  WordList list;
  for (size_t i = 0; i < count && i < known.size(); ++i) {
    std::string word = known[i];
    if (i % 2 == 0) {
      list.words.push_back(word);
      list.originals.emplace_back();
      continue;
    }
    const size_t at = random() % (word.size() - 1);
    switch (i / 2 % 4) {
      case 0: word[at] = static_cast<char>('a' + (word[at] - 'a' + 1 + random() % 25) % 26); break;
      case 1: word.erase(at, 1); break;
      case 2: std::swap(word[at], word[at + 1]); break;
      default: word.insert(at, 1, static_cast<char>('a' + random() % 26)); break;
    }
    list.words.push_back(word);
    list.originals.push_back(known[i]);
  }
  return list;
}

// The words that the hunspell command rejects with an installed dictionary.
std::set<std::string> RejectedByHunspell(const std::vector<std::string>& words, const char* dictionary = "en_US") {
  const test::TempFolder folder;
  std::string text;
  for (const std::string& word : words) text += word + "\n";
  const std::string path = folder.Write("words.txt", text);
  const test::ProgramResult result = test::RunProgram(Format("hunspell -i UTF-8 -d %s -l < %s", dictionary, path));
  std::set<std::string> rejected;
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) rejected.insert(line);
  return rejected;
}

// More words than the verdicts that a dictionary keeps, so that checks also follow its dropping them.
TEST_F(SpellService, AgreesWithHunspellOnWordsCheckedByManyThreads) {
  const WordList list = MakeWordList(20000);
  const std::set<std::string> rejected = RejectedByHunspell(list.words);
  ASSERT_GT(rejected.size(), list.words.size() / 4) << "the hunspell command judged nothing";
  constexpr int kThreads = 8;
  std::vector<int> agreed(kThreads, 0), checked(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      HCHK own = nullptr;
      if (ChkAttachDictSet(handle_, &own) != REC_OK) return;
      for (size_t i = static_cast<size_t>(t); i < list.words.size(); i += kThreads) {
        const std::u16string word = ToUtf16(list.words[i]);
        int verdict = 0;
        if (ChkLangWord(own, LANG_ENG, word.c_str(), &verdict, nullptr) != REC_OK) continue;
        ++checked[t];
        agreed[t] += (verdict >= 3) == !rejected.contains(list.words[i]);
      }
      ChkFreeCheckHandle(own);
    });
  }
  for (std::thread& thread : threads) thread.join();
  const int total_agreed = std::accumulate(agreed.begin(), agreed.end(), 0);
  std::printf("%d of %zu words judged as hunspell judges them\n", total_agreed, list.words.size());
  EXPECT_EQ(std::accumulate(checked.begin(), checked.end(), 0), static_cast<int>(list.words.size()));
  EXPECT_GE(total_agreed * 100, static_cast<int>(list.words.size()) * 99)
      << total_agreed << " of " << list.words.size() << " agree";
}

TEST_F(SpellService, SuggestsTheOriginalOfMostSingleEdits) {
  const WordList list = MakeWordList(500);
  int typos = 0, found = 0;
  for (size_t i = 0; i < list.words.size(); ++i) {
    if (list.originals[i].empty()) continue;
    const std::u16string word = ToUtf16(list.words[i]);
    int verdict = 0;
    ASSERT_EQ(ChkLangWord(handle_, LANG_ENG, word.c_str(), &verdict, nullptr), REC_OK);
    if (verdict >= 3) continue;  // the typo is a word of its own
    ++typos;
    WCHAR suggestion[64];
    for (RECERR result = ChkSuggestFirst(handle_, word.c_str(), suggestion, 64); result == REC_OK;
         result = ChkSuggestNext(handle_, suggestion, 64)) {
      if (ToUtf8(suggestion) == list.originals[i]) {
        ++found;
        break;
      }
    }
  }
  std::printf("the original among the suggestions of %d of %d typos\n", found, typos);
  ASSERT_GT(typos, 100);
  EXPECT_GE(found * 100, typos * 80) << found << " of " << typos;
}

TEST_F(SpellService, OffersAnAcceptedWordFirstAndThenNotAgain) {
  WCHAR suggestion[64];
  ASSERT_EQ(ChkSuggestFirst(handle_, u"house", suggestion, 64), REC_OK);
  EXPECT_EQ(std::u16string(suggestion), u"house");
  for (RECERR result = ChkSuggestNext(handle_, suggestion, 64); result == REC_OK;
       result = ChkSuggestNext(handle_, suggestion, 64)) {
    EXPECT_NE(std::u16string(suggestion), u"house");
  }
}

TEST_F(SpellService, RefusesWordsThatNoDictionaryMaySee) {
  const std::u16string long_word(64, u'a'), longest(63, u'a');
  int verdict = -1;
  EXPECT_EQ(ChkWord(handle_, long_word.c_str(), &verdict, nullptr), REC_OK);
  EXPECT_EQ(verdict, 1);
  WCHAR suggestion[80];
  EXPECT_EQ(ChkSuggestFirst(handle_, long_word.c_str(), suggestion, 80), CHK_NOMORE_WARN);
  EXPECT_EQ(ChkSuggestFirst(handle_, longest.c_str(), suggestion, 80) & 0x80000000u, 0u);
  EXPECT_EQ(ChkWord(handle_, u"ho\xFFFDse", &verdict, nullptr), REC_OK);
  EXPECT_EQ(verdict, 1);
  EXPECT_EQ(ChkWord(nullptr, u"house", &verdict, nullptr), CHK_NOMEMORY_ERR);
  EXPECT_EQ(ChkIsEmptyDictSet(nullptr), 1);
}

TEST_F(SpellService, EngineFormsCutPunctuationAndTryTheFullStop) {
  int verdict = 0;
  HDICT dictionary = reinterpret_cast<HDICT>(1);
  EXPECT_EQ(ChkEngineWord(handle_, u"\"(;.", &verdict, &dictionary, 1, nullptr), REC_OK);
  EXPECT_EQ(verdict, 3);
  EXPECT_EQ(dictionary, nullptr);
  EXPECT_EQ(ChkEngineLangWord(handle_, LANG_ENG, u"(house),", &verdict, &dictionary, 1, nullptr), REC_OK);
  EXPECT_EQ(verdict, 3);
  EXPECT_NE(dictionary, nullptr);
  // Known only with its full stop.
  EXPECT_EQ(ChkEngineLangWord(handle_, LANG_ENG, u"etc.", &verdict, nullptr, 1, nullptr), REC_OK);
  EXPECT_EQ(verdict, 3);
}

// The dictionaries of the other alphabets that the pages are read in: each is found for its language, and its words,
// whatever its encoding, are judged as the hunspell command judges them, with a typo of each (a letter dropped).
TEST_F(SpellService, JudgesWordsOfOtherAlphabetsAsHunspell) {
  struct Installed {
    LANGUAGES language;
    const char* name;
    // A script whose words the word list holds beside its own: the hunspell command does not take them for words.
    const char* other_script = nullptr;
  };
  // Ukrainian and Serbian come in packages of their own, which a machine may lack. The Serbian word lists end their
  // lines with CR LF.
  const Installed optional[] = {{LANG_UKR, "uk_UA"}, {LANG_SRB, "sr_RS"}, {LANG_SRL, "sr_Latn_RS", "Cyrillic"}};
  std::vector<Installed> dictionaries = {{LANG_RUS, "ru_RU"}, {LANG_GRE, "el_GR"}, {LANG_HEB, "he_IL"}};
  for (const Installed& installed : optional) {
    if (std::filesystem::exists(Format("/usr/share/hunspell/%s.dic", installed.name)))
      dictionaries.push_back(installed);
  }
  for (const Installed& installed : dictionaries) {
    SCOPED_TRACE(installed.name);
    int has = 0;
    ASSERT_EQ(ChkLangHasDict(installed.language, &has), REC_OK);
    ASSERT_EQ(has, 1) << "no dictionary was found";
    const std::string dictionary = Format("/usr/share/hunspell/%s", installed.name);
    const test::ProgramResult sample = test::RunProgram(
        Format("tail -n +2 %s.dic | tr -d '\\r' | cut -d/ -f1 | iconv -f \"$(awk '/^SET /{print $2; exit}' %s.aff)\" "
               "-t UTF-8 | %s awk 'length($0) >= 8 && NR %% 211 == 0' | head -n 150",
               dictionary, dictionary,
               installed.other_script ? Format("grep -avP '\\p{%s}' |", installed.other_script).c_str() : ""));
    std::vector<std::string> words;
    std::istringstream lines(sample.output);
    for (std::string line; std::getline(lines, line);) {
      words.push_back(line);
      std::u16string typo = ToUtf16(line);
      typo.erase(typo.size() / 2, 1);
      words.push_back(ToUtf8(typo));
    }
    ASSERT_GE(words.size(), 100u) << sample.output;
    const std::set<std::string> rejected = RejectedByHunspell(words, installed.name);
    ASSERT_GT(rejected.size(), words.size() / 4) << "the hunspell command judged nothing";

    LANG_ENA enabled{};
    enabled[installed.language] = 1;
    HCHK handle = nullptr;
    ASSERT_EQ(ChkAddEnabledLangDicts(enabled, &handle), REC_OK);
    size_t agreed = 0;
    for (const std::string& word : words) {
      int verdict = 0;
      ASSERT_EQ(ChkLangWord(handle, installed.language, ToUtf16(word).c_str(), &verdict, nullptr), REC_OK) << word;
      agreed += (verdict >= 3) == !rejected.contains(word);
    }
    ChkFreeCheckHandle(handle);
    EXPECT_GE(agreed * 100, words.size() * 99) << agreed << " of " << words.size() << " agree";
  }
}

TEST_F(SpellService, ListsTheInstalledDictionaries) {
  int has = 0;
  EXPECT_EQ(ChkLangHasDict(LANG_ENG, &has), REC_OK);
  EXPECT_EQ(has, 1);
  DICTDESC description{};
  size_t count = 0;
  ASSERT_EQ(ChkGetFirstLangDict(&description, &count), REC_OK);
  EXPECT_GE(count, 1u);
  EXPECT_STRNE(description.description, "");
  EXPECT_NE(std::string(description.description).rfind("Basic", 0), 0u);
  uint32_t id = 0;
  ASSERT_EQ(ChkGetDictID(description.self, &id), REC_OK);
  EXPECT_EQ(id & 0xFF00, 0x0500u);
  int included = 0;
  EXPECT_EQ(ChkInclLang(handle_, LANG_ENG, &included), REC_OK);
  EXPECT_EQ(included, 1);
}

// The module stays loaded from one start of the library to the next; each start finds the dictionaries installed then.
TEST(SpellerFolders, EachStartServesTheDictionariesInstalledThen) {
  struct Start {
    const char* name;
    LANGUAGES served, gone;
  };
  const Start starts[] = {{"de_DE", LANG_GER, LANG_FRE}, {"fr_FR", LANG_FRE, LANG_GER}};
  for (const Start& start : starts) {
    const test::TempFolder folder;
    folder.Write(std::string(start.name) + ".aff", "SET UTF-8\n");
    folder.Write(std::string(start.name) + ".dic", "1\nwort\n");
    const test::EnvironmentScope dictionary_folders("DICPATH", folder.Path());
    const test::StartedLibrary library{INIT_CHARACTERS};
    ASSERT_EQ(SpellInit(), REC_OK);
    int has = 0;
    EXPECT_EQ(ChkLangHasDict(start.served, &has), REC_OK);
    EXPECT_EQ(has, 1) << start.name;
    EXPECT_EQ(ChkLangHasDict(start.gone, &has), REC_OK);
    EXPECT_EQ(has, 0) << start.name;
    SpellQuit();
  }
}

// A dictionary's file name gives its language: a region after the language, or a script between them, which tells
// Serbian in Latin letters from Serbian in Cyrillic. Each is asked only for its own language's words.
TEST(SpellerFolders, FileNamesGiveTheLanguageWithItsScript) {
  struct Dictionary {
    const char* name;
    const char* word;  // UTF-8
    LANGUAGES language;
  };
  const Dictionary dictionaries[] = {{"sr_RS", "хвала", LANG_SRB},
                                     {"sr_Latn_RS", "hvala", LANG_SRL},
                                     {"uk_UA", "дякую", LANG_UKR},
                                     {"de_DE_frami", "danke", LANG_GER}};
  const test::TempFolder folder;
  for (const Dictionary& dictionary : dictionaries) {
    folder.Write(std::string(dictionary.name) + ".aff", "SET UTF-8\n");
    folder.Write(std::string(dictionary.name) + ".dic", std::string("1\n") + dictionary.word + "\n");
  }
  // A script that no language of the table is written in names none, rather than the language without it.
  folder.Write("sr_Grek_RS.aff", "SET UTF-8\n");
  folder.Write("sr_Grek_RS.dic", "1\nευχαριστώ\n");
  const test::EnvironmentScope dictionary_folders("DICPATH", folder.Path());
  const test::StartedLibrary library{INIT_CHARACTERS};
  ASSERT_EQ(SpellInit(), REC_OK);
  for (const Dictionary& dictionary : dictionaries) {
    SCOPED_TRACE(dictionary.name);
    LANG_ENA enabled{};
    enabled[dictionary.language] = 1;
    HCHK handle = nullptr;
    ASSERT_EQ(ChkAddEnabledLangDicts(enabled, &handle), REC_OK);
    ASSERT_FALSE(ChkIsEmptyDictSet(handle));
    for (const Dictionary& other : dictionaries) {
      int verdict = 0;
      ASSERT_EQ(ChkLangWord(handle, dictionary.language, ToUtf16(other.word).c_str(), &verdict, nullptr), REC_OK);
      EXPECT_EQ(verdict >= CHK_VERDICT_ACCEPTED, &other == &dictionary) << other.word;
    }
    int verdict = 0;
    ASSERT_EQ(ChkLangWord(handle, dictionary.language, u"ευχαριστώ", &verdict, nullptr), REC_OK);
    EXPECT_LT(verdict, CHK_VERDICT_ACCEPTED);
    ChkFreeCheckHandle(handle);
  }
  SpellQuit();
}

// A dictionary installed under the names of two regions, one a link to the other's files, is one dictionary of its
// language, named for the file itself, whichever name the folder lists first; a copy of it in a file of its own stays
// a dictionary of its own.
TEST(SpellerFolders, ADictionaryLinkedUnderAnotherNameIsServedOnce) {
  struct Layout {
    const char* real;
    const char* link;
  };
  for (const Layout& layout : {Layout{"sr_RS", "sr_ME"}, Layout{"sr_ME", "sr_RS"}}) {
    SCOPED_TRACE(layout.real);
    const test::TempFolder folder;
    folder.Write(std::string(layout.real) + ".aff", "SET UTF-8\n");
    folder.Write(std::string(layout.real) + ".dic", "1\nхвала\n");
    for (const char* extension : {".aff", ".dic"}) {
      std::filesystem::create_symlink(std::string(layout.real) + extension, folder.Path(layout.link) + extension);
    }
    folder.Write("sr_BA.aff", "SET UTF-8\n");
    folder.Write("sr_BA.dic", "1\nхвала\n");
    const test::EnvironmentScope dictionary_folders("DICPATH", folder.Path());
    const test::StartedLibrary library{INIT_CHARACTERS};
    ASSERT_EQ(SpellInit(), REC_OK);
    std::vector<std::string> names;
    DICTDESC description{};
    size_t count = 0;
    for (RECERR result = ChkGetFirstLangDict(&description, &count); result == REC_OK;
         result = ChkGetNextLangDict(&description)) {
      names.emplace_back(description.description);
    }
    EXPECT_THAT(names, ::testing::UnorderedElementsAre(::testing::HasSubstr("(sr_BA)"),
                                                       ::testing::HasSubstr(std::string("(") + layout.real + ")")));
    LANG_ENA enabled{};
    enabled[LANG_SRB] = 1;
    HCHK handle = nullptr;
    ASSERT_EQ(ChkAddEnabledLangDicts(enabled, &handle), REC_OK);
    HDICT dictionary = nullptr;
    size_t attached = 0;
    ASSERT_EQ(ChkGetFirstDict(handle, &dictionary, &attached), REC_OK);
    EXPECT_EQ(attached, 2u);
    ChkFreeCheckHandle(handle);
    SpellQuit();
  }
}

}  // namespace
}  // namespace velmora

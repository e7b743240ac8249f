// Tries, DAWG building and DMD files.
#include <gmock/gmock.h>
#include <velmora/spelling.h>

#include <cstring>
#include <fstream>
#include <random>
#include <set>

#include "core/tunables/by_name.h"
#include "spell/machines/dmd.h"
#include "spell/machines/trie.h"
#include "spell/spell.h"
#include "support/log.h"
#include "support/text.h"
#include "tests/support/library.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

std::vector<std::u16string> RealWords(size_t count) {
  std::ifstream file("/usr/share/hunspell/en_US.dic");
  std::vector<std::u16string> words;
  std::string line;
  std::getline(file, line);
  while (std::getline(file, line) && words.size() < count) {
    const std::u16string word = ToUtf16(line.substr(0, line.find('/')));
    if (!word.empty() && std::all_of(word.begin(), word.end(), [](char16_t c) { return c > 32 && c < 0x4000; })) {
      words.push_back(word);
    }
  }
  return words;
}

int Collect(WCHAR* word, void* context) {
  static_cast<std::set<std::u16string>*>(context)->insert(word);
  return 0;
}

// A DMD file with one main section built from the words.
std::string BuildFile(const test::TempFolder& folder, const std::vector<std::u16string>& words, bool dawgize,
                      int* nodes = nullptr, const char* language = "English") {
  TRIE trie;
  for (const std::u16string& word : words) trie.add_word(word.c_str());
  if (dawgize) trie.dawgize();
  DMD_IdxTableHandler handler;
  const int count = trie.dump_compacted(&handler);
  if (nodes) *nodes = count;
  _tagMDMD_Index index;
  DMD_InitMDMD(&index);
  std::strcpy(index.header.language, language);
  std::strcpy(index.header.description, "DMD Medical words");
  char name[] = "main";
  EXPECT_EQ(DMD_AddSectionToMDMD(&index, DMDSECT_MAIN, 4 * static_cast<unsigned>(count), 7, name, &handler), REC_OK);
  const std::string path = folder.Path("words.dmd");
  EXPECT_EQ(DMD_SaveMDMD(&index, path.c_str()), REC_OK);
  DMD_ReleaseMDMD(&index);
  return path;
}

TEST(Dawg, RoundTripsARealWordListThroughAFile) {
  const test::StartedLibrary library(INIT_CHARACTERS);
  const test::TempFolder folder;
  const std::vector<std::u16string> words = RealWords(30000);
  ASSERT_GT(words.size(), 20000u);
  TRIE plain;
  for (const std::u16string& word : words) plain.add_word(word.c_str());
  int merged_nodes = 0;
  const std::string path = BuildFile(folder, words, true, &merged_nodes);
  EXPECT_LT(merged_nodes, plain.count() * 2 / 3) << "merging shared too few endings";
  _tagMDMD_Index index;
  ASSERT_EQ(DMD_LoadMDMD(path.c_str(), &index), REC_OK);
  ASSERT_EQ(index.entry_count, 1);
  std::set<std::u16string> found;
  EXPECT_EQ(DMD_EnumerateDict(&index, Collect, &found), REC_OK);
  EXPECT_EQ(found, std::set<std::u16string>(words.begin(), words.end()));
  _tagMDMD_SectEntry* entry = nullptr;
  ASSERT_EQ(DMD_FindSectionInMDMD(&index, DMDSECT_MAIN, nullptr, &entry), REC_OK);
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->root->has_word(reinterpret_cast<const unsigned short*>(words[100].c_str())));
  EXPECT_FALSE(entry->root->has_word(reinterpret_cast<const unsigned short*>(u"qqqzzz")));
  LANGUAGES language = LANG_NO;
  EXPECT_EQ(DMD_GetLanguageFromHeader(&index.header, &language), REC_OK);
  EXPECT_EQ(language, LANG_ENG);
  DMD_ReleaseMDMD(&index);
}

TEST(Dawg, StoresWordsAsTheTrieTakesThem) {
  TRIE trie;
  EXPECT_EQ(trie.add_word(u"cat "), trie.add_word(u"cat"));
  EXPECT_EQ(trie.add_word(u"   "), nullptr);
  EXPECT_EQ(trie.add_word(u"a\x4000"), nullptr);
  EXPECT_NE(trie.add_word_nocheck(u"b\x4001"), nullptr);
  trie.dawgize();  // passes over the character that no node can hold
  DMD_IdxTableHandler handler;
  EXPECT_EQ(trie.dump_compacted(&handler), trie.count());
  TRIE empty;
  DMD_IdxTableHandler none;
  EXPECT_EQ(empty.dump_compacted(&none), 1);
  EXPECT_EQ(none.Root()->link, 0);
}

TEST(Dawg, RefusesCorruptFiles) {
  const test::StartedLibrary library(INIT_CHARACTERS);
  const test::TempFolder folder;
  const std::string path = BuildFile(folder, {u"cats", u"dogs", u"cat", u"dog"}, true);
  const std::string good = folder.Read("words.dmd");
  _tagMDMD_Index index;
  const auto load = [&](const std::string& bytes) {
    const std::string file = folder.Write("bad.dmd", bytes);
    const RECERR result = DMD_LoadMDMD(file.c_str(), &index);
    if (result == REC_OK) {
      std::set<std::u16string> found;
      DMD_EnumerateDict(&index, Collect, &found);
    }
    DMD_ReleaseMDMD(&index);
    return result;
  };
  EXPECT_EQ(load(good), REC_OK);
  EXPECT_EQ(load(good.substr(0, 96)), REC_OK);
  EXPECT_EQ(load("XYZ" + good.substr(3)), FILE_READ_ERR);
  EXPECT_EQ(load(good.substr(0, good.size() - 1)), FILE_READ_ERR);
  // Every link, table word and sibling run that leaves the nodes is refused; flipping any byte of the data may give a
  // refusal or another sound dictionary, never a read outside it.
  const size_t data = 96 + 64;
  for (size_t at = data; at < good.size(); ++at) {
    for (const uint8_t value : {uint8_t{0x00}, uint8_t{0x7F}, uint8_t{0x80}, uint8_t{0xFF}}) {
      std::string bad = good;
      bad[at] = static_cast<char>(value);
      load(bad);
    }
  }
  std::string far = good;
  const int16_t link = 30000;
  std::memcpy(far.data() + data + 2, &link, 2);
  EXPECT_EQ(load(far), FILE_READ_ERR);
}

// A file of one section, built byte by byte: the header, the section header and its 32-bit words.
std::string SectionFile(uint8_t char_bits, uint8_t link_bits, uint16_t table_words,
                        const std::vector<uint32_t>& words) {
  std::string file(96, '\0');
  std::memcpy(file.data(), "DMD\x01", 4);
  _tagDMD_SectHeader header{};
  header.type = DMDSECT_MAIN;
  header.size = static_cast<uint32_t>(4 * words.size());
  header.char_bits = char_bits;
  header.link_bits = link_bits;
  header.table_words = table_words;
  file.append(reinterpret_cast<const char*>(&header), sizeof header);
  file.append(reinterpret_cast<const char*>(words.data()), 4 * words.size());
  return file;
}

// Index tables at the edges of what a 16-bit link and a 16-bit table length can say.
TEST(Dawg, ReadsIndexTablesUpToTheirLimits) {
  const test::StartedLibrary library(INIT_CHARACTERS);
  const test::TempFolder folder;
  _tagMDMD_Index index;
  // The load's result; *enumerated is what the enumeration of a loaded index answered.
  const auto load = [&](const std::string& bytes, std::set<std::u16string>* found, RECERR* enumerated = nullptr) {
    const RECERR result = DMD_LoadMDMD(folder.Write("edge.dmd", bytes).c_str(), &index);
    if (result == REC_OK) {
      const RECERR walk = DMD_EnumerateDict(&index, Collect, found);
      if (enumerated) *enumerated = walk;
    }
    DMD_ReleaseMDMD(&index);
    return result;
  };
  // An older-form chain whose every child lies just before its parent: each child takes its own slot.
  const auto backward_chain = [](uint32_t nodes) {
    constexpr uint32_t kTail = 1u << 30, kEndOfWord = 1u << 31;
    std::vector<uint32_t> words(nodes);
    words[0] = kTail | (nodes - 1) << 10;  // the root, whose child is the last node
    for (uint32_t i = 1; i < nodes; ++i) words[i] = kTail | 'a' | (i > 1 ? (i - 1) << 10 : kEndOfWord);
    return words;
  };
  // 32,767 backward links, all in slots, spell one word of as many letters (longer than the enumeration hands out).
  std::set<std::u16string> found;
  RECERR enumerated = REC_OK;
  EXPECT_EQ(load(SectionFile(10, 20, 0, backward_chain(32769)), &found, &enumerated), REC_OK);
  EXPECT_EQ(enumerated, CHK_SPELLER_ERR);
  EXPECT_TRUE(found.empty());
  // One link more than the slots can hold: the section cannot be built.
  EXPECT_EQ(load(SectionFile(10, 20, 0, backward_chain(32771)), &found), MEM_NULLPTR_ERR);
  // A current-form table longer than 32,767 words puts the root after all of it.
  std::vector<uint32_t> table(40000, 0);
  table.push_back(0x4000u | 1u << 16);       // the root, its child the next node
  table.push_back(0x4000u | 0x8000u | 'z');  // "z"
  found.clear();
  EXPECT_EQ(load(SectionFile(14, 16, 40000, table), &found), REC_OK);
  EXPECT_EQ(found, std::set<std::u16string>{u"z"});
  // A table with no nodes after it is refused.
  EXPECT_EQ(load(SectionFile(14, 16, 2, {}), &found), FILE_READ_ERR);
}

TEST(Dawg, TracesWhatReadingTheSectionsGave) {
  const test::StartedLibrary library(INIT_CHARACTERS);
  const test::TempFolder folder;
  const std::string path = BuildFile(folder, {u"cat", u"dog"}, false);
  const std::string cut = folder.Write("cut.dmd", folder.Read("words.dmd").substr(0, 96 + 10));
  const std::string log = folder.Path("log");
  ASSERT_TRUE(SetLogFile(log));
  _tagMDMD_Index index;
  EXPECT_EQ(DMD_LoadMDMD(path.c_str(), &index), REC_OK);
  DMD_ReleaseMDMD(&index);
  EXPECT_EQ(DMD_LoadMDMD(cut.c_str(), &index), FILE_READ_ERR);
  SetLogFile("");
  EXPECT_THAT(folder.Read("log"), testing::AllOf(testing::HasSubstr("dictdesc=DMD Medical words"),
                                                 testing::HasSubstr("DMD_ReconstructIndex Return 0x0"),
                                                 testing::HasSubstr("DMD_ReconstructIndex Return 0x8004c102")));
}

TEST(Dawg, StopsAnEnumerationBeyondTheLongestWord) {
  // A node whose child run is itself: a cycle, which a walk would follow without end.
  DMD_IdxTableHandler handler;
  DAWG_NODE nodes[2] = {{DAWG_NODE::kTail, 1},
                        {static_cast<uint16_t>('a' | DAWG_NODE::kTail | DAWG_NODE::kEndOfWord), 0}};
  nodes[1].link = handler.create_index_for(1);
  ASSERT_TRUE(handler.create_final_idxtable(nodes, 2));
  _tagMDMD_Index index;
  DMD_InitMDMD(&index);
  char name[] = "loop";
  ASSERT_EQ(DMD_AddSectionToMDMD(&index, DMDSECT_MAIN, 8, 0, name, &handler), REC_OK);
  std::set<std::u16string> found;
  EXPECT_EQ(DMD_EnumerateDict(&index, Collect, &found), CHK_SPELLER_ERR);
  EXPECT_EQ(found.size(), 255u);
  DMD_ReleaseMDMD(&index);
}

TEST(Dawg, EnumeratesTheEmptyWordOfARootThatEndsAWord) {
  DMD_IdxTableHandler handler;
  DAWG_NODE nodes[2] = {{DAWG_NODE::kTail | DAWG_NODE::kEndOfWord, 1},
                        {static_cast<uint16_t>('a' | DAWG_NODE::kTail | DAWG_NODE::kEndOfWord), 0}};
  ASSERT_TRUE(handler.create_final_idxtable(nodes, 2));
  _tagMDMD_Index index;
  DMD_InitMDMD(&index);
  char name[] = "empty";
  ASSERT_EQ(DMD_AddSectionToMDMD(&index, DMDSECT_MAIN, 8, 0, name, &handler), REC_OK);
  ASSERT_TRUE(index.entries[0].root->has_word(reinterpret_cast<const unsigned short*>(u"")));
  std::set<std::u16string> found;
  EXPECT_EQ(DMD_EnumerateDict(&index, Collect, &found), REC_OK);
  EXPECT_EQ(found, (std::set<std::u16string>{u"", u"a"}));
  DMD_ReleaseMDMD(&index);
}

TEST(Dawg, KeepsTheRootsOfEarlierSectionsWhenTheBodyGrows) {
  const test::StartedLibrary library(INIT_CHARACTERS);
  _tagMDMD_Index index;
  DMD_InitMDMD(&index);
  std::vector<std::unique_ptr<DMD_IdxTableHandler>> handlers;
  for (int section = 0; section < 20; ++section) {
    TRIE trie;
    trie.add_word((u"word" + ToUtf16(std::to_string(section))).c_str());
    handlers.push_back(std::make_unique<DMD_IdxTableHandler>());
    const int count = trie.dump_compacted(handlers.back().get());
    char name[] = "part";
    ASSERT_EQ(
        DMD_AddSectionToMDMD(&index, DMDSECT_SECOND, 4 * static_cast<unsigned>(count), 0, name, handlers.back().get()),
        REC_OK);
  }
  for (int section = 0; section < 20; ++section) {
    const std::u16string word = u"word" + ToUtf16(std::to_string(section));
    EXPECT_TRUE(index.entries[section].root->has_word(reinterpret_cast<const unsigned short*>(word.c_str())));
  }
  DMD_ReleaseMDMD(&index);
}

TEST(Dawg, ServesAFileAsAnExtensionDictionary) {
  const test::StartedLibrary library(INIT_CHARACTERS);
  const test::TempFolder folder;
  ASSERT_EQ(SpellInit(), REC_OK);
  const std::string path = BuildFile(folder, {u"aspirin", u"ibuprofen", u"paracetamol"}, true);
  HDICT dictionary = nullptr;
  ASSERT_EQ(ChkLoadLangExtDictFile(path.c_str(), &dictionary), REC_OK);
  DICTDESC description{};
  ASSERT_EQ(ChkGetDictDesc(dictionary, &description), REC_OK);
  EXPECT_STREQ(description.description, "DMD Medical words");
  EXPECT_EQ(description.kind, 2u);
  EXPECT_EQ(description.language, LANG_ENG);
  uint32_t id = 0;
  ASSERT_EQ(ChkGetDictID(dictionary, &id), REC_OK);
  EXPECT_EQ(id, 0xCA00u);
  HCHK handle = nullptr;
  ASSERT_EQ(ChkAttachDicts(&dictionary, 1, &handle), REC_OK);
  int verdict = 0;
  EXPECT_EQ(ChkWord(handle, u"Ibuprofen", &verdict, nullptr), REC_OK);
  EXPECT_EQ(verdict, 3);
  EXPECT_EQ(ChkWord(handle, u"ibuprofan", &verdict, nullptr), REC_OK);
  EXPECT_EQ(verdict, 1);
  WCHAR suggestion[64];
  ASSERT_EQ(ChkSuggestFirst(handle, u"asprin", suggestion, 64), REC_OK);
  EXPECT_EQ(std::u16string(suggestion), u"aspirin");
  void* multi = nullptr;
  EXPECT_EQ(ChkGetMDMD(LANG_ENG, &multi), REC_OK);
  ChkFreeCheckHandle(handle);

  // Log readers find the first listed dictionary by the close of its line.
  ASSERT_TRUE(SetLogFile(folder.Path("log")));
  LANGUAGES language = LANG_NO;
  char name[REC_VERTICAL_NAME_SIZE];
  EXPECT_EQ(kRecGetFirstVerticalDict(&language, name), REC_OK);
  EXPECT_EQ(std::pair(language, std::string(name)), std::pair(LANG_ENG, std::string("DMD Medical words")));
  EXPECT_EQ(kRecGetNextVerticalDict(&language, name), CHK_NOMORE_WARN);
  SetLogFile("");
  EXPECT_THAT(folder.Read("log"), testing::AllOf(testing::HasSubstr("name=DMD Medical words);\n"),
                                                 testing::HasSubstr("No more vertical dictionary")));
  SpellQuit();
}

// A file without a language serves every language, but joins a check handle by language only when international
// dictionaries are asked for; the checks that consult every language then find its words.
TEST(Dawg, JoinsAFileWithoutLanguageToEveryLanguageWhenInternationalDictionariesAreAsked) {
  const test::StartedLibrary library(INIT_CHARACTERS);
  const test::TempFolder folder;
  ASSERT_EQ(SpellInit(), REC_OK);
  const std::string path = BuildFile(folder, {u"velmoran", u"zeltoric"}, true, nullptr, "");
  HDICT dictionary = nullptr;
  ASSERT_EQ(ChkLoadLangExtDictFile(path.c_str(), &dictionary), REC_OK);
  DICTDESC description{};
  ASSERT_EQ(ChkGetDictDesc(dictionary, &description), REC_OK);
  EXPECT_EQ(std::pair(description.language, description.kind), std::pair(int32_t{LANG_AUTO}, 2u));
  const auto attached = [&](const char* international) {
    EXPECT_TRUE(set_value("spell_AddInternationalDict", international));
    HCHK handle = nullptr;
    EXPECT_EQ(ChkAttachDicts(nullptr, 0, &handle), REC_OK);
    EXPECT_EQ(ChkAddLangDicts(handle, LANG_GER), REC_OK);
    HDICT found = nullptr;
    size_t count = 0;
    bool joined = false;
    for (RECERR result = ChkGetFirstDict(handle, &found, &count); result == REC_OK;
         result = ChkGetNextDict(handle, &found)) {
      joined = joined || found == dictionary;
    }
    int verdict = 0;
    EXPECT_EQ(ChkLangWord(handle, LANG_NO, u"zeltoric", &verdict, nullptr), REC_OK);
    ChkFreeCheckHandle(handle);
    return std::pair(joined, verdict >= CHK_VERDICT_ACCEPTED);
  };
  EXPECT_EQ(attached("1"), std::pair(true, true));
  EXPECT_EQ(attached("0"), std::pair(false, false));
  SpellQuit();
}

// The library hands a Unicode speller room for 63 units and a NUL: a long suggestion arrives whole, and one that
// would not fit is passed over rather than written past the room.
TEST(Dawg, SuggestsLongWordsWithinTheRoomOfAWord) {
  const test::StartedLibrary library(INIT_CHARACTERS);
  const test::TempFolder folder;
  ASSERT_EQ(SpellInit(), REC_OK);
  const std::u16string fits = u"pneumonoultramicroscopicsilicovolcanoconiosis";
  const std::u16string too_long(64, u'q');
  const std::string path = BuildFile(folder, {fits, too_long}, true);
  HDICT dictionary = nullptr;
  ASSERT_EQ(ChkLoadLangExtDictFile(path.c_str(), &dictionary), REC_OK);
  HCHK handle = nullptr;
  ASSERT_EQ(ChkAttachDicts(&dictionary, 1, &handle), REC_OK);
  WCHAR suggestion[80];
  ASSERT_EQ(ChkSuggestFirst(handle, fits.substr(1).c_str(), suggestion, 80), REC_OK);
  EXPECT_EQ(std::u16string(suggestion), fits);
  EXPECT_EQ(ChkSuggestFirst(handle, too_long.substr(1).c_str(), suggestion, 80), CHK_NOMORE_WARN);
  EXPECT_EQ(std::u16string(suggestion), u"");
  ChkFreeCheckHandle(handle);
  SpellQuit();
}

}  // namespace
}  // namespace velmora

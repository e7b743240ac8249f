// User dictionaries: sections, entries, rules, files in every form, and their part in word checks.
#include <gmock/gmock.h>

#include <thread>

#include "spell/spell.h"
#include "spell/user/section.h"
#include "spell/user/user_dictionary.h"
#include "support/file.h"
#include "support/log.h"
#include "support/memory.h"
#include "support/text.h"
#include "tests/support/library.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

// Each test gets its own started library and temporary folder. GoogleTest constructs the members
// before SetUp and destroys them after TearDown, so SpellInit and SpellQuit both run while the
// library is started.
class UserDictionaries : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(SpellInit(), REC_OK); }
  void TearDown() override { SpellQuit(); }

  // An empty path gives a dictionary with no file and no sections. The check is EXPECT rather than
  // ASSERT because ASSERT needs a function that returns void, so after a failed load the test goes
  // on with whatever handle the call left.
  HDICT Load(const std::string& path) {
    HDICT dictionary = nullptr;
    EXPECT_EQ(ChkLoadUserDict(path.c_str(), &dictionary, nullptr), REC_OK) << path;
    return dictionary;
  }

  // Every section with its entries, as "section: word/flags word/flags".
  static std::vector<std::string> Contents(HDICT dictionary) {
    std::vector<std::string> lines;
    char name[64];
    // The First and Next calls take no iterator, so the position of both walks is kept behind the
    // dictionary handle. Either loop stops at any result other than REC_OK, so an error looks like
    // the end of the list, as does a section name too long for the 64-byte buffer.
    for (RECERR result = ChkGetFirstUDSection(dictionary, name, sizeof name, nullptr); result == REC_OK;
         result = ChkGetNextUDSection(dictionary, name, sizeof name)) {
      std::string line = std::string(name) + ":";
      WCHAR word[128];
      int flags = 0;
      uint64_t count = 0;
      const std::string section = name;
      for (RECERR entry = ChkGetFirstUDWord(dictionary, section.c_str(), word, 128, &flags, &count); entry == REC_OK;
           entry = ChkGetNextUDWord(dictionary, word, 128, &flags)) {
        // Flags are printed in decimal, so an entry with flag 0x100 is listed as /256.
        line += " " + ToUtf8(word) + "/" + std::to_string(flags);
      }
      lines.push_back(line);
    }
    return lines;
  }

  // Members are destroyed in reverse order: the folder is removed first and the library stops
  // last.
  const test::StartedLibrary library_{INIT_CHARACTERS};
  const test::TempFolder folder_;
};

TEST(UserSection, FindsPlainWordsByCaseUnlessCaseSensitive) {
  const test::StartedLibrary library(INIT_CHARACTERS);
  CUDSect section("names");
  EXPECT_EQ(section.AddEntry(u"Paris", kEntryPlain), REC_OK);
  // CheckWord gives 4 for a plain entry and 0 for no match. The entry keeps its capital, and the
  // lower-case query still finds it.
  EXPECT_EQ(section.CheckWord(u"paris"), 4);
  // The switch applies to entries already in the section: Paris was added before it, yet paris no
  // longer matches. The two spellings then count as different words, so paris can be added beside
  // Paris.
  section.SetCaseSensitive(true);
  EXPECT_EQ(section.CheckWord(u"paris"), 0);
  EXPECT_EQ(section.AddEntry(u"paris", kEntryPlain), REC_OK);
  EXPECT_EQ(section.AddEntry(u"Paris", kEntryPlain), CHK_EXISTS_ERR);
  EXPECT_EQ(section.CheckWord(u"paris"), 4);
  // The result of a delete also tells what is left. Removing Paris leaves paris, hence REC_OK;
  // removing paris empties the section, hence CHK_NOMORE_WARN although the entry is gone, as the
  // CHK_NOTFOUND_ERR of the third call shows.
  EXPECT_EQ(section.DeleteEntry(u"Paris", kEntryPlain), REC_OK);
  EXPECT_EQ(section.DeleteEntry(u"paris", kEntryPlain), CHK_NOMORE_WARN);
  EXPECT_EQ(section.DeleteEntry(u"paris", kEntryPlain), CHK_NOTFOUND_ERR);
}

TEST(UserSection, MatchesDataRules) {
  const test::StartedLibrary library(INIT_CHARACTERS);
  struct Case {
    std::u16string rule;
    uint32_t flags;
    std::u16string word;
    bool accepted;
  };
  // The rule text carries the parameters of the flags. With 3-5, 123 and 12345 sit on the two
  // bounds while 12 and 123456 fall just outside. In "4\n-" the length comes first and the extra
  // characters follow the line feed: ab-c has four characters, the hyphen allowed by the list,
  // while ab-cd has five. U+00B2, superscript two, is no decimal digit in Unicode, so it fails
  // both the digit rule and the number rule.
  const Case cases[] = {
      {u"3-5", kRuleDigits | kRuleLength, u"123", true},
      {u"3-5", kRuleDigits | kRuleLength, u"12345", true},
      {u"3-5", kRuleDigits | kRuleLength, u"12", false},
      {u"3-5", kRuleDigits | kRuleLength, u"123456", false},
      {u"3-5", kRuleDigits | kRuleLength, u"12a", false},
      {u"4\n-", kRuleList | kRuleLower | kRuleLength, u"ab-c", true},
      {u"4\n-", kRuleList | kRuleLower | kRuleLength, u"ab-cd", false},
      {u"4\n-", kRuleList | kRuleLower | kRuleLength, u"AB", false},
      {u"", kRuleNumbers, u"-1.5E+3", true},
      {u"", kRuleNumbers | kRuleSlash, u"1/2", true},
      {u"", kEntryAcceptAll, u"anything", true},
      // The classes are those of Unicode, also for characters that the character table does not know.
      {u"", kRuleLower, u"\u0250\u0271", true},
      {u"", kRuleDigits, u"\u0966\u0967", true},
      {u"", kRuleDigits, u"2\u00B2", false},
      {u"", kRuleNumbers, u"\u00B2", false},
      {u"", kRuleLower | kRuleSpace, u"a\u00A0b", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RuleAccepts(c.rule, c.flags, c.word), c.accepted) << ToUtf8(c.word) << " " << c.flags;
  }
}

// An empty word has no plain entry, but the rules and expressions of the section still judge it.
TEST(UserSection, JudgesAnEmptyWordByItsRulesAndExpressions) {
  const test::StartedLibrary library(INIT_CHARACTERS);
  CUDSect digits("digits");
  ASSERT_EQ(digits.AddEntry(u"3-5", kRuleDigits | kRuleLength), REC_OK);
  // The empty word has length 0, below the minimum of 3, so the digit rule rejects it even though
  // it holds no character that is not a digit.
  EXPECT_EQ(digits.CheckWord(u""), 0);
  CUDSect anything("anything");
  ASSERT_EQ(anything.AddEntry(u"*", kEntryAcceptAll), REC_OK);
  EXPECT_EQ(anything.CheckWord(u""), 3);
  CUDSect patterns("patterns");
  // The star lets the expression match nothing at all; with a plus the empty word would fail.
  // Rules and expressions give verdict 3, where a plain entry gives 4.
  ASSERT_EQ(patterns.AddEntry(u"[0-9]*", kEntryExpression), REC_OK);
  EXPECT_EQ(patterns.CheckWord(u""), 3);
}

TEST(UserSection, ListsOnlyTheCharactersOfWordsAndReplacements) {
  CUDSect section("codes");
  ASSERT_EQ(section.AddEntry(u"ba", 0xFFFFFFFF), REC_OK);
  ASSERT_EQ(section.AddEntry(u"xy", kEntryPlain, u"z"), REC_OK);
  // The characters come back sorted and once each: ba gives a and b, the entry xy gives x and y,
  // and its replacement adds z.
  EXPECT_EQ(section.EnabledCharacters(true), u"abxyz");
  // Deleting the entry must also take away the z that came from its replacement, so the set
  // follows the entries still present.
  ASSERT_EQ(section.DeleteEntry(u"xy", kEntryPlain), REC_OK);
  EXPECT_EQ(section.EnabledCharacters(true), u"ab");
}

TEST(UserSection, RefusesABadExpressionAndChecksGoodOnesFromManyThreads) {
  const test::StartedLibrary library(INIT_CHARACTERS);
  CUDSect section("patterns");
  // The unclosed parenthesis makes the expression invalid. It is refused when it is added, not at
  // the first check, and the entry count of 0 proves that nothing half-made stays in the section.
  EXPECT_TRUE(Failed(section.AddEntry(u"a(b", kEntryExpression)));
  EXPECT_EQ(section.EntryCount(), 0u);
  ASSERT_EQ(section.AddEntry(u"[0-9]+", kEntryExpression, u"number"), REC_OK);
  std::vector<std::thread> threads;
  std::atomic<int> matches = 0;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      // Both checks must hold for a round to add 1, so 8 threads of 200 rounds give 1600. The word
      // x1 must fail although it contains a digit: an expression has to match the whole word, not
      // a part of it.
      for (int i = 0; i < 200; ++i) matches += section.CheckWord(u"2026") == 3 && section.CheckWord(u"x1") == 0;
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(matches, 1600);
  WCHAR replacement[16];
  int verdict = 0, replaced = 0;
  // The replacement belongs to the expression entry, so a word that was not stored itself, such as
  // 42, is replaced by the text given with the pattern.
  EXPECT_EQ(section.ReplaceWord(u"42", replacement, 16, &verdict, &replaced), REC_OK);
  EXPECT_EQ(verdict, 3);
  EXPECT_EQ(std::u16string(replacement), u"number");
}

TEST_F(UserDictionaries, AWordThatIsAddedStopsBeingFlagged) {
  HDICT dictionary = Load("");
  HCHK handle = nullptr;
  ASSERT_EQ(ChkAttachDicts(&dictionary, 1, &handle), REC_OK);
  int verdict = -1;
  EXPECT_EQ(ChkWord(handle, u"Velmora", &verdict, nullptr), REC_OK);
  EXPECT_LT(verdict, 3);
  // The word is added after the dictionary was attached to the handle. The next check through the
  // same handle must see it, so a check set may not work from a copy taken when it was attached.
  ASSERT_EQ(ChkAddUDWord(dictionary, nullptr, u"Velmora", 0), REC_OK);
  HDICT found = nullptr;
  EXPECT_EQ(ChkWord(handle, u"velmora", &verdict, &found), REC_OK);
  EXPECT_EQ(verdict, 4);
  EXPECT_EQ(found, dictionary);
  // The starting value 5 is neither of the results expected below, 0 for a word found and -1 for a
  // missing one, so a call that leaves the distance unwritten is noticed.
  int distance = 5;
  EXPECT_EQ(ChkWordDirectUD(dictionary, nullptr, u"Velmora", &distance), REC_OK);
  EXPECT_EQ(distance, 0);
  EXPECT_EQ(ChkWordDirectUD(dictionary, nullptr, u"Other", &distance), CHK_WORDMISSING_WARN);
  EXPECT_EQ(distance, -1);
  // A null dictionary is a parameter error here, whereas ChkSaveUD answers it with
  // CHK_NOMEMORY_ERR. Callers that tell the codes apart depend on the difference.
  EXPECT_EQ(ChkWordDirectUD(nullptr, nullptr, u"x", nullptr), API_PARAMETER_ERR);
  ChkFreeCheckHandle(handle);
}

TEST_F(UserDictionaries, RoundTripsInEverySaveStyleWithNoWordLost) {
  HDICT dictionary = Load("");
  std::vector<std::u16string> words;
  // 7919 and 1000 share no factor, so the 300 numbers are all different but arrive out of order:
  // 0, 919, 838 and so on. A repeated word would fail the next line with CHK_EXISTS_ERR. The é
  // makes the saved forms encode a character outside ASCII.
  for (int i = 0; i < 300; ++i) words.push_back(u"w" + ToUtf16(std::to_string(i * 7919 % 1000)) + u"é");
  for (const std::u16string& word : words) ASSERT_EQ(ChkAddUDWord(dictionary, nullptr, word.c_str(), 0), REC_OK);
  const std::vector<std::string> before = Contents(dictionary);
  for (int style = 0; style <= 3; ++style) {
    const std::string path = folder_.Path("style" + std::to_string(style) + ".ud");
    ASSERT_EQ(ChkSaveUD(dictionary, path.c_str(), style, nullptr), REC_OK) << style;
    HDICT loaded = Load(path);
    EXPECT_EQ(Contents(loaded), before) << "style " << style;
    ASSERT_EQ(ChkReleaseDict(loaded), REC_OK);
  }
  // A sectioned list, with an expression, a rule and a case mark, in each form that keeps sections.
  ASSERT_EQ(ChkAddUDWord(dictionary, "names", u"Ada", 8), REC_OK);
  ASSERT_EQ(ChkAddUDWord(dictionary, "names", u"[0-9]+", 1), REC_OK);
  for (const int style : {0, 1, 2}) {
    const std::string path = folder_.Path("sectioned" + std::to_string(style) + ".ud");
    ASSERT_EQ(ChkSaveUD(dictionary, path.c_str(), style, nullptr), REC_OK);
    HDICT loaded = Load(path);
    const std::vector<std::string> contents = Contents(loaded);
    ASSERT_EQ(contents.size(), 2u);
    // The baseline was taken before the names section was added, so this also shows that a second
    // section leaves the first one as it was.
    EXPECT_EQ(contents[0], before[0]);
    // The lists keep a plain word as a word and an expression as an expression; only the internal form keeps flag 8.
    EXPECT_EQ(contents[1], style == 0 ? "names: Ada/8 [0-9]+/1" : "names: Ada/0 [0-9]+/1") << style;
    int distance = 0;
    // 123 was not added as a word. Finding it shows that the loaded expression works as a pattern
    // and was not merely read back as text.
    EXPECT_EQ(ChkWordDirectUD(loaded, "names", u"123", &distance), REC_OK);
    ASSERT_EQ(ChkReleaseDict(loaded), REC_OK);
  }
  // Styles run from 0 to 3, so 4 is the first value out of range. It must be refused before the
  // target is opened, or an empty file would be left behind.
  EXPECT_EQ(ChkSaveUD(dictionary, folder_.Path("x.ud").c_str(), 4, nullptr), API_PARAMETER_ERR);
  EXPECT_FALSE(FileExists(folder_.Path("x.ud")));
}

TEST_F(UserDictionaries, SavingKeepsTheSectionAttributes) {
  HDICT dictionary = Load("");
  ASSERT_EQ(ChkAddUDWord(dictionary, "exact", u"Word", 8), REC_OK);
  ASSERT_EQ(ChkSetSectionAttributes(dictionary, "exact", 5), REC_OK);
  ASSERT_EQ(ChkSaveUD(dictionary, folder_.Path("a.ud").c_str(), 0, nullptr), REC_OK);
  uint32_t attributes = 0;
  ASSERT_EQ(ChkGetSectionAttributes(dictionary, "exact", &attributes), REC_OK);
  EXPECT_EQ(attributes, 5u);
  HDICT loaded = Load(folder_.Path("a.ud"));
  ASSERT_EQ(ChkGetSectionAttributes(loaded, "exact", &attributes), REC_OK);
  EXPECT_EQ(attributes, 5u);
  int distance = 0;
  // Reading back the number 5 would not prove that the section obeys it. The miss of word against
  // the stored Word shows that the loaded section really compares by case.
  EXPECT_EQ(ChkWordDirectUD(loaded, "exact", u"word", &distance), CHK_WORDMISSING_WARN);
}

TEST_F(UserDictionaries, ReadsListsWithEitherLineEnd) {
  for (const std::string& text :
       {std::string("alpha\r\nbeta\r\n"), std::string("alpha\nbeta\n"), std::string("alpha\nbeta")}) {
    HDICT dictionary = Load(folder_.Write("list.txt", text));
    EXPECT_THAT(Contents(dictionary), testing::ElementsAre("[Default]: alpha/0 beta/0"));
    ChkReleaseDict(dictionary);
  }
  // Words before the first section line go to [Default], and naming that section again reopens it,
  // so beta joins alpha. A #REG line adds an expression, listed with flag 1.
  const std::string sectioned = "#XWL 1.0\r\nalpha\r\n#SEC names\r\n#REG [0-9]+\r\n#SEC [Default]\r\nbeta\r\n";
  HDICT dictionary = Load(folder_.Write("sections.txt", sectioned));
  EXPECT_THAT(Contents(dictionary), testing::ElementsAre("[Default]: alpha/0 beta/0", "names: [0-9]+/1"));
  ChkReleaseDict(dictionary);
  // A long word is cut, and the next line read as usual.
  dictionary = Load(folder_.Write("long.txt", std::string(80, 'x') + "\r\nshort\r\n"));
  // Of the 80 letters 63 are kept, which leaves room for a terminator in a buffer of 64. The other
  // 17 must be dropped up to the line end, or they would show up as a second word.
  EXPECT_THAT(Contents(dictionary), testing::ElementsAre("[Default]: short/0 " + std::string(63, 'x') + "/0"));
}

// A word list in no order, with words again and in other cases, loads to the same sorted section as the list in
// order, in 8 bits and in UTF-16.
TEST_F(UserDictionaries, ReadsAListInAnyOrderAsTheSameListInOrder) {
  // Nine lines hold seven different words, as pear and fig come twice. Loading drops a repeated
  // word without an error, unlike ChkAddUDWord, which returns CHK_EXISTS_ERR for it.
  const std::vector<std::string> shuffled = {"pear", "Apple", "fig", "apple", "pear", "Zebra", "kiwi", "APPLE", "fig"};
  std::string eight_bit, sorted_eight_bit;
  std::u16string wide = u"\uFEFF";
  for (const std::string& word : shuffled) eight_bit += word + "\r\n", wide += ToUtf16(word) + u"\r\n";
  for (const char* word : {"APPLE", "Apple", "apple", "fig", "kiwi", "pear", "Zebra"})
    sorted_eight_bit += word + std::string("\r\n");
  // The units are copied in the byte order of the machine, and the mark at the front, copied with
  // them, tells the reader which order that is.
  const std::string wide_bytes(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(char16_t));
  HDICT in_order = Load(folder_.Write("sorted.txt", sorted_eight_bit));
  const std::vector<std::string> expected = Contents(in_order);
  // Letters are ordered without regard to case, so Zebra follows pear; case only breaks ties,
  // which puts APPLE before Apple before apple.
  EXPECT_THAT(expected, testing::ElementsAre("[Default]: APPLE/0 Apple/0 apple/0 fig/0 kiwi/0 pear/0 Zebra/0"));
  ChkReleaseDict(in_order);
  for (const auto& [name, text] : {std::pair{"list.txt", eight_bit}, std::pair{"wide.txt", wide_bytes}}) {
    HDICT dictionary = Load(folder_.Write(name, text));
    EXPECT_EQ(Contents(dictionary), expected) << name;
    ChkReleaseDict(dictionary);
  }
  // In sections, the words around an expression and those of a section named again join their own sections.
  const std::string sectioned =
      "#XWL 1.0\r\nplum\r\nfig\r\n#SEC names\r\nzoe\r\n#REG [0-9]+\r\nada\r\n#SEC [Default]\r\nApple\r\nfig\r\n"
      "#SEC names\r\nbea\r\n";
  HDICT dictionary = Load(folder_.Write("sections.txt", sectioned));
  // The expression is listed after the words although it stood between zoe and ada in the file,
  // and the second fig is dropped even though a different section lies between the two.
  EXPECT_THAT(Contents(dictionary),
              testing::ElementsAre("[Default]: Apple/0 fig/0 plum/0", "names: ada/0 bea/0 zoe/0 [0-9]+/1"));
  ChkReleaseDict(dictionary);
}

// A plain list, and one led by a language line, which is kept.
TEST_F(UserDictionaries, WritesAnEightBitListBackByteForByte) {
  for (const std::string text : {"alpha\r\nbeta\r\n", "#LID 1033\r\nalpha\r\n"}) {
    HDICT dictionary = Load(folder_.Write("in.txt", text));
    // Style 3 writes the list back in the form it was loaded from. The comparison byte for byte
    // works because the words of both texts already stand in the sorted order that the section
    // keeps and their lines end with CR LF.
    ASSERT_EQ(ChkSaveUD(dictionary, folder_.Path("out.txt").c_str(), 3, nullptr), REC_OK);
    EXPECT_EQ(folder_.Read("out.txt"), text);
    ChkReleaseDict(dictionary);
  }
}

TEST_F(UserDictionaries, RefusesMalformedFiles) {
  HDICT dictionary = nullptr;
  // The signature is 38 bytes long and ends with LF CR, the reverse of the CR LF used for lines
  // elsewhere. Index 37 is therefore its last byte, and damaging that one alone must be enough for
  // a refusal.
  std::string header("Quiravel internal user dictionary v1\n\r", 38);
  std::string bad = header;
  bad[37] = 'X';
  EXPECT_EQ(ChkLoadUserDict(folder_.Write("bad.ud", bad).c_str(), &dictionary, nullptr), CHK_FORMAT_ERR);
  EXPECT_EQ(dictionary, nullptr);
  EXPECT_EQ(
      ChkLoadUserDict(folder_.Write("binary.ud", std::string("\x01\x02\x03\x80\x81", 5)).c_str(), &dictionary, nullptr),
      CHK_FORMAT_ERR);
  EXPECT_EQ(ChkLoadUserDict(folder_.Path("missing.ud").c_str(), &dictionary, nullptr), FILE_NOTFOUND_ERR);
  // An over-long section name is an error, not the quiet end of the dictionary.
  std::string long_name = header + std::string(5000, 'n') + "\r\n";
  EXPECT_EQ(ChkLoadUserDict(folder_.Write("long.ud", long_name).c_str(), &dictionary, nullptr), CHK_FORMAT_ERR);
  dictionary = Load(folder_.Write("header.ud", header));
  // A file that stops right after the signature is valid and loads as a dictionary with one empty
  // default section.
  EXPECT_EQ(Contents(dictionary), std::vector<std::string>{"[Default]:"});
}

// The bytes of an internal-form file with one section of the given name and no entries.
std::string InternalFileWithSection(const std::string& name) {
  // The four zero bytes are built by count because a C string literal appended here would end at
  // its first zero.
  return std::string("Quiravel internal user dictionary v1\n\r", 38) + name + "\r\n" + std::string(4, '\0') +
         "\r\n\t\t";
}

std::string Utf16Bytes(std::u16string_view units) {
  return std::string(reinterpret_cast<const char*>(units.data()), units.size() * sizeof(char16_t));
}

TEST_F(UserDictionaries, LoadEachFormByItsOwnRules) {
  struct Case {
    const char* what;
    std::string bytes;
    RECERR result;
    std::vector<std::string> contents;
  };
  // The two section-name cases stand on either side of the limit: 4069 bytes load and 4070 are
  // refused. A language line is complete even without its line end, but one whose number names no
  // language fails the whole file.
  const std::vector<Case> cases = {
      {"a language line alone", "#LID 1033\r\n", REC_OK, {"[Default]:"}},
      {"a language line without its line end", "#LID 1033", REC_OK, {"[Default]:"}},
      {"a language line and words", "#LID 1033\r\nalpha\r\nbeta\r\n", REC_OK, {"[Default]: alpha/0 beta/0"}},
      {"a language line naming no language", "#LID 1\r\nalpha\r\n", CHK_FORMAT_ERR, {}},
      {"a section name at the longest", InternalFileWithSection(std::string(4069, 'n')), REC_OK, {}},
      {"a section name one byte too long", InternalFileWithSection(std::string(4070, 'n')), CHK_FORMAT_ERR, {}},
      // Past the bytes that detection reads, both byte-order marks are skipped wherever they stand.
      {"UTF-16 with marks inside",
       Utf16Bytes(u"\uFEFFsun\r\nmoon\r\nstar\r\nplanet\r\nco\uFFFEmet\uFEFF\r\n"),
       REC_OK,
       {"[Default]: comet/0 moon/0 planet/0 star/0 sun/0"}},
  };
  for (const Case& test : cases) {
    HDICT dictionary = nullptr;
    EXPECT_EQ(ChkLoadUserDict(folder_.Write("case.ud", test.bytes).c_str(), &dictionary, nullptr), test.result)
        << test.what;
    if (test.result != REC_OK) continue;
    // Contents reads section names into 64 bytes and cannot list the section with the longest
    // name, so for that case the load result alone is checked.
    if (test.bytes.size() < 4069) {
      EXPECT_EQ(Contents(dictionary), test.contents) << test.what;
    }
    ChkReleaseDict(dictionary);
  }
}

// Word lists that another program wrote, in the default 8-bit code page and in UTF-16 with its mark.
TEST_F(UserDictionaries, ReadListsThatIconvWrote) {
  folder_.Write("words.txt", "café\r\nnaïve\r\nÆsir\r\n");
  for (const char* encoding : {"CP1252", "UTF-16"}) {
    const std::string name = std::string("list-") + encoding + ".txt";
    // The command runs inside the temporary folder, so both file names can be relative. If iconv
    // fails, the assertion stops the test before a missing or partial list is judged.
    ASSERT_TRUE(test::RunProgram("iconv -f UTF-8 -t " + std::string(encoding) + " words.txt > " + name, folder_.Path())
                    .Succeeded());
    HDICT dictionary = Load(folder_.Path(name));
    EXPECT_THAT(Contents(dictionary), testing::ElementsAre("[Default]: café/0 naïve/0 Æsir/0")) << encoding;
    // Written back in the form it was read from, the file is what the other program wrote.
    ASSERT_EQ(ChkSaveUD(dictionary, folder_.Path("back.txt").c_str(), 3, nullptr), REC_OK);
    EXPECT_EQ(folder_.Read("back.txt"), folder_.Read(name)) << encoding;
    ChkReleaseDict(dictionary);
  }
}

TEST_F(UserDictionaries, KeepTheFileOfAFailedSave) {
  const std::string text = "alpha\r\n";
  folder_.Write("out.txt", text);
  // A code page that does not exist, and a device that takes nothing, leave the file as it was.
  HDICT other = Load("");
  ASSERT_EQ(ChkAddUDWord(other, nullptr, u"beta", 0), REC_OK);
  // The code page has to be looked up before the target is touched; otherwise the old list would
  // be lost to a save that cannot succeed.
  EXPECT_EQ(ChkSaveUD(other, folder_.Path("out.txt").c_str(), 1, "No Such Page"), CHK_FORMAT_ERR);
  EXPECT_EQ(folder_.Read("out.txt"), text);
  // On Linux /dev/full opens normally and fails writes as if the disk were full, which reaches the
  // write error rather than the open error.
  EXPECT_EQ(ChkSaveUD(other, "/dev/full", 0, nullptr), FILE_WRITE_ERR);
  // The top bit marks a result as an error, so the check accepts any error code for the missing
  // folder. The error information of the thread must still name the path.
  EXPECT_EQ(ChkSaveUD(other, folder_.Path("missing/out.ud").c_str(), 0, nullptr) & 0x80000000u, 0x80000000u);
  EXPECT_THAT(ThreadError().info, testing::HasSubstr("missing/out.ud"));
  ChkReleaseDict(other);
}

TEST_F(UserDictionaries, AddsListsOfWordsAndReportsTheFirstFailure) {
  HDICT dictionary = Load("");
  // Flag 2 splits the text into words at line ends of either kind and skips the empty line, so
  // three words are added. The flag steers the call and is not stored with the entries.
  EXPECT_EQ(ChkAddUDWord(dictionary, nullptr, u"one\r\ntwo\n\nthree", 2), REC_OK);
  // 10 is 8 and 2 together: the text is split, and the case mark 8 stays on both words, as the
  // listing shows.
  EXPECT_EQ(ChkAddUDWord(dictionary, "marked", u"one\ntwo", 10), REC_OK);
  // The words are added in turn and not undone: four goes in before one is refused as a duplicate,
  // and it is still in the listing below.
  EXPECT_EQ(ChkAddUDWord(dictionary, nullptr, u"four\none", 2), CHK_EXISTS_ERR);
  // With flag 0x100 an empty word is accepted and listed as a full stop with 256. Adding the
  // expression bit makes the empty word an error.
  EXPECT_EQ(ChkAddUDWord(dictionary, nullptr, u"", 0x100), REC_OK);
  EXPECT_EQ(ChkAddUDWord(dictionary, nullptr, u"", 0x101), CHK_EMPTYWORD_ERR);
  EXPECT_THAT(Contents(dictionary),
              testing::ElementsAre("[Default]: four/0 one/0 three/0 two/0 ./256", "marked: one/8 two/8"));
  // Word-list files in both byte orders.
  const std::u16string units = u"\xFEFFsun\r\nmoon";
  std::string little(reinterpret_cast<const char*>(units.data()), units.size() * 2), big = little;
  // Swapping the two bytes of each unit, the mark included, turns FF FE into FE FF and so gives
  // the same list in the other byte order.
  for (size_t i = 0; i + 1 < big.size(); i += 2) std::swap(big[i], big[i + 1]);
  for (const auto& [name, bytes] : {std::pair{"little.txt", little}, std::pair{"big.txt", big}}) {
    HDICT list = Load("");
    const std::u16string path = ToUtf16(folder_.Write(name, bytes));
    // Flag 4 makes the text argument the path of a word list to read rather than a word to add.
    EXPECT_EQ(ChkAddUDWord(list, nullptr, path.c_str(), 4), REC_OK);
    EXPECT_THAT(Contents(list), testing::ElementsAre("[Default]: moon/0 sun/0")) << name;
  }
  // The file holds the mark and then half a unit, which the load must get past without an error.
  // The literal is split because a hex escape takes in all the hex digits that follow, and the
  // letter a is one.
  const std::u16string odd = ToUtf16(folder_.Write("odd.txt", std::string("\xFF\xFE"
                                                                          "a",
                                                                          3)));
  HDICT list = Load("");
  EXPECT_EQ(ChkAddUDWord(list, nullptr, odd.c_str(), 4), REC_OK);
}

TEST_F(UserDictionaries, TraceTheArgumentsOfTheirCalls) {
  HDICT dictionary = Load("");
  ASSERT_TRUE(SetLogFile(folder_.Path("log")));
  EXPECT_EQ(ChkAddUDWord(dictionary, "names", u"Paris", 8), REC_OK);
  uint32_t attributes = 0;
  EXPECT_EQ(ChkGetSectionAttributes(dictionary, "names", &attributes), REC_OK);
  // The call fails on the null dictionary, yet its arguments must still reach the log, since
  // failed calls are the ones a trace is read for.
  EXPECT_EQ(ChkSaveUD(nullptr, "words.txt", 2, "UTF-8"), CHK_NOMEMORY_ERR);
  // Logging ends before the file is read, so later calls add nothing to a log in a folder that is
  // about to be removed.
  SetLogFile("");
  using testing::HasSubstr;
  // For pAttrib only the 0x prefix is compared, because the address of the variable changes
  // between runs.
  EXPECT_THAT(folder_.Read("log"),
              AllOf(HasSubstr(", section=names, pWord=Paris, flag=8"), HasSubstr(", section=names, pAttrib=0x"),
                    HasSubstr(", strUDName=words.txt, udstyle=2, pRecCodePage=UTF-8")));
}

TEST_F(UserDictionaries, FindsSectionsOnlyByTheirWholeName) {
  HDICT dictionary = Load("");
  const char* long_name = "a-section-name-of-20";
  EXPECT_EQ(ChkCreateUDSection(dictionary, long_name), REC_OK);
  EXPECT_EQ(ChkCreateUDSection(dictionary, long_name), CHK_SECTIONEXISTS_WARN);
  uint32_t index = 7;
  EXPECT_EQ(ChkGetSectionIndex(dictionary, long_name, &index), REC_OK);
  EXPECT_EQ(index, 0u);
  // The shorter name is the first 17 characters of the stored one, so a comparison cut to a fixed
  // length or to a prefix would wrongly match. A missing section is reported by the index
  // 0xFFFFFFFF while the result stays REC_OK, so callers must test the index.
  EXPECT_EQ(ChkGetSectionIndex(dictionary, "a-section-name-of", &index), REC_OK);
  EXPECT_EQ(index, 0xFFFFFFFFu);
  WCHAR* content = nullptr;
  uint32_t attributes = 0;
  ASSERT_EQ(ChkAddUDWord(dictionary, long_name, u"x", 0), REC_OK);
  ASSERT_EQ(ChkAddUDWord(dictionary, long_name, u"y", 0), REC_OK);
  // The call allocates the text, with the words joined by line feeds and none at the end, and the
  // caller frees it with D_RmFree.
  ASSERT_EQ(ChkGetSectionContent(dictionary, long_name, &content, &attributes), REC_OK);
  EXPECT_EQ(std::u16string(content), u"x\ny");
  EXPECT_EQ(attributes, 2u);
  D_RmFree(content);
  // The first section is the default one, however long its name.
  int distance = 5;
  EXPECT_EQ(ChkWordDirectUD(dictionary, nullptr, u"y", &distance), REC_OK);
  EXPECT_EQ(distance, 0);
  // An empty section name means the first section just as a null one does: z is then found under
  // the long name and no new section is needed.
  ASSERT_EQ(ChkAddUDWord(dictionary, "", u"z", 0), REC_OK);
  EXPECT_EQ(ChkWordDirectUD(dictionary, long_name, u"z", &distance), REC_OK);
}

TEST_F(UserDictionaries, MakeANewSectionCaseSensitiveWhenItsFirstWordCarriesTheCaseMark) {
  // A plain word found gives 4; in a case-sensitive section the other case falls through to the rule that accepts
  // every word, which gives 3.
  for (const auto& [first_flags, verdict_in_other_case] :
       {std::pair(0u, 4), {kEntryCaseMark, 3}, {kEntryAcceptAll, 3}}) {
    HDICT dictionary = Load("");
    ASSERT_EQ(ChkAddUDWord(dictionary, "names", u"Anything", first_flags), REC_OK);
    ASSERT_EQ(ChkAddUDWord(dictionary, "names", u"*", kEntryAcceptAll), REC_OK);
    ASSERT_EQ(ChkAddUDWord(dictionary, "names", u"Velmora", 0), REC_OK);
    // The cast is not checked at run time. It holds here because Load returns user dictionaries,
    // and it gives access to CheckInSection, which reports the verdict 3 or 4 that the test has to
    // tell apart.
    auto& user = static_cast<ChkUserDict&>(*ChkDict::From(dictionary));
    int verdict = 0;
    ASSERT_EQ(user.CheckInSection("names", u"velmora", &verdict), REC_OK);
    EXPECT_EQ(verdict, verdict_in_other_case) << first_flags;
    ASSERT_EQ(ChkAddUDWord(dictionary, "names", u"Other", kEntryCaseMark), REC_OK);
    ASSERT_EQ(user.CheckInSection("names", u"velmora", &verdict), REC_OK);
    EXPECT_EQ(verdict, verdict_in_other_case) << "an existing section keeps its case rule";
  }
}

TEST_F(UserDictionaries, CountsReferencesAndFindsEquivalents) {
  const std::string path = folder_.Write("same.txt", "alpha\r\nbeta\r\n");
  // Loading one path twice gives two separate dictionaries. They are equivalent by content, and
  // the one loaded first is returned, until gamma makes the second differ and become its own
  // equivalent.
  HDICT first = Load(path), second = Load(path);
  HDICT equivalent = nullptr;
  ASSERT_EQ(ChkGetEquivalentUD(second, &equivalent), REC_OK);
  EXPECT_EQ(equivalent, first);
  ASSERT_EQ(ChkAddUDWord(second, nullptr, u"gamma", 0), REC_OK);
  ASSERT_EQ(ChkGetEquivalentUD(second, &equivalent), REC_OK);
  EXPECT_EQ(equivalent, second);
  ASSERT_EQ(ChkIncUserDictRefCounter(first), REC_OK);
  // The decrement sets the pointer it is given to null, so it gets a copy and first keeps the old
  // value for the last check. One increment and one decrement are enough to release the
  // dictionary, so the load itself does not count as a reference, and the old handle is then
  // refused.
  HDICT held = first;
  ASSERT_EQ(ChkDecUserDictRefCounter(&held), REC_OK);
  EXPECT_EQ(held, nullptr);
  DICTDESC description{};
  EXPECT_EQ(ChkGetDictDesc(first, &description), CHK_HANDLE_ERR);
}

}  // namespace
}  // namespace velmora

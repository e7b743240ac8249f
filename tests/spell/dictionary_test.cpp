// Dictionary objects and check handles on their own: 8-bit spellers, registration and attaching.
#include <velmora/code_pages.h>

#include <gmock/gmock.h>

#include <cstring>

#include "spell/dictionary.h"
#include "spell/registry.h"
#include "spell/spell.h"
#include "spell/user/user_dictionary.h"
#include "support/log.h"
#include "support/text.h"
#include "tests/support/library.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

// An 8-bit speller that knows no word and offers many suggestions: "wordN" for N from 0.
class ManySuggestions final : public ChkSpellerDict {
 public:
  // Installs callbacks that capture nothing and ignore their context argument, which is why the
  // counters they work on are static. Each new object overwrites the number offered, so only one
  // speller can be in use at a time.
  explicit ManySuggestions(int offered, int32_t language = LANG_ENG) {
    offered_ = offered;
    language_ = language;
    kind_ = kDictLanguage;
    speller_ = this;
    is_good_word_ = [](void*, const void*, int32_t* found, void*) { return *found = 0, 0; };
    // Restarts the numbering, so every new search begins again at word0 whatever an earlier one
    // left behind.
    sugg_first_ = [](void*, void* word, int32_t* more, void*) { return next_ = 0, Next(word, more); };
    sugg_next_ = [](void*, void* word, int32_t* more, void*) { return Next(word, more); };
    ChrFindCodePage("Windows ANSI", &code_page_);
  }
  // speller_ points at this very object, so it is cleared before the base class destructor runs.
  ~ManySuggestions() override { speller_ = nullptr; }

 private:
  // *more says whether the word written by this same call counts, not whether another follows.
  // With 5 offered, word0 to word4 come with 1, and the sixth call writes word5 with 0.
  static int Next(void* word, int32_t* more) {
    *more = next_ < offered_;
    std::snprintf(static_cast<char*>(word), kSpellerWordBytes, "word%d", next_++);
    return 0;
  }
  static inline int offered_ = 0, next_ = 0;
};

TEST(Dictionaries, CollectAtMostTheSuggestionsThatTheirListHolds) {
  const test::StartedLibrary library(INIT_CHARACTERS);
  for (const int offered : {5, 2000}) {
    ManySuggestions speller(offered);
    ChkWordState state;
    char16_t suggestion[64];
    ASSERT_EQ(speller.SuggestFirst(u"word7", suggestion, 64, state), REC_OK);
    // With 5 on offer the list ends at word4, so word7 can only be expected from the longer one.
    // There it is the eighth word the speller gives, so the suggestions must be gathered and
    // ranked before the first is returned.
    if (offered > 7) {
      EXPECT_EQ(std::u16string(suggestion), u"word7");  // the likest comes first
    }
    // Starts at 1 for the suggestion that SuggestFirst has already handed out.
    int count = 1;
    while (speller.SuggestNext(suggestion, 64, state) == REC_OK) ++count;
    EXPECT_EQ(count, std::min(offered, int{kMaxSuggestions})) << offered;
    state.FreeSuggestions();
  }
}

// An unrecognised character rejects an 8-bit word wherever it stands, even behind one that the code page lacks and in
// a dictionary that could not judge the word otherwise.
TEST(Dictionaries, RejectAnEightBitWordWithAnUnrecognisedCharacterAnywhere) {
  const test::StartedLibrary library(INIT_CHARACTERS);
  // This speller finds no word, yet "ab" stays unjudged, so the rejections in the other rows come
  // from U+FFFD and not from the speller's answer.
  ManySuggestions speller(0, LANG_NO);
  ChkWordState state;
  for (const auto& [word, wanted] : {std::pair(u"a\u0100\uFFFD", kVerdictRejected),
                                     {u"\uFFFDa", kVerdictRejected},
                                     {u"a\u0100", kVerdictUnjudged},
                                     {u"ab", kVerdictUnjudged}}) {
    int verdict = -1;
    EXPECT_EQ(speller.CheckWord(word, &verdict, state), REC_OK);
    EXPECT_EQ(verdict, wanted) << ToUtf8(word);
  }
}

TEST(Dictionaries, RankSuggestionsByLikeness) {
  // Both candidates agree with "house" in four positions, so the score has to weigh more than
  // positional matches to put "horse" ahead.
  EXPECT_GT(SuggestionScore("house", "horse"), SuggestionScore("house", "mouse2"));
  EXPECT_EQ(PositionalMatches("abc", "abd"), 2);
  // The language fills the low byte: 7 gives 0xCA07, and language 0 in the next line leaves that
  // byte zero.
  EXPECT_EQ(DictionaryId(7, kDictExtension, "DMD Medical"), 0xCA07u);
  EXPECT_EQ(DictionaryId(0, kDictLanguage, "Inso English"), 0x8500u);
  EXPECT_EQ(DictionaryId(-2, kDictIndependent, "Finance"), 0xFFFFFFFEu);  // a negative language fills all bits
}

// The library is a member, so it starts before SetUp opens the speller and stops only after
// TearDown has closed it.
class CheckHandles : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(SpellInit(), REC_OK); }
  void TearDown() override { SpellQuit(); }
  const test::StartedLibrary library_{INIT_CHARACTERS};
};

TEST_F(CheckHandles, RefuseDictionariesThatAreNotRegistered) {
  ChkUserDict stray;
  HDICT handle = stray.Handle();
  // Starts as a non-null value so that the null check below proves a failed attach clears the
  // handle.
  HCHK check = reinterpret_cast<HCHK>(1);
  EXPECT_EQ(ChkAttachDicts(&handle, 1, &check), CHK_NOTFOUND_ERR);
  EXPECT_EQ(check, nullptr);
  // Attaching no dictionaries is no error: it gives a usable, empty handle, which the refused add
  // below must leave empty.
  ASSERT_EQ(ChkAttachDicts(nullptr, 0, &check), REC_OK);
  EXPECT_EQ(ChkAddDict(check, handle), CHK_NOTFOUND_ERR);
  EXPECT_EQ(ChkIsEmptyDictSet(check), 1);
  EXPECT_EQ(ChkConcatDictSet(check, nullptr, nullptr), CHK_NOMEMORY_ERR);
  EXPECT_EQ(ChkConcatDictSet(nullptr, check, nullptr), CHK_NOMEMORY_ERR);
  EXPECT_EQ(ChkRemoveAllVertDicts(check), CHK_NOMORE_WARN);
  ChkFreeCheckHandle(check);
}

// Log readers find each enumeration step under the argument line that the system has always written.
TEST_F(CheckHandles, TraceTheExtensionEnumerationInItsOwnWords) {
  const test::TempFolder folder;
  ASSERT_TRUE(SetLogFile(folder.Path("log")));
  DICTDESC description{};
  uint32_t id = 0;
  ChkGetNextLangExtDict(&description, &id);
  SetLogFile("");
  // Only the argument line counts, so the result of the call is ignored. The star is escaped
  // because the log holds a literal "*p".
  EXPECT_THAT(folder.Read("log"), testing::ContainsRegex("lpDict=[^,]*, pID=\\*p"));
}

TEST_F(CheckHandles, LeaveNoSlotForADictionaryThatCannotOpen) {
  auto* broken = new ChkLangDict();
  // Registering a name that cannot be opened succeeds; the failure appears only when the
  // dictionary is added to a handle.
  broken->Register(LANG_ENG, kDictLanguage, "no such dictionary");
  ASSERT_EQ(Registry::Get()->Add(broken), REC_OK);
  HCHK check = nullptr;
  ASSERT_EQ(ChkAttachDicts(nullptr, 0, &check), REC_OK);
  EXPECT_EQ(ChkAddDict(check, broken->Handle()), CHK_NODICTIONARY_ERR);
  EXPECT_EQ(ChkIsEmptyDictSet(check), 1);
  EXPECT_EQ(ChkAddDict(check, broken->Handle()), CHK_NODICTIONARY_ERR);  // a second attach is no success either
  int verdict = 0;
  EXPECT_EQ(ChkLangWord(check, LANG_ENG, u"house", &verdict, nullptr), REC_OK);
  // Nothing was attached, so no dictionary could be asked, and the verdict is the same 2 that a
  // set without active dictionaries gives in the next test.
  EXPECT_EQ(verdict, 2);
  ChkFreeCheckHandle(check);
}

TEST_F(CheckHandles, MarkOnlyUserAndUnsharedExtensionDictionariesActive) {
  HDICT user = nullptr;
  ASSERT_EQ(ChkLoadUserDict("", &user, nullptr), REC_OK);
  ASSERT_EQ(ChkAddUDWord(user, nullptr, u"Velmora", 0), REC_OK);
  LANG_ENA english{};
  english[LANG_ENG] = 1;
  HCHK check = nullptr;
  ASSERT_EQ(ChkAddEnabledLangDicts(english, &check), REC_OK);
  ASSERT_EQ(ChkAddDict(check, user), REC_OK);
  // Adding the same dictionary again succeeds but takes no second slot: the count stays at 2,
  // English and the user dictionary.
  ASSERT_EQ(ChkAddDict(check, user), REC_OK);
  size_t count = 0;
  HDICT first = nullptr;
  ASSERT_EQ(ChkGetFirstDict(check, &first, &count), REC_OK);
  EXPECT_EQ(count, 2u);
  int verdict = 0;
  // A check in no language asks the active dictionaries only: the user dictionary.
  EXPECT_EQ(ChkLangWord(check, LANG_NO, u"house", &verdict, nullptr), REC_OK);
  // English is attached and matches this word below, but it is not active, so only the user
  // dictionary answers, and it lacks the word.
  EXPECT_EQ(verdict, 0);
  EXPECT_EQ(ChkLangWord(check, LANG_NO, u"velmora", &verdict, nullptr), REC_OK);
  // The word was stored as "Velmora", so the lower-case form is found too.
  EXPECT_EQ(verdict, 4);
  int languages[LANG_SIZE];
  // The brackets around the word do not keep English from matching.
  EXPECT_EQ(ChkMatchingLangs(check, u"(house)", 1, languages), REC_OK);
  EXPECT_EQ(languages[LANG_ENG], 1);
  HCHK copy = nullptr;
  ASSERT_EQ(ChkAttachDictSet(check, &copy), REC_OK);
  EXPECT_EQ(ChkRemoveDict(copy, user), REC_OK);
  EXPECT_EQ(ChkLangWord(copy, LANG_NO, u"velmora", &verdict, nullptr), REC_OK);
  // With the user dictionary gone from the copy no active one is left to ask, so the verdict is 2
  // and not the 0 of a word that was looked up and missed.
  EXPECT_EQ(verdict, 2);
  ChkFreeCheckHandle(copy);
  ChkFreeCheckHandle(check);
}

TEST(UserDictionaryFiles, WriteEveryByteOfAWordInAMultiByteCodePage) {
  const test::StartedLibrary library(INIT_CHARACTERS);
  const test::TempFolder folder;
  ASSERT_EQ(SpellInit(), REC_OK);
  HDICT dictionary = nullptr;
  ASSERT_EQ(ChkLoadUserDict("", &dictionary, nullptr), REC_OK);
  ASSERT_EQ(ChkAddUDWord(dictionary, nullptr, u"café", 0), REC_OK);
  ASSERT_EQ(ChkSaveUD(dictionary, folder.Path("utf8.txt").c_str(), 1, "UTF-8"), REC_OK);
  // The word has four characters but five bytes in UTF-8, as "é" takes two. A length counted in
  // characters would lose the last byte.
  EXPECT_EQ(folder.Read("utf8.txt"), "café\r\n");
  SpellQuit();
}

}  // namespace
}  // namespace velmora

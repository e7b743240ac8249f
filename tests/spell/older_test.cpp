// The spell objects of the older design.
#include "spell/user/older.h"

#include <gmock/gmock.h>

#include "tests/support/library.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

class OlderObjects : public testing::Test {
 protected:
  const test::StartedLibrary library_{INIT_CHARACTERS};
  const test::TempFolder folder_;
};

TEST_F(OlderObjects, KeepFoldedWordsSortedInAFile) {
  CSpellUser words;
  // The length counts the brackets, but the word is stored without them and in small letters, so
  // it is found below as "zebra" with length 5.
  EXPECT_EQ(words.AddWord(u"(Zebra)", 7), REC_OK);
  EXPECT_EQ(words.AddWord(u"apple", 5), REC_OK);
  // This folds to the entry already there, so it counts as a duplicate. A word of punctuation
  // alone has nothing left to store.
  EXPECT_EQ(words.AddWord(u"APPLE", 5), CHK_EXISTS_ERR);
  EXPECT_EQ(words.AddWord(u"...", 3), CHK_EMPTYWORD_ERR);
  EXPECT_TRUE(words.FindWord(u"zebra", 5));
  const std::string path = folder_.Path("words.usr");
  ASSERT_EQ(words.Save(path), REC_OK);
  CSpellUser loaded;
  ASSERT_EQ(loaded.Open(path), REC_OK);
  char16_t word[16];
  size_t length = 0;
  // The buffer size is passed in bytes, 32 for 16 characters, while the length comes back in
  // characters. Words come in sorted order, so apple precedes zebra although it was added later.
  ASSERT_EQ(loaded.FirstWord(word, &length, sizeof word), REC_OK);
  EXPECT_EQ(std::u16string(word, length), u"apple");
  ASSERT_EQ(loaded.NextWord(word, &length, sizeof word), REC_OK);
  EXPECT_EQ(std::u16string(word, length), u"zebra");
  EXPECT_EQ(loaded.NextWord(word, &length, sizeof word), CHK_NOMORE_WARN);
  EXPECT_EQ(loaded.DeleteWord(u"Apple", 5), REC_OK);
  // Deleting a word that is already gone gives the same code as adding an empty one.
  EXPECT_EQ(loaded.DeleteWord(u"Apple", 5), CHK_EMPTYWORD_ERR);
}

TEST_F(OlderObjects, WriteTheOldestHeaderAndReadItBack) {
  CUserDict5 dictionary;
  ASSERT_EQ(dictionary.Load(""), REC_OK);
  dictionary.AddWord("names", u"Ada", 0);
  const std::string path = folder_.Path("old.ud");
  ASSERT_EQ(dictionary.Save(path), REC_OK);
  // The 36 characters are 34 of text and then \n\r, in that order.
  EXPECT_EQ(folder_.Read("old.ud").substr(0, 36), std::string("Tolvarine internal user dictionary\n\r", 36));
  EXPECT_EQ(CUserDict5::FileTest(path), REC_OK);
  CUserDict5 loaded;
  ASSERT_EQ(loaded.Load(path), REC_OK);
  int verdict = 0;
  EXPECT_EQ(loaded.Sections().CheckInSection("names", u"ada", &verdict), REC_OK);
  EXPECT_EQ(verdict, 4);
  // Removing the last word also removes its section, so the warning here goes with a section count
  // of 0.
  EXPECT_EQ(loaded.DeleteWord("names", u"Ada", 0), CHK_NOMORE_WARN);
  EXPECT_EQ(loaded.Sections().SectionCount(), 0u);
  EXPECT_EQ(CUserDict5::FileTest(folder_.Write("binary.ud", std::string("\x01\x02\x03\x04", 4))), CHK_FORMAT_ERR);
}

TEST_F(OlderObjects, RankSuggestionsAndDescribeLetterRuns) {
  CSpellCheck check;
  check.SetReference("co-op");
  EXPECT_THAT(check.HyphenPositions(), testing::ElementsAre(2));
  check.AddSuggestion("coop");
  check.AddSuggestion("co-op");
  // A positive result means the second suggestion ranks higher: "co-op" equals the reference,
  // while "coop" lacks its hyphen.
  EXPECT_GT(check.CompareSuggestions(0, 1), 0);
  check.SwapSuggestions(0, 1);
  EXPECT_STREQ(check.Suggestions()[0].text, "co-op");
  // The call returns the bare word and keeps what it cut, so Leading and Trailing must be read
  // after it.
  EXPECT_EQ(check.CutPunctuation(u"(word),"), u"word");
  EXPECT_EQ(check.Leading(), u"(");
  EXPECT_EQ(check.Trailing(), u"),");
  std::vector<LETTER> letters(3);
  letters[0].code = u'A';
  letters[1].code = 0xAD;
  letters[2].code = u'b';
  // 0xAD is the soft hyphen, which the run's text leaves out.
  EXPECT_EQ(CSpellCheck::RunText(letters), u"Ab");
  EXPECT_EQ(CSpellCheck::RunShape(letters), 0x04 | 0x80);
}

}  // namespace
}  // namespace velmora

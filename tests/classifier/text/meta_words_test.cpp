/*
 * Runs the meta-word pass over hand-built text results and checks the tokens it appends, such as
 * #fax# or #date#. Each text is cut into words first, since the pass scans nothing without them;
 * the new tokens then follow the old words in the same list. Further tests cover how patterns are
 * lowered, compared and written as XML, how a pattern that cannot be used is given up, and how
 * threads share one database.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "classifier/text/meta_words.h"
#include "support/text.h"
#include "tests/classifier/text/folder_project.h"

namespace velmora {
namespace {

using DC::MetaWord;
using DC::MetaWordsDB;
using DC::TextResult;

// A given text as the text processor hands it over: normalised, with its words cut at blanks.
TextResult ResultOf(std::u16string_view text, LANGUAGES language = LANG_ENG) {
  TextResult result;
  result.text = text;
  result.language = language;
  for (size_t start = 0; start < text.size();) {
    // For the last word find() returns npos, which min() clamps to the text length. The start then
    // becomes size + 1 and ends the loop.
    const size_t end = std::min(text.find(u' ', start), text.size());
    // Two blanks in a row give an empty piece, which is skipped. The stored position is the word's
    // index in the whole text.
    if (end > start)
      result.words.push_back(
          {std::u16string(text.substr(start, end - start)), language, DC::kNoBox, static_cast<int>(start)});
    start = end + 1;
  }
  return result;
}

// Returns only what the pass added: it appends to the list, so skipping the number of words
// counted beforehand leaves the tokens. The count must not exceed the list's length.
std::vector<std::u16string> TokensOf(const TextResult& result, size_t words_before) {
  std::vector<std::u16string> tokens;
  auto word = result.words.begin();
  std::advance(word, words_before);
  for (; word != result.words.end(); ++word) tokens.push_back(word->word);
  return tokens;
}

// The caller owns the database. With no project behind it, the tests see the built-in patterns.
std::unique_ptr<MetaWordsDB> Defaults() {
  return std::unique_ptr<MetaWordsDB>(MetaWordsDB::CreateDefaultDB(nullptr, ""));
}

TEST(MetaWords, DefaultPatternsAddTheirTokens) {
  const auto db = Defaults();
  // The cases also show what is not added: "march 5 2021" gives one date and no token for 5 or
  // 2021, while the single word "12,5" gives two number tokens.
  const struct {
    std::u16string_view text;
    std::vector<std::u16string> tokens;
  } cases[] = {
      {u"see facsimile now", {u"#fax#"}},
      {u"faxes", {u"#fax#"}},
      {u"call march 5 2021 please", {u"#date#"}},
      {u"12,5", {u"#num#", u"#num#"}},
      {u"mail a@b.com today", {u"#email#"}},
      {u"tel 0049 (89) 12345", {u"#tel#", u"#telfaxnum#"}},
      {u"nothing here", {}},
  };
  for (const auto& c : cases) {
    TextResult result = ResultOf(c.text);
    // Counted before the pass, because ProcessMetaWords() extends this same list.
    const size_t words = result.words.size();
    ASSERT_TRUE(db->ProcessMetaWords(result, nullptr)) << ToUtf8(c.text);
    EXPECT_EQ(TokensOf(result, words), c.tokens) << ToUtf8(c.text);
  }
}

TEST(MetaWords, TokensFollowTheTextWithTheirPlaces) {
  const auto db = Defaults();
  TextResult result = ResultOf(u"see facsimile now");
  ASSERT_TRUE(db->ProcessMetaWords(result, nullptr));
  EXPECT_EQ(result.text, u"see facsimile now #fax#");
  ASSERT_EQ(result.words.size(), 4u);
  // The text has 17 characters, a blank is added at index 17, and the token starts at 18.
  // Positions thus stay valid for the extended text.
  EXPECT_EQ(result.words.back().firstChar, 18);
  // A left edge of -1 means that the word has no box; a token made from plain text has none to
  // take.
  EXPECT_EQ(result.words.back().rect.left, -1);
  EXPECT_TRUE(result.chars.empty());

  // Without words nothing is scanned; Italian, without meta words of its own, uses English's.
  TextResult no_words;
  no_words.text = u"fax";
  ASSERT_TRUE(db->ProcessMetaWords(no_words, nullptr));
  EXPECT_EQ(no_words.text, u"fax");
  TextResult italian = ResultOf(u"fax", LANG_ITA);
  ASSERT_TRUE(db->ProcessMetaWords(italian, nullptr));
  EXPECT_EQ(italian.words.back().word, u"#fax#");
  EXPECT_EQ(italian.words.back().language, LANG_ITA);

  // Without meta words for the language or for English the pass fails and changes nothing.
  MetaWordsDB empty(nullptr, {}, "metawords_", "");
  TextResult untouched = ResultOf(u"fax");
  EXPECT_FALSE(empty.ProcessMetaWords(untouched, nullptr));
  EXPECT_EQ(untouched.words.size(), 1u);
}

TEST(MetaWords, PatternsAreLoweredButEscapesKeepTheirCase) {
  // Lowering \S or \D would turn the class into its opposite. In \\T the first backslash escapes
  // the second, so T is a plain letter and is lowered.
  EXPECT_EQ(DC::LowerPattern(u"\\S+@FAX\\D\\\\T", LANG_ENG), u"\\S+@fax\\D\\\\t");
  EXPECT_EQ(DC::LowerPattern(u"TITLE", LANG_TUR), u"t\u0131tle");

  test::FolderProject project;
  MetaWordsDB db(&project, {}, "metawords_", project.Folder());
  // Both entries become the same after lowering, and both are kept: duplicates are not merged.
  ASSERT_TRUE(db.SetData(LANG_ENG, {{u"Fax", u"f"}, {u"FAX", u"f"}}));
  std::u16string xml;
  ASSERT_TRUE(db.ConvertDataToXml(*db.GetData(LANG_ENG), xml));
  EXPECT_EQ(xml,
            u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<MetaWords>\n<MetaWord pattern=\"fax\" value=\"f\"/>\n"
            u"<MetaWord pattern=\"fax\" value=\"f\"/>\n</MetaWords>\n");
  // Setting the same list again leaves the language unmarked.
  ASSERT_TRUE(db.SaveChanged());
  ASSERT_TRUE(db.SetData(LANG_ENG, {{u"FAX", u"f"}, {u"fax", u"f"}}));
  // The list is compared after lowering, so a different spelling of the same patterns does not
  // count as a change.
  EXPECT_FALSE(db.IsModified(LANG_ENG));
}

TEST(MetaWords, XmlReadsBackTheDefaults) {
  const auto db = Defaults();
  std::u16string xml;
  ASSERT_TRUE(db->ConvertDataToXml(*db->GetData(LANG_GER), xml));
  std::vector<MetaWord> read;
  ASSERT_TRUE(db->ConvertXmlToData(xml, read));
  EXPECT_EQ(read, *db->GetData(LANG_GER));
  ASSERT_EQ(read.size(), 7u);
  EXPECT_EQ(read[2].pattern, u"\\S+@\\S+\\.([a-z]{2,})");

  // An empty text and an empty root both succeed with an empty list, and both clear what the
  // vector held from the call before.
  ASSERT_TRUE(db->ConvertXmlToData(u"", read));
  EXPECT_TRUE(read.empty());
  ASSERT_TRUE(db->ConvertXmlToData(u"<MetaWords></MetaWords>", read));
  EXPECT_TRUE(read.empty());
  // The enclosing root element is not required, and a missing value attribute reads as an empty
  // string.
  ASSERT_TRUE(db->ConvertXmlToData(u"<MetaWord pattern=\"x\"/>", read));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].value, u"");
  // Text that breaks off inside an attribute is refused.
  EXPECT_FALSE(db->ConvertXmlToData(u"<MetaWords><MetaWord pattern=\"x", read));
}

TEST(MetaWords, ABrokenPatternIsTriedFourTimesThenReported) {
  test::FolderProject project;
  MetaWordsDB db(&project, {}, "metawords_", project.Folder());
  // The unclosed parenthesis makes the first pattern an invalid regular expression. The valid one
  // after it must still give its token.
  ASSERT_TRUE(db.SetData(LANG_ENG, {{u"(open", u"bad"}, {u"ok", u"good"}}));
  TextResult result = ResultOf(u"a b c d e f ok");
  ASSERT_TRUE(db.ProcessMetaWords(result, nullptr));
  EXPECT_EQ(result.words.back().word, u"#good#");
  const MetaWord& broken = db.GetData(LANG_ENG)->front();
  // The text has seven words, yet the count stops at 4; from then on IsUsable() is false.
  EXPECT_EQ(broken.failures.load(), 4u);
  EXPECT_FALSE(broken.IsUsable());

  db.CheckMetaWordProblems(project);
  db.CheckMetaWordProblems(project);
  // Asserted, not just expected, because the next lines index the second entry.
  ASSERT_EQ(project.log.size(), 2u);
  EXPECT_EQ(project.log[1].first, DC::ProjectFiles::kMetaWordProblem);
  EXPECT_EQ(project.log[1].second, u"(open");
}

// Sixteen threads run the pass on one database, each with its own results. They count successes in
// an atomic, and the main thread compares the sum after joining them.
TEST(MetaWords, ThreadsShareOneDatabase) {
  const auto db = Defaults();
  std::vector<std::thread> threads;
  std::atomic<int> right{0};
  for (int t = 0; t < 16; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20; ++i) {
        TextResult result = ResultOf(u"fax 12 a@b.com march 5 2021");
        // The text has six words, so the tokens start after the sixth.
        if (db->ProcessMetaWords(result, nullptr) &&
            TokensOf(result, 6) == std::vector<std::u16string>{u"#fax#", u"#num#", u"#email#", u"#date#"})
          ++right;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Each of the 320 runs must give the same four tokens in the same order.
  EXPECT_EQ(right, 16 * 20);
}

}  // namespace
}  // namespace velmora

/*
 * Exercises the stop-word database: built-in lists, lists loaded from project files, look-up,
 * change marks, saving and the XML form. A list is lowered and sorted when it is set or loaded,
 * and a language is marked as changed only if the result differs from what it held. Saving clears
 * the mark, and a failed write leaves it. Two tests use Python as a second reader, so that the
 * file format is not checked against this library's own code alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <sstream>

#include "classifier/text/stop_words.h"
#include "support/paths.h"
#include "support/text.h"
#include "tests/classifier/text/folder_project.h"
#include "tests/support/library.h"
#include "tests/support/program.h"

namespace velmora {
namespace {

using DC::StopWords;
using DC::StopWordsDB;

// The database is given the project's address, so the project has to outlive it; the tests declare
// it first.
std::unique_ptr<StopWordsDB> DatabaseOf(test::FolderProject& project) {
  return std::unique_ptr<StopWordsDB>(StopWordsDB::CreateDefaultDB(&project, project.Folder()));
}

TEST(StopWords, BuiltInListsAreWrittenWholeAndSorted) {
  const test::StartedLibrary library;
  test::FolderProject project;
  const auto db = DatabaseOf(project);
  const LANGUAGES languages[] = {LANG_ENG, LANG_GER, LANG_FRE, LANG_SPA, LANG_HUN};
  for (const LANGUAGES language : languages) {
    // A built-in list is not marked as changed, yet Save() writes it when asked by name.
    EXPECT_FALSE(db->IsModified(language));
    ASSERT_TRUE(db->Save(language));
  }
  // An independent XML reader counts the words of each file and checks their order.
  EXPECT_EQ(
      test::StopWordCountsByPython(project.Folder(), {"stopwords_eng.lst", "stopwords_deu.lst", "stopwords_fra.lst",
                                                      "stopwords_spa.lst", "stopwords_hun.lst"}),
      "174 True\n231 True\n164 True\n308 True\n198 True\n");
}

// Look-up neither lowers the word nor falls back to another language, so callers have to pass
// lowered words. A language without a list, such as Italian here, simply has no stop words.
TEST(StopWords, LookUpIsExactAndPerLanguage) {
  test::FolderProject project;
  const auto db = DatabaseOf(project);
  EXPECT_TRUE(db->IsStopWord(LANG_ENG, u"the"));
  EXPECT_TRUE(db->IsStopWord(LANG_ENG, u"don't"));
  EXPECT_FALSE(db->IsStopWord(LANG_ENG, u"The"));
  EXPECT_FALSE(db->IsStopWord(LANG_GER, u"the"));
  EXPECT_TRUE(db->IsStopWord(LANG_GER, u"\u00FCber"));
  EXPECT_FALSE(db->IsStopWord(LANG_ITA, u"il"));

  // Hungarian holds "majd" twice, and keeps it twice.
  StopWords hungarian;
  ASSERT_TRUE(db->CopyData(LANG_HUN, hungarian));
  // Duplicates therefore count in the size of a list; sorting does not drop them.
  EXPECT_EQ(std::count(hungarian.begin(), hungarian.end(), u"majd"), 2);
  // Words beyond basic Latin sort after it.
  StopWords german;
  ASSERT_TRUE(db->CopyData(LANG_GER, german));
  EXPECT_EQ(german.back(), u"\u00FCber");
}

TEST(StopWords, ListsAreLoweredSortedAndMarkedOnlyWhenChanged) {
  test::FolderProject project;
  const auto db = DatabaseOf(project);
  // Given out of order and in mixed case, so that both the lowering and the sorting show in the
  // stored list.
  ASSERT_TRUE(db->SetData(LANG_ITA, {u"Zwei", u"ALPHA", u"beta"}));
  EXPECT_EQ(*db->GetData(LANG_ITA), (StopWords{u"alpha", u"beta", u"zwei"}));
  EXPECT_TRUE(db->IsModified(LANG_ITA));
  ASSERT_TRUE(db->SaveChanged());
  EXPECT_FALSE(db->IsModified(LANG_ITA));
  // The same words in another order: the comparison takes place after sorting, so nothing has
  // changed and no mark is set.
  ASSERT_TRUE(db->SetData(LANG_ITA, {u"beta", u"zwei", u"alpha"}));
  EXPECT_FALSE(db->IsModified(LANG_ITA));

  // Clearing restores a built-in list, and does nothing for a language without one.
  ASSERT_TRUE(db->SetData(LANG_ENG, {u"only"}));
  ASSERT_TRUE(db->ResetToDefault(LANG_ENG));
  EXPECT_EQ(db->GetData(LANG_ENG)->size(), 174u);
  EXPECT_FALSE(db->ResetToDefault(LANG_ITA));
  // The refused reset leaves the three words set above in place.
  EXPECT_EQ(db->GetData(LANG_ITA)->size(), 3u);
}

TEST(StopWords, XmlReadsBackWhatWasWritten) {
  StopWordsDB db(nullptr, {}, "stopwords_", "");
  // Covers an empty word, the characters XML reserves, and a tab, which an XML reader may turn
  // into a blank if it stands raw in an attribute. The conversion itself does not sort: "<x>"
  // would otherwise come before "a&b".
  const StopWords words = {u"", u"a&b", u"<x>", u"quote\"d", u"tab\there", u"\u0151"};
  std::u16string xml;
  ASSERT_TRUE(db.ConvertDataToXml(words, xml));
  StopWords read;
  ASSERT_TRUE(db.ConvertXmlToData(xml, read));
  EXPECT_EQ(read, words);

  std::u16string empty;
  ASSERT_TRUE(db.ConvertDataToXml({}, empty));
  // An empty list still writes the declaration and the root element.
  EXPECT_EQ(empty, u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<StopWords>\n</StopWords>\n");

  // Elements other than StopWord are passed over, whatever the root is called. Of two value
  // attributes the last one counts, and a missing one gives an empty word. After an error the
  // words read up to that point stay in the output, so callers must check the result before they
  // use the list.
  const struct {
    std::u16string_view xml;
    bool ok;
    StopWords words;
  } cases[] = {
      {u"", true, {}},
      {u"  \n ", true, {}},
      {u"<Other/>", true, {}},
      {u"<StopWord value=\"a\" value=\"b\"/><StopWord/>", true, {u"b", u""}},
      {u"<X><StopWord value=\"&amp;&#252;\"/></X>", true, {u"&\u00FC"}},
      // Hosts may name characters by their HTML entities.
      {u"<StopWord value=\"&euro;&nbsp;&alpha;\"/>", true, {u"\u20AC\u00A0\u03B1"}},
      // A name the reader does not know, such as a Latin letter's, refuses the list rather than keep an empty word.
      {u"<StopWord value=\"a\"/><StopWord value=\"caf&eacute;\"/><StopWord value=\"b\"/>", false, {u"a"}},
      {u"<StopWords><StopWord value=\"a\"/><StopWord value=", false, {u"a"}},
      {u"<StopWords><!-- open", false, {}},
  };
  for (const auto& c : cases) {
    // Starts with a leftover word, since the reader has to clear the list even when it fails or
    // finds nothing.
    StopWords got = {u"stale"};
    EXPECT_EQ(db.ConvertXmlToData(std::u16string(c.xml), got), c.ok) << ToUtf8(c.xml);
    EXPECT_EQ(got, c.words) << ToUtf8(c.xml);
  }
}

TEST(StopWords, ProjectFilesReplaceBuiltInListsAndBadOnesAreSkipped) {
  const test::StartedLibrary library;
  test::FolderProject project;
  // The capital letter shows that loaded lists are lowered too: "Uno" is held as "uno".
  const std::u16string list = u"<StopWords><StopWord value=\"Uno\"/></StopWords>";
  project.WriteText("stopwords_ita.lst", list);
  project.WriteText("stopwords_eng.lst", list);
  project.WriteText("stopwords_it.lst", list);
  project.WriteText("stopwords_xyz.lst", list);
  project.WriteText("stopwords_deu.lst", u"<StopWords><StopWord value=");
  // A directory with a list's name must not be taken for a file; French keeps its 164 built-in
  // words.
  std::filesystem::create_directory(project.folder.Path("stopwords_fra.lst"));

  const auto db = DatabaseOf(project);
  EXPECT_EQ(*db->GetData(LANG_ITA), StopWords{u"uno"});
  EXPECT_EQ(*db->GetData(LANG_ENG), StopWords{u"uno"});
  // The broken file yields to the built-in list as a whole; its readable part is not used.
  EXPECT_EQ(db->GetData(LANG_GER)->size(), 231u);
  EXPECT_EQ(db->GetData(LANG_FRE)->size(), 164u);
  // Loading from a file is no change, so SaveChanged() would have nothing to write for these
  // languages.
  for (const LANGUAGES language : {LANG_ITA, LANG_ENG, LANG_GER}) EXPECT_FALSE(db->IsModified(language));
  // Only the broken German list is reported. The files with the codes "it" and "xyz" and the
  // French directory leave no entry.
  ASSERT_EQ(project.log.size(), 1u);
  EXPECT_EQ(project.log[0].first, DC::ProjectFiles::kDataFileProcess);
  EXPECT_EQ(project.log[0].second, ToUtf16(project.folder.Path("stopwords_deu.lst")));
}

// Writes a stop-word list whose words name characters by entities and numeric references, and prints each word as
// an HTML parser reads it, one a line.
constexpr const char* kEntityListWriter = R"(
import html
words = ["&euro;5", "&#233;t&#xE9;", "&alpha;&beta;&omega;", "&nbsp;&cent;&pound;", "a&amp;b", "&there4;&diams;"]
with open("stopwords_ita.lst", "w", encoding="utf-8") as out:
    out.write("<StopWords>" + "".join(f'<StopWord value="{word}"/>' for word in words) + "</StopWords>")
print("\n".join(html.unescape(word) for word in words))
)";

TEST(StopWords, ListFilesNameCharactersByEntities) {
  const test::StartedLibrary library;
  test::FolderProject project;
  project.folder.Write("writer.py", kEntityListWriter);
  // Run in the project folder, so the list lands where the database looks for it. The output
  // serves as the expected words.
  const test::ProgramResult written = test::RunProgram("python3 writer.py", project.Folder());
  ASSERT_TRUE(written.Succeeded());
  // A set, because the database sorts its list while the script prints the words in its own order.
  // They hold no capitals, so lowering on load changes none of them.
  std::set<std::u16string> expected;
  std::istringstream lines(written.output);
  for (std::string line; std::getline(lines, line);) expected.insert(ToUtf16(line));

  // Created only after the script has run, since project lists are read while the database is
  // being set up.
  const auto db = DatabaseOf(project);
  const StopWords* words = db->GetData(LANG_ITA);
  ASSERT_TRUE(words);
  EXPECT_EQ(std::set<std::u16string>(words->begin(), words->end()), expected);
}

TEST(StopWords, AFailedWriteKeepsTheLanguageMarked) {
  const test::StartedLibrary library;
  test::FolderProject project;
  const auto db = DatabaseOf(project);
  ASSERT_TRUE(db->SetData(LANG_ENG, {u"one"}));
  project.readOnly = true;
  EXPECT_FALSE(db->SaveChanged());
  // The mark survives the failure, so the next SaveChanged() tries this language again without a
  // new SetData().
  EXPECT_TRUE(db->IsModified(LANG_ENG));
  project.readOnly = false;
  EXPECT_TRUE(db->SaveChanged());
  EXPECT_FALSE(db->IsModified(LANG_ENG));
  EXPECT_EQ(project.ReadText("stopwords_eng.lst"),
            u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<StopWords>\n<StopWord value=\"one\"/>\n</StopWords>\n");

  EXPECT_TRUE(db->ArchiveLanguageFile(LANG_ENG));
  // Italian has neither a list nor a file in this project, so archiving, saving and copying all
  // report failure.
  EXPECT_FALSE(db->ArchiveLanguageFile(LANG_ITA));
  EXPECT_FALSE(db->Save(LANG_ITA));
  StopWords none;
  EXPECT_FALSE(db->CopyData(LANG_ITA, none));
}

TEST(StopWords, FileNamesUseTheFolderOrTheLibrarysOwn) {
  const test::StartedLibrary library;
  std::string name;
  // File names use the three-letter code, "deu" for German. A folder is joined as it is when it
  // already ends in a slash or, as in the next check, a backslash.
  EXPECT_STREQ(StopWordsDB(nullptr, {}, "stopwords_", "/p/").GetFileName(LANG_GER, name), "/p/stopwords_deu.lst");
  EXPECT_STREQ(StopWordsDB(nullptr, {}, "stopwords_", "/p\\").GetFileMask(name), "/p\\stopwords_*.lst");
  StopWordsDB own(nullptr, {}, "stopwords_", "");
  EXPECT_EQ(own.GetFileName(LANG_ENG, name), RmGetDllPath() + "stopwords_eng.lst");
  // A name can be formed in the library's own folder, but with neither project nor folder nothing
  // is written there.
  EXPECT_FALSE(own.SaveData(LANG_ENG, {u"x"}));
}

}  // namespace
}  // namespace velmora

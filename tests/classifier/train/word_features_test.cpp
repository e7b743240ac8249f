/*
 * Checks the files that hold word features: the project's word list, the words of a class and the
 * words of a document. Tests fill the objects' public fields, save, clear and load them, or write
 * a file by hand and see whether Load takes it. Class words refer to the list by index, so
 * dropping unused words from the list means renumbering the class words through a map. Damaged
 * files and failed writes must come back as errors.
 */
#include "classifier/train/word_features.h"
#include "classifier/project/project.h"
#include "classifier/project/storage.h"
#include "classifier/train/feature_files.h"
#include "classifier/train/word_tunables.h"
#include "support/file.h"
#include "support/text.h"
#include "tests/support/library.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tunable_scope.h"

#include <gtest/gtest.h>
#include <velmora/errors.h>

#include <filesystem>
#include <string>
#include <vector>

namespace velmora::DC {
namespace {

using test::TunableScope;

// Writes the byte order mark FF FE and then each unit with its low byte first, so that hand-made
// files have the form of the plain files that Save writes.
std::string Utf16File(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

class WordFeatures : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(project_.Create(folder_.Path("scans.dcproj")), REC_OK);
    ASSERT_EQ(project_.CreateClass(u"Bills", &bills_), REC_OK);
    // The project and the class hand out their features as base pointers. A cast to the wrong type
    // gives null, which the assertions below catch before a test uses it.
    list_ = dynamic_cast<DCMasterWords*>(project_.GetProjectFeature(DocClassifier::Bayes));
    words_ = dynamic_cast<DCClassWords*>(bills_->GetClassFeature(DocClassifier::Bayes));
    ASSERT_NE(list_, nullptr);
    ASSERT_NE(words_, nullptr);
  }

  void FillList() {
    // The second value tells whether the word is used and the last is its document count. The
    // entries are in code unit order, as '^' (0x5E) sorts before 'a' (0x61).
    list_->entries = {{u"^due date^", true, 0, 2}, {u"amount", false, 0, 1}, {u"total", true, 0, 3}};
    // The count includes the unused word, so it equals the number of entries.
    list_->wordCount = 3;
  }

  std::string FileStart(const std::string& path) {
    Bytes bytes;
    std::string mapped;
    EXPECT_EQ(project_.GetStorage()->MapPath(path, 2, mapped), REC_OK);
    EXPECT_EQ(ReadWholeFile(mapped, &bytes), REC_OK);
    // The minimum keeps the range inside a file shorter than two bytes.
    return std::string(bytes.begin(), bytes.begin() + std::min<size_t>(2, bytes.size()));
  }

  const test::StartedLibrary library_;
  test::TempFolder folder_;
  DCProject project_;
  DCClass* bills_ = nullptr;
  DCMasterWords* list_ = nullptr;
  DCClassWords* words_ = nullptr;
};

TEST_F(WordFeatures, TheFilesAreNamedAfterTheProjectsDecoration) {
  EXPECT_EQ(list_->GetFileName(), folder_.Path("masterwords.scans.lst2"));
  EXPECT_EQ(words_->GetFileName(), bills_->GetPath() + "/classwords.scans.lst2");
  // The decoration is the project file's name without its extension, and it goes before the
  // feature file's own extension.
  EXPECT_EQ(DecoratedFeatureName("Super.dat", "scans"), "Super.scans.dat");
}

TEST_F(WordFeatures, TheWordListReadsBackZippedOrPlainWithItsPhrases) {
  for (int zipped : {1, 0}) {
    SCOPED_TRACE(zipped);
    TunableScope zip(docclfr_save2zip, zipped);
    FillList();
    ASSERT_EQ(list_->Save(), REC_OK);
    // PK opens a zip archive and FF FE is the byte order mark of plain UTF-16. The file name is
    // the same in both forms, so the first bytes are what tells them apart.
    EXPECT_EQ(FileStart(list_->GetFileName()), zipped ? "PK" : "\xFF\xFE");
    // Without clearing, the checks could pass on the entries that FillList left in memory.
    list_->Clear();
    ASSERT_EQ(list_->Load(), REC_OK);
    ASSERT_EQ(list_->entries.size(), 3u);
    EXPECT_EQ(list_->entries[0].word, u"^due date^");
    EXPECT_EQ(list_->entries[0].documentCount, 2u);
    EXPECT_FALSE(list_->entries[1].used);
    EXPECT_EQ(list_->FindWord(u"total"), 2);
    // A lookup needs the whole word: "total" is in the list, but "totals" gives -1.
    EXPECT_EQ(list_->FindWord(u"totals"), -1);
  }
}

TEST_F(WordFeatures, AWordOfOneMarkClosesItselfWhenTheListIsRead) {
  // A mark normally opens a phrase that runs, spaces included, to the next mark. The lone "^" must
  // count as complete, or the reader would go on looking for its end and lose the line structure.
  ASSERT_EQ(WriteBytesFile(list_->GetFileName(), Utf16File(u"3\n^ 1 1\n^due date^ 2 0\nb 4 1\n")), REC_OK);
  ASSERT_EQ(list_->Load(), REC_OK);
  ASSERT_EQ(list_->entries.size(), 3u);
  EXPECT_EQ(list_->entries[0].word, u"^");
  EXPECT_EQ(list_->entries[0].documentCount, 1u);
  EXPECT_EQ(list_->entries[1].word, u"^due date^");
  EXPECT_EQ(list_->entries[2].documentCount, 4u);
}

TEST_F(WordFeatures, DamagedWordListsAreRefused) {
  const std::u16string damaged[] = {
      u"",                       // no count line
      u"3\nfoo 1 1\nbar 2 0\n",  // fewer words than counted
      u"1\n^due date 1 1\n",     // a phrase that does not close
      u"1\nfoo one 1\n",         // a count that is no number
  };
  for (const std::u16string& text : damaged) {
    SCOPED_TRACE(ToUtf8(text));
    ASSERT_EQ(WriteBytesFile(list_->GetFileName(), Utf16File(text)), REC_OK);
    EXPECT_EQ(list_->Load(), API_FILEFORMAT_ERR);
    // A refused list leaves nothing behind. In the second sample "foo" and "bar" are well formed,
    // yet neither stays in the entries.
    EXPECT_TRUE(list_->entries.empty());
  }
}

TEST_F(WordFeatures, ExportedClassWordsDropTheUnusedWordsAndRenumberTheRest) {
  FillList();
  const std::vector<int> map = MakeWordIndexMap(*list_);
  // Used words get consecutive new indexes and an unused one gets -1: "amount" drops out, so
  // "total" moves from 2 to 1.
  EXPECT_EQ(map, (std::vector<int>{0, -1, 1}));

  words_->documentTotal = 4;
  words_->occurrenceTotal = 9;
  words_->entries.resize(3);
  for (uint32_t i = 0; i < 3; ++i) {
    words_->entries[i].wordIndex = i;
    words_->entries[i].occurrences = 3;
    words_->entries[i].documents = 2;
    words_->entries[i].weight = 0.5;
  }
  const std::string remapped = folder_.Path("remapped.lst2");
  ASSERT_EQ(words_->Remap(remapped, map), REC_OK);
  std::string bytes;
  ASSERT_EQ(ReadWholeFile(remapped, &bytes), REC_OK);
  // The entry for "amount" is gone and old index 2 is written as 1. The totals 4 and 9 in the
  // first line stay as they were; they are not recounted from the remaining entries. Weights have
  // six decimals.
  EXPECT_EQ(bytes, Utf16File(u"4 9\n0 3 2 0 0.500000\n1 3 2 0 0.500000\n"));

  // A write that fails is told, not passed over.
  EXPECT_TRUE(Failed(words_->Remap(folder_.Path("no such folder/remapped.lst2"), map)));

  // An index that the word list does not hold is an error, not a read beyond the map.
  words_->entries[2].wordIndex = 7;
  // The map has three places, so index 7 has no new number to take.
  EXPECT_EQ(words_->Remap(remapped, map), API_FILEFORMAT_ERR);
}

TEST_F(WordFeatures, ClassWordsReadBackWithTheirLoadDefaults) {
  words_->documentTotal = 2;
  words_->occurrenceTotal = 5;
  // The field before the two flags is the word index 4; the entry opens with occurrences,
  // documents and weight.
  words_->entries = {ClassWordEntry{5, 2, 1.25, 2.0, 1.0, nullptr, 4, true, false}};
  ASSERT_EQ(words_->Save(), REC_OK);
  words_->entries.clear();
  ASSERT_EQ(words_->Load(), REC_OK);
  ASSERT_EQ(words_->entries.size(), 1u);
  const ClassWordEntry& entry = words_->entries[0];
  EXPECT_EQ(entry.wordIndex, 4u);
  EXPECT_TRUE(entry.selected);
  EXPECT_DOUBLE_EQ(entry.weight, 1.25);
  // A saved line holds five values, fewer than an entry has fields, so Load must fill the others
  // itself, as with kNoKeyPhrase here.
  EXPECT_EQ(entry.keyPhraseWeight, kNoKeyPhrase);
  EXPECT_EQ(entry.entryWeight, 5.0);
  EXPECT_TRUE(entry.common);
  EXPECT_EQ(words_->documentTotal, 2u);
}

TEST_F(WordFeatures, AWordFileThatCannotBeWrittenIsAnError) {
  auto* document = new DCDocument();
  document->SetFileName("letter.0.3");
  document->SetOriginalPath(folder_.Path("letter.tif"));
  // The class takes the document over; the test does not delete it. The feature's path below lies
  // in the class's folder, so the document must belong to the class first.
  bills_->AddDocument(document);
  auto* text = dynamic_cast<DCTextFeature*>(document->GetDocumentFeature(Extractor::TextWords));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetFileName(), bills_->GetPath() + "/letter.0.3.scans.wlst");
  text->words = {u"total"};
  // Both saves succeed while the folder exists, so the failures below can be put down to its
  // removal. Save must not quietly create the folder again.
  ASSERT_EQ(text->Save(), REC_OK);
  ASSERT_EQ(words_->Save(), REC_OK);

  std::filesystem::remove_all(bills_->GetPath());
  EXPECT_TRUE(Failed(text->Save()));
  EXPECT_TRUE(Failed(words_->Save()));
}

TEST(TextFeature, TokensReadBackAndALineWithoutItsClosingMarkIsSkipped) {
  DCTextFeature feature;
  // The number after a phrase is its language, and four more give its box. "invoice" and "total"
  // have no marks and make no token, so four words yield two tokens. A line with an unclosed
  // phrase is skipped alone, whereas a word list with one is refused as a whole.
  feature.Parse(u"invoice\n^po^ 0\n^due date^ 0 10 20 30 40\n^broken 1 2 3\ntotal extra\n");
  EXPECT_EQ(feature.words, (std::list<std::u16string>{u"invoice", u"^po^", u"^due date^", u"total"}));
  ASSERT_EQ(feature.tokens.size(), 2u);
  EXPECT_EQ(feature.tokens.front().language, LANG_ENG);
  EXPECT_FALSE(HasBox(feature.tokens.front().rect));
  EXPECT_EQ(feature.tokens.back().rect.bottom, 40);
  // Writing back gives the cleaned form: the broken line is gone and "total extra" has kept only
  // its first word.
  EXPECT_EQ(feature.Format(), u"invoice\n^po^ 0\n^due date^ 0 10 20 30 40\ntotal\n");
}

}  // namespace
}  // namespace velmora::DC

/*
 * Checks which changes of languages or word data make a project's extracted features and trained
 * classifiers outdated, and that the data survive a save. The fixture brings the project into a
 * settled state in which everything counts as extracted, saved and trained; a test then makes one
 * change and looks at which flags fell. The recognition languages come from the current settings
 * collection and reach the project only when SetLanguages is called. For that reason each test has
 * a collection of its own.
 */
#include <gtest/gtest.h>
#include <velmora/recognition.h>
#include <velmora/settings.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "classifier/project/project.h"
#include "classifier/text/text_processor.h"
#include "support/text.h"
#include "support/thread_state.h"
#include "tests/support/library.h"
#include "tests/support/temp_folder.h"

namespace velmora::DC {
namespace {

// A settings collection of its own, current while the test runs, so that its recognition languages can change.
class OwnCollection {
 public:
  OwnCollection() : sid_(kRecCreateSettingsCollection(0)), current_(sid_) {}
  ~OwnCollection() { (void)kRecDeleteSettingsCollection(sid_); }
  OwnCollection(const OwnCollection&) = delete;
  OwnCollection& operator=(const OwnCollection&) = delete;

  // Hands over the whole selection each time: a language left out of the list is off, so English
  // has to be named again when German is added.
  void Recognise(std::initializer_list<LANGUAGES> languages) {
    LANG_ENA flags{};
    for (const LANGUAGES language : languages) flags[language] = 1;
    (void)kRecSetLanguages(sid_, flags);
  }

 private:
  // Must stay above current_: members are initialised in the order of their declaration, and
  // current_ is built from this number.
  int sid_;
  ScopedCollection current_;
};

// Holds a project with the classes Letters and Invoices and one text document in each. The
// documents are built in memory and have no file behind them, as the tests look only at flags and
// word data.
class ProjectLanguages : public testing::Test {
 protected:
  void SetUp() override {
    // The selection has to stand before SetLanguages below, which takes over the languages of the
    // collection current at that moment.
    settings_.Recognise({LANG_ENG});
    ASSERT_EQ(project_->Create(folder_.Path("languages.dcproj")), REC_OK);
    project_->SetLanguages();
    for (const char16_t* name : {u"Letters", u"Invoices"}) {
      DCClass* made = nullptr;
      ASSERT_EQ(project_->CreateClass(name, &made), REC_OK);
      auto* document = new DCDocument();
      document->SetOriginalPath(folder_.Path(ToUtf8(name) + ".txt"));
      document->SetType(DocType::Text);
      // The fixture keeps the bare pointer for its checks and never deletes the document itself.
      made->AddDocument(document);
      classes_.push_back(made);
      documents_.push_back(document);
    }
    // Comes last, after the classes and documents are in place, so any flag that has fallen later
    // is due to the test's own change.
    Settle();
  }

  // Every document's features as after an extraction that was saved, and every kind trained.
  void Settle() {
    for (DCDocument* document : documents_) {
      for (const Extractor kind : {Extractor::TextWords, Extractor::TextLines, Extractor::Selector}) {
        DCDocumentFeature* feature = document->GetDocumentFeature(kind);
        feature->SetExtracted(true);
        feature->SetToSave(false);
      }
    }
    for (const DocClassifier kind : {DocClassifier::Bayes, DocClassifier::RLH, DocClassifier::TwoGram}) {
      project_->GetDocumentClassifier(kind)->SetTrainedFlag(true);
    }
  }

  // True only if the word feature of every document is both no longer extracted and due to be
  // saved. A false answer therefore means that at least one document is untouched, not that all
  // are.
  bool WordsOutdated() const {
    for (const DCDocument* document : documents_) {
      const DCDocumentFeature* words = document->GetDocumentFeature(Extractor::TextWords);
      if (words->IsExtracted() || !words->IsToSave()) return false;
    }
    return true;
  }

  const test::StartedLibrary library_;
  OwnCollection settings_;
  const test::TempFolder folder_;
  std::unique_ptr<DCProject> project_ = std::make_unique<DCProject>();
  std::vector<DCClass*> classes_;
  std::vector<DCDocument*> documents_;
};

TEST_F(ProjectLanguages, OnlyANewLanguageSelectionOutdatesWhatDependsOnTheLanguage) {
  LANGUAGES next = LANG_NO;
  // LANG_UD asks for the first language. After the last one, and for a language outside the
  // selection such as German here, the call returns false and sets the result back to LANG_UD.
  EXPECT_TRUE(project_->GetNextLanguage(LANG_UD, &next));
  EXPECT_EQ(next, LANG_ENG);
  EXPECT_FALSE(project_->GetNextLanguage(LANG_ENG, &next));
  EXPECT_EQ(next, LANG_UD);
  EXPECT_FALSE(project_->GetNextLanguage(LANG_GER, &next));
  EXPECT_EQ(next, LANG_UD);

  // The same selection again changes nothing.
  project_->SetLanguages();
  EXPECT_FALSE(WordsOutdated());
  EXPECT_TRUE(project_->GetDocumentClassifier(DocClassifier::Bayes)->GetTrainedFlag());

  settings_.Recognise({LANG_ENG, LANG_GER});
  project_->SetLanguages();
  EXPECT_TRUE(WordsOutdated());
  for (const DCDocument* document : documents_) {
    EXPECT_FALSE(document->GetDocumentFeature(Extractor::Selector)->IsExtracted());
    EXPECT_TRUE(document->GetDocumentFeature(Extractor::TextLines)->IsExtracted());  // the layout stays what it was
  }
  // Bayes and TwoGram lose their training along with the word features, while RLH keeps its own,
  // just as the TextLines feature stays extracted.
  EXPECT_FALSE(project_->GetDocumentClassifier(DocClassifier::Bayes)->GetTrainedFlag());
  EXPECT_FALSE(project_->GetDocumentClassifier(DocClassifier::TwoGram)->GetTrainedFlag());
  EXPECT_TRUE(project_->GetDocumentClassifier(DocClassifier::RLH)->GetTrainedFlag());
  for (const DCClass* owner : classes_) EXPECT_EQ(owner->Languages(), (std::set<LANGUAGES>{LANG_ENG, LANG_GER}));
  EXPECT_TRUE(project_->GetNextLanguage(LANG_ENG, &next));
  EXPECT_EQ(next, LANG_GER);
}

TEST_F(ProjectLanguages, ADatabaseOutdatesTheWordFeaturesOnlyWhenItsDataChange) {
  std::u16string held;
  // Reads the list in force and sets the same text again. Equal data must not count as a change,
  // or every such call would cost a new extraction and training.
  ASSERT_EQ(project_->GetStopWordsToXml(LANG_ENG, held), REC_OK);
  ASSERT_EQ(project_->SetStopWordsFromXml(LANG_ENG, held), REC_OK);
  EXPECT_FALSE(WordsOutdated());

  // The XML breaks off inside an element. The call must fail before it touches the list or the
  // features.
  EXPECT_EQ(project_->SetStopWordsFromXml(LANG_ENG, u"<StopWords><StopWord"), DC_DATABASE_ERR);
  EXPECT_FALSE(WordsOutdated());

  const std::u16string fewer =
      u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<StopWords>\n<StopWord value=\"the\"/>\n</StopWords>\n";
  ASSERT_EQ(project_->SetStopWordsFromXml(LANG_ENG, fewer), REC_OK);
  EXPECT_TRUE(WordsOutdated());
  std::u16string now;
  ASSERT_EQ(project_->GetStopWordsToXml(LANG_ENG, now), REC_OK);
  // The text set above is written exactly as the export writes it, so the two can be compared as
  // whole strings.
  EXPECT_EQ(now, fewer);

  // Back to the built-in list.
  Settle();
  ASSERT_EQ(project_->ClearStopWords(LANG_ENG), REC_OK);
  ASSERT_EQ(project_->GetStopWordsToXml(LANG_ENG, now), REC_OK);
  EXPECT_EQ(now, held);
}

TEST_F(ProjectLanguages, TheProjectsNgramsAreTheSortedUnionOfTheClassesKeyPhrases) {
  // Builds the XML of a key phrase list from the attributes of each record. With no records it
  // yields the empty list, which is used below to check a cleared class.
  const auto phrases = [](std::initializer_list<const char16_t*> records) {
    std::u16string xml = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<ClassNgrams>\n";
    for (const char16_t* record : records) xml += std::u16string(u"<ClassNgram ") + record + u"/>\n";
    return xml + u"</ClassNgrams>\n";
  };
  // Both classes hold "dear sir" with different values. Invoices comes before Letters in name
  // order, though it was created second, so its value "salutation" wins over "ds".
  ASSERT_EQ(project_->SetClassNGramsFromXml(LANG_ENG, classes_[0],
                                            phrases({u"words=\"yours sincerely\" value=\"ys\" weight=\"2\"",
                                                     u"words=\"dear sir\" value=\"ds\" weight=\"1\""})),
            REC_OK);
  ASSERT_EQ(project_->SetClassNGramsFromXml(LANG_ENG, classes_[1],
                                            phrases({u"words=\"dear sir\" value=\"salutation\" weight=\"3\"",
                                                     u"words=\"amount due\" value=\"ad\" weight=\"4\"",
                                                     u"words=\"dear\" value=\"d\" weight=\"1\""})),
            REC_OK);
  EXPECT_TRUE(WordsOutdated());

  const std::vector<Ngram>* ngrams = project_->GetTextProcessor()->Ngrams().GetData(LANG_ENG);
  ASSERT_NE(ngrams, nullptr);
  std::vector<std::u16string> lists;
  for (const Ngram& ngram : *ngrams) {
    std::u16string joined;
    for (const std::u16string& word : ngram.words) joined += (joined.empty() ? u"" : u" ") + word;
    lists.push_back(joined);
  }
  // One phrase of each word list, that of the class first in name order; the n-gram order puts the longer of two
  // phrases with one first word first.
  EXPECT_EQ(lists, (std::vector<std::u16string>{u"amount due", u"dear sir", u"dear", u"yours sincerely"}));
  EXPECT_EQ((*ngrams)[1].value, u"salutation");

  // Key phrases have no built-in data: clearing a class's empties them, and the project keeps the other class's.
  Settle();
  ASSERT_EQ(project_->ClearClassNGrams(LANG_ENG, classes_[1]), REC_OK);
  std::u16string cleared;
  ASSERT_EQ(project_->GetClassNGramsToXml(LANG_ENG, classes_[1], cleared), REC_OK);
  EXPECT_EQ(cleared, phrases({}));
  // Fetched again after the change. Without Invoices, "amount due" and "dear" are gone and "dear
  // sir" takes the value "ds" from Letters, which leaves two phrases.
  ngrams = project_->GetTextProcessor()->Ngrams().GetData(LANG_ENG);
  ASSERT_NE(ngrams, nullptr);
  ASSERT_EQ(ngrams->size(), 2u);
  EXPECT_EQ((*ngrams)[0].value, u"ds");
  EXPECT_EQ((*ngrams)[1].value, u"ys");
  EXPECT_TRUE(WordsOutdated());
}

TEST_F(ProjectLanguages, DataOfLanguagesThatNoClassRecognisesAreSavedWithTheProject) {
  const std::u16string stopWords =
      u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<StopWords>\n<StopWord value=\"oder\"/>\n</StopWords>\n";
  const std::u16string metaWords =
      u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<MetaWords>\n"
      u"<MetaWord pattern=\"rechnung\" value=\"bill\"/>\n</MetaWords>\n";
  const std::u16string keyPhrases =
      u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<ClassNgrams>\n"
      u"<ClassNgram words=\"mit freundlichen \" value=\"mf\" weight=\"2\"/>\n"
      u"</ClassNgrams>\n";
  const test::TempFolder folder;
  const std::string path = folder.Path("plain.dcproj");
  // A project of its own instead of the fixture's, because it is saved, given up and opened again
  // from its file. The collection of SetUp is still current, so it recognises English alone.
  auto project = std::make_unique<DCProject>();
  ASSERT_EQ(project->Create(path), REC_OK);
  project->SetLanguages();
  DCClass* letters = nullptr;
  ASSERT_EQ(project->CreateClass(u"Letters", &letters), REC_OK);
  // German has built-in stop and meta words, Italian none; the project and its class recognise English alone.
  ASSERT_EQ(project->SetStopWordsFromXml(LANG_GER, stopWords), REC_OK);
  ASSERT_EQ(project->SetStopWordsFromXml(LANG_ITA, stopWords), REC_OK);
  ASSERT_EQ(project->SetMetaWordsFromXml(LANG_GER, metaWords), REC_OK);
  ASSERT_EQ(project->SetClassNGramsFromXml(LANG_GER, letters, keyPhrases), REC_OK);
  // A value that names no language has no file to keep its data in.
  for (const LANGUAGES nameless : {LANG_UD, static_cast<LANGUAGES>(LANG_SIZE + 3)}) {
    EXPECT_EQ(project->SetStopWordsFromXml(nameless, stopWords), DC_DATABASE_ERR) << nameless;
    EXPECT_EQ(project->SetMetaWordsFromXml(nameless, metaWords), DC_DATABASE_ERR) << nameless;
    // Clearing succeeds where setting fails, since there is nothing to remove. The check below
    // shows that none of the calls left an entry for such a value.
    EXPECT_EQ(project->ClearStopWords(nameless), REC_OK) << nameless;
    EXPECT_EQ(project->GetTextProcessor()->StopWords().GetData(nameless), nullptr) << nameless;
  }
  ASSERT_EQ(project->Save(), REC_OK);
  // This would be the file name with an empty language part.
  EXPECT_FALSE(std::filesystem::exists(folder.Path("stopwords_.lst")));
  // The old project and its classes end here, letters included, so the class is looked up again by
  // name after the open.
  project = std::make_unique<DCProject>();
  ASSERT_EQ(project->Open(path), REC_OK);

  std::u16string held;
  for (const LANGUAGES language : {LANG_GER, LANG_ITA}) {
    ASSERT_EQ(project->GetStopWordsToXml(language, held), REC_OK);
    EXPECT_EQ(held, stopWords) << language;
  }
  ASSERT_EQ(project->GetMetaWordsToXml(LANG_GER, held), REC_OK);
  EXPECT_EQ(held, metaWords);
  const DCClass* reopened = project->GetClass(u"Letters");
  ASSERT_NE(reopened, nullptr);
  ASSERT_EQ(project->GetClassNGramsToXml(LANG_GER, reopened, held), REC_OK);
  // Looks only for the value and not for the whole text; the words were set with a blank at their
  // end, and whether it comes back is left open.
  EXPECT_NE(held.find(u"value=\"mf\""), std::u16string::npos) << ToUtf8(held);
}

}  // namespace
}  // namespace velmora::DC

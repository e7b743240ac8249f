/*
 * Checks the Bayes word classifier from training to scoring, and the extraction of the words it
 * works on. A small corpus holds documents as word lists; training fills one shared word list and
 * the words of each class, which refer to that list by index, and scoring reads both through a
 * feature tree. Training therefore has to come before scoring, and a change to the list has to
 * reach the classes. Scores are compared with those of a separate script, while word selection,
 * key phrases, limits and additions are checked against small cases worked out by hand. The last
 * tests run the extractor on real files in a temporary project.
 */
#include "classifier/methods/words/bayes.h"
#include "classifier/methods/words/bayes_training.h"
#include "classifier/methods/words/word_model.h"
#include "classifier/project/project.h"
#include "classifier/train/class_probs.h"
#include "core/tunables/array_tunable.h"
#include "support/text.h"
#include "tests/support/library.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace velmora::DC {
namespace {

using Words = std::vector<std::u16string>;

// Fills the words directly, so the training and scoring tests need neither a file nor an
// extractor.
std::unique_ptr<DCTextFeature> Document(const Words& words) {
  auto document = std::make_unique<DCTextFeature>();
  document->words.assign(words.begin(), words.end());
  return document;
}

// Classes of training documents, trained as the Bayes kind trains them.
struct Corpus {
  // Needed for the corpus without classes, since the constructor below keeps the compiler from
  // supplying this one.
  Corpus() = default;
  explicit Corpus(const std::vector<std::vector<Words>>& classes) {
    for (const auto& classDocuments : classes) {
      auto& added = documents.emplace_back();
      for (const Words& words : classDocuments) added.push_back(Document(words));
    }
  }

  // Owns the documents, class by class; training and the tree get plain pointers, so the corpus
  // has to outlive both.
  std::vector<std::vector<std::unique_ptr<DCTextFeature>>> documents;
  DCMasterWords list;
  // Held by pointer so that the address handed to a training class stays good when this vector
  // grows for the next class.
  std::vector<std::unique_ptr<DCClassWords>> words;

  // Appends one set of class words for each class on every call, so it is meant to be called once
  // per corpus: a second call would leave the sets of the first in front of the new ones.
  RECERR Train(BayesSelection selection = {}) {
    std::vector<BayesTrainingClass> classes;
    for (const auto& classDocuments : documents) {
      BayesTrainingClass& trained = classes.emplace_back();
      trained.words = words.emplace_back(std::make_unique<DCClassWords>()).get();
      for (const auto& document : classDocuments) trained.documents.push_back(document.get());
    }
    return TrainBayesWords(classes, list, selection);
  }

  // Owns nothing: it points at the word list and class words of this corpus, in the order of the
  // classes, so a class index found in the tree is also an index into words.
  ProjectFeatureTree Tree() {
    ProjectFeatureTree tree;
    tree.projectFeature = &list;
    for (auto& classWords : words) tree.classes.push_back({nullptr, classWords.get(), {}});
    return tree;
  }

  // Returns the scores as the classifier leaves them: logarithms, not probabilities, until the
  // softmax is applied. Expects success, so a test of a refusal has to call the classifier itself.
  std::vector<ClassProb> Score(const Words& document, int* best = nullptr) {
    ProjectFeatureTree tree = Tree();
    std::vector<ClassProb> probs(words.size());
    int index = -1;
    DCBayesClassificator classificator;
    EXPECT_EQ(classificator.ClassifyTree(Document(document).get(), tree, index, probs), REC_OK);
    if (best) *best = index;
    return probs;
  }

  // Entries hold an index and not the word, so the text is looked up in the shared list. The words
  // come in the order of the entries, not by rank.
  std::vector<std::u16string> Selected(size_t c) const {
    std::vector<std::u16string> selected;
    for (const ClassWordEntry& entry : words[c]->entries) {
      if (entry.selected) selected.push_back(list.entries[entry.wordIndex].word);
    }
    return selected;
  }
};

std::string JoinWords(const std::vector<std::u16string>& words) {
  std::string joined;
  for (const std::u16string& word : words) joined += (joined.empty() ? "" : " ") + ToUtf8(word);
  return joined;
}

// A naive multinomial Bayes written apart from the library: the vocabulary is every word but those that both
// classes hold, each class is smoothed by one over that vocabulary, and the scores go through the scaled softmax.
constexpr char kNaiveBayes[] = R"(
import math, sys
classes = [[d.split() for d in c.split('|')] for c in sys.argv[1].split('/')]
test = sys.argv[2].split()
sets = [set(w for d in c for w in d) for c in classes]
vocabulary = (sets[0] | sets[1] | set().union(*sets)) - (sets[0] & sets[1])
total = sum(len(c) for c in classes)
scores = []
for c in classes:
    tokens = [w for d in c for w in d]
    score = math.log(len(c) / total)
    for w in vocabulary:
        f = test.count(w)
        if f:
            score += f * math.log((tokens.count(w) + 1) / (len(tokens) + len(vocabulary)))
    scores.append(score)
scaled = [0.04 * s for s in scores]
best = max(range(len(scaled)), key=lambda i: (scaled[i], -i))
exps = [math.exp(s - scaled[best]) for s in scaled]
probs = [e / sum(exps) for e in exps]
probs[best] = min(1.0, probs[best] + 0.01)
print(' '.join('%.12f' % s for s in scores))
print(' '.join('%.12f' % p for p in probs))
)";

// The corpus travels to the script as one argument: words split by spaces, documents by "|" and
// classes by "/", all within single quotes. The corpus words must therefore contain none of these
// characters.
TEST(Bayes, ScoresEqualANaiveModelWrittenApart) {
  // "total" and "date" occur in both classes and leave the vocabulary, which keeps 13 words, but
  // they still count among the 15 words of each class. "invoice", seen three times in the first
  // class and never in the second, thus weighs (3 + 1) / (15 + 13) against 1 / 28.
  const std::vector<std::vector<std::vector<std::u16string>>> corpus = {
      {{u"invoice", u"total", u"amount", u"due", u"tax"},
       {u"invoice", u"amount", u"payment", u"due", u"due"},
       {u"total", u"tax", u"invoice", u"number", u"date"}},
      {{u"dear", u"sir", u"letter", u"regards", u"date"},
       {u"dear", u"madam", u"sincerely", u"letter"},
       {u"regards", u"dear", u"sir", u"meeting", u"date", u"total"}},
  };
  // "amount" counts twice, "unknown" is in no class and adds nothing, and the last document loses
  // "total" and "date", which leaves one word from either class.
  const std::vector<std::vector<std::u16string>> tests = {
      {u"invoice", u"due", u"amount", u"amount", u"unknown"},
      {u"dear", u"sir", u"regards", u"date"},
      {u"total", u"date", u"letter", u"tax"},
  };
  Corpus trained(corpus);
  std::string classesArgument;
  for (const auto& classDocuments : corpus) {
    std::string classText;
    for (const auto& words : classDocuments) classText += (classText.empty() ? "" : "|") + JoinWords(words);
    classesArgument += (classesArgument.empty() ? "" : "/") + classText;
  }
  ASSERT_EQ(trained.Train(), REC_OK);

  test::TempFolder folder;
  const std::string script = folder.Write("naive_bayes.py", kNaiveBayes);
  for (const auto& words : tests) {
    SCOPED_TRACE(JoinWords(words));
    const test::ProgramResult judge =
        test::RunProgram("python3 " + script + " '" + classesArgument + "' '" + JoinWords(words) + "'");
    // The shell reports 127 for a command it cannot find. A machine without the interpreter skips
    // the test; a script that fails is still an error.
    if (judge.status == 127) GTEST_SKIP() << "python3 is not installed";
    ASSERT_TRUE(judge.Succeeded());
    std::istringstream expected(judge.output);

    // The script prints the scores on one line and the probabilities on the next. Both loops read
    // from the same stream, so the raw scores have to be compared before the softmax overwrites
    // them.
    std::vector<ClassProb> probs = trained.Score(words);
    for (const ClassProb& entry : probs) {
      double score = 0;
      expected >> score;
      EXPECT_NEAR(entry.prob, score, 1e-6);
    }
    // The factor has to equal the one in the script, or the probabilities part even where the
    // scores agree.
    SoftmaxClassProbs(probs, 0.04);
    for (const ClassProb& entry : probs) {
      double prob = 0;
      expected >> prob;
      EXPECT_NEAR(entry.prob, prob, 1e-6);
    }
  }
}

TEST(Bayes, PairwiseExclusionLeavesNoWordSelectedInBothOfTheFirstClasses) {
  // Both classes rank "shared" first; each has more words than its limit of 2, so a replacement can come in.
  Corpus corpus({
      {{u"shared", u"shared", u"a1", u"a2", u"a3"}, {u"shared", u"a1", u"a2"}},
      {{u"shared", u"shared", u"b1", u"b2", u"b3"}, {u"shared", u"b1", u"b2"}},
  });
  BayesSelection selection;
  // With room for two words, "shared", seen three times, and "a1", seen twice, fill the first
  // class.
  selection.wordLimit = 2;
  ASSERT_EQ(corpus.Train(selection), REC_OK);
  // Shared and a1 (resp. b1) are selected; shared goes, and the next word of each order replaces it.
  EXPECT_EQ(JoinWords(corpus.Selected(0)), "a1 a2");
  // "b2" comes in here because "b3" still follows it in the order of the class.
  EXPECT_EQ(JoinWords(corpus.Selected(1)), "b1 b2");
  // No class selects the word any longer, so the list does not mark it as used either.
  EXPECT_FALSE(corpus.list.entries[corpus.list.FindWord(u"shared")].used);

  // A class whose only replacement is its last word stays one short: the refill never takes the last entry.
  Corpus shorter({
      {{u"shared", u"shared", u"a1", u"a2", u"a3"}, {u"shared", u"a1", u"a2"}},
      {{u"shared", u"shared", u"b1", u"b2"}, {u"shared", u"b1"}},
  });
  ASSERT_EQ(shorter.Train(selection), REC_OK);
  EXPECT_EQ(JoinWords(shorter.Selected(0)), "a1 a2");
  // Here "b2" is the last of three words and stays out, while "a2" of the other class still has
  // "a3" behind it.
  EXPECT_EQ(JoinWords(shorter.Selected(1)), "b1");
}

TEST(Bayes, CommonWordsAreMarkedWithTheExclusionOffUnlessTheyAreStrongKeyPhrases) {
  Corpus corpus({{{u"common", u"^phrase^", u"alpha"}}, {{u"common", u"^phrase^", u"beta"}}});
  BayesSelection selection;
  selection.pairwiseExclusion = false;
  selection.markCommon = true;
  // Built by hand and not through Train, which sets no key phrase weight.
  std::vector<BayesTrainingClass> classes;
  for (auto& documents : corpus.documents) {
    BayesTrainingClass& trained = classes.emplace_back();
    trained.words = corpus.words.emplace_back(std::make_unique<DCClassWords>()).get();
    trained.documents = {documents.front().get()};
    trained.keyPhraseWeight = [](std::u16string_view word) {
      return word == u"^phrase^" ? kStrongestKeyPhrase : kNoKeyPhrase;
    };
  }
  ASSERT_EQ(TrainBayesWords(classes, corpus.list, selection), REC_OK);
  // Both "common" and the phrase occur in the two classes; the weight alone keeps the phrase
  // selected.
  EXPECT_EQ(JoinWords(corpus.Selected(0)), "^phrase^ alpha");
  EXPECT_EQ(JoinWords(corpus.Selected(1)), "^phrase^ beta");
  // A key phrase of weight 3 seen once counts ten million times, which scores it 10 times over.
  const ClassWordEntry& phrase = corpus.words[0]->entries[corpus.list.FindWord(u"^phrase^")];
  // "^" sorts before the letters, so the phrase has index 0 in the list and is also the first
  // entry of the class. That is why its list index can be used on the entries here.
  EXPECT_EQ(phrase.occurrences, 10000000u);
}

TEST(Bayes, KeyPhraseCountsSaturateInsteadOfWrapping) {
  // 430 times ten million is 4,300,000,000, more than 32 bits hold: wrapped, the count would be
  // 5,032,704, and the strongest phrase would look weak.
  Corpus corpus({{Words(430, u"^phrase^")}});
  std::vector<BayesTrainingClass> classes(1);
  classes[0].words = corpus.words.emplace_back(std::make_unique<DCClassWords>()).get();
  classes[0].documents = {corpus.documents[0][0].get()};
  classes[0].keyPhraseWeight = [](std::u16string_view) { return kStrongestKeyPhrase; };
  ASSERT_EQ(TrainBayesWords(classes, corpus.list, {}), REC_OK);
  // The count stops at the largest signed 32-bit value, although the field compared here is
  // unsigned.
  EXPECT_EQ(corpus.words[0]->entries[0].occurrences, 2147483647u);
}

TEST(Bayes, WithoutWordsOrClassesThereIsNothingToTrainOrScore) {
  Corpus empty;
  EXPECT_EQ(empty.Train(), DC_NODATA_ERR);
  // Two classes with one document each and not a word in them. Training fails, yet both documents
  // have been counted by then.
  Corpus silent({{{}}, {{}}});
  EXPECT_EQ(silent.Train(), DC_NODATA_ERR);
  EXPECT_EQ(silent.list.documentsSeen, 2u);

  Corpus trained({{{u"a"}}, {{u"b"}}});
  ASSERT_EQ(trained.Train(), REC_OK);
  int best = 0;
  // A document without words is no error, since Score expects success: no class is chosen and the
  // probabilities keep the zeros they started with.
  const std::vector<ClassProb> untouched = trained.Score({}, &best);
  EXPECT_EQ(best, -1);
  EXPECT_EQ(untouched[0].prob, 0.0);
}

// Class words that name a word past the word list belong to another list: scoring refuses them rather than score
// the class with totals that count words it cannot see.
TEST(Bayes, ClassWordsPastTheWordListAreRefused) {
  Corpus trained({{{u"a", u"c"}}, {{u"b", u"d"}}});
  ASSERT_EQ(trained.Train(), REC_OK);
  // Shows first that the trained classes score properly, so the refusal below comes from the added
  // entry alone.
  const std::vector<ClassProb> sound = trained.Score({u"a"});
  ASSERT_GT(sound[0].prob, sound[1].prob);
  ClassWordEntry past = trained.words[1]->entries.back();
  // Indices run up to size - 1, so this is the first one that names no word.
  past.wordIndex = static_cast<uint32_t>(trained.list.entries.size());
  trained.words[1]->entries.push_back(past);

  ProjectFeatureTree tree = trained.Tree();
  std::vector<ClassProb> probs(2);
  // Starts at a valid class so that the -1 below proves the failing call reset it and left no
  // stale choice.
  int index = 0;
  EXPECT_EQ(DCBayesClassificator().ClassifyTree(Document({u"a"}).get(), tree, index, probs), DC_DATABASE_ERR);
  EXPECT_EQ(index, -1);
}

// At 100,000 words training allows one in fifty and at a million one in a hundred. The larger
// addition samples are one in two hundred: 100,000 / 200 = 500. For 9999 words that would be 49,
// and 50 comes back.
TEST(Bayes, TheWordLimitFollowsTheSizeOfTheWordList) {
  EXPECT_EQ(TrainingWordLimit(1000), 50);
  EXPECT_EQ(TrainingWordLimit(100000), 2000);
  EXPECT_EQ(TrainingWordLimit(1000000), 10000);
  EXPECT_EQ(AdditionWordLimit(9999), 50);
  EXPECT_EQ(AdditionWordLimit(100000), 500);
  EXPECT_EQ(AdditionWordLimit(1000000), 5000);
  EXPECT_EQ(AdditionWordLimit(2000000), 10000);
}

TEST(Bayes, AddingADocumentMergesItsNewWordsInOrder) {
  Corpus corpus({{{u"b", u"d"}}, {{u"c"}}});
  ASSERT_EQ(corpus.Train(), REC_OK);
  // Takes in all classes of the list, not just the one that gains the document: a word inserted in
  // the middle shifts the indices the others hold.
  std::vector<DCClassWords*> all = {corpus.words[0].get(), corpus.words[1].get()};
  // The list b, c, d becomes a, b, c, d, z. The first class held indices 0 and 2 and now needs 1
  // and 3 for the same words, besides 0 for "a" and 4 for "z".
  AddBayesDocument(*Document({u"a", u"d", u"z", u"z"}), corpus.list, all, *corpus.words[0], -1);
  ASSERT_EQ(corpus.list.entries.size(), 5u);
  EXPECT_EQ(corpus.list.entries.front().word, u"a");
  EXPECT_EQ(corpus.list.entries.back().word, u"z");
  EXPECT_EQ(corpus.list.wordCount, 5u);
  const std::vector<ClassWordEntry>& entries = corpus.words[0]->entries;
  ASSERT_EQ(entries.size(), 4u);  // a, b, d, z, by index
  EXPECT_EQ(entries.back().wordIndex, 4u);
  EXPECT_EQ(entries.back().occurrences, 2u);
  EXPECT_EQ(corpus.words[0]->documentTotal, 2u);
  // "c" moved from index 1 to 2 although its class got no document.
  EXPECT_EQ(corpus.words[1]->entries.front().wordIndex, static_cast<uint32_t>(corpus.list.FindWord(u"c")));
}

}  // namespace
}  // namespace velmora::DC

namespace velmora::DC {
namespace {

TEST(Bayes, TheWordDumpHoldsTheLastClassificationAlone) {
  Corpus trained({{{u"alpha", u"beta"}}, {{u"gamma"}}});
  ASSERT_EQ(trained.Train(), REC_OK);
  test::TempFolder folder;
  // The dump path reaches the classifier through a tunable looked up by name, not through an
  // argument of the call.
  ARRAY_THRESHOLD* dump = ARRAY_THRESHOLD::find_by_name("docclfr_dumpwords");
  ASSERT_NE(dump, nullptr);
  ASSERT_TRUE(dump->set_value(("\"" + folder.Path("dump.txt") + "\"").c_str()));
  // Leaves a dump that the next call has to replace: "alpha" must be gone from the file
  // afterwards.
  trained.Score({u"alpha"});
  trained.Score({u"gamma", u"gamma"});
  ASSERT_TRUE(dump->set_value(""));
  const std::string text = folder.Read("dump.txt");
  EXPECT_EQ(text.find("alpha"), std::string::npos);
  // The first class knows 2 of the 3 words in the list. "gamma" occurs 0 times in it and 2 times
  // in the document; in the second class, which has 1 word, it occurs once.
  EXPECT_NE(text.find("numofwords: 2 numofmaster: 3\nwords:\n\tgamma\t0\t2\t"), std::string::npos) << text;
  EXPECT_NE(text.find("numofwords: 1 numofmaster: 3\nwords:\n\tgamma\t1\t2\t"), std::string::npos) << text;
}

TEST(TextExtraction, AFailedReadLeavesTheWordsToBeExtracted) {
  const test::StartedLibrary library;
  test::TempFolder folder;
  DCProject project;
  ASSERT_EQ(project.Create(folder.Path("texts.dcproj")), REC_OK);
  DCDocument document;
  document.SetProject(&project);
  document.SetType(DocType::Text);
  // The file does not exist yet, which makes the first extraction fail.
  document.SetOriginalPath(folder.Path("missing.txt"));
  document.SetFileName(folder.Path("missing.0.1"));
  DCTextFeatureExtractor extractor;
  ASSERT_EQ(extractor.SetProject(&project), REC_OK);
  auto* words = dynamic_cast<DCTextFeature*>(document.GetDocumentFeature(Extractor::TextWords));
  ASSERT_NE(words, nullptr);
  EXPECT_TRUE(Failed(extractor.Extract(&document, words)));
  // Were the feature marked as extracted after a failure, an empty word list would pass for the
  // document's text.
  EXPECT_FALSE(words->IsExtracted());

  folder.Write("missing.txt", "invoice total amount");
  // The same document and feature as before: once the file is there, a second attempt needs no
  // reset.
  EXPECT_EQ(extractor.Extract(&document, words), REC_OK);
  EXPECT_TRUE(words->IsExtracted());
  EXPECT_FALSE(words->words.empty());
}

TEST(TextExtraction, AnUnsavedDocumentsWordsLeaveNoFileBehindWhenTheProjectIsClosed) {
  const test::StartedLibrary library;
  test::TempFolder folder;
  const std::string source = folder.Write("note.txt", "invoice total amount due");
  std::string classFolder;
  {
    // Lives in a block of its own, since closing happens when the project is destroyed at its end
    // and the folder is examined after that.
    DCProject project;
    ASSERT_EQ(project.Create(folder.Path("texts.dcproj")), REC_OK);
    DCClass* owner = nullptr;
    ASSERT_EQ(project.CreateClass(u"Notes", &owner), REC_OK);
    // Saved before the document is added, so the class is stored while the document stays unsaved.
    ASSERT_EQ(project.Save(), REC_OK);
    // Copied out because the class goes with the project. The folder itself has to survive, as
    // listing a missing one would throw.
    classFolder = owner->GetPath();
    DCDocument* document = nullptr;
    ASSERT_EQ(owner->AddDocument(source, 0, false, &document, nullptr), REC_OK);
    DCTextFeatureExtractor extractor;
    ASSERT_EQ(extractor.SetProject(&project), REC_OK);
    auto* words = dynamic_cast<DCTextFeature*>(document->GetDocumentFeature(Extractor::TextWords));
    ASSERT_NE(words, nullptr);
    ASSERT_EQ(extractor.Extract(document, words), REC_OK);
    EXPECT_EQ(words->words, (std::list<std::u16string>{u"invoice", u"total", u"amount", u"due"}));
  }
  // The document was never saved, so its stored text goes with the session.
  for (const auto& entry : std::filesystem::directory_iterator(classFolder)) ADD_FAILURE() << entry.path();
}

}  // namespace
}  // namespace velmora::DC

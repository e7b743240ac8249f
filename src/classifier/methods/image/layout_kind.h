// The layout kind: image documents classified by the layout words of their pages, through a naive Bayes model over
// the words that gives the probabilities and a model of pairs of consecutive words that confirms its winner. The
// pairs are the second layout kind's class features; that kind has a facade only to store them.
#pragma once

#include <velmora/errors.h>

#include <memory>

#include "classifier/methods/image/layout_words.h"
#include "classifier/methods/words/bayes.h"
#include "classifier/methods/words/two_gram.h"
#include "classifier/train/feature_framework.h"
#include "classifier/train/word_features.h"

namespace velmora::DC {

// A document's layout words, kept in the word list of a text feature. They do not depend on the recognition
// languages.
class DCStringFeature : public DCTextFeature {
 public:
  std::string GetFileSuffix() const override { return "str"; }
  bool IsLanguageDependent() const override { return false; }

  TextBlock block;  // the text block of the last extraction
};

class DCStringFeatureExtractor : public DCBaseFeatureExtractor {
 public:
  RECERR SetProject(DCProject* project) override { return Init(project, Extractor::TextLines); }
  RECERR Extract(DCDocument* document, DCDocumentFeature* feature) override;
};

// The project's list of layout words.
class DCStringMasterWords : public DCMasterWords {
 public:
  std::string GetFileSuffix() const override { return "strmasterwords.lst"; }
};

// A class's statistics of layout words.
class DCStringClass : public DCClassWords {
 public:
  std::string GetFileSuffix() const override { return "strclassword.lst"; }
};

class DCStringAnalyser : public DCBaseAnalyser {
 public:
  RECERR Train(DCBaseDocumentClassifier* classifier) override;
};

class DCStringClassificator : public DCBaseClassificator {
 public:
  RECERR Classify(DCDocumentFeature* document, const std::vector<DCClass*>& classes, DocClassifier kind, DCClass*& best,
                  std::vector<ClassProb>& probs) override;
};

// The second layout kind: its class features hold the pairs of layout words, which the layout kind trains. It does
// not classify.
class DCString2DocumentClassifier : public DCBaseDocumentClassifier {
 public:
  DCString2DocumentClassifier();
  RECERR SetProject(DCProject* project) override;
  DocClassifier GetFeatureKind() const override { return DocClassifier::Layout2; }
  DCProjectFeature* GetProjectFeature() override { return nullptr; }
  DCClassFeature* GetClassFeature(DCClass* owner) override;
  RECERR Classify(DCDocument* document, const std::vector<DCClass*>& classes, DCClass*& best,
                  std::vector<ClassProb>& probs) override;
  RECERR SaveFeatures() override { return PurgeUnusedWords(DocClassifier::Layout); }
};

class DCStringDocumentClassifier : public DCBaseDocumentClassifier {
 public:
  DCStringDocumentClassifier();
  RECERR SetProject(DCProject* project) override;
  DocClassifier GetFeatureKind() const override { return DocClassifier::Layout; }
  DCProjectFeature* GetProjectFeature() override;
  DCClassFeature* GetClassFeature(DCClass* owner) override;
  RECERR Classify(DCDocument* document, const std::vector<DCClass*>& classes, DCClass*& best,
                  std::vector<ClassProb>& probs) override;
  RECERR ExtractAll(int level) override;
  RECERR SaveFeatures() override;

  // The two models over the layout words.
  DCBayesAnalyser wordAnalyser;
  DC2GramAnalyser pairAnalyser;
  DCBayesClassificator wordClassificator;
  DC2GramClassificator pairClassificator;
  DCString2DocumentClassifier pairFacade;
};

// Raises the Bayes winner when the pair model confirms it: whenever the pairs score anything and the winner is at
// least `innerConfidence` percent sure, or when the pair model's own best is the same class with a clear score.
void RaiseConfirmedWinner(std::vector<ClassProb>& bayes, const std::vector<ClassProb>& pairs, int innerConfidence);

}  // namespace velmora::DC

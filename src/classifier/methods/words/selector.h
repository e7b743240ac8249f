// The selector kind: rules classes out by their key phrases. A prohibited phrase in the document rules its class
// out, and so does a class whose groups of mandatory phrases all miss a phrase; the classes left share the
// probability.
#pragma once

#include "classifier/train/feature_framework.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace velmora::DC {

class DCSelectorDocumentClassifier : public DCBaseDocumentClassifier {
 public:
  DCSelectorDocumentClassifier();
  RECERR SetProject(DCProject* project) override;
  DocClassifier GetFeatureKind() const override { return DocClassifier::Selector; }
  DCProjectFeature* GetProjectFeature() override { return nullptr; }
  DCClassFeature* GetClassFeature(DCClass*) override { return nullptr; }
  bool IsTrained() override { return true; }
  RECERR Classify(DCDocument* document, const std::vector<DCClass*>& classes, DCClass*& best,
                  std::vector<ClassProb>& probs) override;
};

class DCSelectorAnalyser : public DCBaseAnalyser {
 public:
  RECERR TrainFromTree(ProjectFeatureTree&) override { return REC_OK; }
  RECERR Train(DCBaseDocumentClassifier*) override { return REC_OK; }
};

class DCSelectorClassificator : public DCBaseClassificator {
 public:
  RECERR ClassifyTree(DCDocumentFeature*, ProjectFeatureTree&, int&, std::vector<ClassProb>&) override {
    return REC_OK;
  }
  RECERR Classify(DCDocumentFeature*, const std::vector<DCClass*>&, DocClassifier, DCClass*&,
                  std::vector<ClassProb>&) override {
    return REC_OK;
  }
};

// The selector's document feature: tokens with five numbers each. Nothing fills it, but it is kept in its file.
class DCSelectorDocumentFeature : public DCDocumentFeature {
 public:
  struct Entry {
    std::u16string token;
    int values[5] = {-1, -1, -1, -1, -1};
  };
  void Clear() override { entries.clear(); }
  std::string GetFileSuffix() const override { return "sel"; }
  RECERR Load() override;
  RECERR Save() override;
  bool IsLanguageDependent() const override { return true; }

  std::list<Entry> entries;
};

}  // namespace velmora::DC

// The matrix kind: each image document's page described by the ink in a 15 x 10 grid over its normalised image, each
// class by templates that group its training pages, and a document classified by its nearest template.
#pragma once

#include <velmora/errors.h>

#include <memory>

#include "classifier/methods/image/ink_matrix.h"
#include "classifier/train/feature_framework.h"

namespace velmora::DC {

class DCMatFeature : public DCDocumentFeature {
 public:
  // Marks the feature usable again; the matrix and geometry stay.
  void Clear() override { valid = true; }
  std::string GetFileSuffix() const override { return "mat"; }
  RECERR Load() override;
  // Writes nothing for a feature that is not valid.
  RECERR Save() override;

  InkFeature ink;
  // Cleared when the file turns out unusable, or when a training page gives no grid for a class's first template.
  bool valid = true;
};

// Matrices are made only while templates are built and while documents are classified, so Extract is the base's.
class DCMatrixFeatureExtractor : public DCBaseFeatureExtractor {
 public:
  RECERR SetProject(DCProject* project) override { return Init(project, Extractor::Matrix); }
};

class DCMatClass : public DCClassFeature {
 public:
  void Clear() override { templates.clear(); }
  std::string GetFileSuffix() const override { return "hist_avg.mat"; }
  RECERR Load() override;
  RECERR Save() override;

  std::vector<InkTemplate> templates;
  int trainingDocuments = 0;
};

// Turns the member sums that template building left into means.
class DCMatrixAnalyser : public DCBaseAnalyser {
 public:
  RECERR Train(DCBaseDocumentClassifier* classifier) override;
};

class DCMatClassificator : public DCBaseClassificator {
 public:
  RECERR Classify(DCDocumentFeature*, const std::vector<DCClass*>&, DocClassifier, DCClass*&,
                  std::vector<ClassProb>&) override {
    return REC_OK;
  }
};

class DCMatDocumentClassifier : public DCBaseDocumentClassifier {
 public:
  DCMatDocumentClassifier();
  RECERR SetProject(DCProject* project) override;
  DocClassifier GetFeatureKind() const override { return DocClassifier::Matrix; }
  DCProjectFeature* GetProjectFeature() override { return nullptr; }
  DCClassFeature* GetClassFeature(DCClass* owner) override;
  RECERR Classify(DCDocument* document, const std::vector<DCClass*>& classes, DCClass*& best,
                  std::vector<ClassProb>& probs) override;
  // Builds the templates of every class from its training documents.
  RECERR ExtractAll(int level) override;
};

}  // namespace velmora::DC

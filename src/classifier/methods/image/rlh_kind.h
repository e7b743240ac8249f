// The run-length-histogram kind: each image document's page described by its run histograms, each class by the mean
// of its training documents, and a document classified by a vote of its nearest training documents.
#pragma once

#include <velmora/errors.h>

#include <memory>

#include "classifier/methods/image/run_histograms.h"
#include "classifier/train/feature_framework.h"

namespace velmora::DC {

// A document's run histograms. Unlike most document features it lasts: it is loaded when the project opens and goes
// into exports.
class DCRLHDocumentFeature : public DCDocumentFeature {
 public:
  DCRLHDocumentFeature() { values.fill(0); }
  void Clear() override { std::fill(values.begin(), values.begin() + kRunStatistics, 0.0); }
  std::string GetFileSuffix() const override { return "rlh"; }
  RECERR Load() override;
  RECERR Save() override;
  bool IsVolatile() const override { return false; }

  RunFeatureVector values;
};

class DCRLHFeatureExtractor : public DCBaseFeatureExtractor {
 public:
  RECERR SetProject(DCProject* project) override { return Init(project, Extractor::RunLengths); }
  RECERR Extract(DCDocument* document, DCDocumentFeature* feature) override;
};

// A class's mean run histograms, and how far its farthest training document lies from them (-1 without any).
class DCRLHClassFeature : public DCClassFeature {
 public:
  DCRLHClassFeature() { mean.fill(0); }
  void Clear() override { mean.fill(0); }
  std::string GetFileSuffix() const override { return "class.rlh"; }
  RECERR Load() override;
  RECERR Save() override;

  RunStatistics mean;
  double spread = -1.0;
};

class DCRLHAnalyser : public DCBaseAnalyser {
 public:
  RECERR Train(DCBaseDocumentClassifier* classifier) override;
};

// The kind classifies in its facade; its classificator has nothing to do.
class DCRLHClassificator : public DCBaseClassificator {
 public:
  RECERR SetProject(DCProject*) override { return REC_OK; }
  RECERR Classify(DCDocumentFeature*, const std::vector<DCClass*>&, DocClassifier, DCClass*&,
                  std::vector<ClassProb>&) override {
    return REC_OK;
  }
};

class DCRLHDocumentClassifier : public DCBaseDocumentClassifier {
 public:
  DCRLHDocumentClassifier();
  RECERR SetProject(DCProject* project) override;
  DocClassifier GetFeatureKind() const override { return DocClassifier::RLH; }
  DCProjectFeature* GetProjectFeature() override { return nullptr; }
  DCClassFeature* GetClassFeature(DCClass* owner) override;
  RECERR Classify(DCDocument* document, const std::vector<DCClass*>& classes, DCClass*& best,
                  std::vector<ClassProb>& probs) override;
  // Every document is visited: those beyond the training share lose their histograms.
  RECERR ExtractAll(int level) override;
};

}  // namespace velmora::DC

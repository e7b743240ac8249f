// The boosting kind, the project's final classifier: the filter kinds narrow the candidate classes, the boosted
// kinds each score the document, and a trained combiner turns their scores into one probability per class.
#pragma once

#include "classifier/train/feature_framework.h"

#include <vector>

namespace velmora::DC {

class DCSuperDocumentClassifier : public DCBaseDocumentClassifier {
 public:
  DCSuperDocumentClassifier();
  RECERR SetProject(DCProject* project) override;
  DocClassifier GetFeatureKind() const override { return DocClassifier::None; }
  DCProjectFeature* GetProjectFeature() override;
  DCClassFeature* GetClassFeature(DCClass*) override { return nullptr; }
  bool IsTrained() override;
  bool GetFlag() const override;
  bool SupportsSingleClassMode() const override { return true; }
  RECERR Train(int level) override;
  RECERR Classify(DCDocument* document, const std::vector<DCClass*>& classes, DCClass*& best,
                  std::vector<ClassProb>& probs) override;
};

}  // namespace velmora::DC

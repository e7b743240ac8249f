// The boosting kind, the project's final classifier: the filter kinds narrow the candidate classes, the boosted
// kinds each score the document, and a trained combiner turns their scores into one probability per class.
#pragma once

#include "classifier/methods/boost/lin_max.h"
#include "classifier/train/feature_framework.h"

#include <string>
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

// A filter kind's view of every class: `in` holds every class's entry with the candidates marked, `found` the
// kind's results for the candidates in their order. A valid result replaces its candidate's entry; an invalid one
// leaves it not applicable and takes the result's candidate flag; an error or a warning about the document marks
// every entry.
void MergeFilterResults(const std::vector<ClassProb>& in, const std::vector<ClassProb>& found, RECERR code,
                        std::vector<ClassProb>& out);

// The kinds that the combiner combines: those enabled, in ascending order, without the filters.
std::vector<DocClassifier> BoostedKinds(const DCProject& project);

// Classifies every document of every visible class with `kinds` and gives each its percentages, kind-major and class
// by class, with its class's index as label; a kind that does not run on a document gives it zeros. The training
// progress gets a step named `stepName` at `level` + 1 with one item per document; a failed classification or a
// cancel from the host ends the collection with its code.
RECERR CollectBoostedPercentages(DCProject& project, const std::vector<DocClassifier>& kinds,
                                 const std::string& stepName, int level, std::vector<KindPercentages>& features,
                                 std::vector<int>& labels);

}  // namespace velmora::DC

// What a project makes for each classifier kind: the kind's code in the project file and in progress step names,
// its long name that older project files use, and the constructors of its project feature, class feature and facade.
#pragma once

#include "classifier/train/feature_framework.h"
#include "classifier/train/kinds.h"

#include <array>
#include <memory>
#include <string_view>

namespace velmora::DC {

using ProjectFeatureMaker = std::unique_ptr<DCProjectFeature> (*)();
using ClassFeatureMaker = std::unique_ptr<DCClassFeature> (*)();
using FacadeMaker = std::unique_ptr<DCBaseDocumentClassifier> (*)();
using DocumentFeatureMaker = std::unique_ptr<DCDocumentFeature> (*)();
using ExtractorMaker = std::unique_ptr<DCBaseFeatureExtractor> (*)();

struct KindEntry {
  std::string_view code;      // "BYS"
  std::string_view longName;  // "Bayes"
  ProjectFeatureMaker projectFeature;
  ClassFeatureMaker classFeature;
  FacadeMaker facade;
};

// Indexed by DocClassifier.
const std::array<KindEntry, kClassifierKinds>& KindTable();

// Indexed by Extractor: the document feature and the extractor of each.
struct ExtractorEntry {
  DocumentFeatureMaker documentFeature;
  ExtractorMaker extractor;
};
const std::array<ExtractorEntry, kExtractorKinds>& ExtractorTable();

// The kind whose code or long name is `name`, or None.
DocClassifier KindFromName(std::string_view name);

}  // namespace velmora::DC

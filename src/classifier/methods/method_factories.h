// The constructors of every classifier kind's objects, by which a project makes its features, facades and
// extractors. Each kind's folder defines its own; a kind whose folder is not part of the build leaves its
// entries empty, and the project then has no object of that kind.
#pragma once

#include "classifier/train/feature_framework.h"

#include <memory>

#define VELMORA_CLASSIFIER_KIND [[gnu::weak]]

namespace velmora::DC {

// Project features.
VELMORA_CLASSIFIER_KIND std::unique_ptr<DCProjectFeature> CreateBayesProjectFeature();
VELMORA_CLASSIFIER_KIND std::unique_ptr<DCProjectFeature> CreateWinnowProjectFeature();
VELMORA_CLASSIFIER_KIND std::unique_ptr<DCProjectFeature> CreateLayoutProjectFeature();
VELMORA_CLASSIFIER_KIND std::unique_ptr<DCProjectFeature> CreateTemplateProjectFeature();
VELMORA_CLASSIFIER_KIND std::unique_ptr<DCProjectFeature> CreateSuperProjectFeature();

// Class features.
VELMORA_CLASSIFIER_KIND std::unique_ptr<DCClassFeature> CreateBayesClassFeature();
VELMORA_CLASSIFIER_KIND std::unique_ptr<DCClassFeature> CreateWinnowClassFeature();
VELMORA_CLASSIFIER_KIND std::unique_ptr<DCClassFeature> CreateRLHClassFeature();
VELMORA_CLASSIFIER_KIND std::unique_ptr<DCClassFeature> CreateMatrixClassFeature();
VELMORA_CLASSIFIER_KIND std::unique_ptr<DCClassFeature> CreateLayoutClassFeature();
VELMORA_CLASSIFIER_KIND std::unique_ptr<DCClassFeature> CreateLayout2ClassFeature();
VELMORA_CLASSIFIER_KIND std::unique_ptr<DCClassFeature> CreateTemplateClassFeature();
VELMORA_CLASSIFIER_KIND std::unique_ptr<DCClassFeature> Create2GramClassFeature();

// Document features, by extractor.
VELMORA_CLASSIFIER_KIND std::unique_ptr<DCDocumentFeature> CreateTextDocumentFeature();
VELMORA_CLASSIFIER_KIND std::unique_ptr<DCDocumentFeature> CreateRLHDocumentFeature();
VELMORA_CLASSIFIER_KIND std::unique_ptr<DCDocumentFeature> CreateMatrixDocumentFeature();
VELMORA_CLASSIFIER_KIND std::unique_ptr<DCDocumentFeature> CreateStringDocumentFeature();
VELMORA_CLASSIFIER_KIND std::unique_ptr<DCDocumentFeature> CreateSelectorDocumentFeature();

// Extractors.
VELMORA_CLASSIFIER_KIND std::unique_ptr<DCBaseFeatureExtractor> CreateTextFeatureExtractor();
VELMORA_CLASSIFIER_KIND std::unique_ptr<DCBaseFeatureExtractor> CreateRLHFeatureExtractor();
VELMORA_CLASSIFIER_KIND std::unique_ptr<DCBaseFeatureExtractor> CreateMatrixFeatureExtractor();
VELMORA_CLASSIFIER_KIND std::unique_ptr<DCBaseFeatureExtractor> CreateStringFeatureExtractor();
VELMORA_CLASSIFIER_KIND std::unique_ptr<DCBaseFeatureExtractor> CreateTemplateFeatureExtractor();
VELMORA_CLASSIFIER_KIND std::unique_ptr<DCBaseFeatureExtractor> CreateSelectorFeatureExtractor();

// Facades; the Layout facade holds the Layout2 facade inside.
VELMORA_CLASSIFIER_KIND std::unique_ptr<DCBaseDocumentClassifier> CreateBayesDocumentClassifier();
VELMORA_CLASSIFIER_KIND std::unique_ptr<DCBaseDocumentClassifier> CreateWinnowDocumentClassifier();
VELMORA_CLASSIFIER_KIND std::unique_ptr<DCBaseDocumentClassifier> CreateRLHDocumentClassifier();
VELMORA_CLASSIFIER_KIND std::unique_ptr<DCBaseDocumentClassifier> CreateMatDocumentClassifier();
VELMORA_CLASSIFIER_KIND std::unique_ptr<DCBaseDocumentClassifier> CreateStringDocumentClassifier();
VELMORA_CLASSIFIER_KIND std::unique_ptr<DCBaseDocumentClassifier> Create2GramDocumentClassifier();
VELMORA_CLASSIFIER_KIND std::unique_ptr<DCBaseDocumentClassifier> CreateSelectorDocumentClassifier();
VELMORA_CLASSIFIER_KIND std::unique_ptr<DCBaseDocumentClassifier> CreateSuperDocumentClassifier();

}  // namespace velmora::DC

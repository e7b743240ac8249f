// The constructors of every classifier kind's objects, by which a project makes its features, facades and
// extractors. Each kind's folder defines its own.
#pragma once

#include "classifier/train/feature_framework.h"

#include <memory>

namespace velmora::DC {

// Project features.
std::unique_ptr<DCProjectFeature> CreateBayesProjectFeature();
std::unique_ptr<DCProjectFeature> CreateWinnowProjectFeature();
std::unique_ptr<DCProjectFeature> CreateLayoutProjectFeature();
// This feature owns the array of loaded form templates and frees it when it is cleared or
// destroyed, so the handles that it lends out are good only until then.
std::unique_ptr<DCProjectFeature> CreateTemplateProjectFeature();
std::unique_ptr<DCProjectFeature> CreateSuperProjectFeature();

// Class features.
std::unique_ptr<DCClassFeature> CreateBayesClassFeature();
std::unique_ptr<DCClassFeature> CreateWinnowClassFeature();
std::unique_ptr<DCClassFeature> CreateRLHClassFeature();
std::unique_ptr<DCClassFeature> CreateMatrixClassFeature();
std::unique_ptr<DCClassFeature> CreateLayoutClassFeature();
std::unique_ptr<DCClassFeature> CreateLayout2ClassFeature();
// Returns null: the template kind tells classes apart by their names and stores nothing for them,
// so the pointer has to be checked before it is used.
std::unique_ptr<DCClassFeature> CreateTemplateClassFeature();
std::unique_ptr<DCClassFeature> Create2GramClassFeature();

// Document features, by extractor.
std::unique_ptr<DCDocumentFeature> CreateTextDocumentFeature();
std::unique_ptr<DCDocumentFeature> CreateRLHDocumentFeature();
std::unique_ptr<DCDocumentFeature> CreateMatrixDocumentFeature();
std::unique_ptr<DCDocumentFeature> CreateStringDocumentFeature();
std::unique_ptr<DCDocumentFeature> CreateSelectorDocumentFeature();

// Extractors.
std::unique_ptr<DCBaseFeatureExtractor> CreateTextFeatureExtractor();
std::unique_ptr<DCBaseFeatureExtractor> CreateRLHFeatureExtractor();
std::unique_ptr<DCBaseFeatureExtractor> CreateMatrixFeatureExtractor();
std::unique_ptr<DCBaseFeatureExtractor> CreateStringFeatureExtractor();
// The extractor casts the feature it is given to DCTemplateDocumentFeature without a check. It
// must therefore be paired with the feature from CreateTemplateDocumentFeature, which
// template_kind.h declares.
std::unique_ptr<DCBaseFeatureExtractor> CreateTemplateFeatureExtractor();
// Defined in bayes.cpp together with the text extractor and the text document feature, so a change
// to how any of these three is made belongs there.
std::unique_ptr<DCBaseFeatureExtractor> CreateSelectorFeatureExtractor();

// Facades; the Layout facade holds the Layout2 facade inside.
std::unique_ptr<DCBaseDocumentClassifier> CreateBayesDocumentClassifier();
std::unique_ptr<DCBaseDocumentClassifier> CreateWinnowDocumentClassifier();
std::unique_ptr<DCBaseDocumentClassifier> CreateRLHDocumentClassifier();
std::unique_ptr<DCBaseDocumentClassifier> CreateMatDocumentClassifier();
std::unique_ptr<DCBaseDocumentClassifier> CreateStringDocumentClassifier();
std::unique_ptr<DCBaseDocumentClassifier> Create2GramDocumentClassifier();
std::unique_ptr<DCBaseDocumentClassifier> CreateSelectorDocumentClassifier();
std::unique_ptr<DCBaseDocumentClassifier> CreateSuperDocumentClassifier();

}  // namespace velmora::DC

#include "classifier/project/kind_table.h"

#include "classifier/methods/method_factories.h"

namespace velmora::DC {

const std::array<KindEntry, kClassifierKinds>& KindTable() {
  static const std::array<KindEntry, kClassifierKinds> table = {{
      {"BYS", "Bayes", CreateBayesProjectFeature, CreateBayesClassFeature, CreateBayesDocumentClassifier},
      {"WNW", "Winnow", CreateWinnowProjectFeature, CreateWinnowClassFeature, CreateWinnowDocumentClassifier},
      {"RLH", "RLH", nullptr, CreateRLHClassFeature, CreateRLHDocumentClassifier},
      {"MAT", "Matrix", nullptr, CreateMatrixClassFeature, CreateMatDocumentClassifier},
      {"TXL", "Layout", CreateLayoutProjectFeature, CreateLayoutClassFeature, CreateStringDocumentClassifier},
      {"xxx", "xxx", nullptr, CreateLayout2ClassFeature, nullptr},
      {"Template", "Template", CreateTemplateProjectFeature, CreateTemplateClassFeature, nullptr},
      {"2GR", "2Gram", nullptr, Create2GramClassFeature, Create2GramDocumentClassifier},
      {"SEL", "Selector", nullptr, nullptr, CreateSelectorDocumentClassifier},
      {"SUP", "Super", CreateSuperProjectFeature, nullptr, CreateSuperDocumentClassifier},
  }};
  return table;
}

const std::array<ExtractorEntry, kExtractorKinds>& ExtractorTable() {
  static const std::array<ExtractorEntry, kExtractorKinds> table = {{
      {CreateTextDocumentFeature, CreateTextFeatureExtractor},
      {CreateRLHDocumentFeature, CreateRLHFeatureExtractor},
      {CreateMatrixDocumentFeature, CreateMatrixFeatureExtractor},
      {CreateStringDocumentFeature, CreateStringFeatureExtractor},
      {nullptr, CreateTemplateFeatureExtractor},
      {CreateSelectorDocumentFeature, CreateSelectorFeatureExtractor},
  }};
  return table;
}

DocClassifier KindFromName(std::string_view name) {
  const auto& table = KindTable();
  for (size_t kind = 0; kind < table.size(); ++kind) {
    if (table[kind].code == name) return KindAt(kind);
  }
  for (size_t kind = 0; kind < table.size(); ++kind) {
    if (table[kind].longName == name) return KindAt(kind);
  }
  return DocClassifier::None;
}

}  // namespace velmora::DC

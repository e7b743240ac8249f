// The template kind: classifies an image document by matching its page against a library of form templates, each
// template voting with its matching confidence for the class whose name begins its form path.
#pragma once

#include <velmora/forms.h>

#include <string>
#include <vector>

#include "classifier/train/feature_framework.h"

namespace velmora::DC {

// The project's template library, loaded from "template.<decoration>.ftl" in the project folder.
class DCTemplateProjectFeature : public DCProjectFeature {
 public:
  ~DCTemplateProjectFeature() override { Clear(); }
  void Clear() override;
  std::string GetFileSuffix() const override { return "template.ftl"; }
  RECERR Load() override;
  // The library is the host's file; nothing is written.
  RECERR Save() override { return REC_OK; }

  HFORMTEMPLATE* Templates() const { return templates_; }
  int Length() const { return length_; }

 private:
  HFORMTEMPLATE* templates_ = nullptr;
  int length_ = 0;
};

class DCTemplateClassFeature : public DCClassFeature {
 public:
  void Clear() override {}
  std::string GetFileSuffix() const override { return "template.ftl"; }
  RECERR Load() override { return REC_OK; }
  RECERR Save() override { return REC_OK; }
};

// Records the document whose page has been made ready for matching.
class DCTemplateDocumentFeature : public DCDocumentFeature {
 public:
  void Clear() override {}
  std::string GetFileSuffix() const override { return {}; }
  RECERR Load() override { return REC_OK; }
  RECERR Save() override { return REC_OK; }

  DCDocument* document = nullptr;
};
std::unique_ptr<DCDocumentFeature> CreateTemplateDocumentFeature();

class DCTemplateFeatureExtractor : public DCBaseFeatureExtractor {
 public:
  RECERR SetProject(DCProject* project) override { return Init(project, Extractor::Template); }
  // Makes sure that the page holds letters, recognising it in the languages of its class or of the project.
  RECERR Extract(DCDocument* document, DCDocumentFeature* feature) override;
};

class DCTemplateClassificator : public DCBaseClassificator {
 public:
  RECERR Classify(DCDocumentFeature* document, const std::vector<DCClass*>& classes, DocClassifier kind, DCClass*& best,
                  std::vector<ClassProb>& probs) override;
};

class DCTemplateDocumentClassifier : public DCBaseDocumentClassifier {
 public:
  DCTemplateDocumentClassifier();
  RECERR SetProject(DCProject* project) override;
  DocClassifier GetFeatureKind() const override { return DocClassifier::Template; }
  DCProjectFeature* GetProjectFeature() override;
  DCClassFeature* GetClassFeature(DCClass* owner) override;
  RECERR Classify(DCDocument* document, const std::vector<DCClass*>& classes, DCClass*& best,
                  std::vector<ClassProb>& probs) override;
};

// The class whose UTF-8 name begins the form path, the longest such name winning and the first of equally long
// ones; -1 when there is none. An empty name never matches.
int FindTemplateClass(const std::vector<DCClass*>& classes, std::string_view formPath);

}  // namespace velmora::DC

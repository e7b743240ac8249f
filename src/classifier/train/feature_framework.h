// The frame that every classifier kind is built from: features (per project, class and document), the extractor that
// turns a document into its feature, the analyser that trains, the classificator that scores, and the document
// classifier, the facade that ties them together and that training, classification and export talk to.
#pragma once

#include <velmora/errors.h>
#include <velmora/types.h>

#include "classifier/train/kinds.h"

#include <memory>
#include <string>
#include <vector>

namespace velmora::DC {

class DCProject;
class DCClass;
class DCDocument;
class DCProjectStorage;
class DCBaseDocumentClassifier;

// What every feature shares: three flags, an owner, and a file in the project named after the owner.
class DCBaseFeature {
 public:
  DCBaseFeature() = default;
  DCBaseFeature(const DCBaseFeature&) = delete;
  DCBaseFeature& operator=(const DCBaseFeature&) = delete;
  virtual ~DCBaseFeature() = default;

  // Empties the data; the flags stay as they are.
  virtual void Clear() = 0;
  // Project and class features: a file name pattern with at least one '.' ("masterwords.lst2"); document features:
  // the suffix of their file, without the dot ("wlst").
  virtual std::string GetFileSuffix() const = 0;
  virtual RECERR Load() = 0;
  virtual RECERR Save() = 0;
  // The project of the owner; null before the feature has one.
  virtual DCProject* GetProject() const = 0;
  virtual std::string GetFileName() const = 0;
  // A volatile feature can be extracted again from its document at any time: it is not loaded when a project opens
  // and is left out of exports.
  virtual bool IsVolatile() const = 0;
  // A change of the recognition languages clears a feature that depends on them.
  virtual bool IsLanguageDependent() const { return false; }
  // Writes the feature to `path` with its word numbers renumbered through `indexMap` (-1 drops a word).
  virtual RECERR Remap(const std::string& path, const std::vector<int>& indexMap);

  // The storage of the owner's project; null without one.
  DCProjectStorage* GetStorage() const;

  bool IsExtracted() const { return extracted_; }
  bool IsToSave() const { return toSave_; }
  // Settled for this run: loaded, extracted, cleared by an invalidation or marked to save. Documents load only the
  // features whose third flag is clear.
  bool GetThirdFlag() const { return thirdFlag_; }

  // Setting extracted or to-save also settles the feature.
  void SetExtracted(bool extracted);
  void SetToSave(bool toSave);
  // Touches the third flag alone: a feature that training has just settled must still be written at the next save.
  void SetThirdFlag(bool settled) { thirdFlag_ = settled; }

 private:
  bool extracted_ = false;
  bool toSave_ = true;
  bool thirdFlag_ = true;
};

// A feature of the whole project, in the project folder.
class DCProjectFeature : public DCBaseFeature {
 public:
  DCProject* GetProject() const override { return owner_; }
  std::string GetFileName() const override;
  bool IsVolatile() const override { return false; }
  void SetOwner(DCProject* owner) { owner_ = owner; }
  // Whether what was learnt can classify among this many classes.
  virtual bool FitsClassCount(size_t /*classes*/) const { return true; }

 private:
  DCProject* owner_ = nullptr;
};

// A feature of one class, in the class folder.
class DCClassFeature : public DCBaseFeature {
 public:
  DCProject* GetProject() const override;
  std::string GetFileName() const override;
  bool IsVolatile() const override { return false; }
  void SetOwner(DCClass* owner) { owner_ = owner; }
  DCClass* GetOwner() const { return owner_; }

 private:
  DCClass* owner_ = nullptr;
};

// A feature of one document, beside the document's file.
class DCDocumentFeature : public DCBaseFeature {
 public:
  DCProject* GetProject() const override;
  std::string GetFileName() const override;
  bool IsVolatile() const override { return true; }
  void SetOwner(DCDocument* owner) { owner_ = owner; }
  DCDocument* GetOwner() const { return owner_; }

 private:
  DCDocument* owner_ = nullptr;
};

// Splits a project or class feature's file name pattern at its first '.' and puts the project's decoration
// there: "masterwords.lst2" with the decoration "scans" gives "masterwords.scans.lst2".
std::string DecoratedFeatureName(const std::string& pattern, const std::string& decoration);

// The trained data that a kind's analyser or classificator works on: the project feature of the kind (null for
// None), then per class its class feature of the sub-kind and its document features of the extractor kind (none
// for Extractor::All).
struct ProjectFeatureTree {
  struct ClassEntry {
    DCClass* owner = nullptr;
    DCClassFeature* classFeature = nullptr;
    std::vector<DCDocumentFeature*> documents;
  };
  DCProjectFeature* projectFeature = nullptr;
  std::vector<ClassEntry> classes;
};

// The tree of `classes`: the project feature of `kind`, then per class its feature of `subKind` and the features of
// extractor `extractor` of its documents (none for Extractor::All).
ProjectFeatureTree MakeProjectFeatureTree(DCProject* project, const std::vector<DCClass*>& classes, DocClassifier kind,
                                          DocClassifier subKind, Extractor extractor);

// The share of a class's documents that training uses, the first ones of its list: at least one of a class that
// has any.
int TrainingCount(size_t documents, double rate);

// Turns one document into its document feature of one kind. The project owns its six extractors.
class DCBaseFeatureExtractor {
 public:
  DCBaseFeatureExtractor() = default;
  DCBaseFeatureExtractor(const DCBaseFeatureExtractor&) = delete;
  DCBaseFeatureExtractor& operator=(const DCBaseFeatureExtractor&) = delete;
  virtual ~DCBaseFeatureExtractor() = default;

  virtual RECERR SetProject(DCProject* project) = 0;
  virtual RECERR Init(DCProject* project, Extractor kind);
  // Fills `feature` from `document`; the document's other features are there through the document.
  virtual RECERR Extract(DCDocument* document, DCDocumentFeature* feature);

  DCProject* GetProject() const { return project_; }
  Extractor GetKind() const { return kind_; }

 private:
  DCProject* project_ = nullptr;
  Extractor kind_ = Extractor::All;
};

// The training side of a kind: fills the kind's project and class features from the documents' features.
class DCBaseAnalyser {
 public:
  DCBaseAnalyser() = default;
  DCBaseAnalyser(const DCBaseAnalyser&) = delete;
  DCBaseAnalyser& operator=(const DCBaseAnalyser&) = delete;
  virtual ~DCBaseAnalyser() = default;

  virtual RECERR SetProject(DCProject* project);
  virtual RECERR TrainFromTree(ProjectFeatureTree& tree);
  virtual RECERR Train(DCBaseDocumentClassifier* classifier) = 0;
  // Adds one extracted document to the trained data.
  virtual RECERR AddDocument(DCDocument* document, DCBaseDocumentClassifier* classifier);

  DCProject* GetProject() const { return project_; }

 private:
  DCProject* project_ = nullptr;
};

// The scoring side of a kind. `probs` holds one entry per candidate class, in their order, sized by the caller.
class DCBaseClassificator {
 public:
  DCBaseClassificator() = default;
  DCBaseClassificator(const DCBaseClassificator&) = delete;
  DCBaseClassificator& operator=(const DCBaseClassificator&) = delete;
  virtual ~DCBaseClassificator() = default;

  virtual RECERR SetProject(DCProject* project);
  // Scores a document against a prepared tree; `best` is the index of the winning class entry, or -1.
  virtual RECERR ClassifyTree(DCDocumentFeature* document, ProjectFeatureTree& tree, int& best,
                              std::vector<ClassProb>& probs);
  virtual RECERR Classify(DCDocumentFeature* document, const std::vector<DCClass*>& classes, DocClassifier kind,
                          DCClass*& best, std::vector<ClassProb>& probs) = 0;

  DCProject* GetProject() const { return project_; }

 private:
  DCProject* project_ = nullptr;
};

// One facade per kind and project, owned by the project.
class DCBaseDocumentClassifier {
 public:
  DCBaseDocumentClassifier(const DCBaseDocumentClassifier&) = delete;
  DCBaseDocumentClassifier& operator=(const DCBaseDocumentClassifier&) = delete;
  virtual ~DCBaseDocumentClassifier();

  // Each kind picks its extractor from the project, then calls this base, which hands the project to the
  // extractor, the analyser and the classificator and stores it when all of them took it.
  virtual RECERR SetProject(DCProject* project) = 0;
  virtual DCBaseClassificator* GetClassificator() { return classificator_.get(); }
  // The kind under which this kind's project feature and class features are stored.
  virtual DocClassifier GetFeatureKind() const = 0;
  virtual DCProjectFeature* GetProjectFeature() = 0;
  virtual DCClassFeature* GetClassFeature(DCClass* owner) = 0;
  virtual bool IsTrained();
  // True for the kinds that work on recognised text.
  virtual bool GetFlag() const { return flag_; }
  virtual bool SupportsSingleClassMode() const { return false; }
  virtual RECERR Train(int level);
  virtual RECERR Classify(DCDocument* document, const std::vector<DCClass*>& classes, DCClass*& best,
                          std::vector<ClassProb>& probs) = 0;
  // Extracts the training share of every visible class's documents.
  virtual RECERR ExtractAll(int level);
  virtual RECERR ExtractDocument(DCDocument* document);
  // Extracts every document of every visible class and adds it to the trained data.
  virtual RECERR ExtractDocuments();
  virtual RECERR ExtractAndAdd(DCDocument* document);
  // Adds the kind's project, class and lasting document features to the project's export archive.
  virtual RECERR SaveFeatures();
  // The export of a word-based kind: its word list and class features without the words that no class uses,
  // renumbered through the word list of `wordListKind`.
  virtual RECERR PurgeUnusedWords(DocClassifier wordListKind);

  DocClassifier Kind() const { return kind_; }
  const std::string& GetName() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  DCProject* GetProject() const { return project_; }
  DCBaseFeatureExtractor* GetExtractor() const { return extractor_; }
  DCBaseAnalyser* GetAnalyser() const { return analyser_.get(); }
  const std::vector<DocClassifier>& GetDependencies() const { return dependencies_; }
  uint32_t GetDocumentTypeMask() const { return documentTypeMask_; }
  bool UsesDocumentType(DocType type) const { return (documentTypeMask_ & DocTypeBit(type)) != 0; }
  // The trained flag alone; DCProject::SetExtracted clears it when the documents, classes or languages change.
  bool GetTrainedFlag() const { return trained_; }
  void SetTrainedFlag(bool trained) { trained_ = trained; }
  // The extractor's kind, or All for a facade without extraction.
  Extractor GetExtractorKind() const;

 protected:
  DCBaseDocumentClassifier(DocClassifier kind, uint32_t documentTypeMask, bool flag, std::string name = {});

  void SetExtractor(DCBaseFeatureExtractor* extractor) { extractor_ = extractor; }
  void SetAnalyser(std::unique_ptr<DCBaseAnalyser> analyser) { analyser_ = std::move(analyser); }
  void SetClassificator(std::unique_ptr<DCBaseClassificator> classificator) {
    classificator_ = std::move(classificator);
  }
  void SetDependencies(std::vector<DocClassifier> dependencies) { dependencies_ = std::move(dependencies); }

 private:
  DCProject* project_ = nullptr;
  DCBaseFeatureExtractor* extractor_ = nullptr;  // the project's; not owned
  std::unique_ptr<DCBaseAnalyser> analyser_;
  std::unique_ptr<DCBaseClassificator> classificator_;
  std::vector<DocClassifier> dependencies_;  // the kinds whose results this kind consumes
  std::string name_;                         // three-letter code, in the project file and in step names
  DocClassifier kind_;
  uint32_t documentTypeMask_;
  bool flag_;
  bool trained_ = false;
};

}  // namespace velmora::DC

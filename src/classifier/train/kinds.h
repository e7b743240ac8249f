// The kinds that index a classifier project's per-kind arrays, and one class's result in one kind's classification.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora::DC {

// A classifier kind. It indexes the project's and each class's feature arrays, the project's facades and a
// document's per-kind results; None stands for no kind or all of them.
enum class DocClassifier : int32_t {
  Bayes = 0,
  Winnow = 1,
  RLH = 2,
  Matrix = 3,
  Layout = 4,
  Layout2 = 5,
  Template = 6,
  TwoGram = 7,
  Selector = 8,
  Super = 9,
  None = 10,
};
inline constexpr size_t kClassifierKinds = 10;

constexpr size_t KindIndex(DocClassifier kind) { return static_cast<size_t>(kind); }
constexpr DocClassifier KindAt(size_t index) { return static_cast<DocClassifier>(index); }
constexpr bool IsKind(DocClassifier kind) { return kind >= DocClassifier::Bayes && kind < DocClassifier::None; }

// The document feature kinds: the index of a document's feature array. All stands for every extractor, or for
// none where a facade has no extractor.
enum class Extractor : int32_t {
  TextWords = 0,
  RunLengths = 1,
  Matrix = 2,
  TextLines = 3,
  Template = 4,
  Selector = 5,
  All = 6,
};
inline constexpr size_t kExtractorKinds = 6;

constexpr size_t ExtractorIndex(Extractor kind) { return static_cast<size_t>(kind); }

// What a document is made of; it selects a bit of a facade's document-type mask.
enum class DocType : int32_t {
  Image = 0,
  Text = 1,
  Unknown = 2,
};

constexpr uint32_t DocTypeBit(DocType type) { return 1u << static_cast<uint32_t>(type); }
inline constexpr uint32_t kImageDocuments = DocTypeBit(DocType::Image);
inline constexpr uint32_t kTextDocuments = DocTypeBit(DocType::Text);
inline constexpr uint32_t kAllDocuments = kImageDocuments | kTextDocuments;

// Why a kind's entry for a class holds what it holds; the boosting kind's log prints StatusWord.
enum class ClassProbStatus : uint32_t {
  Invalid = 0,   // not set since the entry was made
  Disabled = 1,  // the kind is not enabled, or the project has no classifier of it
  Doctype = 2,   // the kind does not take the document's type
  NotApplicable = 3,
  Excluded = 4,  // a filter kind excluded the class
  Error = 5,
  NoTxt = 6,   // the kind reported that the document gave no words
  NoInfo = 7,  // the kind found no usable features on the page image
  Processed = 8,
};

constexpr const char* StatusWord(ClassProbStatus status) {
  switch (status) {
    case ClassProbStatus::Invalid: return "Invalid";
    case ClassProbStatus::Disabled: return "Disabled";
    case ClassProbStatus::Doctype: return "Doctype";
    case ClassProbStatus::NotApplicable: return "N/A";
    case ClassProbStatus::Excluded: return "Excluded";
    case ClassProbStatus::Error: return "Error";
    case ClassProbStatus::NoTxt: return "NoTxt";
    case ClassProbStatus::NoInfo: return "NoInfo";
    case ClassProbStatus::Processed: return "Proc";
  }
  return "Invalid";
}

// One class's result in one kind's classification. A kind's result is a vector of them, one per class it was given,
// in the same order.
struct ClassProb {
  double prob = 0.0;  // the score or probability
  ClassProbStatus status = ClassProbStatus::Invalid;
  bool candidate = true;  // the class is still in the running
  bool valid = true;      // prob is meaningful
};

}  // namespace velmora::DC

/*
 * Moves the trained ensemble and combiner between memory and one text, the ensemble's block first
 * and the combiner's after it. Both blocks load through a single LineReader, so the combiner
 * starts at the line where the ensemble stopped, and the order in Format and Parse must stay the
 * same. Load and Save add the file access and record failures with the path. FitsClassCount then
 * compares the model's dimensions with the project.
 */
#include "classifier/methods/boost/super_feature.h"

#include "classifier/methods/boost/super_classifier.h"
#include "classifier/methods/boost/super_tunables.h"
#include "classifier/project/project.h"
#include "classifier/train/feature_files.h"
#include "support/error.h"

#include <optional>

namespace velmora::DC {
namespace {

// Projects of file versions 0 and 1 stored their enabled kinds at the head of the file.
constexpr unsigned kLastVersionWithKinds = 1;
constexpr int kMaxEnabledKinds = 10;

}  // namespace

DCSuperProjectFeature::DCSuperProjectFeature() : ensemble(docclfr_super_stepcount) {}

void DCSuperProjectFeature::Clear() {
  ensemble.Clear(docclfr_super_stepcount);
  combiner.Clear();
  linear.weights.clear();
}

std::string DCSuperProjectFeature::Format() const { return ensemble.Save() + combiner.Save(); }

// The list of kinds takes two lines, a count and then the numbers: "2" and "0 1" enable kinds 0
// and 1. It is checked and skipped even when `enabledKinds` is null, because the model blocks
// follow it.
RECERR DCSuperProjectFeature::Parse(std::string_view text, unsigned projectVersion, std::vector<int>* enabledKinds) {
  Clear();
  LineReader lines(text);
  if (projectVersion <= kLastVersionWithKinds) {
    const std::optional<std::vector<int>> count = NextInts(lines, 1);
    if (!count || (*count)[0] < 1 || (*count)[0] > kMaxEnabledKinds) return API_PARAMETER_ERR;
    std::string line;
    if (!lines.Next(line)) return API_PARAMETER_ERR;
    const std::optional<std::vector<int>> kinds = ReadInts(line, static_cast<size_t>((*count)[0]));
    if (!kinds) return API_PARAMETER_ERR;
    for (int kind : *kinds) {
      if (kind < 0 || kind >= static_cast<int>(kClassifierKinds)) return API_PARAMETER_ERR;
      if (enabledKinds) enabledKinds->push_back(kind);
    }
  }
  // A damaged block leaves no half-read model behind.
  if (Failed(ensemble.Load(lines)) || Failed(combiner.Load(lines))) {
    Clear();
    // With class counts of 0, FitsClassCount turns the emptied model down for every class count
    // but 0.
    ensemble.feaNum = ensemble.classCount = 0;
    combiner.feaNum = combiner.classCount = 0;
    combiner.firstWeights.clear();
    return API_FILEFORMAT_ERR;
  }
  return REC_OK;
}

RECERR DCSuperProjectFeature::Load() {
  Clear();
  const std::string path = GetFileName();
  DCProject* project = GetProject();
  std::string bytes;
  if (const RECERR opened = ReadFeatureBytes(project, path, bytes); Failed(opened)) return SetError(opened, path);
  // Without a project the text is read as one of a later version, which has no list of kinds.
  const unsigned version = project ? project->GetVersion() : kLastVersionWithKinds + 1;
  std::vector<int> kinds;
  const RECERR result = Parse(bytes, version, &kinds);
  // This comes before `result` is looked at, so a damaged model block still leaves the project
  // with the kinds listed ahead of it.
  if (project && version <= kLastVersionWithKinds) {
    project->DisableAll();
    for (int kind : kinds) project->Enable(KindAt(static_cast<size_t>(kind)));
  }
  return Failed(result) ? SetError(result, path) : REC_OK;
}

RECERR DCSuperProjectFeature::Save() {
  const std::string path = GetFileName();
  const RECERR result = WriteFeatureBytes(GetProject(), path, Format());
  return Failed(result) ? SetError(result, path) : REC_OK;
}

bool DCSuperProjectFeature::FitsClassCount(size_t classes) const {
  // The sign is tested first, since a negative count would turn into a huge size_t.
  const auto fits = [&](int trained) { return trained >= 0 && static_cast<size_t>(trained) == classes; };
  if (!fits(combiner.classCount) || (!ensemble.members.empty() && !fits(ensemble.classCount))) return false;
  // A model of other kinds than the project boosts reads percentages that the classification does not give it.
  const DCProject* project = GetProject();
  if (project == nullptr || classes == 0) return true;
  // The model takes one percentage per kind and class: 3 boosted kinds and 4 classes need a feaNum
  // of 12.
  const int features = static_cast<int>(BoostedKinds(*project).size() * classes);
  return combiner.feaNum == features && (ensemble.members.empty() || ensemble.feaNum == features);
}

std::unique_ptr<DCProjectFeature> CreateSuperProjectFeature() { return std::make_unique<DCSuperProjectFeature>(); }

}  // namespace velmora::DC

/*
 * Holds the steps that the image kinds share in training and in storing features. Feature files
 * pass through as whole texts: reading splits them into lines, writing converts the text to
 * UTF-16, and both send failures through FileFailure, which traces them and records the path. The
 * training share is worked out in one function, used both for picking a class's documents and for
 * sizing the progress step.
 */
#include "classifier/methods/image/image_kinds.h"

#include <velmora/library.h>

#include <algorithm>
#include <cmath>

#include "classifier/project/project.h"
#include "classifier/train/feature_files.h"
#include "classifier/train/train_progress.h"
#include "support/error.h"
#include "support/log.h"
#include "support/text.h"

namespace velmora::DC {
namespace {

// The longest user-interface text of an error that a note takes.
constexpr int kNoteTextLength = 2048;

// Blank lines are kept, so an index into the result matches the line's place in the file; a final
// line end adds no extra entry.
std::vector<std::u16string> SplitLines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  while (!text.empty()) {
    const size_t end = text.find(u'\n');
    std::u16string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    lines.emplace_back(line);
    // The last line has no line end, and npos + 1 would wrap to 0, remove nothing and loop
    // forever.
    if (end == std::u16string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

RECERR FileFailure(RECERR code, const std::string& path, std::string_view tag) {
  Trace(LogModule::kClassifier, "File open error %s (%s)\n", path, tag);
  return SetError(code, path);
}

}  // namespace

int TrainingDocumentCount(size_t documents, double trainRate) {
  if (documents == 0) return 0;
  // The share is cut down, not rounded: 10 documents at 0.666 give 6. A single document gives 0,
  // which the lower bound lifts to 1.
  return std::max(1, static_cast<int>(std::trunc(static_cast<double>(documents) * trainRate)));
}

std::vector<DCDocument*> TrainingDocuments(const DCClass& owner, double trainRate) {
  const int count = TrainingDocumentCount(owner.Documents().size(), trainRate);
  std::vector<DCDocument*> documents;
  // A rate above 1 asks for more documents than there are; the loop then ends with the list.
  for (DCDocument* document : owner.Documents()) {
    if (static_cast<int>(documents.size()) >= count) break;
    documents.push_back(document);
  }
  return documents;
}

DCTrainProgress* StartExtractionStep(const DCBaseDocumentClassifier& facade, int level) {
  DCProject* project = facade.GetProject();
  DCTrainProgress* progress = project ? project->GetTrainProgress() : nullptr;
  if (!progress) return nullptr;
  size_t total = 0;
  for (const DCClass* owner : project->VisibleClasses()) total += owner->Documents().size();
  progress->StartStep(facade.GetName() + "::ExtractAll", level + 1,
                      total == 0 ? 0 : TrainingDocumentCount(total, project->GetTrainRate()));
  progress->MarkLevel();
  return progress;
}

void NoteReclassificationError(DCDocument& document, RECERR code, std::string_view kind) {
  int extended = 0;
  // The extended code has to be fetched first, as the text lookup below takes it as input.
  kRecGetLastErrorU8(&extended, nullptr, 0);
  const SavedError keep;
  // Zero-filled, so if the lookup writes nothing the note still reads ": " and the kind.
  WCHAR text[kNoteTextLength] = {};
  int length = kNoteTextLength;
  kRecGetErrorUITextW(code, extended, nullptr, text, &length);
  std::u16string note(reinterpret_cast<const char16_t*>(text));
  note += u": ";
  note += ToUtf16(kind);
  note += u"\n";
  document.AddLog(note);
}

RECERR ReadFeatureLines(const DCBaseFeature& feature, std::string_view tag, std::vector<std::u16string>& lines) {
  const std::string path = feature.GetFileName();
  std::u16string text;
  // On failure `lines` keeps what the caller had in it; only a successful read replaces it.
  if (RECERR rc = ReadFeatureText(feature.GetProject(), path, text); Failed(rc)) return FileFailure(rc, path, tag);
  lines = SplitLines(text);
  return REC_OK;
}

RECERR WriteFeatureLines(const DCBaseFeature& feature, std::string_view tag, std::string_view text) {
  const std::string path = feature.GetFileName();
  if (RECERR rc = WriteFeatureText(feature.GetProject(), path, ToUtf16(text)); Failed(rc))
    return FileFailure(rc, path, tag);
  return REC_OK;
}

}  // namespace velmora::DC

// What the classifier kinds that look at page images share: their training share of a class, their feature files as
// lines of text, and the note that a training document classified again keeps of a failure.
#pragma once

#include <velmora/types.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "classifier/train/feature_framework.h"

namespace velmora::DC {

class DCProject;
class DCClass;
class DCDocument;
class DCTrainProgress;

// The number of a class's documents that training uses: none of an empty class, else at least one.
int TrainingDocumentCount(size_t documents, double trainRate);
// The first TrainingDocumentCount documents of the class, in list order.
std::vector<DCDocument*> TrainingDocuments(const DCClass& owner, double trainRate);

// Opens a facade's extraction step in its project's training progress, with the training share of all visible
// documents as its items. Null when the project reports no progress.
DCTrainProgress* StartExtractionStep(const DCBaseDocumentClassifier& facade, int level);

// Appends the user-interface text of `code` and ": " + `kind` to the document's notes.
void NoteReclassificationError(DCDocument& document, RECERR code, std::string_view kind);

// The lines of a feature file, without their line ends. A file that cannot be opened is logged with the kind's tag,
// and its error recorded with the file's name.
RECERR ReadFeatureLines(const DCBaseFeature& feature, std::string_view tag, std::vector<std::u16string>& lines);
// Writes a feature file as UTF-16 text; failures are logged and recorded in the same way.
RECERR WriteFeatureLines(const DCBaseFeature& feature, std::string_view tag, std::string_view text);

}  // namespace velmora::DC

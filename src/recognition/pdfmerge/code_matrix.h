// The code analysis of a PDF page: font by font and glyph code by glyph code, what recognition read where the PDF
// drew the code. It judges how far each font's text can be trusted, rewrites the PDF letters whose codes recognition
// shows to be wrong, converts symbol fonts and corrects font attributes, before the word merge.
#pragma once

#include <memory>

#include "recognition/pdfmerge/merge_model.h"

namespace velmora {

class CVoteRes;
class CVoteSync;
struct PDFINFO;

// Runs every pass over the PDF result (the first result of *sync), against the recognised result when a
// synchronisation is given. Passes that change the PDF result rebuild the synchronisation in *sync. With a PDF information record, the bits that tell later merges of the page how far its text
// layer can be trusted are added to its attribute word. Returns true; an exception of a pass passes on.
bool run_code_matrix(PDFINFO* info, std::unique_ptr<CVoteSync>* sync, CVoteRes& pdf, MergeMode mode);

}  // namespace velmora

// The code analysis of a PDF page: font by font and glyph code by glyph code, what recognition read where the PDF
// drew the code. It judges how far each font's text can be trusted, rewrites the PDF letters whose codes recognition
// shows to be wrong, converts symbol fonts and corrects font attributes, before the word merge.
#pragma once

#include "recognition/pdfmerge/merge_model.h"

namespace velmora {

class CVoteRes;
class CVoteSync;
struct PDFINFO;

// Runs every pass over the PDF result (the first result of *sync), against the recognised result when a
// synchronisation is given (*sync not null, allocated with new). Passes that change the PDF result delete it and
// leave a rebuilt one in its place. With a PDF information record, the bits that tell later merges of the page how far
// its text layer can be trusted are added to its attribute word. Returns true; an exception of a pass passes on.
bool run_code_matrix(PDFINFO* info, CVoteSync** sync, CVoteRes& pdf, MergeMode mode);

}  // namespace velmora

// Export of recognised pages the way an application does it: through the document library, which collects pages
// into a document and converts the document into an output file.
#pragma once

#include <velmora/types.h>

#include "support/error.h"

namespace velmora::testtools {

// Loads the library on first use and starts it. A library that is missing, lacks an entry or does not start is
// reported and its code returned; the process goes on.
RECERR LoadExportLibrary();
// Stops the library when it was loaded; it stays loaded.
void QuitExportLibrary();

// Inserts `page` (which then belongs to the document) into the open document, or into a new one or the stored one
// `stored_document`, saves the document when `save_file` is set, and converts it into `output_file` unless the
// runner's file set is still collecting pages. 0, the failing entry's code, or PDF_NOFILE_ERR when no output file
// came out.
RECERR ExportViaQuorvantor(HPAGE page, const char* stored_document, const char* save_file, const char* output_format,
                           const char* output_file);

}  // namespace velmora::testtools

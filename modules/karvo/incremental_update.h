// Pages added to a PDF file that was read back, saved as an update appended to that file: the new objects, the page
// list that names them, the document information and a cross-reference section that points back to the file's own.
// The file's bytes stay as they are, so adding a page costs what the page costs, not what the whole file costs.
#pragma once

#include <qpdf/QPDF.hh>

#include <string>

#include <velmora/errors.h>

namespace velmora::karvo {

// Where a document read from a file begins to differ from that file: objects numbered from `first_new_object` on are
// new, and of the file's own objects only the page list and the document information change.
struct AppendPoint {
  int first_new_object = 0;
};

// Whether pages added to `document`, just read from a file, can be saved as an update of that file: the file holds a
// plain document (not encrypted, not linearised, read without repair) at least of version `version` ("1.6"), whose
// page list is one level of pages that inherit nothing from it, so that adding a page changes no page of the file.
bool CanTakeUpdate(QPDF& document, const std::string& version);

// The point of `document` from which an update is to be written; its objects so far are the file's.
AppendPoint AppendPointOf(QPDF& document);

// Appends to the file `path`, which `document` was read from, what changed since `point`: the page list, the document
// information and every new object that they reach, unfiltered streams compressed when `compress_streams` is set. A
// failure leaves the file as it was.
[[nodiscard]] RECERR AppendUpdate(QPDF& document, const std::string& path, AppendPoint point, bool compress_streams);

}  // namespace velmora::karvo

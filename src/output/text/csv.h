// Delimited records and fields: a field for each zone, line or table cell, as the Kernel.DTxt.csv settings say.
#pragma once

#include <string>

#include "output/writers.h"

namespace velmora {

// The record of the zones' names; false when the settings want none.
bool AppendCsvHeader(Pages pages, std::u16string& text);

// `zones_before`: an earlier page of the document had zones, so a record may be under way.
void AppendCsvPage(const CPage& page, bool zones_before, std::u16string& text);

// Ends the record when there is one for the whole document.
void AppendCsvDocumentEnd(std::u16string& text);

// The form for forms: one record for the document, with a field for each zone and table column. False, with nothing
// written, when a table has merged cells.
bool WantsCsvDocumentRecord();
bool AppendCsvDocumentRecord(Pages pages, bool new_file, std::u16string& text);

}  // namespace velmora
